// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/report_actions.h"

#include "core/app/dialogs.h"
#include "core/app/own_files.h"
#include "core/db/count_people.h"
#include "core/db/data_error.h"
#include "core/main_window/keyword_search.h"
#include "core/printing/best_referrals.h"
#include "core/printing/envelope.h"
#include "core/printing/print_device.h"
#include "core/printing/report_rows.h"
#include "core/printing/reports.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/printing/frm_label_sheet.h"
#include "ui/printing/frm_preview.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/preview_device.h"
#include "ui/printing/qprinter_device.h"
#include "ui/printing/system_printer_catalog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>

namespace {
// Takes a print command from the menu to a device. A command first settles what may fail or what
// it needs from the main window, such as the pending edit or the keyword group, then wraps the
// report in a callable for run, which chooses print or preview by a setting. print draws on a
// device it is given or makes; preview records the pages, and the signals of its window replay
// them through print later. Both tell the user of a PrintError or DataError, then call AbandonJob
// and copy the device's settings back. m_startAtLabel and m_lastPdf carry over between jobs.
const PrinterCatalog& catalogOf(const AppContext& app) {
    // Made on the first call and kept until the program ends, since a reference to it is returned.
    static const SystemPrinterCatalog system;
    return app.printerCatalog ? *app.printerCatalog : system;
}

const QString kPreviewKey = QStringLiteral("PreviewBeforePrinting");

// Lets the window repaint between pages; the user's input waits until the report is done.
void letWindowsPaint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

ReportActions::ReportActions(AppContext& app, QWidget* window, Window hooks)
    : m_app(app), m_window(window), m_hooks(std::move(hooks)) {}

// Defined here, where frmPrinter is a complete type: the header merely declares it, and unique_ptr
// cannot delete an incomplete type.
ReportActions::~ReportActions() = default;

// Asks until a name passes or the user gives up. The empty string stands for giving up, which the
// device turns into PrintCancelled and print ends quietly.
QString ReportActions::askPdfFile() {
    QString suggested = m_lastPdf.isEmpty() ? QDir::home().filePath(QStringLiteral("Zindo.pdf")) : m_lastPdf;
    for (;;) {
        QString name = m_app.dialogs.saveFileName(QStringLiteral("Print to a PDF file"), suggested,
                                                  QStringLiteral("PDF files (*.pdf)"));
        if (name.isEmpty())
            return {};
        // A suffix the user typed is kept: "list" becomes "list.pdf", while "list.txt" stays as it
        // is.
        const bool extended = QFileInfo(name).suffix().isEmpty();
        if (extended)
            name += QStringLiteral(".pdf");
        // Told which of the program's files it is, the user is asked afresh, before any question of replacing it.
        if (m_app.ownFiles().refuses(m_app.dialogs, name, OwnFiles::Use::Write)) {
            // The refused name may be the one suggested from m_lastPdf, so the default takes its
            // place in the next round.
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
        // Held apart from m_lastPdf until print has seen the report return without an exception.
        m_askedPdf = name;
        return name;
    }
}

bool ReportActions::groupIgnoresAccents() const {
    return m_app.settings.More.value(kIgnoreAccentsSetting) == QLatin1String("1");
}

// Just the stored text "1" counts as on, so a missing key means off.
bool ReportActions::previewBeforePrinting() const {
    return m_app.settings.More.value(kPreviewKey) == QLatin1String("1");
}

// Off removes the key instead of storing another value. The settings are written to file at once,
// not at the program's end.
void ReportActions::setPreviewBeforePrinting(bool on) {
    if (on)
        m_app.settings.More.insert(kPreviewKey, QStringLiteral("1"));
    else
        m_app.settings.More.remove(kPreviewKey);
    BusyPointer busy;
    m_app.files.SaveSettings(m_app.settings);
}

// A QPointer turns null when its window is destroyed, so a preview that is gone gives null here.
frmPreview* ReportActions::previewWindow() const {
    return m_preview.data();
}

bool ReportActions::run(const Report& report) {
    if (!previewBeforePrinting())
        return print(report);
    preview(report);
    return true;
}

// A device passed in wins over the factory, and the factory over the Qt device for the current
// printer.
bool ReportActions::print(const Report& report, std::shared_ptr<PrintDevice> device) {
    if (!device)
        device =
            m_factory ? m_factory() : std::make_shared<QPrinterDevice>(m_app.printer, [this] { return askPdfFile(); });
    // A job that asks for no file must not find the name from an earlier one and take it for its
    // own.
    m_askedPdf.clear();
    bool printed = false;
    try {
        BusyPointer busy;
        report(*device);
        // A job still open once the report has returned was not finished, so it does not count as
        // printed.
        printed = !device->jobOpen();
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
    // Reached after success and after the exceptions caught above, so a job cut short by an error
    // is ended here.
    device->AbandonJob();
    // Copied back after a failed job too; the printer's name is left alone, which savePdfRequested
    // in preview relies on.
    m_app.printer.settings = device->settings();
    return printed;
}

void ReportActions::preview(const Report& report) {
    PreviewDevice device(m_app.printer);
    try {
        BusyPointer busy;
        report(device);
    } catch (const PrintError& e) {
        m_app.dialogs.message(e.message());
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
    }
    device.AbandonJob();
    m_app.printer.settings = device.settings();
    // Shared ownership lets the two handlers below use the pages after the local device is gone.
    // With no job there is nothing to show, and a preview already open stays.
    const std::shared_ptr<const RecordedJob> job = device.job();
    if (!job)
        return;
    if (m_preview)
        m_preview->close();
    // The window is also the context object of both connections, so they end when it is destroyed.
    m_preview = new frmPreview(job, m_window);
    // From the preview the pages go as shown: to the current printer, or to a PDF file whatever the printer.
    QObject::connect(m_preview, &frmPreview::printRequested, m_preview,
                     [this, job] { print([job](PrintDevice& d) { job->replay(d); }); });
    QObject::connect(m_preview, &frmPreview::savePdfRequested, m_preview, [this, job] {
        // An empty printer name means a PDF file. Clearing it in a copy leaves the user's chosen
        // printer as it is.
        CurrentPrinter pdf = m_app.printer;
        pdf.name.clear();
        print([job](PrintDevice& d) { job->replay(d); },
              std::make_shared<QPrinterDevice>(pdf, [this] { return askPdfFile(); }));
    });
    m_preview->show();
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
    // An empty ID field fails the conversion and leads to the message below, while " 42 " gives
    // 42.
    const qint64 who = m_hooks.shownId().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        m_app.dialogs.message(QStringLiteral("There is nobody to print a summary of: the data file holds no people."));
        return;
    }
    // Capturing by reference works because run calls the report before it returns; printing later
    // from the preview replays the recorded pages, not this lambda.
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
    // Taken as shown, unsaved edits included, so unlike PrintMe nothing is stored first.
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
        // The scope must be a named local declared before the drawing, so that it lasts until the
        // list is drawn.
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

// The keyword group's pattern when it has anybody to print; empty (the user has been told) otherwise, before any
// printer or file is asked for.
QString ReportActions::groupToPrint() {
    const QString pattern = groupPattern();
    if (pattern.isEmpty())
        return {};
    try {
        // Uses the same pattern and accent rule as the reports, so this check and the printed
        // pages agree on who is in the group.
        if (!ReportRows::anyInGroup(m_app.dataFile(), pattern, groupIgnoresAccents())) {
            m_app.dialogs.message(QStringLiteral("There is nothing to print: nobody is in the group shown."));
            return {};
        }
    } catch (const DataError& e) {
        m_app.dialogs.message(e.message());
        return {};
    }
    return pattern;
}

LabelPlacement ReportActions::nextLabels() const {
    LabelPlacement placement = labelPlacementFor(m_app.settings, m_app.printer.name);
    // The start label may have been chosen for a sheet with more labels: 25 on a sheet of 20 gives
    // 20. m_startAtLabel itself is not changed.
    placement.startAt = std::clamp(m_startAtLabel, 1, placement.sheet.labelsPerSheet());
    return placement;
}

void ReportActions::PrintLabels() {
    const QString pattern = groupToPrint();
    if (pattern.isEmpty())
        return;
    const LabelPlacement placement = nextLabels();
    // A partly used sheet is used once: the next job starts on a fresh one.
    const bool plain = groupIgnoresAccents();
    // When print returns false the start label stays, so another try begins at the same place on
    // the sheet.
    if (run([&](PrintDevice& d) {
            Reports::PrintLabels(d, m_app.dialogs, m_app.dataFile(), pattern, placement, plain);
        }))
        m_startAtLabel = 1;
}

void ReportActions::PrintList() {
    const QString pattern = groupToPrint();
    if (pattern.isEmpty())
        return;
    const bool plain = groupIgnoresAccents();
    run([&](PrintDevice& d) { Reports::PrintList(d, m_app.dataFile(), pattern, letWindowsPaint, plain); });
}

void ReportActions::ChooseLabelSheet() {
    // Read once, so that OK stores the placement under the printer the window was opened for.
    const QString printer = m_app.printer.name;
    // The calibration page goes straight to print, not through run, so the preview setting does
    // not apply to it.
    auto* window = new frmLabelSheet(
        nextLabels(), envelopeFor(m_app.settings).name, printer.isEmpty() ? QStringLiteral("PDF file") : printer,
        [this](const LabelPlacement& p) { print([p](PrintDevice& d) { printCalibration(d, p); }); }, m_window);
    // open returns at once, so the window cannot be a local object; it deletes itself when closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QDialog::accepted, window, [this, window, printer] {
        const LabelPlacement chosen = window->placement();
        keepLabelPlacement(m_app.settings, printer, chosen);
        keepEnvelope(m_app.settings, window->envelope());
        // Kept in memory for the next labels job, apart from the placement stored for the printer.
        m_startAtLabel = chosen.startAt;
        BusyPointer busy;
        m_app.files.SaveSettings(m_app.settings);
    });
    window->open();
}

void ReportActions::ChangeReturnAddress() {
    // A false answer leaves the settings file unwritten.
    if (!askReturnAddress(m_app.settings, m_app.dialogs))
        return;
    BusyPointer busy;
    m_app.files.SaveSettings(m_app.settings);
}

void ReportActions::ChangePrinter() {
    // Made at the first use, then kept and opened again.
    if (!m_printerWindow)
        m_printerWindow = std::make_unique<frmPrinter>(m_app, catalogOf(m_app), m_window);
    m_printerWindow->open();
}
