#include "cli/AddingFiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/CliArchiver.h"
#include "cli/OptionValues.h"
#include "cli/Session.h"
#include "platform/FileAttributes.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel::cli {

namespace {

// "." and "./" name the base directory itself, which means all it holds; "dir/." and "dir/" name dir.
// The engine's search takes masks and names of files or directories, not these spellings.
std::string PathAsMask(std::string path) {
    const bool absolute = !path.empty() && path.front() == '/';
    for (;;) {
        if (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        } else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
            path.erase(path.size() - 2);
        } else if (path.rfind("./", 0) == 0 && path.size() > 2) {
            path.erase(0, 2);
        } else {
            break;
        }
    }
    if (path == "." || path == "./" || (path.empty() && !absolute)) return "*";
    if (path.empty()) return "/";
    return path;
}

// A bare name of an existing file, directory or link means that one entry, as with every archiver: as a
// mask the recursive search would also take each namesake deeper down (create a.zip docs adding
// old/docs too). Its absolute path names it alone and is still stored relative to the base directory.
std::string NamedEntryAsMask(const std::string& mask, const std::string& baseDir) {
    if (mask.find_first_of("*?/\\") != std::string::npos || mask == "*") return mask;
    const std::string full = ExpandFileName(baseDir, mask);
    return FileFactsOf(full, false).Exists ? full : mask;
}

}  // namespace

TAddSettings ReadAddSettings(const TCliOptions& Options) {
    TAddSettings s;
    if (Options.Method) s.Method = ParseMethod(*Options.Method);
    if (Options.Encryption) s.Encryption = ParseEncryption(*Options.Encryption);
    if (Options.Level) s.Mode = uint8_t(*Options.Level);
    s.StorePath = ParseStorePath(Options.StorePath);
    s.Recurse = Options.Recurse;
    s.FollowLinks = Options.FollowLinks;
    s.Zip64 = ParseZip64(Options.Zip64);
    if (Options.Overwrite) s.Overwrite = ParseOverwrite(*Options.Overwrite);
    return s;
}

int AddPaths(TSession& Session, TCliArchiver& Engine, const TAddSettings& Settings, TRunResult& Record) {
    const TCliOptions& options = Session.Options();
    Engine.SetCompressionMode(Settings.Mode);
    Engine.SetZip64Mode(Settings.Zip64);
    Engine.SetNoCompressionMasks(options.Store);
    TAddRequest request;
    request.Options.Assign(Engine.Options());
    request.Options.SetStorePath(Settings.StorePath);
    request.Options.SetRecurse(Settings.Recurse);
    request.Options.SetFollowLinks(Settings.FollowLinks);
    request.Options.SetOverwriteMode(Settings.Overwrite);
    // Without recursion a named directory is not taken with its tree either: the search then looks for
    // files only.
    if (!Settings.Recurse) request.Options.SetSearchAttr(uint16_t(request.Options.SearchAttr() & ~faDirectory));
    request.BaseDir = options.BaseDir;
    for (const std::string& path : options.Paths)
        request.Masks.push_back(NamedEntryAsMask(PathAsMask(path), options.BaseDir));
    request.Exclusions = Engine.ExclusionMasks();
    request.Exclusions.insert(request.Exclusions.end(), options.Exclude.begin(), options.Exclude.end());

    // Counts what the search finds, and its bytes for the progress line; removed again however AddFiles ends.
    struct TFoundCounter {
        TCliArchiver& Engine;
        int Found = 0;
        TFoundCounter(TCliArchiver& e, TProgressLine& progress) : Engine(e) {
            const bool measure = progress.Enabled();
            Engine.OnConfirmProcessFile = [this, measure, &progress](TBaseArchiver&, const std::string& path,
                                                                     TDZVProcessOperation, bool& Confirm) {
                ++Found;
                Confirm = true;
                if (measure && FileExists(path))
                    progress.AddTotalBytes(uint64_t(std::max<int64_t>(0, FileSize(path))));
            };
        }
        ~TFoundCounter() { Engine.OnConfirmProcessFile = nullptr; }
        TFoundCounter(const TFoundCounter&) = delete;
        TFoundCounter& operator=(const TFoundCounter&) = delete;
    } counter(Engine, Session.Progress());
    const std::string baseDir = options.BaseDir;
    Session.Progress().SetSizeLookup([baseDir](const std::string& name) -> uint64_t {
        int64_t size = FileSize(name);
        if (size < 0 && !baseDir.empty() && !IsAbsolutePath(name))
            size = FileSize(IncludeTrailingPathDelimiter(baseDir) + name);
        return size < 0 ? 0 : uint64_t(size);
    });
    Engine.RecordRun(Record, [&] { Engine.Add(request); });
    // Said once per command: the files are stored all the same, only their times moved.
    if (const int32_t moved = Engine.TimesOutOfRange(); moved > 0) {
        const bool native = Engine.DirManager() && Engine.DirManager()->IsNativeArchive();
        Session.Message(std::to_string(moved) + (moved == 1 ? " file has a last-write time" : " files have last-write times") +
                        (native ? " outside 1980 to 2107, which a .kvx archive cannot hold"
                                : " outside 1970 to 2106, which a ZIP archive cannot hold") +
                        ": stored with the nearest time it can");
    }
    return counter.Found;
}

}  // namespace sorvel::cli
