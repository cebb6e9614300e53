// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window/main_window_look.h"

#include "ui_frm_edit.h"

#include "ui/app/click_label.h"
#include "ui/app/twips.h"
#include "ui/main_window/button_images.h"

#include <QListView>
#include <QMenuBar>
#include <QProxyStyle>

namespace MainWindowLook {
namespace {
// The referred-by list drops down below the box, as a classic drop-down list does, instead of the menu-like
// popup over it that some styles use; that popup is also sized by measuring every one of thousands of names.
class DropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void setColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}
} // namespace

std::array<ClickLabel*, 26> buildLetterBar(QWidget* client) {
    // White on dark grey with a single flat black border. One palette for all 26: a style sheet of each letter's
    // own would cost the start some milliseconds.
    QPalette look = client->palette();
    look.setColor(QPalette::Window, QColor(128, 128, 128));
    look.setColor(QPalette::WindowText, Qt::white);
    std::array<ClickLabel*, 26> letters{};
    for (int i = 0; i < 26; ++i) {
        auto* j = new ClickLabel(client);
        j->setObjectName(QStringLiteral("Jmp_%1").arg(i));
        j->setProperty("index", i);
        j->setText(QString(QChar(65 + i)));
        j->setGeometry(px(960 + 240 * i), px(5040), px(255), px(255));
        j->setFont(classicFont(9.75, true));
        j->setFocusPolicy(Qt::NoFocus);
        j->setPalette(look);
        j->setBorderColor(Qt::black);
        letters[i] = j;
    }
    return letters;
}

void applyLook(QMainWindow& window, Ui::frmEdit& ui) {
    window.setFont(classicFont());
    setColour(ui.client, QPalette::Window, kLightGrey);
    setColour(ui.client, QPalette::Button, kLightGrey);
    ui.client->setAutoFillBackground(true);
    window.menuBar()->setFont(classicFont(8.25, false));

    for (QWidget* w : {static_cast<QWidget*>(ui.Text14), static_cast<QWidget*>(ui.hlp),
                       static_cast<QWidget*>(ui.blankLAB), static_cast<QWidget*>(ui.Command1)})
        w->setFont(classicFont(8.25, false));
    setColour(ui.blankLAB, QPalette::WindowText, QColor(255, 0, 0));
    // The referred-by list: black text on white.
    QPalette listPal = ui.DBCombo1->palette();
    for (QPalette::ColorRole r : {QPalette::Base, QPalette::Button, QPalette::Window})
        listPal.setColor(r, kWhite);
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        listPal.setColor(r, Qt::black);
    ui.DBCombo1->setPalette(listPal);
    // Thousands of names: the box is sized by the form, never by its contents.
    ui.DBCombo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui.DBCombo1->setMinimumContentsLength(1);
    ui.DBCombo1->setMaxVisibleItems(12);
    // Owned by the window, created after the box, so it outlives the box.
    auto* listStyle = new DropDownListStyle;
    listStyle->setParent(&window);
    ui.DBCombo1->setStyle(listStyle);
    if (auto* view = qobject_cast<QListView*>(ui.DBCombo1->view()))
        view->setUniformItemSizes(true);

    const std::pair<ClickLabel*, QPixmap> pictures[] = {
        {ui.Picture4, ButtonImages::addPerson()}, {ui.Picture1, ButtonImages::envelope()},
        {ui.Picture2, ButtonImages::previous()},  {ui.Picture3, ButtonImages::next()},
        {ui.Picture5, ButtonImages::search()},    {ui.Picture6, ButtonImages::exit()},
    };
    for (const auto& [picture, image] : pictures) {
        picture->setPixmap(image);
        picture->setBackColor(kLightGrey);
    }
    ui.hlp->setText(QStringLiteral("enter/edit data"));
    ui.RecLook->clear();

    // The separators carry the names they have in the menu design.
    const QList<QAction*> edit = ui.mpeople->actions(), info = ui.minfo->actions();
    for (QAction* a : edit)
        if (a->isSeparator())
            a->setObjectName(QStringLiteral("line"));
    for (QAction* a : info)
        if (a->isSeparator())
            a->setObjectName(QStringLiteral("ll"));
}
} // namespace MainWindowLook
