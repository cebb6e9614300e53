// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/backups/backup_history.h"

#include "core/app/paths.h"
#include "core/data_file/files/file_moves.h"

#include <cerrno>

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kNewest = QStringLiteral("rostback.mdb");

const QRegularExpression& datedPattern() {
    // Anchored at both ends: rostback.mdb itself, a journal's name or rostback-old.mdb does not
    // match.
    static const QRegularExpression re(QStringLiteral("^rostback-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.mdb$"));
    return re;
}

QString stampOf(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void removeWithJournal(const QString& path) {
    // The journal goes only after its database: while the backup stays, the journal may still be
    // needed to roll it back.
    if (QFile::remove(path))
        QFile::remove(path + QStringLiteral("-journal"));
}
} // namespace

QString datedBackupName(const QString& folder, const QDateTime& when) {
    QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    QString path;
    // With 114500 taken, 114501 is tried next. After 1000 taken names the last one tried is
    // returned although it exists, so the caller's rename must not replace anything.
    for (int i = 0; i < 1000; ++i, t = t.addSecs(1)) {
        path = joinPath(folder, QStringLiteral("rostback-%1.mdb").arg(stampOf(t)));
        // exists() follows a link and is false for a dangling one, which still occupies the name.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            break;
    }
    return path;
}

bool isDatedBackupName(const QString& name) {
    return datedPattern().match(name).hasMatch();
}

QStringList datedBackups(const QString& folder) {
    QStringList out;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("rostback-*.mdb")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    // The stamp has a fixed width with the year first, so walking the name order backwards gives
    // the newest first. The wildcard lets other names through, hence the second test.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (isDatedBackupName(*it))
            out << joinPath(folder, *it);
    return out;
}

bool dateNewestBackup(const QString& folder) {
    const QString newest = joinPath(folder, kNewest);
    const QFileInfo info(newest);
    if (!info.exists() && !info.isSymLink())
        return true;
    // A name found free may be taken by the time of the rename: the next second's is tried then.
    for (int i = 0; i < 5; ++i) {
        if (renameNoReplace(newest, datedBackupName(folder, info.lastModified())))
            return true;
        // Only a taken name is worth another try. Any other error returns at once, with errno left
        // for the caller's message.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void trimBackups(const QString& folder, int kept) {
    const QStringList dated = datedBackups(folder);
    // With kept 3 the removal starts at index 2, leaving two dated backups beside rostback.mdb;
    // with kept 1 or 0 it starts at 0 and every dated one goes.
    for (qsizetype i = qMax(0, kept - 1); i < dated.size(); ++i)
        removeWithJournal(dated[i]);
    if (kept <= 0)
        removeWithJournal(joinPath(folder, kNewest));
}

qint64 backupPeople(const QString& path) {
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY, 2000);
        return db.execAndGet("SELECT count(*) FROM Data").getInt64();
    } catch (const std::exception&) {
        // A missing file, or one still locked after the 2000 ms wait, gives -1 as well.
        return -1;
    }
}

QList<BackupEntry> listBackups(const QString& folder) {
    QList<BackupEntry> out;
    QStringList paths;
    const QString newest = joinPath(folder, kNewest);
    if (QFileInfo(newest).isFile())
        paths << newest;
    paths << datedBackups(folder);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        BackupEntry e;
        e.path = path;
        e.newest = path == newest;
        // rostback.mdb carries no stamp, so its time is the file's last change.
        const QRegularExpressionMatch m = datedPattern().match(info.fileName());
        e.when = m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss"))
                              : info.lastModified();
        e.size = info.size();
        e.people = backupPeople(path);
        out << e;
    }
    return out;
}
