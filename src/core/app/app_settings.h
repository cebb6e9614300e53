// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A setting that was read from a file as text and is written back exactly as read, unless the program set it
// as a number, which is then written in the classic number form (" 1 ").
class TextOrNumber {
public:
    TextOrNumber() = default;
    static TextOrNumber fromText(const QString& text) {
        TextOrNumber v;
        v.m_text = text;
        v.m_isText = true;
        return v;
    }
    static TextOrNumber fromNumber(long long n) {
        TextOrNumber v;
        v.m_number = n;
        return v;
    }
    bool isText() const { return m_isText; }
    // The value as a whole number: surrounding spaces removed; text that is not a number counts as 0.
    long long toNumber() const;
    // How the value is written to a settings file.
    QString written() const;

private:
    QString m_text;
    long long m_number = 0;
    bool m_isText = false;
};

// A settings line read as a number: surrounding spaces removed; anything that is not a finite number of a
// sensible size reads as 0.
long long settingsNumber(const QString& text);

// A number written to a settings line: a space for the sign of a non-negative number, the digits, a space.
QString writtenNumber(long long n);

// The program-wide settings and start-up state, one instance for the whole run.
struct AppSettings {
    QString DataFolder;
    // The data folder line of zindo.ini when it named no folder Zindo can use (empty, or not a full path), as read;
    // DataFolder is then the program folder. Empty when the line was good or absent.
    QString DataFolderRefused;
    QString ReturnName;
    QString ReturnLine1;
    QString ReturnLine2;
    QString ReturnLine3;
    TextOrNumber PrintReturnAddress;

    // Main-window placement in twips; 0 means centre (top, left) or the default height.
    long long MainTop = 0;
    long long MainLeft = 0;
    qint32 MainHeight = 0;

    // The search window's hand-over to the main window: the chosen person's ID (any ID; -1 for none) and the
    // search text.
    qint64 PendingPersonID = -1;
    QString PendingKeyword;

    // Non-zero while the data-folder change closes and reopens the main window.
    int Relocating = 0;

    // The settings beyond the six lines of zindo.ini, kept after them as "key=value" lines (the last "=" ends the
    // key, so a printer's name may hold one): the label sheet and each printer's offsets, the preview option.
    QMap<QString, QString> More;
    // Lines after the six that are not "key=value" (a note the user added, say): written back as they were.
    QStringList MoreUnread;
    // The installed printers and how many there are.
    QStringList PrinterNames;
    int PrinterCount = 0;
};
