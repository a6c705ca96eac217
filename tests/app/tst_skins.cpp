// Contrast of every skin, measured on the palette and on what the style
// draws: text at least 4.5 : 1 on each background it is drawn on, control
// outlines at least 3 : 1 against the window they sit on.

#include "app/Skins.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

using namespace mtv;

namespace {

struct RolePair {
    const char *what;
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};

const RolePair kTextPairs[] = {
    {"window text", QPalette::WindowText, QPalette::Window},
    {"labels on buttons' face (side panel, views)", QPalette::WindowText, QPalette::Button},
    {"field text", QPalette::Text, QPalette::Base},
    {"list text on alternate rows", QPalette::Text, QPalette::AlternateBase},
    {"button text", QPalette::ButtonText, QPalette::Button},
    {"side-button captions on the window", QPalette::ButtonText, QPalette::Window},
    {"selected text", QPalette::HighlightedText, QPalette::Highlight},
    {"tool tips", QPalette::ToolTipText, QPalette::ToolTipBase},
    {"links", QPalette::Link, QPalette::Base},
};

// The element drawn by the active style on the window colour; returns the
// contrast of its outline: the first pixels, from the left edge along the
// middle row, that differ from the window.
double OutlineContrast(QStyle::PrimitiveElement element, const QSize &size)
{
    const QPalette pal = QApplication::palette();
    const QColor window = pal.color(QPalette::Window);
    QImage image(size, QImage::Format_RGB32);
    image.fill(window);
    {
        QPainter p(&image);
        QStyleOptionButton option;
        option.rect = QRect(QPoint(0, 0), size);
        option.palette = pal;
        option.state = QStyle::State_Enabled | QStyle::State_Off;
        QApplication::style()->drawPrimitive(element, &option, &p, nullptr);
    }
    const int y = size.height() / 2;
    double best = 1.0;
    int seen = 0;
    for (int x = 0; x < size.width() / 2 && seen < 2; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c == window)
            continue;
        best = std::max(best, ContrastRatio(c, window));
        ++seen;
    }
    return best;
}

} // namespace

class TestSkins : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { ActivateSkin(DefaultSkin); }

    void everySkinIsReadable_data()
    {
        QTest::addColumn<QString>("skin");
        QCOMPARE(SkinNames().size(), 48);
        for (const QString &name : SkinNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everySkinIsReadable()
    {
        QFETCH(QString, skin);
        QVERIFY(ActivateSkin(skin));
        const QPalette pal = QApplication::palette();
        for (const RolePair &pair : kTextPairs) {
            const double ratio = ContrastRatio(pal.color(pair.text), pal.color(pair.background));
            QVERIFY2(ratio >= MinTextContrast,
                     qPrintable(QStringLiteral("%1: %2 : 1").arg(QLatin1String(pair.what)).arg(ratio, 0, 'f', 2)));
        }
        const int indicator = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const struct {
            const char *what;
            QStyle::PrimitiveElement element;
            QSize size;
        } outlines[] = {
            {"check box", QStyle::PE_IndicatorCheckBox, QSize(indicator, indicator)},
            {"radio button", QStyle::PE_IndicatorRadioButton, QSize(indicator, indicator)},
            {"push button", QStyle::PE_PanelButtonCommand, QSize(60, 24)},
        };
        for (const auto &o : outlines) {
            const double ratio = OutlineContrast(o.element, o.size);
            QVERIFY2(ratio >= MinOutlineContrast,
                     qPrintable(QStringLiteral("%1 outline: %2 : 1").arg(QLatin1String(o.what)).arg(ratio, 0, 'f', 2)));
        }
    }

    void contrastRatioFollowsTheGuidelines()
    {
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
        // An unchecked box filled rgb(25,25,25) on a window of rgb(32,32,32) all but vanishes.
        QVERIFY(ContrastRatio(QColor(25, 25, 25), QColor(32, 32, 32)) < 1.1);
        QVERIFY(qAbs(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }
};

QTEST_MAIN(TestSkins)
#include "tst_skins.moc"
