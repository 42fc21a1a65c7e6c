// Opening an existing archive for a command: never creating one, read-only for the commands that only
// read, the password tested against the check entry first, the algorithms taken from the archive tag.
#pragma once

namespace sorvel::cli {

class TCliArchiver;
class TSession;

enum class TOpenFor { Reading, Writing };

// Opens the session's archive. Throws ECliError with ecCannotOpen when the file is missing or cannot be
// opened ("sorvel-cli: " + the engine's message) or the password is wrong ("Invalid Password!"). Afterwards
// the engine's Password is the accepted one, and CompressionAlgorithm and CryptoAlgorithm follow the tag
// (with the fallbacks of the name conversions when there is none), as in the desktop program.
void OpenExistingArchive(TSession& Session, TCliArchiver& Engine, TOpenFor Purpose);

}  // namespace sorvel::cli
