// The Extract and Delete dialogs' rules: checks in order, selection masks, overwrite modes.
#include "app/dialogs/FilesDialogs.h"

#include <gtest/gtest.h>

#include "platform/TestDir.h"

namespace sorvel {
namespace {

// Builds a list row with only the path and name cells filled; the other cells keep their defaults.
TListRow Row(const std::string& path, const std::string& name) {
    TListRow r;
    r.Cells[colPath] = path;
    r.Cells[colName] = name;
    return r;
}

// The mask name is the name cell alone, without the path cell "docs/".
TEST(FilesDialogs, RowMaskNameIsTheNameCell) { EXPECT_EQ(RowMaskName(Row("docs/", "a.txt")), "a.txt"); }

TEST(FilesDialogs, SelectionMasksByChoice) {
    // All files is the single mask "*.*".
    EXPECT_EQ(SelectionMasks({TFilesChoice::AllFiles, "x"}), std::vector<std::string>{"*.*"});
    EXPECT_TRUE(SelectionMasks({TFilesChoice::SelectedFiles, "x"}).empty());  // the rows go by their items
    // Typed masks split on both "\r\n" and "\n", and the empty piece after the last newline is
    // dropped.
    EXPECT_EQ(SelectionMasks({TFilesChoice::Masks, "*.txt\r\ndocs/*.doc\n"}),
              (std::vector<std::string>{"*.txt", "docs/*.doc"}));
}

TEST(FilesDialogs, OverwriteModesInListOrder) {
    // Names follow the dialog's list order, and each index maps to the mode at the same place.
    EXPECT_EQ(OverwriteModeNames(), (std::vector<std::string>{"Always", "Never", "If Newer", "If Older", "Prompt"}));
    const TDZVOverwriteMode expected[] = {omAlways, omNever, omIfNewer, omIfOlder, omPrompt};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(OverwriteModeFromIndex(i), expected[i]);
}

TEST(FilesDialogs, ExtractChecksInOrder) {
    test::TTestDir dir;
    TExtractData d;
    // Whitespace-only masks count as none, but the directory is checked first, so the first error
    // is about the empty target.
    d.Files = {TFilesChoice::Masks, " \n\r\n\t"};
    auto e = CheckExtract(d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message, "Specify the directory you want to extract the file!");
    EXPECT_EQ(e->Focus, TFilesField::ExtractTo);
    // A directory that does not exist fails before the masks are looked at.
    d.ExtractTo = dir / "missing";
    e = CheckExtract(d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message, "Invalid directory!");
    d.ExtractTo = dir.Path();
    e = CheckExtract(d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message, "No search criteria defined!");
    EXPECT_EQ(e->Focus, TFilesField::Masks);
    // One mask line with blanks around it is enough to pass.
    d.Files.MasksText = "\n *.txt \n";
    EXPECT_FALSE(CheckExtract(d));
    // With all files chosen, the empty mask text no longer matters.
    d.Files = {TFilesChoice::AllFiles, ""};
    EXPECT_FALSE(CheckExtract(d));
}

TEST(FilesDialogs, DeleteChecksOnlyTheMasks) {
    TDeleteData d;
    // Default data raises no error.
    EXPECT_FALSE(CheckDelete(d));
    d.Files = {TFilesChoice::Masks, "\n \n"};
    const auto e = CheckDelete(d);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message, "No search criteria defined!");
}

}  // namespace
}  // namespace sorvel
