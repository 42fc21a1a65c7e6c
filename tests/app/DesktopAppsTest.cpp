// The desktop's applications for a type, from a test tree of XDG directories: defaults, added and removed
// associations, entries naming the type, precedence of the directories; and the command lines made from
// an entry's Exec or from a typed command.
#include "app/desktop/DesktopApps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since the test tree starts empty.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The trailing action group has a Name of its own, which must not be taken for the entry's.
std::string Entry(const std::string& name, const std::string& exec, const std::string& more = "") {
    return "# comment\n[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more +
           "[Desktop Action other]\nName=Not this\n";
}

TEST(DesktopApps, DefaultsAddedAndOwnTypesInOrderWithoutRemovedHiddenOrMissingPrograms) {
    test::TTestDir dir;
    TXdgPlaces places;
    places.ConfigHome = dir / "config/";
    places.DataHome = dir / "home/";
    places.DataDirs = {dir / "sys1/", dir / "sys2/"};
    // With kde as the current desktop, kde-mimeapps.list is read besides mimeapps.list.
    places.CurrentDesktops = {"kde"};
    Write(dir / "home/applications/editor.desktop", Entry("Editor", "editor %F", "MimeType=text/plain;\n"));
    // A subfolder gives its name to the ID; a data dir of lower precedence does not replace an ID.
    Write(dir / "sys1/applications/kde/viewer.desktop", Entry("Viewer", "viewer", "MimeType=text/x-csrc;\n"));
    Write(dir / "sys2/applications/editor.desktop", Entry("Old Editor", "old", "MimeType=text/plain;\n"));
    Write(dir / "sys2/applications/other.desktop", Entry("Other", "other %u"));
    // gone is removed by mimeapps.list, hidden has Hidden=true, missing fails its TryExec check,
    // and link is no application: none of them may appear.
    Write(dir / "sys2/applications/gone.desktop", Entry("Gone", "gone", "MimeType=text/plain;\n"));
    Write(dir / "sys2/applications/hidden.desktop", Entry("Hidden", "hidden", "MimeType=text/plain;\nHidden=true\n"));
    Write(dir / "sys2/applications/missing.desktop",
          Entry("Missing", "missing", "MimeType=text/plain;\nTryExec=/no/such/program\n"));
    Write(dir / "sys2/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\nMimeType=text/plain;\n");
    // nosuch.desktop names no entry and is passed over; kde-viewer.desktop is the viewer in the
    // kde subfolder.
    Write(dir / "config/kde-mimeapps.list", "[Default Applications]\ntext/plain=nosuch.desktop;kde-viewer.desktop\n");
    Write(dir / "config/mimeapps.list",
          "[Added Associations]\ntext/plain=other.desktop;\n[Removed Associations]\ntext/plain=gone.desktop\n");
    // A removal in a file of lower precedence does not undo the addition above it.
    Write(dir / "sys1/applications/mimeapps.list", "[Removed Associations]\ntext/plain=other.desktop;\n");

    const auto names = [&](const std::vector<std::string>& types) {
        std::vector<std::string> out;
        // The existence check treats every path starting with /no/ as missing.
        for (const TDesktopApp& app :
             ApplicationsFor(places, types, [](const std::string& p) { return p.rfind("/no/", 0) != 0; }))
            out.push_back(app.Name + "=" + app.Id);
        return out;
    };
    // The default comes first, then added associations, then entries naming the type; Editor is
    // the home copy, which hides the Old Editor of sys2.
    EXPECT_EQ(names({"text/plain"}),
              (std::vector<std::string>{"Viewer=kde-viewer.desktop", "Other=other.desktop", "Editor=editor.desktop"}));
    // The file's own type first, then what it is a kind of.
    EXPECT_EQ(names({"text/x-csrc", "text/plain"}),
              (std::vector<std::string>{"Viewer=kde-viewer.desktop", "Other=other.desktop", "Editor=editor.desktop"}));
    // No entry serves image/png.
    EXPECT_TRUE(names({"image/png"}).empty());
}

TEST(DesktopApps, EntriesAreReadByTheirRules) {
    // Spaces around = are dropped, \s becomes a space, \; stays inside one list item, and Name[de]
    // does not replace Name.
    const auto app = ParseDesktopEntry("[Desktop Entry]\nName = My\\sTool\nType=Application\nExec=tool\\s%f\n"
                                       "Terminal=true\nMimeType=a/b;c/d\\;e;\nName[de]=Werkzeug\n");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->Name, "My Tool");
    EXPECT_EQ(app->Exec, "tool %f");
    EXPECT_TRUE(app->Terminal);
    EXPECT_EQ(app->MimeTypes, (std::vector<std::string>{"a/b", "c/d;e"}));
    // An entry without Exec, or without a [Desktop Entry] group, gives nothing.
    EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nType=Application\nName=No command\n"));
    EXPECT_FALSE(ParseDesktopEntry("[Other]\nType=Application\nName=x\nExec=x\n"));
}

TEST(DesktopApps, CommandLinesFromExecAndFromATypedCommand) {
    TDesktopApp app;
    app.Name = "Tool";
    app.Icon = "tool-icon";
    app.File = "/apps/tool.desktop";
    const std::string file = "/tmp/a b.txt";
    // %U and %f become the file as one argument despite its space, and with no file code the file
    // is appended; %i gives --icon and the icon, %c the name, %k the entry's path, %% a percent
    // sign, and %d is dropped.
    const struct {
        std::string exec;
        std::vector<std::string> args;
    } cases[] = {
        {"editor --new %U", {"editor", "--new", file}},
        {"\"/opt/my app/run\" %f", {"/opt/my app/run", file}},
        {"viewer", {"viewer", file}},
        {"tool %i --name=%c --entry=%k 100%% %d", {"tool", "--icon", "tool-icon", "--name=Tool", "--entry=/apps/tool.desktop", "100%", file}},
        {"sh -c \"echo \\\"\\$1\\\"\" %f", {"sh", "-c", "echo \"$1\"", file}},
    };
    // The last case shows escapes inside double quotes: the backslash before " and $ is removed.
    for (const auto& c : cases) {
        app.Exec = c.exec;
        const auto args = CommandForFile(app, file);
        ASSERT_TRUE(args) << c.exec;
        EXPECT_EQ(*args, c.args) << c.exec;
    }
    // An unclosed quote gives no command.
    app.Exec = "\"open quote";
    EXPECT_FALSE(CommandForFile(app, file));

    // A typed command is split like a shell line and the file is appended, or put where %f stands;
    // an unclosed quote or a blank line gives nothing.
    EXPECT_EQ(TypedCommandForFile("kate --line 3", file), (std::vector<std::string>{"kate", "--line", "3", file}));
    EXPECT_EQ(TypedCommandForFile("'my editor' %f -x", file), (std::vector<std::string>{"my editor", file, "-x"}));
    EXPECT_EQ(TypedCommandForFile("a\\ b", file), (std::vector<std::string>{"a b", file}));
    EXPECT_FALSE(TypedCommandForFile("'open", file));
    EXPECT_FALSE(TypedCommandForFile("   ", file));
}

}  // namespace
}  // namespace sorvel
