// The file manager's batch commands against the real engine on real files: the target folder rule, the
// questions of the window (overwrite, passwords, failures), Cancel, the summary and the exit status.
#include "app/batch/BatchRun.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/EngineArchive.h"
#include "app/ExtractTarget.h"
#include "platform/TestDir.h"

namespace sorvel {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Answers from queues; records what was shown.
class TScriptedBatchWindow : public IBatchWindow {
public:
    // Errors and warnings land in one list, so a test checks both together.
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    // With no answer queued the overwrite question is cancelled, which stops the run.
    TOverwriteAnswer AskOverwrite(const TOverwriteQuestion& q) override {
        Overwrites.push_back(q.FileName);
        return Take(OverwriteAnswers, TOverwriteAnswer::Cancel);
    }
    // A failed item is always skipped, so the run goes on to the next one.
    TFailureAnswer AskItemFailure(const std::string&) override { return TFailureAnswer::Skip; }
    // Item and archive passwords come from one shared queue, and an empty queue declines the
    // question.
    bool AskItemPassword(const std::string&, const std::string&, std::string& password) override {
        return Pop(Passwords, password);
    }
    void ShowProgressWindow(const std::string& caption) override { Caption = caption; }
    void CloseProgressWindow() override { Closed = true; }
    void SetProgressText(const std::string& action, const std::string&) override { Actions.push_back(action); }
    void SetProgress(int) override {}
    void ProcessEvents() override { ++Events; }
    // A negative CancelAfterEvents never cancels; with 3, Cancel is seen from the fourth
    // ProcessEvents call on.
    bool CancelRequested() override { return CancelAfterEvents >= 0 && Events > CancelAfterEvents; }
    bool AskArchivePassword(const std::string&, std::string& password) override {
        ++ArchivePasswordQuestions;
        return Pop(Passwords, password);
    }
    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        // No queued answer means No.
        return Take(YesNo, false);
    }
    void ShowWarning(const std::string& text) override { Errors.push_back(text); }
    bool ShowCompressDialog(TCompressData& data) override {
        Offered.push_back(data);
        // An empty queue cancels the dialog.
        if (CompressAnswers.empty()) return false;
        TCompressData answer = CompressAnswers.front();
        CompressAnswers.pop_front();
        // The answer keeps the Folder the run offered, so a test answer need not set it.
        answer.Folder = data.Folder;
        data = answer;
        return true;
    }
    void ShowSummary(const std::string& text) override { Summary = text; }

    // Inputs: the answers each question takes in turn.
    std::deque<TOverwriteAnswer> OverwriteAnswers;
    std::deque<std::string> Passwords;
    std::deque<bool> YesNo;
    std::deque<TCompressData> CompressAnswers;
    int CancelAfterEvents = -1;

    // Outputs: what the run showed and asked.
    std::string Caption, Summary;
    bool Closed = false;
    int Events = 0, ArchivePasswordQuestions = 0;
    std::vector<std::string> Errors, Overwrites, Questions, Actions;
    std::vector<TCompressData> Offered;

private:
    // Take and Pop use up the front answer; Take gives the fallback when none is left, and Pop
    // returns false.
    template <typename T>
    static T Take(std::deque<T>& q, T fallback) {
        if (q.empty()) return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
    static bool Pop(std::deque<std::string>& q, std::string& out) {
        if (q.empty()) return false;
        out = q.front();
        q.pop_front();
        return true;
    }
};

// Runs each batch against a real engine with the scripted window; the window and locale live
// across calls, so the answers queued before Run are the ones used.
class BatchRunTest : public ::testing::Test {
protected:
    // An archive of the given files (paths relative to src/, which is made with them).
    std::string MakeArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                            const std::string& password = "pw") {
        // The source tree is built in its own folder for each archive and removed at the end, so
        // only the archive is left beside the others.
        const std::string src = dir / ("src-" + name);
        for (const auto& [path, content] : files) {
            fs::create_directories(fs::path(src + "/" + path).parent_path());
            std::ofstream(src + "/" + path, std::ios::binary) << content;
        }
        // Every archive gets the password pw unless given another, with ZLIB, Rijndael 256 and a
        // tag.
        TEngineArchive e;
        e.SetFileName(dir / name);
        e.SetPassword(password);
        e.SetCompressionAlgorithm(caZLIB);
        e.SetCryptoAlgorithm(caRijndael_256);
        e.CreateTaggedArchive();
        TAddRequest add;
        add.Masks = {"*"};
        add.BaseDir = src;
        add.Options.SetStorePath(spRelativePath);
        add.Options.SetRecurse(true);
        e.Add(add);
        e.CloseArchive();
        fs::remove_all(src);
        return dir / name;
    }

    TBatchExit Run(TBatchKind kind, std::vector<std::string> files, const std::string& target = "") {
        TEngineArchive engine;
        TBatchRun run(window, engine, locale);
        TBatchRequest request;
        request.Kind = kind;
        request.Files = std::move(files);
        request.TargetDir = target;
        return run.Run(request);
    }

    test::TTestDir dir;
    TScriptedBatchWindow window;
    TLocaleFormat locale;
};

TEST_F(BatchRunTest, ExtractHereMakesAFolderNamedAfterTheArchiveUnlessItHoldsOneTopFolder) {
    // loose.kvx has two entries at the top and goes into a new loose folder; single.kvx holds only
    // project, which is extracted straight beside it.
    const std::string loose = MakeArchive("loose.kvx", {{"a.txt", "A"}, {"sub/b.txt", "B"}});
    const std::string single = MakeArchive("single.kvx", {{"project/a.txt", "PA"}, {"project/doc/b.txt", "PB"}});
    // One password for each archive.
    window.Passwords = {"pw", "pw"};
    EXPECT_EQ(Run(TBatchKind::ExtractHere, {loose, single}), bxDone);
    EXPECT_EQ(Read(dir / "loose/a.txt"), "A");
    EXPECT_EQ(Read(dir / "loose/sub/b.txt"), "B");
    EXPECT_EQ(Read(dir / "project/a.txt"), "PA");
    EXPECT_EQ(Read(dir / "project/doc/b.txt"), "PB");
    EXPECT_FALSE(fs::exists(dir / "single"));
    // The hidden password check entry stays inside the archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "loose"), fs::directory_iterator()), 2);
    EXPECT_EQ(window.Caption, "Extracting");
    EXPECT_TRUE(window.Closed);
    // A run where every archive succeeds shows no summary.
    EXPECT_EQ(window.Summary, "");
}

TEST_F(BatchRunTest, ExtractToPutsEachArchiveIntoTheGivenFolder) {
    const std::string a = MakeArchive("a.kvx", {{"x.txt", "X"}});
    window.Passwords = {"pw"};
    fs::create_directories(dir / "out");
    EXPECT_EQ(Run(TBatchKind::ExtractTo, {a}, dir / "out"), bxDone);
    // Extract To still makes a folder named after the archive inside the target.
    EXPECT_EQ(Read(dir / "out/a/x.txt"), "X");
}

TEST_F(BatchRunTest, AnExistingFileIsAskedAboutAndCancelStopsTheRun) {
    const std::string a = MakeArchive("a.kvx", {{"x.txt", "new"}, {"y.txt", "Y"}});
    const std::string b = MakeArchive("b.kvx", {{"z.txt", "Z"}});
    struct TCase {
        TOverwriteAnswer Answer;
        TBatchExit Exit;
        const char* Content;
        bool SecondArchive;
    };
    // Skip keeps the user's file and goes on to b.kvx, Cancel stops the run before b.kvx, and
    // Replace writes the archive's content over it.
    for (const TCase& c : {TCase{TOverwriteAnswer::Skip, bxDone, "mine", true},
                           TCase{TOverwriteAnswer::Cancel, bxCancelled, "mine", false},
                           TCase{TOverwriteAnswer::Replace, bxDone, "new", true}}) {
        // Each case starts from a clean folder with the user's x.txt and a fresh window, so the
        // question is asked exactly once.
        fs::remove_all(dir / "a");
        fs::remove_all(dir / "b");
        fs::create_directories(dir / "a");
        dir.Write("a/x.txt", "mine");
        window = TScriptedBatchWindow{};
        window.Passwords = {"pw", "pw"};
        window.OverwriteAnswers = {c.Answer};
        EXPECT_EQ(Run(TBatchKind::ExtractHere, {a, b}), c.Exit);
        ASSERT_EQ(window.Overwrites.size(), 1u);
        EXPECT_EQ(window.Overwrites[0], dir / "a/x.txt");
        EXPECT_EQ(Read(dir / "a/x.txt"), c.Content);
        EXPECT_EQ(fs::exists(dir / "b/z.txt"), c.SecondArchive);
    }
}

TEST_F(BatchRunTest, AWrongOrMissingPasswordFailsThatArchiveAndIsSummed) {
    const std::string a = MakeArchive("a.kvx", {{"x.txt", "X"}});
    const std::string b = MakeArchive("b.kvx", {{"y.txt", "Y"}});
    // a.kvx uses up the three wrong passwords and b.kvx gets pw: four questions, two error
    // messages, and a.kvx left out and named in the summary.
    window.Passwords = {"bad", "worse", "still bad", "pw"};
    EXPECT_EQ(Run(TBatchKind::ExtractHere, {a, b}), bxFailed);
    EXPECT_EQ(window.ArchivePasswordQuestions, 4);
    EXPECT_EQ(window.Errors, (std::vector<std::string>{"Invalid Password!", "Invalid Password!"}));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(Read(dir / "b/y.txt"), "Y");
    EXPECT_NE(window.Summary.find("a.kvx: not extracted, the password is wrong"), std::string::npos) << window.Summary;

    window = TScriptedBatchWindow{};  // the question declined
    EXPECT_EQ(Run(TBatchKind::ExtractHere, {a}), bxFailed);
    EXPECT_NE(window.Summary.find("a.kvx: not extracted, no password was given"), std::string::npos);
    // An archive that does not exist fails the run too.
    EXPECT_EQ(Run(TBatchKind::ExtractHere, {dir / "missing.kvx"}), bxFailed);
}

TEST_F(BatchRunTest, CompressMakesTheArchiveTheDialogNamesWithPathsBelowTheFilesFolder) {
    // Two items under work, a folder with a nested folder and a file, so the archive must hold
    // paths below work/.
    fs::create_directories(dir / "work/photos/2024");
    dir.Write("work/photos/2024/p.jpg", "JPEG");
    dir.Write("work/notes.txt", "NOTES");
    // The same run makes a kvx archive and then a zip one, as the dialog's Zip flag chooses.
    for (const bool zip : {false, true}) {
        window = TScriptedBatchWindow{};
        TCompressData answer;
        answer.Name = "bundle";
        answer.Zip = zip;
        answer.Password = answer.PasswordRepeat = "secret";
        window.CompressAnswers = {answer};
        EXPECT_EQ(Run(TBatchKind::Compress, {dir / "work/photos", dir / "work/notes.txt"}), bxDone);
        ASSERT_EQ(window.Offered.size(), 1u);
        EXPECT_EQ(window.Offered[0].Name, "work");  // the folder that holds them
        // The offered Folder ends in a slash.
        EXPECT_EQ(window.Offered[0].Folder, dir / "work/");
        const std::string archive = dir / (zip ? "work/bundle.zip" : "work/bundle.kvx");
        ASSERT_TRUE(fs::exists(archive));
        // Spare passwords do no harm, since unused answers stay in the queue.
        window.Passwords = {"secret", "secret", "secret"};
        // Extracting the new archive again proves the names and contents survived.
        EXPECT_EQ(Run(TBatchKind::ExtractTo, {archive}, dir / (zip ? "outz" : "outk")), bxDone) << window.Summary;
        const std::string out = dir / (zip ? "outz/bundle/" : "outk/bundle/");
        EXPECT_EQ(Read(out + "photos/2024/p.jpg"), "JPEG");
        EXPECT_EQ(Read(out + "notes.txt"), "NOTES");
    }
}

TEST_F(BatchRunTest, CompressAsksBeforeReplacingAndLeavesNoArchiveWhenCancelled) {
    dir.Write("f.txt", "F");
    // An older f.kvx is where the new archive would go.
    dir.Write("f.kvx", "an older file of the user");
    TCompressData answer;
    answer.Name = "f";
    answer.Password = answer.PasswordRepeat = "pw";
    window.CompressAnswers = {answer};  // No to the question, then the dialog is cancelled
    EXPECT_EQ(Run(TBatchKind::Compress, {dir / "f.txt"}), bxCancelled);
    // Only one replace question is asked, and with No the user's file is left untouched.
    EXPECT_EQ(window.Questions.size(), 1u);
    EXPECT_EQ(Read(dir / "f.kvx"), "an older file of the user");

    // Cancel pressed while the files are added: the archive goes again.
    fs::create_directories(dir / "many");
    // Forty files of 200000 bytes give the add step enough progress events for Cancel to arrive
    // part way.
    for (int i = 0; i < 40; ++i) dir.Write("many/" + std::to_string(i) + ".bin", std::string(200000, char('a' + i % 26)));
    window = TScriptedBatchWindow{};
    answer.Name = "many";
    window.CompressAnswers = {answer};
    window.CancelAfterEvents = 3;
    EXPECT_EQ(Run(TBatchKind::Compress, {dir / "many"}), bxCancelled);
    EXPECT_FALSE(fs::exists(dir / "many.kvx"));
}

TEST(BatchRules, ArgumentsTargetFolderAndCompressChecks) {
    std::string error;
    // A file with no command, or no arguments at all, gives no request.
    EXPECT_FALSE(ParseBatchArguments({"a.kvx"}, error));
    EXPECT_FALSE(ParseBatchArguments({}, error));
    // "--" ends the options, so -a.kvx is taken as a file.
    auto r = ParseBatchArguments({"--extract-to", "/out", "--", "-a.kvx"}, error);
    ASSERT_TRUE(r);
    EXPECT_EQ(error, "");
    EXPECT_EQ(r->Kind, TBatchKind::ExtractTo);
    EXPECT_EQ(r->TargetDir, "/out");
    EXPECT_EQ(r->Files, std::vector<std::string>{"-a.kvx"});
    // A command without files still returns a request, but error is set.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--compress"}, {"--extract-here"}, {"--extract-to"}}) {
        EXPECT_TRUE(ParseBatchArguments(args, error));
        EXPECT_NE(error, "") << args[0];
    }

    // The folder name drops the last extension, and .tar too before .gz; a name with no extension,
    // or only a leading dot, gets " (extracted)".
    EXPECT_EQ(ArchiveFolderName("/x/photos.kvx"), "photos");
    EXPECT_EQ(ArchiveFolderName("a.b.zip"), "a.b");
    EXPECT_EQ(ArchiveFolderName("/dl/src-1.2.tar.gz"), "src-1.2");
    EXPECT_EQ(ArchiveFolderName("src.tar"), "src");
    // Only .gz goes here: what is left, .tar, counts as a hidden name, not an extension.
    EXPECT_EQ(ArchiveFolderName(".tar.gz"), ".tar");
    EXPECT_EQ(ArchiveFolderName("/x/archive"), "archive (extracted)");
    EXPECT_EQ(ArchiveFolderName(".hidden"), ".hidden (extracted)");
    // Here gives the folder with a slash, and OwnFolder adds the archive's name; with the last
    // argument true, OwnFolder gives the folder itself.
    EXPECT_EQ(ExtractTargetDir(TExtractPlace::Here, "/d/a.kvx", "/d", false), "/d/");
    EXPECT_EQ(ExtractTargetDir(TExtractPlace::OwnFolder, "/d/a.kvx", "/d", false), "/d/a/");
    EXPECT_EQ(ExtractTargetDir(TExtractPlace::OwnFolder, "/d/a.kvx", "/d/", true), "/d/");
    // The & in the name is doubled so it is shown, not taken as a shortcut mark like the one in
    // Ext&ract.
    EXPECT_EQ(ExtractToFolderCaption("/d/R&D.kvx"), "Ext&ract to R&&D/");

    TCompressData d{"/d/", "a", false, "", ""};
    struct TCase {
        TCompressData Data;
        const char* Message;
    };
    // A blank name, a slash or .., and a missing or unmatched password fail with these messages; a
    // zip needs no password, and non-ASCII names pass.
    for (const TCase& c : {TCase{{"/d/", " ", false, "p", "p"}, "Please specify a valid filename!"},
                           TCase{{"/d/", "x/y", false, "p", "p"}, "Invalid filename!"},
                           TCase{{"/d/", "..", false, "p", "p"}, "Invalid filename!"},
                           TCase{{"/d/", "a", false, "", ""}, "Password is mandatory!"},
                           TCase{{"/d/", "a", false, "p", "q"}, "The passwords do not match!"},
                           TCase{{"/d/", "a", true, "", ""}, ""},
                           TCase{{"/d/", "Größe", false, "p", "p"}, ""}}) {
        const auto failure = CheckCompress(c.Data);
        EXPECT_EQ(failure ? failure->Message : "", c.Message) << c.Data.Name;
    }
    // The path gets a slash if the folder lacks one; a kvx archive gets .kvx added even to a.zip,
    // while a zip named a.ZIP keeps its name.
    EXPECT_EQ(CompressArchivePath({"/d/", "a", false, "", ""}), "/d/a.kvx");
    EXPECT_EQ(CompressArchivePath({"/d", "a.ZIP", true, "", ""}), "/d/a.ZIP");
    EXPECT_EQ(CompressArchivePath({"/d/", "a.zip", false, "", ""}), "/d/a.zip.kvx");
}

}  // namespace
}  // namespace sorvel
