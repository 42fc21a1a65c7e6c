// Extraction with items decoded ahead on the workers: with two threads every file, every event (in its order),
// every failure and every password question are those of one thread, for every method and cipher, with a
// wrong password, a cancel or a damaged item in the middle of the run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/ExtractPrefetch.h"
#include "engine/NativeArchiveWriter.h"
#include "platform/FaultInjection.h"
#include "platform/Files.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Compressible text that differs from item to item.
std::string Text(int seed, size_t n) {
    // Fourteen words, matching the % 14 that picks one from the generator's upper bits.
    static const char* const words[] = {"archive", "block", "worker", "thread", "stream", "cipher", "window",
                                        "prefetch", "decode", "order", "event", "item", "file", "budget"};
    std::string s;
    // The seed is multiplied by 2654435761 so that neighbouring seeds start far apart; seed 0
    // gives x = 1, and the first step then gives 1103527590.
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 14];
        // A newline follows a word only when both bits of 0x300 are clear, about one word in four;
        // otherwise a space.
        s += (x & 0x300) ? ' ' : '\n';
        // When bits 12 to 15 are all clear, about one step in sixteen, a number below 10007 is
        // added.
        if ((x & 0xF000) == 0) s += std::to_string(x % 10007);
    }
    // Cut to exactly n bytes, because the last word or number can overshoot.
    s.resize(n);
    return s;
}

TTestItem Item(const std::string& name, std::string data, uint8_t algorithm, uint8_t mode, int crypto,
               const std::string& password) {
    TTestItem item;
    item.Name = name;
    item.Data = std::move(data);
    item.Algorithm = algorithm;
    item.Mode = mode;
    // A negative crypto means a clear item, and only then is the password left unset.
    if (crypto >= 0) {
        item.Crypto = uint8_t(crypto);
        item.Password = password;
    }
    return item;
}

// Many small items (some in directories), one of several blocks among them, and an empty one.
std::vector<TTestItem> ManyItems(uint8_t algorithm, uint8_t mode, int crypto, const std::string& password,
                                 int count = 40) {
    std::vector<TTestItem> items;
    items.push_back(DirectoryItem("sub/"));
    for (int i = 0; i < count; ++i) {
        // Every third item (i = 0, 3, 6, ...) goes in sub/.
        const std::string name = (i % 3 == 0 ? "sub/f" : "f") + std::to_string(i) + ".txt";
        // The modulo binds before the addition, so sizes run from 200 to 20199: i = 25 gives 24925
        // % 20000 = 4925, so 5125 bytes.
        items.push_back(Item(name, Text(i, 200 + size_t(i) * 997 % 20000), algorithm, mode, crypto, password));
        // The large item follows item count/3; with 40 items it comes after f13, at index 15 (the
        // directory is at 0), and it is one block plus 100000 bytes.
        if (i == count / 3)
            items.push_back(Item("large.txt", Text(1000, CompressionBlockSize(mode) + 100000), algorithm, mode, crypto,
                                 password));
    }
    // The empty item is always last.
    items.push_back(Item("empty.txt", "", algorithm, mode, crypto, password));
    return items;
}

struct TRun {
    std::vector<std::string> Log;  // every event, in order
    std::map<std::string, std::string> Files;  // below the target, with contents ("<dir>" for directories)
    std::map<std::string, std::string> Stamps;  // below the target: mode and modification time of each file
};

// Extracts archive below out with threads; setup may answer events (its log lines go into the same log).
TRun Extract(const std::string& archive, const std::string& out, uint32_t threads,
             const std::function<void(TDidoZovuvora&, std::vector<std::string>&)>& setup = {}) {
    // Removed before setup runs, so a target that setup creates afresh keeps the older copies it
    // puts there.
    std::filesystem::remove_all(out);
    TRun run;
    TDidoZovuvora e;
    e.SetThreads(threads);
    e.SetFileName(archive);
    e.SetBaseDir(out);
    e.SetFileMasks({"*.*"});
    std::vector<std::string>& log = run.Log;
    e.OnFileProgress = [&log](TBaseArchiver&, const std::string& name, double progress, TDZVProcessOperation,
                              TDZVProgressPhase phase, bool&) {
        char line[64];
        // Six decimals make the progress values part of the string comparison between runs.
        std::snprintf(line, sizeof line, " %.6f %d", progress, int(phase));
        log.push_back("file " + name + line);
    };
    e.OnOverallProgress = [&log](TBaseArchiver&, double progress, TDZVProcessOperation, TDZVProgressPhase phase,
                                 bool&) {
        char line[64];
        std::snprintf(line, sizeof line, "overall %.6f %d", progress, int(phase));
        log.push_back(line);
    };
    e.OnProcessFileFailure = [&log](TBaseArchiver&, const std::string& name, TDZVProcessOperation, int nativeError,
                                    int, const std::string&, TDZVAction& action) {
        log.push_back("failure " + name + " " + std::to_string(nativeError));
        // Failures are answered with ignore and password questions with skip, so every run goes to
        // its end unless setup replaces these handlers.
        action = fxaIgnore;
    };
    e.OnPassword = [&log](TBaseArchiver&, const std::string& name, std::string&, bool& skip) {
        log.push_back("password " + name);
        skip = true;
    };
    // Setup runs after the defaults, so any handler it sets replaces the matching one above, and
    // it writes into the same log by reference.
    if (setup) setup(e, log);
    e.OpenArchive();
    e.ExtractFiles();
    e.CloseArchive();
    std::error_code ec;
    // The error_code form yields nothing, instead of throwing, when the target was never created.
    for (auto& entry : std::filesystem::recursive_directory_iterator(out, ec)) {
        const std::string rel = entry.path().lexically_relative(out).string();
        run.Files[rel] = entry.is_directory() ? "<dir>" : ReadAll(entry.path().string());
        struct stat st {};
        // lstat describes a link itself, not what it points to; stamps are kept for files only, as
        // the mode and the modification time in seconds.
        if (!entry.is_directory() && ::lstat(entry.path().c_str(), &st) == 0)
            run.Stamps[rel] = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtime);
    }
    return run;
}

void ExpectSameRun(const TRun& one, const TRun& two) {
    EXPECT_EQ(one.Log.size(), two.Log.size());
    // Only the first differing event is reported; later ones would mostly follow from it.
    for (size_t i = 0; i < std::min(one.Log.size(), two.Log.size()); ++i) {
        if (one.Log[i] != two.Log[i]) {
            ADD_FAILURE() << "event " << i << ": one thread '" << one.Log[i] << "', two threads '" << two.Log[i] << "'";
            break;
        }
    }
    EXPECT_EQ(one.Files.size(), two.Files.size());
    EXPECT_TRUE(one.Files == two.Files) << "the extracted files differ";
    EXPECT_TRUE(one.Stamps == two.Stamps) << "the modes or times of the extracted files differ";
}

int CountOf(const std::vector<std::string>& log, const std::string& prefix) {
    // rfind from position 0 returns 0 only when the line starts with prefix.
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace

TEST(ExtractPrefetch, WriteDecodedItemPlacesTheProgressCallsBetweenTheBlocks) {
    TDecodedItem item;
    item.Plain = {'a', 'b', 'c', 'd', 'e', 'f'};
    // The third number of each entry is the count of bytes already written when BeforeBlock is
    // called, as the expected sizes 0, 2 and 5 show.
    item.Progress = {{50, 200, 0}, {100, 200, 2}, {150, 200, 5}};
    item.Result.Ok = true;
    item.Result.BytesWritten = 6;
    item.Result.Crc = 1234;

    TMemoryStream out;
    std::vector<size_t> sizes;
    TItemDataEvents events;
    events.BeforeBlock = [&](double, double) {
        sizes.push_back(out.Data().size());
        return true;
    };
    const TItemReadResult r = WriteDecodedItem(item, out, events);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Crc, 1234u);
    EXPECT_EQ(std::string(out.Data().begin(), out.Data().end()), "abcdef");
    EXPECT_EQ(sizes, (std::vector<size_t>{0, 2, 5}));

    // A cancel at the third call leaves what was written before it.
    TMemoryStream cut;
    int calls = 0;
    // Returns true twice and false at the third call, which comes when five bytes are written, so
    // "abcde" stays and BytesWritten is 5.
    events.BeforeBlock = [&](double, double) { return ++calls < 3; };
    const TItemReadResult c = WriteDecodedItem(item, cut, events);
    EXPECT_TRUE(c.Cancelled);
    EXPECT_EQ(c.BytesWritten, 5u);
    EXPECT_EQ(std::string(cut.Data().begin(), cut.Data().end()), "abcde");
}

TEST(ExtractPrefetch, EveryMethodAndCipherGivesTheFilesAndEventsOfOneThread) {
    struct Case {
        uint8_t Algorithm;
        uint8_t Mode;
        int Crypto;  // -1: clear
    };
    // Three algorithms, modes from 0 to 9, and five of the cases encrypted; -1 keeps an item
    // clear.
    const Case cases[] = {
        {caZLIB, 1, -1},        {caZLIB, 6, caRijndael_128}, {caZLIB, 3, caDES_Triple}, {caBZIP, 9, -1},
        {caBZIP, 2, caTwofish_256}, {caPPM, 6, -1},           {caPPM, 1, caBlowfish},   {caZLIB, 0, caSquare},
    };
    TTestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "algorithm " << int(c.Algorithm) << " mode " << int(c.Mode) << " crypto "
                                          << c.Crypto);
        const std::string archive = dir / "a.kvx";
        const std::vector<TTestItem> items = ManyItems(c.Algorithm, c.Mode, c.Crypto, "pw");
        // The same archive path is written again for each case.
        WriteNativeArchive(archive, items);
        auto setup = [](TDidoZovuvora& e, std::vector<std::string>&) { e.SetPassword("pw"); };
        const TRun one = Extract(archive, dir / "out1", 1, setup);
        const TRun two = Extract(archive, dir / "out2", 2, setup);
        ExpectSameRun(one, two);
        EXPECT_EQ(CountOf(two.Log, "failure"), 0);
        ASSERT_EQ(two.Files.count("large.txt"), 1u);
        // Index 15 is 1 + 40/3 + 1: the directory at 0, f0 to f13 at 1 to 14, then the large item.
        EXPECT_EQ(two.Files.at("large.txt"), items[1 + 40 / 3 + 1].Data);
        EXPECT_EQ(two.Files.at("sub/f0.txt"), Text(0, 200));
        EXPECT_EQ(two.Files.size(), 40u + 3u);  // the files, the large one, the empty one and sub
    }
}

TEST(ExtractPrefetch, AnItemBeyondTheWindowIsDecodedInItsTurnAmongPrefetchedOnes) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    std::vector<TTestItem> items = ManyItems(caZLIB, 1, -1, "", 12);
    // Placed at index 5, after the directory and f0 to f3; it is 1000 bytes larger than
    // kLargestItem.
    items.insert(items.begin() + 5, Item("huge.bin", Text(77, TExtractPrefetch::kLargestItem + 1000), caZLIB, 1, -1, ""));
    WriteNativeArchive(archive, items);
    const TRun one = Extract(archive, dir / "out1", 1);
    const TRun two = Extract(archive, dir / "out2", 2);
    ExpectSameRun(one, two);
    EXPECT_EQ(two.Files.at("huge.bin"), items[5].Data);
}

TEST(ExtractPrefetch, AnotherPasswordInTheMiddleIsAskedForInItsTurn) {
    // Items under "first", three under "second" in the middle, then "first" again: the items decoded ahead
    // with the wrong password are decoded again in their turn, after the question.
    std::vector<TTestItem> items = ManyItems(caZLIB, 6, caRijndael_256, "first", 20);
    // With 20 items the large one is inserted after f6, so indexes 8 to 10 are large.txt, f7.txt
    // and f8.txt.
    for (int i = 8; i < 11; ++i) items[size_t(i)].Password = "second";
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    WriteNativeArchive(archive, items);
    struct Answer {
        bool Give;  // give "second" at the first question, or skip every one
    };
    for (const Answer a : {Answer{true}, Answer{false}}) {
        SCOPED_TRACE(a.Give ? "second given" : "skipped");
        auto setup = [a](TDidoZovuvora& e, std::vector<std::string>& log) {
            e.SetPassword("first");
            // The log line names the password held, so the order of the questions and of the
            // answers is part of what both runs must share.
            e.OnPassword = [a, &log](TBaseArchiver&, const std::string& name, std::string& password, bool& skip) {
                log.push_back("password " + name + " had " + password);
                // Each answer switches to the other password: "first" is swapped for "second" at
                // the middle items, and "second" for "first" when the items of "first" come again,
                // which asks a second time.
                if (a.Give && password == "first") password = "second";
                else if (a.Give && password == "second") password = "first";
                else skip = true;
            };
        };
        const TRun one = Extract(archive, dir / "out1", 1, setup);
        const TRun two = Extract(archive, dir / "out2", 2, setup);
        ExpectSameRun(one, two);
        EXPECT_GT(CountOf(two.Log, "password"), 0);
        if (a.Give) {
            // Every item is extracted, the directory included, so the count of entries matches the
            // count of items.
            EXPECT_EQ(two.Files.size(), items.size());
        } else {
            // items[8] is large.txt, under "second" and skipped; items[12] is f10.txt, under
            // "first" again after the middle.
            EXPECT_EQ(two.Files.count(items[8].Name), 0u);
            EXPECT_EQ(two.Files.count(items[12].Name), 1u);
        }
    }
}

TEST(ExtractPrefetch, ACancelInTheMiddleStopsAtTheSameItemAndLeavesNoTemporaryFile) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    const std::vector<TTestItem> items = ManyItems(caBZIP, 1, -1, "", 30);
    WriteNativeArchive(archive, items);
    struct Where {
        std::string Name;
        TDZVProgressPhase Phase;
        int Nth;  // the nth such event of the item
    };
    // Cancels at the start of f7, at its first process event, inside the large item at its second
    // process event, and at the end of f20.
    const Where cases[] = {{"f7.txt", ppStart, 1}, {"f7.txt", ppProcess, 1}, {"large.txt", ppProcess, 2},
                           {"f20.txt", ppEnd, 1}};
    for (const Where& w : cases) {
        SCOPED_TRACE(w.Name + " phase " + std::to_string(int(w.Phase)));
        auto setup = [&w](TDidoZovuvora& e, std::vector<std::string>& log) {
            // Each run gets its own counter starting from zero, shared by every copy of the
            // handler the engine keeps.
            auto seen = std::make_shared<int>(0);
            e.OnFileProgress = [&w, &log, seen](TBaseArchiver&, const std::string& name, double progress,
                                                TDZVProcessOperation, TDZVProgressPhase phase, bool& cancel) {
                log.push_back("file " + name + " " + std::to_string(progress) + " " + std::to_string(int(phase)));
                if (name == w.Name && phase == w.Phase && ++*seen == w.Nth) cancel = true;
            };
        };
        const TRun one = Extract(archive, dir / "out1", 1, setup);
        const TRun two = Extract(archive, dir / "out2", 2, setup);
        ExpectSameRun(one, two);
        // Fewer entries than items shows that each cancel stopped the run before its end.
        EXPECT_LT(two.Files.size(), items.size());
        for (const auto& [name, data] : two.Files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST(ExtractPrefetch, ADamagedItemAmongGoodOnesIsReportedAsWithOneThread) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    const std::vector<TTestItem> items = ManyItems(caPPM, 2, caRijndael_128, "pw", 24);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "damaged kept" : "damaged reported");
        // Written again on each pass, because the byte flips below damage the file the pass before
        // left.
        const TWrittenArchive written = WriteNativeArchive(archive, items);
        // A byte inside the data of two items: a small one and the large one (in its second block).
        FlipByte(archive, written.DataOffsets[6] + written.DataSizes[6] - 20);
        FlipByte(archive, written.DataOffsets[10] + written.DataSizes[10] - 20);
        auto setup = [keep](TDidoZovuvora& e, std::vector<std::string>&) {
            e.SetPassword("pw");
            e.SetExtractCorruptedFiles(keep);
        };
        const TRun one = Extract(archive, dir / "out1", 1, setup);
        const TRun two = Extract(archive, dir / "out2", 2, setup);
        ExpectSameRun(one, two);
        // Kept damaged items bring no failure and f5.txt is written; otherwise both items fail and
        // f5.txt is absent.
        EXPECT_EQ(CountOf(two.Log, "failure"), keep ? 0 : 2);
        EXPECT_EQ(two.Files.count(items[6].Name), keep ? 1u : 0u);
        // items[7] is f6.txt, right after the damaged item, and it comes out whole.
        EXPECT_EQ(two.Files.at(items[7].Name), items[7].Data);
    }
}

TEST(ExtractPrefetch, APasswordGivenAtTheFirstQuestionOpensTheItemsAfterIt) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    std::vector<TTestItem> items = ManyItems(caBZIP, 3, caTwofish_128, "asked", 16);
    // A clear item comes first, so the question arrives at the first encrypted item after it.
    items.insert(items.begin() + 1, Item("clear.txt", Text(5, 3000), caBZIP, 3, -1, ""));
    WriteNativeArchive(archive, items);
    auto setup = [](TDidoZovuvora& e, std::vector<std::string>& log) {
        e.OnPassword = [&log](TBaseArchiver&, const std::string& name, std::string& password, bool&) {
            log.push_back("password " + name);
            password = "asked";
        };
    };
    const TRun one = Extract(archive, dir / "out1", 1, setup);
    const TRun two = Extract(archive, dir / "out2", 2, setup);
    ExpectSameRun(one, two);
    // Only one question: the password given there serves each encrypted item after it.
    EXPECT_EQ(CountOf(two.Log, "password"), 1);
    EXPECT_EQ(two.Files.size(), items.size());
}

namespace {

// Items of several modes and times (the workers set both on the files they write ahead), some in a directory.
std::vector<TTestItem> StampedItems(int count) {
    std::vector<TTestItem> items = ManyItems(caZLIB, 1, -1, "", count);
    for (size_t i = 0; i < items.size(); ++i) {
        // Directory entries, whose names end in a slash, keep their attributes and time.
        if (items[i].Name.back() == '/') continue;
        static const uint32_t modes[] = {0100644u, 0100755u, 0100640u, 0100600u};
        // The Unix file type and permissions sit in the upper 16 bits of the attributes; 0100000
        // marks a regular file, and the four modes take turns by index.
        items[i].Attributes = kAttrArchive | (modes[i % 4] << 16);
        // In the DOS time, 0x21 adds one to the two-second field (bits 0 to 4) and one to the
        // minute field (bits 5 to 10); i = 3 adds 0x63, three minutes and six seconds.
        items[i].DosDateTime = kTestDosDate + uint32_t(i) * 0x21;  // other minutes and seconds
    }
    return items;
}

// Sets up a run whose target exists before it starts (the workers then write files from the first item on),
// with flushing on or off, older copies of the given files in it, and the overwrite mode.
std::function<void(TDidoZovuvora&, std::vector<std::string>&)> Target(const std::string& out, bool flush,
                                                                      std::vector<std::string> existing = {},
                                                                      TDZVOverwriteMode overwrite = omAlways) {
    return [=](TDidoZovuvora& e, std::vector<std::string>&) {
        std::filesystem::create_directories(out);
        for (const std::string& name : existing) {
            std::filesystem::create_directories(std::filesystem::path(out + "/" + name).parent_path());
            std::ofstream(out + "/" + name, std::ios::binary) << "older copy of " + name;
            // A fixed time, so an older copy that survives has the same stamp in both runs.
            const struct timespec older[2] = {{1000000000, 0}, {1000000000, 0}};  // the same in every run
            ::utimensat(AT_FDCWD, (out + "/" + name).c_str(), older, 0);
        }
        e.Options().SetFlushBuffers(flush);
        e.Options().SetOverwriteMode(overwrite);
    };
}

using TSetup = std::function<void(TDidoZovuvora&, std::vector<std::string>&)>;

struct TOneAndTwo {
    TRun One, Two;
    uint64_t WorkerWritesWithOne = 0;  // writes the plan saw on other threads during the run of one thread
};

// Extracts archive into dir/out1 with one thread, then into dir/out2 with two, under plan (which also tells
// whether the workers wrote); setupFor(out) sets up the run into out. Expects files written ahead and the
// same events and files from both runs.
TOneAndTwo ExtractWithOneAndTwoThreads(const TTestDir& dir, const std::string& archive, TSizeFaultPlan& plan,
                                       const std::function<TSetup(const std::string& out)>& setupFor) {
    TOneAndTwo runs;
    // One plan serves both runs and its counts add up, so the writes on other threads are read
    // right after the one-thread run, when only that run can have made them.
    for (uint32_t threads : {1u, 2u}) {
        const std::string out = dir / ("out" + std::to_string(threads));
        const TSetup setup = setupFor(out);
        // The plan is active only during the run; the scope ends with each pass of the loop.
        TFaultScope scope(plan);
        (threads == 1 ? runs.One : runs.Two) = Extract(archive, out, threads, setup);
        if (threads == 1) runs.WorkerWritesWithOne = plan.OtherThreadWrites();
    }
    // The count includes both runs; with none from the first, any count here comes from the
    // two-thread run.
    EXPECT_GT(plan.OtherThreadWrites(), 0u) << "no file was written ahead";
    ExpectSameRun(runs.One, runs.Two);
    return runs;
}

}  // namespace

TEST(ExtractPrefetch, FilesWrittenAheadByTheWorkersAreThoseOfOneThread) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    const std::vector<TTestItem> items = StampedItems(40);
    WriteNativeArchive(archive, items);
    struct Case {
        bool Flush;
        bool Existing;  // older copies of some files are replaced
        const char* Cancel;  // the item at whose first block the run is cancelled, or nullptr
    };
    const Case cases[] = {{false, false, nullptr}, {true, false, nullptr}, {false, true, nullptr},
                          {true, true, nullptr},   {false, false, "f22.txt"}, {true, true, "f22.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flush " << c.Flush << " existing " << c.Existing << " cancel "
                                          << (c.Cancel ? c.Cancel : "-"));
        std::vector<std::string> existing;
        if (c.Existing) existing = {"f1.txt", "sub/f3.txt", "f20.txt", "large.txt"};
        // No sizes are given, so no write fails and the plan only counts.
        TSizeFaultPlan counting({});  // fails nothing: tells whether the workers wrote
        const std::string cancelAt = c.Cancel ? c.Cancel : "";
        const TOneAndTwo runs = ExtractWithOneAndTwoThreads(dir, archive, counting, [&](const std::string& out) {
            // The target and the item name are captured by value, because the setup returned here
            // is kept and called after this lambda returns.
            return [target = Target(out, c.Flush, existing), cancelAt](TDidoZovuvora& e, std::vector<std::string>& log) {
                target(e, log);
                if (cancelAt.empty()) return;
                // Replaces the logging progress handler of Extract; the lines are formatted as in
                // the cancel test above, the same in both runs.
                e.OnFileProgress = [&log, cancelAt](TBaseArchiver&, const std::string& name, double progress,
                                                    TDZVProcessOperation, TDZVProgressPhase phase, bool& cancel) {
                    log.push_back("file " + name + " " + std::to_string(progress) + " " + std::to_string(int(phase)));
                    // Cancels at the first process event of that item, since the run stops there.
                    if (name == cancelAt && phase == ppProcess) cancel = true;
                };
            };
        });
        // With one thread no write happens off the calling thread.
        EXPECT_EQ(runs.WorkerWritesWithOne, 0u);
        const TRun& two = runs.Two;
        EXPECT_EQ(CountOf(two.Log, "failure"), 0);
        for (const auto& [name, data] : two.Files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (c.Cancel) {
            EXPECT_EQ(two.Files.count(c.Cancel), 0u);
            // f30.txt comes after f22.txt in the archive, so the cancel keeps it out.
            EXPECT_EQ(two.Files.count("f30.txt"), 0u);
        } else {
            // items[22] is f20.txt: with 40 items the large one sits at 15, and f20 at 1 + 20 + 1.
            EXPECT_EQ(two.Files.at("f20.txt"), items[22].Data);
            // f3 is in sub because 3 % 3 is 0, and 200 + 3 * 997 = 3191 is below 20000, so no
            // modulo applies.
            EXPECT_EQ(two.Files.at("sub/f3.txt"), Text(3, 200 + 3 * 997));
        }
    }
}

TEST(ExtractPrefetch, AWriteThatFailsOnAWorkerFailsTheItemInItsTurnAndKeepsTheOlderCopy) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    const std::vector<TTestItem> items = StampedItems(30);
    WriteNativeArchive(archive, items);
    // f4 and f17 fall short (a full disk), and the second block of the large item.
    const std::vector<size_t> sizes = {200 + 4 * 997, 200 + 17 * 997, 100000};
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "not flushed");
        TSizeFaultPlan plan(sizes);
        const TOneAndTwo runs = ExtractWithOneAndTwoThreads(
            dir, archive, plan, [&](const std::string& out) { return Target(out, flush, {"f4.txt", "f5.txt"}); });
        const TRun& two = runs.Two;
        // Three failures: f4.txt, f17.txt and large.txt.
        EXPECT_EQ(CountOf(two.Log, "failure"), 3);
        // f4.txt fails and keeps its older copy; f5.txt also had one, and it is replaced in full.
        EXPECT_EQ(two.Files.at("f4.txt"), "older copy of f4.txt");
        EXPECT_EQ(two.Files.at("f5.txt"), Text(5, 200 + 5 * 997));
        // f17.txt and large.txt had no older copy, so nothing is left in their place.
        EXPECT_EQ(two.Files.count("f17.txt"), 0u);
        EXPECT_EQ(two.Files.count("large.txt"), 0u);
        for (const auto& [name, data] : two.Files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

TEST(ExtractPrefetch, DeclinedOverwritesKeepTheOlderCopiesAsWithOneThread) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    const std::vector<TTestItem> items = StampedItems(30);
    WriteNativeArchive(archive, items);
    // The names with a "1" (f1, f10, sub/f12, f11) are declined, and f2 and f25 are replaced.
    const std::vector<std::string> existing = {"f1.txt", "f2.txt", "f10.txt", "sub/f12.txt", "f11.txt", "f25.txt"};
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "not flushed");
        TSizeFaultPlan counting({});
        const TOneAndTwo runs = ExtractWithOneAndTwoThreads(dir, archive, counting, [&](const std::string& out) {
            return [target = Target(out, flush, existing, omPrompt)](TDidoZovuvora& e, std::vector<std::string>& log) {
                target(e, log);
                // Names with a "1" are kept, the others replaced.
                e.OnConfirmOverwrite = [&log](TBaseArchiver&, const std::string& source, std::string& dest,
                                              bool& confirm) {
                    // Drops the part of the path up to "outN/", so ".../out2/f1.txt" logs as
                    // "f1.txt" and both runs log the same line.
                    log.push_back("overwrite " + source + " -> " + dest.substr(dest.rfind("out") + 5));
                    // Confirms only when the name has no "1" in it.
                    confirm = source.find('1') == std::string::npos;
                };
            };
        });
        const TRun& two = runs.Two;
        // One question for each file that was already there.
        EXPECT_EQ(CountOf(two.Log, "overwrite"), int(existing.size()));
        EXPECT_EQ(two.Files.at("f1.txt"), "older copy of f1.txt");
        EXPECT_EQ(two.Files.at("sub/f12.txt"), "older copy of sub/f12.txt");
        EXPECT_EQ(two.Files.at("f2.txt"), Text(2, 200 + 2 * 997));
        // Here the modulo matters: 25 * 997 = 24925, which is 4925 modulo 20000, so 5125 bytes.
        EXPECT_EQ(two.Files.at("f25.txt"), Text(25, 200 + 25 * 997 % 20000));
    }
}

TEST(ExtractPrefetch, ATargetBelowALinkedDirectoryGetsNothingFromTheWorkers) {
    TTestDir dir;
    const std::string archive = dir / "a.kvx";
    std::vector<TTestItem> items = StampedItems(24);
    // The first item is the sub/ directory, so the setup can put a link in its place.
    items.erase(items.begin());  // no directory item: "sub" is the link below
    WriteNativeArchive(archive, items);
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "not flushed");
        TSizeFaultPlan counting({});
        // Each run's link leads to a directory of its own beside its target.
        auto elsewhereOf = [](const std::string& out) { return out + "-elsewhere"; };
        const TOneAndTwo runs = ExtractWithOneAndTwoThreads(dir, archive, counting, [&](const std::string& out) {
            const std::string elsewhere = elsewhereOf(out);
            // Cleared for each run, so the check below sees only what that run put there.
            std::filesystem::remove_all(elsewhere);
            std::filesystem::create_directories(elsewhere);
            return [target = Target(out, flush), out, elsewhere](TDidoZovuvora& e, std::vector<std::string>& log) {
                target(e, log);
                // Made after the target above exists, so out/sub leads to the other directory.
                std::filesystem::create_directory_symlink(elsewhere, out + "/sub");
            };
        });
        // Both runs are checked, the one-thread run included.
        for (const char* out : {"out1", "out2"})
            EXPECT_TRUE(std::filesystem::is_empty(elsewhereOf(dir / out))) << "a file went through the link";
        // Of 24 items, those with i = 0, 3, ..., 21 go in sub, eight in all, and each fails.
        EXPECT_EQ(CountOf(runs.Two.Log, "failure"), 8);  // sub/f0, f3, ... f21
        EXPECT_EQ(runs.Two.Files.at("f1.txt"), Text(1, 200 + 997));
    }
}
