#include "engine/Version.h"

namespace sorvel {

std::string ProgramVersion() { return SORVEL_VERSION; }

// Formatted by hand so that no locale's decimal comma can reach it.
std::string EngineVersionText() { return std::string("2.51") + " "; }

}  // namespace sorvel
