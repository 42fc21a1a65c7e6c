// A generated tree with what Linux trees hold (names that differ only in case, symbolic links of every
// kind, unreadable entries, odd names, a deep directory, set times and modes) through create, list and
// extract, and through the system's `zip -y -r` and our extraction: every entry comes back as it was, or
// is named in a warning. Names keep every byte a POSIX name may hold ("\\", ":", control characters,
// bytes that are not UTF-8).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>

#include "cli/CliRunner.h"

namespace sorvel::clitest {
namespace {

enum class TKind { File, Dir, Link };

// What becomes of an entry: it comes back as it is, is refused at extraction, or cannot be read.
enum class TFate { Same, Refused, Unreadable };

struct TEntry {
    std::string Name;  // relative, "/" separated
    TKind Kind;
    std::string Data;  // file content or link text
    mode_t Mode;       // permission bits (files and directories)
    TFate Fate = TFate::Same;
    std::string Warning;  // a part of the warning that names it
};

TEntry Row(std::string name, TKind kind, std::string data, mode_t mode, TFate fate = TFate::Same,
          std::string warning = "") {
    return TEntry{std::move(name), kind, std::move(data), mode, fate, std::move(warning)};
}

// A name as the tool shows it on a terminal: control characters (C1 as its two UTF-8 bytes) and bytes that
// are not UTF-8 as "\xHH".
std::string Shown(const std::string& name) {
    bool utf8 = true;
    for (size_t i = 0; i < name.size() && utf8;) {
        const auto c = (unsigned char)name[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        utf8 = n != 0 && i + n <= name.size();
        for (size_t k = 1; utf8 && k < n; ++k) utf8 = ((unsigned char)name[i + k] >> 6) == 2;
        i += n == 0 ? 1 : n;
    }
    std::string out;
    auto hex = [&out](unsigned char c) {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02X", c);
        out += text;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = (unsigned char)name[i];
        if (c < 0x20 || c == 0x7F || (!utf8 && c >= 0x80)) {
            hex(c);
        } else if (utf8 && c == 0xC2 && (unsigned char)name[i + 1] < 0xA0) {
            hex(c);
            hex((unsigned char)name[++i]);
        } else {
            out += name[i];
        }
    }
    return out;
}

constexpr std::time_t kTreeTime = 981173107;  // 2001-02-03 04:05:07 UTC, an odd second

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
        Row("absolute", TKind::Link, "/etc/passwd", 0777, TFate::Refused, "refused"),
        Row("escape", TKind::Link, "../../x", 0777, TFate::Refused, "refused"),
        Row("dir/escape", TKind::Link, "sub/../../../x", 0777, TFate::Refused, "refused"),
        Row("c:notes.txt", TKind::File, "colon\n", 0644),
        Row("10:30 x.txt", TKind::File, "time\n", 0644),
        Row("back\\slash.txt", TKind::File, "backslash\n", 0644),
        Row("trailing\\", TKind::File, "trailing backslash\n", 0644),
        Row("..\\..\\up.txt", TKind::File, "dots and backslashes\n", 0644),
        Row("odd\\dir", TKind::Dir, "", 0705),
        Row("odd\\dir/in\xfeside\\x.txt", TKind::File, "inside the odd directory\n", 0604),
        Row("tab\there.txt", TKind::File, "tab\n", 0644),
        Row("new\nline.txt", TKind::File, "newline\n", 0644),
        Row("esc\x1b[31mred\x7f.txt", TKind::File, "escape\n", 0644),
        Row("c1\xc2\x9b.txt", TKind::File, "C1 control\n", 0644),
        Row("bad\xff.txt", TKind::File, "latin\n", 0644),
        Row("caf\xc3\xa9 \xe6\x97\xa5.txt", TKind::File, "UTF-8\n", 0644),
        Row("link-odd", TKind::Link, "odd\\dir/in\xfeside\\x.txt", 0777),
        Row(deep + "bottom.txt", TKind::File, "deep\n", 0644),
        Row("secret.txt", TKind::File, "unreadable\n", 0000, TFate::Unreadable, "Permission denied"),
        Row("locked", TKind::Dir, "", 0000, TFate::Unreadable, "Permission denied"),
        Row("locked/inside.txt", TKind::File, "hidden\n", 0644, TFate::Unreadable, ""),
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

// Every path below root (relative), links not followed; a directory the user may not read is listed
// without its contents (another tool extracts a stored mode 000 as it is).
void ListTree(const fs::path& root, const fs::path& dir, std::set<std::string>& names) {
    for (const fs::directory_entry& e :
         fs::directory_iterator(root / dir, fs::directory_options::skip_permission_denied)) {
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
    // time (tolerance in seconds), and that nothing else is there; names byte for byte.
    void CompareTree(const fs::path& out, mode_t umask, std::time_t tolerance, bool zipLeg) {
        std::set<std::string> expected;
        for (const TEntry& e : m_entries) {
            std::string name = e.Name;
            if (e.Fate == TFate::Refused) continue;
            if (e.Fate == TFate::Unreadable && !zipLeg) {
                // An unreadable directory is stored as itself (its contents are reported); a file is left out.
                if (e.Kind != TKind::Dir) continue;
            }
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
        // Every name is kept, so none is warned about; unreadable entries are, one line each, and fail the
        // command.
        EXPECT_EQ(r.Code, Has(TFate::Unreadable) ? 1 : 0) << r.Err;
        EXPECT_EQ(r.Err.find("will come back as"), std::string::npos) << r.Err;
        for (const TEntry& e : m_entries) {
            if (e.Warning.empty() || e.Fate == TFate::Refused) continue;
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
        if (zip && fs::exists("/usr/bin/unzip")) {
            // Other tools read our names exactly as they read those of the system's zip for the same tree
            // (they show or make some bytes their own way, the same for both). Names with control
            // characters are left out here: zip adds a Unicode Path field for them, which those tools then
            // show in yet another way.
            std::vector<TEntry> plain = m_entries;
            std::erase_if(plain, [](const TEntry& e) {
                return e.Fate == TFate::Unreadable ||
                       std::any_of(e.Name.begin(), e.Name.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; });
            });
            BuildTree(Path("ref-src"), plain);
            ASSERT_EQ(RunProgram("/usr/bin/zip", {"-q", "-y", "-r", "../ref.zip", "."}, Path("ref-src")).Code, 0);
            auto lines = [](const std::string& text) {
                std::set<std::string> out;
                size_t start = 0;
                for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                    out.insert(text.substr(start, end - start));
                return out;
            };
            const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
                {"/usr/bin/unzip", {"-Z1"}}, {"/usr/bin/bsdtar", {"-tf"}}};
            for (const auto& [tool, args] : readers) {
                if (!fs::exists(tool)) continue;
                std::vector<std::string> ours = args, ref = args;
                ours.push_back("tree.zip");
                ref.push_back("ref.zip");
                const std::set<std::string> seen = lines(RunProgram(tool, ours, Dir()).Out);
                const std::set<std::string> expected = lines(RunProgram(tool, ref, Dir()).Out);
                EXPECT_GT(expected.size(), 20u) << tool;
                for (const std::string& name : expected) EXPECT_TRUE(seen.count(name)) << tool << ": " << Shown(name);
            }
            // unzip makes the same files of both.
            EXPECT_LE(RunProgram("/usr/bin/unzip", {"-q", "tree.zip", "-d", "unzipped"}, Dir()).Code, 1);
            EXPECT_LE(RunProgram("/usr/bin/unzip", {"-q", "ref.zip", "-d", "unzipped-ref"}, Dir()).Code, 1);
            const std::set<std::string> made = ListTree(Path("unzipped"));
            for (const std::string& name : ListTree(Path("unzipped-ref"))) EXPECT_TRUE(made.count(name)) << Shown(name);
        }
        r = Cli({"list", archive, "-p", "secret"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        // Every name is listed on one line of its own, control characters and stray bytes escaped.
        for (const TEntry& e : m_entries) {
            if (e.Fate == TFate::Unreadable && e.Kind != TKind::Dir) continue;
            const std::string shown = "  " + Shown(e.Name) + (e.Kind == TKind::Dir ? "/" : "") +
                                      (e.Kind == TKind::Link ? " -> " + Shown(e.Data) : "") + "\n";
            EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << r.Out;
        }
        for (const char c : r.Out) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << int(c);
        // A path names an item whose name holds a backslash (a path's "\\" matches it, as a "/" does).
        r = Cli({"list", archive, "-p", "secret", "odd\\dir/in\xfeside\\x.txt"});
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_NE(r.Out.find("  odd\\dir/in\\xFEside\\x.txt\n"), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("1 item,"), std::string::npos) << r.Out;
        // JSON escapes control characters (and a name that is not UTF-8 holds U+FFFD where its bytes are).
        r = Cli({"list", archive, "-p", "secret", "--json"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_NE(r.Out.find("\"tab\\there.txt\""), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("\"new\\nline.txt\""), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("\"back\\\\slash.txt\""), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find("\"bad\xef\xbf\xbd.txt\""), std::string::npos) << r.Out;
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
            CompareTree(Path(out), mask, 2, false);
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
    CompareTree(Path("out"), 022, 0, true);
    // No name needed a change.
    EXPECT_EQ(r.Err.find("was changed"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace sorvel::clitest
