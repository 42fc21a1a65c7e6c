/*
 * Opens an existing archive for one command and turns every way it can fail into ECliError with
 * ecCannotOpen. A directory is rejected before anything else, and a split volume is rejected
 * before the engine is touched when the purpose is writing. The engine's opening rule takes its
 * passwords from TCliPasswordSource, which tries the given one and then at most three terminal
 * prompts. RequireAllVolumes is meant to run after a successful open, for commands that read item
 * data, and closes the archive before it throws.
 */
#include "cli/ArchiveOpening.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/ExitCodes.h"
#include "cli/PasswordSource.h"
#include "cli/Session.h"
#include "engine/OpeningRule.h"
#include "engine/SplitVolumes.h"
#include "format/Errors.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace sorvel::cli {

namespace {

// Shown before each repeated prompt and also used as the failure text when no accepted password
// comes back.
constexpr const char* kInvalidPassword = "Invalid Password!";
constexpr int kPasswordAttempts = 3;

ECliError CannotOpen(const std::string& message) { return ECliError(ecCannotOpen, message); }

// The options, the environment, then (on a terminal) up to three questions.
class TCliPasswordSource final : public IArchivePasswordSource {
public:
    explicit TCliPasswordSource(TSession& session) : m_session(session) {}
    std::optional<std::string> GivenPassword() override { return cli::GivenPassword(m_session.Options()); }
    // Attempts count from 1, so a fourth call, or any call without a terminal, returns nullopt and
    // the opening rule stops asking; attempt 2 prints the notice and then prompts again after
    // clearing the progress line so the two do not mix.
    std::optional<std::string> AskPassword(int attempt) override {
        if (!m_session.Interactive() || attempt > kPasswordAttempts) return std::nullopt;
        if (attempt > 1) m_session.Message(kInvalidPassword);
        m_session.Progress().Clear();
        return AskArchivePassword();
    }
    // Remarks from the opening rule reach the user as ordinary session messages.
    void Notice(const std::string& text) override { m_session.Message(text); }

private:
    TSession& m_session;
};

// "vol_003.kvx is volume 3 of the split archive vol.kvx".
std::string VolumeText(const std::string& file, const TSplitVolume& volume) {
    // A file equal to its set name is the set's last file; a VolumeCount of 0 means the set file
    // itself was not found.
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
    // Changing a split set is refused outright, whichever of its files is named.
    if (volume.IsVolume && Purpose == TOpenFor::Writing)
        throw CannotOpen(VolumeText(options.Archive, volume) + "; split archives cannot be changed");
    // For reading, a lone volume is opened anyway, after pointing the user to the set name.
    if (volume.IsVolume && volume.SetName != options.Archive)
        Session.Message(VolumeText(options.Archive, volume) + "; give " + volume.SetName +
                        " to read the whole archive");
    Engine.SetFileName(options.Archive);
    TOpenedArchive opened;
    try {
        // Mode 2 (read and write) as the application opens archives; never the create mode.
        TCliPasswordSource passwords(Session);
        const bool reading = Purpose == TOpenFor::Reading;
        // Reading opens read-only and lets others share the file; writing needs read and write
        // access.
        opened = OpenArchive(Engine, reading ? uint16_t(fm::OpenRead | fm::ShareDenyNone) : uint16_t(fm::OpenReadWrite),
                             reading ? TOpenPurpose::Reading : TOpenPurpose::Writing, passwords);
    } catch (const ECliError&) {
        // Errors already in CLI form pass through unchanged, so their code and text are not
        // wrapped a second time.
        throw;
    } catch (const std::exception& e) {
        // A set that cannot be opened for want of a volume says which one.
        if (volume.IsVolume && volume.SetName == options.Archive) {
            // Only the set's last file gets this check; when nothing is missing, the plain message
            // of the failure is used instead.
            const std::vector<std::string> missing = MissingVolumes(volume);
            for (const std::string& name : missing) Session.Message("volume " + name + " is missing");
            if (!missing.empty()) throw CannotOpen("the split archive cannot be opened");
        }
        throw CannotOpen(PlainMessage(e));
    }
    // Without a terminal nobody can be asked, so the message adds how to supply the password.
    if (opened.Outcome == TOpenOutcome::PasswordMissing && !Session.Interactive())
        throw CannotOpen(std::string(kInvalidPassword) +
                         "\nthe archive needs a password: use -p, --password-file or SORVEL_PASSWORD");
    // Any other outcome that did not open is reported as a wrong password.
    if (!opened.Opened()) throw CannotOpen(kInvalidPassword);
    if (Purpose == TOpenFor::Writing && !opened.WriteRefusal.empty()) {
        // The archive was opened read-write, so it is closed before the refusal is reported.
        Engine.CloseArchive();
        throw CannotOpen(options.Archive + ": " + opened.WriteRefusal);
    }
}

void RequireAllVolumes(TSession& Session, TCliArchiver& Engine) {
    // An archive that is not split has no volumes to check.
    if (Engine.SpanningMode() == smNone) return;
    const TSplitVolume set = RecognizeSplitVolume(Session.Options().Archive);
    if (set.SetName != Session.Options().Archive) return;  // a lone volume is read as it is
    const std::vector<std::string> missing = MissingVolumes(set);
    if (missing.empty()) return;
    for (const std::string& name : missing) Session.Message("volume " + name + " is missing");
    // Closed first so a failed command leaves no archive open.
    Engine.CloseArchive();
    // For example, 2 missing out of 5 reads "2 of its 5 volumes are missing".
    throw CannotOpen("the split archive cannot be read: " + std::to_string(missing.size()) + " of its " +
                     std::to_string(set.VolumeCount) + " volumes " + (missing.size() == 1 ? "is" : "are") +
                     " missing");
}

}  // namespace sorvel::cli
