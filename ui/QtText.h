// Text and path conversions between the application's std::string (UTF-8 text, file names as the
// system's bytes) and Qt's QString.
#pragma once
#include <QFile>
#include <QString>
#include <string>

namespace sorvel::ui {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }
inline QString QPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string SPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace sorvel::ui
