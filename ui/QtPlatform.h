// The platform services of the window layer on a freedesktop.org desktop: locale conventions, file-type
// icons from the MIME database and the icon theme, and the refresh of the association caches.
#pragma once
#include <QIcon>
#include <string>

#include "app/list/LocaleFormat.h"

namespace sorvel::ui {

// The system locale's short date and long time formats (time zone left out), decimal separator and names.
TLocaleFormat SystemLocaleFormat();
// The small icon for files of this name's type.
QIcon FileTypeIcon(const std::string& fileName);
// The program's own icon.
QIcon ProgramIcon();
// The folder icon of the theme, or the program's own.
QIcon FolderIcon();
// The icon with a small padlock in its lower right corner: the mark of an encrypted item.
QIcon LockedIcon(const QIcon& icon);
// Runs update-mime-database and update-desktop-database on the user's data directory, where present.
void RefreshAssociationCaches(const std::string& dataHome);

}  // namespace sorvel::ui
