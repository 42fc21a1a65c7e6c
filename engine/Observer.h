// The one interface through which a program follows and answers the engine's events, for each event whose
// field (OnOverallProgress, OnPassword, ...) it leaves unassigned. Every method has a default, so an
// observer overrides only what it follows; a default question asks the engine's prompt (Sender.Prompt()).
#pragma once
#include <cstdint>
#include <string>

#include "format/Types.h"

namespace sorvel {

class TBaseArchiver;

// The answer to an overwrite question. The answers for all hold for the rest of the run only; NotAsked
// keeps the existing file because nobody could be asked, which the run's result names (TRunResult::Kept).
enum class TOverwriteReply { Yes, No, YesToAll, NoToAll, NotAsked };

class IArchiveObserver {
public:
    virtual ~IArchiveObserver() = default;

    // Progress of the whole run and of one item; false cancels the run. Default: go on.
    virtual bool OverallProgress(TBaseArchiver& Sender, double Progress, TDZVProcessOperation Operation,
                                 TDZVProgressPhase Phase);
    virtual bool FileProgress(TBaseArchiver& Sender, const std::string& FileName, double Progress,
                              TDZVProcessOperation Operation, TDZVProgressPhase Phase);
    // Whether SourceFileName replaces DestFileName (which the answer may rename). Default: the prompt's
    // answer, NotAsked without a prompt.
    virtual TOverwriteReply ConfirmOverwrite(TBaseArchiver& Sender, const std::string& SourceFileName,
                                              std::string& DestFileName);
    // Whether FileName is processed at all. Default: yes.
    virtual bool ConfirmProcessFile(TBaseArchiver& Sender, const std::string& FileName,
                                    TDZVProcessOperation Operation);
    // A password for FileName into NewPassword; false skips the item. Default: the prompt's, else skip.
    virtual bool Password(TBaseArchiver& Sender, const std::string& FileName, std::string& NewPassword);
    // What to do about an item that failed (ErrorMessage in plain words). Default: an item left out for a
    // reason of its own is ignored; else the prompt's answer, Abort without one or when it is closed.
    virtual TDZVAction ProcessFileFailure(TBaseArchiver& Sender, const std::string& FileName,
                                          TDZVProcessOperation Operation, int NativeError, int ErrorCode,
                                          const std::string& ErrorMessage);
    // The volume requests: VolumeFileName is the volume's name, which the answer may change; VolumeNumber
    // counts from 1; false cancels. Default: a split volume is found or refused without a word, a spanned
    // one is asked for through the prompt (cancelled without one).
    virtual bool RequestBlankVolume(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName);
    virtual bool RequestFirstVolume(TBaseArchiver& Sender, std::string& VolumeFileName);
    virtual bool RequestLastVolume(TBaseArchiver& Sender, std::string& VolumeFileName);
    virtual bool RequestMiddleVolume(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName);
    virtual bool DiskFull(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName);
    // An item about to be stored or extracted; its name, attributes and comment may be changed.
    virtual void StoreFile(TBaseArchiver& Sender, std::string& FileName, uint32_t& FileAttr, std::string& Comment);
    virtual void ExtractFile(TBaseArchiver& Sender, std::string& FileName, uint32_t& FileAttr,
                             const std::string& Comment);
    // An archive was opened.
    virtual void AfterOpen(TBaseArchiver& Sender);
};

}  // namespace sorvel
