#pragma once
// A page button of the side panel: picture above caption, a soft glow in the
// highlight colour while the pointer is over it or while it is selected.

#include <QAbstractButton>
#include <QIcon>

namespace mtv {

class SideButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SideButton(int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    void setImage(const QIcon &icon, int imageIndex);
    int imageIndex() const { return imageIndex_; }

    void setGlowColour(const QColor &c);
    QColor glowColour() const { return glow_; }
    void setTextColour(const QColor &c);
    QColor textColour() const { return text_; }
    void setGlowSize(int size) { glowSize_ = size; }
    // Glows: under the pointer, pressed, or showing its selected image.
    bool glows() const { return hover_ || isDown() || imageIndex_ >= 10; }

    QSize sizeHint() const override { return {100, 80}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    int index_;
    int imageIndex_ = -1;
    int glowSize_ = 12;
    bool hover_ = false;
    QIcon icon_;
    QColor glow_;
    QColor text_;
};

} // namespace mtv
