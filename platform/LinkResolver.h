// Whether a symbolic link about to be made below a target directory leads only to names below it, judged
// against what is on disk there now and against what a later item, or a later run, may put there.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectoryHandle.h"

namespace sorvel {

// The most links one resolution follows, as the system's own limit.
constexpr int kMostLinkHops = 40;

// True when a link with text Text placed in the directory LinkDir (segments below root, each a real
// directory) leads to a name below root. The text is resolved one name at a time from the link's directory:
// a real directory is entered; a symbolic link met on the way must itself lead below root (its own text is
// resolved the same way, at most kMostLinkHops links in all); "." stays. A ".." is accepted only where every
// name before it on the way is a real directory: behind a link, a missing name or a file, what ".." reaches
// depends on what is there later (a replaced link, a link made by a later item), so it is refused there. An
// absolute text, a NUL and a ".." above root are refused. Where the system resolves a path beneath a directory
// by itself, it is asked as well.
bool LinkStaysBeneath(const TDirectoryHandle& root, const std::vector<std::string>& LinkDir, std::string_view Text);

}  // namespace sorvel
