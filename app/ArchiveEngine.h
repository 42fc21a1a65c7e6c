// The part of the archive engine that the application drives, as one interface: the program binds it
// to the engine object, tests bind it to a scripted stand-in.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ArchiveFacts.h"
#include "engine/OpeningRule.h"
#include "engine/PasswordCheck.h"
#include "engine/Prompt.h"
#include "engine/RunRequest.h"
#include "engine/UsedAlgorithms.h"
#include "format/Options.h"
#include "format/Types.h"
#include "platform/Stream.h"

namespace sorvel {

// What ItemAt reports of one item.
struct TArchiveItemInfo {
    std::string FileName;    // name part
    std::string StoredPath;  // directory part with its trailing separator, "" at the top
    uint64_t CompressedSize = 0;
    uint64_t UncompressedSize = 0;
    double CompressionRate = 0;
    bool Encrypted = false;
    uint16_t LastModFileDate = 0;
    uint16_t LastModFileTime = 0;
    uint32_t CRC = 0;
    uint32_t ExternalFileAttributes = 0;
    std::string Comment;
};

// An item that did not come through, and why: a run's failure as the window lists it.
using TItemProblem = TRunProblem;

inline constexpr uint16_t kOpenModeCreate = 0xFFFF;
// Reading and writing, denying others only the writing: a program that only reads the archive meanwhile
// (the command-line tool listing, testing or extracting it) is never locked out, while a second writer is.
inline constexpr uint16_t kOpenModeReadWrite = fm::OpenReadWrite | fm::ShareDenyWrite;

class IArchiveEngine {
public:
    virtual ~IArchiveEngine() = default;

    virtual std::string FileName() const = 0;
    virtual void SetFileName(const std::string& name) = 0;
    virtual std::string Password() const = 0;
    virtual void SetPassword(const std::string& password) = 0;
    virtual TDZVCompressionAlgorithm CompressionAlgorithm() const = 0;
    virtual void SetCompressionAlgorithm(TDZVCompressionAlgorithm algorithm) = 0;
    virtual TDZVCompressionLevel CompressionLevel() const = 0;
    virtual void SetCompressionLevel(TDZVCompressionLevel level) = 0;
    virtual TDZVCryptoAlgorithm CryptoAlgorithm() const = 0;
    virtual void SetCryptoAlgorithm(TDZVCryptoAlgorithm algorithm) = 0;
    virtual void SetInMemory(bool value) = 0;
    virtual void SetSpanningMode(TDZVSpanningMode mode) = 0;
    // AdvancedNaming and VolumeSize of the spanning options.
    virtual void SetSpanningNaming(bool advancedNaming, TDZVVolumeSize volumeSize) = 0;

    // Where the engine's own questions (overwrite, item password, failures, volumes) are asked.
    virtual void SetPrompt(std::shared_ptr<IDZVPrompt> prompt) = 0;

    virtual bool Active() const = 0;

    // The engine's operations; each throws EDZVException (or another exception) on failure.
    virtual void OpenArchive(uint16_t mode) = 0;
    virtual void CloseArchive() = 0;  // never throws
    // The verbs: each takes everything it depends on in its request (the selection, the target or base
    // folder, the options) and says in its result what became of the run; the engine's settings are
    // the same afterwards, and an answer for all at a question holds for that run only. Progress and
    // the questions go through the events below.
    virtual TRunResult Extract(const TExtractRequest& request) = 0;
    virtual TRunResult Add(const TAddRequest& request) = 0;
    virtual TRunResult Delete(const TDeleteRequest& request) = 0;
    // Decodes the selected files (never the password check entry) and writes nothing.
    virtual TRunResult Test(const TTestRequest& request) = 0;
    // The working directory by position: its number of items (0 with no archive open) and item index
    // (false outside the directory).
    virtual int32_t ItemCount() = 0;
    virtual bool ItemAt(int32_t index, TArchiveItemInfo& item) = 0;

    // The archive rules of the engine, shared with the command-line tool: a new archive on the current
    // FileName, algorithms, level and Password with its tag and check entry (engine/PasswordCheck.h); the
    // opening of an existing archive on FileName (engine/OpeningRule.h); the algorithms the open
    // archive's items use (engine/UsedAlgorithms.h). None depends on the options the previous command left.
    virtual void CreateTaggedArchive() = 0;
    // A standard ZIP archive on the current FileName, level and Password (engine/PasswordCheck.h).
    virtual void CreateZipArchive() = 0;
    virtual TOpenedArchive OpenExisting(uint16_t mode, IArchivePasswordSource& passwords) = 0;
    virtual TUsedAlgorithms UsedAlgorithms() = 0;
    // The open archive's facts as a whole (engine/ArchiveFacts.h), as the command-line tool's info tells them.
    virtual TArchiveFacts Facts() = 0;

    // What is wrong with the open archive's directory as a whole (rebuilt by scanning, or contradicted by
    // the data behind it); "" when it is intact.
    virtual std::string DirectoryFinding() = 0;

    // The only event the application handles: overall progress in percent; setting Cancel stops the
    // running operation (which then restores the archive).
    std::function<void(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase, bool& Cancel)>
        OnOverallProgress;
    // The item being worked on, when the engine begins it.
    std::function<void(const std::string& FileName)> OnFileStarted;
    // Asked between items and blocks: true stops the running operation as a Cancel does.
    std::function<bool()> StopRequested;
    // The questions of an extraction. Without a handler the engine asks its own.
    // An existing file stands where Item goes (DestFileName, full path): Confirm replaces it; a changed
    // DestFileName in the same target extracts the item under that name instead.
    std::function<void(const TArchiveItemInfo& Item, std::string& DestFileName, bool& Confirm)> OnConfirmOverwrite;
    // Before an item is extracted: its stored name ("/" separators), which the handler may change.
    std::function<void(std::string& FileName, bool IsDirectory)> OnExtractFile;
    // An encrypted item whose password is not the current one: asked again for the same item as long as
    // the answer is wrong; SkipFile leaves the item out.
    std::function<void(const std::string& FileName, std::string& NewPassword, bool& SkipFile)> OnPassword;
    // An item failed: the engine's native error and message; Action (fxaIgnore on entry) says what next.
    std::function<void(const std::string& FileName, int NativeError, const std::string& ErrorMessage,
                       TDZVAction& Action)>
        OnProcessFileFailure;
};

}  // namespace sorvel
