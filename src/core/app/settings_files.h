// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/app_settings.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class Dialogs;

// zindo.ini (data folder and return address) and zindo.set (main-window placement) in the program folder.
// A file that cannot be written is reported to the user in plain words, once a run for each reason; the program
// goes on.
class SettingsFiles {
public:
    SettingsFiles(QString programFolder, Dialogs& dialogs);

    QString iniPath() const;
    QString setPath() const;

    // Fills the data folder and the return address from zindo.ini, creating it with defaults on a first run.
    // Returns false when the file is damaged (empty): it has then been deleted, the user told, and the program
    // must end.
    bool LoadSettings(AppSettings& settings);
    // Rewrites zindo.ini from the settings; false (after telling the user) when it could not be written.
    bool SaveSettings(const AppSettings& settings);
    // Whether zindo.ini may have been written since LoadSettings() last read it through this object (by another
    // copy of the program, say): true when it was never read or its file is another or changed since.
    bool iniChangedSinceLoad() const;
    // Fills the placement from zindo.set when the file exists.
    void LoadWindowPlace(AppSettings& settings);
    // Rewrites zindo.set from the placement; false (after telling the user) when it could not be written.
    bool SaveWindowPlace(const AppSettings& settings);

private:
    bool writeLines(const QString& path, const QStringList& lines, bool cp1252 = false);

    QString m_folder;
    Dialogs& m_dialogs;
    // zindo.ini was read in code page 1252 (it is not valid UTF-8): it is written back in it. A new file is UTF-8.
    bool m_iniCp1252 = false;
    // What zindo.ini's file was when LoadSettings() read it (device, inode, size, times); empty when not read.
    QByteArray m_iniRead;
    // The reasons a settings file could not be written that the user has been told this run.
    QSet<QString> m_toldReasons;
};

// Splits a settings file's text into lines: CR LF, a bare LF and a bare CR each end a line.
QStringList settingsLines(const QString& content);
