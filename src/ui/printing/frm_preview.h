// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QWidget>

#include "core/printing/recorded_job.h"

class PageView;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

// The preview of a report before it prints: its pages as they will print, one at a time, paged through and zoomed,
// then printed on the current printer or saved as a PDF file. It stays with the main window and keeps it waiting
// while it is open.
class frmPreview : public QWidget {
    Q_OBJECT
public:
    frmPreview(std::shared_ptr<const RecordedJob> job, QWidget* mainWindow);
    ~frmPreview() override;

    int page() const;
    int pageCount() const;
    void showPage(int index);
    PageView* view() const { return m_view; }

signals:
    void printRequested();
    void savePdfRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyZoom();
    void showPosition();

    std::shared_ptr<const RecordedJob> m_job;
    PageView* m_view;
    QScrollArea* m_scroll;
    QPushButton* m_prev;
    QPushButton* m_next;
    QLabel* m_position;
    QComboBox* m_zoom;
};
