// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/file_names.h"

#include "core/app/dialogs.h"
#include "core/app/own_files.h"
#include "core/app/paths.h"

#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kTitle = QStringLiteral("Zindo");

QString ask(Dialogs& dialogs, const QString& first, const QString& again, const OwnFiles& own, OwnFiles::Use use,
            const std::function<bool(const QString&)>& acceptable) {
    // Started from a menu the working folder is "/", so a name without a folder is the home folder's, and said so.
    const QString where = CR + QStringLiteral("(a name without a folder is in ") + QDir::homePath() + QLatin1Char(')');
    QString prompt = first + where;
    for (;;) {
        const QString answer = dialogs.input(prompt, kTitle, QString());
        if (answer.isEmpty())
            return {};
        const QString name = FileNames::inHomeFolder(FileNames::withDefaultExtension(answer));
        // Told which of the program's files it is, the user is asked afresh.
        if (own.refuses(dialogs, name, use)) {
            prompt = first + where;
            continue;
        }
        if (acceptable(name))
            return name;
        prompt = QStringLiteral("Bad file name") + CR + again + where;
    }
}
} // namespace

namespace FileNames {

QString withDefaultExtension(const QString& answer) {
    return answer.contains(QLatin1Char('.')) ? answer : answer + QStringLiteral(".CSV");
}

QString inHomeFolder(const QString& name) {
    if (name == QLatin1String("~"))
        return QDir::homePath();
    if (name.startsWith(QLatin1String("~/")))
        return QDir::home().filePath(name.mid(2));
    return QDir::isAbsolutePath(name) ? name : QDir::home().filePath(name);
}

bool isPlainFile(const QString& name) {
    struct stat st {};
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CanWriteFile(const QString& name) {
    const QFileInfo info(name);
    if (info.isDir() || (info.exists() && (!info.isWritable() || !isPlainFile(name))))
        return false;
    // The export's own way of writing, tried and taken back: a file beside the name, never the file itself.
    QSaveFile probe(name);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.cancelWriting();
    return true;
}

QString askExportName(Dialogs& dialogs, const OwnFiles& own) {
    for (;;) {
        const QString name =
            ask(dialogs, QStringLiteral("Enter filename for export file"),
                QStringLiteral("Enter a valid filename for export file"), own, OwnFiles::Use::Write, CanWriteFile);
        // A file that is there is replaced only with the user's word; No asks for another name.
        if (name.isEmpty() || !QFileInfo::exists(name) ||
            YesNo(dialogs,
                  QStringLiteral("The file %1 already exists.").arg(QDir::toNativeSeparators(name)) + CR +
                      QStringLiteral("Replace it?"),
                  kTitle))
            return name;
    }
}

QString askImportName(Dialogs& dialogs, const OwnFiles& own) {
    return ask(dialogs, QStringLiteral("Enter filename of the file to import"),
               QStringLiteral("Enter a valid filename for import file"), own, OwnFiles::Use::Read,
               [](const QString& name) { return FileExists(name) && isPlainFile(name); });
}

} // namespace FileNames
