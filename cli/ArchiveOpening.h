// Opening an existing archive for a command: never creating one, read-only for the commands that only
// read, the password tested against the check entry first, the algorithms taken from the archive tag.
#pragma once

namespace sorvel::cli {

class TCliArchiver;
class TSession;

enum class TOpenFor { Reading, Writing };

// Opens the session's archive by the engine's opening rule (engine/OpeningRule.h), as the desktop program
// does. Throws ECliError with ecCannotOpen when the file is missing or cannot be opened (the failure in
// plain words), the password is wrong ("Invalid Password!"), or, for Writing, the tag forbids changing
// the archive (the reason why). Afterwards the engine's Password is the accepted one, and
// CompressionAlgorithm and CryptoAlgorithm follow the tag.
// A volume of a split archive is never opened for Writing: ECliError ecCannotOpen naming the volume and
// its set. Opened for Reading, a volume other than the set's last file is opened as it is, after a note
// that names the file to open instead.
void OpenExistingArchive(TSession& Session, TCliArchiver& Engine, TOpenFor Purpose);

// For the commands that read item data: every volume of an open split archive must be there. Each missing
// one is named once, then ECliError ecCannotOpen.
void RequireAllVolumes(TSession& Session, TCliArchiver& Engine);

}  // namespace sorvel::cli
