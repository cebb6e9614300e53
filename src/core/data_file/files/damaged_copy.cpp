// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/files/damaged_copy.h"

#include "core/data_file/files/file_moves.h"
#include "core/db/data_error.h"

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Writes the contents of from into the empty file to, and to disk.
bool copyContents(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush() && syncFile(to);
}
} // namespace

QString keepCopyAside(const QString& file, const QString& tag, DamagedCopy how) {
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base =
        info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + tag + QLatin1Char('-') + stamp);
    // The name is claimed in the step that makes the copy (a new file made only where nothing is, a rename that
    // never replaces), so two copies of the program keeping the same file at the same second never choose one name.
    QString target = base + suffix;
    if (how == DamagedCopy::Copy && info.isDir())
        throw DataError(QStringLiteral("The folder %1 cannot be copied aside").arg(file));
    // A copy is written whole under a name of its own first, so that a run killed half-way never leaves a part of
    // the file under the name that says it is the file kept aside.
    QString partial;
    if (how == DamagedCopy::Copy) {
        for (int n = 1; n < 1000 && partial.isEmpty(); ++n) {
            const QString name = base + QStringLiteral(".partial-%1").arg(n);
            if (createEmptyLike(name, file))
                partial = name;
            else if (errno != EEXIST)
                break;
        }
        if (partial.isEmpty() || !copyContents(file, partial)) {
            if (!partial.isEmpty())
                QFile::remove(partial);
            throw DataError(QStringLiteral("The file %1 could not be kept aside as %2").arg(file, target));
        }
    }
    bool ok = false;
    for (int n = 2; n < 1000; ++n) {
        // A rename: it works for a folder too, and never falls back to copying.
        ok = renameNoReplace(how == DamagedCopy::Move ? file : partial, target);
        if (ok || errno != EEXIST)
            break;
        target = base + QStringLiteral("-%1").arg(n) + suffix;
    }
    if (!ok && !partial.isEmpty())
        QFile::remove(partial);
    if (!ok)
        throw DataError(QStringLiteral("The file %1 could not be kept aside as %2").arg(file, target));
    return target;
}

QString keepDamagedCopy(const QString& dataFile, DamagedCopy how) {
    return keepCopyAside(dataFile, QStringLiteral("damaged"), how);
}
