// Template files and the template commands against the scripted window layer and engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FMainFixture.h"
#include "app/ArchiveTag.h"
#include "app/IniFile.h"
#include "app/templates/TemplateFile.h"

namespace sorvel {
namespace {

// Lists are stored in one ini value joined by "|". Splitting keeps empty pieces in the middle,
// drops a single trailing one, and turns empty text into no entries. The archive directory is
// everything up to the last separator, or empty for a bare name.
TEST(TemplateLines, JoinAndSplit) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({"*.txt", "docs\\*.doc"}), "*.txt|docs\\*.doc");
    EXPECT_EQ(SplitLines("a|b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitLines("a||b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a|"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
    EXPECT_EQ(TemplateArchiveDirectory("x.kvx"), "");
    EXPECT_EQ(TemplateArchiveDirectory("/a/b/x.kvx"), "/a/b/");
}

class TemplatesTest : public FMainTest {
protected:
    // Returns a template that passes every check: the archive and base directory are inside the
    // test directory, with two masks, a password and Square encryption.
    TTemplateData Valid(const std::string& name) {
        TTemplateData t;
        t.Name = name;
        t.ArchivFile = dir / "t.kvx";
        t.BaseDir = dir.Path();
        t.SearchMasks = {"*.txt", "docs/*.doc"};
        t.Password = "tpw";
        t.EncryptionAlgorithm = "Square";
        return t;
    }
    // Queues a dialog answer that fills in the whole template, then runs New Template so it is
    // saved as if entered in the dialog.
    void NewTemplate(const TTemplateData& t) {
        window.TemplateAnswers.push_back([t](TTemplateData& d) {
            d = t;
            return true;
        });
        main->Run(actNewTemplate);
    }
};

// Keys are written in a fixed order. Fields the template leaves unset get defaults, such as
// IncludeSubDirs=0, ZIP at Normal and StorePath=None.
TEST_F(TemplatesTest, SavedKeysInOrderOwnerOnlyAndReadBack) {
    Start();
    NewTemplate(Valid("Backup"));
    const std::string file = TemplateFileName(main->TemplateDir(), "Backup");
    EXPECT_EQ(ReadFile(file),
              "[Halvana Archive Template]\nArchivFile=" + (dir / "t.kvx") + "\nBaseDir=" + dir.Path() +
                  "\nSearchMasks=*.txt|docs/*.doc\nIncludeSubDirs=0\nCompressionAlgorithm=ZIP\n"
                  "CompressionLevel=Normal\nEncryptionAlgorithm=Square\nPassword=tpw\nStorePath=None\n");
    // The file holds the password, so it must be readable by its owner only, and the directory
    // must give no rights to group or others.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(main->TemplateDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(window.TemplateNames, std::vector<std::string>{"Backup"});
    EXPECT_EQ(window.CurrentTemplateName(), "Backup");
    EXPECT_EQ(LoadTemplate(main->TemplateDir(), "Backup").SearchMasks, (std::vector<std::string>{"*.txt", "docs/*.doc"}));
    // Once a template exists and is current, edit, delete and execute are enabled.
    for (TAppCommand c : {actEditTemplate, actDeleteTemplate, actExecuteTemplate}) EXPECT_TRUE(window.Enabled[c]);
}

TEST_F(TemplatesTest, RenamingLeavesBothAndDeletingTheLastDisablesTheCommands) {
    Start();
    NewTemplate(Valid("One"));
    // A new name in the Edit dialog saves under that name without removing the old file, and the
    // new one becomes current.
    window.TemplateAnswers.push_back([](TTemplateData& d) {
        d.Name = "Two";
        return true;
    });
    main->Run(actEditTemplate);
    EXPECT_EQ(window.TemplateCaptions.back(), "Edit Template");
    EXPECT_EQ(window.TemplatesShown.back().Name, "One");
    auto names = window.TemplateNames;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(window.CurrentTemplateName(), "Two");

    // Each delete asks first. The first removes Two and the second removes the remaining one.
    // After that, the three template commands are disabled both in the window and in the main
    // form's state.
    window.AnswerYes = true;
    main->Run(actDeleteTemplate);
    EXPECT_TRUE(window.Logged("ask:Do you really want to delete the Template <Two>?"));
    main->Run(actDeleteTemplate);
    EXPECT_TRUE(window.TemplateNames.empty());
    for (TAppCommand c : {actEditTemplate, actDeleteTemplate, actExecuteTemplate}) {
        EXPECT_FALSE(window.Enabled[c]);
        EXPECT_FALSE(main->CommandEnabled(c));
    }
}

TEST_F(TemplatesTest, WithoutEncryptionKeyRunsWithRijndael128AndStoresWhatStorePathSays) {
    Start();
    // Writes the ini directly to leave out EncryptionAlgorithm, which then reads as "None";
    // StorePath is given in lower case.
    TIniFile ini(TemplateFileName(main->TemplateDir(), "Plain"));
    ini.WriteString(kTemplateSection, "ArchivFile", dir / "p.kvx");
    ini.WriteString(kTemplateSection, "BaseDir", dir.Path());
    ini.WriteString(kTemplateSection, "SearchMasks", "/data/a.txt");
    ini.WriteString(kTemplateSection, "Password", "tpw");
    ini.WriteString(kTemplateSection, "StorePath", "absolute");  // read without regard to case
    ini.Save();
    // Reloads the template list so the main form knows the file written above.
    main->LoadTemplateList();
    EXPECT_EQ(LoadTemplate(main->TemplateDir(), "Plain").EncryptionAlgorithm, "None");
    main->Run(actExecuteTemplate);
    EXPECT_TRUE(window.Errors.empty());
    // A template read as "None" still creates an encrypted archive, using Rijndael 128.
    EXPECT_EQ(engine->CryptoAlgorithm(), caRijndael_128);
    EXPECT_EQ(engine->Password(), "tpw");
    // With an absolute StorePath the item keeps its full directory, so the path column shows
    // "/data/".
    EXPECT_EQ(window.Column(colPath), std::vector<std::string>{"/data/"});
    EXPECT_TRUE(main->CommandEnabled(actCloseArchive));
    EXPECT_FALSE(window.Busy);
    // The check entry is there under the template's password.
    EXPECT_TRUE(engine->CheckItemPassword(PasswordCheckEntryName, "tpw"));
}

// The template checks accept a bare archive name, but running it is refused before any engine
// call, so the archive already open stays open.
TEST_F(TemplatesTest, ArchiveWithoutDirectoryIsRefusedAndTheOpenArchiveStays) {
    Start();
    const std::string open = NewArchive("open.kvx", "pw");
    TTemplateData t = Valid("Bad");
    t.ArchivFile = "bare.kvx";
    SaveTemplate(main->TemplateDir(), t);
    main->LoadTemplateList();
    engine->Calls.clear();
    main->Run(actExecuteTemplate);
    EXPECT_EQ(window.Errors, std::vector<std::string>{"Unable to create archive bare.kvx!\r\nDestination location does not exist!"});
    EXPECT_TRUE(engine->Calls.empty());
    EXPECT_EQ(engine->FileName(), open);
    EXPECT_TRUE(engine->Active());
}

TEST_F(TemplatesTest, RunningOverAnOpenArchiveClosesItFirst) {
    Start();
    NewArchive("open.kvx", "pw");
    TTemplateData t = Valid("Run");
    SaveTemplate(main->TemplateDir(), t);
    main->LoadTemplateList();
    engine->Calls.clear();
    main->Run(actExecuteTemplate);
    // The open archive is closed before the template's archive is opened.
    ASSERT_GE(engine->Calls.size(), 2u);
    EXPECT_EQ(engine->Calls[0], "CloseArchive");
    EXPECT_EQ(engine->Calls[1], "OpenArchive(65535)");
    EXPECT_EQ(engine->FileName(), t.ArchivFile);
    EXPECT_EQ(engine->CryptoAlgorithm(), caSquare);
    // A progress handler is attached for the run.
    EXPECT_TRUE(engine->OnOverallProgress != nullptr);
}

TEST_F(TemplatesTest, EngineErrorShowsTheSecondMessageAndLeavesNoArchive) {
    Start();
    SaveTemplate(main->TemplateDir(), Valid("Fail"));
    main->LoadTemplateList();
    // Makes the engine fail the open, so the run reports an error instead of creating an archive.
    engine->FailOpenWith = 7;
    main->Run(actExecuteTemplate);
    ASSERT_EQ(window.Errors.size(), 1u);
    EXPECT_EQ(window.Errors[0].rfind("Error in creating archive " + (dir / "t.kvx") + "!\r\nPossible reasons:", 0), 0u);
    // The failure leaves the main form as if no archive had been opened, while the progress
    // handler stays attached.
    EXPECT_FALSE(engine->Active());
    EXPECT_FALSE(main->CommandEnabled(actCloseArchive));
    EXPECT_TRUE(engine->OnOverallProgress != nullptr);
    EXPECT_FALSE(window.Busy);
}

TEST(TemplateChecks, EightChecksInOrder) {
    test::TTestDir dir;
    TTemplateData t;
    // Gives the message of the first failing check, or empty text when all pass; the fields are
    // filled one at a time so each check fails in turn.
    auto msg = [&] { return CheckTemplate(t) ? CheckTemplate(t)->Message : std::string(); };
    EXPECT_EQ(msg(), "Please specify a valid template name!");
    t.Name = "n";
    EXPECT_EQ(msg(), "Enter a valid archive filename!");
    // A missing archive directory is named in the message, trailing separator included.
    t.ArchivFile = dir / "no/x.kvx";
    EXPECT_EQ(msg(), "Invalid directory (" + (dir / "no/") + ")!");
    // A bare archive name has no directory to check, so the next check is the base directory.
    t.ArchivFile = "x.kvx";
    EXPECT_EQ(msg(), "Specify the base directory!");
    t.BaseDir = dir / "none";
    EXPECT_EQ(msg(), "Invalid base directory!");
    t.BaseDir = dir.Path();
    // Masks that are all blank count as no criteria.
    t.SearchMasks = {" ", ""};
    EXPECT_EQ(msg(), "No search criteria defined!");
    t.SearchMasks = {"*"};
    EXPECT_EQ(msg(), "Password is mandatory!");
    t.Password = "p";
    // All eight checks pass once a password is given, with default values in the remaining fields.
    EXPECT_EQ(msg(), "");
}

}  // namespace
}  // namespace sorvel
