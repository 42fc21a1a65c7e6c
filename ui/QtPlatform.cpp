/*
 * Gives the window layer what it needs from the desktop: the system locale's date, time and number
 * conventions, file-type icons from the MIME database and the icon theme, padlock-marked icons,
 * and a refresh of the MIME and desktop-entry caches. Every function that reads a ":/sorvel"
 * resource path first calls InitProgramResources.
 */
#include "ui/QtPlatform.h"

#include <QApplication>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>

#include "ui/QtText.h"

// The program's resources live in a static library: referencing their initialiser keeps them linked.
static void InitProgramResources() { Q_INIT_RESOURCE(sorvel); }

namespace sorvel::ui {

TLocaleFormat SystemLocaleFormat() {
    const QLocale locale = QLocale::system();
    TLocaleFormat f;
    f.ShortDateFormat = S(locale.dateFormat(QLocale::ShortFormat));
    f.LongTimeFormat = S(locale.timeFormat(QLocale::LongFormat));
    const QString point = locale.decimalPoint();
    // Only a single ASCII character is kept; a multi-character or non-ASCII separator falls back
    // to '.'.
    f.DecimalSeparator = point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
    for (int m = 1; m <= 12; ++m) {
        f.ShortMonthNames[size_t(m - 1)] = S(locale.monthName(m, QLocale::ShortFormat));
        f.LongMonthNames[size_t(m - 1)] = S(locale.monthName(m, QLocale::LongFormat));
    }
    // Modulo 7 moves Sunday (7) to index 0 and leaves Monday to Saturday at 1 to 6.
    for (int d = 1; d <= 7; ++d) {  // Qt counts from Monday
        f.ShortDayNames[size_t(d % 7)] = S(locale.dayName(d, QLocale::ShortFormat));
        f.LongDayNames[size_t(d % 7)] = S(locale.dayName(d, QLocale::LongFormat));
    }
    f.AmText = S(locale.amText());
    f.PmText = S(locale.pmText());
    return f;
}

QIcon FileTypeIcon(const std::string& fileName) {
    const QMimeDatabase db;
    // The type is matched on the name's extension only, so the file is never opened.
    const QMimeType type = db.mimeTypeForFile(QPath(fileName), QMimeDatabase::MatchExtension);
    InitProgramResources();
    const QIcon fallback(":/sorvel/icons/file.svg");
    // The icons are tried in turn: the type's own icon, then its generic icon, then the program's
    // file icon.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
}

QIcon FolderIcon() {
    InitProgramResources();
    return QIcon::fromTheme("folder", QIcon(":/sorvel/icons/folder.svg"));
}

QIcon LockedIcon(const QIcon& icon) {
    InitProgramResources();
    const QIcon lock(":/sorvel/icons/password.svg");
    QIcon locked;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap = icon.pixmap(size, size);
        // A size the icon cannot supply becomes a transparent square, so the padlock still
        // appears.
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        // The padlock takes five eighths of the side: at 32 pixels it is 20 wide and drawn from
        // (12, 12).
        const int mark = size * 5 / 8;
        painter.drawPixmap(size - mark, size - mark, lock.pixmap(mark, mark));
        locked.addPixmap(pixmap);
    }
    return locked;
}

QIcon ProgramIcon() {
    InitProgramResources();
    return QIcon(":/sorvel/sorvel.png");
}

// dataHome is joined to "mime" and "applications" with no separator, so it must end in one. Each
// tool is started detached and not waited for, and a tool that is not found is skipped.
void RefreshAssociationCaches(const std::string& dataHome) {
    const QString data = QPath(dataHome);
    const QString mime = QStandardPaths::findExecutable("update-mime-database");
    if (!mime.isEmpty()) QProcess::startDetached(mime, {data + "mime"});
    const QString desktop = QStandardPaths::findExecutable("update-desktop-database");
    if (!desktop.isEmpty()) QProcess::startDetached(desktop, {data + "applications"});
}

}  // namespace sorvel::ui
