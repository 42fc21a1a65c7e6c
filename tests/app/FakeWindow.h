// A scripted window layer: it records what the application shows and answers dialogs from a script.
#pragma once
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

#include "app/WindowLayer.h"

namespace sorvel::test {

// A scripted IWindowLayer for tests. Each dialog method logs itself, then takes the front of its
// own answer queue. An empty queue acts as Cancel. A function answer may edit the dialog's data in
// place, and its return value becomes the dialog's result. What the application shows is kept in
// public fields for the test to check.
class TFakeWindow : public IWindowLayer {
public:
    // Script: answers taken in order; a missing answer means Cancel.
    std::deque<std::optional<TNewArchiveData>> NewArchiveAnswers;
    // Each function receives the same TSettingsData the application passed, so it can change
    // fields before returning true (accepted) or false (cancelled).
    std::deque<std::function<bool(TSettingsData&)>> SettingsAnswers;
    std::deque<std::optional<std::string>> PasswordAnswers;
    std::deque<std::function<bool(TExtractData&)>> ExtractAnswers;
    std::deque<std::function<bool(TDeleteData&)>> DeleteAnswers;
    std::vector<TFilesChoice> ChoicesShown;
    std::deque<std::function<bool(TAddFilesData&)>> AddFilesAnswers;
    std::deque<std::optional<TAddSingleFileData>> AddSingleAnswers;
    std::vector<TAddFilesData> AddFilesShown;
    std::deque<std::function<bool(TTemplateData&)>> TemplateAnswers;
    std::vector<TTemplateData> TemplatesShown;
    std::vector<std::string> TemplateCaptions;
    // The index into TemplateNames of the current template, or -1 for none. Only SetTemplateNames
    // and SelectTemplateName set it, and CurrentTemplateName reads it.
    int TemplateIndex = -1;
    // A single fixed answer given to every AskYesNo call; it is never consumed, unlike the queues.
    bool AnswerYes = false;
    std::deque<std::optional<std::string>> OpenAnswers;
    // SetBusyCursor(true) resets this to false. A test that wants a Cancel click seen during a run
    // should set it from DuringEvents or after busy:on, not before the run starts.
    bool CancelPressed = false;
    bool DocumentsOpen = true;
    // Runs whenever the application lets window events run (a Cancel click arrives there).
    std::function<void()> DuringEvents;
    std::string Caption;
    TWindowState RestoredState;
    std::vector<std::string> Recent;

    // What was shown.
    std::vector<std::string> Errors;
    std::vector<std::string> Log;  // one line per call of interest, in order
    std::vector<std::string> PasswordCaptions;
    std::map<TAppCommand, bool> Enabled;
    std::map<TAppCommand, std::string> Notes;
    std::map<TAppCommand, std::string> Captions;
    std::map<TAppCommand, bool> Checked;
    std::map<TPanel, std::string> Panels;
    // The rows as the list shows them after its last change, and the selected ones.
    std::vector<TListRow> Rows;
    std::vector<int> Selected;
    // The rows object last given to ListBind, held by pointer and not owned; CopyRows reads
    // through it on every list reset or reorder.
    TContentsRows* Bound = nullptr;
    TSortState SortShown;
    TListLocation Location;
    std::deque<std::function<bool(TOpenWithData&)>> OpenWithAnswers;
    std::vector<TOpenWithData> OpenWithShown;
    std::vector<TFactLine> PropertiesShown;
    std::vector<std::vector<std::string>> Started;
    std::vector<std::string> TemplateNames;
    std::vector<int> ProgressValues;
    TSettingsData LastSettingsShown;
    bool AcceptsDrops = false;
    bool Busy = false;
    bool Closed = false;
    int IconRequests = 0;
    // Goes up on each ListBegin call and down on each ListEnd call, so it is back at zero once
    // every begin has been matched by an end.
    int UpdateDepth = 0;
    TLocaleFormat Locale;
    std::shared_ptr<IDZVPrompt> Prompt;

    void ShowError(const std::string& text) override {
        Errors.push_back(text);
        Log.push_back("error:" + text);
    }
    void ShowInformation(const std::string& text) override { Log.push_back("info:" + text); }
    bool AskYesNo(const std::string& text) override {
        Log.push_back("ask:" + text);
        return AnswerYes;
    }
    void ShowWarning(const std::string& text) override { Log.push_back("warning:" + text); }
    std::deque<TOverwriteAnswer> OverwriteAnswers;  // a missing answer means Cancel
    std::vector<TOverwriteQuestion> OverwriteQuestions;
    // Every question is recorded before answering, including the ones answered with Cancel because
    // the queue is empty.
    TOverwriteAnswer AskOverwrite(const TOverwriteQuestion& q) override {
        OverwriteQuestions.push_back(q);
        if (OverwriteAnswers.empty()) return TOverwriteAnswer::Cancel;
        const TOverwriteAnswer a = OverwriteAnswers.front();
        OverwriteAnswers.pop_front();
        return a;
    }
    std::deque<TFailureAnswer> FailureAnswers;  // a missing answer means Abort
    TFailureAnswer AskItemFailure(const std::string& text) override {
        Log.push_back("failure:" + text);
        if (FailureAnswers.empty()) return TFailureAnswer::Abort;
        const TFailureAnswer a = FailureAnswers.front();
        FailureAnswers.pop_front();
        return a;
    }
    std::deque<std::optional<std::string>> ItemPasswordAnswers;  // a missing answer means Cancel
    // A queued nullopt is popped and cancels just one prompt. For example, the queue {nullopt,
    // "x"} makes the first call return false and the second return true with password "x".
    bool AskItemPassword(const std::string& caption, const std::string&, std::string& password) override {
        Log.push_back("itemPassword:" + caption);
        if (ItemPasswordAnswers.empty() || !ItemPasswordAnswers.front()) {
            if (!ItemPasswordAnswers.empty()) ItemPasswordAnswers.pop_front();
            return false;
        }
        password = *ItemPasswordAnswers.front();
        ItemPasswordAnswers.pop_front();
        return true;
    }
    std::vector<TTestReport> TestReports;
    void ShowTestResult(const TTestReport& report) override {
        Log.push_back("testResult:" + report.Summary);
        TestReports.push_back(report);
    }
    // An accepted answer replaces the whole data object, so fields the application filled in
    // before the call are not kept.
    bool ShowNewArchiveDialog(TNewArchiveData& data) override {
        Log.push_back("dialog:NewArchive");
        if (NewArchiveAnswers.empty() || !NewArchiveAnswers.front()) {
            if (!NewArchiveAnswers.empty()) NewArchiveAnswers.pop_front();
            return false;
        }
        data = *NewArchiveAnswers.front();
        NewArchiveAnswers.pop_front();
        return true;
    }
    bool ShowSettingsDialog(TSettingsData& data) override {
        Log.push_back("dialog:Settings");
        // The copy is taken before the answer runs, so it shows what the application offered, not
        // what the script changed.
        LastSettingsShown = data;
        if (SettingsAnswers.empty()) return false;
        auto answer = SettingsAnswers.front();
        SettingsAnswers.pop_front();
        return answer(data);
    }
    bool ShowAddFilesDialog(TAddFilesData& data) override {
        Log.push_back("dialog:AddFiles");
        // Recorded before the answer edits data, so each entry is the state the application put
        // into the dialog.
        AddFilesShown.push_back(data);
        if (AddFilesAnswers.empty()) return false;
        auto answer = AddFilesAnswers.front();
        AddFilesAnswers.pop_front();
        return answer(data);
    }
    bool ChooseFilesToAdd(TAddSingleFileData& data) override {
        Log.push_back("dialog:AddSingle");
        if (AddSingleAnswers.empty()) return false;
        auto a = AddSingleAnswers.front();
        AddSingleAnswers.pop_front();
        if (!a) return false;
        data = *a;
        return true;
    }
    void ShowAbout(const TAboutInfo& info) override {
        Log.push_back("about:" + info.ProductName + "|" + info.Version);
        About = info;
    }
    TAboutInfo About;
    // Unlike the other dialogs, this one writes nothing to Log; tests check TemplateCaptions and
    // TemplatesShown instead.
    bool ShowTemplateDialog(const std::string& caption, TTemplateData& data) override {
        TemplateCaptions.push_back(caption);
        TemplatesShown.push_back(data);
        if (TemplateAnswers.empty()) return false;
        auto answer = TemplateAnswers.front();
        TemplateAnswers.pop_front();
        return answer(data);
    }
    bool ShowExtractDialog(TExtractData& data) override {
        Log.push_back("dialog:Extract");
        // Extract and Delete append to the same ChoicesShown vector, so its order follows the
        // order of the calls across both dialogs.
        ChoicesShown.push_back(data.Files.Choice);
        if (ExtractAnswers.empty()) return false;
        auto answer = ExtractAnswers.front();
        ExtractAnswers.pop_front();
        return answer(data);
    }
    bool ShowDeleteDialog(TDeleteData& data) override {
        Log.push_back("dialog:Delete");
        ChoicesShown.push_back(data.Files.Choice);
        if (DeleteAnswers.empty()) return false;
        auto answer = DeleteAnswers.front();
        DeleteAnswers.pop_front();
        return answer(data);
    }
    bool ShowPasswordDialog(const std::string& caption, std::string& password) override {
        Log.push_back("dialog:Password");
        PasswordCaptions.push_back(caption);
        if (PasswordAnswers.empty()) return false;
        auto a = PasswordAnswers.front();
        PasswordAnswers.pop_front();
        if (!a) return false;
        password = *a;
        return true;
    }
    std::optional<std::string> ChooseArchiveToOpen() override {
        Log.push_back("dialog:Open");
        if (OpenAnswers.empty()) return std::nullopt;
        auto a = OpenAnswers.front();
        OpenAnswers.pop_front();
        return a;
    }
    void SetBusyCursor(bool on) override {
        Busy = on;
        Log.push_back(on ? "busy:on" : "busy:off");
        // Clearing the flag on each busy:on keeps a Cancel left over from an earlier run from
        // stopping the next one.
        if (on) CancelPressed = false;
    }
    void ProcessEvents() override {
        Log.push_back("events");
        // The "events" line is logged before the hook runs, so anything the hook logs or sets
        // comes after it, as a click would arrive during the event pump.
        if (DuringEvents) DuringEvents();
    }
    bool CancelRequested() override { return CancelPressed; }
    void EnableCommand(TAppCommand c, bool on) override { Enabled[c] = on; }
    void SetCommandNote(TAppCommand c, const std::string& note) override { Notes[c] = note; }
    void UpdateToolbar() override { Log.push_back("toolbar"); }
    void SetCommandCaption(TAppCommand c, const std::string& caption) override { Captions[c] = caption; }
    void CheckCommand(TAppCommand c, bool on) override { Checked[c] = on; }
    void SetPanelText(TPanel p, const std::string& text) override {
        Panels[p] = text;
        if (p == TPanel::Status) Log.push_back("status:" + text);
    }
    void SetProgress(int position) override { ProgressValues.push_back(position); }
    void AcceptDroppedFiles(bool accept) override { AcceptsDrops = accept; }
    void ListBind(TContentsRows& rows) override { Bound = &rows; }
    void ListBeginReset() override { ++UpdateDepth; }
    // Resetting the list empties Selected, so a test must choose rows after the refill. The rows
    // are copied from Bound before "refill" is logged.
    void ListEndReset() override {
        --UpdateDepth;
        Selected.clear();
        CopyRows();
        Log.push_back("refill");
    }
    void ListBeginReorder() override { ++UpdateDepth; }
    // Reordering keeps Selected as it is, unlike a reset. It records the sort that was shown and
    // takes a fresh copy of the rows.
    void ListEndReorder(const TSortState& sort) override {
        --UpdateDepth;
        SortShown = sort;
        CopyRows();
        Log.push_back("sort");
    }
    int ListSelectedCount() override { return int(Selected.size()); }
    // Returns a sorted copy and leaves Selected in the order the test set it; for example, {4, 1}
    // is returned as {1, 4}.
    std::vector<int> ListSelectedRows() override {
        std::vector<int> order = Selected;
        std::sort(order.begin(), order.end());
        return order;
    }
    ITextCollation& TextCollation() override { return Collation; }
    void ListFillPathColumn() override { Log.push_back("fillPath"); }
    void ListShowLocation(const TListLocation& location) override { Location = location; }
    bool ShowOpenWithDialog(TOpenWithData& data) override {
        OpenWithShown.push_back(data);
        if (OpenWithAnswers.empty()) return false;
        auto answer = OpenWithAnswers.front();
        OpenWithAnswers.pop_front();
        return answer(data);
    }
    void ShowProperties(const std::vector<TFactLine>& lines) override { PropertiesShown = lines; }
    std::vector<std::string> MimeTypesOf(const std::string&) override { return {"text/plain"}; }
    bool ProgramExists(const std::string&) override { return true; }
    bool StartProgram(const std::vector<std::string>& arguments, bool) override {
        Started.push_back(arguments);
        return true;
    }
    void SetTemplateNames(const std::vector<std::string>& names) override {
        TemplateNames = names;
        // The first name becomes current; an empty list leaves no current name (-1).
        TemplateIndex = names.empty() ? -1 : 0;
    }
    std::string CurrentTemplateName() override {
        return TemplateIndex < 0 ? std::string() : TemplateNames[size_t(TemplateIndex)];
    }
    void SelectTemplateName(const std::string& name) override {
        TemplateIndex = -1;
        for (size_t i = 0; i < TemplateNames.size(); ++i)
            if (strcasecmp(TemplateNames[i].c_str(), name.c_str()) == 0) TemplateIndex = int(i);
    }
    std::shared_ptr<IDZVPrompt> EnginePrompt() override { return Prompt; }
    TLocaleFormat LocaleFormat() override { return Locale; }
    // Each call returns the next number (1, 2, 3, ...), so every file gets a distinct index while
    // the folder index is always 1000.
    int IconIndexForFile(const std::string&) override { return ++IconRequests; }
    void FileAssociationsChanged(const std::string& dataHome) override { Log.push_back("associations:" + dataHome); }
    void OpenHelpFile(const std::string& file, int context) override {
        Log.push_back("help:" + file + "#" + std::to_string(context));
    }
    bool OpenDocument(const std::string& file) override {
        Log.push_back("open:" + file);
        return DocumentsOpen;
    }
    int IconIndexForFolder() override { return 1000; }
    void SetCaption(const std::string& caption) override { Caption = caption; }
    void RestoreWindowState(const TWindowState& state) override { RestoredState = state; }
    // Writes fixed values into only these three fields, whatever the window did, and leaves the
    // rest of state untouched.
    void SaveWindowState(TWindowState& state) override {
        state.Width = 640;
        state.Height = 400;
        state.ColumnWidths = {1, 2, 3};
    }
    void SetRecentArchives(const std::vector<std::string>& names) override { Recent = names; }
    std::optional<std::string> BrowseFolder(const std::string& start) override {
        Log.push_back("browse:" + start);
        // Logs the starting folder and always acts as if the browse were cancelled.
        return std::nullopt;
    }
    void CloseMainWindow() override { Closed = true; }

    // Texts in the order of their bytes.
    struct TByteCollation : ITextCollation {
        // Gives each text a dense rank by byte order, with equal texts sharing a rank. For
        // example, texts "b", "a", "b" sort uniquely to "a", "b" and get ranks 1, 0, 1.
        std::vector<uint32_t> Ranks(int32_t count, const std::function<std::string(int32_t)>& text) override {
            std::vector<std::string> texts;
            for (int32_t i = 0; i < count; ++i) texts.push_back(text(i));
            std::vector<std::string> sorted = texts;
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            std::vector<uint32_t> ranks;
            for (const auto& t : texts)
                ranks.push_back(uint32_t(std::lower_bound(sorted.begin(), sorted.end(), t) - sorted.begin()));
            return ranks;
        }
    } Collation;

    void CopyRows() {
        Rows.clear();
        // Takes a snapshot of every row Bound offers; with nothing bound, Rows ends up empty.
        for (int r = 0; Bound && r < Bound->RowCount(); ++r) Rows.push_back(Bound->Row(r));
    }

    // Returns cell c of each row in the last snapshot, in row order, for comparing a whole column
    // at once.
    std::vector<std::string> Column(int c) const {
        std::vector<std::string> out;
        for (const auto& r : Rows) out.push_back(r.Cells[size_t(c)]);
        return out;
    }
    // Looks for an exact match of the whole line anywhere in Log, whatever its position.
    bool Logged(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }
};

}  // namespace sorvel::test
