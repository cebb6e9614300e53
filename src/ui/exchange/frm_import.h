// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QWidget>

namespace Ui {
class frmIMPORT;
}
class QLabel;

// The import's progress window: the person being imported in whatIMP and, below it, the share of the file read.
// It has no close box; the import closes it.
class frmIMPORT : public QWidget {
    Q_OBJECT
public:
    explicit frmIMPORT(QWidget* parent = nullptr);
    ~frmIMPORT() override;

    // Shows the name and the share (0 to 1) and repaints at once.
    void showPerson(const QString& name, double share);
    QLabel* whatIMP() const;
    int progressValue() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::frmIMPORT> ui;
};
