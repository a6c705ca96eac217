#pragma once
// A row of controls that wraps onto further rows when its width runs out:
// all on one line where there is room, and a narrow window (a small screen,
// longer captions in another language) never has to scroll sideways for it.
// Its minimum width is its widest control; its height follows its width.

#include <QLayout>
#include <QList>

namespace mtv {

class FlowRow : public QLayout {
public:
    explicit FlowRow(int spacing = 6);
    ~FlowRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (placing them when place is set); returns the height used.
    int arrange(const QRect &rect, bool place) const;
    QList<QLayoutItem *> items_;
};

} // namespace mtv
