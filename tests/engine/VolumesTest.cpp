/*
 * Exercises multi-volume archives through TVolumeEngine, TDidoZovuvora and TBaseArchiver. The
 * tests cover how volume names are built, how a split archive is cut at a size limit and read back
 * across volumes, and how missing volumes, prompts, handlers and refused updates behave. Helpers
 * in the anonymous namespace build item sets, write them as one split archive, list and load the
 * volume files in disk order, and check the layout against kLimit. Most tests write with one
 * engine, then open the same base name with a fresh reader, so spanning mode and naming must be
 * detected from what is on disk. Failures are checked through the native error code that
 * NativeErrorOf takes from an EDZVException.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/EngineFixture.h"
#include "engine/VolumeEngine.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Default custom volume size for SetSplit and the per-volume ceiling that ExpectSplitLayout
// checks. Changing it changes how many volumes the trees produce and the volume counts several
// tests expect.
constexpr int64_t kLimit = 65536;

// Runs call and returns the native error of the EDZVException it throws, or -1 when it returns
// normally. Exceptions not derived from EDZVException pass through to the test.
int NativeErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDZVException& e) {
        return e.NativeError();
    }
    return -1;
}

// Prompt double for the engine's disk requests. It records each confirmation text in order and
// replies through a replaceable Answer, so a test can change the filesystem at the moment a given
// disk is asked for.
class TScriptedPrompt final : public IDZVPrompt {
public:
    // Defaults to Ok, which lets every request proceed; tests replace it to return Cancel or to
    // restore a volume before answering.
    std::function<TPromptButton(const std::string&)> Answer = [](const std::string&) { return TPromptButton::Ok; };
    std::vector<std::string> Texts;

    std::optional<TPromptButton> Confirm(const std::string& text, const std::vector<TPromptButton>& buttons) override {
        // Every confirmation in these tests must offer exactly Ok then Cancel. Any other button
        // set is flagged as a test failure but is still recorded and answered.
        EXPECT_EQ(buttons, (std::vector<TPromptButton>{TPromptButton::Ok, TPromptButton::Cancel}));
        Texts.push_back(text);
        return Answer(text);
    }
    // Text input is never supplied, so any path that needs typed input gets false.
    bool Input(const std::string&, const std::string&, std::string&) override { return false; }
};

// A tree of items of mixed sizes and kinds: incompressible ones stored, text ones deflated.
std::vector<std::pair<std::string, std::string>> Tree() {
    // Builds 36 items: the twelve sizes, from empty up to 1 MiB, in three rounds under dir0, dir1
    // and dir2. Seeds 1 to 36 give each file a unique name.
    std::vector<std::pair<std::string, std::string>> items;
    const size_t sizes[] = {0, 1, 100, 30000, 65536, 70000, 200000, 1 << 20, 5, 131072, 400000, 12345};
    uint32_t seed = 1;
    for (int round = 0; round < 3; ++round)
        for (size_t n : sizes) {
            std::string name = "dir" + std::to_string(round) + "/file" + std::to_string(seed) + ".bin";
            // Odd seeds give random bytes and even seeds text. The seed is the item index plus
            // one, so WriteSplit later gives the random items mode 0 and the text items mode 1.
            items.emplace_back(name, seed % 2 ? RandomBytes(n, seed) : TextBytes(n, seed));
            ++seed;
        }
    return items;
}

// Creates a split archive of items under name with the engine's settings, as one commit would.
void WriteSplit(TVolumeEngine& engine, const std::vector<std::pair<std::string, std::string>>& items) {
    // fm::Create starts the archive empty. The directory is saved at the end before closing, after
    // all items are written.
    engine.OpenArchive(fm::Create);
    uint32_t i = 0;
    for (auto& [name, data] : items) {
        // Alternates the compression mode per item: even indexes get 0, odd indexes get 1.
        engine.SetCompressionMode(i++ % 2 ? 1 : 0);
        engine.AppendItem(name, data);
    }
    engine.DirManager()->SaveDirectory(TDirectoryPlace::AtEnd);
    engine.CloseArchive();
}

// limit is the size of each volume in bytes: kLimit unless a test needs another.
void SetSplit(TBaseArchiver& engine, const std::string& file, int64_t limit = kLimit) {
    engine.SetFileName(file);
    engine.SetSpanningMode(smSplitting);
    engine.SpanningOptions().SetVolumeSize(vsCustom);
    engine.SpanningOptions().SetCustomVolumeSize(limit);
}

std::vector<std::string> VolumeFiles(const TTestDir& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    // Sorting is byte-wise and '.' sorts before '_', so "arc.kvx" comes ahead of "arc_001.kvx".
    // Upper case sorts first, so "arc.DZV" comes ahead of "arc.exe".
    std::sort(names.begin(), names.end());
    return names;
}

// Checks that the directory holds exactly the written items and that each one, found by name,
// extracts to the same bytes. EXPECT_TRUE on the comparison reports the name without printing both
// payloads.
void ExpectReadsBack(TVolumeEngine& engine, const std::vector<std::pair<std::string, std::string>>& items) {
    ASSERT_EQ(engine.DirManager()->Directory().Count(), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        int index = engine.IndexOf(items[i].first);
        ASSERT_GE(index, 0) << items[i].first;
        std::optional<std::string> data = engine.Extract(index);
        ASSERT_TRUE(data.has_value()) << items[i].first;
        EXPECT_TRUE(*data == items[i].second) << items[i].first;
    }
}

// The volumes arc_001.kvx ... and the last one arc.kvx of a split archive in dir, their contents in volume
// order. Every volume but the last keeps the limit; one that ends early does so because the record that
// follows (a local or a central header) had to start on the next volume.
std::vector<std::string> ExpectSplitLayout(const TTestDir& dir, size_t minVolumes = 40) {
    // minVolumes is a lower bound on the number of files. The default of 40 suits Tree, whose
    // items total 5872905 bytes before compression.
    std::vector<std::string> files = VolumeFiles(dir);
    EXPECT_GT(files.size(), minVolumes);
    // Against the sorted listing, the expected names are arc.kvx followed by arc_001.kvx up to
    // arc_(n-1), so the numbered files must run on with no gap.
    std::vector<std::string> expected = {"arc.kvx"};
    for (size_t i = 1; i < files.size(); ++i) {
        char name[32];
        // %03zu pads to three digits, so index 1 gives arc_001.kvx; past 999 it widens, matching
        // BuildVolumeName's arc_1000.
        std::snprintf(name, sizeof name, "arc_%03zu.kvx", i);
        expected.push_back(name);
    }
    EXPECT_EQ(files, expected);
    std::vector<std::string> volumes;
    // Reorders into disk order: the numbered files hold disks 0 to n-2, and arc.kvx, pushed last,
    // is disk n-1. That last index is what the end record's DiskNumber is checked against.
    for (size_t i = 1; i < files.size(); ++i) volumes.push_back(ReadAll(dir / files[i]));
    volumes.push_back(ReadAll(dir / "arc.kvx"));
    for (size_t v = 0; v + 1 < volumes.size(); ++v) {
        EXPECT_LE(volumes[v].size(), size_t(kLimit)) << v;
        // A short volume is allowed only when the next one opens with a local or central header
        // signature, read as a little-endian 32-bit word.
        if (volumes[v].size() < size_t(kLimit)) {
            uint32_t sig = LoadLE32(reinterpret_cast<const uint8_t*>(volumes[v + 1].data()));
            EXPECT_TRUE(sig == kNativeLocalSignature || sig == kNativeCentralSignature) << v;
        }
    }
    // More than half of the volumes before the last must be exactly the limit, so volumes cut
    // short everywhere would fail this check.
    size_t full = std::count_if(volumes.begin(), volumes.end() - 1, [](auto& s) { return s.size() == size_t(kLimit); });
    EXPECT_GT(full, volumes.size() / 2);
    return volumes;
}

// No local header with its name straddles two volumes.
void ExpectHeadersWithinVolumes(TVolumeEngine& reader, const std::vector<std::string>& volumes) {
    // The end record must name the last volume as its disk, counting disks from 0.
    EXPECT_EQ(reader.DirManager()->EndRecord().DiskNumber, volumes.size() - 1);
    for (int i = 0; i < reader.DirManager()->Directory().Count(); ++i) {
        const TDirItem& item = reader.DirManager()->Directory().ItemPtr(i);
        ASSERT_LT(item.VolumeNumber(), volumes.size());
        const std::string& vol = volumes[item.VolumeNumber()];
        // The fixed kLocalHeaderSize bytes plus the stored name must end within the item's
        // starting volume, and the signature must sit at LocalHeaderOffset in that volume. Each
        // offset is thus taken relative to its own volume.
        ASSERT_LE(item.LocalHeaderOffset + kLocalHeaderSize + item.FileNameLength, vol.size()) << item.FileName;
        EXPECT_EQ(LoadLE32(reinterpret_cast<const uint8_t*>(vol.data()) + item.LocalHeaderOffset),
                  kNativeLocalSignature);
    }
}

}  // namespace

TEST(VolumeNames, SplittingNamesWithAndWithoutAdvancedNaming) {
    TDidoZovuvora engine;
    engine.SetSpanningMode(smSplitting);
    const std::string name = "/b/arc.kvx";
    // Volume index 0 is the first volume and takes the suffix _001. Index -1 means the last
    // volume, which keeps the archive's own name.
    EXPECT_EQ(engine.BuildVolumeName(name, 0), "/b/arc_001.kvx");
    EXPECT_EQ(engine.BuildVolumeName(name, 1), "/b/arc_002.kvx");
    EXPECT_EQ(engine.BuildVolumeName(name, 999), "/b/arc_1000.kvx");
    EXPECT_EQ(engine.BuildVolumeName(name, -1), name);
    // The dot in the directory "b.d" is not taken as an extension, so the suffix goes at the end
    // of a name that has none.
    EXPECT_EQ(engine.BuildVolumeName("/b.d/arc", 2), "/b.d/arc_003");

    engine.SpanningOptions().SetAdvancedNaming(false);
    // Without advanced naming the extension becomes F plus the 1-based number, at least two digits
    // wide: index 99 gives F100.
    EXPECT_EQ(engine.BuildVolumeName(name, 0), "/b/arc.F01");
    EXPECT_EQ(engine.BuildVolumeName(name, 1), "/b/arc.F02");
    EXPECT_EQ(engine.BuildVolumeName(name, 99), "/b/arc.F100");
    EXPECT_EQ(engine.BuildVolumeName(name, -1), name);

    // Spanning over removable disks uses the same names here.
    engine.SetSpanningMode(smSpanning);
    EXPECT_EQ(engine.BuildVolumeName(name, 1), "/b/arc.F02");
    // With no spanning, every index returns the name unchanged.
    engine.SetSpanningMode(smNone);
    EXPECT_EQ(engine.BuildVolumeName(name, 1), name);
    EXPECT_EQ(engine.BuildVolumeName(name, -1), name);

    // An engine without a native method code names ZIP volumes; a ZIP archive's volumes take the names ZIP
    // tools look for, in lower case, whatever the engine.
    TBaseArchiver base;
    base.SetSpanningMode(smSplitting);
    base.SpanningOptions().SetAdvancedNaming(false);
    // For the base engine the letter is Z, or lower case z when the archive is named .zip. The
    // last volume of an .exe-named archive becomes .ZIP.
    EXPECT_EQ(base.BuildVolumeName("/b/arc.arc", 0), "/b/arc.Z01");
    EXPECT_EQ(base.BuildVolumeName("/b/arc.zip", 0), "/b/arc.z01");
    EXPECT_EQ(base.BuildVolumeName("/b/arc.exe", -1), "/b/arc.ZIP");
}

TEST(VolumeNames, AStubMakesTheFirstVolumeExeAndTheLastDzv) {
    TDidoZovuvora engine;
    engine.SetSpanningMode(smSplitting);
    engine.SetSFXStub("/stubs/sfx.bin");
    // With a stub set, the first volume is an .exe and the last is .DZV, while middle volumes keep
    // the given extension.
    EXPECT_EQ(engine.BuildVolumeName("/b/arc.kvx", 0), "/b/arc.exe");
    EXPECT_EQ(engine.BuildVolumeName("/b/arc.kvx", 1), "/b/arc_002.kvx");
    EXPECT_EQ(engine.BuildVolumeName("/b/arc.kvx", -1), "/b/arc.DZV");

    engine.SetSFXStub("");
    for (const char* exe : {"/b/arc.exe", "/b/arc.EXE"}) {
        // "/b/arc" is six characters long, so ext is the extension exactly as written, ".exe" or
        // ".EXE".
        std::string ext = std::string(exe).substr(6);
        // The first volume is lower-case .exe either way. Middle volumes keep the written case,
        // and the last is .DZV even without a stub.
        EXPECT_EQ(engine.BuildVolumeName(exe, 0), "/b/arc.exe");
        EXPECT_EQ(engine.BuildVolumeName(exe, 2), "/b/arc_003" + ext);
        EXPECT_EQ(engine.BuildVolumeName(exe, -1), "/b/arc.DZV");
    }
}

TEST(Volumes, ATreeSplitAt65536FillsVolumesAndReadsBackAcrossThem) {
    TTestDir dir;
    auto items = Tree();
    TVolumeEngine writer;
    // Writes the 36 Tree items at 65536 bytes per volume.
    SetSplit(writer, dir / "arc.kvx");
    WriteSplit(writer, items);

    std::vector<std::string> volumes = ExpectSplitLayout(dir);
    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    // The reader was given no spanning settings; splitting and advanced naming come from the
    // volumes found on disk.
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    EXPECT_TRUE(reader.SpanningOptions().AdvancedNaming());
    EXPECT_EQ(reader.DirManager()->EndRecord().DiskNumber, volumes.size() - 1);
    ExpectHeadersWithinVolumes(reader, volumes);
    ExpectReadsBack(reader, items);
    // An item read out of order brings its own volume back.
    std::optional<std::string> first = reader.ReadItem(reader.IndexOf(items[1].first));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, items[1].second);
}

TEST(Volumes, FirstVolumeSizeThenVolumesOf1_44MB) {
    TTestDir dir;
    TVolumeEngine writer;
    writer.SetFileName(dir / "big.kvx");
    writer.SetSpanningMode(smSplitting);
    writer.SpanningOptions().SetVolumeSize(vs1_44MB);
    // The first volume may be given a different size from the rest.
    writer.SpanningOptions().SetFirstVolumeSize(2000000);
    std::vector<std::pair<std::string, std::string>> items = {{"big.bin", RandomBytes(4200000, 9)}};
    WriteSplit(writer, items);
    // The 4200000-byte item fills big_001 to 2000000 bytes and big_002 to 1457664, 3457664 bytes
    // in all. The remaining 742336 bytes or more, with the directory, fit in big.kvx, so no third
    // numbered volume appears.
    EXPECT_EQ(FileSize(dir / "big_001.kvx"), 2000000);
    EXPECT_EQ(FileSize(dir / "big_002.kvx"), 1457664);
    EXPECT_FALSE(FileExists(dir / "big_003.kvx"));
    EXPECT_GT(FileSize(dir / "big.kvx"), 0);

    TVolumeEngine reader;
    reader.SetFileName(dir / "big.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    ExpectReadsBack(reader, items);
}

TEST(Volumes, TheOtherNamingOnDiskIsFoundByTogglingAdvancedNaming) {
    TTestDir dir;
    std::vector<std::pair<std::string, std::string>> items = {{"a", RandomBytes(150000, 3)}, {"b", TextBytes(9000, 4)}};
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    writer.SpanningOptions().SetAdvancedNaming(false);
    WriteSplit(writer, items);
    // 150000 random bytes plus 9000 of text take three volumes at 65536 bytes each, and the first
    // two are named with F numbers.
    EXPECT_EQ(VolumeFiles(dir), (std::vector<std::string>{"arc.F01", "arc.F02", "arc.kvx"}));

    TVolumeEngine reader;  // AdvancedNaming on, as every new engine
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    // Finding arc.F01 rather than arc_001.kvx, the reader turns advanced naming off.
    EXPECT_FALSE(reader.SpanningOptions().AdvancedNaming());
    ExpectReadsBack(reader, items);
    reader.CloseArchive();

    // After the files are renamed to the advanced names, the same reader detects them and turns
    // advanced naming back on.
    ASSERT_TRUE(RenameFile(dir / "arc.F01", dir / "arc_001.kvx"));
    ASSERT_TRUE(RenameFile(dir / "arc.F02", dir / "arc_002.kvx"));
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    EXPECT_TRUE(reader.SpanningOptions().AdvancedNaming());
    ExpectReadsBack(reader, items);
}

TEST(Volumes, AMissingMiddleVolumeEndsWithNativeError45) {
    TTestDir dir;
    auto items = Tree();
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    WriteSplit(writer, items);
    // arc_005.kvx is disk 4, since arc_001.kvx is disk 0.
    ASSERT_TRUE(DeleteFile(dir / "arc_005.kvx"));

    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    int refused = 0, read = 0;
    for (int i = 0; i < reader.DirManager()->Directory().Count(); ++i) {
        const TDirItem& item = reader.DirManager()->Directory().ItemPtr(i);
        // Each extraction either succeeds (-1) or fails with 45; any other code is counted in
        // neither tally.
        int err = NativeErrorOf([&] {
            std::optional<std::string> data = reader.Extract(i);
            ASSERT_TRUE(data.has_value());
        });
        if (err == 45)
            ++refused;
        else if (err == -1)
            ++read;
        // Items whose local header lies on the deleted disk must fail with 45. Other items may
        // fail as well, so refused is only required to be positive.
        if (item.VolumeNumber() == 4) {
            EXPECT_EQ(err, 45) << item.FileName;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST(Volumes, WithoutTheVolumeBeforeTheLastTheArchiveOpensSpannedAndAsksThroughThePrompt) {
    TTestDir dir;
    // The 270010 bytes take four numbered volumes plus arc.kvx, as the assertion below confirms.
    std::vector<std::pair<std::string, std::string>> items = {{"a", RandomBytes(270000, 5)}, {"b", RandomBytes(10, 6)}};
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    WriteSplit(writer, items);
    ASSERT_EQ(VolumeFiles(dir),
              (std::vector<std::string>{"arc.kvx", "arc_001.kvx", "arc_002.kvx", "arc_003.kvx", "arc_004.kvx"}));
    // With arc_004.kvx moved away, the reader is expected to treat the archive as spanned rather
    // than split.
    ASSERT_TRUE(RenameFile(dir / "arc_004.kvx", dir / "away"));

    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSpanning);
    EXPECT_TRUE(reader.SpanningOptions().AdvancedNaming());
    // Without a prompt the disk request is cancelled.
    EXPECT_EQ(NativeErrorOf([&] { reader.Extract(0); }), 45);

    auto prompt = std::make_shared<TScriptedPrompt>();
    // Prompts number disks from 1, so "disk #4" is arc_004.kvx. The answer moves it back just
    // before returning Ok.
    prompt->Answer = [&](const std::string& text) {
        if (text == "Please insert disk #4") RenameFile(dir / "away", dir / "arc_004.kvx");
        return TPromptButton::Ok;
    };
    reader.SetPrompt(prompt);
    ExpectReadsBack(reader, items);
    // The first request is for the first disk; the request for disk #4 comes at some later point.
    EXPECT_EQ(prompt->Texts.front(), "Please insert the first disk");
    EXPECT_NE(std::find(prompt->Texts.begin(), prompt->Texts.end(), "Please insert disk #4"), prompt->Texts.end());
}

TEST(Volumes, AnEndRecordOfDisk0OpensAsSingleFile) {
    TTestDir dir;
    TDidoZovuvora engine;
    engine.SetFileName(dir / "one.kvx");
    // Written without spanning, the archive's end record names disk 0.
    engine.OpenArchive();
    EnterDirectoryItem(engine, "d/");
    engine.DirManager()->SaveDirectory(TDirectoryPlace::OverOld);
    engine.CloseArchive();

    // Asking for splitting before the open does not override that; the engine ends up in smNone.
    engine.SetSpanningMode(smSplitting);
    engine.OpenArchive();
    EXPECT_EQ(engine.SpanningMode(), smNone);
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 1);
}

TEST(Volumes, ASplitSelfExtractorStartsWithTheStubAndEndsInDzv) {
    TTestDir dir;
    // The stub is 3002 bytes: "MZ" followed by 3000 random bytes.
    std::string stub = "MZ" + RandomBytes(3000, 8);
    std::vector<std::pair<std::string, std::string>> items = {{"x", RandomBytes(200000, 10)},
                                                              {"y", TextBytes(70000, 11)}};
    TVolumeEngine writer;
    // Because the archive is named .exe, middle volumes are .exe too, as arc_002.exe shows.
    SetSplit(writer, dir / "arc.exe");
    writer.SetSFXStub(dir.Write("stub.bin", stub));
    WriteSplit(writer, items);
    std::vector<std::string> files = VolumeFiles(dir);
    // After sorting, arc.DZV comes before arc.exe, and stub.bin, in the same directory, sorts
    // after the volumes.
    EXPECT_EQ(files.front(), "arc.DZV");
    EXPECT_EQ(files[1], "arc.exe");
    EXPECT_EQ(files[2], "arc_002.exe");
    // The first volume holds the stub bytes unchanged at its start, ahead of the archive data.
    EXPECT_EQ(ReadAll(dir / "arc.exe").substr(0, stub.size()), stub);

    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.exe");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    // Opening by the .exe name leaves the reader on arc.DZV, the last volume, which holds the end
    // record.
    EXPECT_EQ(reader.CurrentVolumeFileName(), dir / "arc.DZV");
    ExpectReadsBack(reader, items);
}

TEST(Volumes, AVolumeSizeLimitOf0IsRefusedBeforeAnyVolumeIsMade) {
    TTestDir dir;
    TVolumeEngine engine;
    engine.SetFileName(dir / "arc.kvx");
    engine.SetSpanningMode(smSplitting);
    engine.SpanningOptions().SetVolumeSize(vsCustom);  // CustomVolumeSize never set
    // The size is checked at open, so a zero size throws EDZVPlainError before any volume file is
    // created.
    EXPECT_THROW(engine.OpenArchive(), EDZVPlainError);
    engine.SpanningOptions().SetFirstVolumeSize(100000);  // the later volumes would still have none
    EXPECT_THROW(engine.OpenArchive(), EDZVPlainError);
    // Both refusals leave the engine inactive and the directory empty.
    EXPECT_FALSE(engine.Active());
    EXPECT_TRUE(VolumeFiles(dir).empty());
}

TEST(Volumes, BlankVolumeRequestsCountFrom1AndACancelEndsWithNativeError45) {
    TTestDir dir;
    TVolumeEngine engine;
    SetSplit(engine, dir / "arc.kvx");
    std::vector<std::pair<int, std::string>> asked;
    // Called for each new volume with its 1-based number and its name. Setting cancel on number 3
    // stops the write there.
    engine.OnRequestBlankVolume = [&](TBaseArchiver&, int number, std::string& name, bool& cancel) {
        asked.emplace_back(number, name);
        cancel = number == 3;
    };
    engine.OpenArchive();
    // 200000 bytes exceed two volumes of 65536, so a third volume is requested, and cancelling it
    // ends the append with 45.
    EXPECT_EQ(NativeErrorOf([&] { engine.AppendItem("big", RandomBytes(200000, 12)); }), 45);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(1, dir / "arc_001.kvx"));
    EXPECT_EQ(asked[1], std::make_pair(2, dir / "arc_002.kvx"));
    EXPECT_EQ(asked[2], std::make_pair(3, dir / "arc_003.kvx"));
    // A cancelled volume is never created.
    EXPECT_FALSE(FileExists(dir / "arc_003.kvx"));
}

TEST(Volumes, AFullDiskCancelsUnlessAHandlerFindsRoom) {
    TTestDir dir;
    TVolumeEngine engine;
    SetSplit(engine, dir / "arc.kvx", int64_t(1) << 60);  // more than any disk has
    // Without an OnDiskFull handler, opening with this limit ends in 45.
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(); }), 45);

    int calls = 0;
    engine.OnDiskFull = [&](TBaseArchiver&, int number, std::string& name, bool& cancel) {
        EXPECT_EQ(number, 1);
        EXPECT_EQ(name, dir / "arc_001.kvx");
        // The first call leaves cancel false, so the engine calls again; the second call cancels.
        cancel = ++calls == 2;
    };
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(); }), 45);
    EXPECT_EQ(calls, 2);
    // Nothing is left on disk after either refusal.
    EXPECT_TRUE(VolumeFiles(dir).empty());
}

TEST(Volumes, SpannedVolumesAreAskedForThroughThePrompt) {
    TTestDir dir;
    TVolumeEngine engine;
    SetSplit(engine, dir / "arc.kvx");
    // Spanning asks for each disk through the prompt. With no prompt set, the open ends in 45.
    engine.SetSpanningMode(smSpanning);
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(); }), 45);  // nobody to insert a disk

    auto prompt = std::make_shared<TScriptedPrompt>();
    engine.SetPrompt(prompt);
    engine.OpenArchive();
    engine.AppendItem("a", RandomBytes(100000, 13));
    engine.DirManager()->SaveDirectory(TDirectoryPlace::AtEnd);
    engine.CloseArchive();
    // 100000 bytes took two disks, asked for as blank disks #1 and #2. The first became
    // arc_001.kvx and the last kept arc.kvx.
    EXPECT_EQ(prompt->Texts,
              (std::vector<std::string>{"Please insert a blank disk #1", "Please insert a blank disk #2"}));
    EXPECT_EQ(VolumeFiles(dir), (std::vector<std::string>{"arc.kvx", "arc_001.kvx"}));

    // Answering Cancel to the blank-disk request makes a fresh create fail with 45.
    prompt->Answer = [](const std::string&) { return TPromptButton::Cancel; };
    EXPECT_EQ(NativeErrorOf([&] { engine.OpenArchive(fm::Create); }), 45);
}

TEST(Volumes, AMultiVolumeArchiveWithItemsIsNotModifiedEvenInsideAnUpdate) {
    TTestDir dir;
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    writer.OpenArchive();
    writer.BeginUpdate();
    EnterDirectoryItem(writer, "d/");
    writer.CheckMultiVolumeModification();  // a new archive is written in this one update
    writer.CancelUpdate();
    // After the update is cancelled, a plain append still writes the new archive's volumes.
    writer.AppendItem("a", RandomBytes(100000, 14));
    writer.DirManager()->SaveDirectory(TDirectoryPlace::AtEnd);
    writer.CloseArchive();

    TVolumeEngine engine;
    engine.SetFileName(dir / "arc.kvx");
    engine.OpenArchive();
    ASSERT_EQ(engine.SpanningMode(), smSplitting);
    // Once the archive spans volumes, a change such as a comment is refused with 52, and
    // BeginUpdate does not lift the refusal.
    EXPECT_EQ(NativeErrorOf([&] { engine.SetArchiveComment("x"); }), 52);
    engine.BeginUpdate();
    EXPECT_EQ(NativeErrorOf([&] { engine.SetArchiveComment("x"); }), 52);
    engine.CancelUpdate();
}

TEST(Volumes, ReadingPastTheEndOfASingleFileFails) {
    TTestDir dir;
    TVolumeEngine engine;
    engine.SetFileName(dir / "one.kvx");
    engine.OpenArchive();
    engine.CloseArchive();
    engine.OpenArchive();
    // Reads 20 bytes from position 10 of volume 0 in an archive with no items. The call reports
    // false, since there is no further volume to continue into.
    TDZVVolumeNumberInfo v;
    v.SetNumber(0);
    engine.ArchiveStream()->SetPosition(10);
    uint8_t buf[20];
    EXPECT_FALSE(engine.ReadAcrossVolumes(buf, sizeof buf, v));
}

TEST(Volumes, AnEmptySplitArchiveBecomesOneFile) {
    TTestDir dir;
    TVolumeEngine engine;
    SetSplit(engine, dir / "arc.kvx");
    engine.OpenArchive();
    // A new split archive writes into arc_001.kvx first.
    EXPECT_EQ(engine.CurrentVolumeFileName(), dir / "arc_001.kvx");
    engine.CloseArchive();
    // Closed with nothing in it, the archive is left as one file named arc.kvx, which then opens
    // without spanning.
    EXPECT_EQ(VolumeFiles(dir), std::vector<std::string>{"arc.kvx"});
    engine.OpenArchive();
    EXPECT_EQ(engine.SpanningMode(), smNone);
}

TEST(Volumes, ACommitWritesANewSplitArchiveThatExtractionReadsBack) {
    TTestDir dir;
    auto items = Tree();
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    writer.OpenArchive();
    writer.BeginUpdate();
    for (size_t i = 0; i < items.size(); ++i)
        writer.EnterBytes(items[i].first, items[i].second, uint8_t(i % 3 == 0 ? 0 : 6));
    writer.EndUpdate();
    // After EndUpdate the engine is on the last volume, arc.kvx.
    EXPECT_EQ(writer.CurrentVolumeFileName(), dir / "arc.kvx");
    // Once written, the archive takes no further update, not even in the same session.
    writer.BeginUpdate();
    writer.EnterBytes("late.txt", "late", 1);
    // The refusal comes at EndUpdate; EnterBytes itself is accepted.
    EXPECT_EQ(NativeErrorOf([&] { writer.EndUpdate(); }), 52);
    writer.CloseArchive();

    std::vector<std::string> volumes = ExpectSplitLayout(dir);
    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    EXPECT_EQ(reader.SpanningMode(), smSplitting);
    ExpectHeadersWithinVolumes(reader, volumes);
    ASSERT_EQ(reader.DirManager()->Directory().Count(), int(items.size()));
    for (auto& [name, data] : items) {
        std::optional<std::string> got = reader.Extract(reader.IndexOf(name));
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_TRUE(*got == data) << name;
    }

    // An update of the existing archive is refused and leaves every volume as it was.
    reader.BeginUpdate();
    reader.EnterBytes("late.txt", "late", 1);
    EXPECT_EQ(NativeErrorOf([&] { reader.EndUpdate(); }), 52);
    // The refused update leaves the directory at its old count, and the volumes, compared byte for
    // byte below, are unchanged.
    EXPECT_EQ(reader.DirManager()->Directory().Count(), int(items.size()));
    reader.CloseArchive();
    std::vector<std::string> after = ExpectSplitLayout(dir);
    EXPECT_TRUE(after == volumes);
}

TEST(Volumes, ACancelledFirstCommitTakesItsVolumesBack) {
    TTestDir dir;
    TVolumeEngine engine;
    SetSplit(engine, dir / "arc.kvx");
    engine.OpenArchive();
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 6; ++i) items.emplace_back("f" + std::to_string(i), RandomBytes(50000, 30 + i));
    auto enter = [&] {
        engine.BeginUpdate();
        for (auto& [name, data] : items) engine.EnterBytes(name, data, 0);
        engine.EndUpdate();
    };
    // Cancels at the start of f4, the fifth item.
    engine.OnFileProgress = [&](TBaseArchiver&, const std::string& name, double, TDZVProcessOperation,
                                TDZVProgressPhase phase, bool& cancel) { cancel = phase == ppStart && name == "f4"; };
    enter();
    // The cancel drops every item of the commit, not only f4 and the ones after it.
    EXPECT_EQ(engine.DirManager()->Directory().Count(), 0);
    // Only the first volume is left, still without a name (a new archive gets its names when it is
    // complete), and empty again.
    EXPECT_TRUE(VolumeFiles(dir).empty());
    // The open first volume is truncated back to 0 bytes.
    EXPECT_EQ(engine.ArchiveStream()->Size(), 0);

    engine.OnFileProgress = nullptr;
    // With the handler removed, the same six items commit whole in the same open engine.
    enter();
    engine.CloseArchive();
    EXPECT_EQ(VolumeFiles(dir).size(), 5u);  // 300 kB in volumes of 64 KiB
    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    ExpectReadsBack(reader, items);
}

TEST(Volumes, ADirectoryWithCommentsSpreadOverSeveralVolumesLoads) {
    TTestDir dir;
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 150; ++i)
        items.emplace_back("item" + std::to_string(i), TextBytes(size_t(i) * 7, uint32_t(40 + i)));
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    writer.OpenArchive();
    writer.BeginUpdate();
    for (auto& [name, data] : items) {
        writer.EnterBytes(name, data, 1);
        // The item just entered is the last in the directory, and it gets a comment of over 1000
        // bytes.
        writer.DirManager()->Directory().ItemPtr(writer.DirManager()->Directory().Count() - 1).Comment =
            "comment of " + name + std::string(1000, '.');
    }
    writer.EndUpdate();
    writer.CloseArchive();

    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    const TEndRecord& end = reader.DirManager()->EndRecord();
    // 150 comments of over 1000 bytes each exceed 150000 bytes, more than two volumes of 65536, so
    // the directory must cross at least two volume boundaries.
    EXPECT_GE(end.DiskNumber - end.CentralDirDisk, 2);  // more than 150 kB of directory
    ExpectReadsBack(reader, items);
    // Every comment must read back exactly, even though the directory crosses volumes.
    for (auto& [name, data] : items)
        EXPECT_EQ(reader.DirManager()->Directory().ItemPtr(reader.IndexOf(name)).Comment,
                  "comment of " + name + std::string(1000, '.'));
}

TEST(Volumes, ATreeOfSeveralMiBAddedIntoANewSplitArchiveComesBackWhole) {
    TTestDir tree;
    TTestDir dir;
    std::map<std::string, std::string> files;
    uint32_t seed = 100;
    for (const char* sub : {"a", "a/b", "c"}) {
        std::filesystem::create_directories(tree / sub);
        // Five sizes in each of three folders give 15 files, 1470900 bytes per folder and 4412700
        // in all. Odd seeds give random bytes and even seeds text.
        for (size_t n : {size_t(0), size_t(900), size_t(70000), size_t(300000), size_t(1100000)}) {
            std::string name = std::string(sub) + "/f" + std::to_string(seed) + ".dat";
            files[name] = seed % 2 ? RandomBytes(n, seed) : TextBytes(n, seed);
            tree.Write(name, files[name]);
            ++seed;
        }
    }
    TVolumeEngine writer;
    SetSplit(writer, dir / "arc.kvx");
    // AddFiles takes every file under the base directory that matches "*".
    writer.SetBaseDir(tree.Path());
    writer.FileMasks() = {"*"};
    writer.SetCompressionLevel(clNormal);
    writer.OpenArchive();
    writer.AddFiles();
    writer.CloseArchive();
    EXPECT_GT(VolumeFiles(dir).size(), 25u);
    // Adding once more to the written archive is refused before anything is searched.
    writer.OpenArchive();
    // Reopened, the written archive refuses both AddFiles and AddFromString with 52.
    EXPECT_EQ(NativeErrorOf([&] { writer.AddFiles(); }), 52);
    EXPECT_EQ(NativeErrorOf([&] { writer.AddFromString("late.txt", "late"); }), 52);
    writer.CloseArchive();

    std::vector<std::string> volumes = ExpectSplitLayout(dir, 25);
    TVolumeEngine reader;
    reader.SetFileName(dir / "arc.kvx");
    reader.OpenArchive();
    ExpectHeadersWithinVolumes(reader, volumes);
    size_t found = 0;
    for (int i = 0; i < reader.DirManager()->Directory().Count(); ++i) {
        const TDirItem& item = reader.DirManager()->Directory().ItemPtr(i);
        // Directory entries are skipped, and every other entry must be one of the written files.
        if (item.IsDirectory()) continue;
        ASSERT_TRUE(files.count(item.FileName)) << item.FileName;
        std::optional<std::string> got = reader.Extract(i);
        ASSERT_TRUE(got.has_value()) << item.FileName;
        EXPECT_TRUE(*got == files[item.FileName]) << item.FileName;
        ++found;
    }
    // The number of file entries must equal the number of files written.
    EXPECT_EQ(found, files.size());

    // The whole tree through ExtractFiles: blocks that straddle volumes are read whole.
    TTestDir out;
    reader.SetBaseDir(out.Path());
    reader.FileMasks() = {"*"};
    reader.ExtractFiles();
    for (auto& [name, data] : files) EXPECT_TRUE(ReadAll(out / name) == data) << name;

    // Without its fifth volume the items on it fail with native error 45; the others are extracted.
    ASSERT_TRUE(DeleteFile(dir / "arc_005.kvx"));
    TTestDir partial;
    reader.SetBaseDir(partial.Path());
    std::vector<int> errors;
    reader.OnProcessFileFailure = [&](TBaseArchiver&, const std::string&, TDZVProcessOperation, int native, int,
                                      const std::string&, TDZVAction& action) {
        errors.push_back(native);
        // Ignoring each failure lets ExtractFiles go on to the remaining files.
        action = fxaIgnore;
    };
    reader.ExtractFiles();
    EXPECT_FALSE(errors.empty());
    EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](int e) { return e == 45; }));
    size_t whole = 0;
    for (auto& [name, data] : files) whole += FileExists(partial / name) && ReadAll(partial / name) == data;
    // The files extracted whole and the failures reported together must account for all 15 files.
    EXPECT_EQ(whole + errors.size(), files.size());
}

TEST(Volumes, ASplitArchiveInsideTheTreeDoesNotTakeInItsOwnVolumes) {
    TTestDir tree;
    tree.Write("one.txt", TextBytes(100000, 50));
    tree.Write("two.bin", RandomBytes(150000, 51));
    TVolumeEngine writer;
    // The volumes are written into the same directory that AddFiles scans.
    SetSplit(writer, tree / "arc.kvx");
    writer.SetBaseDir(tree.Path());
    writer.FileMasks() = {"*"};
    writer.OpenArchive();
    writer.AddFiles();
    writer.CloseArchive();

    TVolumeEngine reader;
    reader.SetFileName(tree / "arc.kvx");
    reader.OpenArchive();
    // Only the two source files are archived; the volumes written during the scan are not.
    ASSERT_EQ(reader.DirManager()->Directory().Count(), 2);
    EXPECT_EQ(reader.Extract(reader.IndexOf("one.txt")), TextBytes(100000, 50));
    EXPECT_EQ(reader.Extract(reader.IndexOf("two.bin")), RandomBytes(150000, 51));
}
