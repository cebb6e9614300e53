// SPDX-License-Identifier: GPL-3.0-or-later
// The print menus of the main window, handed to the printing layer.
#include "ui/main_window/frm_edit.h"

#include "ui_frm_edit.h"

#include "core/records/record_source.h"
#include "ui/app/click_label.h"
#include "ui/main_window/main_window_look.h"
#include "ui/main_window/menu_extras.h"
#include "ui/printing/report_actions.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {
// On X11 a line edit takes Ctrl+E for itself (the end of the line), so the envelope's shortcut would print only
// from the notes. The print menus' shortcuts (and the referral network's) go to their menu entries from every
// field, as their captions promise.
class PrintKeys : public QObject {
public:
    PrintKeys(QObject* parent, QList<QAction*> actions) : QObject(parent), m_actions(std::move(actions)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<QKeyEvent*>(e)->keyCombination());
            for (const QAction* a : m_actions)
                if (a->isEnabled() && a->shortcut() == pressed) {
                    // Not taken by the field: the shortcut goes to the menu entry.
                    e->ignore();
                    return true;
                }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QList<QAction*> m_actions;
};
} // namespace

void frmEdit::connectReports() {
    ReportActions::Window hooks{
        [this] { storeTyped(); },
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

    auto* sheet = addAfterSpecified(ui->mrep, 3, new QAction(QStringLiteral("Label &sheet and calibration..."), this));
    sheet->setObjectName(QStringLiteral("mlabelsheet"));
    connect(sheet, &QAction::triggered, this, [&r] { r.ChooseLabelSheet(); });
    auto* preview = addAfterSpecified(ui->mpoptions, 2, new QAction(QStringLiteral("Pre&view before printing"), this));
    preview->setObjectName(QStringLiteral("mpreview"));
    preview->setCheckable(true);
    preview->setChecked(r.previewBeforePrinting());
    connect(preview, &QAction::toggled, this, [&r](bool on) { r.setPreviewBeforePrinting(on); });

    auto* keys = new PrintKeys(this, {ui->prninfo, ui->mprnenv, ui->mnetwork});
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->installEventFilter(keys);
}
