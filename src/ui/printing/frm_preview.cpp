// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/printing/frm_preview.h"

#include "ui/printing/page_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The zoom choices: 0 fits the whole page in the window.
const double kZooms[] = {0, 0.5, 0.75, 1, 1.5, 2};
// Matched to kZooms by position, since applyZoom uses the combo box's row as the index there: row
// 2 is "75 %" and 0.75. Both arrays must keep the same length and order.
const char* const kZoomNames[] = {"Whole page", "50 %", "75 %", "100 %", "150 %", "200 %"};

QPushButton* button(const char* objectName, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}
} // namespace

// The job must not be null, as pageCount reads it without a check. It is shared with the page
// view, so it lives as long as either needs it.
frmPreview::frmPreview(std::shared_ptr<const RecordedJob> job, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_job(std::move(job)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Print preview"));
    setWindowModality(Qt::ApplicationModal);
    // Closing deletes the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    m_prev = button("PreviewPrevious", QStringLiteral("&Previous page"), this);
    m_next = button("PreviewNext", QStringLiteral("&Next page"), this);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("PreviewPosition"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("PreviewZoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    // The first item added becomes the current one, so the preview opens at "Whole page". The
    // signal is connected later, because applyZoom needs m_view and m_scroll.
    for (const char* name : kZoomNames)
        m_zoom->addItem(QString::fromLatin1(name));
    QPushButton* print = button("PreviewPrint", QStringLiteral("P&rint"), this);
    QPushButton* pdf = button("PreviewSavePdf", QStringLiteral("Save as P&DF..."), this);
    QPushButton* close = button("PreviewClose", QStringLiteral("&Close"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_prev);
    bar->addWidget(m_next);
    bar->addWidget(m_position);
    bar->addStretch();
    bar->addWidget(m_zoom);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(close);

    m_view = new PageView;
    m_view->setJob(m_job);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewPages"));
    // The scroll area takes ownership of the view, which was made without a parent. It leaves the
    // view's size alone, so PageView resizes itself when page or zoom changes.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(760, 900);

    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(page() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(page() + 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    connect(print, &QPushButton::clicked, this, [this] { emit printRequested(); });
    connect(pdf, &QPushButton::clicked, this, [this] { emit savePdfRequested(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    applyZoom();
    showPosition();
}

frmPreview::~frmPreview() = default;

int frmPreview::page() const {
    return m_view->page();
}

int frmPreview::pageCount() const {
    return int(m_job->pages.size());
}

// The index may be out of range: setPage clamps it, so the buttons and keys can pass page() + 1 or
// page() - 1 unchecked. The zoom is worked out again because the pages of a job may differ in
// size.
void frmPreview::showPage(int index) {
    m_view->setPage(index);
    applyZoom();
    showPosition();
}

// Pages count from 0 inside and from 1 on screen. Each button is disabled at its end of the job:
// on page index 2 of 3, 2 + 1 < 3 is false and Next goes grey.
void frmPreview::showPosition() {
    const QLocale locale;
    m_position->setText(QStringLiteral("Page %1 of %2").arg(locale.toString(page() + 1), locale.toString(pageCount())));
    m_prev->setEnabled(page() > 0);
    m_next->setEnabled(page() + 1 < pageCount());
}

void frmPreview::applyZoom() {
    // A combo box without a current row gives -1, which is taken as row 0, the whole page.
    const double zoom = kZooms[std::max(0, m_zoom->currentIndex())];
    m_view->setZoom(zoom > 0 ? zoom : m_view->zoomToFit(m_scroll->viewport()->size()));
}

void frmPreview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyZoom();
}

bool frmPreview::eventFilter(QObject* watched, QEvent* e) {
    // The whole page follows the room the pages have, which is known once the layout has given it.
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize && m_zoom->currentIndex() == 0)
        applyZoom();
    // The event is only watched, not consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, e);
}

// Handled keys return without reaching the base class. Escape is handled here because a plain
// QWidget, unlike a QDialog, does not close on it.
void frmPreview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageDown:
        showPage(page() + 1);
        return;
    case Qt::Key_PageUp:
        showPage(page() - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(pageCount() - 1);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
