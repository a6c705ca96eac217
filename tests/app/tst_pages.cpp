/*
 * Qt Test suite that builds each page widget of the application from one table of factories keyed
 * by tab name, then checks its structure and starting state: which named controls exist and of
 * what class, slider and spin box ranges, checked states, captions, combo box items, visibility,
 * list view modes, popup menu parents and layout fit. initTestCase builds one instance of every
 * page into pages_, which the read-only tests share. Tests that click or show a page build a fresh
 * one with MakePage, so their changes stay out of the shared set. Data functions fill QTest rows
 * with tab and object names, and each test looks its controls up by objectName through Find. The
 * last tests paint PageTitle and SloganLabel into images and probe pixels, and check SoftBlur on a
 * one-pixel image.
 */
#include "app/HelpPage.h"
#include "app/HomePage.h"
#include "common/ui/PageTitle.h"
#include "common/ui/SloganLabel.h"
#include "effects/ui/EffectsPage.h"
#include "engine/ui/CollagePage.h"
#include "layout/ui/LayoutPage.h"
#include "library/ui/AddPage.h"
#include "library/ui/LibMgtPage.h"
#include "output/ui/SavePage.h"
#include "settings/ui/SettingsPage.h"
#include "shapes/ui/ShapesPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace mtv;

namespace {

// The area a page gets right of the side panel.
constexpr QSize PageArea(851, 610);

// A function-local static, so the table is built on the first call and reused. std::map orders its
// QString keys as strings, so "Tab10" sorts between "Tab1" and "Tab2". initTestCase and the
// pageFitsItsArea rows follow that order.
const std::map<QString, std::function<QWidget *()>> &PageFactories()
{
    static const std::map<QString, std::function<QWidget *()>> factories = {
        {QStringLiteral("Tab0"), [] { return new HomePage; }},
        {QStringLiteral("Tab1"), [] { return new AddPage; }},
        {QStringLiteral("Tab2"), [] { return new LibMgtPage; }},
        {QStringLiteral("Tab3"), [] { return new SettingsPage; }},
        {QStringLiteral("Tab5"), [] { return new HelpPage; }},
        {QStringLiteral("Tab6"), [] { return new ShapesPage; }},
        {QStringLiteral("Tab7"), [] { return new LayoutPage; }},
        {QStringLiteral("Tab8"), [] { return new CollagePage; }},
        {QStringLiteral("Tab9"), [] { return new SavePage; }},
        {QStringLiteral("Tab10"), [] { return new EffectsPage; }},
    };
    return factories;
}

// at() throws std::out_of_range for a tab that is not in the table instead of returning null. The
// caller owns the new page, and Qt's parent ownership deletes its children with it when the
// pointer goes out of scope.
std::unique_ptr<QWidget> MakePage(const QString &tab)
{
    return std::unique_ptr<QWidget>(PageFactories().at(tab)());
}

// findChild searches all descendants recursively and returns null when nothing matches. The
// default T of QObject lets it also reach QActions and QMenus, which are not widgets. When several
// objects share a name, findChild does not fix which one comes back, so controlExists first checks
// that each name occurs exactly once.
template <typename T = QObject> T *Find(QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

// The caption a control shows: button and label text, group title, tab text, action text.
QString Caption(QObject *o)
{
    // Casts are tried in order. QAbstractButton covers push, tool and radio buttons and check
    // boxes. For a QLineEdit the caption is its current text.
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text();
    // A plain container such as a tab sheet has no text of its own, so its caption is the label of
    // the tab that holds it. The walk goes up through the parents, since the sheet's direct parent
    // is not the QTabWidget. indexOf returns -1 for any tab widget that does not list this widget
    // as a page, and the walk then goes on upward.
    if (auto *w = qobject_cast<QWidget *>(o)) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                if (int i = tabs->indexOf(w); i >= 0)
                    return tabs->tabText(i);
    }
    // A visible placeholder, so a failed QCOMPARE prints a readable value instead of an empty
    // caption.
    return QStringLiteral("<no caption>");
}

// The tallest empty stretch of a page: at every x, the room between controls
// lying above one another and below the last of them down to the page's bottom.
// A plain QWidget only holds others (a column) and shows nothing itself.
struct Hole {
    // Pixels of empty space found; 0 means no gap was seen at any sampled column.
    int height = 0;
    // The page column where that gap was measured.
    int x = 0;
    // The y in page coordinates where the gap starts, which is the bottom of the control above it.
    int top = 0;
};
// Maps every qualifying child to page coordinates once. It then samples every second column,
// collecting the vertical spans of the controls that cross it and walking them from top to bottom
// to find the largest gap.
Hole TallestHole(QWidget *page)
{
    QList<QRect> shown;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // The exact metaObject comparison drops only bare QWidget instances. Subclasses such as
        // QFrame still count as shown. Hidden widgets and separate windows are left out.
        if (w->isVisible() && !w->isWindow() && w->metaObject() != &QWidget::staticMetaObject)
            shown << QRect(w->mapTo(page, QPoint(0, 0)), w->size());
    }
    Hole tallest;
    for (int x = 0; x < page->width(); x += 2) {
        QList<std::pair<int, int>> spans;
        for (const QRect &r : shown)
            if (r.left() <= x && x <= r.right())
                spans.append({r.top(), r.bottom() + 1});
        if (spans.size() < 2)
            continue; // a margin or the space between columns: nothing but the page's title
        std::sort(spans.begin(), spans.end());
        // The walk starts below the topmost control, so the room above it (the title area) is
        // never counted.
        int reached = spans.front().second;
        // A zero-height sentinel at the page bottom turns the gap below the last control into a
        // candidate. Example: spans (10,40) and (50,80) on a 610-high page give the gaps 10 and
        // then 530, so the hole is 530 px starting at y 80.
        spans.append({page->height(), page->height()});
        for (const auto &[top, bottom] : spans) {
            if (top - reached > tallest.height)
                tallest = {top - reached, x, reached};
            // Taking the max handles nested rectangles. A frame spanning 0..300 with a child at
            // 20..60 keeps reached at 300, so the child neither ends the frame's coverage early
            // nor creates a false gap.
            reached = std::max(reached, bottom);
        }
    }
    return tallest;
}

} // namespace

// Qt Test runs each slot under private slots as a test, in declaration order, with initTestCase
// first. A slot named X_data supplies the rows for X. The pages in pages_ live as long as the test
// object.
class TestPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These pages are never shown. The read-only tests therefore see the state the
        // constructors leave behind.
        for (const auto &[tab, make] : PageFactories())
            pages_[tab].reset(make());
    }

    void pagesCarryTheirTabName()
    {
        // The key is the factory key, so each page's constructor must set its own objectName to
        // match the tab it is registered under.
        for (const auto &[tab, page] : pages_)
            QCOMPARE(page->objectName(), tab);
    }

    // Every named control exists exactly once in the whole window, on its own page.
    void controlExists_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        // The row name joins tab and control, for example "Tab1/AddfileBtn", which keeps QTest row
        // names distinct even when data repeats across tabs.
        auto rows = [](const char *tab, const char *className, std::initializer_list<const char *> names) {
            for (const char *n : names)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(tab), QLatin1String(n))))
                    << QString::fromLatin1(tab) << QString::fromLatin1(n) << QString::fromLatin1(className);
        };
        // Add
        rows("Tab1", "QPushButton",
             {"AddfileBtn", "AddfolderBtn", "RemovefolderBtn", "ReplaceallBtn", "RandomBtn"});
        rows("Tab1", "QLabel", {"Label4"});
        // inherits compares against the name moc records, which includes the namespace, so the
        // class must be written as mtv::PageTitle.
        rows("Tab1", "mtv::PageTitle", {"ReflectLbl1"});
        rows("Tab1", "QToolButton", {"ThumbBtn"});
        rows("Tab1", "QFrame", {"Panel48"});
        rows("Tab1", "QTreeView", {"ExplorerTree"});
        rows("Tab1", "QListView", {"ExplorerList"});
        // LibMgt
        rows("Tab2", "QLabel", {"Label1", "Label3", "Label7", "Label12", "Label18", "Label38", "Label40"});
        rows("Tab2", "QCheckBox", {"CBUseVideo"});
        rows("Tab2", "mtv::PageTitle", {"ReflectLbl2", "ReflectLbl3", "ReflectLbl4"});
        rows("Tab2", "QPushButton", {"RomLibBtn", "SaveLibBtn"});
        rows("Tab2", "QSlider", {"LibThumbSize"});
        rows("Tab2", "QComboBox", {"CBLibraries"});
        rows("Tab2", "QListView", {"MultiLibrary"});
        // A QAction is not a widget. It is still found because the counting in controlExists and
        // Find both search QObject children.
        rows("Tab2", "QAction", {"Deleteimg1"});
        // Layout
        rows("Tab7", "QPushButton",
             {"AddBtn", "FillOutBtn", "MoveUpBtn", "MoveDownBtn", "DelLayerBtn", "DelAllBtn", "RotLeftBtn",
              "RotRightBtn", "FlipHorBtn", "FlipVerBtn"});
        rows("Tab7", "QLabel", {"Label25"});
        rows("Tab7", "QRadioButton",
             {"RBFollow", "RBMultiple", "RBLand", "RBPort", "RBTiles", "RBFull", "RBStretch"});
        rows("Tab7", "mtv::PageTitle", {"ReflectLbl6", "ReflectLbl14"});
        // Every widget inherits QWidget, so these rows only check that the sheets exist and that
        // each name is unique.
        rows("Tab7", "QWidget",
             {"scTabSheet1", "scTabSheet2", "scTabSheet3", "scTabSheet4", "scTabSheet5", "scTabSheet6"});
        rows("Tab7", "QFrame", {"LayOutView", "Panel27"});
        rows("Tab7", "QComboBox", {"CBPaperSize"});
        rows("Tab7", "QTabWidget", {"LayoutTab"});
        rows("Tab7", "QListView",
             {"MultiBack", "MultiFrame", "MultiArtwork", "MultiShape", "MultiPhoto", "MultiProj"});
        rows("Tab7", "QMenu", {"PopUp1"});
        rows("Tab7", "QAction", {"Deleteproject1", "Refreshprojectlist1"});
        // Shapes
        rows("Tab6", "mtv::PageTitle", {"ReflectLbl5", "ReflectLbl10", "ReflectLbl13"});
        rows("Tab6", "QRadioButton", {"RBLandscape", "RBPortrait"});
        rows("Tab6", "QPushButton",
             {"DrawBtn", "EraseBtn", "FillBtn", "ClearBtn", "UndoBtn", "SaveShapeBtn", "TransferBtn"});
        rows("Tab6", "QSlider", {"ThickSlider"});
        rows("Tab6", "QLineEdit", {"CharEdit"});
        rows("Tab6", "QFontComboBox", {"FontBox"});
        rows("Tab6", "QComboBox", {"FontShapeBox"});
        rows("Tab6", "QCheckBox", {"BoldSwitch", "ItalicSwitch"});
        rows("Tab6", "QFrame", {"ShapeImg"});
        rows("Tab6", "QListView", {"ShapeView"});
        // Collage
        rows("Tab8", "QCheckBox", {"BackBox", "CBFollowShape"});
        rows("Tab8", "QLabel",
             {"BusyLbl", "Label8", "Label9", "Label10", "Label11", "Label15", "Label16", "Label23", "Label34",
              "Label35", "Label36", "Label37", "Label41"});
        rows("Tab8", "QPushButton", {"CreateBtn", "BackColShape"});
        rows("Tab8", "QGroupBox", {"FrameBox", "NumberBox"});
        rows("Tab8", "mtv::PageTitle", {"ReflectLbl7", "ReflectLbl12"});
        rows("Tab8", "QSlider",
             {"NumberBar", "SizeBar", "RotBar", "RimThickSlider", "ShadeColorBar", "ShadeDepthBar"});
        rows("Tab8", "QComboBox", {"FrameComboBox"});
        rows("Tab8", "QFrame", {"ShadeShape", "CollageView"});
        // Effects
        rows("Tab10", "QGroupBox", {"FilterBox"});
        rows("Tab10", "QLabel",
             {"Label5", "Label6", "Label13", "Label30", "Label42", "Label43", "Label46", "Label48", "Label49",
              "Label51", "Label53", "Label54", "Label55"});
        rows("Tab10", "QPushButton", {"NextBtn", "PrevBtn", "ResetFXBtn"});
        rows("Tab10", "QCheckBox", {"CBHueVary"});
        rows("Tab10", "mtv::PageTitle", {"ReflectLbl15", "ReflectLbl16"});
        rows("Tab10", "QSlider", {"HueBar", "SatBar", "BlurBar", "SharpBar", "ContrastBar", "FXZoomBar"});
        rows("Tab10", "QComboBox", {"ColorBox"});
        rows("Tab10", "QFrame", {"EffectViewLeft", "EffectViewRight"});
        // Save
        rows("Tab9", "QPushButton", {"SaveBtn", "PrintBtn", "ZoomFitBtn", "Zoom100Btn"});
        rows("Tab9", "mtv::PageTitle", {"ReflectLbl8"});
        rows("Tab9", "QSlider", {"ZoomBar"});
        rows("Tab9", "QFrame", {"Viewer32"});
        rows("Tab9", "QLabel", {"ResultNoteLbl"});
        // Settings
        rows("Tab3", "QCheckBox",
             {"CBCopy", "CBCrop", "CBGrid", "CBHelp", "CBKeepShow", "CBRandBox", "CBRemember", "CBUpdateFX"});
        rows("Tab3", "QPushButton", {"CheckBtn"});
        rows("Tab3", "QLabel",
             {"Label2", "Label14", "Label19", "Label20", "Label22", "Label24", "Label26", "Label27",
              "Label32", "Label39", "Label44", "Label45"});
        rows("Tab3", "mtv::PageTitle", {"ReflectLbl9"});
        rows("Tab3", "QSpinBox", {"GridSpin", "QualityEdit"});
        rows("Tab3", "QSlider", {"QualitySlider", "ResizeSlider", "DefaultZoomBar"});
        rows("Tab3", "QComboBox", {"StyleCombo", "LanguageCombo"});
        // Home
        rows("Tab0", "mtv::SloganLabel",
             {"seXLabel1", "seXLabel2", "seXLabel3", "seXLabel4", "seXLabel5", "seXLabel6", "seXLabel7",
              "seXLabel8"});
        rows("Tab0", "QLabel", {"StatusLbl"});
        // Help
        rows("Tab5", "mtv::PageTitle", {"ReflectLbl11"});
        rows("Tab5", "QToolButton", {"HelpToolBtn", "HomeToolBtn", "LogToolBtn"});
        rows("Tab5", "QLabel", {"Label17"});
        rows("Tab5", "QListWidget", {"LogListBox"});
        rows("Tab5", "QTextBrowser", {"WebBrowser"});
    }
    void controlExists()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(QString, className);
        // The names must be unique across the whole window: exactly once on the expected page and
        // zero times on every other page, including the nine others in the table.
        for (const auto &[otherTab, page] : pages_) {
            const int count = int(page->findChildren<QObject *>(name).size());
            QCOMPARE(count, otherTab == tab ? 1 : 0);
        }
        // Cannot be null here, because the loop above has already required exactly one match on
        // this page.
        QObject *o = Find(pages_.at(tab).get(), name);
        // inherits accepts subclasses, so a row naming QPushButton also passes for a class derived
        // from it. On failure the message names the actual class.
        QVERIFY2(
            o->inherits(qPrintable(className)),
            qPrintable(QStringLiteral("%1 is a %2").arg(name, QLatin1String(o->metaObject()->className()))));
    }

    void rangesAndStartValues_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        auto row = [](const char *tab, const char *name, int min, int max, int value) {
            // The row name is the control name alone. That works because controlExists keeps names
            // unique across all pages.
            QTest::newRow(name) << QString::fromLatin1(tab) << QString::fromLatin1(name) << min << max
                                << value;
        };
        row("Tab3", "QualitySlider", 1, 5, 3);
        row("Tab3", "ResizeSlider", 0, 7, 3);
        row("Tab3", "DefaultZoomBar", 0, 10, 0);
        row("Tab3", "GridSpin", 0, 50, 10);
        row("Tab3", "QualityEdit", 0, 10, 8);
        row("Tab2", "LibThumbSize", 84, 300, 120);
        row("Tab8", "NumberBar", 1, 100, 50);
        row("Tab8", "SizeBar", 10, 200, 100);
        row("Tab8", "RotBar", 0, 45, 15);
        row("Tab8", "RimThickSlider", 1, 10, 3);
        row("Tab8", "ShadeColorBar", 0, 100, 10);
        row("Tab8", "ShadeDepthBar", 0, 10, 4);
        row("Tab10", "HueBar", -180, 180, 0);
        row("Tab10", "SatBar", -100, 100, 0);
        row("Tab10", "BlurBar", 0, 10, 0);
        row("Tab10", "SharpBar", 0, 20, 0);
        row("Tab10", "ContrastBar", -100, 100, 0);
        row("Tab10", "FXZoomBar", 25, 200, 100);
        row("Tab9", "ZoomBar", 10, 100, 80);
        row("Tab6", "ThickSlider", 10, 100, 25);
    }
    void rangesAndStartValues()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        // Sliders and spin boxes both expose these as properties.
        QObject *o = Find(pages_.at(tab).get(), name);
        QVERIFY(o);
        // minimum, maximum and value are read through the meta-object, so the same code serves
        // QSlider and QSpinBox without casting.
        QCOMPARE(o->property("minimum").toInt(), minimum);
        QCOMPARE(o->property("maximum").toInt(), maximum);
        QCOMPARE(o->property("value").toInt(), value);
        // Spin boxes have no orientation, so only sliders must be horizontal.
        if (auto *slider = qobject_cast<QSlider *>(o))
            QCOMPARE(slider->orientation(), Qt::Horizontal);
    }

    void startsChecked_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        auto rows = [](const char *tab, bool checked, std::initializer_list<const char *> names) {
            for (const char *n : names)
                QTest::newRow(n) << QString::fromLatin1(tab) << QString::fromLatin1(n) << checked;
        };
        rows("Tab7", true, {"RBFollow", "RBLand", "RBTiles"});
        rows("Tab7", false, {"RBMultiple", "RBPort", "RBFull", "RBStretch"});
        // DrawBtn is checked, so it is a checkable button that starts pressed down.
        rows("Tab6", true, {"RBLandscape", "DrawBtn"});
        rows("Tab6", false, {"RBPortrait", "EraseBtn", "FillBtn", "BoldSwitch", "ItalicSwitch"});
        rows("Tab8", true, {"CBFollowShape"});
        rows("Tab8", false, {"BackBox"});
        rows("Tab10", false, {"CBHueVary"});
        rows("Tab2", false, {"CBUseVideo"});
        rows("Tab3", false,
             {"CBCopy", "CBRemember", "CBRandBox", "CBCrop", "CBUpdateFX", "CBKeepShow", "CBHelp", "CBGrid"});
    }
    void startsChecked()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(bool, checked);
        // QAbstractButton covers radio buttons, check boxes and checkable push buttons. A control
        // of any other class makes Find return null and fails the QVERIFY.
        auto *b = Find<QAbstractButton>(pages_.at(tab).get(), name);
        QVERIFY(b);
        QCOMPARE(b->isChecked(), checked);
    }

    // Each radio set excludes only its own members; a click elsewhere on the page leaves it alone.
    void choiceGroupsStayIndependent_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("checkedAfter");
        QTest::addColumn<QStringList>("uncheckedAfter");
        // Clicking RBPort must uncheck RBLand but leave RBFollow and RBTiles checked. Orientation,
        // collage kind and fill therefore behave as three separate exclusive choices on one page.
        QTest::newRow("portrait") << "Tab7"
                                  << "RBPort" << QStringList{"RBPort", "RBFollow", "RBTiles"}
                                  << QStringList{"RBLand"};
        QTest::newRow("artwork") << "Tab7"
                                 << "RBMultiple" << QStringList{"RBMultiple", "RBLand", "RBTiles"}
                                 << QStringList{"RBFollow"};
        QTest::newRow("fill") << "Tab7"
                              << "RBFull" << QStringList{"RBFull", "RBLand", "RBFollow"}
                              << QStringList{"RBTiles", "RBStretch"};
        QTest::newRow("shape portrait")
            << "Tab6"
            << "RBPortrait" << QStringList{"RBPortrait", "DrawBtn"} << QStringList{"RBLandscape"};
        // The tools form their own choice. Picking EraseBtn releases DrawBtn and leaves FillBtn
        // up, without touching the orientation buttons.
        QTest::newRow("erase tool") << "Tab6"
                                    << "EraseBtn" << QStringList{"EraseBtn", "RBLandscape"}
                                    << QStringList{"DrawBtn", "FillBtn"};
        // Clicking the tool that is already down must keep it down. An exclusive choice holds its
        // checked button, while a lone checkable button would toggle off.
        QTest::newRow("tool stays down")
            << "Tab6"
            << "DrawBtn" << QStringList{"DrawBtn"} << QStringList{"EraseBtn", "FillBtn"};
    }
    void choiceGroupsStayIndependent()
    {
        QFETCH(QString, tab);
        QFETCH(QString, clicked);
        QFETCH(QStringList, checkedAfter);
        QFETCH(QStringList, uncheckedAfter);
        // A fresh page, so the clicks cannot change the shared pages that startsChecked reads.
        const std::unique_ptr<QWidget> page = MakePage(tab);
        auto *button = Find<QAbstractButton>(page.get(), clicked);
        QVERIFY(button);
        // click() toggles and emits its signals synchronously, so the page does not need to be
        // shown.
        button->click();
        for (const QString &n : checkedAfter)
            QVERIFY2(Find<QAbstractButton>(page.get(), n)->isChecked(), qPrintable(n));
        for (const QString &n : uncheckedAfter)
            QVERIFY2(!Find<QAbstractButton>(page.get(), n)->isChecked(), qPrintable(n));
    }

    void englishCaptions_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        auto row = [](const char *tab, const char *name, const char *text) {
            // fromUtf8 keeps non-ASCII text intact, such as the degree sign in the Label16 row.
            QTest::newRow(name) << QString::fromLatin1(tab) << QString::fromLatin1(name)
                                << QString::fromUtf8(text);
        };
        row("Tab1", "ReflectLbl1", "Add pictures");
        row("Tab1", "RemovefolderBtn", "Remove folder");
        row("Tab1", "RandomBtn", "Random select");
        row("Tab2", "ReflectLbl3", "Picture details");
        row("Tab2", "Label12", "Original date");
        row("Tab2", "RomLibBtn", "Remove selected library");
        row("Tab2", "Deleteimg1", "Delete image from selection");
        // This caption pairs with gallerySheetsInOrder, which requires AddBtn to start disabled.
        row("Tab7", "AddBtn", "Inactive");
        row("Tab7", "RBMultiple", "Artwork collage");
        row("Tab7", "RBFull", "Fill");
        // The sheet has no text of its own. Caption returns the tab label that LayoutTab shows for
        // it.
        row("Tab7", "scTabSheet1", "Background");
        row("Tab7", "scTabSheet6", "Projects");
        row("Tab7", "Refreshprojectlist1", "Refresh project list");
        row("Tab6", "ReflectLbl10", "Character as shape");
        row("Tab6", "CharEdit", "A");
        row("Tab8", "BusyLbl", "Please wait while we're creating the collage for you . . .");
        row("Tab8", "FrameBox", "Frame and shade");
        row("Tab8", "NumberBox", "Settings");
        row("Tab8", "Label41", "Shade intensity");
        row("Tab8", "Label16", "15°");
        row("Tab10", "Label30", "Magnification factor");
        row("Tab10", "PrevBtn", "< Prev");
        row("Tab10", "ReflectLbl16", "Graphic effects");
        row("Tab9", "ZoomFitBtn", "Fit");
        row("Tab9", "SaveBtn", "Save collage");
        row("Tab3", "CBHelp", "Open 'Help' pages in Montavigo's built-in web browser");
        row("Tab3", "Label45", "Full");
        row("Tab3", "Label26", "Low");
        row("Tab3", "CheckBtn", "Check for update");
        row("Tab0", "seXLabel2", "The smartest Photo Collage Maker on the web");
        row("Tab0", "seXLabel7", "HiRes print quality to create poster sized collages");
        row("Tab5", "ReflectLbl11", "Action Log and Help");
        row("Tab5", "LogToolBtn", "Activity log");
    }
    void englishCaptions()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QObject *o = Find(pages_.at(tab).get(), name);
        QVERIFY(o);
        QCOMPARE(Caption(o), text);
    }

    void listItems_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::newRow("frames") << "Tab8"
                                << "FrameComboBox"
                                << QStringList{"No frame", "Simple frame", "Round frame", "Retro frame"} << 0;
        QTest::newRow("effects")
            << "Tab10"
            << "ColorBox"
            << QStringList{"None",           "Black and white", "Sepia toning",    "Hazeglow",
                           "Colour filter",  "Manual filter",   "Stretch colours", "Local tone mapping",
                           "Auto sharpness", "Auto equalize"}
            << 0;
        // The expected current index 2 selects the third entry, "Photo 20 x 25 cm", rather than
        // the first.
        QTest::newRow("paper") << "Tab7"
                               << "CBPaperSize"
                               << QStringList{"Photo 10 x 15 cm",  "Photo 13 x 18 cm",  "Photo 20 x 25 cm",
                                              "Photo 30 x 40 cm",  "Photo 50 x 70 cm",  "A4 (210 x 297 mm)",
                                              "A3 (297 x 420 mm)", "A2 (420 x 594 mm)", "A1 (594 x 840 mm)"}
                               << 2;
    }
    void listItems()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        auto *combo = Find<QComboBox>(pages_.at(tab).get(), name);
        QVERIFY(combo);
        QStringList actual;
        // The items are collected into one list so that a mismatch prints both full lists rather
        // than stopping at the first differing item.
        for (int i = 0; i < combo->count(); ++i)
            actual << combo->itemText(i);
        QCOMPARE(actual, items);
        QCOMPARE(combo->currentIndex(), current);
    }

    void hiddenUntilNeeded_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("home page button") << "Tab5"
                                          << "HomeToolBtn" << true;
        QTest::newRow("browser") << "Tab5"
                                 << "WebBrowser" << true;
        QTest::newRow("log") << "Tab5"
                             << "LogListBox" << false;
        QTest::newRow("busy line") << "Tab8"
                                   << "BusyLbl" << true;
        QTest::newRow("video box") << "Tab2"
                                   << "CBUseVideo" << true;
        QTest::newRow("duration") << "Tab2"
                                  << "Label18" << true;
        QTest::newRow("frame count") << "Tab2"
                                     << "Label38" << true;
        QTest::newRow("second effects heading") << "Tab10"
                                                << "ReflectLbl16" << true;
        QTest::newRow("add button") << "Tab7"
                                    << "AddBtn" << false;
    }
    void hiddenUntilNeeded()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        auto *w = Find<QWidget>(pages_.at(tab).get(), name);
        QVERIFY(w);
        // isHidden is true only when the widget itself was hidden. It can therefore be checked on
        // pages that were never shown, where isVisible would be false for every control.
        QCOMPARE(w->isHidden(), hidden);
    }

    void browserAndLogShareOneArea()
    {
        QWidget *help = pages_.at(QStringLiteral("Tab5")).get();
        // With one parent, the browser and the log take turns in the same spot. Per
        // hiddenUntilNeeded, the browser starts hidden and the log starts visible.
        QCOMPARE(Find<QWidget>(help, QStringLiteral("WebBrowser"))->parentWidget(),
                 Find<QWidget>(help, QStringLiteral("LogListBox"))->parentWidget());
    }

    void thumbnailListsShowIcons_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("name");
        for (const char *n :
             {"MultiBack", "MultiFrame", "MultiArtwork", "MultiShape", "MultiPhoto", "MultiProj"})
            QTest::newRow(n) << "Tab7" << QString::fromLatin1(n);
        QTest::newRow("MultiLibrary") << "Tab2"
                                      << "MultiLibrary";
        QTest::newRow("ShapeView") << "Tab6"
                                   << "ShapeView";
    }
    void thumbnailListsShowIcons()
    {
        QFETCH(QString, tab);
        QFETCH(QString, name);
        auto *v = Find<QListView>(pages_.at(tab).get(), name);
        QVERIFY(v);
        // IconMode lays the items out as a grid of thumbnails instead of a single list column.
        QCOMPARE(v->viewMode(), QListView::IconMode);
    }

    // Sheet order is the gallery index the layout code switches on.
    void gallerySheetsInOrder()
    {
        QWidget *layout = pages_.at(QStringLiteral("Tab7")).get();
        auto *tabs = Find<QTabWidget>(layout, QStringLiteral("LayoutTab"));
        QVERIFY(tabs);
        const char *galleries[6] = {"MultiBack",  "MultiFrame", "MultiArtwork",
                                    "MultiShape", "MultiPhoto", "MultiProj"};
        // Exactly six sheets, one per gallery in the array above.
        QCOMPARE(tabs->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QWidget *sheet = tabs->widget(i);
            // The sheet names count from 1 while i counts from 0, so index 0 must be scTabSheet1.
            QCOMPARE(sheet->objectName(), QStringLiteral("scTabSheet%1").arg(i + 1));
            // Searching only the sheet's own descendants ties each gallery to the sheet at the
            // same index.
            QVERIFY2(Find(sheet, QString::fromLatin1(galleries[i])), galleries[i]);
        }
        // The fill options belong on the first sheet, next to MultiBack.
        for (const char *fill : {"RBTiles", "RBFull", "RBStretch"})
            QVERIFY2(Find(tabs->widget(0), QString::fromLatin1(fill)), fill);
        // The tab widget opens on index 3, the sheet that holds MultiShape.
        QCOMPARE(tabs->currentIndex(), 3);
        QVERIFY(!Find<QWidget>(layout, QStringLiteral("AddBtn"))->isEnabled());
    }

    void popupMenusBelongToTheirViews_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("view");
        QTest::newRow("delete image") << "Tab2"
                                      << "Deleteimg1"
                                      << "MultiLibrary";
        QTest::newRow("delete project") << "Tab7"
                                        << "Deleteproject1"
                                        << "MultiProj";
        QTest::newRow("refresh projects") << "Tab7"
                                          << "Refreshprojectlist1"
                                          << "MultiProj";
    }
    void popupMenusBelongToTheirViews()
    {
        QFETCH(QString, tab);
        QFETCH(QString, action);
        QFETCH(QString, view);
        QWidget *page = pages_.at(tab).get();
        auto *a = Find<QAction>(page, action);
        auto *v = Find<QWidget>(page, view);
        QVERIFY(a && v);
        // Ownership is checked through the QObject parent chain: action, then menu, then view.
        auto *menu = qobject_cast<QMenu *>(a->parent());
        QVERIFY(menu);
        QCOMPARE(menu->parent(), v);
        QVERIFY(menu->actions().contains(a));
        // With CustomContextMenu the view emits customContextMenuRequested instead of running its
        // default handling. That signal gives page code the point at which to pop up its menu.
        QCOMPARE(v->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void fontBoxOffersScalableFonts()
    {
        auto *fonts = Find<QFontComboBox>(pages_.at(QStringLiteral("Tab6")).get(), QStringLiteral("FontBox"));
        QVERIFY(fonts);
        // testFlag requires the ScalableFonts bit to be set. Other filter bits may be set as well.
        QVERIFY(fonts->fontFilters().testFlag(QFontComboBox::ScalableFonts));
    }

    // At the size the main window gives it, no page needs more room, no text is cut
    // and no two controls overlap.
    void pageFitsItsArea_data()
    {
        QTest::addColumn<QString>("tab");
        // One row per factory entry, in the map's string order.
        for (const auto &entry : PageFactories())
            QTest::newRow(qPrintable(entry.first)) << entry.first;
    }
    void pageFitsItsArea()
    {
        QFETCH(QString, tab);
        const std::unique_ptr<QWidget> page = MakePage(tab);
        // minimumSizeHint is the smallest size the page's layout accepts. If it exceeds PageArea
        // in either direction, the page cannot fit however the layout shrinks.
        const QSize needed = page->minimumSizeHint();
        QVERIFY2(needed.width() <= PageArea.width() && needed.height() <= PageArea.height(),
                 qPrintable(QStringLiteral("needs %1 x %2").arg(needed.width()).arg(needed.height())));
        page->resize(PageArea);
        page->show();
        // Layouts settle when the page is shown. Waiting for exposure ensures the geometries read
        // below are final.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));

        const QList<QWidget *> all = page->findChildren<QWidget *>();
        for (QWidget *w : all) {
            // Hidden controls and separate windows, such as popup menus, take no room on the page.
            if (!w->isVisible() || w->isWindow())
                continue;
            const QRect inPage(w->mapTo(page.get(), QPoint(0, 0)), w->size());
            // The child's rectangle, mapped to page coordinates, must lie wholly inside the page
            // area. Even one pixel past the right or bottom edge fails.
            QVERIFY2(QRect(QPoint(0, 0), PageArea).contains(inPage), qPrintable(w->objectName()));
            // Word-wrapped labels and labels whose horizontal policy is Ignored may be narrower
            // than one line of their text by design, so they are left out.
            const bool showsText = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                                   (qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->wordWrap() &&
                                    w->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored);
            if (showsText) {
                const QSize min = w->minimumSizeHint();
                // A text control smaller than its own minimumSizeHint in either dimension counts
                // as cut. The message gives its class, name, actual size and needed size.
                QVERIFY2(w->width() >= min.width() && w->height() >= min.height(),
                         qPrintable(QStringLiteral("%1 %2 cut: %3 x %4 < %5 x %6")
                                        .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                        .arg(w->width())
                                        .arg(w->height())
                                        .arg(min.width())
                                        .arg(min.height())));
            }
        }
        // Siblings laid out side by side must not cover each other.
        for (QWidget *w : all) {
            if (!w->isVisible() || w->isWindow() || !w->parentWidget())
                continue;
            // Each visible widget is compared with all its visible siblings, so every pair is
            // tested twice, once from each side.
            for (QObject *o : w->parentWidget()->children()) {
                auto *other = qobject_cast<QWidget *>(o);
                if (!other || other == w || !other->isVisible() || other->isWindow())
                    continue;
                // These containers stack or overlap their children on purpose: tab sheets lie on
                // top of one another, and scroll areas hold a viewport and scroll bars.
                if (qobject_cast<QTabWidget *>(w->parentWidget()) ||
                    w->parentWidget()->inherits("QStackedWidget") ||
                    w->parentWidget()->inherits("QSplitter") ||
                    w->parentWidget()->inherits("QAbstractScrollArea"))
                    continue; // their inner parts are placed by the container itself
                // Both geometries are in the shared parent's coordinates, so they can be compared
                // directly.
                QVERIFY2(
                    !w->geometry().intersects(other->geometry()),
                    qPrintable(QStringLiteral("%1 overlaps %2").arg(w->objectName(), other->objectName())));
            }
        }
    }

    // The option pages fill their area: no column ends early or leaves a hole
    // between its groups, at the size the window starts with and when enlarged.
    void pageHasNoLargeHoles_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QSize>("size");
        // Each of the two pages is tried at the starting area and at a larger window size.
        for (const char *tab : {"Tab3", "Tab8"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 first size").arg(QLatin1String(tab))))
                << QString::fromLatin1(tab) << PageArea;
            QTest::newRow(qPrintable(QStringLiteral("%1 enlarged").arg(QLatin1String(tab))))
                << QString::fromLatin1(tab) << QSize(1500, 950);
        }
    }
    void pageHasNoLargeHoles()
    {
        QFETCH(QString, tab);
        QFETCH(QSize, size);
        const std::unique_ptr<QWidget> page = MakePage(tab);
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const Hole hole = TallestHole(page.get());
        // The limit is a fifth of the page height, which is 122 px at 610 high and 190 px at 950.
        // The message reports where the gap was found.
        QVERIFY2(hole.height <= size.height() / 5,
                 qPrintable(QStringLiteral("%1 px empty below y %2 at x %3")
                                .arg(hole.height)
                                .arg(hole.top)
                                .arg(hole.x)));
    }

    // ---- the two label classes ----

    void titleDrawsTextAndFadingMirror()
    {
        // H has full-height stems that stand on the baseline, so a row three pixels above the
        // baseline crosses glyph ink.
        PageTitle title(QStringLiteral("HHHH"));
        title.setTextColour(QColor(200, 0, 0));
        QPalette pal = title.palette();
        pal.setColor(QPalette::Window, Qt::white);
        title.setPalette(pal);
        // A white filled background makes red minus green zero everywhere except where red paint
        // landed.
        title.setAutoFillBackground(true);
        title.resize(title.sizeHint());
        const QImage img = title.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The baseline is taken as the font's ascent below the top of the widget.
        const int baseline = title.fontMetrics().ascent();
        // There must be enough rows below the baseline to probe the mirror four pixels down.
        QVERIFY(img.height() > baseline + 4);

        // The strongest red in one row, measured as red minus green. White gives 0 and the text
        // colour (200,0,0) gives 200, while a paler blend with white falls in between.
        auto redness = [&img](int y) {
            int best = 0;
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                best = std::max(best, c.red() - c.green());
            }
            return best;
        };
        // Solid colour in the glyphs, a paler copy under the baseline that fades further down.
        QVERIFY(redness(baseline - 3) > 150);
        // Four rows below the baseline lies the mirror: visibly red, yet paler than the glyphs.
        const int nearMirror = redness(baseline + 4);
        QVERIFY(nearMirror > 10);
        QVERIFY(nearMirror < redness(baseline - 3));
        // The bottom row must be less red than the row near the baseline, which shows the mirror
        // fades with distance.
        QVERIFY(redness(img.height() - 1) < nearMirror);
    }

    void sloganGlowsInItsOwnColour()
    {
        SloganLabel slogan(QStringLiteral("M"));
        QFont f = slogan.font();
        f.setPointSize(28);
        f.setBold(true);
        slogan.setFont(f);
        // A glow radius of 10 px leaves a margin of that width before the glyph.
        slogan.setGlowRadius(10);
        slogan.setTextColour(Qt::black);
        slogan.setGlowColour(QColor(0, 0, 255));
        QPalette pal = slogan.palette();
        pal.setColor(QPalette::Window, Qt::white);
        slogan.setPalette(pal);
        slogan.setAutoFillBackground(true);
        slogan.resize(slogan.sizeHint());
        const QImage img = slogan.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Within the margin left of the glyph only the glow can colour the background.
        bool blueHalo = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 2; x < slogan.glowRadius(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.blue() - c.red() > 25)
                    blueHalo = true;
            }
        QVERIFY(blueHalo);
        // The corner must stay white, so the glow has faded out before reaching pixel (0,0).
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
    }

    void coloursAreSettableByProperty()
    {
        SloganLabel slogan;
        PageTitle title;
        QPalette pal;
        // Before any explicit set, both classes take their text colour from the palette's
        // WindowText.
        pal.setColor(QPalette::WindowText, QColor(1, 2, 3));
        slogan.setPalette(pal);
        title.setPalette(pal);
        QCOMPARE(title.textColour(), QColor(1, 2, 3));
        QCOMPARE(slogan.textColour(), QColor(1, 2, 3));
        // setProperty returns true only for a property declared with Q_PROPERTY. For any other
        // name it adds a dynamic property and returns false.
        QVERIFY(title.setProperty("textColour", QColor(10, 20, 30)));
        QVERIFY(slogan.setProperty("textColour", QColor(40, 50, 60)));
        QVERIFY(slogan.setProperty("glowColour", QColor(70, 80, 90)));
        QCOMPARE(title.textColour(), QColor(10, 20, 30));
        QCOMPARE(slogan.textColour(), QColor(40, 50, 60));
        QCOMPARE(slogan.glowColour(), QColor(70, 80, 90));
    }

    void softBlurSpreadsWithoutGainingMass()
    {
        // A 31 by 31 transparent image with one opaque white pixel at its centre, (15,15).
        QImage img(31, 31, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setPixel(15, 15, qRgba(255, 255, 255, 255));
        QImage unchanged = img;
        // A radius of 0 must leave every pixel exactly as it was.
        SoftBlur(unchanged, 0);
        QCOMPARE(unchanged, img);

        SoftBlur(img, 9);
        auto alpha = [&img](int x, int y) { return qAlpha(img.pixel(x, y)); };
        // The centre loses alpha to its neighbours, and pixels three away horizontally and
        // vertically gain some.
        QVERIFY(alpha(15, 15) < 255);
        QVERIFY(alpha(18, 15) > 0);
        QVERIFY(alpha(15, 12) > 0);
        QVERIFY(alpha(15, 15) >= alpha(18, 15));
        QCOMPARE(alpha(15, 15 + 3), alpha(15, 15 - 3)); // symmetric
        // The corner is 15 pixels from the centre in each axis, farther than the radius of 9, so
        // it stays empty.
        QCOMPARE(alpha(0, 0), 0);
        // An int easily holds the largest possible sum, 961 pixels times 255.
        int sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // In premultiplied ARGB no colour channel may exceed alpha. This checks that the
                // blur kept the format's rule.
                QVERIFY(qRed(p) <= qAlpha(p)); // still premultiplied
                sum += qAlpha(p);
            }
        // The total alpha may stay at or drop below the single pixel's 255, but must never grow,
        // and must not vanish entirely.
        QVERIFY(sum <= 255);
        QVERIFY(sum > 0);
    }

private:
    // Keyed by tab name, and filled once by initTestCase. Each unique_ptr owns a page together
    // with all its child controls.
    std::map<QString, std::unique_ptr<QWidget>> pages_;
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots. The moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
