// create: the New Archive sequence of the desktop program (tag, password check entry) followed by Add,
// all in one update so that the archive, split or not, is written once.
#include <exception>
#include <optional>
#include <string>

#include "cli/AddingFiles.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "cli/PasswordSource.h"
#include "cli/Session.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TextCase.h"

namespace sorvel::cli {

namespace {

struct TSplitSettings {
    bool Split = false;
    int64_t VolumeSize = 0;
    int64_t FirstVolumeSize = 0;
    bool AdvancedNaming = true;
};

TSplitSettings ReadSplitSettings(const TCliOptions& options) {
    TSplitSettings s;
    const bool zip = IsZipFormat(options);
    s.AdvancedNaming = options.Naming ? ParseAdvancedNaming(*options.Naming) : !zip;
    if (options.Split) {
        if (zip && AsciiLowerCase(ExtractFileExt(options.Archive)) != ".zip")
            throw UsageError("--split of a ZIP archive needs a name ending in .zip (its volumes are named after it: "
                             "name.z01, name.z02, ..., name.zip)");
        s.Split = true;
        s.VolumeSize = ParseVolumeSize(*options.Split, "--split");
    }
    if (options.FirstVolume) {
        if (!options.Split) throw UsageError("--first-volume needs --split");
        s.FirstVolumeSize = ParseVolumeSize(*options.FirstVolume, "--first-volume");
    }
    return s;
}

// A creation that matched nothing: it is given up, and closing removes the files it wrote.
struct TNothingFound {};

}  // namespace

TExitCode RunCreate(TSession& Session) {
    const TCliOptions& options = Session.Options();
    const TAddSettings settings = ReadAddSettings(options);
    const TSplitSettings split = ReadSplitSettings(options);
    // As other archivers do: a forgotten path is a mistake, not a wish for an empty archive.
    if (options.Paths.empty() && !options.Empty)
        throw UsageError("create needs the paths or masks of the files to add (--empty makes an archive without "
                         "items)");
    if (!options.Paths.empty() && options.Empty) throw UsageError("--empty takes no paths");
    if (options.Sfx && !FileExists(*options.Sfx)) throw UsageError("--sfx: no file \"" + *options.Sfx + "\"");
    // A split self-extractor is found again only through its first volume, whose name must end in .exe:
    // the middle volumes are named after it.
    if (options.Sfx && split.Split && AsciiLowerCase(ExtractFileExt(options.Archive)) != ".exe")
        throw UsageError("--sfx with --split needs an archive name ending in .exe (the self-extracting first volume)");

    TCliArchiver engine;
    Session.Prepare(engine);
    engine.SetFileName(options.Archive);
    engine.SetCompressionAlgorithm(settings.Method.value_or(caZLIB));
    engine.SetCryptoAlgorithm(settings.Encryption.value_or(caRijndael_256));
    engine.SetCompressionMode(settings.Mode);
    engine.SetZip64Mode(settings.Zip64);
    if (options.Sfx) engine.SetSFXStub(*options.Sfx);
    if (split.Split) {
        engine.SetSpanningMode(smSplitting);
        TDZVSpanningOptions& spanning = engine.SpanningOptions();
        spanning.SetVolumeSize(vsCustom);
        spanning.SetCustomVolumeSize(split.VolumeSize);
        spanning.SetFirstVolumeSize(split.FirstVolumeSize);
        spanning.SetAdvancedNaming(split.AdvancedNaming);
    }
    // The first volume of a split archive would be replaced as silently as the archive itself.
    for (const std::string& name : {options.Archive, engine.BuildVolumeName(options.Archive, 0)}) {
        if (DirectoryExists(name)) throw UsageError("\"" + name + "\" is a directory");
        if (!options.Force && FileFactsOf(name, false).Exists)
            throw UsageError("\"" + name + "\" exists already (--force replaces it)");
    }

    // Asked before anything is written: a refusal leaves no file behind. A ZIP archive needs no password:
    // without one its items are simply not encrypted.
    const bool zip = IsZipFormat(options);
    if (engine.CryptoAlgorithm() == caXChaCha20 && (zip || options.NoPassword))
        throw UsageError(std::string("-e xchacha20: the protected mode is one of native (.kvx) archives and needs a "
                                     "password; ") + (zip ? "a ZIP archive uses AES-256" : "not with --no-password"));
    engine.SetPassword(NewArchivePassword(options, Session.Interactive()));
    // The archive and its volumes get their names only when complete; an existing one is replaced (the name,
    // never what a link there points at) only on request.
    engine.SetReplaceExisting(options.Force);

    // The whole creation is one run: what the search found wrong, and what its commit did.
    TRunResult result;
    try {
        const auto fill = [&]() {
            TRunResult added;
            // An archive of nothing is no backup of anything: the update is dropped and none is left behind.
            if (!options.Paths.empty() && AddPaths(Session, engine, settings, added) == 0) throw TNothingFound();
        };
        engine.RecordRun(result, [&] {
            if (zip)
                CreateZipArchive(engine, fill);
            else
                CreateTaggedArchive(engine, fill, KeyCostOf(options));
        });
    } catch (const TNothingFound&) {
        Session.ReportProblems(result);
        engine.AbandonNewArchive();
        engine.CloseArchive();
        Session.Message("no files matched; no archive was written");
        return ecItemsFailed;
    } catch (const std::exception& e) {
        if (!engine.Active()) throw ECliError(ecCannotOpen, PlainMessage(e));
        engine.AbandonNewArchive();
        engine.CloseArchive();
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    if (result.Aborted) {
        Session.ReportProblems(result);
        engine.AbandonNewArchive();
        engine.CloseArchive();
        Session.Message("nothing was written");
        return ecItemsFailed;
    }
    engine.CloseArchive();
    return Session.ReportProblems(result);
}

}  // namespace sorvel::cli
