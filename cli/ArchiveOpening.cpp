#include "cli/ArchiveOpening.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/ExitCodes.h"
#include "cli/PasswordSource.h"
#include "cli/PlainMessages.h"
#include "cli/Session.h"
#include "engine/ArchiveTag.h"
#include "engine/PasswordCheck.h"
#include "engine/SplitVolumes.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace sorvel::cli {

namespace {

constexpr const char* kInvalidPassword = "Invalid Password!";
constexpr int kPasswordAttempts = 3;

ECliError CannotOpen(const std::string& message) { return ECliError(ecCannotOpen, message); }

// The password that opens the archive, or an ECliError. Without a check entry a given password must open
// at least one encrypted item; read without one, each encrypted item is asked about on a terminal (or
// skipped without one), while adding to such an archive needs its password, so that a new item is never
// stored in the clear or under a typo beside encrypted ones.
std::string AcceptedPassword(TSession& Session, TCliArchiver& Engine, TOpenFor Purpose) {
    const std::optional<std::string> given = GivenPassword(Session.Options());
    std::function<bool(const std::string&)> accepted = [&](const std::string& password) {
        return CheckArchivePassword(Engine, password) == TPasswordCheck::Accepted;
    };
    const bool checkEntry = HasPasswordCheckEntry(Engine);
    if (!checkEntry) {
        if (!HasEncryptedItems(Engine) || (!given && Purpose == TOpenFor::Reading)) return given.value_or(std::string());
        accepted = [&](const std::string& password) { return PasswordOpensAnyItem(Engine, password); };
    }
    if (given) {
        if (!accepted(*given)) throw CannotOpen(kInvalidPassword);
        return *given;
    }
    // An entry stored without encryption accepts every password: nothing to ask.
    if (checkEntry && accepted(std::string())) return std::string();
    if (!Session.Interactive())
        throw CannotOpen(std::string(kInvalidPassword) +
                         "\nthe archive needs a password: use -p, --password-file or SORVEL_PASSWORD");
    for (int attempt = 1;; ++attempt) {
        Session.Progress().Clear();
        const std::optional<std::string> typed = AskArchivePassword();
        if (!typed) throw CannotOpen(kInvalidPassword);
        if (accepted(*typed)) return *typed;
        if (attempt == kPasswordAttempts) throw CannotOpen(kInvalidPassword);
        Session.Message(kInvalidPassword);
    }
}

// "vol_003.kvx is volume 3 of the split archive vol.kvx".
std::string VolumeText(const std::string& file, const TSplitVolume& volume) {
    if (volume.SetName == file)
        return file + " is the last of the " + std::to_string(volume.VolumeCount) + " volumes of a split archive";
    return file + " is volume " + std::to_string(volume.Number) + " of the split archive " + volume.SetName +
           (volume.VolumeCount == 0 ? " (which is missing)" : "");
}

}  // namespace

void OpenExistingArchive(TSession& Session, TCliArchiver& Engine, TOpenFor Purpose) {
    const TCliOptions& options = Session.Options();
    if (DirectoryExists(options.Archive))
        throw CannotOpen("\"" + options.Archive + "\" is a directory, not an archive");
    const TSplitVolume volume = RecognizeSplitVolume(options.Archive);
    if (volume.IsVolume && Purpose == TOpenFor::Writing)
        throw CannotOpen(VolumeText(options.Archive, volume) + "; split archives cannot be changed");
    if (volume.IsVolume && volume.SetName != options.Archive)
        Session.Message(VolumeText(options.Archive, volume) + "; give " + volume.SetName +
                        " to read the whole archive");
    Engine.SetFileName(options.Archive);
    try {
        // Mode 2 (read and write) as the application opens archives; never the create mode.
        Engine.OpenArchive(Purpose == TOpenFor::Reading ? uint16_t(fm::OpenRead | fm::ShareDenyNone)
                                                        : uint16_t(fm::OpenReadWrite));
        // Said before the password is asked for: a cut-off check entry is a damaged archive too.
        if (const std::string damage = RecoveredDirectoryText(Engine); !damage.empty()) Session.Message(damage);
        Engine.SetPassword(AcceptedPassword(Session, Engine, Purpose));
        ApplyArchiveTag(Engine, ReadArchiveTag(Engine));
    } catch (const ECliError&) {
        Engine.CloseArchive();
        throw;
    } catch (const std::exception& e) {
        Engine.CloseArchive();
        // A set that cannot be opened for want of a volume says which one.
        if (volume.IsVolume && volume.SetName == options.Archive) {
            const std::vector<std::string> missing = MissingVolumes(volume);
            for (const std::string& name : missing) Session.Message("volume " + name + " is missing");
            if (!missing.empty()) throw CannotOpen("the split archive cannot be opened");
        }
        throw CannotOpen(PlainMessage(e));
    }
}

void RequireAllVolumes(TSession& Session, TCliArchiver& Engine) {
    if (Engine.SpanningMode() == smNone) return;
    const TSplitVolume set = RecognizeSplitVolume(Session.Options().Archive);
    if (set.SetName != Session.Options().Archive) return;  // a lone volume is read as it is
    const std::vector<std::string> missing = MissingVolumes(set);
    if (missing.empty()) return;
    for (const std::string& name : missing) Session.Message("volume " + name + " is missing");
    Engine.CloseArchive();
    throw CannotOpen("the split archive cannot be read: " + std::to_string(missing.size()) + " of its " +
                     std::to_string(set.VolumeCount) + " volumes " + (missing.size() == 1 ? "is" : "are") +
                     " missing");
}

}  // namespace sorvel::cli
