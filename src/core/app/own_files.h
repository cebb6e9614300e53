// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

class Dialogs;

// The guard of the program's own files, which no file the user names may be: the data file roster.mdb with its
// journal, write-ahead log and index, the automatic backup rostback.mdb, the compaction's copy rosttemp.mdb (each
// with its journal), the lock file roster.ldb, the copies a move of the data file writes (*.moving), the dated
// backups beside rostback.mdb (rostback-<date>.mdb) and the data file kept aside before a restore
// (roster.before-restore-<stamp>.mdb), and the settings files zindo.ini and zindo.set.
//
// How to call it: every entry that writes or reads a file at the user's choice asks with the final name it will
// use (after an extension is added), before anything is written or read, and asks for another name when refused:
//
//     const OwnFiles own = app.ownFiles();            // or OwnFiles(programFolder, settings.DataFolder)
//     if (own.refuses(dialogs, name, OwnFiles::Use::Write))
//         continue;                                   // the user has been told which file it is: ask again
//
// A name is compared by the file it finally reaches: links followed (a link that dangles by where it would
// write), ".", ".." and doubled separators, a link to the folder, a hard link or another spelling of a file that
// exists (the same file on disk).
class OwnFiles {
public:
    enum class Use { Write, Read };

    OwnFiles(QString programFolder, QString dataFolder);

    // Which of the program's own files the name reaches, in the user's words ("Zindo's data file"); empty when it
    // reaches none.
    QString whichIs(const QString& name) const;
    // When the name reaches one of the program's own files: tells the user which one it is, and that it is never
    // written over (Write) or read as people (Read), and returns true. False, with nothing shown, otherwise.
    bool refuses(Dialogs& dialogs, const QString& name, Use use) const;

    // The path a name finally reaches: absolute, links followed to their end (a dangling one to where it points),
    // the folder by its real path.
    static QString finalTarget(const QString& name);

private:
    struct Own {
        QString path;
        QString what;
    };
    // The own file the name reaches; an empty path when none.
    Own find(const QString& name) const;

    QList<Own> m_files;
    // The files of the data folder known by the pattern of their names, with their companions.
    QString m_dataFolder;      // by its real path
    QString m_dataFolderNamed; // as named
    struct Pattern {
        QRegularExpression name;
        QString what;
    };
    QList<Pattern> m_patterns;
};
