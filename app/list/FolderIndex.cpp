/*
 * Builds a tree of the archive's folders over the positions of its items in one pass: Begin, then
 * one Add per item in position order, then Finish, after which the lookups read it. Folders live
 * in one vector, the root at index 0, and refer to each other by index. m_byPath maps each
 * folder's key path to its index, and m_byEntry maps a folder item's position to its folder.
 * Parent folders are made as soon as a path names them, and each folder's sizes grow with its
 * items and finally with its subfolders.
 */
#include "app/list/FolderIndex.h"

#include <algorithm>

namespace sorvel {

std::string FolderKey(const std::string& path) {
    std::string key = path;
    // "\\docs\\sub" gives "docs/sub/". Leading separators are dropped, so "/docs/" and "docs/"
    // share one key.
    std::replace(key.begin(), key.end(), '\\', '/');
    while (!key.empty() && key.front() == '/') key.erase(key.begin());
    if (!key.empty() && key.back() != '/') key += '/';
    return key;
}

void TFolderIndex::Clear() {
    m_folders.clear();
    m_byPath.clear();
    m_byEntry.clear();
    m_lastPath.clear();
    m_lastFolder = kRoot;
}

void TFolderIndex::Begin() {
    Clear();
    m_folders.emplace_back();
    // The root's key is "", which is the FolderKey of a top-level item's empty path.
    m_byPath.emplace("", kRoot);
}

int32_t TFolderIndex::FolderFor(const std::string& path) {
    if (path == m_lastPath) return m_lastFolder;
    int32_t folder = kRoot;
    if (const auto it = m_byPath.find(path); it != m_byPath.end()) {
        folder = it->second;
    } else if (!path.empty()) {
        // "a/b/c/": the parent is "a/b/", the name "c".
        const size_t cut = path.rfind('/', path.size() - 2);
        const std::string parentPath = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        // The recursion makes the parents first, so a folder's index is always greater than its
        // parent's. For "a/" no separator comes before the last one, and the parent is the root.
        const int32_t parent = FolderFor(parentPath);
        folder = int32_t(m_folders.size());
        TFolder made;
        made.Name = path.substr(parentPath.size(), path.size() - parentPath.size() - 1);
        made.Path = path;
        made.Parent = parent;
        m_folders.push_back(std::move(made));
        m_folders[size_t(parent)].Folders.push_back(folder);
        m_byPath.emplace(path, folder);
    }
    m_lastPath = path;
    m_lastFolder = folder;
    return folder;
}

void TFolderIndex::Add(int32_t position, const std::string& storedPath, const std::string& name, bool isFolder,
                       uint64_t size, uint64_t packed) {
    const int32_t parent = FolderFor(FolderKey(storedPath));
    if (isFolder && !name.empty()) {
        // A folder entry also names its own folder, and its size counts there rather than among
        // the parent's files.
        const int32_t folder = FolderFor(FolderKey(storedPath) + name + "/");
        // A second entry of one folder (an archive of another tool may hold one) is an item of its own.
        if (m_folders[size_t(folder)].Entry < 0) {
            m_folders[size_t(folder)].Entry = position;
            m_byEntry.emplace(position, folder);
            m_folders[size_t(folder)].Size += size;
            m_folders[size_t(folder)].Packed += packed;
            return;
        }
    }
    TFolder& f = m_folders[size_t(parent)];
    f.Files.push_back(position);
    f.Size += size;
    f.Packed += packed;
}

void TFolderIndex::Finish() {
    // A folder is made after its parent, so going backwards adds every folder before its parent's turn.
    for (size_t i = m_folders.size(); i-- > 1;) {
        TFolder& parent = m_folders[size_t(m_folders[i].Parent)];
        parent.Size += m_folders[i].Size;
        parent.Packed += m_folders[i].Packed;
    }
    m_lastPath.clear();
    m_lastFolder = kRoot;
}

int32_t TFolderIndex::FolderOfPath(const std::string& path) const {
    const auto it = m_byPath.find(FolderKey(path));
    return it == m_byPath.end() ? -1 : it->second;
}

int32_t TFolderIndex::FolderOfEntry(int32_t position) const {
    const auto it = m_byEntry.find(position);
    return it == m_byEntry.end() ? -1 : it->second;
}

void TFolderIndex::CollectPositions(int32_t folder, std::vector<int32_t>& positions) const {
    // Depth-first with a stack: a folder's own entry and files come before those of its
    // subfolders, and subfolders come out last-listed first. Positions are appended to whatever
    // the vector already holds.
    std::vector<int32_t> stack{folder};
    while (!stack.empty()) {
        const TFolder& f = m_folders[size_t(stack.back())];
        stack.pop_back();
        if (f.Entry >= 0) positions.push_back(f.Entry);
        positions.insert(positions.end(), f.Files.begin(), f.Files.end());
        stack.insert(stack.end(), f.Folders.begin(), f.Folders.end());
    }
}

std::vector<int32_t> TFolderIndex::Chain(int32_t folder) const {
    std::vector<int32_t> chain;
    // Follows Parent links until the root's -1, then reverses: for "a/b/" the chain is root, a,
    // a/b.
    for (int32_t f = folder; f >= 0; f = m_folders[size_t(f)].Parent) chain.push_back(f);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace sorvel
