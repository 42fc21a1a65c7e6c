// Version texts of the program and the engine.
#pragma once
#include <string>

namespace sorvel {

// "1.1.0.0": the build's version.
std::string ProgramVersion();
// The engine's CurrentVersion: "2.51 " whatever the user's locale.
std::string EngineVersionText();

}  // namespace sorvel
