// New and Open Archive with the real engine behind the application's engine interface.
#include "app/EngineArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FakeWindow.h"
#include "app/main/FMain.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Runs the main window logic over the real archive engine. The program, config, data, cache and
// temp directories are placed inside a temporary test directory. real points at the engine that
// main was given, so tests can set engine options and read engine state directly.
class EngineArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.ProgramDir = dir.Path() + "/bin/";
        env.ProgramPath = env.ProgramDir + "sorvel";
        env.ConfigHome = dir.Path() + "/config/";
        env.DataHome = dir.Path() + "/data/";
        env.CacheHome = dir.Path() + "/cache/";
        env.SystemTempDir = dir.Path() + "/tmp/";
        fs::create_directories(env.ProgramDir);
        auto engine = std::make_unique<TEngineArchive>();
        // The pointer is taken before the unique_ptr is moved into TFMain, because engine is empty
        // after the move.
        real = &engine->Engine();
        main = std::make_unique<TFMain>(window, std::move(engine), env);
        main->StartUp();
        main->SetFlatView(true);  // every item at once
    }

    // Queues one answer for the New Archive dialog and then runs the command, which takes that
    // answer when it shows the dialog. Returns the full path, so the test can inspect the file
    // afterwards.
    std::string NewArchive(const std::string& name, const std::string& password, const char* compression,
                           const char* crypto, const char* level = "Normal") {
        TNewArchiveData d;
        d.FileName = dir / name;
        d.Password = password;
        d.CompressionAlgorithm = compression;
        d.CompressionLevel = level;
        d.EncryptionAlgorithm = crypto;
        window.NewArchiveAnswers.push_back(d);
        main->Run(actNewArchive);
        return d.FileName;
    }

    // Every item of the archive, seen by a second engine.
    std::vector<TDZVArchiveItem> Items(const std::string& file) {
        // A second engine instance reads the file from disk, so the result shows what was written
        // rather than what real holds in memory. Callers close the archive in main first.
        TDidoZovuvora other;
        other.SetFileName(file);
        other.OpenArchive(kOpenModeReadWrite);
        std::vector<TDZVArchiveItem> items;
        TDZVArchiveItem item;
        // Collects every match of the mask, calling FindFirst once and then FindNext until nothing
        // more is found. The single item is refilled on each step and copied into the vector.
        for (bool found = other.FindFirst("*.*", item, 63); found; found = other.FindNext(item)) items.push_back(item);
        return items;
    }

    test::TTestDir dir;
    TAppEnvironment env;
    test::TFakeWindow window;
    TDidoZovuvora* real = nullptr;
    std::unique_ptr<TFMain> main;
};

// Creating an archive stores a single item: the encrypted, empty, pathless entry under
// PasswordCheckEntryName. The archive comment becomes a tag of program, version, compression and
// encryption names, and the list shows no rows.
TEST_F(EngineArchiveTest, NewArchiveHoldsOnlyTheCheckEntryAndTheTag) {
    const std::string file = NewArchive("x.kvx", "secret", "BZIP", "Twofish 256");
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
    EXPECT_EQ(real->ArchiveComment(), "SORVEL;1.1;BZIP;Twofish 256");
    EXPECT_TRUE(window.Rows.empty());
    EXPECT_EQ(window.Panels[TPanel::FileCount], "Archive is empty");
    EXPECT_EQ(window.Panels[TPanel::Compression], "BZIP");
    EXPECT_EQ(window.Panels[TPanel::Encryption], "Twofish 256");
    main->Run(actCloseArchive);

    const auto items = Items(file);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].FileName, PasswordCheckEntryName);
    EXPECT_EQ(items[0].StoredPath, "");
    EXPECT_EQ(items[0].UncompressedSize, 0u);
    EXPECT_TRUE(items[0].Encrypted);
}

TEST_F(EngineArchiveTest, NewArchiveReplacesAnExistingFile) {
    std::ofstream(dir / "old.kvx") << "not an archive at all";
    // The scripted Yes answers the replace question. The logged ask: line proves the question was
    // asked, and a single item afterwards shows the old content is gone.
    window.AnswerYes = true;  // "Replace ...?"
    const std::string file = NewArchive("old.kvx", "pw", "ZIP", "Blowfish");
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
    EXPECT_TRUE(window.Logged("ask:Replace " + file + "?\n\nA file of this name exists; replacing it with a new, "
                              "empty archive deletes what it holds."));
    main->Run(actCloseArchive);
    EXPECT_EQ(Items(file).size(), 1u);
}

TEST_F(EngineArchiveTest, OpenChecksThePasswordAndTakesTheTagsAlgorithms) {
    const std::string file = NewArchive("a.kvx", "right", "ZIP", "Square", "Maximum");
    main->Run(actCloseArchive);
    // The archive was created at Maximum, then the level is set to Fastest. Fastest surviving the
    // open shows the level is not taken from the tag.
    real->SetCompressionLevel(clFastest);

    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("wrong");
    main->Run(actOpenArchive);
    // A wrong password leaves no archive open and clears the engine's password, so Close Archive
    // stays disabled.
    EXPECT_EQ(window.Errors, std::vector<std::string>{"Invalid Password!"});
    EXPECT_FALSE(real->Active());
    EXPECT_EQ(real->Password(), "");
    EXPECT_FALSE(main->CommandEnabled(actCloseArchive));

    // Another cipher is set first, so the Square seen after opening must come from the tag.
    real->SetCryptoAlgorithm(caBlowfish);
    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("right");
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors.size(), 1u);
    EXPECT_TRUE(real->Active());
    EXPECT_EQ(real->Password(), "right");
    // The tag's ZIP maps to caZLIB.
    EXPECT_EQ(real->CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(real->CryptoAlgorithm(), caSquare);
    EXPECT_EQ(real->CompressionLevel(), clFastest);  // the level is not in the tag
    EXPECT_EQ(window.Panels[TPanel::FileCount], "Archive is empty");
    EXPECT_TRUE(main->CommandEnabled(actCloseArchive));
}

// An item named like the check entry in a folder is an ordinary item: opening asks no password for it,
// whatever Recurse the previous command left; beside a real entry, the entry's password decides.
TEST_F(EngineArchiveTest, AFolderItemWithTheCheckEntrysNameIsNoCheckEntry) {
    // Builds an archive with its own engine. It first adds a folder item named like the check
    // entry under the password folder. When withEntry is set, it then adds a top-level entry under
    // right. The two passwords reveal which item an open checks.
    auto make = [&](const std::string& name, bool withEntry) {
        TDidoZovuvora other;
        other.SetFileName(dir / name);
        other.OpenArchive(kOpenModeCreate);
        other.Options().SetStorePath(spRelativePath);
        other.SetPassword("folder");
        other.AddFromString(std::string("sub/") + PasswordCheckEntryName, "");
        other.SetPassword("right");
        if (withEntry) other.AddFromString(PasswordCheckEntryName, "");
        return dir / name;
    };
    const std::string folderOnly = make("folder-only.kvx", false);
    const std::string both = make("both.kvx", true);
    // Recurse is an engine option that earlier commands may leave either way, so both values must
    // give the same outcome.
    for (const bool recurse : {false, true}) {
        SCOPED_TRACE(recurse ? "Recurse on" : "Recurse off");
        // Set before each open, so every open starts from the chosen value whatever the previous
        // step left.
        real->Options().SetRecurse(recurse);
        window.PasswordCaptions.clear();
        window.Errors.clear();
        main->OpenArchiveFile(folderOnly);
        // No prompt appears, because the folder item alone does not count as a check entry.
        EXPECT_TRUE(window.PasswordCaptions.empty());
        EXPECT_TRUE(real->Active());
        main->Run(actCloseArchive);

        real->Options().SetRecurse(recurse);
        window.PasswordAnswers.push_back("folder");
        main->OpenArchiveFile(both);
        // The folder item's password is rejected: only the top-level entry decides.
        EXPECT_EQ(window.Errors, std::vector<std::string>{"Invalid Password!"});
        EXPECT_FALSE(real->Active());

        real->Options().SetRecurse(recurse);
        window.PasswordAnswers.push_back("right");
        main->OpenArchiveFile(both);
        // The count stays at one, because the right password adds no error.
        EXPECT_EQ(window.Errors.size(), 1u);
        EXPECT_TRUE(real->Active());
        EXPECT_EQ(real->Password(), "right");
        // The list hides the entry and shows the folder item of its name, as the command-line list does.
        main->RefreshList();
        const std::vector<std::string> names = window.Column(colName);
        // The single match is the folder item, since the top-level entry is hidden.
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(PasswordCheckEntryName)), 1);
        ASSERT_EQ(window.Rows.size(), 1u);
        EXPECT_EQ(window.Rows[0].Cells[colPath], "sub/");
        main->Run(actCloseArchive);
    }
}

TEST_F(EngineArchiveTest, ANonArchiveIsReportedAndLeavesNoArchive) {
    // 300 bytes of one letter, which the engine cannot read as an archive.
    const std::string file = dir.Write("junk.kvx", std::string(300, 'j'));
    main->OpenArchiveFile(file);
    ASSERT_EQ(window.Errors.size(), 1u);
    // In plain words, without the engine's number.
    EXPECT_EQ(window.Errors[0], file + ": not an archive, or a damaged one");
    EXPECT_FALSE(real->Active());
    EXPECT_FALSE(main->CommandEnabled(actCloseArchive));
}

// Files are added straight through the engine rather than through a window command, and the list
// is then refreshed to show them.
TEST_F(EngineArchiveTest, ListShowsAddedFilesButNotTheCheckEntry) {
    const std::string file = NewArchive("files.kvx", "pw", "ZIP", "Blowfish");
    fs::create_directories(dir / "src/sub");
    std::ofstream(dir / "src/big.txt") << std::string(5000, 'a');
    std::ofstream(dir / "src/sub/small.dat") << "xyz";
    std::ofstream(dir / "src/README") << "";
    // The base directory, the catch-all mask and relative path storing together make small.dat
    // keep sub/ as its stored path, while top-level files get none.
    real->SetBaseDir(dir / "src");
    real->SetFileMasks({"*"});
    real->Options().SetStorePath(spRelativePath);
    real->AddFiles();
    main->RefreshList();
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];

    std::vector<std::string> names = window.Column(colName);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(PasswordCheckEntryName)), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "big.txt"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));  // Name, ascending, by character codes
    for (const auto& row : window.Rows) {
        if (row.Cells[colName] == "big.txt") {
            EXPECT_EQ(row.Cells[colType], "TXT");
            EXPECT_EQ(row.Cells[colSize], "5000");
            EXPECT_EQ(row.Cells[colPath], "");
            EXPECT_FALSE(row.Cells[colModified].empty());
        }
        if (row.Cells[colName] == "small.dat") {
            EXPECT_EQ(row.Cells[colPath], "sub/");
        }
        if (row.Cells[colName] == "README") {
            EXPECT_EQ(row.Cells[colType], "");
            EXPECT_EQ(row.Cells[colRate], "100.00");  // an item without data
        }
    }
    // One row is a folder, sub, so the panel counts every other row as a file.
    const auto folders = std::count_if(window.Rows.begin(), window.Rows.end(), [](const TListRow& r) { return r.IsFolder; });
    EXPECT_EQ(folders, 1);
    // For example, if the rows are big.txt, small.dat, README and the folder row, 4 rows give "3
    // files, 1 folder".
    EXPECT_EQ(window.Panels[TPanel::FileCount], std::to_string(window.Rows.size() - 1) + " files, 1 folder");

    // The first click on Size sorts ascending and the second reverses the order, so the 5000-byte
    // big.txt comes first.
    main->HeaderClicked(colSize);
    main->HeaderClicked(colSize);  // the second click: the largest first
    EXPECT_EQ(window.Rows.front().Cells[colName], "big.txt");
}

}  // namespace
}  // namespace sorvel
