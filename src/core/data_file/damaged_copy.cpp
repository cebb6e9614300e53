/*
 * Sets a file aside in its own folder under a tagged, timed name, by rename or by copy, and
 * returns the new path; a failure throws DataError, so a returned path means the step succeeded.
 */
#include "core/data_file/damaged_copy.h"

#include "core/db/data_error.h"

#include <cstdio>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString keepCopyAside(const QString& file, const QString& tag, DamagedCopy how) {
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // With the tag "damaged", roster.mdb becomes roster.damaged-yyyyMMdd-HHmmss.mdb, keeping its
    // suffix last.
    const QString base =
        info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + tag + QLatin1Char('-') + stamp);
    QString target = base + suffix;
    // A second copy within the same second gets "-2". exists() follows links, so isSymLink() is
    // needed to notice a dangling one, which the rename would replace.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n) + suffix;
    bool ok = false;
    if (how == DamagedCopy::Move) {
        // A plain rename: it works for a folder too, and never falls back to copying.
        ok = std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0;
    } else {
        ok = !info.isDir() && QFile::copy(file, target);
    }
    if (!ok)
        throw DataError(QStringLiteral("The file %1 could not be kept aside as %2").arg(file, target));
    return target;
}

QString keepDamagedCopy(const QString& dataFile, DamagedCopy how) {
    return keepCopyAside(dataFile, QStringLiteral("damaged"), how);
}
