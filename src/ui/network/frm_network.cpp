// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/frm_network.h"

#include "core/db/data_connection.h"
#include "core/db/person_dates.h"
#include "ui/app/app_context.h"
#include "ui/app/busy_pointer.h"
#include "ui/network/network_picture.h"
#include "ui/network/referral_chart.h"

#include "core/app/dialogs.h"

#include <SQLiteCpp/Database.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Shows one person's referral network as linked text, a tree, a picture and a monthly chart, next
// to the options of the best-referrals list. showPerson drives it: it loads the graph, derives the
// chain and the tree from it, then refills the views. Chain, tree and picture refer to people by
// index into m_graph, so they must be derived again after a load, while m_id, the tree items and
// the links carry the data file's ids. The picture's layout is reused for output, through
// paintPages for paper and PDF or straight into an image for PNG.
constexpr int kIdRole = Qt::UserRole + 1;

// An invalid time gives the fixed text, which is also how dates that could not be read end up on
// screen if they were left invalid.
QString shownTime(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("d MMM yyyy, HH:mm"))
                       : QStringLiteral("before records began");
}
} // namespace

frmNetwork::frmNetwork(AppContext& app, qint64 personId, BestPrint printBest, QWidget* parent)
    : QDialog(parent), m_app(app), m_printBest(std::move(printBest)) {
    setObjectName(QStringLiteral("frmNetwork"));
    setWindowTitle(QStringLiteral("Referral network"));
    // The widgets must exist before showPerson runs, since it writes into the labels, the tree,
    // the picture and the chart without checking for null.
    build();
    showPerson(personId);
}

frmNetwork::~frmNetwork() = default;

void frmNetwork::build() {
    auto* page = new QVBoxLayout(this);
    m_chainText = new QLabel(this);
    m_chainText->setObjectName(QStringLiteral("NetworkChain"));
    m_chainText->setTextFormat(Qt::RichText);
    m_chainText->setWordWrap(true);
    // A link reads "person:12"; the part after the first colon, 12, is the id the window moves to.
    connect(m_chainText, &QLabel::linkActivated, this,
            [this](const QString& link) { showPerson(link.section(QLatin1Char(':'), 1).toLongLong()); });
    page->addWidget(m_chainText);
    m_dates = new QLabel(this);
    m_dates->setObjectName(QStringLiteral("NetworkDates"));
    page->addWidget(m_dates);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("NetworkTabs"));
    tabs->setAccessibleName(QStringLiteral("Views of the network"));
    page->addWidget(tabs, 1);

    auto* treePage = new QWidget;
    auto* treeBox = new QVBoxLayout(treePage);
    m_treeView = new QTreeWidget(treePage);
    m_treeView->setObjectName(QStringLiteral("NetworkTree"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setAccessibleName(QStringLiteral("People referred"));
    m_treeView->setUniformRowHeights(true);
    connect(m_treeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { choose(item->data(0, kIdRole).toLongLong()); });
    treeBox->addWidget(m_treeView);
    m_levels = new QLabel(treePage);
    m_levels->setObjectName(QStringLiteral("NetworkLevels"));
    m_levels->setWordWrap(true);
    treeBox->addWidget(m_levels);
    tabs->addTab(treePage, QStringLiteral("&Tree"));

    // The scroll area and the pages are made without a parent because addTab hands them to the tab
    // widget, which deletes them with the window.
    auto* scroll = m_pictureArea = new QScrollArea;
    scroll->setObjectName(QStringLiteral("NetworkPictureArea"));
    scroll->setAccessibleName(QStringLiteral("Picture of the network"));
    m_picture = new NetworkPicture;
    scroll->setWidget(m_picture);
    // The picture sets its own size from its layout, so the scroll area must not stretch it to the
    // viewport.
    scroll->setWidgetResizable(false);
    // The picture reports a graph index, while choose wants an id. The index fits m_graph because
    // showPerson lays the picture out anew after each load.
    connect(m_picture, &NetworkPicture::personChosen, this, [this](int person) { choose(m_graph.at(person).id); });
    tabs->addTab(scroll, QStringLiteral("P&icture"));
    // A page that has not been shown yet may not have its final viewport size, so the centring is
    // done again when the tab changes.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { centrePicture(); });

    auto* chartPage = new QWidget;
    auto* chartBox = new QVBoxLayout(chartPage);
    m_period = new QComboBox(chartPage);
    m_period->setObjectName(QStringLiteral("ChartPeriod"));
    m_period->setAccessibleName(QStringLiteral("Months shown"));
    m_period->addItem(QStringLiteral("Last 24 months"), 24);
    m_period->addItem(QStringLiteral("Last 12 months"), 12);
    m_period->addItem(QStringLiteral("Last 6 months"), 6);
    // Connected after the items are added: the first addItem changes the current index, and
    // fillChart would then run while m_chart is still null.
    connect(m_period, &QComboBox::currentIndexChanged, this, [this] { fillChart(); });
    chartBox->addWidget(m_period, 0, Qt::AlignLeft);
    m_chart = new ReferralChart(chartPage);
    chartBox->addWidget(m_chart, 1);
    tabs->addTab(chartPage, QStringLiteral("&Referrals per month"));

    auto* bestPage = new QWidget;
    auto* bestForm = new QFormLayout(bestPage);
    m_overPeriod = new QCheckBox(QStringLiteral("Only people added &from"), bestPage);
    m_overPeriod->setObjectName(QStringLiteral("BestOverPeriod"));
    // The dates start at the past year, but bestLines reads them only while the box beside them is
    // ticked.
    m_from = new QDateEdit(QDate::currentDate().addYears(-1), bestPage);
    m_from->setObjectName(QStringLiteral("BestFrom"));
    m_from->setAccessibleName(QStringLiteral("Added from"));
    m_to = new QDateEdit(QDate::currentDate(), bestPage);
    m_to->setObjectName(QStringLiteral("BestTo"));
    m_to->setAccessibleName(QStringLiteral("Added to"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    }
    auto* period = new QHBoxLayout;
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("to"), bestPage));
    period->addWidget(m_to);
    period->addStretch();
    bestForm->addRow(m_overPeriod, period);
    m_allLevels = new QCheckBox(QStringLiteral("Count everyone below a referrer, over &all levels"), bestPage);
    m_allLevels->setObjectName(QStringLiteral("BestAllLevels"));
    bestForm->addRow(m_allLevels);
    auto* bestPrint = new QPushButton(QStringLiteral("Print list of &best referrals"), bestPage);
    bestPrint->setObjectName(QStringLiteral("BestPrint"));
    connect(bestPrint, &QPushButton::clicked, this, [this] {
        std::vector<ReportRows::Referrer> lines;
        // The busy pointer lives inside the try block, so it is gone before either the error
        // message or the printing starts.
        try {
            BusyPointer busy;
            lines = bestLines();
        } catch (const DataError& e) {
            m_app.dialogs.message(e.message());
            return;
        }
        // The callback may be empty, and calling an empty std::function throws.
        if (m_printBest)
            m_printBest(lines);
    });
    bestForm->addRow(bestPrint);
    tabs->addTab(bestPage, QStringLiteral("Best re&ferrals"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("&Levels shown:"), this));
    m_depth = new QSpinBox(this);
    m_depth->setObjectName(QStringLiteral("NetworkDepth"));
    m_depth->setAccessibleName(QStringLiteral("Levels shown"));
    m_depth->setRange(1, 50);
    m_depth->setValue(3);
    // The label was added before the spin box existed, so it is fetched back from the row here. As
    // its buddy, the spin box gets the focus from the label's Alt+L.
    static_cast<QLabel*>(buttons->itemAt(0)->widget())->setBuddy(m_depth);
    // Connected after setValue, so that setting the starting depth does not lay out a picture
    // before a person is loaded.
    connect(m_depth, &QSpinBox::valueChanged, this, [this] { fillPicture(); });
    buttons->addWidget(m_depth);
    buttons->addStretch();
    auto* print = new QPushButton(QStringLiteral("&Print picture"), this);
    print->setObjectName(QStringLiteral("NetworkPrint"));
    auto* menu = new QMenu(print);
    menu->addAction(QStringLiteral("&Print on the current printer"), this, [this] { printPicture(); });
    menu->addAction(QStringLiteral("Save as P&DF..."), this, [this] { askAndSave(QStringLiteral("PDF (*.pdf)")); });
    menu->addAction(QStringLiteral("Save as P&NG..."), this, [this] { askAndSave(QStringLiteral("PNG (*.png)")); });
    print->setMenu(menu);
    buttons->addWidget(print);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("NetworkClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    page->addLayout(buttons);
    resize(820, 620);
}

// Moves the whole window to another person. m_id is set before loading because fillChart and title
// look the person up by it, also when the load fails.
void frmNetwork::showPerson(qint64 id) {
    BusyPointer busy;
    m_id = id;
    try {
        m_graph = ReferralGraph::load(m_app.dataFile(), id);
    } catch (const DataError& e) {
        // A throwing load leaves m_graph as it was, so it is emptied by hand; otherwise the former
        // person's graph would stay behind the new id.
        m_graph = ReferralGraph();
        m_app.dialogs.message(e.message());
    }
    const int at = m_graph.find(id);
    m_chain = chainUp(m_graph, at);
    m_tree = treeDown(m_graph, at);

    QStringList links;
    for (size_t i = 0; i < m_chain.people.size(); ++i) {
        // The label shows rich text, so a name such as "A < B" must be escaped or part of it would
        // be taken for markup.
        const QString name = m_graph.name(m_chain.people[i]).toHtmlEscaped();
        // The first of the chain is the person shown, in bold and without a link; the referrers
        // after it are links.
        links << (i == 0
                      ? QStringLiteral("<b>%1</b>").arg(name)
                      : QStringLiteral("<a href=\"person:%1\">%2</a>").arg(m_graph.at(m_chain.people[i]).id).arg(name));
    }
    // A chain that ends in neither way gets no closing mark. cycleTo counts within the chain, not
    // the graph: with people {7, 4, 9} and cycleTo 1, the name shown is that of graph index 4.
    if (m_chain.end == ReferralChain::End::Removed)
        links << QStringLiteral("(removed)");
    else if (m_chain.end == ReferralChain::End::Cycle)
        links << QStringLiteral("<i>(cycle: back to %1)</i>")
                     .arg(m_graph.name(m_chain.people[static_cast<size_t>(m_chain.cycleTo)]).toHtmlEscaped());
    m_chainText->setText(at < 0 ? QStringLiteral("This person is not in the data file.")
                                : QStringLiteral("Referred by: ") + links.join(QString::fromUtf16(kChainArrow)));

    PersonDates dates;
    // Failure here is kept apart from the graph's: no message appears, and the rest of the window
    // is filled all the same.
    try {
        DataConnection conn(m_app.dataFile(), DataConnection::Mode::ReadOnly);
        dates = readPersonDates(conn.db(), id);
    } catch (const std::exception&) {
        // No dates to show from a file that does not read: they show as unknown.
    }
    m_dates->setText(
        QStringLiteral("Added: %1.   Last changed: %2.").arg(shownTime(dates.added), shownTime(dates.changed)));
    setWindowTitle(at < 0 ? QStringLiteral("Referral network")
                          : QStringLiteral("Referral network of ") + m_graph.name(at));
    // The fill methods read m_graph, m_chain and m_tree, so they come after all three are set.
    fillTree();
    fillPicture();
    fillChart();
}

// Builds the items in one pass over the nodes, then sums up the levels below. With no nodes, the
// old items and the old level text are both cleared.
void frmNetwork::fillTree() {
    m_treeView->clear();
    if (m_tree.nodes.empty()) {
        m_levels->clear();
        return;
    }
    std::vector<QTreeWidgetItem*> items(m_tree.nodes.size(), nullptr);
    for (size_t i = 0; i < m_tree.nodes.size(); ++i) {
        const ReferralTree::Node& n = m_tree.nodes[i];
        // A negative parent makes a top-level item. Any other node needs its parent's item already
        // in items, so the nodes must come parents first; a later parent would still be null here
        // and the item would hang from nothing.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(m_treeView) : new QTreeWidgetItem(items[n.parent]);
        item->setText(0, m_tree.line(m_graph, static_cast<int>(i)));
        item->setData(0, kIdRole, m_graph.at(n.person).id);
        // A repeat is a person met again through a cycle or a self-referral; red italics set it
        // apart from a first appearance.
        if (n.repeat) {
            QFont f = item->font(0);
            f.setItalic(true);
            item->setFont(0, f);
            item->setForeground(0, QColor(160, 0, 0));
        }
        items[i] = item;
    }
    // Depth 0 opens the top-level item alone, so the person and the direct referrals show and
    // deeper levels stay closed.
    m_treeView->expandToDepth(0);
    QStringList levels;
    // perLevel starts with the first level below the person: {3, 5} reads "level 1: 3, level 2:
    // 5".
    for (int k = 0; k < m_tree.depth(); ++k)
        levels << QStringLiteral("level %1: %2").arg(k + 1).arg(m_tree.perLevel[static_cast<size_t>(k)]);
    m_levels->setText(levels.isEmpty() ? QStringLiteral("Nobody referred by this person.")
                                       : QStringLiteral("People referred, %1; in all %2.")
                                             .arg(levels.join(QStringLiteral(", ")))
                                             .arg(m_tree.total()));
}

// Works from the graph, chain and tree in memory, so a new depth needs no reading of the data
// file.
void frmNetwork::fillPicture() {
    m_picture->setLayout(NetworkLayout::make(m_graph, m_chain, m_tree, m_depth->value()));
    centrePicture();
}

void frmNetwork::centrePicture() {
    for (const NetworkLayout::Box& b : m_picture->networkLayout().boxes) {
        if (b.centre) {
            const QPoint at = b.rect.center().toPoint();
            // Margins of half the viewport on both axes bring the point to the middle, as far as
            // the scroll range allows. Box coordinates serve as widget coordinates because the
            // picture is drawn unscaled.
            m_pictureArea->ensureVisible(at.x(), at.y(), m_pictureArea->viewport()->width() / 2,
                                         m_pictureArea->viewport()->height() / 2);
        }
    }
}

void frmNetwork::fillChart() {
    const int months = m_period->currentData().toInt();
    // Taken once, so both series and the chart end on the same day even if midnight passes between
    // the two reads.
    const QDate today = QDate::currentDate();
    try {
        const std::vector<int> mine = referralsPerMonth(m_app.dataFile(), m_id, today, months);
        // Id 0 stands for no single person here; its counts are the series the person's own are
        // set against.
        const std::vector<int> all = referralsPerMonth(m_app.dataFile(), 0, today, months);
        const int at = m_graph.find(m_id);
        m_chart->setCounts(at < 0 ? QStringLiteral("This person") : m_graph.name(at), mine, all, today);
    } catch (const DataError& e) {
        // setCounts was not reached, so the chart keeps the counts it had.
        m_app.dialogs.message(e.message());
    }
}

// With the period box unticked, from and to keep the defaults of BestReferralsChoice. A DataError
// passes through to the caller; the print button catches it.
std::vector<ReportRows::Referrer> frmNetwork::bestLines() const {
    BestReferralsChoice choice;
    if (m_overPeriod->isChecked()) {
        choice.from = m_from->date();
        choice.to = m_to->date();
    }
    choice.allLevels = m_allLevels->isChecked();
    return bestReferrersOver(m_app.dataFile(), choice);
}

// Leaves the id in the settings for the main window and clears the keyword. Both are set before
// accept, whose signals may already lead to code that reads them; the Close button rejects instead
// and leaves the settings alone.
void frmNetwork::choose(qint64 id) {
    m_app.settings.PendingPersonID = id;
    m_app.settings.PendingKeyword = QString();
    accept();
}

QString frmNetwork::title() const {
    const int at = m_graph.find(m_id);
    // Both values go in with one arg call, so a "%2" inside a name is not taken for the place of
    // the date.
    return at < 0 ? QString()
                  : QStringLiteral("Referral network of %1, %2")
                        .arg(m_graph.name(at), QDate::currentDate().toString(QStringLiteral("d MMM yyyy")));
}

namespace {
// The picture on as many pages as it needs: made to fit one page where it stays readable there (never more than
// half as large again), else at the smallest readable size over pages side by side and one below the other,
// each with the title above it.
bool paintPages(QPrinter& printer, const QString& title, const NetworkLayout& layout) {
    constexpr qreal kReadable = 0.6;
    constexpr qreal kTitleHeight = 24;
    // The orientation has to be set before the painter begins, or the first page would not have
    // it.
    printer.setPageOrientation(layout.bounds.width() > layout.bounds.height() ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Device pixels per point: at 600 dpi, 600 / 72 is about 8.33. Everything below is reckoned in
    // points.
    const qreal toPoints = printer.resolution() / 72.0;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF page(area.width() / toPoints, area.height() / toPoints - kTitleHeight);
    // An empty layout has size 0, which would divide by zero in the scale.
    const QSizeF size = layout.bounds.size().expandedTo(QSizeF(1, 1));
    // For a page of 750 x 500 points, a picture of 1500 x 600 would fit at 0.5, which is raised to
    // 0.6; one of 300 x 200 would fit at 2.5 and is held to 1.5.
    const qreal scale =
        std::max(std::min({page.width() / size.width(), page.height() / size.height(), 1.5}), kReadable);
    // At 0.6 the 1500 wide picture takes 900 points, 1.2 pages, so two columns. The tiny
    // subtraction keeps a picture that fits exactly from gaining an empty page through rounding.
    const int columns = std::max(1, static_cast<int>(std::ceil(size.width() * scale / page.width() - 1e-9)));
    const int rows = std::max(1, static_cast<int>(std::ceil(size.height() * scale / page.height() - 1e-9)));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(14);
    f.setBold(true);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Beginning the painter already opened the first page, so a new one is asked for from
            // the second on.
            if ((r || c) && !printer.newPage())
                return false;
            // Without the reset, the scale to points would multiply from page to page.
            p.resetTransform();
            p.scale(toPoints, toPoints);
            p.setFont(f);
            const QString heading =
                columns * rows == 1
                    ? title
                    : QStringLiteral("%1, page %2 of %3").arg(title).arg(r * columns + c + 1).arg(columns * rows);
            p.drawText(QRectF(0, 0, page.width(), kTitleHeight), Qt::AlignLeft | Qt::AlignTop, heading);
            p.save();
            // Keeps the picture out of the title strip and off the parts that belong to
            // neighbouring pages.
            p.setClipRect(QRectF(0, kTitleHeight, page.width(), page.height()));
            // The shift comes before the scale, so it counts in page points: column 1 of a 750
            // point page at 0.6 starts at 1250 in the picture.
            p.translate(-c * page.width(), kTitleHeight - r * page.height());
            p.scale(scale, scale);
            layout.paint(p);
            p.restore();
        }
    }
    return p.end();
}
} // namespace

// The ending of the path picks the format: .png in any case gives an image, and any other name
// gives a PDF.
bool frmNetwork::savePicture(const QString& path) {
    BusyPointer busy;
    const NetworkLayout& layout = m_picture->networkLayout();
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        constexpr qreal kScale = 2; // sharp enough to print or zoom
        // An image without width or height cannot be painted on, hence at least one pixel. Bounds
        // of 400 x 300 give 800 x 600 pixels.
        const QSize size = (layout.bounds.size() * kScale).toSize().expandedTo(QSize(1, 1));
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(kScale, kScale);
        layout.paint(p);
        p.end();
        return image.save(path, "PNG");
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return paintPages(printer, title(), layout);
}

void frmNetwork::askAndSave(const QString& filter) {
    const QString suffix = filter.contains(QStringLiteral("png")) ? QStringLiteral(".png") : QStringLiteral(".pdf");
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the picture"), QDir::homePath(), filter);
    if (path.isEmpty())
        return;
    // savePicture goes by the ending, so it must match the chosen filter: "net" becomes "net.png"
    // under PNG, and "net.png" becomes "net.png.pdf" under PDF.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    if (!savePicture(path))
        m_app.dialogs.message(QStringLiteral("The picture could not be written to %1.").arg(path));
}

void frmNetwork::printPicture() {
    // A printer that is a PDF file needs a file name, so this takes the same way as saving.
    if (m_app.printer.isPdfFile()) {
        askAndSave(QStringLiteral("PDF (*.pdf)"));
        return;
    }
    BusyPointer busy;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_app.printer.name);
    // The check for a valid printer comes first, so nothing is painted on one that is not.
    if (!printer.isValid() || !paintPages(printer, title(), m_picture->networkLayout()))
        m_app.dialogs.message(QStringLiteral("The picture could not be printed on %1.").arg(m_app.printer.name));
}
