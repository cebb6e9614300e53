/*
 * Copies or renames a damaged data file to a time-stamped name in its own folder and throws when
 * that fails.
 */
#include "damaged_copy.h"

#include "data_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString keepDamagedCopy(const QString& dataFile, DamagedCopy how) {
    const QFileInfo info(dataFile);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = info.dir().filePath(info.completeBaseName() + QStringLiteral(".damaged-") + stamp);
    QString target = base + QStringLiteral(".mdb");
    // The counter starts at 2: a second file kept within the same second ends in -2.mdb.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1.mdb").arg(n);
    const bool ok = how == DamagedCopy::Move ? QFile::rename(dataFile, target) : QFile::copy(dataFile, target);
    if (!ok)
        throw DataError(QStringLiteral("The damaged data file %1 could not be kept aside as %2").arg(dataFile, target));
    return target;
}
