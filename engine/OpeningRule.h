// Opening an existing archive: the one rule of the desktop program and the command-line tool. The file is
// opened, a damaged directory is said, the password is tested against the check entry (and asked for only
// when that entry is encrypted: an archive made without a password opens without a question), the
// algorithms are taken from the tag, and the tag decides whether this release may change the archive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ArchiveTag.h"

namespace sorvel {

class TDidoZovuvora;

// Where the archive password comes from; each front end has its own.
class IArchivePasswordSource {
public:
    virtual ~IArchivePasswordSource() = default;
    // A password given ahead of any question (command line, environment, a file); nothing when none was.
    virtual std::optional<std::string> GivenPassword() = 0;
    // Asks the user. Attempt counts from 1; a later attempt follows a wrong password. Nothing: no answer
    // (declined, nobody to ask, or enough attempts).
    virtual std::optional<std::string> AskPassword(int Attempt) = 0;
    // Something the user should know before any question (a damaged directory).
    virtual void Notice(const std::string& Text) = 0;
};

// Reading shows and extracts; Writing adds, deletes or sets the comment. Only an archive opened for Writing
// that has no check entry but encrypted items (a ZIP of another tool) needs its password at once: a new item
// must never be stored in the clear or under a typo beside encrypted ones. Read, each encrypted item asks for
// its own.
enum class TOpenPurpose { Reading, Writing };

enum class TOpenOutcome {
    Opened,
    PasswordMissing,  // the check entry needs a password and none was given or typed
    PasswordWrong,    // the password given, or every one typed, was refused
};

struct TOpenedArchive {
    TOpenOutcome Outcome = TOpenOutcome::Opened;
    bool HasCheckEntry = false;
    TArchiveTag Tag;
    // TagWriteRefusal of the tag: why this release must not change the archive, "" when it may.
    std::string WriteRefusal;
    // RecoveredDirectoryText: what is wrong with the directory, "" when it is intact.
    std::string DirectoryFinding;
    bool Opened() const { return Outcome == TOpenOutcome::Opened; }
};

// Opens the engine's FileName with Mode (never the create mode). The password is tested against the check
// entry; without one, against the encrypted items (a given password must open at least one of them). Opened:
// the engine's Password is the accepted one and CompressionAlgorithm and CryptoAlgorithm follow the tag (with
// the fallbacks of the name conversions when it names none). Otherwise the archive is closed again; so it is
// when opening raises, and the exception goes on.
TOpenedArchive OpenArchive(TDidoZovuvora& engine, uint16_t mode, TOpenPurpose purpose,
                           IArchivePasswordSource& passwords);

// The open archive's directory was rebuilt by scanning, or its end record contradicts the data: items may
// be missing, whatever the items found say.
bool DirectoryRecovered(TDidoZovuvora& engine);
// What to tell the user about such a directory; "" when it is intact.
std::string RecoveredDirectoryText(TDidoZovuvora& engine);

}  // namespace sorvel
