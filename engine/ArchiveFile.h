// The archive's file as the engine's settings describe it: its name, the mode it is opened in, how it is
// spanned over volumes, the stub in front of it. The engine owns it; the volume writer and the directory
// manager's host read it as it is at each call.
#pragma once
#include <cstdint>
#include <string>

#include "format/SpanningOptions.h"
#include "format/Types.h"

namespace sorvel {

struct TArchiveFile {
    std::string FileName;
    uint16_t OpenMode = 0;
    TDZVSpanningMode SpanningMode = smNone;
    TDZVSpanningOptions SpanningOptions;
    std::string SFXStub;
    // An archive without an end record is read by a search for its items (repair) rather than refused.
    bool AcceptMissingEndRecord = true;
};

}  // namespace sorvel
