// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class ReferralGraph;
struct ReferralChain;
struct ReferralTree;

// The picture of a person's referral network: the person in the middle, the chain of referrers above (its root at
// the top), the people referred below as a tree, level by level, down to a depth the user chooses. Past that
// depth, and past the first kWidest people one person referred, the rest is folded into one box that says how
// many it holds, so the picture of a referrer of thousands stays readable.
struct NetworkLayout {
    static constexpr int kWidest = 24;
    struct Box {
        QRectF rect;
        int person = -1; // graph index; -1 for a fold or the end of the chain
        QString title;   // the name, or what is folded
        QString detail;  // "3 / 12" (direct / all levels), or the cycle's mark
        bool centre = false;
        bool marked = false; // a cycle back, a referrer who is gone
        int parentBox = -1;  // the box this one hangs from (a line is drawn between them)
    };
    std::vector<Box> boxes;
    QRectF bounds;

    // Lays the network out in the picture's own units (points at 100 %).
    static NetworkLayout make(const ReferralGraph& graph, const ReferralChain& chain, const ReferralTree& tree,
                              int depth);
    // Draws it with its top-left corner at the painter's origin.
    void paint(QPainter& p) const;
    // The box at a point, -1 for none.
    int boxAt(const QPointF& at) const;
};

// NetworkPicture: the picture on screen, in a scroll area of the window; a double click on a person's box says
// whom.
class NetworkPicture : public QWidget {
    Q_OBJECT
public:
    explicit NetworkPicture(QWidget* parent = nullptr);
    void setLayout(NetworkLayout layout);
    const NetworkLayout& networkLayout() const { return m_layout; }
    QSize sizeHint() const override;

signals:
    void personChosen(int person);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    NetworkLayout m_layout;
};
