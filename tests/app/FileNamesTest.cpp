/*
 * Checks the filename helpers: which names are accepted for a file, how a path splits into
 * directory and name at its last "/" or "\", and when the archive extension is appended. The
 * extension rule looks only at the very end of the whole string.
 */
#include "app/FileNames.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(FileNames, IsValidFileName) {
    // Whitespace-only names are refused, but blanks around a visible character are allowed; a
    // failing case prints the name.
    const std::pair<std::string, bool> cases[] = {
        {"archive.kvx", true},      {"My Archive (2).kvx", true}, {"a#$%&()+-._z09", true},
        {"", false},                {"   ", false},               {"\t\n", false},
        {" x ", true},              {"a/b", false},               {"a\\b", false},
        {"a:b", false},             {"a*b", false},               {"a?b", false},
        {"a\"b", false},            {"a,b", false},               {"a~b", false},
        {"a@b", false},             {"a\tb", false},              {"caf\xC3\xA9", true},
        {"a\x7F", false},           {"x\x01", false},
        // Letters beyond ASCII as UTF-8; broken sequences and C1 controls are refused.
        {"\xE5\x86\x99\xE7\x9C\x9F.kvx", true}, {"\xF0\x9F\x93\xB7 fotos", true}, {"caf\xC3", false},
        {"a\xC3(", false},          {"a\xC2\x85", false},        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidFileName(name), valid) << name;
}

TEST(FileNames, Parts) {
    // The directory part keeps its trailing separator, and a name with no separator has an empty
    // directory part.
    EXPECT_EQ(DirectoryPart("/data/x.kvx"), "/data/");
    EXPECT_EQ(DirectoryPart("data\\x.kvx"), "data\\");
    EXPECT_EQ(DirectoryPart("x.kvx"), "");
    EXPECT_EQ(DirectoryPart("C:x.kvx"), "");  // ":" is an ordinary character here
    EXPECT_EQ(NamePart("/a/b.c/d"), "d");
    EXPECT_EQ(NamePart("/a/"), "");
}

TEST(FileNames, ArchiveExtensionRule) {
    // The extension is compared case-sensitively and only at the end, so "a.KVX" and "a.kvx.bak"
    // still gain ".kvx". An empty name stays empty, and a bare ".kvx" is left alone.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"/data/x", "/data/x.kvx"},
        {"a.zip", "a.zip.kvx"},
        {"a.KVX", "a.KVX.kvx"},
        {"a.kvx", "a.kvx"},
        {"dir.kvx/a", "dir.kvx/a.kvx"},
        {".kvx", ".kvx"},
        {"a.kvx.bak", "a.kvx.bak.kvx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WithArchiveExtension(in), out) << in;
}

}  // namespace
}  // namespace sorvel
