// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "core/printing/recorded_job.h"

// One page of a kept job, drawn as it will print: white paper on a grey desk, each text and line at its place.
// Only the page shown is drawn, when it is shown, so a job of a thousand pages opens at once.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setJob(std::shared_ptr<const RecordedJob> job);
    void setPage(int index);
    int page() const { return m_page; }
    // Screen pixels per centimetre of paper at this zoom (1: the paper's own size on a 96 dpi screen).
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The zoom at which the whole page fits in size.
    double zoomToFit(const QSize& size) const;

    // The page drawn at this many pixels per centimetre (tests look at it; the paint uses it).
    static QImage render(const RecordedJob::Page& page, double pixelsPerCm);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSizeF pageSizePx() const;

    std::shared_ptr<const RecordedJob> m_job;
    int m_page = 0;
    double m_zoom = 1;
    QImage m_drawn; // the page shown, as last drawn
    int m_drawnPage = -1;
    double m_drawnScale = 0;
};
