// comment: prints the archive comment, or replaces it with --set. The comment of an archive made by the
// desktop program or this tool is its tag, which tells both the archive's algorithms: it is replaced only
// with --force.
#include <exception>
#include <iostream>

#include "cli/ArchiveOpening.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/ItemText.h"
#include "cli/Session.h"
#include "engine/ArchiveTag.h"
#include "format/Errors.h"

namespace sorvel::cli {

TExitCode RunComment(TSession& Session) {
    const TCliOptions& options = Session.Options();
    TCliArchiver engine;
    Session.Prepare(engine);
    if (!options.SetComment) {
        OpenExistingArchive(Session, engine, TOpenFor::Reading);
        const std::string comment = TerminalText(engine.ArchiveComment());
        std::cout << comment << (comment.empty() || comment.back() != '\n' ? "\n" : "") << std::flush;
        return ecSuccess;
    }
    OpenExistingArchive(Session, engine, TOpenFor::Writing);
    const bool tagged = IsArchiveTag(ReadArchiveTag(engine));
    const bool keepsTag = IsArchiveTag(ParseArchiveTag(*options.SetComment));
    if (tagged && !keepsTag && !options.Force)
        throw UsageError("the comment of this archive is its tag (" + TerminalText(engine.ArchiveComment()) +
                         "), which records the algorithms that items added later are stored with; "
                         "--force replaces it");
    try {
        engine.SetArchiveComment(*options.SetComment);
    } catch (const std::exception& e) {
        throw ECliError(ecItemsFailed, PlainMessage(e));
    }
    if (tagged && !keepsTag && !options.Quiet)
        Session.Message("the archive tag was replaced: items added later use ZIP and Rijndael 128 unless chosen");
    return ecSuccess;
}

}  // namespace sorvel::cli
