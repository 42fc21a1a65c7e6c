// The names of algorithms and levels with their conversions live in the engine, shared with the
// command-line tool, so that both read and write the same archive tags.
#pragma once
#include "engine/AlgorithmNames.h"
