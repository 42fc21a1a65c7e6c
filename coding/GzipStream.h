// The check of a whole gzip file (RFC 1952): every member inflates, and its CRC-32 and length match its
// trailer. The library that reads the archives inside such a file does not check the trailers.
#pragma once
#include "platform/Stream.h"

namespace sorvel {

// Whether Source, read from its start, is one or more complete gzip members whose trailers match.
bool GzipStreamIntact(TStream& Source);

}  // namespace sorvel
