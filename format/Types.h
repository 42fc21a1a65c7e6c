// Enumerations shared by the engine and the application; names, order and values are fixed.
#pragma once
#include <cstdint>

#include "coding/Compression.h"
#include "coding/Encryption.h"

namespace sorvel {

// Unscoped enums over uint8_t, numbered from 0 in the order written: poAdd is 0 and
// poChangeComment is 8.
enum TDZVProcessOperation : uint8_t {
    poAdd, poMove, poDelete, poUpdate, poExtract, poTest, poRename, poChangeAttr, poChangeComment
};
enum TDZVProgressPhase : uint8_t { ppStart, ppProcess, ppEnd };
enum TDZVAction : uint8_t { fxaRetry, fxaIgnore, fxaAbort };
enum TDZVOverwriteMode : uint8_t { omPrompt, omAlways, omNever, omIfNewer, omIfOlder };
// spNoPath is 0 and spFullPath is 2.
enum TDZVStorePathMode : uint8_t { spNoPath, spRelativePath, spFullPath };
enum TDZVFileShareMode : uint8_t {
    smShareCompat, smShareExclusive, smShareDenyWrite, smShareDenyRead, smShareDenyNone
};
enum TDZVSpanningMode : uint8_t { smNone, smSpanning, smSplitting };
// vsAutoDetect is 0 and vs700MB is 7.
enum TDZVVolumeSize : uint8_t { vsAutoDetect, vsCustom, vs1_44MB, vs100MB, vs200MB, vs600MB, vs650MB, vs700MB };
// The explicit values equal the ones the order would give, so writing them out changes nothing.
enum TDZVZip64Mode : uint8_t { zmDisabled = 0, zmAuto = 1, zmAlways = 2 };

}  // namespace sorvel
