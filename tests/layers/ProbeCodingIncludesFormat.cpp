// Built by the layer_boundaries test, which expects it not to compile: coding/ sees no layer above it.
#include "format/Errors.h"
