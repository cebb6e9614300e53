// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/settings_files.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"

#include <cmath>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

QString writtenNumber(long long n) {
    // Non-negative numbers carry a space where the sign would be; every number is followed by a space.
    return (n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n)) + QLatin1Char(' ');
}

long long settingsNumber(const QString& text) {
    // Anything that is not a plain, finite number of a sensible size reads as 0 (the default).
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e9)
        return 0;
    return static_cast<long long>(d);
}

namespace {
constexpr const char* kCodePage = "windows-1252";

// The text of a settings file: UTF-8, or, when it is not valid UTF-8 (a file an older program wrote), code page
// 1252, each of whose bytes is a character.
QString readText(const QByteArray& bytes, bool* cp1252 = nullptr) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    const bool inCodePage = utf8.hasError();
    if (inCodePage)
        text = QStringDecoder(kCodePage)(bytes);
    if (cp1252)
        *cp1252 = inCodePage;
    return text;
}
} // namespace

long long TextOrNumber::toNumber() const {
    return m_isText ? settingsNumber(m_text) : m_number;
}

QString TextOrNumber::written() const {
    return m_isText ? m_text : writtenNumber(m_number);
}

QStringList settingsLines(const QString& content) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && content[end] != u'\r' && content[end] != u'\n')
            ++end;
        lines << content.mid(start, end - start);
        if (end < n && content[end] == u'\r' && end + 1 < n && content[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

SettingsFiles::SettingsFiles(QString programFolder, Dialogs& dialogs)
    : m_folder(std::move(programFolder)), m_dialogs(dialogs) {}

QString SettingsFiles::iniPath() const {
    return joinPath(m_folder, QStringLiteral("zindo.ini"));
}

QString SettingsFiles::setPath() const {
    return joinPath(m_folder, QStringLiteral("zindo.set"));
}

namespace {
// What a file is and how it stands: another file put in its place (a save through a new file renamed over it) or
// a write into it changes it. Empty when there is no file.
QByteArray fileState(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const long long parts[] = {static_cast<long long>(st.st_dev),
                               static_cast<long long>(st.st_ino),
                               static_cast<long long>(st.st_size),
                               st.st_mtim.tv_sec,
                               st.st_mtim.tv_nsec,
                               st.st_ctim.tv_sec,
                               st.st_ctim.tv_nsec};
    return QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
}
} // namespace

bool SettingsFiles::iniChangedSinceLoad() const {
    return m_iniRead.isEmpty() || fileState(iniPath()) != m_iniRead;
}

bool SettingsFiles::LoadSettings(AppSettings& s) {
    const QString path = iniPath();
    m_iniRead.clear();
    if (!FileExists(path)) {
        s.ReturnName.clear();
        s.ReturnLine1.clear();
        s.ReturnLine2.clear();
        s.ReturnLine3.clear();
        s.PrintReturnAddress = TextOrNumber::fromNumber(0);
        s.DataFolder = m_folder;
        if (SaveSettings(s))
            m_iniRead = fileState(path);
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.message(QStringLiteral("The settings file %1 could not be read (%2).").arg(path, file.errorString()) +
                          CR + QStringLiteral("Zindo goes on with its default settings."));
        s.PrintReturnAddress = TextOrNumber::fromNumber(0);
        s.DataFolder = m_folder;
        return true;
    }
    // Taken before the reading: a write that comes while it reads counts as a change.
    const QByteArray state = fileState(path);
    const QStringList lines = settingsLines(readText(file.readAll(), &m_iniCp1252));
    file.close();
    if (lines.isEmpty()) {
        QFile::remove(path);
        m_dialogs.message(QStringLiteral("ini file is corrupted.") + CR + QStringLiteral("Please restart"));
        return false;
    }
    auto line = [&](int i, const QString& fallback) { return i < lines.size() ? lines[i] : fallback; };
    s.ReturnName = lines[0];
    s.PrintReturnAddress = lines.size() > 1 ? TextOrNumber::fromText(lines[1]) : TextOrNumber::fromNumber(0);
    // An empty or relative folder would put the data file wherever the program happens to run.
    s.DataFolder = line(2, m_folder);
    s.DataFolderRefused.clear();
    if (s.DataFolder.trimmed().isEmpty() || QDir::isRelativePath(s.DataFolder)) {
        // Told at the start, before any data file is made in the program folder instead.
        if (lines.size() > 2)
            s.DataFolderRefused = lines[2].isEmpty() ? QStringLiteral("(an empty line)") : lines[2];
        s.DataFolder = m_folder;
    }
    s.ReturnLine1 = line(3, QString());
    s.ReturnLine2 = line(4, QString());
    s.ReturnLine3 = line(5, QString());
    // Settings beyond the six lines, one "key=value" a line after them.
    s.More.clear();
    s.MoreUnread.clear();
    for (int i = 6; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].lastIndexOf(QLatin1Char('='));
        if (eq > 0)
            s.More.insert(lines[i].left(eq), lines[i].mid(eq + 1));
        else if (!lines[i].trimmed().isEmpty())
            s.MoreUnread << lines[i];
    }
    m_iniRead = state;
    return true;
}

bool SettingsFiles::SaveSettings(const AppSettings& s) {
    QStringList lines{s.ReturnName, s.PrintReturnAddress.written(), s.DataFolder, s.ReturnLine1, s.ReturnLine2,
                      s.ReturnLine3};
    // A line break in a key or value (a printer's name, say) would end the line and start another setting:
    // each is written as a space instead.
    auto oneLine = [](QString text) {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    };
    for (auto it = s.More.cbegin(); it != s.More.cend(); ++it)
        lines << oneLine(it.key()) + QLatin1Char('=') + oneLine(it.value());
    for (const QString& line : s.MoreUnread)
        lines << oneLine(line);
    return writeLines(iniPath(), lines, m_iniCp1252);
}

void SettingsFiles::LoadWindowPlace(AppSettings& s) {
    const QString path = setPath();
    if (!FileExists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return; // unreadable placement: the window takes its default place
    const QStringList lines = settingsLines(readText(file.readAll()));
    s.MainTop = 0;
    s.MainLeft = 0;
    s.MainHeight = 0;
    if (lines.size() > 0)
        s.MainTop = settingsNumber(lines[0]);
    if (lines.size() > 1)
        s.MainLeft = settingsNumber(lines[1]);
    if (lines.size() > 2)
        s.MainHeight = static_cast<qint32>(settingsNumber(lines[2]));
}

bool SettingsFiles::SaveWindowPlace(const AppSettings& s) {
    return writeLines(setPath(), {writtenNumber(s.MainTop), writtenNumber(s.MainLeft), writtenNumber(s.MainHeight)});
}

bool SettingsFiles::writeLines(const QString& path, const QStringList& lines, bool cp1252) {
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray content = text.toUtf8();
    if (cp1252) {
        // Back in the code page it was read in, unless a character typed since has no place in it: then the
        // whole file becomes UTF-8 rather than lose that character.
        QByteArray inCodePage = QStringEncoder(kCodePage)(text);
        if (QStringDecoder(kCodePage)(inCodePage) == text)
            content = std::move(inCodePage);
    }
    // Written to a new file that replaces the old one only when complete, so a full disk never leaves half a file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    // Told once a run for each reason: the same failure again (the other settings file, the end of the program)
    // tells the user nothing new.
    const QString reason = file.errorString();
    if (!m_toldReasons.contains(reason)) {
        m_toldReasons.insert(reason);
        m_dialogs.message(QStringLiteral("Zindo could not save its settings to %1 (%2).").arg(path, reason) + CR +
                          QStringLiteral("The settings will not be kept."));
    }
    return false;
}
