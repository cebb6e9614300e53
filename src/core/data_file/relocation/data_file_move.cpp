// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_file/relocation/data_file_move.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"
#include "core/data_file/data_file_check.h"
#include "core/data_file/files/damaged_copy.h"
#include "core/data_file/files/data_file_lock.h"
#include "core/data_file/files/file_moves.h"
#include "core/db/count_people.h"
#include "core/db/data_error.h"

#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The file at path as it stands on disk (device, inode, size); empty when there is none.
QString identity(const QString& path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2:%3").arg(st.st_dev).arg(st.st_ino).arg(st.st_size);
}

bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A failed write into folder, in the words the user reads.
QString writeProblem(int err, const QString& folder) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("The disk of the folder %1 is full: there is not enough room for the data file.")
            .arg(folder);
    case EACCES:
    case EPERM:
        return QStringLiteral("The folder %1 cannot be written: Zindo may not write to it.").arg(folder);
    case EROFS:
        return QStringLiteral("The folder %1 cannot be written: it is on a disk that cannot be written.").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The folder %1 no longer exists.").arg(folder);
    case EIO:
        return QStringLiteral("The disk of the folder %1 could not be written (it reports an input/output error).")
            .arg(folder);
    default:
        return QStringLiteral("The copy could not be written to the folder %1 (%2).")
            .arg(folder, QString::fromLocal8Bit(std::strerror(err)));
    }
}

// Writes from's bytes into the empty file at to and to the disk. 0 when done, else the error number; a failed read
// of from is told as such through readFailed.
int copyBytes(const QString& from, const QString& to, bool& readFailed) {
    readFailed = false;
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        readFailed = true;
        return errno;
    }
    const int out = ::open(native(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            readFailed = true;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got && err == 0;) {
            const ssize_t put = ::write(out, buffer.constData() + done, got - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                err = put < 0 ? errno : ENOSPC;
            else
                done += put;
        }
        if (err != 0)
            break;
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    return err;
}

// Why the copy at copy is not the data file from is, or empty when it is: as large, sound, as many people.
QString copyProblem(const QString& copy, qint64 size, qint32 people) {
    if (QFileInfo(copy).size() != size)
        return QStringLiteral("The copy is not as large as the data file.");
    // (A copy of a file with a table of another shape has that shape too: the start that opens it mends it.)
    if (const DataFileHealth h = checkDataFile(copy); h != DataFileHealth::Good && h != DataFileHealth::OtherShape)
        return QStringLiteral("The copy does not read as a data file.");
    try {
        if (CountPeople(copy) != people)
            return QStringLiteral("The copy does not hold as many people as the data file.");
    } catch (const DataError& e) {
        return QStringLiteral("The copy does not read: %1").arg(e.message());
    }
    return {};
}
} // namespace

QString verifiedCopy(const QString& from, const QString& to, bool replace) {
    const QString folder = QFileInfo(to).absolutePath();
    if (!QFileInfo(folder).isDir())
        return writeProblem(ENOENT, folder);
    struct stat source {};
    qint32 people = 0;
    try {
        if (::stat(native(from).constData(), &source) != 0)
            throw DataError(QString::fromLocal8Bit(std::strerror(errno)));
        people = CountPeople(from);
    } catch (const DataError& e) {
        return QStringLiteral("The data file %1 could not be read: %2").arg(from, e.message());
    }
    const QString part = to + QStringLiteral(".moving");
    ::unlink(native(part).constData()); // only ever a leftover of a copy cut short
    if (!createEmptyLike(part, from))
        return writeProblem(errno, folder);
    bool readFailed = false;
    const int err = copyBytes(from, part, readFailed);
    QString problem;
    if (err != 0)
        problem = readFailed ? QStringLiteral("The data file %1 could not be read (%2).")
                                   .arg(from, QString::fromLocal8Bit(std::strerror(err)))
                             : writeProblem(err, folder);
    else
        problem = copyProblem(part, source.st_size, people);
    if (problem.isEmpty() && !(replace ? renameReplace(part, to) : renameNoReplace(part, to)))
        problem = errno == EEXIST ? QStringLiteral("A file named %1 appeared meanwhile.").arg(to)
                                  : writeProblem(errno, folder);
    if (!problem.isEmpty()) {
        if (::unlink(native(part).constData()) != 0 && errno != ENOENT)
            problem += QStringLiteral(" The unfinished copy %1 could not be removed (%2); it holds nothing that is not "
                                      "in the data file and may be deleted.")
                           .arg(part, QString::fromLocal8Bit(std::strerror(errno)));
        return problem;
    }
    syncFolder(folder);
    return {};
}

namespace {
// The note of a move that runs, in the old folder: the folder its copies are made in.
class MoveNote {
public:
    MoveNote(const QString& oldFolder, const QString& newFolder) : m_path(moveNotePath(oldFolder)) {
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(newFolder.toUtf8());
    }
    ~MoveNote() { remove(); }
    MoveNote(const MoveNote&) = delete;
    MoveNote& operator=(const MoveNote&) = delete;
    void remove() const { QFile::remove(m_path); }

private:
    QString m_path;
};

// One file of the move: where it was, where its checked copy is, and that copy as it was put in place.
struct MovedFile {
    QString from, to, what;
    QString placed; // identity() of the copy once in place; empty when it was not moved
};

// The automatic backup goes along; one left in the new folder by a data file that is gone there is kept aside
// first. Empty when it moved (or there was none), else why it stayed.
QString moveBackup(MovedFile& backup) {
    if (!FileExists(backup.from))
        return {};
    QString problem;
    if (somethingAt(backup.to)) {
        try {
            keepCopyAside(backup.to, QStringLiteral("before-move"), DamagedCopy::Move);
        } catch (const DataError& e) {
            problem = e.message();
        }
    }
    if (problem.isEmpty())
        problem = verifiedCopy(backup.from, backup.to, false);
    if (problem.isEmpty())
        backup.placed = identity(backup.to);
    return problem;
}

// The tag of an old file kept aside by a move until its copy has been read whole in the new folder.
const QString kAsideTag = QStringLiteral("kept-until-moved");

// The same file on disk (device and inode), whatever was written to it since.
bool sameFile(const QString& path, const QString& placed) {
    const QString now = identity(path);
    return !now.isEmpty() && now.section(QLatin1Char(':'), 0, 1) == placed.section(QLatin1Char(':'), 0, 1);
}

// Only a file whose copy is still the one put in place leaves its name in the old folder (another program may
// remove or replace the copy meanwhile: the old file is then all there is, and stays; false). It is renamed
// aside (aside), not removed, until the program has read its copy whole in the new folder. A file another program
// has open stays where it is; so does one that cannot be renamed; both are told in leftBehind.
bool setAside(const MovedFile& f, QStringList& leftBehind, QString& aside) {
    const QString other = otherProgramWithFileOpen(f.from);
    if (!other.isEmpty()) {
        leftBehind << QStringLiteral("The old %1 %2 stayed where it was: another program (%3) has it open.")
                          .arg(f.what, f.from, other);
        return true;
    }
    if (identity(f.to) != f.placed)
        return false;
    try {
        aside = keepCopyAside(f.from, kAsideTag, DamagedCopy::Move);
    } catch (const DataError&) {
        leftBehind << QStringLiteral("The old %1 %2 could not be removed (%3).")
                          .arg(f.what, f.from, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return true;
}

// An old file kept aside takes its own name again; where it cannot, the user is told where it is.
void putBack(const MovedFile& f, const QString& aside, QStringList& leftBehind) {
    if (!aside.isEmpty() && !renameNoReplace(aside, f.from))
        leftBehind << QStringLiteral("The old %1 as it was before the move is kept as %2.").arg(f.what, aside);
}

// The copy in its place reads whole: still the file put there, and sound.
bool readsWhole(const MovedFile& f) {
    const DataFileHealth h = checkDataFile(f.to);
    return sameFile(f.to, f.placed) && (h == DataFileHealth::Good || h == DataFileHealth::OtherShape);
}

// An old file a move left in the old folder: kept aside, or still under its own name (the move was killed before
// it set it aside), beside the name of its copy in the folder moved to.
struct LeftByMove {
    QString path, copyName;
    bool ownName;
};

// What a move left in folder.
QList<LeftByMove> keptAside(const QString& folder) {
    QList<LeftByMove> found;
    const QDir dir(folder);
    for (const QString& base : {QStringLiteral("roster"), QStringLiteral("rostback")}) {
        const QString own = base + QStringLiteral(".mdb");
        if (FileExists(dir.filePath(own)))
            found.append({dir.filePath(own), own, true});
        for (const QString& name :
             dir.entryList({base + QLatin1Char('.') + kAsideTag + QStringLiteral("-*.mdb")}, QDir::Files))
            found.append({dir.filePath(name), own, false});
    }
    return found;
}

// The same bytes in both files.
bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 20);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size()))
            return false;
    }
    return true;
}

// The old file may go: its copy reads whole and holds as many people as it did. One under its own name may have
// been used since (by another program, or by this one after a change of folder back to it): it goes only while its
// copy is still the same bytes.
bool copyHoldsAll(const LeftByMove& old, const QString& copy) {
    if (const DataFileHealth h = checkDataFile(copy); h != DataFileHealth::Good && h != DataFileHealth::OtherShape)
        return false;
    if (old.ownName)
        return sameBytes(old.path, copy);
    try {
        return CountPeople(copy) == CountPeople(old.path);
    } catch (const DataError&) {
        return false;
    }
}
} // namespace

DataFilesMove moveDataFiles(const QString& oldFolder, const QString& newFolder,
                            const std::function<bool()>& beforeRemoval, const std::function<void()>& afterSetAside,
                            const std::function<bool()>& reopen) {
    DataFilesMove result;
    // Noted in the old folder while the copies are made, so a start after a move cut short finds what it left.
    const MoveNote note(oldFolder, newFolder);
    MovedFile data{joinPath(oldFolder, QStringLiteral("roster.mdb")),
                   joinPath(newFolder, QStringLiteral("roster.mdb")),
                   QStringLiteral("data file"),
                   {}};
    result.problem = verifiedCopy(data.from, data.to, false);
    if (!result.problem.isEmpty())
        return result;
    result.moved = true;
    data.placed = identity(data.to);
    MovedFile backup{joinPath(oldFolder, QStringLiteral("rostback.mdb")),
                     joinPath(newFolder, QStringLiteral("rostback.mdb")),
                     QStringLiteral("automatic backup"),
                     {}};
    const QString backupProblem = moveBackup(backup);
    if (!backupProblem.isEmpty())
        result.leftBehind << QStringLiteral("The automatic backup stayed in %1: %2").arg(oldFolder, backupProblem);

    // A start after the program was killed from here on finds the old files (kept aside or not yet) through this
    // note. It is written before the settings change and the old folder's note goes only after, so whichever
    // folder the settings name when the program is killed, its start finds what the move left in the other.
    {
        QFile asideNote(asideNotePath(newFolder));
        if (asideNote.open(QIODevice::WriteOnly | QIODevice::Truncate))
            asideNote.write(oldFolder.toUtf8());
    }
    syncFolder(newFolder);
    if (beforeRemoval && !beforeRemoval()) {
        ::unlink(native(data.to).constData());
        if (!backup.placed.isEmpty())
            ::unlink(native(backup.to).constData());
        QFile::remove(asideNotePath(newFolder));
        syncFolder(newFolder);
        result.moved = false;
        result.withdrawn = true;
        result.leftBehind.clear();
        return result;
    }
    note.remove(); // the settings name the new folder: nothing unfinished is left there
    syncFolder(oldFolder);
    QString dataAside, backupAside;
    const auto undo = [&](const QString& problem) {
        putBack(data, dataAside, result.leftBehind);
        putBack(backup, backupAside, result.leftBehind);
        syncFolder(oldFolder);
        QFile::remove(asideNotePath(newFolder));
        result.moved = false;
        result.copyGone = true;
        result.problem = problem;
        return result;
    };
    const QString gone =
        QStringLiteral("The copy %1 was removed or changed by another program before the move was done.").arg(data.to);
    if (!setAside(data, result.leftBehind, dataAside)) {
        result.leftBehind.clear();
        return undo(gone);
    }
    if (!backup.placed.isEmpty() && !setAside(backup, result.leftBehind, backupAside))
        result.leftBehind << QStringLiteral("The old automatic backup %1 stayed where it was: its copy %2 was removed "
                                            "or changed by another program.")
                                 .arg(backup.from, backup.to);
    syncFolder(oldFolder);
    if (afterSetAside)
        afterSetAside();
    // The old files go only once the program has opened the copy again in its place and it reads whole there;
    // otherwise they are put back.
    if (!readsWhole(data)) {
        result.leftBehind.clear();
        return undo(gone);
    }
    if (reopen && !reopen()) {
        result.leftBehind.clear();
        return undo(QStringLiteral("The data file could not be opened again in %1 after it was copied there, so "
                                   "the move was undone.")
                        .arg(newFolder));
    }
    if (!readsWhole(data)) {
        result.leftBehind.clear();
        return undo(gone);
    }
    result.reopened = static_cast<bool>(reopen);
    // Each old file goes only while its copy is still the one put in place.
    for (const auto& [f, aside, copyThere] :
         {std::tuple{&data, dataAside, true}, std::tuple{&backup, backupAside, sameFile(backup.to, backup.placed)}}) {
        if (aside.isEmpty())
            continue;
        if (!copyThere) {
            putBack(*f, aside, result.leftBehind);
            result.leftBehind << QStringLiteral("The old %1 %2 stayed where it was: its copy %3 was removed or changed "
                                                "by another program.")
                                     .arg(f->what, f->from, f->to);
        } else if (::unlink(native(aside).constData()) != 0 && errno != ENOENT) {
            result.leftBehind << QStringLiteral("The old %1 %2 could not be removed (%3).")
                                     .arg(f->what, aside, QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    syncFolder(oldFolder);
    QFile::remove(asideNotePath(newFolder));
    syncFolder(newFolder);
    return result;
}

QString otherProgramWithFileOpen(const QString& path) {
    struct stat file {};
    if (::stat(native(path).constData(), &file) != 0)
        return {};
    const QString self = QString::number(::getpid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat open {};
            if (::stat(native(fds.filePath(fd)).constData(), &open) == 0 && open.st_dev == file.st_dev &&
                open.st_ino == file.st_ino) {
                QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
                const QString name =
                    comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
                return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : name;
            }
        }
    }
    return {};
}

QString moveNotePath(const QString& folder) {
    return joinPath(folder, QStringLiteral("roster.move"));
}

QString asideNotePath(const QString& newFolder) {
    return joinPath(newFolder, QStringLiteral("roster.moved-here"));
}

namespace {
// Whether the note at notePath names folder.
bool noteNames(const QString& notePath, const QString& folder) {
    QFile note(notePath);
    if (!note.open(QIODevice::ReadOnly))
        return false;
    const QString named = QString::fromUtf8(note.readAll());
    return !named.isEmpty() && sameFolder(named, folder);
}

// The old files a move into dataFolder kept aside (or left under their own names), where the program was killed
// before it removed them: each goes once its copy here reads whole and holds as many people, and only where no
// running copy of the program uses the old folder; else it is kept and told.
QString removeKeptAside(const QString& dataFolder) {
    const QString notePath = asideNotePath(dataFolder);
    QFile note(notePath);
    if (!note.exists() || !note.open(QIODevice::ReadOnly))
        return {};
    const QString oldFolder = QString::fromUtf8(note.readAll());
    note.close();
    // An old folder out of reach now (a disk not mounted) is looked at again at a later start.
    if (!oldFolder.isEmpty() && !QFileInfo::exists(oldFolder))
        return {};
    QStringList kept;
    DataFileLock probe;
    if (!oldFolder.isEmpty() && QFileInfo(oldFolder).isDir() && !sameFolder(oldFolder, dataFolder)) {
        const bool held = probe.acquire(oldFolder) == DataFileLock::State::Held;
        for (const LeftByMove& old : keptAside(oldFolder)) {
            // Where the old folder cannot be locked (another copy uses it, or it cannot be written), nothing there
            // goes, and the files kept aside are told.
            if (!held) {
                if (!old.ownName)
                    kept << old.path;
            } else if (!copyHoldsAll(old, joinPath(dataFolder, old.copyName)) ||
                       ::unlink(native(old.path).constData()) != 0) {
                kept << old.path;
            }
        }
        // The old folder's own note of the move, where the program was killed before it went: the move is done.
        if (held && noteNames(moveNotePath(oldFolder), dataFolder))
            QFile::remove(moveNotePath(oldFolder));
        probe.release();
        if (held)
            syncFolder(oldFolder);
    }
    QFile::remove(notePath);
    if (kept.isEmpty())
        return {};
    return QStringLiteral("A move of the data file from %1 was cut short. What it held before the move is kept as:")
               .arg(oldFolder) +
           CR + kept.join(CR);
}

// What a move from dataFolder that was cut short left in the folder it moved to.
QString removeCopiesOfMove(const QString& dataFolder) {
    const QString notePath = moveNotePath(dataFolder);
    QFile note(notePath);
    if (!note.exists() || !note.open(QIODevice::ReadOnly))
        return {};
    const QString target = QString::fromUtf8(note.readAll());
    note.close();
    QStringList kept;
    DataFileLock probe;
    // Only where no running copy of the program uses the folder: then nothing there is a move's but a leftover.
    if (!target.isEmpty() && QFileInfo(target).isDir() && !sameFolder(target, dataFolder) &&
        probe.acquire(target) == DataFileLock::State::Held) {
        for (const QString& name : {QStringLiteral("roster.mdb.moving"), QStringLiteral("rostback.mdb.moving")}) {
            const QString path = joinPath(target, name);
            if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
                kept << QStringLiteral("%1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        // A copy the move had put in place goes too, while it is still the same bytes as the file here (else a
        // later move there would find a data file already there).
        for (const QString& name : {QStringLiteral("roster.mdb"), QStringLiteral("rostback.mdb")}) {
            const QString path = joinPath(target, name);
            if (sameBytes(joinPath(dataFolder, name), path) && ::unlink(native(path).constData()) != 0)
                kept << QStringLiteral("%1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        // The note of the move's last step, where the program was killed before the settings named the target.
        if (noteNames(asideNotePath(target), dataFolder))
            QFile::remove(asideNotePath(target));
        probe.release(); // and roster.ldb with it
        if (QFileInfo::exists(joinPath(target, QStringLiteral("roster.ldb"))))
            kept << joinPath(target, QStringLiteral("roster.ldb"));
    }
    QFile::remove(notePath);
    if (kept.isEmpty())
        return {};
    return QStringLiteral("A move of the data file to %1 was cut short, and Zindo could not remove what it left "
                          "there:")
               .arg(target) +
           CR + kept.join(CR) + CR +
           QStringLiteral("These files hold nothing that is not in the data file and may be "
                          "deleted.");
}
} // namespace

QString removeLeftoversOfMove(const QString& dataFolder) {
    const QString keptAsideNow = removeKeptAside(dataFolder);
    QString left = removeCopiesOfMove(dataFolder);
    if (!keptAsideNow.isEmpty())
        left = left.isEmpty() ? keptAsideNow : left + CR + keptAsideNow;
    return left;
}

QString withoutTrailingSeparator(const QString& folder) {
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        return folder.chopped(1);
    return folder;
}

bool sameFolder(const QString& a, const QString& b) {
    if (withoutTrailingSeparator(a) == withoutTrailingSeparator(b))
        return true;
    struct stat sa {
    }, sb{};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
