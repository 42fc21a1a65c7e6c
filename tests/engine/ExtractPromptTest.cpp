// The default questions of an extraction without handlers, answered by a scripted prompt.
#include <gtest/gtest.h>

#include "engine/ExtractTestSupport.h"
#include "engine/ScriptedPrompt.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

using B = TPromptButton;

// Every item meets an existing file and the engine has no failure handler, so each default
// question goes to the scripted prompt, which records the question in Asked and returns the next
// entry of Answers.
class ExtractPromptTest : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        // Clears the fixture's handler, which records failures and ignores them, so that a failure
        // is put to the prompt as a question instead.
        engine.OnProcessFileFailure = nullptr;
        engine.SetPrompt(prompt);
        engine.Options().SetOverwriteMode(omPrompt);
        std::vector<TTestItem> items;
        for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) {
            TTestItem item;
            item.Name = name;
            item.Data = std::string("new ") + name;
            items.push_back(item);
        }
        ForceDirectories(out);
        // Each target already holds "old", so under omPrompt every item can raise an overwrite
        // question.
        for (const TTestItem& item : items) dir.Write("out/" + item.Name, "old");
        Open(items);
    }
    std::string Content(int i) { return ReadAll(out + "/" + std::to_string(i) + ".txt"); }

    std::shared_ptr<TScriptedPrompt> prompt = std::make_shared<TScriptedPrompt>();
};

}  // namespace

TEST_F(ExtractPromptTest, AsksOncePerExistingFileUntilYesToAll) {
    // Trace: 1.txt gets Yes and is overwritten, 2.txt gets No and keeps "old", 3.txt gets YesToAll
    // and is overwritten, and 4.txt is then written without a question, three questions in all.
    prompt->Answers = {B::Yes, B::No, B::YesToAll};
    engine.ExtractFiles();
    ASSERT_EQ(prompt->Asked.size(), 3u);
    EXPECT_EQ(prompt->Asked[0].Text, "Overwrite file \"" + out + "/1.txt\" with \"1.txt\"");
    EXPECT_EQ(prompt->Asked[0].Buttons, (std::vector<B>{B::Yes, B::No, B::NoToAll, B::YesToAll}));
    EXPECT_EQ(Content(1), "new 1.txt");
    EXPECT_EQ(Content(2), "old");
    EXPECT_EQ(Content(3), "new 3.txt");
    EXPECT_EQ(Content(4), "new 4.txt");
    // The answer held for that run only: the next one asks again.
    EXPECT_EQ(engine.Options().OverwriteMode(), omPrompt);
    for (int i = 1; i <= 4; ++i) dir.Write("out/" + std::to_string(i) + ".txt", "old");
    prompt->Answers = {B::No, B::NoToAll};
    engine.ExtractFiles();
    // Asked still holds the first run's three entries: No keeps 1.txt, NoToAll keeps 2.txt and
    // silences 3.txt and 4.txt, making five.
    EXPECT_EQ(prompt->Asked.size(), 5u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Content(i), "old");
}

TEST_F(ExtractPromptTest, NoToAllRefusesTheRestAndStays) {
    prompt->Answers = {B::NoToAll};
    engine.ExtractFiles();
    EXPECT_EQ(prompt->Asked.size(), 1u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Content(i), "old");
    EXPECT_EQ(engine.Options().OverwriteMode(), omPrompt);
    // Only the four files stand in the target, so a refused item leaves no temporary file behind.
    EXPECT_EQ(Tree(out).size(), 4u);
}

TEST_F(ExtractPromptTest, ClosedDialogKeepsTheFile) {
    // An empty answer stands for a closed dialog and counts as No for that item alone, so the next
    // item is asked again and all four are asked.
    prompt->Answers = {std::nullopt, B::Yes, std::nullopt, std::nullopt};
    engine.ExtractFiles();
    EXPECT_EQ(prompt->Asked.size(), 4u);
    EXPECT_EQ(Content(1), "old");
    EXPECT_EQ(Content(2), "new 2.txt");
    EXPECT_EQ(engine.Options().OverwriteMode(), omPrompt);
}

TEST_F(ExtractPromptTest, FailureWithoutHandlerOffersAbortRetryIgnore) {
    engine.Options().SetOverwriteMode(omAlways);
    // A name beginning with "../" points outside the target, which makes the item fail.
    engine.OnExtractFile = [](TBaseArchiver&, std::string& name, uint32_t&, const std::string&) {
        if (name == "2.txt" || name == "3.txt") name = "../" + name;
    };
    // 2.txt: Retry (fails again), then Ignore; 3.txt: Abort, so 4.txt is never reached.
    prompt->Answers = {B::Retry, B::Ignore, B::Abort};
    engine.ExtractFiles();
    ASSERT_EQ(prompt->Asked.size(), 3u);
    // The expected text is the plain message of the exception with code 19 for the escaping path.
    const std::string message = EDZVException(19, archive, {out + "/../2.txt"}).PlainMessage();
    EXPECT_EQ(prompt->Asked[0].Text, message + ". File processing error, possibly disk is full");
    EXPECT_EQ(prompt->Asked[0].Buttons, (std::vector<B>{B::Abort, B::Retry, B::Ignore}));
    EXPECT_EQ(prompt->Asked[1].Text, prompt->Asked[0].Text);
    EXPECT_EQ(Content(1), "new 1.txt");
    EXPECT_EQ(Content(4), "old");
    // The escaping name wrote nothing outside the target either.
    EXPECT_FALSE(FileExists(dir / "2.txt"));
}
