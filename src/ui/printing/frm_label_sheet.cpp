// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/frm_label_sheet.h"

#include "core/printing/envelope.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Lets the user set the sheet, offsets, starting label and envelope for printing labels. The
// widgets themselves hold the state: the constructor fills them from the given placement, and
// placement() and envelope() read them back, so nothing is written to the caller's values. Offsets
// are centimetres in LabelPlacement and millimetres in the boxes, hence the factor of 10 on the
// way in and out. A change of sheet goes through sheetChosen, which fits the starting label to the
// new sheet. The calibration button passes the current placement to the callback without closing
// the dialog.
QDoubleSpinBox* offsetBox(const char* objectName, double cm, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setRange(-LabelPlacement::kMaxOffset * 10, LabelPlacement::kMaxOffset * 10);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(cm * 10);
    return box;
}
} // namespace

frmLabelSheet::frmLabelSheet(const LabelPlacement& placement, const QString& envelope, const QString& printerCaption,
                             PrintCalibration calibrate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_calibrate(std::move(calibrate)) {
    setObjectName(QStringLiteral("frmLabelSheet"));
    setWindowTitle(QStringLiteral("Label sheet and calibration"));

    m_sheets = new QListWidget(this);
    m_sheets->setObjectName(QStringLiteral("SheetList"));
    m_sheets->setAccessibleName(QStringLiteral("Label sheet"));
    for (const LabelSheet& s : labelSheets()) {
        auto* item = new QListWidgetItem(s.name + QStringLiteral(" \u2013 ") + s.description, m_sheets);
        // The shown text also holds the description, so the bare name is kept apart for
        // placement() to look the sheet up by.
        item->setData(Qt::UserRole, s.name);
        // When no name matches, no row is made current here, and placement() keeps the sheet a new
        // LabelPlacement starts with.
        if (s.name == placement.sheet.name)
            m_sheets->setCurrentItem(item);
    }
    m_sheets->setMinimumWidth(m_sheets->sizeHintForColumn(0) + 24);
    // Room for every row without scrolling, taking all rows to be as high as the first.
    m_sheets->setFixedHeight(m_sheets->sizeHintForRow(0) * m_sheets->count() + 8);

    m_across = offsetBox("OffsetAcross", placement.offsetAcross, this);
    m_across->setAccessibleName(QStringLiteral("Offset across"));
    m_down = offsetBox("OffsetDown", placement.offsetDown, this);
    m_down->setAccessibleName(QStringLiteral("Offset down"));
    m_start = new QSpinBox(this);
    m_start->setObjectName(QStringLiteral("StartAtLabel"));
    m_start->setAccessibleName(QStringLiteral("Start at label"));
    // The range comes before the value, because setValue clamps to the range in force.
    m_start->setRange(1, placement.sheet.labelsPerSheet());
    m_start->setValue(placement.startAt);

    m_envelope = new QComboBox(this);
    m_envelope->setObjectName(QStringLiteral("EnvelopeSize"));
    m_envelope->setAccessibleName(QStringLiteral("Envelope"));
    for (const EnvelopeSize& e : envelopeSizes())
        m_envelope->addItem(e.name);
    // findText gives -1 for an unknown envelope, which becomes the first entry.
    m_envelope->setCurrentIndex(std::max(0, m_envelope->findText(envelope)));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Offset &across (+ moves right):"), m_across);
    form->addRow(QStringLiteral("Offset &down (+ moves down):"), m_down);
    form->addRow(QStringLiteral("S&tart at label:"), m_start);
    form->addRow(QStringLiteral("&Envelopes:"), m_envelope);

    auto* calibration = new QPushButton(QStringLiteral("Print &calibration page"), this);
    calibration->setObjectName(QStringLiteral("PrintCalibration"));
    // Without this, Enter on the focused button would press it instead of the default OK.
    calibration->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("SheetOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("SheetCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calibration);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* sheetLabel = new QLabel(QStringLiteral("&Sheet:"), this);
    // The buddy makes the label's shortcut move the focus to the list; addRow does the same for
    // the form's fields.
    sheetLabel->setBuddy(m_sheets);
    auto* printer = new QLabel(QStringLiteral("Offsets for: ") + printerCaption, this);
    printer->setObjectName(QStringLiteral("SheetPrinter"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheetLabel);
    layout->addWidget(m_sheets);
    layout->addWidget(printer);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Print the calibration page on plain paper, lay it on a label sheet "
                                                "against the light,\nand set the offsets by how far the crosses miss "
                                                "the labels' corners."),
                                 this));
    layout->addLayout(buttons);

    // Connected only after the list is filled, so selecting the initial row does not call
    // sheetChosen before the other widgets exist.
    connect(m_sheets, &QListWidget::currentRowChanged, this, [this] { sheetChosen(); });
    connect(calibration, &QPushButton::clicked, this, [this] {
        if (m_calibrate)
            m_calibrate(this->placement());
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A start beyond the new sheet's last label drops to that label: 25 becomes 10 on a sheet of 10.
// Going back to the larger sheet does not bring 25 back.
void frmLabelSheet::sheetChosen() {
    m_start->setRange(1, placement().sheet.labelsPerSheet());
}

QString frmLabelSheet::envelope() const {
    return m_envelope->currentText();
}

LabelPlacement frmLabelSheet::placement() const {
    LabelPlacement p;
    if (const QListWidgetItem* item = m_sheets->currentItem())
        p.sheet = labelSheetNamed(item->data(Qt::UserRole).toString());
    p.offsetAcross = m_across->value() / 10;
    p.offsetDown = m_down->value() / 10;
    // The clamp matters while sheetChosen runs, when the spin box still has the previous sheet's
    // range and may hold a number this sheet lacks.
    p.startAt = std::clamp(m_start->value(), 1, p.sheet.labelsPerSheet());
    return p;
}
