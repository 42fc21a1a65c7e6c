// info: what kind of archive it is, its tag, its items and sizes, and its volumes.
#include <iostream>

#include "cli/ArchiveOpening.h"
#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/ItemText.h"
#include "cli/JsonOutput.h"
#include "cli/Session.h"
#include "engine/SplitVolumes.h"
#include "engine/VisibleName.h"

namespace sorvel::cli {

namespace {

void PrintSummary(const TArchiveSummary& s) {
    // The file names are the user's or the directory's: shown like every name from outside.
    std::cout << "Archive:        " << VisibleName(s.Archive) << "\n"
              << "Flavour:        " << s.Flavour << "\n";
    if (s.Tagged)
        std::cout << "Tag:            " << s.Tag.Product << " " << TerminalText(s.Tag.Version) << ", compression "
                  << TerminalText(s.Tag.CompressionName) << ", encryption " << TerminalText(s.Tag.EncryptionName)
                  << "\n";
    else
        std::cout << "Tag:            none\n";
    std::cout << "Password check: "
              << (!s.HasCheckEntry ? "none" : s.CheckEntryEncrypted ? "encrypted" : "not encrypted (any password)")
              << "\n"
              << "Encryption:     "
              << (s.EncryptedItems == 0  ? "none: the items are not encrypted"
                  : s.EncryptedItems == s.Files ? "all items are encrypted"
                                                : std::to_string(s.EncryptedItems) + " of " + std::to_string(s.Files) +
                                                      " items are encrypted")
              << "\n";
    if (!s.Algorithms.Text().empty()) std::cout << "Algorithms:     " << TerminalText(s.Algorithms.Text()) << "\n";
    std::cout << "Protection:     " << ArchiveProtectionText(s.Protection) << "\n";
    std::cout << "Items:          " << s.Items << " (" << s.Directories << " director"
              << (s.Directories == 1 ? "y" : "ies") << ")\n"
              << "Size:           " << s.Size << " bytes (" << SizeText(s.Size) << ")\n"
              << "Packed:         " << s.Packed << " bytes (" << SizeText(s.Packed) << ")\n"
              << "Volumes:        " << s.Volumes << (s.Spanning == "none" ? "" : " (" + s.Spanning + ")") << "\n";
    if (!s.SetName.empty() && s.SetName != s.Archive)
        std::cout << "This volume:    " << s.VolumeNumber << " of the split archive " << VisibleName(s.SetName)
                  << (s.VolumeFiles.empty() ? " (which is missing)" : "") << "\n";
    for (size_t i = 0; i < s.VolumeFiles.size(); ++i)
        std::cout << (i == 0 ? "Volume files:   " : "                ") << VisibleName(s.VolumeFiles[i]) << "\n";
    if (s.StubSize > 0) std::cout << "Self-extractor: " << s.StubSize << " bytes in front\n";
    if (!s.Tagged && !s.Comment.empty()) std::cout << "Comment:        " << TerminalText(s.Comment) << "\n";
    std::cout << std::flush;
}

}  // namespace

TExitCode RunInfo(TSession& Session) {
    const TCliOptions& options = Session.Options();
    // A volume before the last holds no directory: the set is shown, with this volume's place in it.
    const TSplitVolume volume = RecognizeSplitVolume(options.Archive);
    if (volume.IsVolume && volume.VolumeCount > 0 && volume.SetName != options.Archive) {
        TCliOptions setOptions = options;
        setOptions.Archive = volume.SetName;
        TSession setSession(setOptions);
        TCliArchiver engine;
        setSession.Prepare(engine);
        OpenExistingArchive(setSession, engine, TOpenFor::Reading);
        TArchiveSummary summary = Summarize(engine, volume.SetName);
        summary.VolumeNumber = volume.Number;
        summary.Archive = options.Archive;
        if (options.Json)
            PrintJson(InfoJson(summary));
        else
            PrintSummary(summary);
        return ecSuccess;
    }
    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    const TArchiveSummary summary = Summarize(engine, options.Archive);
    if (options.Json)
        PrintJson(InfoJson(summary));
    else
        PrintSummary(summary);
    return ecSuccess;
}

}  // namespace sorvel::cli
