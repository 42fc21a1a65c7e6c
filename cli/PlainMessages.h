// The engine's messages as a user of the tool reads them: texts that name the engine's methods or
// properties are said in plain words, everything else is passed on as it is.
#pragma once
#include <exception>
#include <string>

namespace sorvel::cli {

// Message (the engine's, for its ErrorCode) with any wording about the engine's internals replaced.
std::string PlainMessage(int ErrorCode, const std::string& Message);
// The same for an exception that escaped the engine (ErrorCode from EDZVException, else what() as is).
std::string PlainMessage(const std::exception& Error);

}  // namespace sorvel::cli
