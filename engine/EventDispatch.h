// The one way the engine's events go out: an assigned event field of the engine first (as programs that
// set them expect), else the observer. What an answer means for the running verb (a cancel, a failure,
// an item skipped or kept) goes into its result here, and an answer for all into the run's answers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Observer.h"
#include "engine/RunAnswers.h"
#include "engine/RunRequest.h"
#include "engine/VolumeWriter.h"
#include "format/Types.h"

namespace sorvel {

class TBaseArchiver;

class TEventDispatch {
public:
    explicit TEventDispatch(TBaseArchiver& Engine);
    TEventDispatch(const TEventDispatch&) = delete;
    TEventDispatch& operator=(const TEventDispatch&) = delete;

    // Null installs the default observer, which asks the engine's prompt.
    void SetObserver(std::shared_ptr<IArchiveObserver> Observer);

    // The result of the running verb and the answers for all of the running add or item loop; nullptr
    // outside one (set by TVerbScope and TRunAnswersScope). RunCollector: the result of a RecordRun, which
    // takes in what the verbs inside it record.
    TRunResult*& RunResult() { return m_runResult; }
    TRunResult*& RunCollector() { return m_runCollector; }
    TRunAnswers*& RunAnswers() { return m_runAnswers; }
    // The overwrite rule of the running add or extraction: an answer for all given during it, else Given.
    TDZVOverwriteMode OverwriteMode(TDZVOverwriteMode Given) const;

    // Progress; false: the user cancelled.
    bool OverallProgress(double Progress, TDZVProcessOperation Operation, TDZVProgressPhase Phase);
    bool FileProgress(const std::string& FileName, double Progress, TDZVProcessOperation Operation,
                      TDZVProgressPhase Phase);
    // Whether SourceFileName replaces DestFileName (which the answer may rename).
    bool ConfirmOverwrite(const std::string& SourceFileName, std::string& DestFileName);
    bool ConfirmProcessFile(const std::string& FileName, TDZVProcessOperation Operation);
    // A password for FileName into NewPassword; false: the item is skipped.
    bool Password(const std::string& FileName, std::string& NewPassword);
    TDZVAction ProcessFileFailure(const std::string& FileName, TDZVProcessOperation Operation, int NativeError,
                                  int ErrorCode, const std::string& ErrorMessage);
    // A volume question (Number from 0); VolumeFileName becomes the volume's name first. False: cancelled.
    bool RequestVolume(TVolumeQuestion Question, int32_t Number, std::string& VolumeFileName);
    void StoreFile(std::string& FileName, uint32_t& FileAttr, std::string& Comment);
    void ExtractFile(std::string& FileName, uint32_t& FileAttr, const std::string& Comment);
    void AfterOpen();

private:
    bool Cancelled(bool Cancel);

    TBaseArchiver& E;
    std::shared_ptr<IArchiveObserver> m_observer;
    TRunResult* m_runResult = nullptr;
    TRunResult* m_runCollector = nullptr;
    TRunAnswers* m_runAnswers = nullptr;
};

}  // namespace sorvel
