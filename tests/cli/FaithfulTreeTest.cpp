// A generated tree with what Linux trees hold (names that differ only in case, symbolic links of every
// kind, unreadable entries, odd names, a deep directory, set times and modes) through create, list and
// extract, and through the system's `zip -y -r` and our extraction: every entry comes back as it was, or
// is named in a warning.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <set>

#include "cli/CliRunner.h"

namespace sorvel::clitest {
namespace {

enum class TKind { File, Dir, Link };

// What becomes of an entry: it comes back as it is, is refused at extraction, or is stored under a name
// that the archive cannot give back (then it comes back as Renamed).
enum class TFate { Same, Refused, Renamed, Unreadable };

struct TEntry {
    std::string Name;  // relative, "/" separated
    TKind Kind;
    std::string Data;  // file content or link text
    mode_t Mode;       // permission bits (files and directories)
    TFate Fate = TFate::Same;
    std::string Renamed;  // TFate::Renamed: the name it comes back as
    std::string Warning;  // a part of the warning that names it
};

TEntry Row(std::string name, TKind kind, std::string data, mode_t mode, TFate fate = TFate::Same,
          std::string renamed = "", std::string warning = "") {
    return TEntry{std::move(name), kind, std::move(data), mode, fate, std::move(renamed), std::move(warning)};
}

constexpr std::time_t kTreeTime = 981173107;  // 2001-02-03 04:05:07 UTC, an odd second

const char* const kNotUtf8 = "not UTF-8";

std::string Deep() {
    std::string path;
    for (int i = 0; i < 24; ++i) path += "level-" + std::to_string(i) + "-of-a-deep-tree/";
    return path;
}

std::vector<TEntry> TreeEntries() {
    const std::string deep = Deep();
    return {
        Row("README", TKind::File, "upper case\n", 0777),
        Row("readme", TKind::File, "lower case\n", 0604),
        Row("dir", TKind::Dir, "", 0755),
        Row("dir/sub", TKind::Dir, "", 0705),
        Row("dir/sub/f.txt", TKind::File, "inside\n", 0644),
        Row("dir/sub/F.TXT", TKind::File, "INSIDE\n", 0704),
        Row("link-file", TKind::Link, "README", 0777),
        Row("link-dir", TKind::Link, "dir", 0777),
        Row("dir/sub/link-up", TKind::Link, "../../readme", 0777),
        Row("dangling", TKind::Link, "nowhere", 0777),
        Row("loop", TKind::Link, "loop", 0777),
        Row("absolute", TKind::Link, "/etc/passwd", 0777, TFate::Refused, "", "refused"),
        Row("escape", TKind::Link, "../../x", 0777, TFate::Refused, "", "refused"),
        Row("dir/escape", TKind::Link, "sub/../../../x", 0777, TFate::Refused, "", "refused"),
        Row("c:notes.txt", TKind::File, "colon\n", 0644),
        Row("10:30 x.txt", TKind::File, "time\n", 0644),
        Row("back\\slash.txt", TKind::File, "backslash\n", 0644, TFate::Renamed, "back/slash.txt", "backslash"),
        Row("tab\there.txt", TKind::File, "tab\n", 0644, TFate::Renamed, "tab_here.txt", "control characters"),
        Row("new\nline.txt", TKind::File, "newline\n", 0644, TFate::Renamed, "new_line.txt", "control characters"),
        Row("bad\xff.txt", TKind::File, "latin\n", 0644, TFate::Renamed, "bad\xc2\xa0.txt", kNotUtf8),
        Row(deep + "bottom.txt", TKind::File, "deep\n", 0644),
        Row("secret.txt", TKind::File, "unreadable\n", 0000, TFate::Unreadable, "", "Permission denied"),
        Row("locked", TKind::Dir, "", 0000, TFate::Unreadable, "", "Permission denied"),
        Row("locked/inside.txt", TKind::File, "hidden\n", 0644, TFate::Unreadable, "", ""),
    };
}

void SetTime(const fs::path& path) {
    struct timespec times[2] = {{kTreeTime, 0}, {kTreeTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Builds the tree below root: entries first, then modes and times, deepest first.
void BuildTree(const fs::path& root, const std::vector<TEntry>& entries) {
    for (const TEntry& e : entries) {
        const fs::path p = root / e.Name;
        fs::create_directories(p.parent_path());
        if (e.Kind == TKind::Dir) fs::create_directories(p);
        if (e.Kind == TKind::File) WriteFile(p, e.Data);
        if (e.Kind == TKind::Link) fs::create_symlink(e.Data, p);
    }
    std::vector<TEntry> order = entries;
    std::stable_sort(order.begin(), order.end(), [](const TEntry& a, const TEntry& b) {
        return std::count(a.Name.begin(), a.Name.end(), '/') > std::count(b.Name.begin(), b.Name.end(), '/');
    });
    for (const TEntry& e : order) {
        const fs::path p = root / e.Name;
        if (e.Kind != TKind::Link) {
            ASSERT_EQ(::chmod(p.c_str(), e.Mode), 0);
        }
        SetTime(p);
    }
    // The deep directories other than the entries themselves keep today's time; the root is searchable.
    ::chmod(root.c_str(), 0755);
}

// Every path below root (relative), links not followed.
void ListTree(const fs::path& root, const fs::path& dir, std::set<std::string>& names) {
    for (const fs::directory_entry& e : fs::directory_iterator(root / dir)) {
        const fs::path relative = dir / e.path().filename();
        names.insert(relative.string());
        if (fs::is_directory(e.symlink_status())) ListTree(root, relative, names);
    }
}

std::set<std::string> ListTree(const fs::path& root) {
    std::set<std::string> names;
    ListTree(root, fs::path(), names);
    return names;
}

class FaithfulTreeTest : public CliTest {
protected:
    void SetUp() override {
        m_entries = TreeEntries();
        // Unreadable entries can only be shown by a user that the permissions bind.
        m_asOther = ::geteuid() == 0;
        bool otherCanWork = m_asOther && fs::exists("/usr/bin/setpriv");
        if (otherCanWork) {
            // The other user must reach the test's directory (a private TMPDIR would keep it out).
            ::chmod(Dir().c_str(), 0777);
            otherCanWork = RunProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                           "/usr/bin/test", "-w", Dir().string()},
                                      Dir())
                               .Code == 0;
        }
        if (m_asOther && !otherCanWork) {
            std::cout << "[ NOTE     ] running as root and no unprivileged user can work here: the unreadable "
                         "entries are left out of this run\n";
            std::erase_if(m_entries, [](const TEntry& e) { return e.Fate == TFate::Unreadable; });
            m_asOther = false;
        }
        BuildTree(Path("src"), m_entries);
    }

    // The tool as the user the tree's permissions bind (nobody, when the tests run as root).
    TCliResult CliAsUser(const std::vector<std::string>& args) {
        if (!m_asOther) return Cli(args);
        // The other user works in the test's directory.
        ::chmod(Dir().c_str(), 0777);
        std::vector<std::string> full{"--reuid=65534", "--regid=65534", "--clear-groups", SORVEL_CLI_PATH};
        full.insert(full.end(), args.begin(), args.end());
        return RunProgram("/usr/bin/setpriv", full, Dir());
    }

    // Compares the extracted tree at out with the entries: type, content, link text, mode under umask,
    // time (tolerance in seconds), and that nothing else is there. A ZIP archive keeps a name that is not
    // UTF-8 as its bytes (rawNames), a native one reads it back in its code page.
    void CompareTree(const fs::path& out, mode_t umask, std::time_t tolerance, bool zipLeg, bool rawNames) {
        std::set<std::string> expected;
        for (const TEntry& e : m_entries) {
            std::string name = e.Name;
            if (e.Fate == TFate::Refused) continue;
            if (e.Fate == TFate::Unreadable && !zipLeg) {
                // An unreadable directory is stored as itself (its contents are reported); a file is left out.
                if (e.Kind != TKind::Dir) continue;
            }
            if (e.Fate == TFate::Renamed && !(rawNames && e.Warning == kNotUtf8)) name = e.Renamed;
            SCOPED_TRACE(name);
            // Every parent directory of the entry is there as well.
            for (fs::path p = fs::path(name).parent_path(); !p.empty(); p = p.parent_path()) expected.insert(p.string());
            expected.insert(name);
            const fs::path p = out / name;
            struct stat st {};
            ASSERT_EQ(::lstat(p.c_str(), &st), 0);
            switch (e.Kind) {
                case TKind::File:
                    ASSERT_TRUE(S_ISREG(st.st_mode));
                    EXPECT_EQ(ReadFile(p), e.Data);
                    break;
                case TKind::Dir: ASSERT_TRUE(S_ISDIR(st.st_mode)); break;
                case TKind::Link: {
                    ASSERT_TRUE(S_ISLNK(st.st_mode));
                    EXPECT_EQ(fs::read_symlink(p).string(), e.Data);
                    break;
                }
            }
            if (e.Kind != TKind::Link) {
                EXPECT_EQ(st.st_mode & 07777, e.Mode & ~umask) << std::oct << st.st_mode;
            }
            EXPECT_LE(std::abs(double(st.st_mtime - kTreeTime)), double(tolerance)) << st.st_mtime;
        }
        // Directories that the tree reaches through a mode-0 directory cannot be listed, so the walk uses root.
        for (const TEntry& e : m_entries)
            if (e.Kind == TKind::Dir && e.Mode == 0) ::chmod((out / e.Name).c_str(), 0700);
        const std::set<std::string> found = ListTree(out);
        for (const std::string& name : found)
            if (name != "seed.txt") {
                EXPECT_TRUE(expected.count(name)) << "unexpected " << name;
            }
        for (const std::string& name : expected) {
            EXPECT_TRUE(found.count(name)) << "missing " << name;
        }
    }

    bool Has(TFate fate) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const TEntry& e) { return e.Fate == fate; });
    }

    std::vector<TEntry> m_entries;
    bool m_asOther = false;
};

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST_F(FaithfulTreeTest, OwnArchivesRoundTripEveryEntryOrNameItInAWarning) {
    for (const std::string archive : {"tree.kvx", "tree.zip"}) {
        SCOPED_TRACE(archive);
        const bool zip = archive == "tree.zip";
        if (zip && !fs::exists("/usr/bin/zip")) continue;
        TCliResult r;
        if (zip) {
            // A ZIP archive to add to: the links are written as ZIP items, which other tools read too.
            WriteFile(Path("seed/seed.txt"), "seed\n");
            ASSERT_EQ(RunProgram("/usr/bin/zip", {"-q", "../tree.zip", "seed.txt"}, Path("seed")).Code, 0);
            ::chmod(Path("tree.zip").c_str(), 0666);
            r = CliAsUser({"add", archive, "-C", "src", "*"});
        } else {
            r = CliAsUser({"create", archive, "-p", "secret", "-C", "src", "*"});
        }
        // Names it cannot keep and unreadable entries are warned about, one line each, and fail the command.
        EXPECT_EQ(r.Code, 1) << r.Err;
        for (const TEntry& e : m_entries) {
            if (e.Warning.empty() || e.Fate == TFate::Refused || (zip && e.Warning == kNotUtf8)) continue;
            EXPECT_NE(r.Err.find(e.Warning), std::string::npos) << e.Name << "\n" << r.Err;
        }
        if (Has(TFate::Unreadable)) {
            EXPECT_NE(r.Err.find("secret.txt\": Permission denied"), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find("locked\": Permission denied"), std::string::npos) << r.Err;
        }

        if (zip && fs::exists("/usr/bin/unzip")) {
            // Other tools see the links as links made on a Unix host.
            const TCliResult u = RunProgram("/usr/bin/unzip", {"-Z", "tree.zip"}, Dir());
            for (const TEntry& e : m_entries) {
                if (e.Kind != TKind::Link) continue;
                const size_t at = u.Out.find(" " + e.Name + "\n");
                ASSERT_NE(at, std::string::npos) << e.Name << "\n" << u.Out;
                const std::string line = u.Out.substr(u.Out.rfind('\n', at) + 1, at - u.Out.rfind('\n', at));
                EXPECT_EQ(line.rfind("lrwxrwxrwx", 0), 0u) << line;
                EXPECT_NE(line.find(" unx "), std::string::npos) << line;
            }
        }
        r = Cli({"list", archive, "-p", "secret"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        for (const TEntry& e : m_entries)
            if (e.Kind == TKind::Link) {
                EXPECT_NE(r.Out.find(e.Name + " -> " + e.Data), std::string::npos) << r.Out;
            }
        EXPECT_NE(r.Out.find("README"), std::string::npos);
        EXPECT_NE(r.Out.find("readme"), std::string::npos);

        for (const mode_t mask : {mode_t(022), mode_t(077)}) {
            SCOPED_TRACE(mask);
            const std::string out = "out-" + archive + "-" + std::to_string(mask);
            UmaskScope scope(mask);
            r = Cli({"extract", archive, "-p", "secret", "-o", out});
            // The escaping links are refused, each named, and the command fails.
            EXPECT_EQ(r.Code, 1) << r.Err;
            for (const TEntry& e : m_entries)
                if (e.Fate == TFate::Refused) {
                    EXPECT_NE(r.Err.find("\"" + e.Data + "\" refused"), std::string::npos) << e.Name << r.Err;
                }
            // Own archives keep DOS times (two-second steps) in native items.
            CompareTree(Path(out), mask, 2, false, zip);
            // Nothing was created outside the target through a link.
            EXPECT_FALSE(fs::exists(Path("x")));
        }
    }
}

TEST_F(FaithfulTreeTest, FollowLinksStoresWhatLinksToFilesPointAt) {
    TCliResult r = Cli({"create", "f.kvx", "-p", "secret", "--follow-links", "-C", "src", "link-file", "link-dir",
                        "dangling"});
    ASSERT_LE(r.Code, 1) << r.Err;
    r = Cli({"extract", "f.kvx", "-p", "secret", "-o", "out"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    struct stat st {};
    ASSERT_EQ(::lstat(Path("out/link-file").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(Path("out/link-file")), "upper case\n");
    // Links to directories and dangling links have nothing else to store: they stay links.
    EXPECT_EQ(fs::read_symlink(Path("out/link-dir")).string(), "dir");
    EXPECT_EQ(fs::read_symlink(Path("out/dangling")).string(), "nowhere");
}

TEST_F(FaithfulTreeTest, ZipOfTheSystemExtractsTheSameTree) {
    if (!fs::exists("/usr/bin/zip")) GTEST_SKIP() << "no zip on this machine";
    // zip reads as the current user; an unreadable entry is then not part of what it stores.
    const TCliResult z = RunProgram("/usr/bin/zip", {"-q", "-y", "-r", "../sys.zip", "."}, Path("src"));
    ASSERT_LE(z.Code, 18) << z.Err;
    UmaskScope scope(022);
    const TCliResult r = Cli({"extract", "sys.zip", "-o", "out"});
    EXPECT_EQ(r.Code, 1) << r.Err;  // the escaping links
    for (const TEntry& e : m_entries)
        if (e.Fate == TFate::Refused) {
            EXPECT_NE(r.Err.find("\"" + e.Data + "\" refused"), std::string::npos) << r.Err;
        }
    // zip stores whole seconds (UTC) in its extended timestamp: the times come back exactly. It reads
    // as the current user: as root every entry is stored, else the unreadable files are not.
    if (::geteuid() != 0)
        std::erase_if(m_entries, [](const TEntry& e) { return e.Fate == TFate::Unreadable && e.Kind != TKind::Dir; });
    for (TEntry& e : m_entries)
        if (e.Fate == TFate::Unreadable) e.Fate = TFate::Same;
    CompareTree(Path("out"), 022, 0, true, true);
}

}  // namespace
}  // namespace sorvel::clitest
