/*
 * Builds exception texts from a native error number. The number is mapped through kNativeToCode to
 * an error code, and that code indexes kMessages; the result is filled with arguments, prefixed
 * with the archive name and ended with the five-digit native number to form what(). A second,
 * plain message comes from kPlainTexts, falling back to the engine text when a number has no entry
 * there. Both texts are composed once, in the constructors.
 */
#include "format/Errors.h"

#include <cstdio>
#include <utility>

namespace sorvel {

namespace {

// Indexed by error code, so the position of each text matters: inserting a text shifts every later
// code. Entry 0 is the fallback for any code out of range, and placeholders are filled in order by
// FormatArgs.
const char* const kMessages[] = {
    "Unknown error",
    "Index out of bounds",
    "Invalid compression mode. Mode must be in [0-9] range",
    "Unexpected nil pointer",
    "Invalid size or check sum of file or unsupported compression format",
    "File name is blank. Specify appropriate file name",
    "File \"%s\" not found",
    "Archive is not open",
    "SFXStub property is not specified",
    "Cannot create file \"%s\"",
    "Cannot create directory \"%s\"",
    "Internal error. Update is not started",
    "Cannot open file \"%s\"",
    "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    "Cannot delete file \"%s\"",
    "In-memory archive can be created only",
    "File is open in read-only mode",
    "Invalid compressed size, rfs.size = %d, count = %d",
    "Invalid archive file.",
    "Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    "Archive is open. You should close it beore performing this operation.",
    "Unable to create directory",
    "Cannot find Zip64 directory end record",
    "Cannot compress file '%s'. Zip64 mode is not enabled",
    "Cannot open archive file. Opening aborted or invalid file",
    "Write to stream error",
    "Cannot place SFX stub on volume. Volume size limit is too small",
    "Archive is damaged. Open failed",
    "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive creation instead of MakeSFX",
    "Archive already has SFX stub",
    "Multi-volume archive is not allowed for custom stream",
    "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods to add files several times",
    "The rollback journal \"%s\" was not applied: %s. The archive was left as it is; if no change of this archive was interrupted, remove that file",
    "Cannot write \"%s\": %s",
    "Invalid archive file: the items \"%s\" and \"%s\" share their data",
    "Too many items without a directory: rebuilding stops at %d items",
    "unsupported compression method %s",
    "Cannot read the archive: %s",
    "Archives of the kind %s are read only",
    "The protected archive's key record is missing or unreadable",
    "The protected archive's directory does not match its authentication code",
    "Protected item data do not verify",
};

// (native error, error code) pairs, searched from the first.
const std::pair<int, int> kNativeToCode[] = {
    {0, 0},   {1, 1},   {2, 1},   {3, 1},   {4, 1},   {5, 2},   {6, 3},   {7, 1},   {8, 4},   {9, 5},   {10, 5},
    {11, 6},  {12, 6},  {13, 7},  {14, 7},  {15, 6},  {16, 1},  {17, 8},  {18, 6},  {19, 9},  {20, 10}, {21, 1},
    {22, 11}, {23, 9},  {24, 1},  {25, 11}, {26, 13}, {27, 14}, {28, 15}, {29, 5},  {30, 6},  {31, 6},  {32, 16},
    {33, 12}, {34, 17}, {35, 18}, {36, 19}, {37, 20}, {38, 6},  {39, 21}, {40, 22}, {41, 23}, {42, 6},  {43, 23},
    {44, 24}, {45, 24}, {46, 25}, {47, 26}, {48, 27}, {49, 28}, {50, 29}, {51, 30}, {52, 31}, {53, 6},  {54, 6},
    {55, 32}, {56, 33}, {57, 34}, {58, 35}, {59, 36}, {60, 37}, {61, 38},
    {62, 39}, {63, 40}, {64, 41},
};

// The words a person reads, by native error. The message table above keeps the engine's own texts (the
// exception's what()); these say the same without the engine's method and property names.
struct TPlainText {
    // Compared as an int with the native number in PlainErrorText.
    TNativeError Error;
    // May carry %s placeholders, filled by the same arguments as the engine text.
    const char* Text;
};

// Searched from the first entry, and the first match wins; several errors share one text. A native
// error missing here falls back to its engine text.
const TPlainText kPlainTexts[] = {
    {TNativeError::NameCipherFailed, "an item's name could not be encrypted"},
    {TNativeError::DirectorySetItem, "the item asked for is not in the archive"},
    {TNativeError::DirectoryGetItem, "the item asked for is not in the archive"},
    {TNativeError::DirectoryItemPtr, "the item asked for is not in the archive"},
    {TNativeError::DirectoryDelete, "the item asked for is not in the archive"},
    {TNativeError::InvalidCompressionMode, "the compression mode must be between 0 and 9"},
    {TNativeError::NoSavedTail, "an internal step failed: the saved end of the archive is missing"},
    {TNativeError::NoSnapshotItem, "an internal step failed: an unchanged item has no earlier entry"},
    {TNativeError::BadData, "the data are damaged: size or check sum do not match"},
    {TNativeError::BlankNameAutoOpen, "no archive file name was given"},
    {TNativeError::BlankName, "no archive file name was given"},
    {TNativeError::FileNotFound, "file not found"},
    {TNativeError::NotOpen, "no archive is open"},
    {TNativeError::IndexOutOfBounds, "the item asked for is not in the archive"},
    {TNativeError::CannotCreateFile, "cannot create the file \"%s\""},
    {TNativeError::CannotCreateDirectory, "cannot create the folder \"%s\""},
    {TNativeError::UpdateRunning, "another change of the archive is still in progress"},
    {TNativeError::InMemoryCreateOnly, "an archive in memory can only be created"},
    {TNativeError::InMemoryBlankName, "no archive file name was given"},
    {TNativeError::ReadOnly, "the archive is open for reading only"},
    {TNativeError::ItemLeftOut, "\"%s\" was left out"},
    {TNativeError::IncompleteSource, "the file changed while it was read: %s bytes expected, %s read"},
    {TNativeError::InvalidArchive, "not an archive, or a damaged one"},
    {TNativeError::NoZip64EndRecord, "the archive is damaged: its Zip64 end record is missing"},
    {TNativeError::ItemNeedsZip64, "\"%s\" is too large for an archive without Zip64 extensions"},
    {TNativeError::NoSuchItem, "no item named \"%s\""},
    {TNativeError::OffsetNeedsZip64, "\"%s\" lies too far into an archive without Zip64 extensions"},
    {TNativeError::NoEndRecordMultiVolume, "the last volume of the archive is missing or incomplete"},
    {TNativeError::VolumeRefused, "a volume of the archive was not given or could not be opened"},
    {TNativeError::ShortWrite, "the archive could not be written completely"},
    {TNativeError::StubTooLarge, "the self-extractor does not fit on the first volume"},
    {TNativeError::MultiVolumeModification, "split archives cannot be changed"},
    {TNativeError::JournalRefused,
     "the rollback journal \"%s\" was not applied: %s. The archive was left as it is; if no change of this "
     "archive was interrupted, remove that file"},
    {TNativeError::WriteFailed, "cannot write \"%s\": %s"},
    {TNativeError::SharedItemData, "not a valid archive: the items \"%s\" and \"%s\" share their data"},
    {TNativeError::TooManyRebuiltItems, "too many items without a directory: rebuilding stops at %s items"},
    {TNativeError::UnsupportedMethod, "unsupported compression method %s"},
    {TNativeError::ForeignUnreadable, "the archive cannot be read: %s"},
    {TNativeError::ForeignReadOnly,
     "%s archives are read only here; convert it to a .kvx or .zip archive to change it"},
    {TNativeError::KeyRecordUnreadable,
     "the archive is protected, but its key record is missing or of a later version: it cannot be opened"},
    {TNativeError::DirectoryNotAuthentic,
     "the archive's directory was changed or damaged: its items do not match their authentication code "
     "(items removed, added, renamed or swapped); nothing was read from it"},
    {TNativeError::ProtectedDataDamaged,
     "the item's data were changed, cut short or moved: they do not verify, and nothing of the item was written"},
    {TNativeError::KeyMemoryUnavailable,
     "the archive's key needs %s MiB of memory, more than can be had now; close other programs and try again"},
};

// Fills "%s" and "%d" in order; placeholders without an argument stay as they stand.
std::string FormatArgs(const std::string& text, const std::vector<std::string>& args) {
    // With the text "File \"%s\" not found" and the arguments {"a.kvx"}, the result is "File
    // \"a.kvx\" not found"; unused arguments are ignored.
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The `i + 1` test keeps a trailing '%' from reading past the end; "%d" takes a string
        // argument as it is, with no number formatting.
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd') && next < args.size()) {
            out += args[next++];
            // Skips the placeholder letter, which was replaced together with the '%'.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string WithArchive(const std::string& fileName, const std::string& text) {
    // An empty file name gives the text alone; otherwise the result is "name: text".
    return fileName.empty() ? text : fileName + ": " + text;
}

// Native 8 maps to code 4, so with the name "x.kvx" the result reads "x.kvx: Invalid size or check
// sum of file or unsupported compression format - Native error: 00008". Without arguments,
// placeholders stay as they stand.
std::string Compose(int nativeError, const std::string& fileName, const std::vector<std::string>* args) {
    std::string text = EDZVException::MessageText(EDZVException::ErrorCodeFor(nativeError));
    if (args) text = FormatArgs(text, *args);
    text = WithArchive(fileName, text);
    char number[32];
    // %05d pads to at least five digits; any int fits in the 32-byte buffer.
    std::snprintf(number, sizeof number, "%05d", nativeError);
    return text + " - Native error: " + number;
}

}  // namespace

// A linear search where the first pair with a matching native number wins; an unmapped number
// gives 0, the "Unknown error" slot.
int EDZVException::ErrorCodeFor(int nativeError) {
    for (const auto& [native, code] : kNativeToCode)
        if (native == nativeError) return code;
    return 0;
}

const char* EDZVException::MessageText(int errorCode) {
    // A code outside the table returns entry 0 instead of reading past the array.
    if (errorCode < 0 || errorCode >= int(std::size(kMessages))) return kMessages[0];
    return kMessages[errorCode];
}

const char* PlainErrorText(int nativeError) {
    for (const TPlainText& plain : kPlainTexts)
        if (int(plain.Error) == nativeError) return plain.Text;
    // Numbers without a plain text get the engine text, unformatted; the constructors fill it
    // afterwards.
    return EDZVException::MessageText(EDZVException::ErrorCodeFor(nativeError));
}

std::string PlainMessage(const std::exception& error) {
    // Only engine exceptions carry a plain message; any other exception gives its what() text.
    if (const auto* engine = dynamic_cast<const EDZVException*>(&error)) return engine->PlainMessage();
    return error.what();
}

// Both messages are fixed here, in the initializer list: what() gets the engine text with the
// native number, and PlainMessage gets the plain text with the archive name only.
EDZVException::EDZVException(int nativeError, const std::string& archiveFileName)
    : std::runtime_error(Compose(nativeError, archiveFileName, nullptr)),
      m_errorCode(ErrorCodeFor(nativeError)),
      m_nativeError(nativeError),
      m_plainMessage(WithArchive(archiveFileName, PlainErrorText(nativeError))) {}

// The same arguments fill both texts; because FormatArgs treats %d like %s, an engine "%d" and a
// plain "%s" take the same string.
EDZVException::EDZVException(int nativeError, const std::string& archiveFileName, const std::vector<std::string>& args)
    : std::runtime_error(Compose(nativeError, archiveFileName, &args)),
      m_errorCode(ErrorCodeFor(nativeError)),
      m_nativeError(nativeError),
      m_plainMessage(WithArchive(archiveFileName, FormatArgs(PlainErrorText(nativeError), args))) {}

// The enum is forwarded as its int value, so both forms look up the same tables.
EDZVException::EDZVException(TNativeError nativeError, const std::string& archiveFileName)
    : EDZVException(int(nativeError), archiveFileName) {}

EDZVException::EDZVException(TNativeError nativeError, const std::string& archiveFileName,
                             const std::vector<std::string>& args)
    : EDZVException(int(nativeError), archiveFileName, args) {}

}  // namespace sorvel
