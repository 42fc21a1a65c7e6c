// What the open archive's directory as a whole says about the archive: intact, rebuilt by scanning the
// local headers, or contradicted by item data behind it. The command-line tool and the desktop program
// tell the user the same words.
#pragma once
#include <string>

namespace sorvel {

class TBaseArchiver;

// The directory was rebuilt by scanning, or its end record contradicts the data: items may be missing,
// whatever the items found say.
bool DirectoryRecovered(TBaseArchiver& Engine);
// What to tell the user about such a directory; "" when it is intact.
std::string RecoveredDirectoryText(TBaseArchiver& Engine);

}  // namespace sorvel
