// Browsing the contents list: the folder view, its path bar, the flat view and the filter. The rows are
// changed by TContentsRows from the folder index made at the refill; here only where the list is.
#include "app/main/FMain.h"
#include "platform/Paths.h"

namespace sorvel {

void TFMain::ShowView(const std::function<void()>& change) {
    m_window.ListBeginReset();
    try {
        change();
    } catch (...) {
        m_window.ListEndReset();
        throw;
    }
    m_window.ListEndReset();
    ShowLocation();
}

void TFMain::ShowLocation() {
    TListLocation location;
    location.FlatView = m_rows.FlatView();
    location.Filter = m_rows.Filter();
    if (m_engine->Active()) {
        location.Folders.push_back(ExtractFileName(m_engine->FileName()));
        if (!location.FlatView && m_rows.FolderTree().Count() > 0)
            for (const int32_t f : m_rows.FolderTree().Chain(m_rows.CurrentFolder()))
                if (f != TFolderIndex::kRoot) location.Folders.push_back(m_rows.FolderTree().Folder(f).Name);
    }
    m_window.ListShowLocation(location);
}

std::string TFMain::ShownFolderPath() const {
    if (m_rows.FlatView() || m_rows.FolderTree().Count() == 0) return {};
    return m_rows.FolderTree().Folder(m_rows.CurrentFolder()).Path;
}

void TFMain::OpenFolderOfRow(int row) {
    if (!Idle()) return;
    const int32_t folder = m_rows.FolderOfRow(row);
    if (folder < 0) return;
    // A folder of the flat view opens in the folder view.
    ShowView([&] {
        m_rows.SetFilter("");
        m_rows.SetFlatView(false);
        m_rows.OpenFolder(folder);
    });
}

void TFMain::GoUp() {
    if (!Idle() || m_rows.FlatView() || m_rows.FolderTree().Count() == 0) return;
    const int32_t current = m_rows.CurrentFolder();
    if (current == TFolderIndex::kRoot) return;
    ShowView([&] {
        m_rows.SetFilter("");
        m_rows.OpenFolder(m_rows.FolderTree().Folder(current).Parent);
    });
}

void TFMain::GoToPathLevel(size_t level) {
    if (!Idle() || m_rows.FlatView() || m_rows.FolderTree().Count() == 0) return;
    const std::vector<int32_t> chain = m_rows.FolderTree().Chain(m_rows.CurrentFolder());
    if (level >= chain.size()) return;
    ShowView([&] {
        m_rows.SetFilter("");
        m_rows.OpenFolder(chain[level]);
    });
}

void TFMain::SetFlatView(bool flat) {
    if (!Idle() || flat == m_rows.FlatView()) {
        ShowLocation();
        return;
    }
    ShowView([&] { m_rows.SetFlatView(flat); });
}

void TFMain::SetFilter(const std::string& text) {
    if (!Idle() || text == m_rows.Filter()) return;
    // A reorder keeps the selection of the rows that stay.
    m_window.ListBeginReorder();
    m_rows.SetFilter(text);
    m_window.ListEndReorder(m_sort);
}

}  // namespace sorvel
