// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/report_actions.h"

#include "core/app/dialogs.h"
#include "core/app/own_files.h"
#include "core/db/count_people.h"
#include "core/db/data_error.h"
#include "core/printing/best_referrals.h"
#include "core/printing/envelope.h"
#include "core/printing/print_device.h"
#include "core/printing/reports.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/qprinter_device.h"
#include "ui/printing/system_printer_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const PrinterCatalog& catalogOf(const AppContext& app) {
    static const SystemPrinterCatalog system;
    return app.printerCatalog ? *app.printerCatalog : system;
}

// Lets the window repaint between pages; the user's input waits until the report is done.
void letWindowsPaint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

ReportActions::ReportActions(AppContext& app, QWidget* window, Window hooks)
    : m_app(app), m_window(window), m_hooks(std::move(hooks)) {}

ReportActions::~ReportActions() = default;

QString ReportActions::askPdfFile() {
    QString suggested = m_lastPdf.isEmpty() ? QDir::home().filePath(QStringLiteral("Zindo.pdf")) : m_lastPdf;
    for (;;) {
        QString name = m_app.dialogs.saveFileName(QStringLiteral("Print to a PDF file"), suggested,
                                                  QStringLiteral("PDF files (*.pdf)"));
        if (name.isEmpty())
            return {};
        const bool extended = QFileInfo(name).suffix().isEmpty();
        if (extended)
            name += QStringLiteral(".pdf");
        // Told which of the program's files it is, the user is asked afresh, before any question of replacing it.
        if (m_app.ownFiles().refuses(m_app.dialogs, name, OwnFiles::Use::Write)) {
            suggested = QDir::home().filePath(QStringLiteral("Zindo.pdf"));
            continue;
        }
        // The file dialog asked about the name as typed, not about the one written.
        if (extended && QFileInfo::exists(name) &&
            !YesNo(m_app.dialogs,
                   QStringLiteral("The file %1 already exists.").arg(QDir::toNativeSeparators(name)) + CR +
                       QStringLiteral("Do you want to replace it?"),
                   QStringLiteral("Print to a PDF file")))
            return {};
        m_askedPdf = name;
        return name;
    }
}

void ReportActions::run(const std::function<void(PrintDevice&)>& report) {
    const std::shared_ptr<PrintDevice> device =
        m_factory ? m_factory() : std::make_shared<QPrinterDevice>(m_app.printer, [this] { return askPdfFile(); });
    m_askedPdf.clear();
    try {
        BusyPointer busy;
        report(*device);
        // Offered again next time only once written: a name that failed is not worth offering.
        if (!m_askedPdf.isEmpty())
            m_lastPdf = m_askedPdf;
    } catch (const PrintCancelled&) {
        // No file name given: nothing printed, nothing to tell.
    } catch (const PrintError& e) {
        m_app.dialogs.message(e.message());
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
    }
    device->AbandonJob();
    m_app.printer.settings = device->settings();
}

void ReportActions::PrintMe() {
    // The summary prints the person as stored, so page 1 and the people referred agree: the pending edit first.
    try {
        m_hooks.storePending();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return;
    }
    bool isNumber = false;
    const qint64 who = m_hooks.shownId().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        m_app.dialogs.message(QStringLiteral("There is nobody to print a summary of: the data file holds no people."));
        return;
    }
    run([&](PrintDevice& d) { Reports::PrintMe(d, m_app.dataFile(), who); });
}

void ReportActions::PrnEnvel() {
    try {
        if (CountPeople(m_app.dataFile()) == 0) {
            m_app.dialogs.message(
                QStringLiteral("There is nobody to print an envelope for: the data file holds no people."));
            return;
        }
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return;
    }
    const PersonRecord person = m_hooks.shownPerson();
    run([&](PrintDevice& d) { printEnvelope(d, person, m_app.settings); });
}

void ReportActions::PrnBestReferal() {
    // The list counts the referrals as stored: a referrer just chosen counts too.
    try {
        m_hooks.storePending();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return;
    }
    run([&](PrintDevice& d) { Reports::PrnBestReferal(d, m_app.dataFile()); });
}

void ReportActions::PrnBestReferalLines(const std::vector<ReportRows::Referrer>& lines) {
    run([&](PrintDevice& d) {
        JobScope job(d);
        printBestReferrals(d, lines);
    });
}

// The keyword group's pattern, the keyword search run first; empty (the user has been told) when it failed.
QString ReportActions::groupPattern() {
    try {
        return m_hooks.groupPattern();
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return {};
    }
}

void ReportActions::PrintLabels() {
    const QString pattern = groupPattern();
    if (pattern.isEmpty())
        return;
    run([&](PrintDevice& d) { Reports::PrintLabels(d, m_app.dialogs, m_app.dataFile(), pattern); });
}

void ReportActions::PrintList() {
    const QString pattern = groupPattern();
    if (pattern.isEmpty())
        return;
    run([&](PrintDevice& d) { Reports::PrintList(d, m_app.dataFile(), pattern, letWindowsPaint); });
}

void ReportActions::ChangeReturnAddress() {
    if (!askReturnAddress(m_app.settings, m_app.dialogs))
        return;
    BusyPointer busy;
    m_app.files.SaveSettings(m_app.settings);
}

void ReportActions::ChangePrinter() {
    if (!m_printerWindow)
        m_printerWindow = std::make_unique<frmPrinter>(m_app, catalogOf(m_app), m_window);
    m_printerWindow->open();
}
