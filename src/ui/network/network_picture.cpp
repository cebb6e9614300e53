// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/network_picture.h"

#include "core/network/referral_chain.h"
#include "core/network/referral_graph.h"
#include "core/network/referral_tree.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace {
// Turns a chain and a tree into placed boxes, paints them, and finds the box under a double click.
// NetworkLayout::make fixes the whole geometry once; paint and boxAt merely read it, so screen,
// image and paper agree. Boxes refer to their parents by position in the vector, so the vector
// must not be reordered or thinned out afterwards. NetworkPicture holds one layout, takes its size
// from it and reports the chosen person as a graph index.
constexpr qreal kBoxWidth = 132;
constexpr qreal kBoxHeight = 34;
constexpr qreal kGapX = 10;
constexpr qreal kGapY = 28;
constexpr qreal kMargin = 12;

// A pixel size follows the painter's scale, so the text keeps its proportion to the boxes at any
// printer resolution; a point size would depend on the device.
QFont pictureFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    return f;
}
} // namespace

NetworkLayout NetworkLayout::make(const ReferralGraph& graph, const ReferralChain& chain, const ReferralTree& tree,
                                  int depth) {
    NetworkLayout layout;
    if (tree.nodes.empty())
        return layout;
    // At least 1, so the person's direct referrals are laid out even for a depth of 0 or less.
    depth = std::max(depth, 1);
    // Rows above the person: the chain counts the person too, hence minus 1, and an end other than
    // the root takes a row for its mark. Three people and a removed referrer give 3 rows, so the
    // person stands at 12 + 3 * 62 = 198.
    const int above = static_cast<int>(chain.people.size()) - 1 + (chain.end != ReferralChain::End::Root ? 1 : 0);
    auto rowY = [&](int level) { return kMargin + (above + level) * (kBoxHeight + kGapY); };

    // The tree below, laid out leaf by leaf from the left: a parent above the middle of its children.
    struct Placed {
        int box;
        qreal centre;
    };
    qreal nextX = kMargin;
    // Leaves alone use up width, 142 apiece: the first three start at 12, 154 and 296.
    auto leaf = [&](Box b, int level) {
        b.rect = QRectF(nextX, rowY(level), kBoxWidth, kBoxHeight);
        nextX += kBoxWidth + kGapX;
        layout.boxes.push_back(b);
        return Placed{static_cast<int>(layout.boxes.size()) - 1, b.rect.center().x()};
    };
    // Places a node's children first, then the node itself, and returns its box and centre for the
    // level above to use.
    std::function<Placed(int)> place = [&](int node) -> Placed {
        const ReferralTree::Node& n = tree.nodes[static_cast<size_t>(node)];
        Box b;
        b.person = n.person;
        b.title = graph.name(n.person);
        b.centre = node == 0;
        b.marked = n.repeat;
        // A repeat directly under the same person is a self-referral. The parent is looked up
        // without a check, so a repeat must have one.
        b.detail = n.repeat ? (n.person == tree.nodes[static_cast<size_t>(n.parent)].person
                                   ? QStringLiteral("referred by self")
                                   : QStringLiteral("cycle: shown above"))
                            : QStringLiteral("%1 / %2").arg(n.direct).arg(n.all);
        const bool open = !n.repeat && !n.children.empty() && n.level < depth;
        if (!open) {
            if (!n.repeat && !n.children.empty())
                b.detail += QStringLiteral(" \u25be"); // more below, folded
            return leaf(b, n.level);
        }
        std::vector<Placed> kids;
        const size_t shown = std::min(n.children.size(), static_cast<size_t>(kWidest));
        for (size_t i = 0; i < shown; ++i)
            kids.push_back(place(n.children[i]));
        if (n.children.size() > shown) {
            int folded = 0;
            for (size_t i = shown; i < n.children.size(); ++i) {
                const ReferralTree::Node& c = tree.nodes[static_cast<size_t>(n.children[i])];
                // Counts the folded people and everyone below them: children with 4 and 0 below
                // and one repeat give 5 + 1 + 0 = 6.
                folded += c.repeat ? 0 : 1 + c.all;
            }
            // Its person stays -1, so the box is grey and a double click on it does nothing.
            Box more;
            more.title = QStringLiteral("+ %1 more").arg(n.children.size() - shown);
            more.detail = QStringLiteral("%1 people in all").arg(folded);
            kids.push_back(leaf(more, n.level + 1));
        }
        // Children starting at 12 and 154 have centres 78 and 220, so the parent's centre is 149
        // and its left edge 83.
        const qreal centre = (kids.front().centre + kids.back().centre) / 2;
        b.rect = QRectF(centre - kBoxWidth / 2, rowY(n.level), kBoxWidth, kBoxHeight);
        layout.boxes.push_back(b);
        const int self = static_cast<int>(layout.boxes.size()) - 1;
        // The parent's position is known only now that it is stored. Positions are kept rather
        // than pointers because push_back may move the boxes.
        for (const Placed& k : kids)
            layout.boxes[static_cast<size_t>(k.box)].parentBox = self;
        return Placed{self, centre};
    };
    const Placed top = place(0);
    // A parent to the left of its first child would leave the picture: everything moves right.
    qreal left = kMargin;
    for (const Box& b : layout.boxes)
        left = std::min(left, b.rect.left());
    for (Box& b : layout.boxes)
        b.rect.translate(kMargin - left, 0);
    // Read after the shift, so that the chain stands exactly above the person.
    const qreal x = layout.boxes[static_cast<size_t>(top.box)].rect.left();

    // The chain above, straight up from the person.
    int below = top.box;
    // Starts at 1 because the chain's first entry is the person, already placed. A row past the
    // last referrer holds the mark of how the chain ended.
    for (size_t i = 1; i <= static_cast<size_t>(above); ++i) {
        Box b;
        b.rect = QRectF(x, rowY(-static_cast<int>(i)), kBoxWidth, kBoxHeight);
        if (i < chain.people.size()) {
            b.person = chain.people[i];
            b.title = graph.name(b.person);
            b.detail = QStringLiteral("referrer");
        } else if (chain.end == ReferralChain::End::Removed) {
            b.title = QStringLiteral("(removed)");
            b.detail = QStringLiteral("referrer no longer here");
            b.marked = true;
        } else {
            // The name is shown but person stays -1, so this box cannot be chosen; the person's
            // real box is further down.
            b.title = graph.name(chain.people[static_cast<size_t>(chain.cycleTo)]);
            b.detail = QStringLiteral("cycle: shown below");
            b.marked = true;
        }
        layout.boxes.push_back(b);
        layout.boxes[static_cast<size_t>(below)].parentBox = static_cast<int>(layout.boxes.size()) - 1;
        below = static_cast<int>(layout.boxes.size()) - 1;
    }
    for (const Box& b : layout.boxes)
        layout.bounds = layout.bounds.united(b.rect);
    // Moves the corner alone, leaving right and bottom in place, so the margins at left and top
    // count as part of the picture. A single box from (12, 12) to (144, 46) gives 156 x 58.
    layout.bounds.setTopLeft(QPointF(0, 0));
    layout.bounds.adjust(0, 0, kMargin, kMargin);
    return layout;
}

void NetworkLayout::paint(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(pictureFont());
    p.setPen(QPen(QColor(96, 96, 96), 1));
    // Lines go first so that the boxes are painted over them.
    for (const Box& b : boxes) {
        if (b.parentBox < 0)
            continue;
        const QRectF& up = boxes[static_cast<size_t>(b.parentBox)].rect;
        // From the bottom of the upper box to the top of the lower one, with a bend half-way.
        const QRectF& upper = up.top() < b.rect.top() ? up : b.rect;
        const QRectF& lower = up.top() < b.rect.top() ? b.rect : up;
        const qreal midY = (upper.bottom() + lower.top()) / 2;
        p.drawPolyline(QPolygonF{QPointF(upper.center().x(), upper.bottom()), QPointF(upper.center().x(), midY),
                                 QPointF(lower.center().x(), midY), QPointF(lower.center().x(), lower.top())});
    }
    const QFontMetricsF fm(p.font());
    for (const Box& b : boxes) {
        // The first match wins: the centre goes before a mark, and a mark before grey, so a
        // removed referrer is red although it has no person.
        const QColor fill = b.centre       ? QColor(255, 236, 160)
                            : b.marked     ? QColor(250, 210, 210)
                            : b.person < 0 ? QColor(225, 225, 225)
                                           : QColor(255, 255, 255);
        p.setPen(QPen(b.centre ? QColor(0, 0, 0) : QColor(96, 96, 96), b.centre ? 2 : 1,
                      b.marked ? Qt::DashLine : Qt::SolidLine));
        p.setBrush(fill);
        p.drawRoundedRect(b.rect, 4, 4);
        p.setPen(Qt::black);
        const QRectF inner = b.rect.adjusted(4, 2, -4, -2);
        const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
        const QRectF bottom(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(top, Qt::AlignCenter, QFontMetricsF(bold).elidedText(b.title, Qt::ElideRight, inner.width()));
        // Back to the plain font, which fm measures and the detail is drawn in.
        p.setFont(pictureFont());
        p.drawText(bottom, Qt::AlignCenter, fm.elidedText(b.detail, Qt::ElideRight, inner.width()));
    }
    p.restore();
}

int NetworkLayout::boxAt(const QPointF& at) const {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].rect.contains(at))
            return static_cast<int>(i);
    return -1;
}

NetworkPicture::NetworkPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NetworkPicture"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Stores the layout first because sizeHint reads it. The scroll area does not resize the widget,
// so it must do so itself.
void NetworkPicture::setLayout(NetworkLayout layout) {
    m_layout = std::move(layout);
    resize(sizeHint());
    setMinimumSize(sizeHint());
    update();
}

QSize NetworkPicture::sizeHint() const {
    return m_layout.bounds.size().toSize().expandedTo(QSize(200, 100));
}

void NetworkPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_layout.paint(p);
}

// The picture is painted without a transform, so the mouse position is already in layout units.
void NetworkPicture::mouseDoubleClickEvent(QMouseEvent* e) {
    const int box = m_layout.boxAt(e->position());
    if (box >= 0 && m_layout.boxes[static_cast<size_t>(box)].person >= 0)
        emit personChosen(m_layout.boxes[static_cast<size_t>(box)].person);
}
