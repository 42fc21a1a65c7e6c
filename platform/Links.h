// Symbolic links made inside an open directory, never through a path that could itself be a link.
#pragma once
#include <ctime>
#include <string>

namespace sorvel {

// Puts a symbolic link with text Text at Name in the open directory DirFd, replacing a file or link of
// that name in one rename, and gives the link itself (never what it points at) the time ModTime.
// 0 on success, else the errno of the failed step (nothing is left behind then).
int PlaceSymbolicLink(int DirFd, const std::string& Name, const std::string& Text, std::time_t ModTime);

}  // namespace sorvel
