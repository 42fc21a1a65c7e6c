// The engine object: settings, events, the open archive with its directory manager, and the update
// transaction. A facade: the work lives in focused units (lifecycle, properties, events, volumes, commit).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Events.h"
#include "engine/ItemIO.h"
#include "engine/Observer.h"
#include "engine/Prompt.h"
#include "engine/RunCounts.h"
#include "engine/RunRequest.h"
#include "engine/VolumeWriter.h"
#include "format/ArchiveItem.h"
#include "format/DirManager.h"
#include "format/Options.h"
#include "format/SpanningOptions.h"
#include "format/Types.h"
#include "format/VolumeNumberInfo.h"
#include "platform/Stream.h"

namespace sorvel {

class TEngineDirHost;
class TEventDispatch;
class TExtractionRun;

class TBaseArchiver {
public:
    TBaseArchiver();
    // Closes the archive (never raises).
    virtual ~TBaseArchiver();
    TBaseArchiver(const TBaseArchiver&) = delete;
    TBaseArchiver& operator=(const TBaseArchiver&) = delete;

    // ---- operations ----
    // Opens FileName: a missing file (or InMemory) is created, an existing one opened for reading and
    // writing when no one else has it, else read-only. Raises TNativeError::BlankNameAutoOpen, FileNotFound,
    // InvalidArchive, NoZip64EndRecord, NoEndRecordMultiVolume, VolumeRefused.
    void OpenArchive();
    // Opens with a file mode (0xFFFF creates, replacing any file; 2 reads and writes). Raises
    // TNativeError::BlankName, FileNotFound, InMemoryCreateOnly and those of loading; a failed open leaves
    // the engine closed.
    void OpenArchive(uint16_t Mode);
    // Commits a pending update and closes; never raises.
    void CloseArchive() noexcept;
    // The update transaction; the file is rewritten once, at the outermost EndUpdate. BeginUpdate
    // opens the archive when needed and raises TNativeError::ReadOnly on a read-only archive.
    void BeginUpdate();
    void EndUpdate();
    // Ends the transaction without writing; the working directory is restored from the snapshot.
    void CancelUpdate();

    // ---- the verbs: a request in, a result out (RunRequest.h) ----
    // Each takes the selection, target and options it works with from its request and gives the engine's
    // settings back as they were; what became of the items, a cancel and an Abort are in its result.
    // Raise as the calls below (an archive not open, a split archive changed, an update running).
    TRunResult Extract(const TExtractRequest& Request);
    TRunResult Add(const TAddRequest& Request);
    TRunResult Delete(const TDeleteRequest& Request);
    TRunResult Test(const TTestRequest& Request);
    // Runs Work (calls of this engine, say an update with the verbs inside it and its commit) as one run,
    // recording into Record what became of every item Work touched, what its verbs found included. Work's
    // exceptions propagate, and Record then holds what was recorded until then.
    void RecordRun(TRunResult& Record, const std::function<void()>& Work);

    // ---- adding, listing, extracting, deleting ----
    // Searches the disk for FileMasks under BaseDir (minus ExclusionMasks) and enters the files found;
    // the commit writes them. Raises TNativeError::NotOpen, MultiVolumeModification.
    void AddFiles();
    // Enters one item whose bytes are Text, stored under FileName. Raises TNativeError::NotOpen.
    void AddFromString(const std::string& FileName, const std::string& Text);
    // Walks the working directory: the first (next) item matching FileMask and SearchAttr; false when
    // none is left (Item is then unchanged).
    bool FindFirst(const std::string& FileMask, TDZVArchiveItem& Item, int SearchAttr);
    bool FindNext(TDZVArchiveItem& Item);
    // Extracts the items selected by FileMasks and ExclusionMasks below BaseDir. Raises TNativeError::NotOpen
    // and UpdateRunning.
    void ExtractFiles();
    // Deletes the items selected by FileMasks and ExclusionMasks. Raises TNativeError::NotOpen and
    // MultiVolumeModification.
    void DeleteFiles();
    // The same for the working items of the given indices (a selection made by position, as a list shows
    // them); ExclusionMasks still leave their items out. Raises TNativeError::IndexOutOfBounds for an index
    // outside the directory before anything is done, else as ExtractFiles and DeleteFiles.
    void ExtractItems(const std::vector<int32_t>& Indices);
    void DeleteItems(const std::vector<int32_t>& Indices);
    // Decodes item Index into Output. Raises TNativeError::IndexOutOfBounds for a bad index, BadData for
    // damaged data (unless cancelled, skipped or ExtractCorruptedFiles).
    void ExtractItemToStream(int Index, TStream& Output);
    // The text of working item Index when it is a symbolic link (decoded like any item data), else nothing;
    // nothing too when its data cannot be decoded or is longer than any link's text.
    std::optional<std::string> SymbolicLinkText(int Index);
    // Whether Password opens the first item named FileName; neither reads nor changes Password.
    // Raises TNativeError::NotOpen, and NoSuchItem when no item matches.
    bool CheckItemPassword(const std::string& FileName, const std::string& Password);
    // The same for working item Index; raises TNativeError::NotOpen, and IndexOutOfBounds for a bad index.
    bool CheckItemPassword(int Index, const std::string& Password);

    // The file name of volume Index (0-based; -1: the last volume, which holds the end record) of the
    // archive Name under the current SpanningMode, SpanningOptions and stub; Name itself in smNone.
    std::string BuildVolumeName(const std::string& Name, int Index) const;

    // The default observer's questions go through this interface; without one, a question takes the
    // answer that loses nothing (overwrite: no; failure: abort; password: skip; volume: cancel).
    void SetPrompt(std::shared_ptr<IDZVPrompt> Prompt) { m_prompt = std::move(Prompt); }
    IDZVPrompt* Prompt() const { return m_prompt.get(); }
    // Follows and answers every event whose field below is not assigned (Observer.h); null: the default
    // observer, which asks the prompt.
    void SetObserver(std::shared_ptr<IArchiveObserver> Observer);

    // ---- public properties ----
    bool Active() const { return m_active; }
    void SetActive(bool Value);
    // The open archive's comment ("" when closed). Setting raises TNativeError::NotOpen,
    // MultiVolumeModification; outside an update on a single-file archive it is written at once.
    std::string ArchiveComment() const;
    void SetArchiveComment(const std::string& Value);
    TDZVZip64Mode Zip64Mode() const { return m_zip64Mode; }
    void SetZip64Mode(TDZVZip64Mode Value) { m_zip64Mode = Value; }
    int32_t UpdateCount() const { return m_updateCount; }
    uint16_t OpenMode() const { return m_file.OpenMode; }
    // The compression method code new items get (UpdateMethodCode).
    uint16_t MethodCode() const { return m_methodCode; }
    // The kind of an open archive of another kind ("tar.gz", "7z", "iso", ...), which is read and never
    // changed; "" for a native or ZIP archive and when closed.
    std::string ForeignKind() const;
    // The directory manager and the archive stream of the open archive (null when closed).
    TDZVDirManager* DirManager() { return m_dirManager.get(); }
    TStream* ArchiveStream() { return m_volumes->Stream(); }

    // ---- published properties ----
    bool ExtractCorruptedFiles() const { return m_extractCorruptedFiles; }
    void SetExtractCorruptedFiles(bool Value) { m_extractCorruptedFiles = Value; }
    TDZVCompressionLevel CompressionLevel() const { return m_compressionLevel; }
    void SetCompressionLevel(TDZVCompressionLevel Value);
    uint8_t CompressionMode() const { return m_compressionMode; }
    // Raises TNativeError::InvalidCompressionMode above 9, before anything changes.
    void SetCompressionMode(uint8_t Value);
    // "2.51 ", whatever the locale; setting it has no effect.
    std::string CurrentVersion() const;
    void SetCurrentVersion(const std::string& Value) { (void)Value; }
    const std::string& Password() const { return m_password; }
    void SetPassword(const std::string& Value) { m_password = Value; }
    const std::string& FileName() const { return m_file.FileName; }
    void SetFileName(const std::string& Value) { m_file.FileName = Value; }
    const std::string& BaseDir() const { return m_baseDir; }
    void SetBaseDir(const std::string& Value) { m_baseDir = Value; }
    const std::string& TempDir() const { return m_tempDir; }
    void SetTempDir(const std::string& Value) { m_tempDir = Value; }
    TDZVSpanningMode SpanningMode() const { return m_file.SpanningMode; }
    // Raises the plain exception "Cannot set spanning mode on open archive" while Active.
    void SetSpanningMode(TDZVSpanningMode Value);
    TDZVSpanningOptions& SpanningOptions() { return m_file.SpanningOptions; }
    const TDZVSpanningOptions& SpanningOptions() const { return m_file.SpanningOptions; }
    void SetSpanningOptions(const TDZVSpanningOptions& Value) { m_file.SpanningOptions.Assign(Value); }
    const std::string& SFXStub() const { return m_file.SFXStub; }
    void SetSFXStub(const std::string& Value) { m_file.SFXStub = Value; }
    TDZVOptions& Options() { return m_options; }
    const TDZVOptions& Options() const { return m_options; }
    void SetOptions(const TDZVOptions& Value) { m_options.Assign(Value); }
    std::vector<std::string>& FileMasks() { return m_fileMasks; }
    void SetFileMasks(const std::vector<std::string>& Value) { m_fileMasks = Value; }
    std::vector<std::string>& ExclusionMasks() { return m_exclusionMasks; }
    void SetExclusionMasks(const std::vector<std::string>& Value) { m_exclusionMasks = Value; }
    std::vector<std::string>& NoCompressionMasks() { return m_noCompressionMasks; }
    void SetNoCompressionMasks(const std::vector<std::string>& Value) { m_noCompressionMasks = Value; }
    // Worker threads for the blocks of one item: 0 = one per core (the default), 1 = none. The archive
    // bytes do not depend on it.
    uint32_t Threads() const { return m_threads; }
    // Files added since this engine was made whose last-write time the archive cannot hold to the second
    // (a native archive keeps local dates of 1980 to 2107, a ZIP archive 1970 to 2106): they were stored
    // with the nearest time it holds.
    int32_t TimesOutOfRange() const { return m_timesOutOfRange; }
    void SetThreads(uint32_t Value) { m_threads = Value; }
    bool InMemory() const { return m_inMemory; }
    // While open, switching writes the memory archive to FileName (True -> False) or starts an empty
    // in-memory archive (False -> True). Raises TNativeError::InMemoryBlankName without a FileName.
    void SetInMemory(bool Value);

    // ---- events ----
    TDZVFileProgressEvent OnFileProgress;
    TDZVProgressEvent OnOverallProgress;
    TDZVConfirmOverwriteEvent OnConfirmOverwrite;
    TDZVConfirmProcessFileEvent OnConfirmProcessFile;
    TNotifyEvent AfterOpen;
    TDZVOnPasswordEvent OnPassword;
    TDZVProcessFileFailureEvent OnProcessFileFailure;
    TDZVRequestVolumeEvent OnRequestFirstVolume;
    TDZVRequestVolumeEvent OnRequestLastVolume;
    TDZVRequestVolumeNumberEvent OnRequestMiddleVolume;
    TDZVRequestVolumeNumberEvent OnRequestBlankVolume;
    TDZVRequestVolumeNumberEvent OnDiskFull;
    TDZVOnStoreFileEvent OnStoreFile;
    TDZVOnExtractFileEvent OnExtractFile;

protected:
    // Sets MethodCode from the compression settings; here 0xFFFF.
    virtual void UpdateMethodCode();
    // The algorithms recorded in new items; TDidoZovuvora publishes its own.
    virtual TDZVCompressionAlgorithm ItemCompressionAlgorithm() const { return caZLIB; }
    virtual TDZVCryptoAlgorithm ItemCryptoAlgorithm() const { return caRijndael_128; }

    // ---- checks shared by the operations ----
    void CheckActive() const;                     // TNativeError::NotOpen
    void CheckNoUpdate() const;                   // TNativeError::UpdateRunning
    void CheckMultiVolumeModification() const;    // TNativeError::MultiVolumeModification

    // Brings the archive file in line with the working directory (through TCommitWriter); run by the
    // outermost EndUpdate and by CloseArchive. Nothing happens when UpdateCount <= 0.
    virtual void CommitUpdate();
    // The items counted by the last commit or item loop, and those it did.
    int32_t ProcessedCount() const { return m_lastRunCounts.Processed; }
    int32_t TotalCount() const { return m_lastRunCounts.Total; }

    // ---- selection and the item loop ----
    void MarkItemsByMasks();
    void MarkItemsByIndices(const std::vector<int32_t>& Indices);
    // The deletion of the marked items as one update.
    void DeleteMarkedItems();
    // Runs Op (poExtract or poDelete) over the marked items under the engine lock, with the events and
    // failure actions.
    void ProcessItems(TDZVProcessOperation Op);
    // ExtractItemToStream with its result; raises TNativeError::BadData for damaged data unless
    // ExtractCorruptedFiles.
    TExtractResult DecodeItem(int Index, TStream& Output);

    // A new, empty, unique temporary file with prefix "DZ" in TempDir (or the system's temporary
    // directory); returns its name.
    std::string MakeTempFileName() const;

    // The item data units, the settings they are given and the volume where an item starts.
    TItemReader& ItemReader() { return *m_itemReader; }
    TItemDataSettings ItemDataSettings() const;
    TDZVVolumeNumberInfo VolumeOfItem(const TDirItem& Item) const;

    // The archive stream with the volumes behind it.
    TVolumeWriter& Volumes() { return *m_volumes; }
    const TVolumeWriter& Volumes() const { return *m_volumes; }
    // Sets SpanningMode of an archive being opened from its end record.
    void DetectSpanningMode();

    void SetMethodCode(uint16_t Value) { m_methodCode = Value; }

private:
    // One item of ProcessItems: asked, run (again on Retry), counted when the operation ran.
    enum class TItemStep { Next, Again /* it left the array: the next item has its index */, Stop };
    // Run: the extraction run (deletion without one).
    TItemStep ProcessItem(int32_t Index, TDZVProcessOperation Op, TExtractionRun* Run, TRunCounts& Counts);
    // The engine as the host of its units, each beside the engine's use of the unit (ProcessItems.cpp,
    // Adding.cpp, UpdateTransaction.cpp): the units see an interface, never the engine's fields.
    class TExtractionHost;
    class TAddingHost;
    class TCommitHost;
    class TVerbScope;
// A file or directory left out (TNativeError::ItemLeftOut), told through the failure event without a
    // question; Abort there raises it. Message carries the reason.
    void ReportSourceProblem(const std::string& FileName, const std::string& Message, TDZVProcessOperation Op = poAdd);
    // Decodes Files (item indices) for Test, their failures into Record.
    void TestFiles(const std::vector<int32_t>& Files, TRunResult& Record);

    void CreateNewArchive();
    void OpenExistingArchive();
    // The directory manager of a new (empty) archive, or of an existing one to be loaded.
    std::unique_ptr<TDZVDirManager> NewArchiveDirManager();
    std::unique_ptr<TDZVDirManager> ExistingArchiveDirManager();
    void ReleaseArchive() noexcept;
    // The item units' events: block progress and the password question, through the event dispatch.
    TItemEventSink ItemEvents();
    // The volume writer's events: the volume questions through the event dispatch, the directory rebound.
    TVolumeEventSink VolumeEvents();

    int32_t m_updateCount = 0;
    bool m_active = false;
    TArchiveFile m_file;
    std::unique_ptr<TVolumeWriter> m_volumes;  // owns the archive stream
    std::unique_ptr<TEngineDirHost> m_dirHost;
    std::unique_ptr<TDZVDirManager> m_dirManager;
    std::string m_tempDir;
    std::string m_baseDir;
    std::string m_password;
    TDZVOptions m_options;
    std::vector<std::string> m_fileMasks;
    std::vector<std::string> m_exclusionMasks;
    std::vector<std::string> m_noCompressionMasks;
    bool m_inMemory = false;
    bool m_extractCorruptedFiles = false;
    uint16_t m_methodCode = 0xFFFF;
    TDZVCompressionLevel m_compressionLevel = clFastest;
    uint8_t m_compressionMode = 1;
    std::unique_ptr<TItemWriter> m_itemWriter;
    std::unique_ptr<TItemReader> m_itemReader;
    std::shared_ptr<IDZVPrompt> m_prompt;
    std::unique_ptr<TEventDispatch> m_events;  // the handlers, else the observer; the running verb's record
    TDZVZip64Mode m_zip64Mode = zmAuto;
    uint32_t m_threads = 0;
    // The counts of the running commit or item loop (the block progress's share), and of the last one.
    TRunCounts* m_runCounts = nullptr;
    TRunCounts m_lastRunCounts;
    int32_t m_timesOutOfRange = 0;  // times of the last add that the format could not hold
};

}  // namespace sorvel
