/*
 * OpenArchive opens the engine, passes a recovered directory's finding to the password source,
 * settles the password through AcceptPassword, and then reads and applies the tag. AcceptPassword
 * picks one of three tests. An archive with a key record or protected items goes to
 * AcceptProtectedPassword. One with a check entry is tested against that entry. One without is
 * tested against its encrypted items, or needs no password at all when read without a given one. A
 * given password is tried once; otherwise AskUntilAccepted asks. Any outcome but Opened, and any
 * exception, leaves the archive closed.
 */
#include "engine/OpeningRule.h"

#include <functional>

#include "engine/DidoZovuvora.h"
#include "engine/PasswordCheck.h"
#include "format/Errors.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {

namespace {

// Asks until accepted takes a password (or no answer comes).
TOpenOutcome AskUntilAccepted(IArchivePasswordSource& passwords, const std::function<bool(const std::string&)>& accepted,
                              std::string& password) {
    // The loop has no limit of its own: it ends only on an accepted password or when the source
    // answers nothing. No answer to the first question is PasswordMissing; no answer after a
    // refused password is PasswordWrong.
    for (int attempt = 1;; ++attempt) {
        const std::optional<std::string> typed = passwords.AskPassword(attempt);
        if (!typed) return attempt == 1 ? TOpenOutcome::PasswordMissing : TOpenOutcome::PasswordWrong;
        if (accepted(*typed)) {
            password = *typed;
            return TOpenOutcome::Opened;
        }
    }
}

// A protected archive: the password must unwrap the key record's master key (one Argon2id run per try),
// and the directory must then match its code before anything of it is shown or used.
TOpenOutcome AcceptProtectedPassword(TDidoZovuvora& engine, IArchivePasswordSource& passwords, std::string& password) {
    TDZVDirManager& directory = *engine.DirManager();
    const std::optional<TKeyRecord> record = FindKeyRecord(directory.Directory());
    // Without a key record no password can be tested, so this is an exception, not a refusal.
    if (!record) throw EDZVException(TNativeError::KeyRecordUnreadable, engine.FileName());
    std::shared_ptr<const TArchiveKeys> keys;
    // keys is captured by reference, so after an accepted try it still holds the keys that try
    // unlocked, which UnlockProtection needs below. Each try runs the record's key derivation
    // once.
    const std::function<bool(const std::string&)> accepted = [&](const std::string& p) {
        keys = DeriveArchiveKeys(record->Params, engine.FileName(), [&] { return TArchiveKeys::Unlock(p, *record); });
        return keys != nullptr;
    };
    const std::optional<std::string> given = passwords.GivenPassword();
    password = given.value_or(std::string());
    // A given password gets a single try and is never followed by a question.
    const TOpenOutcome outcome = given ? (accepted(*given) ? TOpenOutcome::Opened : TOpenOutcome::PasswordWrong)
                                       : AskUntilAccepted(passwords, accepted, password);
    // Even an accepted password fails the opening, by an exception, when UnlockProtection rejects
    // the directory with these keys.
    if (outcome == TOpenOutcome::Opened && !directory.UnlockProtection(keys, *record))
        throw EDZVException(TNativeError::DirectoryNotAuthentic, engine.FileName());
    return outcome;
}

// The password that opens the archive, or the reason why there is none.
TOpenOutcome AcceptPassword(TDidoZovuvora& engine, TOpenPurpose purpose, IArchivePasswordSource& passwords,
                            std::string& password) {
    const TDZVDirArray& items = engine.DirManager()->Directory();
    if (HasKeyRecordField(items) || HasProtectedItems(items)) return AcceptProtectedPassword(engine, passwords, password);
    const std::optional<std::string> given = passwords.GivenPassword();
    password = given.value_or(std::string());
    std::function<bool(const std::string&)> accepted = [&engine](const std::string& p) {
        return CheckArchivePassword(engine, p) == TPasswordCheck::Accepted;
    };
    const bool checkEntry = HasPasswordCheckEntry(engine);
    if (!checkEntry) {
        // Without a check entry there is nothing to test when no item is encrypted. When reading
        // with no given password, each encrypted item asks for its own when it is read.
        if (!HasEncryptedItems(engine) || (!given && purpose == TOpenPurpose::Reading)) return TOpenOutcome::Opened;
        // Otherwise a password counts as accepted when it opens at least one encrypted item.
        accepted = [&engine](const std::string& p) { return PasswordOpensAnyItem(engine, p); };
    }
    if (given) return accepted(*given) ? TOpenOutcome::Opened : TOpenOutcome::PasswordWrong;
    // An entry stored without encryption accepts every password: nothing to ask.
    if (checkEntry && accepted(std::string())) return TOpenOutcome::Opened;
    return AskUntilAccepted(passwords, accepted, password);
}

}  // namespace

TOpenedArchive OpenArchive(TDidoZovuvora& engine, uint16_t mode, TOpenPurpose purpose,
                           IArchivePasswordSource& passwords) {
    TOpenedArchive opened;
    try {
        engine.OpenArchive(mode);
        // Said before the password is asked for: a cut-off check entry is a damaged archive too.
        opened.DirectoryFinding = RecoveredDirectoryText(engine);
        if (!opened.DirectoryFinding.empty()) passwords.Notice(opened.DirectoryFinding);
        opened.HasCheckEntry = HasPasswordCheckEntry(engine);
        std::string password;
        // The password starts as the given one or empty. It stays empty when the archive opens
        // without one, for example when a check entry stored in the clear accepts "".
        opened.Outcome = AcceptPassword(engine, purpose, passwords, password);
        // A refused or missing password is an outcome, not an exception: the archive is closed and
        // the caller reads Outcome.
        if (!opened.Opened()) {
            engine.CloseArchive();
            return opened;
        }
        engine.SetPassword(password);
        opened.Tag = ReadArchiveTag(engine);
        opened.WriteRefusal = TagWriteRefusal(opened.Tag);
        // A foreign kind's refusal replaces the tag's, whatever the tag allowed.
        if (const std::string kind = engine.ForeignKind(); !kind.empty())
            opened.WriteRefusal = EDZVException(TNativeError::ForeignReadOnly, "", {kind}).PlainMessage();
        ApplyArchiveTag(engine, opened.Tag);
    } catch (...) {
        // An exception from any step, from opening through applying the tag, closes the engine
        // before it goes on.
        engine.CloseArchive();
        throw;
    }
    return opened;
}

bool DirectoryRecovered(TDidoZovuvora& engine) {
    return engine.DirManager() && engine.DirManager()->DirectoryState() != TDirectoryState::Intact;
}

std::string RecoveredDirectoryText(TDidoZovuvora& engine) {
    if (!DirectoryRecovered(engine)) return std::string();
    const TDZVDirArray& directory = engine.DirManager()->Directory();
    int64_t items = 0;
    // The check entry is not counted: a directory holding one item plus the entry reads "1 item".
    for (int32_t i = 0; i < directory.Count(); ++i) items += !IsPasswordCheckEntry(directory.ItemPtr(i).FileName);
    const std::string count = std::to_string(items) + " item" + (items == 1 ? "" : "s");
    // Rebuilt is a directory found by scanning; any other non-intact state is a directory that
    // lists fewer items than the data hold.
    if (engine.DirManager()->DirectoryState() == TDirectoryState::Rebuilt)
        return "the archive's directory is missing: " + count +
               " recovered by scanning; the archive is damaged or incomplete";
    return "the archive's directory does not match its data: it lists " + count +
           ", but more item data follow; the archive is damaged or incomplete";
}

}  // namespace sorvel
