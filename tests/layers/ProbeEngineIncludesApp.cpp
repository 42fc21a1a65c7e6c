// Built by the layer_boundaries test, which expects it not to compile: engine/ sees no layer above it.
#include "app/ArchiveEngine.h"
