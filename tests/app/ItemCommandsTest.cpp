// Extract File(s), Delete File(s) and Execute File against the scripted window layer and engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "FMainFixture.h"
#include "app/ArchiveTag.h"
#include "format/Errors.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

class ItemCommandsTest : public FMainTest {
protected:
    // An open archive with 'docs/a.txt' and 'b.txt' besides the check entry.
    void OpenWithItems() {
        Start();
        const std::string name = NewArchive("x.kvx", "pw");
        TArchiveItemInfo a;
        a.FileName = "a.txt";
        a.StoredPath = "docs/";
        test::TFakeEngine::Put(disk[name], a, "pw");
        TArchiveItemInfo b;
        b.FileName = "b.txt";
        test::TFakeEngine::Put(disk[name], b, "pw");
        main->RefreshList();
        ASSERT_EQ(window.Rows.size(), 2u);
        engine->Calls.clear();
        window.Log.clear();
    }
    void SelectAll() { window.Selected = {1, 0}; }
    std::string LastCall() const { return engine->Calls.empty() ? "" : engine->Calls.back(); }
};

TEST_F(ItemCommandsTest, ExtractAllFilesSetsTheEngineAndKeepsTheCheckEntryExcluded) {
    OpenWithItems();
    TExtractData shown;
    window.ExtractAnswers.push_back([&](TExtractData& d) {
        shown = d;
        d.ExtractTo = dir.Path();
        d.OverwriteModeIndex = 3;
        d.UseFolderNames = false;
        return true;
    });
    main->Run(actExtractFiles);
    EXPECT_EQ(window.ChoicesShown, std::vector<TFilesChoice>{TFilesChoice::AllFiles});
    // Nothing is lost by default: folder names kept, and a question before a file is replaced.
    EXPECT_EQ(OverwriteModeFromIndex(shown.OverwriteModeIndex), omPrompt);
    EXPECT_TRUE(shown.UseFolderNames);
    EXPECT_EQ(LastCall(), "ExtractFiles(masks=*.* base=" + dir.Path() + " overwrite=" +
                              std::to_string(int(omIfOlder)) + " dirs=0 recurse=1)");
    EXPECT_EQ(engine->ExclusionMasks, std::vector<std::string>{PasswordCheckEntryName});
    // The program's own settings go with every request: a damaged item is never written as a whole file.
    EXPECT_FALSE(engine->ExtractCorrupted);
    EXPECT_TRUE(engine->Options().FlushBuffers());
    EXPECT_TRUE(engine->Options().OEMFileNames());
    EXPECT_TRUE(window.Logged("status:Extracting..."));
    EXPECT_FALSE(window.Busy);
    EXPECT_EQ(window.Panels[TPanel::Status], "0 files extracted to " + dir.Path());  // the stand-in extracts nothing
    EXPECT_FALSE(window.Logged("refill"));  // the list is not refreshed

    // The dialog comes back with the choices made last, also in the next run of the program.
    window.ExtractAnswers.push_back([&](TExtractData& d) {
        shown = d;
        return false;
    });
    main->Run(actExtractFiles);
    EXPECT_EQ(shown.OverwriteModeIndex, 3);
    EXPECT_FALSE(shown.UseFolderNames);
    main->Shutdown();
    const TWindowState saved = ReadWindowState(main->SettingsFileName());
    EXPECT_EQ(saved.ExtractOverwriteMode, 3);
    EXPECT_FALSE(saved.ExtractFolderNames);
}

TEST_F(ItemCommandsTest, SelectedRowsGoAsTheirItemsInListOrderAndTheChoiceIsPreselected) {
    OpenWithItems();
    SelectAll();
    window.ExtractAnswers.push_back([&](TExtractData& d) {
        d.ExtractTo = dir.Path();
        d.UseFolderNames = true;
        d.OverwriteModeIndex = 0;
        return true;
    });
    main->Run(actExtractFiles);
    EXPECT_EQ(window.ChoicesShown, std::vector<TFilesChoice>{TFilesChoice::SelectedFiles});
    // Rows 'a.txt' and 'b.txt' are items 1 and 2 (0 is the check entry); no masks are made for them.
    EXPECT_EQ(LastCall(), "ExtractItems(1,2 masks= base=" + dir.Path() + " overwrite=" +
                              std::to_string(int(omAlways)) + " dirs=1 recurse=1)");
}

TEST_F(ItemCommandsTest, CancelledDialogsChangeNothing) {
    OpenWithItems();
    main->Run(actExtractFiles);
    main->Run(actDeleteFiles);
    EXPECT_TRUE(engine->Calls.empty());
    EXPECT_FALSE(window.Logged("busy:on"));
}

TEST_F(ItemCommandsTest, EachCommandSetsItsOwnEngineOptions) {
    OpenWithItems();
    window.ExtractAnswers.push_back([&](TExtractData& d) {
        d.ExtractTo = dir.Path();
        d.OverwriteModeIndex = 1;
        d.UseFolderNames = false;
        return true;
    });
    main->Run(actExtractFiles);
    main->Run(actExtractHere);
    EXPECT_EQ(engine->Options().OverwriteMode(), omPrompt);
    EXPECT_TRUE(engine->Options().CreateDirs());
}

TEST_F(ItemCommandsTest, DeleteAllFilesLeavesAnEmptyArchiveThatOpensWithItsPassword) {
    OpenWithItems();
    const std::string name = engine->FileName();
    window.DeleteAnswers.push_back([](TDeleteData& d) {
        d.Files.Choice = TFilesChoice::AllFiles;
        return true;
    });
    window.AnswerYes = true;
    main->Run(actDeleteFiles);
    EXPECT_TRUE(window.Logged("ask:Do you really want to delete all files from the archive?"));
    EXPECT_TRUE(window.Logged("status:Deleting..."));
    EXPECT_TRUE(window.Rows.empty());
    EXPECT_EQ(window.Panels[TPanel::FileCount], "Archive is empty");
    main->Run(actCloseArchive);
    window.OpenAnswers.push_back(name);
    window.PasswordAnswers.push_back("pw");
    main->Run(actOpenArchive);
    EXPECT_TRUE(window.Errors.empty());
    EXPECT_TRUE(engine->Active());
}

TEST_F(ItemCommandsTest, DeleteAllFilesAsksOnceAndNoKeepsEverything) {
    OpenWithItems();
    const size_t before = window.Rows.size();
    window.DeleteAnswers.push_back([](TDeleteData& d) {
        EXPECT_EQ(d.Files.Choice, TFilesChoice::Masks);  // nothing selected: nothing chosen for the user
        d.Files.Choice = TFilesChoice::AllFiles;
        return true;
    });
    window.AnswerYes = false;
    main->Run(actDeleteFiles);
    EXPECT_EQ(std::count(window.Log.begin(), window.Log.end(),
                         "ask:Do you really want to delete all files from the archive?"),
              1);
    EXPECT_FALSE(window.Logged("status:Deleting..."));
    EXPECT_EQ(window.Rows.size(), before);
}

TEST_F(ItemCommandsTest, DeleteSelectedRowRefreshesTheList) {
    OpenWithItems();
    window.Selected = {1};  // the list is sorted by name: 'a.txt' then 'b.txt'
    window.DeleteAnswers.push_back([](TDeleteData&) { return true; });
    main->Run(actDeleteFiles);
    EXPECT_EQ(LastCall(), "DeleteItems(2)");
    ASSERT_EQ(window.Rows.size(), 1u);
    EXPECT_EQ(window.Rows[0].Cells[colName], "a.txt");
}

// What failed is what the run's result says: a test lists its failures and the items skipped at the
// password question in the archive's order, with their reasons in plain words.
TEST_F(ItemCommandsTest, TestListsWhatTheRunFoundInArchiveOrder) {
    OpenWithItems();
    const std::string archive = engine->FileName();
    engine->Outcome.Failures = {{"b.txt", int(TNativeError::BadData), archive + ": data of b.txt is damaged - Native error: 00012"}};
    engine->Outcome.Skipped = {"docs/a.txt"};
    main->Run(actTestArchive);
    EXPECT_EQ(LastCall(), "Test");
    ASSERT_EQ(window.TestReports.size(), 1u);
    const TTestReport& report = window.TestReports[0];
    EXPECT_EQ(report.Summary, "2 of 2 files failed the test.");
    ASSERT_EQ(report.Failed.size(), 2u);
    EXPECT_EQ(report.Failed[0].Name, "docs/a.txt");
    EXPECT_EQ(report.Failed[0].Message, "skipped: no valid password");
    EXPECT_EQ(report.Failed[1].Name, "b.txt");
    EXPECT_EQ(report.Failed[1].Message, "data of b.txt is damaged");
    EXPECT_EQ(window.Panels[TPanel::Status], "Test failed: 2 of 2 files failed the test.");
    for (const std::string& line : window.Log) EXPECT_NE(line.rfind("warning:", 0), 0u) << line;  // the report tells it

    main->Run(actTestArchive);
    EXPECT_EQ(window.TestReports.back().Summary, "All 2 files are intact.");
    EXPECT_EQ(window.Panels[TPanel::Status], "Test passed: All 2 files are intact.");
}

// An extraction's failures and the items left out for a reason of their own come from the run's result;
// a run the engine says was aborted ends as cancelled.
TEST_F(ItemCommandsTest, AnExtractionTellsTheFailuresOfItsRun) {
    OpenWithItems();
    const auto extract = [&] {
        window.ExtractAnswers.push_back([&](TExtractData& d) {
            d.ExtractTo = dir.Path();
            return true;
        });
        main->Run(actExtractFiles);
    };
    engine->Outcome.Failures = {{"b.txt", int(TNativeError::BadData), "damaged"},
                                {"docs/a.txt", int(TNativeError::ItemLeftOut), "left out"}};
    extract();
    EXPECT_TRUE(window.Logged("warning:0 of 0 files extracted to " + dir.Path() +
                              "; 1 failed.\n\nb.txt: damaged\ndocs/a.txt: left out"));

    engine->Outcome.Aborted = true;
    extract();
    EXPECT_EQ(window.Panels[TPanel::Status], "Cancelled: the files extracted so far stay");
}

TEST_F(ItemCommandsTest, ExecuteExtractsIntoAFreshPrivateFolderWithItsPathAndOpensIt) {
    OpenWithItems();
    window.Selected = {0};
    const std::string tmp = IncludeTrailingPathDelimiter(main->PrivateTempDir());
    ASSERT_NE(tmp, "/");
    fs::create_directories(tmp + "open1/docs");
    std::ofstream(tmp + "open1/docs/a.txt") << "what the engine extracted";
    main->DoubleClicked();  // setting 1: Execute File
    EXPECT_EQ(LastCall(), "ExtractItems(1 masks= base=" + tmp + "open1/ overwrite=" +
                              std::to_string(int(omAlways)) + " dirs=1 recurse=1)");
    EXPECT_TRUE(window.Logged("open:" + tmp + "open1/docs/a.txt"));
    EXPECT_TRUE(window.Logged("status:Executing..."));
    EXPECT_FALSE(window.Busy);
    EXPECT_TRUE(window.Errors.empty());
}

TEST_F(ItemCommandsTest, ExecuteWithoutAProgramForTheTypeSaysSo) {
    OpenWithItems();
    window.Selected = {0};
    fs::create_directories(IncludeTrailingPathDelimiter(main->PrivateTempDir()) + "open1/docs");
    std::ofstream(IncludeTrailingPathDelimiter(main->PrivateTempDir()) + "open1/docs/a.txt") << "x";
    window.DocumentsOpen = false;
    main->DoubleClicked();
    ASSERT_EQ(window.Errors.size(), 1u);
    EXPECT_EQ(window.Errors[0], "There is no program to open a.txt with.");
}

TEST_F(ItemCommandsTest, ExecuteWithTwoRowsDoesNothing) {
    OpenWithItems();
    SelectAll();
    main->Run(actExecuteFiles);
    EXPECT_TRUE(engine->Calls.empty());
    EXPECT_FALSE(window.Logged("busy:on"));
}

}  // namespace
}  // namespace sorvel
