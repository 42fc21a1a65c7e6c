// The contents list: refresh from the engine, icons by extension, sorting and the double-click.
#include "app/Names.h"
#include "app/StatusTexts.h"
#include "app/main/FMain.h"
#include "platform/Paths.h"

#include <algorithm>

namespace sorvel {

TListRow TFMain::MakeRow(const TArchiveItemInfo& item) {
    TListRow row = MakeListRow(item, m_locale);
    row.IconIndex = row.IsFolder ? GetFolderIconIndex() : GetFileIconIndex(item.FileName);
    return row;
}

void TFMain::RefreshList() {
    m_window.ListBeginReset();
    try {
        m_rows.Fill();
        m_rows.Sort(m_sort, m_window.TextCollation());
    } catch (...) {
        m_rows.Clear();
        m_window.ListEndReset();
        throw;
    }
    m_window.ListEndReset();
    ShowLocation();
    m_window.SetPanelText(TPanel::FileCount, FileCountPanelText(m_rows.Files(), m_rows.Folders()));
    // What the items really use, never the fallback of a missing tag.
    const TUsedAlgorithms used = m_engine->UsedAlgorithms();
    m_window.SetPanelText(TPanel::Compression, used.Compression);
    m_window.SetPanelText(TPanel::Encryption, Capitalized(used.Encryption));
    m_window.SetPanelText(TPanel::Status, "");
    m_window.SetProgress(0);
}

void TFMain::ClearList() {
    m_window.ListBeginReset();
    m_rows.Clear();
    m_window.ListEndReset();
    ShowLocation();
}

std::vector<int32_t> TFMain::ItemsOfRows(const std::vector<int>& rows) const {
    std::vector<int32_t> items;
    for (const int row : rows) m_rows.ItemsOfRow(row, items);
    // A folder and rows inside it (the flat view) name some items twice; a folder without an entry of its
    // own has none for itself.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    items.erase(items.begin(), std::upper_bound(items.begin(), items.end(), -1));
    return items;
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
    if (!Idle()) return;
    m_sort.HeaderClicked(column);
    m_window.ListBeginReorder();
    try {
        m_rows.Sort(m_sort, m_window.TextCollation());
    } catch (...) {
        m_window.ListEndReorder(m_sort);
        throw;
    }
    m_window.ListEndReorder(m_sort);
}

void TFMain::DoubleClicked() {
    if (m_window.ListSelectedCount() == 0) return;
    // A folder opens, whatever the double-click setting says of files.
    if (const std::vector<int> rows = m_window.ListSelectedRows(); rows.size() == 1 && m_rows.FolderOfRow(rows[0]) >= 0) {
        OpenFolderOfRow(rows[0]);
        return;
    }
    if (m_doubleClickBehaviour == 1) Run(actExecuteFiles);
    else if (m_doubleClickBehaviour == 2) Run(actExtractFiles);
}

}  // namespace sorvel
