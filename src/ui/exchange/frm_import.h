// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>

#include <QWidget>

namespace Ui {
class frmIMPORT;
}
class QLabel;

// The import's progress window: the person being imported in whatIMP and, below it, the share of the file read.
// It stays with the main window (a window of its own above it, never on its own in the task bar). Its close box
// and Esc do not close it: they ask the import to stop, which the import then puts to the user; the import
// closes the window.
class frmIMPORT : public QWidget {
    Q_OBJECT
public:
    explicit frmIMPORT(QWidget* mainWindow = nullptr);
    ~frmIMPORT() override;

    // Shows the name and the share (0 to 1) and repaints at once.
    void showPerson(const QString& name, double share);
    QLabel* whatIMP() const;
    int progressValue() const;
    // True once after the user asked to stop.
    bool takeStopRequest() { return std::exchange(m_stopRequested, false); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<Ui::frmIMPORT> ui;
    bool m_stopRequested = false;
};
