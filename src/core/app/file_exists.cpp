#include "file_exists.h"

#include <sys/stat.h>

#include <QFile>

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    // stat follows links, as reading the attributes of the named file does.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISDIR(st.st_mode);
}
