// Built by the layer_boundaries test: an engine unit may use the layers below it.
#include "coding/Crc32.h"
#include "engine/DidoZovuvora.h"
#include "format/Errors.h"
#include "platform/Files.h"
