// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/page_view.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {
// Shows one page of a recorded job as an image on a grey ground. The setters for job, page and
// zoom only change state, resize the widget to sizeHint and ask for a repaint. paintEvent then
// calls render when the page or scale differs from that of the kept image, and otherwise reuses
// it. Lengths are centimetres until they are multiplied by this constant and the zoom.
constexpr double kScreenPxPerCm = 96 / 2.54;
constexpr int kDesk = 12; // the grey around the paper, in pixels
} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewPageView"));
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::setJob(std::shared_ptr<const RecordedJob> job) {
    m_job = std::move(job);
    m_page = 0;
    // No page has the number -1, so the image of an earlier job is not reused for the new one.
    m_drawnPage = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setPage(int index) {
    if (!m_job || m_job->pages.empty())
        return;
    // The early return above also keeps this clamp valid, since an empty job would give it an
    // upper bound of -1.
    m_page = std::clamp(index, 0, int(m_job->pages.size()) - 1);
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setZoom(double zoom) {
    // The lower bound also catches the zero or negative result zoomToFit gives for a room no
    // larger than the desk margins.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

// Without a page, Letter size stands in: 816 by 1056 pixels at zoom 1.
QSizeF PageView::pageSizePx() const {
    if (!m_job || m_job->pages.empty())
        return {8.5 * 2.54 * kScreenPxPerCm * m_zoom, 11 * 2.54 * kScreenPxPerCm * m_zoom};
    return m_job->pages[size_t(m_page)].sizeCm * kScreenPxPerCm * m_zoom;
}

// Leaves out the current zoom and takes the tighter direction: for Letter in 760 by 900, 736 / 816
// is 0.90 and 876 / 1056 is 0.83, so 0.83.
double PageView::zoomToFit(const QSize& size) const {
    const QSizeF page = m_job && !m_job->pages.empty() ? m_job->pages[size_t(m_page)].sizeCm * kScreenPxPerCm
                                                       : QSizeF(21.59 * kScreenPxPerCm, 27.94 * kScreenPxPerCm);
    return std::min((size.width() - 2 * kDesk) / page.width(), (size.height() - 2 * kDesk) / page.height());
}

QSize PageView::sizeHint() const {
    const QSizeF page = pageSizePx();
    return QSize(int(std::ceil(page.width())) + 2 * kDesk, int(std::ceil(page.height())) + 2 * kDesk);
}

QImage PageView::render(const RecordedJob::Page& page, double pixelsPerCm) {
    QImage image(
        QSize(int(std::ceil(page.sizeCm.width() * pixelsPerCm)), int(std::ceil(page.sizeCm.height() * pixelsPerCm))),
        QImage::Format_RGB32);
    // The image's own resolution, so the fonts' point sizes come out at the paper's scale.
    const int dotsPerMetre = int(std::lround(pixelsPerCm * 100));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A quarter of a point, but at least one pixel: at 96 dpi it would be only a third of a pixel.
    p.setPen(QPen(Qt::black, std::max(1.0, pixelsPerCm * 2.54 / 288)));
    PrintFont lastFont;
    bool fontSet = false;
    double ascent = 0;
    for (const RecordedJob::Op& op : page.ops) {
        if (op.kind == RecordedJob::Op::Line) {
            p.drawLine(op.at * pixelsPerCm, op.end * pixelsPerCm);
            continue;
        }
        if (!fontSet || !(op.font == lastFont)) {
            QFont f(op.font.name);
            f.setPointSizeF(op.font.size);
            f.setBold(op.font.bold);
            const QFont onPage(f, &image);
            p.setFont(onPage);
            ascent = QFontMetricsF(onPage, &image).ascent();
            lastFont = op.font;
            fontSet = true;
        }
        // Recorded positions mark the top of the text, while drawText expects the baseline, so the
        // ascent is added.
        p.drawText(QPointF(op.at.x() * pixelsPerCm, op.at.y() * pixelsPerCm + ascent), op.text);
    }
    return image;
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!m_job || m_job->pages.empty())
        return;
    const double dpr = devicePixelRatioF();
    const double scale = kScreenPxPerCm * m_zoom * dpr;
    if (m_drawnPage != m_page || m_drawnScale != scale) {
        m_drawn = render(m_job->pages[size_t(m_page)], scale);
        // The image has dpr times the pixels, and this makes it draw at its logical size, sharp on
        // dense screens.
        m_drawn.setDevicePixelRatio(dpr);
        m_drawnPage = m_page;
        m_drawnScale = scale;
    }
    const QSizeF page = pageSizePx();
    const QPointF at(std::max<double>(kDesk, (width() - page.width()) / 2), kDesk);
    p.fillRect(QRectF(at + QPointF(3, 3), page), QColor(64, 64, 64)); // the paper's shadow
    p.drawImage(at, m_drawn);
}
