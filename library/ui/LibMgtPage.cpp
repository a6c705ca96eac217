/*
 * Builds the library-management page's widgets and layout and wires only the context menu's popup.
 * On the left are the library's thumbnail list and a size slider; on the right, in a column of
 * fixed width, are the saved-library controls and the picture-detail lines. The widgets carry
 * object names by which LibraryController finds them and connects their behaviour.
 */
#include "library/ui/LibMgtPage.h"

#include "common/ui/Controls.h"
#include "common/ui/PageTitle.h"
#include "common/ui/ThumbnailList.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

namespace mtv {

namespace {

// A detail line may hold a long file name: it wraps or is cut, it never widens the column.
QLabel *DetailLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = MakeLabel(name, text, parent);
    // Word wrap lets a long line take more rows instead of more width.
    l->setWordWrap(true);
    // An ignored horizontal size hint keeps a long name from widening the fixed-width right
    // column.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The text can be selected and copied with the mouse.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

LibMgtPage::LibMgtPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab2"));

    PageTitle *title =
        MakePageTitle(QStringLiteral("ReflectLbl2"), QStringLiteral("Library management"), this);

    // Left: the library itself.
    auto *library = new ThumbnailList(this);
    library->setObjectName(QStringLiteral("MultiLibrary"));
    // Matches the slider's starting value of 120 below.
    library->setThumbSize(120);
    library->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(library);
    auto *deleteImage = menu->addAction(QStringLiteral("Delete image from selection"));
    deleteImage->setObjectName(QStringLiteral("Deleteimg1"));
    connect(library, &QWidget::customContextMenuRequested, menu,
            [library, menu](const QPoint &pos) { menu->popup(library->viewport()->mapToGlobal(pos)); });

    // Range 84 to 300, starting at 120; LibraryController applies its value to the list.
    QSlider *thumbSize = MakeSlider(QStringLiteral("LibThumbSize"), 84, 300, 120, this);
    // Page up/down and clicks on the groove move the size by 24 px.
    thumbSize->setPageStep(24);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(MakeLabel(QStringLiteral("Label40"), QStringLiteral("Thumbnail size"), this));
    // Stretch 1 lets the slider take the row's spare width beside the label.
    sizeRow->addWidget(thumbSize, 1);

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(MakeLabel(QStringLiteral("Label7"), QStringLiteral("Picture library"), this));
    left->addWidget(library, 1);
    left->addLayout(sizeRow);

    // Right: saved libraries, then the details of the selected picture.
    QComboBox *libraries = MakeComboBox(QStringLiteral("CBLibraries"), {}, this);
    // The combo box's width is set to about 12 characters.
    SetWidthInCharacters(libraries, 12);

    QPushButton *saveLib =
        MakeButton(QStringLiteral("SaveLibBtn"), QStringLiteral("Save current library"), this);
    QPushButton *removeLib =
        MakeButton(QStringLiteral("RomLibBtn"), QStringLiteral("Remove selected library"), this);

    QCheckBox *useVideo =
        MakeCheckBox(QStringLiteral("CBUseVideo"), QStringLiteral("Use this video file"), this);

    // The video lines and the check box belong to video entries only.
    QLabel *duration = DetailLabel(QStringLiteral("Label18"), QString(), this);
    QLabel *frames = DetailLabel(QStringLiteral("Label38"), QString(), this);
    // Hidden until a video entry is shown; LibraryController hides them again for pictures.
    duration->hide();
    frames->hide();
    useVideo->hide();

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(MakeHeading(QStringLiteral("ReflectLbl4"), QStringLiteral("Saved libraries"), this));
    right->addWidget(libraries);
    right->addWidget(saveLib);
    right->addWidget(removeLib);
    // An 18-px gap separates the library controls from the picture details.
    right->addSpacing(18);
    right->addWidget(MakeHeading(QStringLiteral("ReflectLbl3"), QStringLiteral("Picture details"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label1"), QStringLiteral("Name"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label3"), QStringLiteral("Size in pixels"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label12"), QStringLiteral("Original date"), this));
    right->addWidget(duration);
    right->addWidget(frames);
    right->addWidget(useVideo);
    // Extra height goes below the details, keeping them at the top.
    right->addStretch(1);

    QWidget *rightColumn = MakeColumn(right, this);
    // Fixed at 250 px; the detail labels wrap within it because of their ignored width.
    rightColumn->setFixedWidth(250);

    QVBoxLayout *layout = MakePageLayout(this);
    layout->addWidget(title);
    // Stretch 1 gives the body all height left below the title.
    layout->addLayout(MakeBody(left, rightColumn), 1);
}

} // namespace mtv
