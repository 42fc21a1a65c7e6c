// New, Edit, Delete and Execute Template. Template files live in the template directory; the window
// holds only the list of names.
#include "app/ArchiveTag.h"
#include "app/Names.h"
#include "app/dialogs/AddFilesDialog.h"
#include "app/main/FMain.h"
#include "app/templates/TemplateFile.h"
#include "platform/Files.h"

namespace sorvel {

// Writes the file first and reloads the names from the template directory before selecting, so the
// saved name is already in the list when SelectTemplateName looks for it.
void TFMain::SaveTemplateAndSelect(const TTemplateData& data) {
    SaveTemplate(m_templateDir, data);
    LoadTemplateList();
    m_window.SelectTemplateName(data.Name);
}

void TFMain::NewTemplateCommand() {
    TTemplateData data;
    // The dialog fills data in place, starting from the TTemplateData defaults; false means the
    // dialog was left without OK, and nothing is written.
    if (!m_window.ShowTemplateDialog("New Template", data)) return;
    SaveTemplateAndSelect(data);
}

void TFMain::EditTemplateCommand() {
    TTemplateData data = LoadTemplate(m_templateDir, m_window.CurrentTemplateName());
    // A renamed template is saved under its new name; the old file stays.
    if (!m_window.ShowTemplateDialog("Edit Template", data)) return;
    SaveTemplateAndSelect(data);
}

void TFMain::DeleteTemplateCommand() {
    const std::string name = m_window.CurrentTemplateName();
    // The file is looked up only after a Yes; if its file is already gone, the list stays as it
    // was and is not reloaded.
    if (!m_window.AskYesNo("Do you really want to delete the Template <" + name + ">?")) return;
    const std::string file = TemplateFileName(m_templateDir, name);
    if (!FileExists(file)) return;
    DeleteFile(file);
    LoadTemplateList();
}

void TFMain::ExecuteTemplateCommand() {
    const TTemplateData t = LoadTemplate(m_templateDir, m_window.CurrentTemplateName());
    // Checked before CloseArchiveCommand, so a missing destination leaves the open archive as it
    // is.
    if (!DirectoryExists(TemplateArchiveDirectory(t.ArchivFile))) {
        m_window.ShowError("Unable to create archive " + t.ArchivFile + "!\r\nDestination location does not exist!");
        return;
    }
    IArchiveEngine& e = *m_engine;
    try {
        CloseArchiveCommand();
        const TEngineJob create =
            NewArchiveJob(t.ArchivFile, t.CompressionAlgorithm, t.CompressionLevel, t.EncryptionAlgorithm, t.Password);
        // Files are added only into an archive whose creation job ended as Done.
        if (RunEngineJob(create) != TJobOutcome::Done) return;
        TEngineJob job;
        job.Status = "Adding...";
        job.Call = TEngineCall::Add;
        job.Selection.BaseDir = t.BaseDir;
        job.Selection.Masks = t.SearchMasks;
        job.Selection.Recurse = t.IncludeSubDirs;
        job.Selection.StorePath = StorePathFromIndex(StorePathIndex(t.StorePath));
        // The add job always overwrites; the template has no field that could choose another mode.
        job.Selection.OverwriteMode = omAlways;
        RunEngineJob(job);
        ArchiveOpened();
    } catch (const std::exception&) {
        // The engine is reset first, then the message names the file the engine holds, and the
        // archive is closed last.
        ResetAfterError();
        m_window.ShowError("Error in creating archive " + e.FileName() +
                           "!\r\nPossible reasons:\r\n- destination location does not exists\r\n"
                           "- destination location is read only\r\n- template file is invalid or corrupt");
        CloseArchiveCommand();
    }
}

}  // namespace sorvel
