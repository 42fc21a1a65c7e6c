// The folders of the open archive as a tree over the contents list's positions, made once per refill: the
// folder view shows one folder's children from it, and a folder row stands for everything below it. A
// folder exists when an item names it as its own entry ("docs/") or as a part of an item's path
// ("docs/a.txt" alone makes "docs"), so archives of tools that store no folder entries browse the same.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvel {

class TFolderIndex {
public:
    static constexpr int32_t kRoot = 0;

    struct TFolder {
        std::string Name;          // "" for the root
        std::string Path;          // the stored path with "/" separators and a trailing "/", "" for the root
        int32_t Parent = -1;       // -1 for the root
        int32_t Entry = -1;        // the position of the folder's own item, -1 when none is stored
        std::vector<int32_t> Folders;  // the folders directly inside
        std::vector<int32_t> Files;    // the positions of the other items directly inside
        uint64_t Size = 0;         // of everything below
        uint64_t Packed = 0;
    };

    void Clear();
    // A new tree holding only the root.
    void Begin();
    // Enters the item of a position: its stored path ("docs/" or "docs\\", "" at the top), its name and
    // whether it is a folder entry. Positions are entered in increasing order.
    void Add(int32_t position, const std::string& storedPath, const std::string& name, bool isFolder, uint64_t size,
             uint64_t packed);
    // Sums the sizes up the tree; after the last Add.
    void Finish();

    int32_t Count() const { return int32_t(m_folders.size()); }
    const TFolder& Folder(int32_t folder) const { return m_folders[size_t(folder)]; }
    // The folder of a stored path ("docs/sub/", either separator, trailing separator optional); -1 when
    // the archive holds none.
    int32_t FolderOfPath(const std::string& path) const;
    // The folder whose own entry is at this position, -1 when it is no folder's entry.
    int32_t FolderOfEntry(int32_t position) const;
    // Every position below a folder, its own entry first when it has one.
    void CollectPositions(int32_t folder, std::vector<int32_t>& positions) const;
    // The folders from the root down to this one, both included.
    std::vector<int32_t> Chain(int32_t folder) const;

private:
    int32_t FolderFor(const std::string& path);  // made with its parents when missing

    std::vector<TFolder> m_folders;
    std::unordered_map<std::string, int32_t> m_byPath;
    std::unordered_map<int32_t, int32_t> m_byEntry;
    std::string m_lastPath;  // items of one folder come together: the last lookup is kept
    int32_t m_lastFolder = kRoot;
};

// The stored path with "/" separators and a trailing "/" ("" stays "").
std::string FolderKey(const std::string& path);

}  // namespace sorvel
