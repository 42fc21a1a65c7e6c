// Helpers of the adding, selection and deletion tests: a source tree on disk, an archive held open in an
// update (so that the working directory can be looked at before any commit), and the working items.
#pragma once
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <map>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/DidoZovuvora.h"
#include "engine/EngineFixture.h"
#include "platform/TestDir.h"

namespace sorvel::test {

// An engine subclass that lets the tests run the internal operations.
class TTestEngine : public TReadingEngine {
public:
    using TBaseArchiver::MarkItemsByMasks;
    using TBaseArchiver::ProcessItems;
    using TBaseArchiver::ProcessedCount;
    using TBaseArchiver::TotalCount;
    std::string ReadItem(int32_t index) { return Read(index); }
};

// A source tree in one temporary directory and an archive in another; the engine's BaseDir is the tree.
struct TAddingSetup {
    TAddingSetup() : archive(archiveDir / "a.kvx") {
        engine.SetFileName(archive);
        engine.OpenArchive();
        engine.SetBaseDir(tree.Path());
    }
    ~TAddingSetup() {
        // Nothing of a test's open update reaches the file.
        engine.CancelUpdate();
    }

    // Writes a file of the tree, creating its directories.
    std::string File(const std::string& name, const std::string& content = "") const {
        std::filesystem::create_directories(std::filesystem::path(tree / name).parent_path());
        return tree.Write(name, content);
    }
    std::string Dir(const std::string& name) const {
        std::filesystem::create_directories(tree / name);
        return tree / name;
    }

    // AddFiles with the masks inside an outer update, so that the working directory stays uncommitted.
    void Add(const std::vector<std::string>& masks) {
        if (engine.UpdateCount() == 0) engine.BeginUpdate();
        engine.SetFileMasks(masks);
        engine.AddFiles();
    }

    TDZVDirArray& Items() { return engine.DirManager()->Directory(); }
    const TDirItem& Item(const std::string& name) {
        int32_t index = -1;
        if (!Items().FindByName(name, index)) throw std::runtime_error("no item " + name);
        return Items().ItemPtr(index);
    }
    std::set<std::string> Names() {
        std::set<std::string> out;
        for (int32_t i = 0; i < Items().Count(); ++i) out.insert(Items().ItemPtr(i).FileName);
        return out;
    }

    TTestDir tree;
    TTestDir archiveDir;
    std::string archive;
    TTestEngine engine;
};

// Sets a file's last-write time to a local date-time (seconds even, so that DOS time keeps it).
inline void SetFileTime(const std::string& path, int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    utimbuf times{t, t};
    ::utime(path.c_str(), &times);
}

inline uint32_t DosTime(const TDirItem& item) { return (uint32_t(item.LastModDate) << 16) | item.LastModTime; }

}  // namespace sorvel::test
