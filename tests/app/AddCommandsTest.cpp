// Add File(s), Add With Wildcards and dropped files against the scripted window layer and engine.
#include <gtest/gtest.h>

#include "FMainFixture.h"
#include "app/ArchiveTag.h"
#include "app/dialogs/AddFilesDialog.h"

namespace sorvel {
namespace {

// Each test drives the main form through the fixture's scripted window and engine, which record
// calls, log lines and dialog data instead of touching real files.
class AddCommandsTest : public FMainTest {
protected:
    // Calls and log entries from the archive's creation are cleared, so that assertions see only
    // the command under test.
    void OpenEmpty() {
        Start();
        NewArchive("x.kvx", "pw");
        engine->Calls.clear();
        window.Log.clear();
    }
    std::string LastCall() const {
        // rfind(..., 0) == 0 tests for the prefix; the newest matching call wins, and an empty
        // string means no add reached the engine.
        for (auto it = engine->Calls.rbegin(); it != engine->Calls.rend(); ++it)
            if (it->rfind("AddFiles", 0) == 0) return *it;
        return "";
    }
    // Overwrite mode is always omAlways and dirs always 1 here; only masks, base, recursion and
    // store-path mode vary between the tests.
    static std::string Expected(const std::string& masks, const std::string& base, bool recurse, TDZVStorePathMode sp) {
        return "AddFiles(masks=" + masks + " base=" + base + " overwrite=" + std::to_string(int(omAlways)) +
               " dirs=1 recurse=" + std::to_string(recurse) + " store=" + std::to_string(int(sp)) + ")";
    }
};

TEST_F(AddCommandsTest, AddFileNoneAndAbsoluteNeverRecurse) {
    OpenEmpty();
    // Recursion is switched on in the engine, yet both expected calls below say recurse=0: the
    // single-file command overrides it.
    engine->Options().SetRecurse(true);
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/home/u/docs/a.txt"}, 0});
    main->Run(actAddSingleFile);
    EXPECT_EQ(LastCall(), Expected("/home/u/docs/a.txt", "", false, spNoPath));
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/home/u/docs/b.txt", "/home/u/c.txt"}, 1});
    main->Run(actAddSingleFile);
    // Answer index 1 gives spFullPath, index 0 gives spNoPath; several files in one answer are
    // joined with '|'.
    EXPECT_EQ(LastCall(), Expected("/home/u/docs/b.txt|/home/u/c.txt", "", false, spFullPath));
    EXPECT_EQ(window.Column(colName), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // Rows build up over both runs: the file added with no path shows an empty path, the others
    // show their folder with a trailing '/'.
    EXPECT_EQ(window.Column(colPath), (std::vector<std::string>{"", "/home/u/docs/", "/home/u/"}));
    EXPECT_TRUE(window.Logged("status:Adding..."));
    EXPECT_FALSE(window.Busy);
}

TEST_F(AddCommandsTest, WildcardsSetEveryParameterAsTyped) {
    OpenEmpty();
    window.AddFilesAnswers.push_back([&](TAddFilesData& d) {
        d.BaseDir = dir.Path();
        d.SearchMasks = "*.txt\ndocs/*.doc";
        d.IncludeSubDirs = true;
        d.StorePathIndex = 2;
        return true;
    });
    main->Run(actAddMultipleFiles);
    EXPECT_FALSE(window.AddFilesShown.front().DropMode);
    // The dialog's newline-separated masks reach the engine joined with '|', and store-path index
    // 2 maps to spRelativePath.
    EXPECT_EQ(LastCall(), Expected("*.txt|docs/*.doc", dir.Path(), true, spRelativePath));
}

TEST_F(AddCommandsTest, TheCheckEntryNameIsNeverAdded) {
    OpenEmpty();
    window.AddSingleAnswers.push_back(TAddSingleFileData{{std::string("/tmp/") + PasswordCheckEntryName}, 0});
    main->Run(actAddSingleFile);
    EXPECT_TRUE(window.Rows.empty());
    // The dropped name yields no row, and the engine was told to exclude exactly that name.
    EXPECT_EQ(engine->ExclusionMasks, std::vector<std::string>{PasswordCheckEntryName});
}

TEST_F(AddCommandsTest, DropsOfferTheWholePathsAndAddThemWithTheShownStorePathWithoutRecursion) {
    OpenEmpty();
    // A 300-character directory checks that dropped paths reach the engine whole.
    const std::string longPath = "/" + std::string(300, 'd') + "/sub/file.txt";
    // What the store-path list shows is what is stored; "Relative" is relative to the folder the files
    // came from.
    const std::vector<std::pair<int, std::string>> cases{
        {0, Expected(longPath + "|/b.txt", "", false, spNoPath)},
        {1, Expected(longPath + "|/b.txt", "", false, spFullPath)},
        {2, Expected(longPath + "|/b.txt", "/", false, spRelativePath)},
    };
    // Each pass queues one dialog answer before its drop, so every drop consumes its own answer in
    // order.
    for (const auto& [index, expected] : cases) {
        window.AddFilesAnswers.push_back([index](TAddFilesData& d) {
            d.StorePathIndex = index;
            return true;
        });
        main->FilesDropped({longPath, "/b.txt"});
        EXPECT_EQ(LastCall(), expected);
    }
    // Three drops showed the dialog three times; the first one opens in drop mode with index 0 and
    // the paths one per line.
    ASSERT_EQ(window.AddFilesShown.size(), 3u);
    EXPECT_TRUE(window.AddFilesShown[0].DropMode);
    EXPECT_EQ(window.AddFilesShown[0].StorePathIndex, 0);
    EXPECT_EQ(window.AddFilesShown[0].SearchMasks, longPath + "\n/b.txt");
    // Whole path components are compared: "b" and "bb" differ, so the common folder is "/x/a/" and
    // not "/x/a/b". One path gives its own folder.
    EXPECT_EQ(CommonFolder({"/x/a/b/c.txt", "/x/a/bb/d.txt"}), "/x/a/");
    EXPECT_EQ(CommonFolder({"/x/a/b/c.txt"}), "/x/a/b/");
}

TEST_F(AddCommandsTest, DropWithoutPathsOrWithoutArchiveDoesNothing) {
    Start();
    // No archive is open after Start alone, so the drop is ignored; an empty drop is ignored as
    // well.
    main->FilesDropped({"/a.txt"});
    main->FilesDropped({});
    EXPECT_TRUE(window.AddFilesShown.empty());
}

TEST_F(AddCommandsTest, DropModeChecksOnlyTheMasks) {
    TAddFilesData d = DropModeData({"/x"});
    EXPECT_FALSE(CheckAddFiles(d));
    d.SearchMasks = " \n ";
    ASSERT_TRUE(CheckAddFiles(d));
    // An empty result means the data passed; whitespace-only masks count as no masks.
    EXPECT_EQ(CheckAddFiles(d)->Message, "No search criteria defined!");
    TAddFilesData w;
    w.SearchMasks = "*";
    EXPECT_EQ(CheckAddFiles(w)->Message, "Specify the base directory!");
    // Outside drop mode a base directory is required and must exist; this path under dir is never
    // created.
    w.BaseDir = dir / "none";
    EXPECT_EQ(CheckAddFiles(w)->Message, "Invalid base directory!");
    w.BaseDir = dir.Path();
    EXPECT_FALSE(CheckAddFiles(w));
}

TEST_F(AddCommandsTest, ACancelledAddSaysTheArchiveWasRolledBack) {
    OpenEmpty();
    // Cancel is pressed only while the window is busy, that is, while the add is running.
    window.DuringEvents = [&] {
        if (window.Busy) window.CancelPressed = true;
    };
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/home/u/a.txt"}, 0});
    main->Run(actAddSingleFile);
    EXPECT_EQ(window.Panels[TPanel::Status], "Cancelled: the archive was rolled back");
    EXPECT_FALSE(window.Busy);
    // Afterwards the busy state is cleared and the progress bar is back at zero.
    EXPECT_EQ(window.ProgressValues.back(), 0);
}

// Every command sets the engine options it depends on: an add replaces items of the same name whatever
// the extract before it chose.
TEST_F(AddCommandsTest, AddsReplaceWhateverTheLastExtractChose) {
    OpenEmpty();
    window.ExtractAnswers.push_back([&](TExtractData& d) {
        d.ExtractTo = dir.Path();
        // The extract chose overwrite index 1; the add that follows must still set omAlways
        // itself.
        d.OverwriteModeIndex = 1;
        return true;
    });
    main->Run(actExtractFiles);
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/a.txt"}, 0});
    main->Run(actAddSingleFile);
    EXPECT_EQ(engine->Options().OverwriteMode(), omAlways);
}

TEST_F(AddCommandsTest, AnArchiveOfALaterVersionIsShownButNeverChanged) {
    Start();
    const std::string file = NewArchive("later.kvx", "pw");
    // The tag in the archive comment names a program version later than this one.
    disk[file].Comment = "SORVEL;2.0;ZIP;Rijndael 256";
    main->Run(actCloseArchive);
    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("pw");
    main->Run(actOpenArchive);
    // Add and Delete are not offered, and say why.
    ExpectUnchangeableArchive("later version of the program (tag version \"2.0\")");
    engine->Calls.clear();
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/home/u/a.txt"}, 0});
    main->Run(actAddSingleFile);
    window.DeleteAnswers.push_back([](TDeleteData& d) {
        d.Files = {TFilesChoice::Masks, "*.*"};
        return true;
    });
    // Any confirmation is answered yes, so only the refusal itself can keep the delete from
    // happening.
    window.AnswerYes = true;
    main->Run(actDeleteFiles);
    // Calls were cleared above, so an empty result means neither the add nor the drop below
    // reached the engine.
    EXPECT_EQ(LastCall(), "");
    for (const std::string& call : engine->Calls) EXPECT_EQ(call.rfind("DeleteFiles", 0), std::string::npos) << call;
    // The window takes no dropped files for it.
    EXPECT_FALSE(window.AcceptsDrops);
    main->FilesDropped({"/home/u/a.txt"});
    EXPECT_EQ(LastCall(), "");
    // The refusals show no error dialog; the first error is printed only when the check fails.
    EXPECT_TRUE(window.Errors.empty()) << window.Errors[0];
    // Closed and opened again as a new archive of this version, it takes changes.
    main->Run(actCloseArchive);
    // A new archive carries the current version, so the same add now reaches the engine.
    NewArchive("now.kvx", "pw");
    window.AddSingleAnswers.push_back(TAddSingleFileData{{"/home/u/a.txt"}, 0});
    main->Run(actAddSingleFile);
    EXPECT_NE(LastCall(), "");
}

}  // namespace
}  // namespace sorvel
