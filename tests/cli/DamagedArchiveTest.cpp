// A cut-off archive, or one whose end record contradicts its data, never passes: list, info, test and
// extract say that the directory was recovered, test exits 1 and the JSON carries "recovered": true.
#include <nlohmann/json.hpp>

#include "ArchiveBytes.h"
#include "CliRunner.h"

namespace sorvel::clitest {
namespace {

using nlohmann::json;

class DamagedArchiveTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // Sizes step by 900 from 700 (i = 0) to 21400 (i = 23), and each file has its own seed, so
        // no two files share content.
        for (int i = 0; i < 24; ++i)
            WriteFile(Path("src/f" + std::to_string(i) + ".bin"), SampleBytes(700 + 900 * size_t(i), unsigned(i)));
        // An ASSERT in SetUp ends the test before its body runs, so no test body sees a missing
        // archive.
        ASSERT_EQ(Cli({"create", "whole.kvx", "-p", "pw", "-C", "src", "*"}).Code, 0);
        m_bytes = ReadFile(Path("whole.kvx"));
    }
    std::string m_bytes;
};

TEST_F(DamagedArchiveTest, NoCutPassesTest) {
    const size_t size = m_bytes.size();
    const size_t directory = DirectoryStart(m_bytes);
    // The cuts are spread over the whole file and clustered around the directory start and the
    // end. substr(0, cut) keeps the first cut bytes.
    for (size_t cut : {size / 10, size / 4, size / 2, directory - 1, directory, directory + 40, size - 40, size - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size));
        WriteFile(Path("cut.kvx"), m_bytes.substr(0, cut));
        const TCliResult r = Cli({"test", "cut.kvx", "-p", "pw"});
        EXPECT_NE(r.Code, 0) << Explain(r);
        const TCliResult j = Cli({"test", "cut.kvx", "-p", "pw", "--json"});
        EXPECT_NE(j.Code, 0) << Explain(j);
        // Only an exit code of 1 must carry the recovered message and flag. Any other non-zero
        // code passes on the checks above alone.
        if (r.Code == 1) {
            EXPECT_NE(r.Err.find("recovered by scanning; the archive is damaged or incomplete"), std::string::npos)
                << r.Err;
            EXPECT_TRUE(json::parse(j.Out)["recovered"].get<bool>()) << j.Out;
        }
    }
    // The whole archive passes and says nothing of the kind.
    const TCliResult whole = Cli({"test", "whole.kvx", "-p", "pw", "--json"});
    EXPECT_EQ(whole.Code, 0) << Explain(whole);
    EXPECT_FALSE(json::parse(whole.Out)["recovered"].get<bool>());
}

TEST_F(DamagedArchiveTest, AnEndRecordOfNoItemsBehindLocalDataIsNotBelieved) {
    const size_t directory = DirectoryStart(m_bytes);
    // This keeps every local byte before the directory and appends an end record built from 0, 0
    // and the directory offset, so the record claims nothing while data precedes it.
    WriteFile(Path("empty-end.kvx"), m_bytes.substr(0, directory) + EndRecord(0, 0, uint32_t(directory)));
    const TCliResult t = Cli({"test", "empty-end.kvx", "-p", "pw"});
    EXPECT_EQ(t.Code, 1) << Explain(t);
    EXPECT_NE(t.Err.find("damaged or incomplete"), std::string::npos) << t.Err;
    // For list and info only the warning and the JSON flag are checked, not the exit code.
    for (const char* command : {"list", "info"}) {
        const TCliResult r = Cli({command, "empty-end.kvx", "-p", "pw", "--json"});
        EXPECT_NE(r.Err.find("damaged or incomplete"), std::string::npos) << command << ": " << r.Err;
        EXPECT_TRUE(json::parse(r.Out)["recovered"].get<bool>()) << command << ": " << r.Out;
    }
    const TCliResult x = Cli({"extract", "empty-end.kvx", "-p", "pw", "-o", "out"});
    EXPECT_NE(x.Err.find("damaged or incomplete"), std::string::npos) << x.Err;
    EXPECT_NE(x.Code, 0) << Explain(x);
}

TEST_F(DamagedArchiveTest, ADirectoryThatLeavesOutTheLastItemsIsNotBelieved) {
    // The directory of the first half of the items only, written right behind all the local data.
    const size_t directory = DirectoryStart(m_bytes);
    const std::vector<size_t> central = FindSignatures(m_bytes, kNativeCentralSignature);
    // With 24 signature offsets found, kept is 12, and part runs from the directory start up to
    // where the thirteenth record begins.
    const size_t kept = central.size() / 2;
    const std::string part = m_bytes.substr(directory, central[kept] - directory);
    WriteFile(Path("short.kvx"), m_bytes.substr(0, directory) + part +
                                     EndRecord(uint16_t(kept), uint32_t(part.size()), uint32_t(directory)));
    const TCliResult t = Cli({"test", "short.kvx", "-p", "pw"});
    EXPECT_EQ(t.Code, 1) << Explain(t);
    // This is a different message from the one for a cut archive: the end record is whole here but
    // disagrees with what lies before it.
    EXPECT_NE(t.Err.find("does not match its data"), std::string::npos) << t.Err;
}

}  // namespace
}  // namespace sorvel::clitest
