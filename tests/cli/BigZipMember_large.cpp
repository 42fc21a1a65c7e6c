// A ZIP member over 4 GiB: its local header's 32-bit sizes both hold the Zip64 marker, as the sizes live
// in the Zip64 field beside them, so that every reader takes the header as sound.
#include "ArchiveBytes.h"
#include "CliRunner.h"
#include "SystemTools.h"

namespace sorvel::clitest {
namespace {

class BigZipMemberTest : public CliTest {};

TEST_F(BigZipMemberTest, TheLocalHeaderCarriesTheMarkerInBothSizes) {
    // A hole of 4 GiB and a little: nothing to read and little to write, but past the 32-bit sizes.
    const uint64_t size = (uint64_t(1) << 32) + 12345;
    WriteFile(Path("src/big.bin"), "");
    fs::resize_file(Path("src/big.bin"), size);
    const TCliResult r = Cli({"create", "big.zip", "-l", "1", "-C", "src", "big.bin"});
    ASSERT_EQ(r.Code, 0) << Explain(r);
    const std::string head = ReadFile(Path("big.zip")).substr(0, 30);
    ASSERT_EQ(Le32(head, 0), 0x04034B50u);
    EXPECT_EQ(Le32(head, 18), 0xFFFFFFFFu) << "compressed size";
    EXPECT_EQ(Le32(head, 22), 0xFFFFFFFFu) << "uncompressed size";
    if (fs::exists(k7zz)) {
        const TCliResult t = Shell(std::string(k7zz) + " t big.zip", Dir());
        EXPECT_EQ(t.Code, 0) << Explain(t);
        EXPECT_EQ(t.Out.find("Headers Error"), std::string::npos) << t.Out;
        EXPECT_EQ(t.Out.find("WARNING"), std::string::npos) << t.Out;
    }
}

}  // namespace
}  // namespace sorvel::clitest
