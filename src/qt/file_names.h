// File names as the file system has them (local 8-bit, normally UTF-8) and as the widgets show them.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace kavro::qt {

inline QString nativeToQString(const std::string& name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

inline std::string qStringToNative(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The name without its folder.
inline std::string extractFileName(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace kavro::qt
