// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

// Stateless path helpers over POSIX calls, handing names over in Qt's file name encoding.
bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    // stat follows links, as reading the attributes of the named file does.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISDIR(st.st_mode);
}

bool canWrite(const QString& path) {
    // access() also fails for a path that does not exist, so a new file needs its folder asked
    // about.
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString joinPath(const QString& folder, const QString& name) {
    // Keeps the root folder right: "/" and "a" give "/a", not "//a".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
