// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/file_fixture.h"

#include <QFile>

// Reads or writes a file whole and closes it on return; writing first empties a file already
// there.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}
