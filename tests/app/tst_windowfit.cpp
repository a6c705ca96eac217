// The window fits its texts and its screen: every caption has the room its
// text needs in English and in German, and the window stays usable down to a
// 1024 x 576 screen (and on 800 x 600).

#include "../support/FakePrompts.h"
#include "../support/TestFiles.h"

#include "app/MainProgram.h"
#include "app/SideButton.h"
#include "app/Skins.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "settings/LanguageIO.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace mtv;
using mtv::test::FakePrompts;

namespace {

// The controls of the shown page whose text does not fit the room they have.
QStringList ClippedControls(QWidget *page)
{
    QStringList clipped;
    const auto report = [&](QWidget *w, const QString &text, int need, int have) {
        clipped << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(w->objectName(), text).arg(need).arg(have);
    };
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || qobject_cast<SideButton *>(w))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull() ||
                label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('<')))
                continue;
            // Elided or scaled labels say so themselves; a plain one must hold its text.
            const int need = label->minimumSizeHint().width();
            if (label->width() < need)
                report(w, label->text(), need, label->width());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            const int need = button->minimumSizeHint().width();
            if (button->width() < need)
                report(w, button->text(), need, button->width());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable() || combo->count() == 0)
                continue;
            // Every entry shows in full when chosen.
            if (combo->width() < combo->sizeHint().width())
                report(w, combo->currentText(), combo->sizeHint().width(), combo->width());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int i = 0; i < tabs->count(); ++i) {
                const int need = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) + space;
                if (tabs->tabRect(i).width() < need)
                    report(w, tabs->tabText(i), need, tabs->tabRect(i).width());
            }
        }
    }
    return clipped;
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;

    // The pages that scroll sideways in the window as it is now, with what they need.
    static QStringList PagesScrollingSideways(TForm1 *w)
    {
        QStringList scrolling;
        for (int page = 0; page <= TForm1::HelpPage; ++page) {
            w->SelectPage(page);
            QCoreApplication::processEvents();
            auto *area = qobject_cast<QScrollArea *>(pages(w)->currentWidget());
            if (area && area->horizontalScrollBar()->maximum() > 0)
                scrolling << QStringLiteral("page %1: needs %2, has %3")
                                 .arg(page)
                                 .arg(area->widget()->minimumSizeHint().width())
                                 .arg(area->viewport()->width());
        }
        return scrolling;
    }

    std::unique_ptr<TForm1> start()
    {
        StartupEnvironment env;
        env.programFolder = QCoreApplication::applicationDirPath();
        return std::make_unique<TForm1>(nullptr, env);
    }
    static QStackedWidget *pages(TForm1 *w) { return w->findChild<QStackedWidget *>("PageControl1"); }

private slots:
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        test::IsolateUserFolders(root_->path());
        ActivityLog::instance().clear();
        FakePrompts::install();
        ActivateSkin(DefaultSkin);
    }
    void cleanup() { root_.reset(); }

    void textsFitTheirControls_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("German") << QStringLiteral("Deutsch");
    }
    void textsFitTheirControls()
    {
        QFETCH(QString, language);
        auto w = start();
        auto *combo = w->findChild<QComboBox *>("LanguageCombo");
        combo->setCurrentIndex(combo->findText(language));
        QCOMPARE(combo->currentText(), language);
        w->resize(1051, 654);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
        QStringList clipped;
        for (int page = 0; page < TForm1::HelpPage + 1; ++page) {
            w->SelectPage(page);
            QCoreApplication::processEvents();
            for (const QString &c : ClippedControls(pages(w.get())->currentWidget()))
                clipped << QStringLiteral("page %1: %2").arg(page).arg(c);
        }
        // The status line's panels hold their texts too.
        StatusLine *status = w->statusLine();
        for (int i : {0, 1}) {
            auto *panel = status->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
            const int need = panel->fontMetrics().horizontalAdvance(panel->text());
            if (panel->contentsRect().width() < need)
                clipped << QStringLiteral("status panel %1 \"%2\"").arg(i).arg(panel->text());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // On a screen with room, no page of the window at its first size scrolls
    // sideways, whatever the language: at start and after a switch.
    void pagesFitTheWindowInEveryLanguage_data()
    {
        QTest::addColumn<bool>("switched");
        QTest::newRow("German at start") << false;
        QTest::newRow("German chosen in the window") << true;
    }
    void pagesFitTheWindowInEveryLanguage()
    {
        QFETCH(bool, switched);
        if (!switched) {
            const QString ini = root_->filePath(QStringLiteral("data/Orvel/Montavigo/Montavigo.ini"));
            QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
            QVERIFY(test::WriteBytes(ini, "[Interface]\r\nLanguage=Deutsch\r\n"));
        }
        auto w = start();
        auto *combo = w->findChild<QComboBox *>("LanguageCombo");
        QCOMPARE(combo->currentText(), switched ? QStringLiteral("English") : QStringLiteral("Deutsch"));
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
        if (switched)
            combo->setCurrentIndex(combo->findText(QStringLiteral("Deutsch")));
        QCOMPARE(iact(190), QStringLiteral("ist bereits vorhanden. Möchten Sie die Datei ersetzen?"));
        QVERIFY(w->width() <= w->screen()->availableGeometry().width());
        const QStringList scrolling = PagesScrollingSideways(w.get());
        QVERIFY2(scrolling.isEmpty(), qPrintable(scrolling.join(QLatin1Char('\n'))));
    }

    // A 1024 x 600 screen: every page fits its width, in English and German, and
    // the side panel shows every button and Exit without scrolling.
    void smallScreenShowsEverything_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("German") << QStringLiteral("Deutsch");
    }
    void smallScreenShowsEverything()
    {
        QFETCH(QString, language);
        auto w = start();
        auto *combo = w->findChild<QComboBox *>("LanguageCombo");
        combo->setCurrentIndex(combo->findText(language));
        const QSize client = QSize(1024, 600) - QSize(8, 40);
        w->resize(client);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), client);

        auto *side = w->findChild<QScrollArea *>("SidePanelScroll");
        QCOMPARE(side->verticalScrollBar()->maximum(), 0);
        for (const char *name : {"SettingsBtn", "AboutBtn", "ExitBtn", "Home2Btn"}) {
            auto *b = w->findChild<QWidget *>(QString::fromLatin1(name));
            const QRect inView(b->mapTo(side->viewport(), QPoint(0, 0)), b->size());
            QVERIFY2(side->viewport()->rect().contains(inView), name);
        }
        const QStringList scrolling = PagesScrollingSideways(w.get());
        QVERIFY2(scrolling.isEmpty(), qPrintable(scrolling.join(QLatin1Char('\n'))));
    }

    // A small screen: the window is allowed that small, Exit and the status
    // line stay reachable, and no page is squeezed below what it needs.
    void usableOnSmallScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024 x 576") << QSize(1024, 576);
        QTest::newRow("800 x 600") << QSize(800, 600);
    }
    void usableOnSmallScreens()
    {
        QFETCH(QSize, screen);
        // What a window manager leaves of the screen: a title bar and a thin frame.
        const QSize client = screen - QSize(8, 40);
        auto w = start();
        QVERIFY(w->minimumSize().width() <= client.width());
        QVERIFY(w->minimumSize().height() <= client.height());
        w->resize(client);
        w->show();
        QVERIFY(QTest::qWaitFor([&] { return w->startupDone(); }, 20000));
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), client);

        StatusLine *status = w->statusLine();
        QVERIFY(status->isVisible());
        QVERIFY(w->rect().contains(QRect(status->mapTo(w.get(), QPoint(0, 0)), status->size())));

        // Exit is on screen, or its panel scrolls to it.
        auto *side = w->findChild<QScrollArea *>("SidePanelScroll");
        auto *exit = w->findChild<QAbstractButton *>("ExitBtn");
        QVERIFY(side && exit);
        side->ensureWidgetVisible(exit);
        const QRect exitInWindow(exit->mapTo(w.get(), QPoint(0, 0)), exit->size());
        QVERIFY2(w->rect().contains(exitInWindow), "Exit button out of reach");
        QVERIFY(side->viewport()->rect().contains(QRect(exit->mapTo(side->viewport(), QPoint(0, 0)), exit->size())));
        // The side panel's scroll bar does not cover the right column of buttons.
        auto *right = w->findChild<SideButton *>("ShapesBtn");
        QVERIFY(side->viewport()->width() >= right->geometry().right() + 1);

        for (int page = 0; page < TForm1::PageCount; ++page) {
            w->SelectPage(page);
            QCoreApplication::processEvents();
            auto *area = qobject_cast<QScrollArea *>(pages(w.get())->currentWidget());
            if (!area)
                continue; // pages past Help are not shown through the side panel
            QWidget *content = area->widget();
            const QSize need = content->minimumSizeHint().expandedTo(content->minimumSize());
            QVERIFY2(content->width() >= need.width() && content->height() >= need.height(),
                     qPrintable(QStringLiteral("page %1 squeezed: %2 x %3 < %4 x %5")
                                    .arg(page)
                                    .arg(content->width())
                                    .arg(content->height())
                                    .arg(need.width())
                                    .arg(need.height())));
        }
    }
};

// A desktop-sized screen (1600 x 1000, as a common laptop or monitor leaves
// it), so the window has room to fit its pages; the offscreen platform's own
// screen is 800 x 600.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString file = config.filePath(QStringLiteral("screen.json"));
        test::WriteBytes(file, R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                  "logicalDpi": 96}]})");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toUtf8());
    }
    QApplication app(argc, argv);
    TestWindowFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowfit.moc"
