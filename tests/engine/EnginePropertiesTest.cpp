/*
 * Checks the engine's values after construction and the rules its setters keep: compression mode
 * and level stay in step, the method code follows the mode and the algorithm, the version string
 * ignores the decimal separator of any locale, and spanning mode cannot change while the archive
 * is open. It also checks that settings are copied in, that MakeTempFileName creates files, and
 * how TEventDispatch answers when there are no handlers, when only an observer is set, and when
 * handlers are set.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

#include "engine/EngineFixture.h"
#include "engine/EventDispatch.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFiles.h"

using namespace sorvel;
using namespace sorvel::test;

TEST(EngineProperties, ValuesAfterConstruction) {
    TDidoZovuvora e;
    EXPECT_FALSE(e.Active());
    EXPECT_FALSE(e.ExtractCorruptedFiles());
    EXPECT_EQ(e.CompressionLevel(), clFastest);
    EXPECT_EQ(e.CompressionMode(), 1);
    EXPECT_EQ(e.CompressionAlgorithm(), caZLIB);
    EXPECT_EQ(e.CryptoAlgorithm(), caRijndael_128);
    EXPECT_EQ(e.MethodCode(), 254);
    EXPECT_EQ(e.Zip64Mode(), zmAuto);
    EXPECT_EQ(e.SpanningMode(), smNone);
    EXPECT_TRUE(e.SpanningOptions().AdvancedNaming());
    EXPECT_EQ(e.SpanningOptions().FirstVolumeSize(), 0);
    EXPECT_EQ(e.SpanningOptions().VolumeSize(), vsAutoDetect);
    EXPECT_EQ(e.SpanningOptions().CustomVolumeSize(), 0);
    EXPECT_EQ(e.Options().SearchAttr(), 10431);
    EXPECT_TRUE(e.Options().OEMFileNames());
    EXPECT_TRUE(e.Password().empty() && e.FileName().empty() && e.BaseDir().empty() && e.TempDir().empty() &&
                e.SFXStub().empty());
    EXPECT_TRUE(e.FileMasks().empty() && e.ExclusionMasks().empty() && e.NoCompressionMasks().empty());
    EXPECT_FALSE(e.InMemory());
    EXPECT_EQ(e.UpdateCount(), 0);
    EXPECT_EQ(e.ArchiveComment(), "");
}

// Mode 4 gives clNormal. The invalid mode 10 raises native error 5 and leaves both the mode and
// the level as they were.
TEST(EngineProperties, CompressionModeAndLevelAgreeAndAnInvalidModeChangesNothing) {
    TDidoZovuvora e;
    e.SetCompressionMode(4);
    EXPECT_EQ(e.CompressionLevel(), clNormal);
    try {
        e.SetCompressionMode(10);
        ADD_FAILURE();
    } catch (const EDZVException& x) {
        EXPECT_EQ(x.NativeError(), 5);
        EXPECT_STREQ(x.what(), "Invalid compression mode. Mode must be in [0-9] range - Native error: 00005");
    }
    EXPECT_EQ(e.CompressionMode(), 4);
    EXPECT_EQ(e.CompressionLevel(), clNormal);

    const struct {
        uint8_t mode;
        TDZVCompressionLevel level;
    } modes[] = {{0, clNone}, {1, clFastest}, {3, clFastest}, {5, clNormal}, {6, clNormal}, {7, clMax}, {9, clMax}};
    for (auto c : modes) {
        e.SetCompressionMode(c.mode);
        EXPECT_EQ(e.CompressionLevel(), c.level) << int(c.mode);
    }
    const struct {
        TDZVCompressionLevel level;
        uint8_t mode;
    } levels[] = {{clNone, 0}, {clFastest, 1}, {clNormal, 6}, {clMax, 9}};
    for (auto c : levels) {
        e.SetCompressionLevel(c.level);
        EXPECT_EQ(e.CompressionMode(), c.mode);
    }
}

// With a non-zero mode, PPM gives 252, BZIP 253 and ZLIB 254. Mode 0 gives 255 whatever the
// algorithm. clMax sets mode 9 again, so ZLIB returns to 254.
TEST(EngineProperties, MethodCodeFollowsModeAndAlgorithm) {
    TDidoZovuvora e;
    e.SetCompressionAlgorithm(caPPM);
    e.SetCompressionMode(6);
    EXPECT_EQ(e.MethodCode(), 252);
    e.SetCompressionAlgorithm(caBZIP);
    EXPECT_EQ(e.MethodCode(), 253);
    e.SetCompressionMode(0);
    EXPECT_EQ(e.MethodCode(), 255);
    e.SetCompressionAlgorithm(caPPM);
    EXPECT_EQ(e.MethodCode(), 255);
    e.SetCompressionLevel(clMax);
    e.SetCompressionAlgorithm(caZLIB);
    EXPECT_EQ(e.MethodCode(), 254);
}

namespace {
// A numpunct facet whose decimal point is a comma, used to build a C++ locale without needing
// installed locale data.
struct TCommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// A locale whose decimal separator is a comma, compiled into a private directory when the system has
// none installed. Empty when none can be had.
std::string CommaLocale(const TTestDir& dir) {
    // A successful setlocale changes the process-wide C locale for numbers, which the test undoes
    // at its end.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) return name;
    // As a fallback, compiles a German locale into the test directory with localedef and points
    // the C library at it through LOCPATH.
    std::string command = "localedef -i de_DE -f UTF-8 '" + dir.Path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    ::setenv("LOCPATH", dir.Path().c_str(), 1);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return "de_DE.UTF-8";
    ::unsetenv("LOCPATH");
    return "";
}
}  // namespace

TEST(EngineProperties, CurrentVersionIgnoresADecimalComma) {
    TDidoZovuvora e;
    e.SetCurrentVersion("9.99");
    // SetCurrentVersion does not change what CurrentVersion reports, and the reported string ends
    // in a space.
    EXPECT_EQ(e.CurrentVersion(), "2.51 ");

    // Sets the global C++ locale to the comma facet and restores the previous one straight after
    // the check.
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TCommaDecimal));
    EXPECT_EQ(e.CurrentVersion(), "2.51 ");
    std::locale::global(saved);

    TTestDir dir;
    std::string name = CommaLocale(dir);
    if (name.empty()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(e.CurrentVersion(), "2.51 ");
    // Resets LC_NUMERIC and LOCPATH so that later tests run in the "C" locale.
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
}

// Spanning mode can change while no archive is open. Once OpenArchive has run, the setter raises
// EDZVPlainError and the mode keeps its old value.
TEST(EngineProperties, SpanningModeCannotChangeWhileOpen) {
    TTestDir dir;
    TDidoZovuvora e;
    e.SetSpanningMode(smSplitting);
    EXPECT_EQ(e.SpanningMode(), smSplitting);
    e.SetSpanningMode(smNone);
    e.SetFileName(dir / "s.kvx");
    e.OpenArchive();
    try {
        e.SetSpanningMode(smSplitting);
        ADD_FAILURE();
    } catch (const EDZVPlainError& x) {
        EXPECT_STREQ(x.what(), "Cannot set spanning mode on open archive");
    }
    EXPECT_EQ(e.SpanningMode(), smNone);
}

// Options, masks and spanning options are copied, so changing the caller's objects afterwards does
// not reach the engine.
TEST(EngineProperties, OwnedSettingsAreCopiedIn) {
    TDidoZovuvora e;
    TDZVOptions options;
    options.SetShareMode(smShareExclusive);
    e.SetOptions(options);
    options.SetShareMode(smShareDenyRead);
    EXPECT_EQ(e.Options().ShareMode(), smShareExclusive);
    std::vector<std::string> masks = {"*.txt"};
    e.SetFileMasks(masks);
    masks.push_back("*.doc");
    EXPECT_EQ(e.FileMasks().size(), 1u);
    TDZVSpanningOptions spanning;
    spanning.SetCustomVolumeSize(1000);
    e.SetSpanningOptions(spanning);
    // A custom volume size of 1000 reads back as 65536.
    EXPECT_EQ(e.SpanningOptions().CustomVolumeSize(), 65536);
}

namespace {
// Opens the engine's internal surface to the tests.
class TProbeEngine : public TDidoZovuvora {
public:
    using TBaseArchiver::MakeTempFileName;
};
}  // namespace

// Each call creates a new, empty file whose name starts with "DZ" in TempDir. With TempDir empty
// the system temp directory is used, and that file is deleted by hand because it lies outside the
// test directory.
TEST(EngineProperties, MakeTempFileNameCreatesAnEmptyDzFileInTempDir) {
    TTestDir dir;
    TProbeEngine e;
    e.SetTempDir(dir.Path());
    std::string a = e.MakeTempFileName();
    std::string b = e.MakeTempFileName();
    EXPECT_NE(a, b);
    EXPECT_EQ(ExtractFilePath(a), dir.Path() + "/");
    EXPECT_EQ(ExtractFileName(a).substr(0, 2), "DZ");
    EXPECT_EQ(FileSize(a), 0);
    e.SetTempDir("");
    std::string c = e.MakeTempFileName();
    EXPECT_EQ(ExcludeTrailingPathDelimiter(ExtractFilePath(c)), SystemTempDir());
    DeleteFile(c);
}

TEST(EngineProperties, EventsWithoutHandlersGiveTheHarmlessAnswer) {
    TDidoZovuvora e;
    TEventDispatch events(e);  // the default observer, and no prompt
    // Each event has a default answer without handlers: progress continues, overwrite is refused,
    // processing is confirmed, no password is given, failure 19/9 aborts, and StoreFile leaves the
    // name as it was.
    EXPECT_TRUE(events.OverallProgress(50, poAdd, ppProcess));
    std::string dest = "d.txt";
    EXPECT_FALSE(events.ConfirmOverwrite("s.txt", dest));
    EXPECT_TRUE(events.ConfirmProcessFile("f", poDelete));
    std::string password;
    EXPECT_FALSE(events.Password("f", password));
    EXPECT_EQ(events.ProcessFileFailure("f", poAdd, 19, 9, "m"), fxaAbort);
    // An item left out for a reason of its own (an unreadable file, say) is not worth stopping for.
    EXPECT_EQ(events.ProcessFileFailure("f", poAdd, 33, 12, "m"), fxaIgnore);
    std::string name = "a/b.txt";
    uint32_t attr = 0x20;
    std::string comment;
    events.StoreFile(name, attr, comment);
    EXPECT_EQ(name, "a/b.txt");
}

// An observer answers only events with no handler set. Once a handler exists it takes the event,
// which is why Asked stays at 2 after the handlers are added. Backslashes from the observer come
// back as slashes: "seen\\b.txt" becomes "seen/b.txt".
TEST(EngineProperties, EventsGoToTheHandlersFirstThenToTheObserver) {
    struct TObserver : IArchiveObserver {
        int Asked = 0;
        bool OverallProgress(TBaseArchiver&, double, TDZVProcessOperation, TDZVProgressPhase) override {
            ++Asked;
            return false;
        }
        TDZVAction ProcessFileFailure(TBaseArchiver&, const std::string&, TDZVProcessOperation, int, int,
                                      const std::string&) override {
            ++Asked;
            return fxaIgnore;
        }
        void StoreFile(TBaseArchiver&, std::string& n, uint32_t&, std::string&) override { n = "seen\\" + n; }
    };
    TDidoZovuvora e;
    TEventDispatch events(e);
    auto observer = std::make_shared<TObserver>();
    events.SetObserver(observer);
    EXPECT_FALSE(events.OverallProgress(50, poAdd, ppProcess));
    EXPECT_EQ(events.ProcessFileFailure("f", poAdd, 19, 9, "m"), fxaIgnore);
    std::string name = "b.txt";
    uint32_t attr = 0x20;
    std::string comment;
    events.StoreFile(name, attr, comment);
    EXPECT_EQ(name, "seen/b.txt");
    EXPECT_EQ(observer->Asked, 2);

    // The dispatch returns false when the handler sets the cancel flag, and this handler sets it
    // only for 100, poExtract and ppEnd.
    e.OnOverallProgress = [](TBaseArchiver&, double p, TDZVProcessOperation op, TDZVProgressPhase ph, bool& c) {
        c = p == 100 && op == poExtract && ph == ppEnd;
    };
    EXPECT_FALSE(events.OverallProgress(100, poExtract, ppEnd));
    EXPECT_TRUE(events.OverallProgress(50, poExtract, ppProcess));
    std::string seen;
    e.OnFileProgress = [&](TBaseArchiver&, const std::string& n, double, TDZVProcessOperation, TDZVProgressPhase,
                           bool&) { seen = n; };
    EXPECT_TRUE(events.FileProgress("dir/file.txt", 0, poAdd, ppStart));
    // The file name reaches the handler with the platform's PathDelim in place of "/".
    EXPECT_EQ(seen, std::string("dir") + PathDelim + "file.txt");
    e.OnProcessFileFailure = [](TBaseArchiver&, const std::string&, TDZVProcessOperation, int native, int code,
                                const std::string&, TDZVAction& a) {
        EXPECT_EQ(a, fxaIgnore);  // preset before the handler
        a = native == 33 && code == 12 ? fxaRetry : fxaAbort;
    };
    EXPECT_EQ(events.ProcessFileFailure("f", poAdd, 33, 12, "m"), fxaRetry);
    e.OnStoreFile = [](TBaseArchiver&, std::string& n, uint32_t& a, std::string& c) {
        n = "renamed\\x.txt";
        a = 0x21;
        c = "note";
    };
    name = "a/b.txt";
    events.StoreFile(name, attr, comment);
    EXPECT_EQ(name, "renamed/x.txt");
    EXPECT_EQ(attr, 0x21u);
    EXPECT_EQ(comment, "note");
    EXPECT_EQ(observer->Asked, 2);  // every event had its handler
}
