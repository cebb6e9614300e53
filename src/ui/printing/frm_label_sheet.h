// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDialog>

#include "core/printing/label_sheet.h"

class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QSpinBox;

// The label sheet and its calibration for the current printer: the sheet from a short list, the offset across and
// down in millimetres (what the calibration page showed), and the label to start at on a partly used sheet; and the
// envelope the envelopes print on. The calibration page prints with what is set, before OK.
class frmLabelSheet : public QDialog {
    Q_OBJECT
public:
    using PrintCalibration = std::function<void(const LabelPlacement&)>;
    frmLabelSheet(const LabelPlacement& placement, const QString& envelope, const QString& printerCaption,
                  PrintCalibration calibrate, QWidget* parent);

    // What the window shows now.
    LabelPlacement placement() const;
    QString envelope() const;

private:
    void sheetChosen();

    QListWidget* m_sheets;
    QDoubleSpinBox* m_across;
    QDoubleSpinBox* m_down;
    QSpinBox* m_start;
    QComboBox* m_envelope;
    PrintCalibration m_calibrate;
};
