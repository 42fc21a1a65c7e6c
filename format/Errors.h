// The engine's exception: an error code (index of its message), the native error (the raise place), the
// composed message "<archive>: <text> - Native error: 00013" and the same failure in plain words for the
// people who read it ("<archive>: no archive is open"). Both front ends show only the plain words; the
// numbers stay for scripts.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// The native errors the engine raises, by the place that raises them; the number is what the message ends
// with ("Native error: 00013") and selects the message through the table in Errors.cpp.
enum class TNativeError : int {
    NameCipherFailed = 0,       // a stored name could not be enciphered
    DirectorySetItem = 1,       // directory array index out of range
    DirectoryGetItem = 2,
    DirectoryItemPtr = 3,
    DirectoryDelete = 4,
    InvalidCompressionMode = 5,
    NoSavedTail = 6,            // an unchanged item copied without the saved tail of a commit
    NoSnapshotItem = 7,         // an unchanged item without its old entry
    BadData = 8,                // damaged item data
    BlankNameAutoOpen = 9,
    BlankName = 10,
    FileNotFound = 12,
    NotOpen = 13,
    IndexOutOfBounds = 16,
    CannotCreateFile = 19,
    CannotCreateDirectory = 20,
    UpdateRunning = 26,
    InMemoryCreateOnly = 28,
    InMemoryBlankName = 29,
    ReadOnly = 32,
    ItemLeftOut = 33,           // an item left out for a reason of its own: a source that cannot be read, a
                                // name the archive cannot keep, a link refused at extraction
    IncompleteSource = 34,      // the source gave fewer bytes than its size
    InvalidArchive = 35,
    NoZip64EndRecord = 40,
    ItemNeedsZip64 = 41,
    NoSuchItem = 42,            // no item matches the name asked for
    OffsetNeedsZip64 = 43,
    NoEndRecordMultiVolume = 44,
    VolumeRefused = 45,
    ShortWrite = 46,
    StubTooLarge = 47,
    MultiVolumeModification = 52,
    JournalRefused = 55,
    WriteFailed = 56,
    SharedItemData = 57,
    TooManyRebuiltItems = 58,
    UnsupportedMethod = 59,     // a ZIP item whose method this program does not read: the item is skipped
    ForeignUnreadable = 60,     // an archive of another kind that cannot be read (the reason given)
    ForeignReadOnly = 61,       // an archive of another kind is read, never changed
    KeyRecordUnreadable = 62,   // a protected archive whose key record is missing or of a later kind
    DirectoryNotAuthentic = 63, // a protected archive's directory does not match its authentication code
    ProtectedDataDamaged = 64,  // a protected item whose blocks do not verify: changed, cut, moved or swapped
    KeyMemoryUnavailable = 65,  // the memory a protected archive's key derivation asks for cannot be had
};

class EDZVException : public std::runtime_error {
public:
    // archiveFileName: the engine's FileName, empty when there is no engine or no name.
    explicit EDZVException(TNativeError nativeError, const std::string& archiveFileName = std::string());
    // args fill the message's "%s"/"%d" placeholders in order.
    EDZVException(TNativeError nativeError, const std::string& archiveFileName, const std::vector<std::string>& args);
    // By number: for native errors that arrive as numbers (tests, stand-in engines); the engine raises by name.
    explicit EDZVException(int nativeError, const std::string& archiveFileName = std::string());
    EDZVException(int nativeError, const std::string& archiveFileName, const std::vector<std::string>& args);

    int ErrorCode() const { return m_errorCode; }
    int NativeError() const { return m_nativeError; }
    bool Is(TNativeError nativeError) const { return m_nativeError == int(nativeError); }
    // "<archive>: " and the plain text of PlainErrorText with the same arguments; no number.
    const std::string& PlainMessage() const { return m_plainMessage; }

    // The message table and the native-error mapping, exposed for tests and the application.
    static int ErrorCodeFor(int nativeError);
    static const char* MessageText(int errorCode);

private:
    int m_errorCode;
    int m_nativeError;
    std::string m_plainMessage;
};

// The plain text of a native error ("%s" placeholders for its arguments, in the order the engine gives
// them). A number without a text of its own gives the message table's text.
const char* PlainErrorText(int nativeError);
inline const char* PlainErrorText(TNativeError nativeError) { return PlainErrorText(int(nativeError)); }

// What a person reads of any exception: the plain message of an engine exception, what() of any other.
std::string PlainMessage(const std::exception& error);

// The plain exception of invalid masks, of the spanning-mode setter and of ciphers.
class EDZVPlainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sorvel
