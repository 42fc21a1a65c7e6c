// The system's other archivers, run in a test directory; a test skips its cases when one is missing.
#pragma once
#include <string>

#include "CliRunner.h"

namespace sorvel::clitest {

inline const char* const kZip = "/usr/bin/zip";
inline const char* const kUnzip = "/usr/bin/unzip";
inline const char* const k7zz = "/usr/bin/7zz";
inline const char* const kBsdtar = "/usr/bin/bsdtar";
inline const char* const kPython = "/usr/bin/python3";

inline TCliResult Shell(const std::string& command, const fs::path& dir) {
    return RunProgram("/bin/sh", {"-c", command}, dir);
}


}  // namespace sorvel::clitest
