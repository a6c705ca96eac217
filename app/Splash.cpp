/*
 * Shows the start-up splash window: a fixed 480×160 frameless window centred on the primary
 * screen, with a version line and a progress line that gains a dot every 250 ms. While it runs, an
 * application-wide event filter hides the splash when a dialog window is shown and shows it again
 * when that dialog hides. stop() removes the filter, stops the timer and hides the window.
 * Painting draws a background SVG, or a gradient if that fails to load, then a logo and a
 * one-pixel border.
 */
#include "app/Splash.h"

#include "common/Functions.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace mtv {

TSplash::TSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSplash"));
    setFixedSize(480, 160);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *version = new QLabel(SplashVersionText, this);
    version->setObjectName(QStringLiteral("VersionLbl"));
    version->setGeometry(150, 112, 320, 20);
    version->setStyleSheet(QStringLiteral("color:#35506b;"));

    Label1 = new QLabel(QStringLiteral("Initializing .."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(150, 132, 320, 20);
    Label1->setStyleSheet(QStringLiteral("color:#35506b;"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    // The timer only fires when start-up lets events through, so the dots
    // show that start-up is alive.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Label1->setText(Label1->text() + QLatin1Char('.'));
        // repaint() paints at once instead of waiting for a later paint event, so each dot shows
        // even during a short pass through the event loop.
        Label1->repaint();
    });
    Timer1->start();
    qApp->installEventFilter(this);
}

void TSplash::stop()
{
    stopped_ = true;
    qApp->removeEventFilter(this);
    Timer1->stop();
    hide();
}

bool TSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w == this || !w->isWindow())
        return false;
    // Only the first dialog shown while the splash is visible is remembered; any other window
    // shown meanwhile is passed over.
    if (event->type() == QEvent::Show && !box_ && isVisible() && qobject_cast<QDialog *>(w)) {
        box_ = w;
        hide();
    } else if (event->type() == QEvent::Hide && w == box_) {
        box_ = nullptr;
        // Without this check, a box closing after stop() would bring the splash back.
        if (!stopped_)
            show();
    }
    // Always false, so every watched window still gets its own Show and Hide events.
    return false;
}

QString TSplash::progressText() const { return Label1->text(); }

void TSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer background(QStringLiteral(":/splash_bg.svg"));
    if (background.isValid()) {
        background.render(&p, rect());
    } else {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xf4, 0xf9, 0xfe));
        g.setColorAt(1, QColor(0xd6, 0xe8, 0xf7));
        p.fillRect(rect(), g);
    }
    QSvgRenderer logo(QStringLiteral(":/logo.svg"));
    if (logo.isValid())
        logo.render(&p, QRectF(0, 0, 480, 110));
    p.setPen(QColor(0x9d, 0xb7, 0xcf));
    // The rectangle shrinks by one pixel so the right and bottom lines of the border fall inside
    // the 480×160 widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace mtv
