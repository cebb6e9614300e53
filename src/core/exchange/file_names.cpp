// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/file_names.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"

#include <functional>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kTitle = QStringLiteral("Zindo");

QString ask(Dialogs& dialogs, const QString& first, const QString& again,
            const std::function<bool(const QString&)>& acceptable) {
    QString prompt = first;
    for (;;) {
        const QString answer = dialogs.input(prompt, kTitle, QString());
        if (answer.isEmpty())
            return {};
        const QString name = FileNames::withDefaultExtension(answer);
        if (acceptable(name))
            return name;
        prompt = QStringLiteral("Bad file name") + CR + again;
    }
}
// A file's path through its folder's real path, so a file not there yet has one name however its folder is
// reached (a link to the folder, "..").
QString inRealFolder(const QFileInfo& file) {
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + QLatin1Char('/') + file.fileName();
}
} // namespace

namespace FileNames {

QString withDefaultExtension(const QString& answer) {
    return answer.contains(QLatin1Char('.')) ? answer : answer + QStringLiteral(".CSV");
}

bool isPlainFile(const QString& name) {
    struct stat st {};
    return !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CanWriteFile(const QString& name, const QStringList& kept) {
    const QFileInfo info(name);
    if (info.isDir() || (info.exists() && (!info.isWritable() || !isPlainFile(name))))
        return false;
    const QString target = info.exists() ? info.canonicalFilePath() : inRealFolder(info);
    for (const QString& k : kept) {
        const QFileInfo keptInfo(k);
        if (target == inRealFolder(keptInfo) || (keptInfo.exists() && target == keptInfo.canonicalFilePath()))
            return false;
    }
    // The export's own way of writing, tried and taken back: a file beside the name, never the file itself.
    QSaveFile probe(name);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.cancelWriting();
    return true;
}

QStringList dataFiles(const QString& dataFile) {
    const QString folder = QFileInfo(dataFile).absolutePath();
    return {dataFile,
            dataFile + QStringLiteral("-journal"),
            dataFile + QStringLiteral("-wal"),
            dataFile + QStringLiteral("-shm"),
            joinPath(folder, QStringLiteral("rostback.mdb")),
            joinPath(folder, QStringLiteral("rosttemp.mdb")),
            joinPath(folder, QStringLiteral("roster.ldb"))};
}

QString askExportName(Dialogs& dialogs, const QStringList& kept) {
    return ask(dialogs, QStringLiteral("Enter filename for export file"),
               QStringLiteral("Enter a valid filename for export file"),
               [&kept](const QString& name) { return CanWriteFile(name, kept); });
}

QString askImportName(Dialogs& dialogs) {
    return ask(dialogs, QStringLiteral("Enter filename of the file to import"),
               QStringLiteral("Enter a valid filename for import file"),
               [](const QString& name) { return FileExists(name) && isPlainFile(name); });
}

} // namespace FileNames
