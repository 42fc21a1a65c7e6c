// Built by the layer_boundaries test, which expects it not to compile: app/ sees no layer above it.
#include "cli/Session.h"
