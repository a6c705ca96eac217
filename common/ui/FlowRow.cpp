/*
 * Implements a wrapping row layout over a list of layout items that it owns, kept in insertion
 * order. arrange runs the same line-breaking pass to measure, for heightForWidth, and to place,
 * for setGeometry, so the height reported for a width is the height the items then occupy. Hidden
 * items are skipped everywhere. sizeHint is the single-line size, and minimumSize is the largest
 * single item.
 */
#include "common/ui/FlowRow.h"

#include <QWidget>

#include <algorithm>

namespace mtv {

FlowRow::FlowRow(int spacing)
{
    setSpacing(spacing);
}

FlowRow::~FlowRow()
{
    // The layout owns its items: each is taken out and deleted, and the loop ends when takeAt
    // returns null.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *FlowRow::takeAt(int index)
{
    // Out-of-range indexes return null, which is how callers that loop until null know to stop.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowRow::heightForWidth(int width) const
{
    // Measures only. The rect's zero height does not matter, because arrange reads only its left,
    // right and top.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowRow::minimumSize() const
{
    QSize size;
    // The minimum is the largest of the items' minimums, not their sum, since the row can wrap
    // down to one item per line.
    for (const QLayoutItem *item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowRow::sizeHint() const
{
    // Everything on one line.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between visible items. Hints of 50, 30 and 40 with spacing 6 give
        // 50+6+30+6+40 = 132, plus the margins.
        width += item->sizeHint().width() + (shown++ > 0 ? spacing() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowRow::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.top();
    qsizetype first = 0;
    while (first < items_.size()) {
        // One line: as many items as fit (at least one), then placed centred on the line.
        int x = area.left(), lineHeight = 0;
        qsizetype last = first;
        for (; last < items_.size(); ++last) {
            const QLayoutItem *item = items_[last];
            if (item->isEmpty())
                continue;
            const int w = item->sizeHint().width();
            // An item starts a new line only when it is not the first on this line and its right
            // edge would pass the area's right edge. An item wider than the whole area therefore
            // still gets a line of its own.
            if (x > area.left() && x + w > area.right() + 1)
                break;
            x += w + spacing();
            lineHeight = std::max(lineHeight, item->sizeHint().height());
        }
        if (place) {
            x = area.left();
            for (qsizetype i = first; i < last; ++i) {
                QLayoutItem *item = items_[i];
                if (item->isEmpty())
                    continue;
                // Each item is capped at the area's width and the line's height, then centred
                // vertically: a 20-high item on a 30-high line sits 5 pixels down.
                const QSize s = item->sizeHint().boundedTo(QSize(area.width(), lineHeight));
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - s.height()) / 2), s));
                x += s.width() + spacing();
            }
        }
        y += lineHeight;
        first = last;
        // Spacing is added between lines only, never after the last one.
        if (first < items_.size())
            y += spacing();
    }
    // The lines' total height plus the vertical margins, which is the figure heightForWidth
    // returns.
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace mtv
