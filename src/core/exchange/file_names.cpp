#include "core/exchange/file_names.h"

#include "core/app/dialogs.h"
#include "core/app/paths.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kTitle = QStringLiteral("Zindo");

QString ask(Dialogs& dialogs, const QString& first, const QString& again, bool (*acceptable)(const QString&)) {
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
} // namespace

namespace FileNames {

QString withDefaultExtension(const QString& answer) {
    return answer.contains(QLatin1Char('.')) ? answer : answer + QStringLiteral(".CSV");
}

bool CanWriteFile(const QString& name) {
    const QFileInfo info(name);
    if (info.isDir() || (info.exists() && !info.isWritable()))
        return false;
    // The export's own way of writing, tried and taken back: a file beside the name, never the file itself.
    QSaveFile probe(name);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.cancelWriting();
    return true;
}

QString askExportName(Dialogs& dialogs) {
    return ask(dialogs, QStringLiteral("Enter filename for export file"),
               QStringLiteral("Enter a valid filename for export file"), &CanWriteFile);
}

QString askImportName(Dialogs& dialogs) {
    return ask(dialogs, QStringLiteral("Enter filename of the file to import"),
               QStringLiteral("Enter a valid filename for import file"), &FileExists);
}

} // namespace FileNames
