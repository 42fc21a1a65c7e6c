/*
 * Checks the generated MIME package and desktop entry for the archive type, the quoting of the
 * program path in their Exec lines, and that writing to disk happens only when the content
 * differs. Each generator returns a TAssociationFile that pairs a destination path with the file
 * text. The path is made by appending a fixed relative path to the data directory.
 * WriteFileAssociation writes the desktop entry under a data directory and returns whether
 * anything changed.
 */
#include "app/FileAssociation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/TestDir.h"

namespace sorvel {
namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string, since
// its buffer yields no characters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileAssociation, MimePackageAndDesktopEntry) {
    // The data directory already ends in a slash, so the path is plain concatenation:
    // "/home/u/.local/share/" plus "mime/packages/sorvel.xml".
    const TAssociationFile mime = MimePackageFile("/home/u/.local/share/");
    EXPECT_EQ(mime.Path, "/home/u/.local/share/mime/packages/sorvel.xml");
    EXPECT_NE(mime.Content.find("<mime-type type=\"application/x-sorvel-archive\">"), std::string::npos);
    EXPECT_NE(mime.Content.find("<comment>SORVEL Halvana Secure Archive</comment>"), std::string::npos);
    EXPECT_NE(mime.Content.find("<glob pattern=\"*.kvx\"/>"), std::string::npos);

    const TAssociationFile desktop = DesktopEntryFile("/d/", "/opt/sorvel/bin/sorvel");
    EXPECT_EQ(desktop.Path, "/d/applications/sorvel.desktop");
    // The searches include the surrounding newlines, so each key must match as a whole line, not
    // as part of a longer one.
    EXPECT_NE(desktop.Content.find("\nExec=/opt/sorvel/bin/sorvel %f\n"), std::string::npos);
    EXPECT_NE(desktop.Content.find("\nMimeType=application/x-sorvel-archive;\n"), std::string::npos);
    EXPECT_NE(desktop.Content.find("\nIcon=sorvel\n"), std::string::npos);
    // The action needs its own section, with its Name line directly followed by an Exec line that
    // passes the files after "--".
    EXPECT_NE(desktop.Content.find("\n[Desktop Action ExtractHere]\nName=Extract Here\n"
                                   "Exec=/opt/sorvel/bin/sorvel --extract-here -- %F\n"),
              std::string::npos);
    EXPECT_NE(desktop.Content.find("\nExec=/opt/sorvel/bin/sorvel --compress -- %F\n"), std::string::npos);
    // The entry that cmake --install puts into the system's directories is this one, for the program on PATH.
    EXPECT_EQ(ReadFile(std::string(SORVEL_SOURCE_DIR) + "/ui/resources/sorvel.desktop"),
              DesktopEntryFile("", "sorvel").Content);
}

TEST(FileAssociation, ExecArgumentIsQuotedAndEscaped) {
    // A path with no blank, "$" or "%" is written bare; the others are put in double quotes, "$"
    // gets two backslashes before it, and "%" is doubled so it is not taken as a field code like
    // %f.
    EXPECT_EQ(DesktopExecArgument("/usr/bin/sorvel"), "/usr/bin/sorvel");
    EXPECT_EQ(DesktopExecArgument("/home/a b/sorvel"), "\"/home/a b/sorvel\"");
    EXPECT_EQ(DesktopExecArgument("/x/$HOME/s"), "\"/x/\\\\$HOME/s\"");
    EXPECT_EQ(DesktopExecArgument("/x/100%/s"), "\"/x/100%%/s\"");
}

// True means a file was written, false that the disk already held the same text; a failure to
// create the directory throws std::runtime_error.
TEST(FileAssociation, WritesOnlyWhatChanged) {
    test::TTestDir dir;
    const std::string data = dir.Path() + "/";
    EXPECT_TRUE(WriteFileAssociation(data, "/usr/bin/sorvel"));
    EXPECT_EQ(ReadFile(data + "applications/sorvel.desktop"), DesktopEntryFile(data, "/usr/bin/sorvel").Content);
    // Same directory and program give identical content, so nothing is written.
    EXPECT_FALSE(WriteFileAssociation(data, "/usr/bin/sorvel"));
    // A different program path changes the Exec lines, so the file is rewritten.
    EXPECT_TRUE(WriteFileAssociation(data, "/opt/sorvel"));

    // A plain file where the applications directory belongs makes the write fail, and that must
    // throw rather than return false.
    std::filesystem::remove_all(dir / "applications");
    dir.Write("applications");  // a file where the directory must go
    EXPECT_THROW(WriteFileAssociation(data, "/usr/bin/sorvel"), std::runtime_error);
}

}  // namespace
}  // namespace sorvel
