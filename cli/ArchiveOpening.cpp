#include "cli/ArchiveOpening.h"

#include <exception>
#include <optional>
#include <string>

#include "cli/CliArchiver.h"
#include "cli/ExitCodes.h"
#include "cli/PasswordSource.h"
#include "cli/Session.h"
#include "engine/ArchiveTag.h"
#include "engine/PasswordCheck.h"
#include "platform/Stream.h"

namespace sorvel::cli {

namespace {

constexpr const char* kInvalidPassword = "Invalid Password!";
constexpr int kPasswordAttempts = 3;

ECliError CannotOpen(const std::string& message) { return ECliError(ecCannotOpen, message); }

// The password that opens the archive, or an ECliError. With no check entry any given password is taken
// as it is: the engine then tries it first on each encrypted item and asks (or skips) when it fails.
std::string AcceptedPassword(TSession& Session, TCliArchiver& Engine) {
    const std::optional<std::string> given = GivenPassword(Session.Options());
    if (!HasPasswordCheckEntry(Engine)) return given.value_or(std::string());
    auto accepted = [&](const std::string& password) {
        return CheckArchivePassword(Engine, password) == TPasswordCheck::Accepted;
    };
    if (given) {
        if (!accepted(*given)) throw CannotOpen(kInvalidPassword);
        return *given;
    }
    // An entry stored without encryption accepts every password: nothing to ask.
    if (accepted(std::string())) return std::string();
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

}  // namespace

void OpenExistingArchive(TSession& Session, TCliArchiver& Engine, TOpenFor Purpose) {
    const TCliOptions& options = Session.Options();
    Engine.SetFileName(options.Archive);
    try {
        // Mode 2 (read and write) as the application opens archives; never the create mode.
        Engine.OpenArchive(Purpose == TOpenFor::Reading ? uint16_t(fm::OpenRead | fm::ShareDenyNone)
                                                        : uint16_t(fm::OpenReadWrite));
        Engine.SetPassword(AcceptedPassword(Session, Engine));
        ApplyArchiveTag(Engine, ReadArchiveTag(Engine));
    } catch (const ECliError&) {
        Engine.CloseArchive();
        throw;
    } catch (const std::exception& e) {
        Engine.CloseArchive();
        throw CannotOpen(e.what());
    }
}

}  // namespace sorvel::cli
