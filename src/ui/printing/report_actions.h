// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "core/db/person_record.h"
#include "core/printing/report_rows.h"

class PrintDevice;
class QWidget;
struct AppContext;
class frmPrinter;

// The print menus' work, for the main window: each report on the current printer under the busy pointer, the
// printer choice and the return address. What goes wrong is told in plain words; nothing is reported as printed
// that was not.
class ReportActions {
public:
    // What the reports need of the main window.
    struct Window {
        // Stores the pending edit of the person shown; throws DataError.
        std::function<void()> storePending;
        // The person's fields as shown, unsaved edits included.
        std::function<PersonRecord()> shownPerson;
        // The ID field's text.
        std::function<QString()> shownId;
        // The pattern of the keyword group (the keyword search is run first with the keyword box's text); throws
        // DataError.
        std::function<QString()> groupPattern;
    };
    // The device a report prints on; by default the Qt one for the current printer.
    using DeviceFactory = std::function<std::shared_ptr<PrintDevice>()>;

    ReportActions(AppContext& app, QWidget* window, Window hooks);
    ~ReportActions();

    void PrintMe();
    void PrnEnvel();
    void PrnBestReferal();
    // The best-referrals list of given lines (its options chosen in the referral network window).
    void PrnBestReferalLines(const std::vector<ReportRows::Referrer>& lines);
    void PrintLabels();
    void PrintList();
    // The return-address prompts, then the settings file written anew.
    void ChangeReturnAddress();
    // Opens the printer choice (mchdef).
    void ChangePrinter();

    // Tests print on a device of their own.
    void setDeviceFactory(DeviceFactory f) { m_factory = std::move(f); }
    frmPrinter* printerWindow() const { return m_printerWindow.get(); }

private:
    // Runs one report on a new device for the current printer and keeps the printer's settings afterwards.
    void run(const std::function<void(PrintDevice&)>& report);
    QString askPdfFile();
    QString groupPattern();

    AppContext& m_app;
    QWidget* m_window;
    Window m_hooks;
    DeviceFactory m_factory;
    std::unique_ptr<frmPrinter> m_printerWindow;
    // The PDF file written last, offered again; the one named for the job running.
    QString m_lastPdf;
    QString m_askedPdf;
};
