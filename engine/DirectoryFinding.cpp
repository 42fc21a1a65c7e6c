/*
 * Turns the directory manager's state into a yes/no answer and a sentence for the user. The
 * sentence counts the directory's entries, leaving out password-check entries. Its wording depends
 * on whether the directory was rebuilt or is contradicted by its data.
 */
#include "engine/DirectoryFinding.h"

#include "engine/BaseArchiver.h"
#include "engine/PasswordCheck.h"

namespace sorvel {

bool DirectoryRecovered(TBaseArchiver& Engine) {
    return Engine.DirManager() && Engine.DirManager()->DirectoryState() != TDirectoryState::Intact;
}

std::string RecoveredDirectoryText(TBaseArchiver& Engine) {
    if (!DirectoryRecovered(Engine)) return std::string();
    const TDZVDirArray& directory = Engine.DirManager()->Directory();
    int64_t items = 0;
    for (int32_t i = 0; i < directory.Count(); ++i) items += !IsPasswordCheckEntry(directory.ItemPtr(i).FileName);
    // For example, 1 gives "1 item", while 0 and 3 give "0 items" and "3 items".
    const std::string count = std::to_string(items) + " item" + (items == 1 ? "" : "s");
    if (Engine.DirManager()->DirectoryState() == TDirectoryState::Rebuilt)
        return "the archive's directory is missing: " + count +
               " recovered by scanning; the archive is damaged or incomplete";
    return "the archive's directory does not match its data: it lists " + count +
           ", but more item data follow; the archive is damaged or incomplete";
}

}  // namespace sorvel
