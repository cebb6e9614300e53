// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/interchange/exchange_actions.h"

#include "core/app/dialogs.h"
#include "core/db/data_error.h"
#include "core/interchange/import_outcome.h"
#include "core/interchange/table/column_mapping.h"
#include "core/interchange/table/table_file.h"
#include "core/interchange/vcard/vcard_file.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/interchange/frm_duplicate.h"
#include "ui/interchange/frm_map_columns.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// Two semicolons separate the choices in a Qt file filter; the patterns within one choice are
// separated by spaces.
const QString kVcfFilter = QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)");
const QString kCsvFilter = QStringLiteral("Spreadsheet files (*.csv *.txt *.tsv);;All files (*)");
} // namespace

ExchangeActions::ExchangeActions(AppContext& app, QWidget* window, Window hooks)
    : m_app(app), m_window(window), m_hooks(std::move(hooks)) {}

// The common end of both imports: asks about long values, stores the people, reloads the window
// and shows the summary. Both callers return earlier when there is nobody to store.
void ExchangeActions::storeAndTell(std::vector<ExchangePerson>& people, bool askDuplicates,
                                   const QStringList& fileProblems) {
    // The question about long values comes before the progress window, which would otherwise come up over it.
    const ExchangeStore::LongValues longValues = ImportOutcome::askLongValues(people, m_app.dialogs);
    QProgressDialog progress(QStringLiteral("Importing %1 people...").arg(people.size()), QStringLiteral("Cancel"), 0,
                             1000, m_window);
    progress.setObjectName(QStringLiteral("frmExchangeProgress"));
    progress.setWindowTitle(QStringLiteral("Import"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only when the work is expected to take longer than 300
    // milliseconds, so a short import does not flash it.
    progress.setMinimumDuration(300);
    progress.setValue(0);
    ExchangeStore store(m_hooks.connection());
    // The callback below holds this object by reference, so it has to live until store() has
    // returned.
    DuplicateQuestion question(m_window);
    if (askDuplicates)
        store.askDuplicate = [&question](const ExchangePerson& in, const PersonRecord& there) {
            return question(in, there);
        };
    // Maps the share onto the bar's 0 to 1000, so 0.25 becomes 250. Handling events here lets a
    // click on Cancel arrive while store() is running; the false returned afterwards reports it to
    // the store.
    store.progress = [&progress](double share) {
        progress.setValue(int(share * 1000));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    ExchangeStore::Result result;
    {
        BusyPointer busy;
        try {
            result = store.store(people, longValues);
        } catch (const DataError&) {
            // The progress window goes and the main window reloads on failure as well, before the
            // same error goes on to the caller.
            progress.close();
            m_hooks.reloadAll();
            throw;
        }
    }
    progress.close();
    // Reloaded before the summary, so the window is already up to date while the message is open.
    m_hooks.reloadAll();
    m_app.dialogs.message(ImportOutcome::summary(result, fileProblems), QStringLiteral("Import"));
}

// An empty name ends the import before any file is read. Errors from reading or storing are not
// caught here and go to the caller.
void ExchangeActions::ImportVCard() {
    m_hooks.storeTyped();
    const QString name =
        m_names.forImport(m_app.dialogs, m_app.ownFiles(), QStringLiteral("Import vCard file"), kVcfFilter);
    if (name.isEmpty())
        return;
    VCardFile::Read read;
    {
        BusyPointer busy;
        read = VCardFile::readFile(name);
    }
    if (read.people.empty()) {
        m_app.dialogs.message(QStringLiteral("The file %1 holds no address cards.").arg(name),
                              QStringLiteral("Import"));
        return;
    }
    storeAndTell(read.people, true, read.problems);
}

void ExchangeActions::ExportVCard() {
    m_hooks.storeTyped();
    const int version =
        m_app.dialogs.choose(QStringLiteral("Which vCard version? 4.0 is today's; older programs "
                                            "and phones may need 3.0."),
                             QStringLiteral("Export vCard file"),
                             {QStringLiteral("vCard 4.0"), QStringLiteral("vCard 3.0"), QStringLiteral("Cancel")});
    // The answer is the button's index: 0 for 4.0, 1 for 3.0, 2 for Cancel. Changing the order of
    // the buttons means changing this test and the choice of version below.
    if (version == 2)
        return;
    const QString name = m_names.forExport(m_app.dialogs, m_app.ownFiles(), QStringLiteral("Export vCard file"),
                                           QStringLiteral(".vcf"), kVcfFilter);
    if (name.isEmpty())
        return;
    // The writer is given the data file, not the window's connection, which is why storeTyped
    // comes first.
    BusyPointer busy;
    VCardFile::writeFile(m_app.dataFile(), m_hooks.pattern(), name,
                         version == 0 ? VCardMapping::Version::V4 : VCardMapping::Version::V3);
}

void ExchangeActions::ImportTable() {
    m_hooks.storeTyped();
    const QString name =
        m_names.forImport(m_app.dialogs, m_app.ownFiles(), QStringLiteral("Import from a spreadsheet"), kCsvFilter);
    if (name.isEmpty())
        return;
    // The source is opened before the mapping window, which needs it to offer the columns.
    TableFile::Source source = TableFile::Source::open(name);
    frmMapColumns mapping(source, m_window);
    // Leaving the mapping window in any way but accepting it ends the import with nothing stored.
    if (mapping.exec() != QDialog::Accepted)
        return;
    std::vector<ExchangePerson> people;
    QStringList problems;
    {
        BusyPointer busy;
        // Records, header and choices all come from the mapping window, so they belong together as
        // the user left them. Problems found in the records are collected for the final summary.
        people =
            ColumnMapping::people(mapping.source().records(0, &problems), mapping.source().header(), mapping.choices());
    }
    if (people.empty()) {
        m_app.dialogs.message(QStringLiteral("The file %1 holds nobody below its header.").arg(name),
                              QStringLiteral("Import"));
        return;
    }
    storeAndTell(people, true, problems);
}

// Works like ExportVCard without the version question; with no name given, nothing is written.
void ExchangeActions::ExportTable() {
    m_hooks.storeTyped();
    const QString name = m_names.forExport(m_app.dialogs, m_app.ownFiles(), QStringLiteral("Export for a spreadsheet"),
                                           QStringLiteral(".csv"), kCsvFilter);
    if (name.isEmpty())
        return;
    BusyPointer busy;
    TableFile::writeFile(m_app.dataFile(), m_hooks.pattern(), name);
}
