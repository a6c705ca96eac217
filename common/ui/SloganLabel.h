#pragma once
// A line of text with a soft glow around its glyphs, used for the slogans of
// the Home page. The skin sets both colours; until then the text is the label's
// own colour and the glow the palette's button shadow.

#include "common/ui/Controls.h"

namespace mtv {

class SloganLabel : public ColourLabel {
    Q_OBJECT
    Q_PROPERTY(QColor glowColour READ glowColour WRITE setGlowColour)
public:
    explicit SloganLabel(QWidget *parent = nullptr);
    explicit SloganLabel(const QString &text, QWidget *parent = nullptr);

    void setGlowColour(const QColor &c);
    // The colour in use: the one set, else the palette's button shadow.
    QColor glowColour() const;

    // Blur radius of the glow in pixels; the label keeps that much room around the text.
    void setGlowRadius(int radius);
    int glowRadius() const { return radius_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor glow_;
    int radius_ = 6;
    // The blurred glyphs of the last paint, kept while nothing they depend on changes.
    QImage glowCache_;
    QString cacheKey_;
};

// Blurs an ARGB32 premultiplied image in place with three box passes per axis,
// a close match of a Gaussian of the same radius. Pixels outside count as transparent.
void SoftBlur(QImage &image, int radius);

} // namespace mtv
