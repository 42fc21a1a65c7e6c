// The engine's event types: Sender first, var parameters as references.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "format/Types.h"

namespace sorvel {

class TBaseArchiver;

using TNotifyEvent = std::function<void(TBaseArchiver& Sender)>;
using TDZVProgressEvent = std::function<void(TBaseArchiver& Sender, double Progress, TDZVProcessOperation Operation,
                                             TDZVProgressPhase ProgressPhase, bool& Cancel)>;
using TDZVFileProgressEvent =
    std::function<void(TBaseArchiver& Sender, const std::string& FileName, double Progress,
                       TDZVProcessOperation Operation, TDZVProgressPhase ProgressPhase, bool& Cancel)>;
using TDZVConfirmOverwriteEvent = std::function<void(TBaseArchiver& Sender, const std::string& SourceFileName,
                                                     std::string& DestFileName, bool& Confirm)>;
using TDZVConfirmProcessFileEvent = std::function<void(TBaseArchiver& Sender, const std::string& FileName,
                                                       TDZVProcessOperation Operation, bool& Confirm)>;
using TDZVOnPasswordEvent = std::function<void(TBaseArchiver& Sender, const std::string& FileName,
                                               std::string& NewPassword, bool& SkipFile)>;
// ErrorMessage is the failure in plain words (EDZVException::PlainMessage), for a person to read; the two
// numbers are there for programs.
using TDZVProcessFileFailureEvent =
    std::function<void(TBaseArchiver& Sender, const std::string& FileName, TDZVProcessOperation Operation,
                       int NativeError, int ErrorCode, const std::string& ErrorMessage, TDZVAction& Action)>;
using TDZVOnStoreFileEvent = std::function<void(TBaseArchiver& Sender, std::string& FileName, uint32_t& FileAttr,
                                                std::string& Comment)>;
using TDZVOnExtractFileEvent = std::function<void(TBaseArchiver& Sender, std::string& FileName, uint32_t& FileAttr,
                                                  const std::string& Comment)>;
// Volume requests: VolumeNumber is the user-visible number (from 1); a handler may change the name.
using TDZVRequestVolumeNumberEvent =
    std::function<void(TBaseArchiver& Sender, int VolumeNumber, std::string& VolumeFileName, bool& Cancel)>;
using TDZVRequestVolumeEvent =
    std::function<void(TBaseArchiver& Sender, std::string& VolumeFileName, bool& Cancel)>;

}  // namespace sorvel
