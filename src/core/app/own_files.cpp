// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/own_files.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Enough turns for any chain of links the system itself would follow (it gives up at 40).
constexpr int kMostLinks = 40;

// A path whose folder is taken by its real path where that folder exists.
QString inRealFolder(const QString& absolute) {
    // Only the folder is resolved. The last part stays as named, so that finalTarget() can still
    // read it as a link, and a file that does not exist yet gets a path too.
    const QFileInfo info(absolute);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath() is empty when the folder does not exist; the path is then only tidied as
    // text.
    if (folder.isEmpty())
        return QDir::cleanPath(absolute);
    // A path ending in a slash has no file name: the folder is the whole answer.
    return info.fileName().isEmpty() ? folder : joinPath(folder, info.fileName());
}

bool statOf(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

// Fills the tables that find() searches: m_files with exact paths, m_patterns with the names that
// carry a stamp. An empty folder argument leaves out its entries, so without a data folder only
// the settings files are guarded.
OwnFiles::OwnFiles(QString programFolder, QString dataFolder) {
    if (!dataFolder.isEmpty()) {
        const QString data = joinPath(dataFolder, QStringLiteral("roster.mdb"));
        const QString backup = joinPath(dataFolder, QStringLiteral("rostback.mdb"));
        const QString compaction = joinPath(dataFolder, QStringLiteral("rosttemp.mdb"));
        const QString dataFile = QStringLiteral("Zindo's data file");
        const QString backupFile = QStringLiteral("Zindo's automatic backup of the data file");
        // The companions SQLite keeps beside a file: beside its name, and beside the file a link leads to.
        const auto withCompanions = [this](const QString& path, const QString& what) {
            m_files.append({path, what});
            // When no link is involved both bases are usually the same path; the repeated entries
            // change nothing, because find() stops at its first match.
            for (const QString& base : {path, finalTarget(path)}) {
                m_files.append({base + QStringLiteral("-journal"), QStringLiteral("the journal of ") + what});
                m_files.append({base + QStringLiteral("-wal"), QStringLiteral("the write-ahead log of ") + what});
                m_files.append(
                    {base + QStringLiteral("-shm"), QStringLiteral("the index of the write-ahead log of ") + what});
            }
        };
        withCompanions(data, dataFile);
        withCompanions(backup, backupFile);
        withCompanions(compaction, QStringLiteral("the copy the compaction of Zindo's data file makes"));
        m_files.append(
            {joinPath(dataFolder, QStringLiteral("roster.ldb")), QStringLiteral("the lock file of ") + dataFile});
        m_files.append(
            {data + QStringLiteral(".moving"), QStringLiteral("the copy of Zindo's data file a move writes")});
        m_files.append(
            {backup + QStringLiteral(".moving"), QStringLiteral("the copy of Zindo's automatic backup a move writes")});
        m_files.append({joinPath(dataFolder, QStringLiteral("roster.move")),
                        QStringLiteral("the note Zindo keeps while it moves the data file")});
        m_files.append({joinPath(dataFolder, QStringLiteral("roster.moved-here")),
                        QStringLiteral("the note Zindo keeps while it ends a move of the data file here")});
        // The real path is what find() compares folders with; the path as named is used to build
        // the one shown to the user.
        m_dataFolder = finalTarget(dataFolder);
        m_dataFolderNamed = dataFolder;
        // Only the shape is tested, not whether the digits form a date:
        // rostback-0000-00-00-000000.mdb matches as well. The anchors keep out longer names that
        // merely contain such a part.
        m_patterns.append(
            {QRegularExpression(QStringLiteral("^rostback-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.mdb(-journal|-wal|-shm)?$")),
             QStringLiteral("one of Zindo's older automatic backups")});
        m_patterns.append(
            {QRegularExpression(QStringLiteral("^roster\\.before-restore-[-0-9]+\\.mdb(-journal|-wal|-shm)?$")),
             QStringLiteral("Zindo's data file as it was before a backup was restored")});
    }
    if (!programFolder.isEmpty()) {
        m_files.append({joinPath(programFolder, QStringLiteral("zindo.ini")), QStringLiteral("Zindo's settings file")});
        m_files.append(
            {joinPath(programFolder, QStringLiteral("zindo.set")), QStringLiteral("Zindo's window placement file")});
    }
}

QString OwnFiles::finalTarget(const QString& name) {
    if (name.isEmpty())
        return {};
    QString path = inRealFolder(QFileInfo(name).absoluteFilePath());
    for (int turn = 0; turn < kMostLinks; ++turn) {
        char to[PATH_MAX];
        // readlink() fails both on a file that is no link and on a name where nothing exists,
        // which ends the walk; a dangling link therefore yields the place it points to. It adds no
        // terminating zero, hence the explicit length below, and a full buffer may hold a cut-off
        // target, so that is not followed.
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), to, sizeof to);
        if (n <= 0 || n >= ssize_t(sizeof to))
            return path;
        const QString link = QFile::decodeName(QByteArray(to, n));
        // A relative link counts from the folder of the link, not from the working directory:
        // /a/b/x leading to ../c/y becomes /a/b/../c/y, and /a/c/y once the folder is resolved.
        path = inRealFolder(QDir::isAbsolutePath(link) ? link : joinPath(QFileInfo(path).absolutePath(), link));
    }
    // Reached only after 40 links, as in a ring of links: the last path stands.
    return path;
}

QString OwnFiles::whichIs(const QString& name) const {
    return find(name).what;
}

// Tries the exact files first, by path and then by device and inode, and the patterns after them.
// The path comparison also catches an own file that does not exist yet, which stat() could not.
OwnFiles::Own OwnFiles::find(const QString& name) const {
    if (name.isEmpty())
        return {};
    const QString target = finalTarget(name);
    struct stat named {};
    const bool exists = statOf(target, named);
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const Own& own = m_files[i];
        if (finalTarget(own.path) == target)
            return own;
        // The same file on disk by another way: a hard link, a folder mounted twice, a letter case the disk ignores.
        struct stat st {};
        if (exists && statOf(own.path, st) && st.st_dev == named.st_dev && st.st_ino == named.st_ino)
            return own;
    }
    if (m_dataFolder.isEmpty())
        return {};
    const QFileInfo info(target);
    // Patterns count only for files directly in the data folder; the same name elsewhere is the
    // user's own.
    if (info.absolutePath() == m_dataFolder)
        for (const Pattern& p : m_patterns)
            if (p.name.match(info.fileName()).hasMatch())
                return {joinPath(m_dataFolderNamed, info.fileName()), p.what};
    // The same file as one of them by another way (a hard link, say).
    if (exists)
        for (const QString& file : QDir(m_dataFolder).entryList(QDir::Files | QDir::Hidden))
            for (const Pattern& p : m_patterns) {
                struct stat st {};
                const QString path = joinPath(m_dataFolderNamed, file);
                // The name is matched first, so stat() runs only for files that fit a pattern.
                if (p.name.match(file).hasMatch() && statOf(path, st) && st.st_dev == named.st_dev &&
                    st.st_ino == named.st_ino)
                    return {path, p.what};
            }
    return {};
}

bool OwnFiles::refuses(Dialogs& dialogs, const QString& name, Use use) const {
    const Own own = find(name);
    // The path decides, since find() returns an empty one when nothing matched.
    if (own.path.isEmpty())
        return false;
    // The three texts go in with one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    const QString which = QStringLiteral("The file %1 is %2, %3.")
                              .arg(QDir::toNativeSeparators(name), own.what, QDir::toNativeSeparators(own.path));
    dialogs.message(which + CR +
                    (use == Use::Write ? QStringLiteral("Zindo never writes over it. Choose another name.")
                                       : QStringLiteral("Zindo does not import its own files. Choose another file.")));
    return true;
}
