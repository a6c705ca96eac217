#include "app/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace mtv {

StatusLine::StatusLine(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(24);
    setAutoFillBackground(true);
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setIndent(4);
    }
    panels_[1]->setText(QStringLiteral("Images: 0"));
    gauge_ = new QFrame(this);
    gauge_->setObjectName(QStringLiteral("GaugePanel"));
    auto *lay = new QHBoxLayout(gauge_);
    lay->setContentsMargins(4, 3, 4, 3);
    bar_ = new QProgressBar(gauge_);
    bar_->setObjectName(QStringLiteral("ProgBar"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    lay->addWidget(bar_);
    gauge_->hide();
}

void StatusLine::setPanelText(int panel, const QString &text)
{
    if (panel >= 0 && panel < PanelCount)
        panels_[panel]->setText(text);
}

QString StatusLine::panelText(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? panels_[panel]->text() : QString();
}

void StatusLine::setPanelWidth(int panel, int width)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    widths_[panel] = qMax(0, width);
    relayout();
}

int StatusLine::panelWidth(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? widths_[panel] : 0;
}

void StatusLine::placeGauge(int left, int width)
{
    gaugeLeft_ = left;
    gaugeWidth_ = width;
    relayout();
}

void StatusLine::resizeEvent(QResizeEvent *) { relayout(); }

void StatusLine::relayout()
{
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // The last panel takes whatever the bar has left.
        const int w = (i == PanelCount - 1) ? qMax(widths_[i], width() - x) : widths_[i];
        panels_[i]->setGeometry(x, 0, w, height());
        x += w;
    }
    gauge_->setGeometry(gaugeLeft_, 0, gaugeWidth_, height());
}

} // namespace mtv
