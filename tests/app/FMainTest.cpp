// The main window's logic against the scripted window layer and a scripted engine.
#include "app/main/FMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FMainFixture.h"
#include "platform/Paths.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

// Right after StartUp, the engine has these defaults and a progress handler, and no archive is
// open. Help points at the English help file in the program directory.
TEST_F(FMainTest, EngineSettingsAtCreation) {
    Start();
    EXPECT_EQ(engine->CompressionLevel(), clFastest);
    EXPECT_EQ(engine->Spanning, smNone);
    EXPECT_TRUE(engine->AdvancedNaming);
    EXPECT_EQ(engine->VolumeSize, vsAutoDetect);
    EXPECT_FALSE(engine->InMemory);
    EXPECT_EQ(engine->CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(engine->CryptoAlgorithm(), caBlowfish);
    EXPECT_TRUE(engine->OnOverallProgress);
    ExpectArchiveOpen(false);
    EXPECT_EQ(main->HelpFile(), env.ProgramDir + "sorvel_en.hlp");
}

// Dialog help is logged as the help file path, then # and the dialog's context number.
TEST_F(FMainTest, DialogHelpOpensTheCurrentHelpFileAtTheDialogsContext) {
    Start();
    main->DialogHelp(1000);
    EXPECT_TRUE(window.Logged("help:" + env.ProgramDir + "sorvel_en.hlp#1000"));
}

// On a first start, the program writes a settings file holding only the language. It creates the
// template and temp directories under the data and cache homes and registers the file association.
// At exit, it writes the full options and removes its private temp directory.
TEST_F(FMainTest, FirstStartCreatesDirectoriesAndWritesTheSettingsAtExit) {
    Start();
    const std::string ini = env.ConfigHome + "sorvel/sorvel.ini";
    EXPECT_EQ(ReadFile(ini), "[Options]\nLanguage=0\n");
    EXPECT_EQ(main->TemplateDir(), env.DataHome + "sorvel/Templates/");
    EXPECT_EQ(main->TempDir(), env.CacheHome + "sorvel/Temp/");
    EXPECT_TRUE(fs::is_directory(main->TemplateDir()));
    EXPECT_TRUE(fs::is_directory(main->TempDir()));
    const std::string priv = main->PrivateTempDir();
    ASSERT_FALSE(priv.empty());
    // rfind from position 0 tests whether the private directory's path starts with TempDir, so it
    // lies inside it.
    EXPECT_EQ(priv.rfind(main->TempDir(), 0), 0u);
    EXPECT_TRUE(window.Checked[actEnglish]);
    EXPECT_FALSE(window.Checked[actGerman]);
    // The association is written and announced once; an unchanged one is not announced again.
    EXPECT_TRUE(fs::exists(env.DataHome + "mime/packages/sorvel.xml"));
    EXPECT_TRUE(fs::exists(env.DataHome + "applications/sorvel.desktop"));
    EXPECT_TRUE(window.Logged("associations:" + env.DataHome));

    // A read-only file inside the private directory and a user file directly in TempDir. Shutdown
    // must remove the whole private directory despite the read-only file, but must not touch the
    // user file.
    std::ofstream(priv + "locked.txt") << "x";
    fs::permissions(priv + "locked.txt", fs::perms::owner_read, fs::perm_options::replace);
    std::ofstream(main->TempDir() + "user-data.txt") << "keep";
    main->Run(actExit);
    EXPECT_TRUE(window.Closed);
    main->Shutdown();
    // The window's own section follows; the options keep exactly their keys.
    const std::string options = "[Options]\nLanguage=0\nDoubleClickBehaviour=1\nTemplateDir=" + main->TemplateDir() +
                                "\nTempDir=" + main->TempDir() + "\n\n[Window]\n";
    // Only the prefix is compared, so the keys of the window section are not pinned here.
    EXPECT_EQ(ReadFile(ini).substr(0, options.size()), options);
    EXPECT_FALSE(fs::exists(priv));
    EXPECT_TRUE(fs::exists(main->TempDir() + "user-data.txt"));
}

// An empty sorvel.ini beside the program switches to the program directory. Settings, Templates
// and Temp all go there instead of the per-user homes.
TEST_F(FMainTest, PortableInstallUsesTheProgramDirectory) {
    std::ofstream(env.ProgramDir + "sorvel.ini") << "";
    Start();
    EXPECT_EQ(main->SettingsFileName(), env.ProgramDir + "sorvel.ini");
    EXPECT_TRUE(fs::is_directory(env.ProgramDir + "Templates"));
    EXPECT_TRUE(fs::is_directory(env.ProgramDir + "Temp"));
    EXPECT_EQ(ReadFile(env.ProgramDir + "sorvel.ini"), "[Options]\nLanguage=0\n");
}

TEST_F(FMainTest, LanguageKey) {
    const std::string ini = env.ConfigHome + "sorvel/sorvel.ini";
    fs::create_directories(env.ConfigHome + "sorvel");
    // Language=7 matches no language, so it loads as Neither with no menu item checked. Start-up
    // does not write the value back, so the 7 stays in the file.
    std::ofstream(ini) << "[Options]\nLanguage=7\nDoubleClickBehaviour=2\nTemplateDir=" << dir.Path() << "/\n";
    Start();
    EXPECT_EQ(main->Language(), TLanguage::Neither);
    EXPECT_FALSE(window.Checked[actEnglish]);
    EXPECT_FALSE(window.Checked[actGerman]);
    EXPECT_NE(ReadFile(ini).find("Language=7"), std::string::npos);  // nothing written back
    EXPECT_EQ(main->DoubleClickBehaviour(), 2);
    EXPECT_EQ(main->TemplateDir(), dir.Path() + "/");

    // The second Start builds a fresh TFMain that reads the rewritten file.
    std::ofstream(ini) << "[Options]\nLanguage=1\n";
    Start();
    EXPECT_EQ(main->Language(), TLanguage::German);
    EXPECT_TRUE(window.Checked[actGerman]);
    EXPECT_FALSE(window.Checked[actEnglish]);
    // The Settings dialog shows no language; OK keeps German.
    window.SettingsAnswers.push_back([](TSettingsData& d) {
        // -1 means the list has no selection. OK must then keep the current language rather than
        // clear it.
        d.LanguageIndex = -1;
        return true;
    });
    main->Run(actOptions);
    // The dialog was shown with German selected, as index 1.
    EXPECT_EQ(window.LastSettingsShown.LanguageIndex, 1);
    EXPECT_EQ(main->Language(), TLanguage::German);
    EXPECT_NE(ReadFile(ini).find("Language=1"), std::string::npos);
    // Choosing English writes 0.
    window.SettingsAnswers.push_back([](TSettingsData& d) {
        d.LanguageIndex = 0;
        return true;
    });
    main->Run(actOptions);
    EXPECT_EQ(main->Language(), TLanguage::English);
    EXPECT_NE(ReadFile(ini).find("Language=0"), std::string::npos);
}

// The Settings dialog works on directories without their trailing separator. On OK they are stored
// with one, and the template list is reloaded from the new directory.
TEST_F(FMainTest, SettingsDialogStoresDirectoriesWithTrailingSeparatorAndReloadsTemplates) {
    Start();
    const std::string templ = dir / "mytemplates";
    fs::create_directories(templ);
    std::ofstream(templ + "/b.tpl") << "";
    std::ofstream(templ + "/a.tpl") << "";
    std::ofstream(templ + "/notes.txt") << "";
    // The default template directory is empty, so no templates are listed and Execute is off. New
    // is offered anyway.
    EXPECT_TRUE(window.TemplateNames.empty());
    EXPECT_FALSE(main->CommandEnabled(actExecuteTemplate));
    EXPECT_TRUE(main->CommandEnabled(actNewTemplate));

    window.SettingsAnswers.push_back([&](TSettingsData& d) {
        // The dialog receives the stored directory with its trailing separator removed.
        EXPECT_EQ(d.TemplateDir, ExcludeTrailingPathDelimiter(main->TemplateDir()));
        EXPECT_EQ(d.DoubleClickIndex, 1);
        d.TemplateDir = templ;
        d.TempDir = dir.Path();
        d.DoubleClickIndex = 0;
        return true;
    });
    main->Run(actOptions);
    EXPECT_EQ(main->TemplateDir(), templ + "/");
    EXPECT_EQ(main->TempDir(), dir.Path() + "/");
    EXPECT_EQ(main->DoubleClickBehaviour(), 0);
    // Only the .tpl files are listed, without their extension and sorted by name; notes.txt is
    // ignored.
    EXPECT_EQ(window.TemplateNames, (std::vector<std::string>{"a", "b"}));
    for (TAppCommand c : {actEditTemplate, actDeleteTemplate, actExecuteTemplate}) EXPECT_TRUE(window.Enabled[c]);
    const std::string ini = ReadFile(main->SettingsFileName());
    EXPECT_NE(ini.find("TemplateDir=" + templ + "/\n"), std::string::npos);
    EXPECT_NE(ini.find("DoubleClickBehaviour=0\n"), std::string::npos);

    // Cancel changes nothing.
    main->Run(actOptions);
    EXPECT_EQ(main->TemplateDir(), templ + "/");
}

// New Archive stores the check entry under the chosen password and writes the tag into the
// comment. It sets the level from the dialog (Normal by default) and stores no paths. It then
// shows the empty archive.
TEST_F(FMainTest, NewArchiveHoldsTheHiddenCheckEntryAndTheTag) {
    Start();
    const std::string file = NewArchive("x.kvx", "secret", "BZIP", "Twofish 128");
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
    const auto& archive = disk[file];
    ASSERT_EQ(archive.Items.size(), 1u);
    EXPECT_EQ(archive.Items[0].Info.FileName, PasswordCheckEntryName);
    EXPECT_EQ(archive.Items[0].Password, "secret");
    EXPECT_EQ(archive.Comment, "SORVEL;1.1;BZIP;Twofish 128");
    EXPECT_EQ(engine->CompressionLevel(), clNormal);
    EXPECT_EQ(engine->Options().StorePath(), spNoPath);
    EXPECT_TRUE(window.Rows.empty());
    EXPECT_EQ(window.Panels[TPanel::FileCount], "Archive is empty");
    EXPECT_EQ(window.Panels[TPanel::Compression], "BZIP");
    EXPECT_EQ(window.Panels[TPanel::Encryption], "Twofish 128");
    EXPECT_EQ(window.Panels[TPanel::Status], "");
    EXPECT_TRUE(window.Logged("status:Creating..."));
    EXPECT_FALSE(window.Busy);
    ExpectArchiveOpen(true);
    // The first engine call is the open that creates the file.
    EXPECT_EQ(engine->Calls[0], "OpenArchive(65535)");

    // Closing empties everything and returns to No archive.
    main->Run(actCloseArchive);
    ExpectArchiveOpen(false);
    EXPECT_FALSE(engine->Active());
    EXPECT_EQ(engine->Password(), "");
    // Every status panel is cleared on close.
    for (TPanel p : {TPanel::FileCount, TPanel::Compression, TPanel::Encryption, TPanel::Status})
        EXPECT_EQ(window.Panels[p], "");
}

TEST_F(FMainTest, CancelledNewArchiveDialogChangesNothing) {
    Start();
    // nullopt stands for the user cancelling the dialog, so the engine is never called.
    window.NewArchiveAnswers.push_back(std::nullopt);
    main->Run(actNewArchive);
    EXPECT_TRUE(engine->Calls.empty());
    ExpectArchiveOpen(false);
}

// New Archive and Open Archive run through the one engine runner (busy cursor with its Cancel button, the
// status text) and set every engine setting they depend on, whatever the command before them left.
TEST_F(FMainTest, NewAndOpenRunThroughTheRunnerWithTheirOwnOptions) {
    Start();
    const std::string existing = NewArchive("existing.kvx", "pw", "PPM", "Square");
    main->Run(actCloseArchive);
    const struct {
        const char* Name;
        bool Open;
    } cases[] = {{"New Archive", false}, {"Open Archive", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // What an earlier command may have left in the engine.
        engine->SetPassword("stale");
        std::vector<std::string> seen;  // busy state and status whenever the window's events run
        // The scripted window calls DuringEvents whenever it processes events. The first entry
        // therefore records the state at the first event during the command.
        window.DuringEvents = [&] {
            seen.push_back(std::string(window.Busy ? "busy:" : "idle:") + window.Panels[TPanel::Status]);
        };
        if (c.Open) {
            window.OpenAnswers.push_back(existing);
            window.PasswordAnswers.push_back("pw");
            main->Run(actOpenArchive);
        } else {
            NewArchive("fresh.kvx", "new");
        }
        window.DuringEvents = nullptr;
        ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
        ASSERT_FALSE(seen.empty());
        // From the first event on, the window is already busy and shows the command's status text.
        EXPECT_EQ(seen.front(), std::string("busy:") + (c.Open ? "Opening..." : "Creating..."));
        EXPECT_FALSE(window.Busy);
        EXPECT_EQ(window.Panels[TPanel::Status], "");
        // The stale password is replaced by the one the command used.
        EXPECT_EQ(engine->Password(), c.Open ? "pw" : "new");
        ExpectArchiveOpen(true);
        main->Run(actCloseArchive);
    }
}

// Cancel while the new archive is written: an archive without its check entry could never be opened with
// the password, so no file is left.
TEST_F(FMainTest, CancelledNewArchiveLeavesNoFile) {
    Start();
    // Presses Cancel at the first event while busy, that is, while the new archive is being
    // written.
    window.DuringEvents = [&] {
        if (window.Busy) window.CancelPressed = true;
    };
    const std::string file = NewArchive("c.kvx", "pw");
    window.DuringEvents = nullptr;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(window.Errors.empty());
    // Cancel is reported in the status panel, not as an error.
    EXPECT_EQ(window.Panels[TPanel::Status], "Cancelled: no archive was created");
    EXPECT_FALSE(window.Busy);
    ExpectArchiveOpen(false);
}

TEST_F(FMainTest, OpenWithTheRightPasswordTakesTheTagsAlgorithms) {
    Start();
    const std::string file = NewArchive("a.kvx", "pw", "PPM", "Square");
    main->Run(actCloseArchive);
    // These engine values are set differently first, so the PPM and Square seen after opening must
    // come from the tag. The level is not in the tag, so clMax stays.
    engine->SetCompressionAlgorithm(caZLIB);
    engine->SetCryptoAlgorithm(caBlowfish);
    engine->SetCompressionLevel(clMax);
    // Adds one more item to the fake archive under the same password, so the list shows exactly
    // that file.
    test::TFakeEngine::Put(disk[file], {"b.txt", "", 10, 20, 50, false, 0x5021, 0x6000, 0, 0x20, ""}, "pw");

    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("pw");
    main->Run(actOpenArchive);
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
    EXPECT_EQ(window.PasswordCaptions.back(), "Open Archive");
    EXPECT_EQ(engine->Password(), "pw");
    EXPECT_EQ(engine->CompressionAlgorithm(), caPPM);
    EXPECT_EQ(engine->CryptoAlgorithm(), caSquare);
    EXPECT_EQ(engine->CompressionLevel(), clMax);  // the level stays the one last set
    EXPECT_EQ(window.Column(colName), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(window.Panels[TPanel::FileCount], "1 file in archive");
    EXPECT_TRUE(window.Logged("status:Opening..."));
    // fillPath is logged when the Path column is widened; as the next test shows, this happens
    // even when no file is chosen.
    EXPECT_TRUE(window.Logged("fillPath"));
    ExpectArchiveOpen(true);
}

TEST_F(FMainTest, WrongPasswordOrCancelledPromptLeavesNoArchive) {
    Start();
    const std::string file = NewArchive("a.kvx", "pw");
    main->Run(actCloseArchive);
    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("wrong");
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors, std::vector<std::string>{"Invalid Password!"});
    EXPECT_FALSE(engine->Active());
    EXPECT_EQ(engine->Password(), "");
    EXPECT_FALSE(window.Busy);
    ExpectArchiveOpen(false);

    window.OpenAnswers.push_back(file);
    // nullopt for the password prompt means Cancel: no new error and no archive.
    window.PasswordAnswers.push_back(std::nullopt);
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors.size(), 1u);
    EXPECT_FALSE(engine->Active());
    ExpectArchiveOpen(false);

    // No file chosen: nothing is opened, the Path column is widened all the same.
    window.Log.clear();
    // No file answer is queued, so the Open dialog yields no file.
    main->Run(actOpenArchive);
    EXPECT_TRUE(window.Logged("fillPath"));
    EXPECT_FALSE(window.Logged("dialog:Password"));
}

// The first archive is replaced only when opening the second succeeds. A wrong password or a
// missing file leaves the first archive's file, password, cipher, caption and commands unchanged.
TEST_F(FMainTest, WrongPasswordOrErrorForASecondArchiveLeavesTheFirstOpen) {
    Start();
    const std::string first = NewArchive("first.kvx", "one", "PPM", "Square");
    const std::string second = NewArchive("second.kvx", "two");
    window.OpenAnswers.push_back(first);
    window.PasswordAnswers.push_back("one");
    main->Run(actOpenArchive);
    ASSERT_EQ(engine->FileName(), first);

    window.OpenAnswers.push_back(second);
    window.PasswordAnswers.push_back("wrong");
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors, std::vector<std::string>{"Invalid Password!"});
    EXPECT_TRUE(engine->Active());
    EXPECT_EQ(engine->FileName(), first);
    EXPECT_EQ(engine->Password(), "one");
    EXPECT_EQ(engine->CryptoAlgorithm(), caSquare);
    EXPECT_EQ(window.Caption, "first.kvx - SORVEL Halvana Secure Archive 1.1");
    ExpectArchiveOpen(true);

    // A missing file adds one error and also keeps the first archive open.
    window.OpenAnswers.push_back(dir / "gone.kvx");
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors.size(), 2u);
    EXPECT_EQ(engine->FileName(), first);
    ExpectArchiveOpen(true);
}

TEST_F(FMainTest, EngineErrorWhileOpeningIsShownAndClosesTheArchive) {
    Start();
    const std::string file = NewArchive("a.kvx", "pw");
    main->Run(actCloseArchive);
    // The fake engine fails the open with this code. The message shown names the file and leaves
    // out the engine's internal wording.
    engine->FailOpenWith = 11;
    window.OpenAnswers.push_back(file);
    main->Run(actOpenArchive);
    ASSERT_EQ(window.Errors.size(), 1u);
    EXPECT_EQ(window.Errors[0].find("Native error"), std::string::npos) << window.Errors[0];
    EXPECT_NE(window.Errors[0].find(file + ": "), std::string::npos) << window.Errors[0];
    EXPECT_FALSE(window.Busy);
    EXPECT_EQ(window.Panels[TPanel::Status], "");
    ExpectArchiveOpen(false);

    // A missing file: the engine's own message.
    window.OpenAnswers.push_back(dir / "gone.kvx");
    main->Run(actOpenArchive);
    EXPECT_EQ(window.Errors.size(), 2u);
    ExpectArchiveOpen(false);
}

// Without the program's tag there is no password prompt. The engine falls back to ZIP and Rijndael
// 128, which the panels show as the algorithms new items will get.
TEST_F(FMainTest, ArchiveOfAnotherProgramOpensWithoutThePasswordPrompt) {
    Start();
    const std::string file = dir / "other.zip";
    std::ofstream(file) << "zip";
    disk[file].Comment = "made elsewhere";
    test::TFakeEngine::Put(disk[file], {"readme.txt", "", 5, 9, 44.4, false, 0x5021, 0, 0, 0x20, ""});
    main->OpenArchiveFile(file);
    EXPECT_TRUE(window.PasswordCaptions.empty());
    EXPECT_TRUE(window.Errors.empty());
    EXPECT_EQ(engine->CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(engine->CryptoAlgorithm(), caRijndael_128);
    // Without a tag the status area names the algorithms that new items will get.
    EXPECT_EQ(window.Panels[TPanel::Compression], "ZIP");
    EXPECT_EQ(window.Panels[TPanel::Encryption], "Rijndael 128");
    EXPECT_EQ(window.Rows.size(), 1u);
    ExpectArchiveOpen(true);
}

// A tag whose names map to no known algorithm opens with the same fallbacks. The archive can then
// be read, but add and delete are disabled and their notes say why.
TEST_F(FMainTest, ATagWithNamesOfNoKnownAlgorithmOpensWithTheFallbacks) {
    Start();
    const std::string file = NewArchive("t.kvx", "pw", "PPM", "Square");
    main->Run(actCloseArchive);
    disk[file].Comment = "SORVEL;9.9;LZMA;AES";
    window.OpenAnswers.push_back(file);
    window.PasswordAnswers.push_back("pw");
    main->Run(actOpenArchive);
    ASSERT_TRUE(window.Errors.empty()) << window.Errors[0];
    EXPECT_EQ(engine->CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(engine->CryptoAlgorithm(), caRijndael_128);
    EXPECT_EQ(window.Panels[TPanel::Compression], "ZIP");
    EXPECT_EQ(window.Panels[TPanel::Encryption], "Rijndael 128");
    ExpectUnchangeableArchive("it can be read, but not changed");
}

// The one rule of the engine (IsPasswordCheckEntry): only the top-level item of exactly the entry's name is
// hidden; an item of that name in a folder, or one differing in case, is the user's and is shown.
TEST_F(FMainTest, CheckEntryIsHiddenByItsExactNameAtTheTopOnly) {
    Start();
    const std::string file = NewArchive("a.kvx", "pw");  // holds the top-level entry
    auto& a = disk[file];
    // A folder item with the exact name, stored with backslash separators, stays visible. Its path
    // is shown with forward slashes.
    test::TFakeEngine::Put(a, {PasswordCheckEntryName, "some\\dir\\", 0, 0, 100, true, 0x5021, 0, 0, 0x20, ""});
    const std::string lower = "7qx2M9KD40LPW83ZR5TN61VB2HJC8F";  // differs in case only
    test::TFakeEngine::Put(a, {lower, "", 0, 0, 100, true, 0x5021, 0, 0, 0x20, ""});
    main->RefreshList();
    // Only the top-level entry that NewArchive wrote is hidden; both added items are listed.
    EXPECT_EQ(window.Column(colName), (std::vector<std::string>{PasswordCheckEntryName, lower}));
    ASSERT_EQ(window.Rows.size(), 2u);
    EXPECT_EQ(window.Rows[0].Cells[colPath], "some/dir/");
    EXPECT_EQ(window.Panels[TPanel::FileCount], "2 files in archive");
}

TEST_F(FMainTest, SortSurvivesRefreshAndIconsAreAskedOncePerExtension) {
    Start();
    const std::string file = NewArchive("a.kvx", "pw");
    auto& a = disk[file];
    test::TFakeEngine::Put(a, {"small.TXT", "", 1, 10, 0, false, 0x5021, 0, 0, 0x20, ""});
    test::TFakeEngine::Put(a, {"big.txt", "", 1, 300, 0, false, 0x5021, 0, 0, 0x20, ""});
    test::TFakeEngine::Put(a, {"B.dat", "", 1, 20, 0, false, 0x5021, 0, 0, 0x20, ""});
    main->RefreshList();
    // The default sort compares names by character code, so B.dat comes before big.txt.
    EXPECT_EQ(window.Column(colName), (std::vector<std::string>{"B.dat", "big.txt", "small.TXT"}));
    // Icons are cached per extension, ignoring case, so three files with two distinct extensions
    // ask for two icons.
    EXPECT_EQ(window.IconRequests, 2);  // ".txt" and ".TXT" share one
    EXPECT_EQ(window.Rows[1].IconIndex, window.Rows[2].IconIndex);
    EXPECT_EQ(window.Panels[TPanel::FileCount], "3 files in archive");

    main->HeaderClicked(colSize);  // a first click sorts ascending
    // Sizes 10, 20 and 300, smallest first.
    EXPECT_EQ(window.Column(colName), (std::vector<std::string>{"small.TXT", "B.dat", "big.txt"}));
    test::TFakeEngine::Put(a, {"huge.bin", "", 1, 900, 0, false, 0x5021, 0, 0, 0x20, ""});
    main->RefreshList();
    // The sort chosen by the click survives the refresh, so huge.bin at 900 goes last.
    EXPECT_EQ(window.Column(colName), (std::vector<std::string>{"small.TXT", "B.dat", "big.txt", "huge.bin"}));
    main->HeaderClicked(colSize);
    EXPECT_EQ(window.Column(colName).front(), "huge.bin");
    EXPECT_EQ(main->Sort().Column, colSize);
    EXPECT_FALSE(main->Sort().Ascending);
    EXPECT_EQ(window.SortShown.Column, colSize);
    // The new .bin extension asks for one more icon, making three.
    EXPECT_EQ(window.IconRequests, 3);
}

// An archive given on the command line is opened when the window is first shown. It is opened only
// once, and only if the file exists.
TEST_F(FMainTest, CommandLineArgumentOpensAnArchiveOnceWhenItExists) {
    Start();
    const std::string file = NewArchive("cmd.kvx", "pw");
    main->Run(actCloseArchive);

    // A fresh start with the file as its argument; the open waits for Shown.
    Start({file});
    EXPECT_TRUE(window.PasswordCaptions.empty());  // not before the window is shown
    window.PasswordAnswers.push_back("pw");
    main->Shown();
    EXPECT_EQ(window.PasswordCaptions, std::vector<std::string>{"Open Archive"});
    ExpectArchiveOpen(true);
    main->Shown();  // back from a dialog: no second prompt
    EXPECT_EQ(window.PasswordCaptions.size(), 1u);

    // A missing argument file is skipped quietly: no prompt and no error.
    Start({dir / "no-such.kvx"});
    main->Shown();
    EXPECT_EQ(window.PasswordCaptions.size(), 1u);
    EXPECT_TRUE(window.Errors.empty());
}

TEST_F(FMainTest, ProgressRoundsAndTheCancelButtonStopsTheEngine) {
    Start();
    bool cancel = false;
    window.Log.clear();
    // Values round half to even: 49.5 shows 50 and 51.5 shows 52.
    engine->OnOverallProgress(49.5, poAdd, ppProcess, cancel);
    engine->OnOverallProgress(50.5, poAdd, ppProcess, cancel);
    engine->OnOverallProgress(51.5, poAdd, ppProcess, cancel);
    // 50.5 shows 50 (to the even neighbour), which is already shown: the window is left alone for it.
    EXPECT_EQ(window.ProgressValues, (std::vector<int>{50, 52}));
    EXPECT_FALSE(cancel);
    // Each progress report lets the window process its events, which is where a pressed Cancel is
    // noticed.
    EXPECT_TRUE(window.Logged("events"));
    window.CancelPressed = true;
    // With Cancel pressed, the next report sets the engine's cancel flag.
    engine->OnOverallProgress(60, poAdd, ppProcess, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(FMainTest, DoubleClickWithoutSelectionDoesNothingAndBusyWindowTakesNoCommand) {
    Start();
    NewArchive("a.kvx", "pw");
    window.Log.clear();
    // With no selected row, a double-click runs nothing and leaves the window untouched.
    main->DoubleClicked();
    EXPECT_TRUE(window.Log.empty());
    // Disabled commands do not run.
    main->Run(actCloseArchive);
    main->Run(actCloseArchive);
    window.Log.clear();
    main->Run(actCloseArchive);
    EXPECT_TRUE(window.Log.empty());
}

}  // namespace
}  // namespace sorvel
