// The contents list: refresh from the engine, icons by extension, sorting and the double-click.
#include "app/Names.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "engine/PasswordCheck.h"
#include "platform/Paths.h"

namespace sorvel {

int TFMain::CompareRows(const TListRow& row1, const TListRow& row2) const {
    return sorvel::CompareRows(row1, row2, m_sort, m_locale);
}

void TFMain::RefreshList() {
    m_window.ListBeginUpdate();
    m_window.ListClear();
    long long files = 0;
    long long folders = 0;
    try {
        m_engine->Options().SetRecurse(true);  // every item, at every depth
        TArchiveItemInfo item;
        for (bool found = m_engine->FindFirst("*.*", item, 63); found; found = m_engine->FindNext(item)) {
            if (IsPasswordCheckEntry(item.StoredPath, item.FileName)) continue;  // an item of that name in a folder is shown
            TListRow row = MakeListRow(item, m_locale);
            row.IconIndex = row.IsFolder ? GetFolderIconIndex() : GetFileIconIndex(item.FileName);
            m_window.ListAddRow(row);
            ++(row.IsFolder ? folders : files);
        }
    } catch (...) {
        m_window.ListEndUpdate();
        throw;
    }
    m_window.ListEndUpdate();
    m_window.ListSort([this](const TListRow& a, const TListRow& b) { return CompareRows(a, b); });
    m_window.SetPanelText(TPanel::FileCount, FileCountPanelText(files, folders));
    m_window.SetPanelText(TPanel::Compression, CompressionAlgorithmToText(m_engine->CompressionAlgorithm()));
    m_window.SetPanelText(TPanel::Encryption, CryptoAlgorithmToText(m_engine->CryptoAlgorithm()));
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
}

std::string TFMain::FileCountPanelText(long long files, long long folders) const {
    const std::string count = FileCountText(files, folders);
    return m_archiveFinding.empty() ? count : count + " - damaged archive, items may be missing";
}

int TFMain::GetFileIconIndex(const std::string& name) {
    std::string ext = ExtractFileExt(name);
    for (auto& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (const auto it = m_iconCache.find(ext); it != m_iconCache.end()) return it->second;
    const int index = m_window.IconIndexForFile(name);
    m_iconCache.emplace(ext, index);
    return index;
}

int TFMain::GetFolderIconIndex() {
    // A key no extension can have.
    if (const auto it = m_iconCache.find("/"); it != m_iconCache.end()) return it->second;
    const int index = m_window.IconIndexForFolder();
    m_iconCache.emplace("/", index);
    return index;
}

void TFMain::HeaderClicked(int column) {
    if (m_busy) return;
    m_sort.HeaderClicked(column);
    m_window.ListSort([this](const TListRow& a, const TListRow& b) { return CompareRows(a, b); });
}

void TFMain::DoubleClicked() {
    if (m_window.ListSelectedCount() == 0) return;
    if (m_doubleClickBehaviour == 1) Run(actExecuteFiles);
    else if (m_doubleClickBehaviour == 2) Run(actExtractFiles);
}

}  // namespace sorvel
