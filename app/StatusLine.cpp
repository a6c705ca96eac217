/*
 * Shows a fixed-height status bar made of four sunken text panels in a row, plus a hidden frame
 * with a progress bar that lies over panel 2. Every text change, width change, resize or
 * placeGauge call runs relayout. relayout sizes each panel and then copies panel 2's geometry onto
 * the gauge, so the gauge always follows panel 2.
 */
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
    // Each panel gets a numbered object name ("StatusPanel0" to "StatusPanel3"), so a style sheet
    // can address each one.
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setIndent(4);
    }
    // Only panel 1 starts with text. The others stay empty and take their configured width until
    // text arrives.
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
    // The gauge starts hidden. The class never shows it, so whoever uses gaugePanel() decides when
    // it is visible.
    gauge_->hide();
}

void StatusLine::setPanelText(int panel, const QString &text)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    panels_[panel]->setText(text);
    relayout();
}

QString StatusLine::panelText(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? panels_[panel]->text() : QString();
}

void StatusLine::setPanelWidth(int panel, int width)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    // Negative widths are stored as 0. The value is a minimum only, because relayout widens a
    // panel to fit its text.
    widths_[panel] = qMax(0, width);
    relayout();
}

int StatusLine::panelWidth(int panel) const
{
    return (panel >= 0 && panel < PanelCount) ? widths_[panel] : 0;
}

void StatusLine::placeGauge() { relayout(); }

void StatusLine::resizeEvent(QResizeEvent *) { relayout(); }

int StatusLine::textWidth(int panel) const
{
    const QLabel *l = panels_[panel];
    // Adds room for both frame edges, the indent and 6 pixels of margin. An empty text asks for 0,
    // so the configured width alone decides.
    const int frame = 2 * l->frameWidth() + l->indent() + 6;
    return l->text().isEmpty() ? 0 : l->fontMetrics().horizontalAdvance(l->text()) + frame;
}

void StatusLine::relayout()
{
    // Panels 0, 1 and 3 are never narrower than their texts (translations
    // run longer); panel 2, under the gauge, takes what is left.
    int w[PanelCount];
    int fixed = 0;
    for (int i = 0; i < PanelCount; ++i) {
        w[i] = qMax(widths_[i], textWidth(i));
        if (i != 2)
            fixed += w[i];
    }
    // For example, at 800 pixels wide with the default widths {200, 140, 0, 200} and short texts,
    // fixed is 540 and panel 2 gets 260. When fixed exceeds the width, panel 2 shrinks to 0.
    w[2] = qMax(0, width() - fixed);
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // The last panel takes whatever the bar has left.
        const int width_i = (i == PanelCount - 1) ? qMax(w[i], width() - x) : w[i];
        panels_[i]->setGeometry(x, 0, width_i, height());
        x += width_i;
    }
    // The gauge lies over panel 2 wherever the texts put it.
    gauge_->setGeometry(panels_[2]->geometry());
}

} // namespace mtv
