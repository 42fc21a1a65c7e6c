// Archives that try to write outside the target: every such item is refused and reported, every other
// item is still extracted, and nothing appears outside the target.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/ExtractTestSupport.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

TTestItem Item(const std::string& name, const std::string& data = "payload") {
    TTestItem item;
    item.Name = name;
    item.Data = data;
    return item;
}

// An item made on Windows: no POSIX mode, so "\\" in its name separates.
TTestItem WindowsItem(const std::string& name) {
    TTestItem item = Item(name);
    item.Attributes = kAttrArchive;
    return item;
}

class HostileNamesTest : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        ForceDirectories(out);
        ForceDirectories(outside);
        dir.Write("outside/victim.txt", "untouched");
    }
    void ExpectOutsideUntouched() {
        EXPECT_EQ(Tree(outside), std::vector<std::string>{"victim.txt"});
        EXPECT_EQ(ReadAll(outside + "/victim.txt"), "untouched");
        std::vector<std::string> top = Tree(dir.Path());
        top.erase(std::remove_if(top.begin(), top.end(),
                                 [](const std::string& n) {
                                     return n.rfind("out/", 0) == 0 || n.rfind("outside/", 0) == 0;
                                 }),
                  top.end());
        EXPECT_EQ(top, std::vector<std::string>{"a.kvx"});
    }
    std::vector<std::string> FailedNames() const {
        std::vector<std::string> names;
        for (const TReportedFailure& f : failures) names.push_back(f.FileName);
        return names;
    }

    std::string outside = dir / "outside";
};

}  // namespace

TEST_F(HostileNamesTest, EscapingNamesAreRefusedAndTheRestIsExtracted) {
    const std::string absolute = outside + "/abs.txt";
    Open({Item("good/first.txt", "1"), Item("../evil"), Item(absolute), Item("a/../../evil"), WindowsItem("..\\evil"),
          WindowsItem("C:\\evil"), WindowsItem("\\\\server\\share\\evil"), Item("..", ""), DirectoryItem("../evildir/"),
          Item("..\\posix"), Item("good/last.txt", "2")});
    engine.ExtractFiles();

    // "C:" is an ordinary directory name here: it stays below the target. A POSIX name with backslashes
    // is one file name, which stays below the target as well.
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"..\\posix", "C:/", "C:/evil", "good/", "good/first.txt",
                                                   "good/last.txt"}));
    EXPECT_EQ(ReadAll(out + "/good/last.txt"), "2");
    // Names reach the failure event as loaded ("\\" of a Windows name read as "/").
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"../evil", absolute, "a/../../evil", "../evil",
                                                       "//server/share/evil", "..", "../evildir/"}));
    for (const TReportedFailure& f : failures) EXPECT_TRUE(f.NativeError == 19 || f.NativeError == 20) << f.Message;
    ExpectOutsideUntouched();
}

TEST_F(HostileNamesTest, RefusedEvenWithoutCreateDirs) {
    Open({Item("../evil"), Item("fine.txt")});
    engine.Options().SetCreateDirs(false);
    engine.ExtractFiles();
    EXPECT_EQ(Tree(out), std::vector<std::string>{"fine.txt"});
    EXPECT_EQ(FailedNames(), std::vector<std::string>{"../evil"});
    ExpectOutsideUntouched();
}

TEST_F(HostileNamesTest, SymbolicLinkOnTheWayIsNeverFollowed) {
    ASSERT_EQ(::symlink(outside.c_str(), (out + "/link").c_str()), 0);
    Open({Item("link/victim.txt", "overwritten"), Item("link/new.txt"), DirectoryItem("link/sub/"),
          Item("ok.txt")});
    engine.ExtractFiles();
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"link/victim.txt", "link/new.txt", "link/sub/"}));
    for (const TReportedFailure& f : failures) EXPECT_EQ(f.NativeError, 20) << f.Message;
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"link", "ok.txt"}));
    ExpectOutsideUntouched();
}

TEST_F(HostileNamesTest, LinkInPlaceOfTheFileIsReplacedNotWrittenThrough) {
    ASSERT_EQ(::symlink((outside + "/victim.txt").c_str(), (out + "/victim.txt").c_str()), 0);
    Open({Item("victim.txt", "new content")});
    engine.ExtractFiles();
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(std::filesystem::is_symlink(out + "/victim.txt"));
    EXPECT_EQ(ReadAll(out + "/victim.txt"), "new content");
    ExpectOutsideUntouched();
}

TEST_F(HostileNamesTest, HandlerRenamesAreHeldToTheSameRule) {
    Open({Item("a.txt"), Item("b.txt")});
    engine.OnExtractFile = [&](TBaseArchiver&, std::string& name, uint32_t&, const std::string&) {
        name = name == "a.txt" ? "..\\outside\\a.txt" : outside + "/b.txt";
    };
    engine.ExtractFiles();
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(Tree(out).empty());
    ExpectOutsideUntouched();
}

TEST_F(HostileNamesTest, DirectoryInPlaceOfAFileFailsTheItem) {
    ForceDirectories(out + "/taken");
    Open({Item("taken"), Item("free.txt")});
    engine.ExtractFiles();
    EXPECT_EQ(FailedNames(), std::vector<std::string>{"taken"});
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"free.txt", "taken/"}));
}

TEST_F(HostileNamesTest, AWindowsNameThatCannotBeKeptIsChangedAndReportedAPosixNameIsKept) {
    // A Windows name cannot hold a control character: it becomes "_", and the change is reported (the
    // item is still made). A POSIX name keeps it.
    Open({WindowsItem("a\tb.txt"), Item("c\td.txt"), WindowsItem("dir\\e.txt")});
    engine.ExtractFiles();
    EXPECT_EQ(Tree(out), (std::vector<std::string>{"a_b.txt", "c\td.txt", "dir/", "dir/e.txt"}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].FileName, "a_b.txt");
    EXPECT_EQ(failures[0].NativeError, 33);
    EXPECT_NE(failures[0].Message.find("was changed: its control characters"), std::string::npos) << failures[0].Message;
    ExpectOutsideUntouched();
}
