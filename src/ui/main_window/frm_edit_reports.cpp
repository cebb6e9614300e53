// The print menus of the main window, handed to the printing layer.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/records/record_source.h"
#include "ui/app/click_label.h"
#include "ui/main_window/main_window_look.h"
#include "ui/printing/report_actions.h"

void frmEdit::connectReports() {
    ReportActions::Window hooks{
        [this] { m_data1->UpdateRecord(); },
        [this] { return typedPerson(); },
        [this] { return ui->IDtxt->text(); },
        [this] { return groupPattern(); },
    };
    m_reports = std::make_unique<ReportActions>(m_app, this, hooks);
    ReportActions& r = *m_reports;
    connect(ui->prninfo, &QAction::triggered, this, [&r] { r.PrintMe(); });
    connect(ui->mprnenv, &QAction::triggered, this, [&r] { r.PrnEnvel(); });
    connect(ui->Picture1, &ClickLabel::clicked, this,
            [this, &r] { pictureAction(ui->Picture1, [&r] { r.PrnEnvel(); }); });
    connect(ui->mprefs, &QAction::triggered, this, [&r] { r.PrnBestReferal(); });
    connect(ui->mlabs, &QAction::triggered, this, [&r] { r.PrintLabels(); });
    connect(ui->mprntele, &QAction::triggered, this, [&r] { r.PrintList(); });
    connect(ui->mchaddr, &QAction::triggered, this, [&r] { r.ChangeReturnAddress(); });
    connect(ui->mchdef, &QAction::triggered, this, [&r] { r.ChangePrinter(); });
}
