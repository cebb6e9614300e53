// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QString>

#include "core/printing/label_sheet.h"

#include "core/db/person_record.h"
#include "core/printing/report_rows.h"

class PrintDevice;
class QWidget;
struct AppContext;
class frmPreview;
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
    // Opens the label sheet and its calibration for the current printer (mlabelsheet); OK keeps the sheet and the
    // offsets in the settings, and the start label for the next labels job.
    void ChooseLabelSheet();
    // Whether every report is shown in the preview before it prints (mpreview), kept in the settings.
    bool previewBeforePrinting() const;
    void setPreviewBeforePrinting(bool on);

    // Tests print on a device of their own.
    void setDeviceFactory(DeviceFactory f) { m_factory = std::move(f); }
    frmPrinter* printerWindow() const { return m_printerWindow.get(); }
    // The preview open now, if any.
    frmPreview* previewWindow() const;
    // The label placement the next labels job prints with.
    LabelPlacement nextLabels() const;

private:
    using Report = std::function<void(PrintDevice&)>;
    // Runs one report, in the preview first when it is asked for; true when it was printed (or shown).
    bool run(const Report& report);
    // Prints one report on device, by default a new one for the current printer, and keeps the printer's settings
    // afterwards; true when the job was taken.
    bool print(const Report& report, std::shared_ptr<PrintDevice> device = {});
    void preview(const Report& report);
    QString askPdfFile();
    QString groupPattern();
    QString groupToPrint();
    // Whether the keyword group was found ignoring accents (the keyword search's option in the settings).
    bool groupIgnoresAccents() const;

    AppContext& m_app;
    QWidget* m_window;
    Window m_hooks;
    DeviceFactory m_factory;
    std::unique_ptr<frmPrinter> m_printerWindow;
    QPointer<frmPreview> m_preview;
    // The label to start at on the first sheet of the next labels job (a partly used sheet).
    int m_startAtLabel = 1;
    // The PDF file written last, offered again; the one named for the job running.
    QString m_lastPdf;
    QString m_askedPdf;
};
