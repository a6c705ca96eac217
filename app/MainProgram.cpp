#include "app/MainProgram.h"

#include "app/SideButton.h"
#include "app/StatusLine.h"
#include "common/ActivityLog.h"
#include "common/Functions.h"

#include "app/HelpPage.h"
#include "app/HomePage.h"
#include "effects/ui/EffectsPage.h"
#include "engine/ui/CollagePage.h"
#include "layout/ui/LayoutController.h"
#include "layout/ui/LayoutPage.h"
#include "library/ui/AddPage.h"
#include "library/ui/LibMgtPage.h"
#include "output/ui/SavePage.h"
#include "settings/ui/SettingsPage.h"
#include "shapes/ui/ShapeController.h"
#include "shapes/ui/ShapesPage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library are registered by hand.
static void InitResources() { Q_INIT_RESOURCE(montavigo); }

namespace mtv {

namespace {

// The ten page buttons: index = page = normal image; row and column in the panel.
struct SideButtonSpec {
    const char *name;
    int row;    // 1..5
    int column; // 0 left, 1 right
};
const SideButtonSpec kSideButtons[10] = {
    {"ExplorerBtn", 1, 1}, {"LibraryBtn", 2, 0}, {"DesignBtn", 3, 0},   {"ShapesBtn", 2, 1},
    {"CollageBtn", 4, 0},  {"EffectsBtn", 3, 1}, {"PrintSaveBtn", 4, 1}, {"SettingsBtn", 5, 0},
    {"Home2Btn", 1, 0},    {"AboutBtn", 5, 1},
};

// Room left around the client area for a window manager's frame and title.
constexpr QSize kFrameAllowance(8, 40);

QScrollArea *ScrollArea(QWidget *content, const QString &name)
{
    auto *area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

QWidget *ScrollingPage(QWidget *page)
{
    return ScrollArea(page, page->objectName() + QStringLiteral("Scroll"));
}

// The side panel keeps its 200 pixels; a scroll bar, when the window is too
// low for the buttons, comes beside it instead of over the right column.
QWidget *ScrollingSidePanel(QFrame *panel)
{
    QScrollArea *area = ScrollArea(panel, QStringLiteral("SidePanelScroll"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedWidth(panel->width());
    QScrollBar *bar = area->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [area, panel, bar](int, int max) {
        area->setFixedWidth(panel->width() + (max > 0 ? bar->sizeHint().width() : 0));
    });
    return area;
}

} // namespace

QIcon TForm1::sideImage(int imageIndex) const
{
    // Image list: 0..9 normal images, 10..19 the selected ones.
    const int button = imageIndex % 10;
    const QString path = imageIndex >= 10 ? QStringLiteral(":/icons/side_%1_sel.svg").arg(button)
                                          : QStringLiteral(":/icons/side_%1.svg").arg(button);
    return QIcon(path);
}

void TForm1::buildSidePanel()
{
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(200);
    Panel1->setAutoFillBackground(true);

    Viewer = new QFrame(Panel1);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->setGeometry(17, 25, 161, 108);
    Viewer->setFrameShape(QFrame::StyledPanel);
    Viewer->hide();

    for (int i = 0; i < 10; ++i) {
        auto *b = new SideButton(i, Panel1);
        b->setObjectName(QString::fromLatin1(kSideButtons[i].name));
        b->setImage(sideImage(i), i);
        connect(b, &QAbstractButton::clicked, this, &TForm1::SelectTab);
        sideButtons_[i] = b;
    }

    ExitBtn = new QPushButton(QStringLiteral("  Exit"), Panel1);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    ExitBtn->resize(105, 30);
    ExitBtn->setIcon(QIcon(QStringLiteral(":/icons/exit.svg")));
    connect(ExitBtn, &QPushButton::clicked, this, &TForm1::ExitApplication);
    LayOutSidePanel();
}

void TForm1::LayOutSidePanel()
{
    // The buttons sit under the mini viewer's place. A window too low for the
    // whole panel gives that place to the buttons while the viewer is not in
    // use, so Settings, Info and Exit stay in sight without scrolling.
    constexpr int ViewerRoom = 140, CompactTop = 12;
    const auto *keepShow = findChild<QAbstractButton *>(QStringLiteral("CBKeepShow"));
    const auto *area = findChild<QScrollArea *>(QStringLiteral("SidePanelScroll"));
    const bool viewerInUse = keepShow && keepShow->isChecked();
    const bool low = area && area->height() < SidePanelHeight;
    const int top = low && !viewerInUse ? CompactTop : ViewerRoom;
    for (int i = 0; i < 10; ++i)
        sideButtons_[i]->move(kSideButtons[i].column * 100, top + (kSideButtons[i].row - 1) * 86);
    ExitBtn->move(40, top + 445);
    Panel1->setMinimumHeight(SidePanelHeight - ViewerRoom + top);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("SidePanelScroll"))
        LayOutSidePanel();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::buildWindow()
{
    InitResources();
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(MainCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    buildSidePanel();
    QWidget *side = ScrollingSidePanel(Panel1);
    side->installEventFilter(this);
    row->addWidget(side);

    PageControl1 = new QStackedWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QWidget *pages[PageCount] = {
        new mtv::AddPage,      new mtv::LibMgtPage,   new mtv::LayoutPage,   new mtv::ShapesPage,
        new mtv::CollagePage,  new mtv::EffectsPage,  new mtv::SavePage,     new mtv::SettingsPage,
        new mtv::HomePage,     new mtv::HelpPage,     new QWidget,
    };
    pages[SecurityPage]->setObjectName(QStringLiteral("Security"));
    // A page that does not fit a small screen scrolls instead of being cut off.
    for (QWidget *p : pages)
        PageControl1->addWidget(ScrollingPage(p));
    row->addWidget(PageControl1, 1);
    outer->addLayout(row, 1);

    StatusBar = new StatusLine;
    outer->addWidget(StatusBar);
    setCentralWidget(central);

    shapes_ = new ShapeController(this, page_, folders_, this);
    connect(shapes_, &ShapeController::penCursorWanted, this, &TForm1::BuildPenCursor);
    connect(shapes_, &ShapeController::layoutPageWanted, this, [this] { SelectPage(LayoutPage); });
    // Setting the box from code (the settings reader) runs the handler too, as a click would.
    if (auto *keepShow = findChild<QAbstractButton *>(QStringLiteral("CBKeepShow")))
        connect(keepShow, &QAbstractButton::toggled, this, &TForm1::ShowHideViewer);

    LogListBox = findChild<QListWidget *>(QStringLiteral("LogListBox"));
    if (LogListBox) {
        LogListBox->addItems(ActivityLog::instance().lines());
        connect(&ActivityLog::instance(), &ActivityLog::lineAdded, LogListBox, [this](const QString &line) {
            LogListBox->addItem(line);
            LogListBox->scrollToBottom();
        });
    }
    if (auto *logBtn = findChild<QAbstractButton *>(QStringLiteral("LogToolBtn")))
        connect(logBtn, &QAbstractButton::clicked, this, &TForm1::ShowLog);

    // Client area 1051 x 654 at 96 dpi; a larger window just gives the pages
    // room. Smaller screens get a smaller window whose pages scroll. The size
    // that fits the pages is taken once their texts are in (FitWindowToPages).
    setMinimumSize(Scaled(MinimumClientWidth), Scaled(MinimumClientHeight));
    resize(QSize(Scaled(1051), Scaled(654)));
}

void TForm1::FitWindowToPages()
{
    // Where the screen has room, no page scrolls: the captions of the language
    // shown decide how much each page needs. A window the user made larger stays.
    QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        room = screen->availableGeometry().size() - kFrameAllowance;
    const QSize base = isVisible() ? size() : QSize(Scaled(1051), Scaled(654)).boundedTo(room);
    const QWidget *side = findChild<QScrollArea *>(QStringLiteral("SidePanelScroll"));
    const QSize around(side ? side->width() : Panel1->width(), StatusBar->sizeHint().height());
    QSize need;
    // A page not shown keeps the sizes its layouts had when last laid out (a hidden
    // widget's layout waits for its show): forget them, so the captions now in count.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto *area = qobject_cast<QScrollArea *>(PageControl1->widget(i))) {
            QWidget *page = area->widget();
            page->ensurePolished();
            for (QWidget *w : page->findChildren<QWidget *>())
                if (w->window() == this) // not a list's popup
                    w->updateGeometry();
            for (QLayout *l : page->findChildren<QLayout *>())
                l->invalidate();
        }
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto *area = qobject_cast<QScrollArea *>(PageControl1->widget(i)))
            need = need.expandedTo(
                area->widget()->minimumSizeHint().expandedTo(area->widget()->minimumSize()) + around);
    const QSize wanted = base.expandedTo(need.boundedTo(room)).expandedTo(minimumSize());
    if (wanted != size())
        resize(wanted);
}

void TForm1::SelectTab()
{
    auto *b = qobject_cast<SideButton *>(sender());
    if (b)
        SelectPage(b->index());
}

void TForm1::SelectPage(int index)
{
    if (index < 0 || index >= 10)
        return;
    if (CurrentSideTab >= 0 && CurrentSideTab < 10)
        sideButtons_[CurrentSideTab]->setImage(sideImage(CurrentSideTab), CurrentSideTab);
    PageControl1->setCurrentIndex(index);
    sideButtons_[index]->setImage(sideImage(index + 10), index + 10);
    CurrentSideTab = qint16(index);
    if (index == HelpPage) {
        ShowLog();
        if (auto *logBtn = findChild<QWidget *>(QStringLiteral("LogToolBtn")))
            logBtn->setFocus();
    }
    // Until a collage exists the Save page shows the flattened design.
    if (index == SavePage && !creation_.CollageCreated && layout_)
        layout_->RenderLayoutPreview();
    auto *keepShow = findChild<QAbstractButton *>(QStringLiteral("CBKeepShow"));
    Viewer->setVisible(index != HomePage && keepShow && keepShow->isChecked());
    ScheduleSettingsWrite(); // the page shown comes back at the next start
}

void TForm1::ShowHideViewer()
{
    // The buttons make room for the viewer, or take it back, at once.
    LayOutSidePanel();
    // While the settings are read the box only takes its stored state; the
    // viewer first shows at the first switch to a page other than Home.
    if (!StartupDone)
        return;
    if (auto *keepShow = findChild<QAbstractButton *>(QStringLiteral("CBKeepShow")))
        Viewer->setVisible(keepShow->isChecked());
}

void TForm1::ShowLog()
{
    if (LogListBox)
        LogListBox->show();
    if (auto *browser = findChild<QWidget *>(QStringLiteral("WebBrowser")))
        browser->hide();
}

} // namespace mtv
