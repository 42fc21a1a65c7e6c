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

void PrintSummary(const TArchiveFacts& s) {
    // The file names are the user's or the directory's: shown like every name from outside.
    for (const TFactLine& line : ArchiveFactLines(s, VisibleName, TerminalText)) {
        std::string label = line.Label.empty() ? std::string() : line.Label + ":";
        label.resize(16, ' ');
        std::cout << label << line.Value << "\n";
    }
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
        TArchiveFacts summary = ArchiveFacts(engine, volume.SetName);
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
    const TArchiveFacts summary = ArchiveFacts(engine, options.Archive);
    if (options.Json)
        PrintJson(InfoJson(summary));
    else
        PrintSummary(summary);
    return ecSuccess;
}

}  // namespace sorvel::cli
