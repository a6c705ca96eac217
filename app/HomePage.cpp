/*
 * Builds the Home page: the logo beside the name and tag line, five feature slogans lined up under
 * the name, each behind a painted check bullet, and an italic status label at the bottom.
 * Stretches of 3 above and 4 below place the block a little above the middle. paintEvent fills the
 * background with a vertical gradient that is lightest at 45% of the height. There the colour lies
 * halfway between the palette's window and base colours.
 */
#include "app/HomePage.h"

#include "common/ui/Controls.h"
#include "common/ui/SloganLabel.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace mtv {

namespace {

// The round check mark in front of each feature slogan, in the skin's highlight colour.
class CheckBullet : public QWidget {
public:
    explicit CheckBullet(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours are read from the palette each time the bullet paints, so it takes the current
        // skin's highlight colours.
        const QColor fill = palette().color(QPalette::Highlight);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A 22-pixel circle, inset by 1 within the fixed 24 by 24 widget, so its antialiased edge
        // is not clipped.
        p.drawEllipse(QRectF(1, 1, 22, 22));
        QPainterPath tick;
        // The tick runs from (7, 12.5) down to (10.5, 16) and up to (17, 8.5), well inside the
        // circle centred at (12, 12).
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 8.5);
        p.setPen(QPen(palette().color(QPalette::HighlightedText), 2.4, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
};

// Starts from the label's own font and changes only its point size and weight, so any other font
// settings are kept.
SloganLabel *Slogan(const QString &name, const QString &text, qreal pointSize, bool bold, QWidget *parent)
{
    auto *l = new SloganLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab0"));

    // A missing logo resource leaves the space empty rather than failing.
    auto *logo = new QLabel(this);
    // The icon is rendered for the device pixel ratio: on a 2x screen the 132-point logo becomes a
    // 264-pixel pixmap and stays sharp.
    logo->setPixmap(QIcon(QStringLiteral(":/logo_mark.svg")).pixmap(QSize(132, 132), devicePixelRatioF()));
    logo->setFixedSize(132, 132);

    SloganLabel *name = Slogan(QStringLiteral("seXLabel1"), QStringLiteral("Montavigo"), 34, true, this);
    name->setGlowRadius(8);
    SloganLabel *tagLine =
        Slogan(QStringLiteral("seXLabel2"), QStringLiteral("The smartest Photo Collage Maker on the web"), 14,
               false, this);
    tagLine->setGlowRadius(8);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    titles->addWidget(name);
    titles->addWidget(tagLine);
    titles->addStretch(1);

    // Decorative space between the name and the features; it carries no text of its own.
    SloganLabel *spacer = Slogan(QStringLiteral("seXLabel3"), QString(), 10, false, this);
    spacer->setFixedHeight(26);

    // The features line up under the name, each behind a check mark.
    auto *features = new QGridLayout;
    features->setHorizontalSpacing(10);
    features->setVerticalSpacing(4);
    const QString slogans[5] = {QStringLiteral("Create your own photo collage"),
                                QStringLiteral("Use pre-installed artwork or add your own"),
                                QStringLiteral("Make great fun frames and add your photo"),
                                QStringLiteral("HiRes print quality to create poster sized collages"),
                                QStringLiteral("Easy to use")};
    for (int i = 0; i < 5; ++i) {
        features->addWidget(new CheckBullet(this), i, 0, Qt::AlignVCenter);
        // Object names continue after seXLabel1 to seXLabel3: slogan i is named seXLabel(i+4), so
        // the first slogan is seXLabel4 and the fifth is seXLabel8.
        features->addWidget(Slogan(QStringLiteral("seXLabel%1").arg(i + 4), slogans[i], 13, false, this), i,
                            1);
    }

    auto *block = new QGridLayout;
    block->setHorizontalSpacing(22);
    block->setVerticalSpacing(0);
    block->addWidget(logo, 0, 0, Qt::AlignCenter);
    block->addLayout(titles, 0, 1);
    // The spacer spans both columns in row 1. The features sit only in column 1, so they line up
    // under the titles and not under the logo.
    block->addWidget(spacer, 1, 0, 1, 2);
    block->addLayout(features, 2, 1);

    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(block);
    centred->addStretch(1);

    QLabel *status = MakeLabel(QStringLiteral("StatusLbl"), QString(), this);
    status->setAlignment(Qt::AlignCenter);
    QFont statusFont = status->font();
    statusFont.setItalic(true);
    status->setFont(statusFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->setSpacing(0);
    layout->addStretch(3);
    layout->addLayout(centred);
    layout->addStretch(4);
    layout->addWidget(status);
}

void HomePage::paintEvent(QPaintEvent *)
{
    // A soft light band across the middle, in the skin's own colours.
    QPainter p(this);
    const QColor base = palette().color(QPalette::Window);
    const QColor light = palette().color(QPalette::Base);
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, base);
    // Each channel is the mean of the window and base channels; for example, window red 0.8 and
    // base red 1.0 give 0.9 at 45% of the height.
    band.setColorAt(0.45,
                    QColor::fromRgbF((base.redF() + light.redF()) / 2, (base.greenF() + light.greenF()) / 2,
                                     (base.blueF() + light.blueF()) / 2));
    band.setColorAt(1, base);
    p.fillRect(rect(), band);
}

} // namespace mtv
