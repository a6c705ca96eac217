#include "library/ui/LibMgtPage.h"

#include "common/ui/PageTitle.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

namespace mtv {

namespace {

QLabel *Label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A detail line may hold a long file name: it wraps or is cut, it never widens the column.
QLabel *DetailLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = Label(name, text, parent);
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

PageTitle *Heading(const QString &name, const QString &text, QWidget *parent)
{
    auto *t = new PageTitle(text, parent);
    t->setObjectName(name);
    QFont f = t->font();
    f.setPointSizeF(12);
    t->setFont(f);
    return t;
}

} // namespace

LibMgtPage::LibMgtPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab2"));

    auto *title = new PageTitle(QStringLiteral("Library management"), this);
    title->setObjectName(QStringLiteral("ReflectLbl2"));

    // Left: the library itself.
    auto *library = new QListView(this);
    library->setObjectName(QStringLiteral("MultiLibrary"));
    library->setViewMode(QListView::IconMode);
    library->setResizeMode(QListView::Adjust);
    library->setMovement(QListView::Static);
    library->setUniformItemSizes(true);
    library->setSpacing(6);
    library->setIconSize(QSize(120, 120));
    library->setSelectionMode(QAbstractItemView::SingleSelection);
    library->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(library);
    auto *deleteImage = menu->addAction(QStringLiteral("Delete image from selection"));
    deleteImage->setObjectName(QStringLiteral("Deleteimg1"));
    connect(library, &QWidget::customContextMenuRequested, menu,
            [library, menu](const QPoint &pos) { menu->popup(library->viewport()->mapToGlobal(pos)); });

    auto *thumbSize = new QSlider(Qt::Horizontal, this);
    thumbSize->setObjectName(QStringLiteral("LibThumbSize"));
    thumbSize->setRange(84, 300);
    thumbSize->setValue(120);
    thumbSize->setPageStep(24);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Label(QStringLiteral("Label40"), QStringLiteral("Thumbnail size"), this));
    sizeRow->addWidget(thumbSize, 1);

    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(Label(QStringLiteral("Label7"), QStringLiteral("Picture library"), this));
    left->addWidget(library, 1);
    left->addLayout(sizeRow);

    // Right: saved libraries, then the details of the selected picture.
    auto *libraries = new QComboBox(this);
    libraries->setObjectName(QStringLiteral("CBLibraries"));
    libraries->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    libraries->setMinimumContentsLength(12);

    auto *saveLib = new QPushButton(QStringLiteral("Save current library"), this);
    saveLib->setObjectName(QStringLiteral("SaveLibBtn"));
    auto *removeLib = new QPushButton(QStringLiteral("Remove selected library"), this);
    removeLib->setObjectName(QStringLiteral("RomLibBtn"));

    auto *useVideo = new QCheckBox(QStringLiteral("Use this video file"), this);
    useVideo->setObjectName(QStringLiteral("CBUseVideo"));

    // The video lines and the check box belong to video entries only.
    QLabel *duration = DetailLabel(QStringLiteral("Label18"), QString(), this);
    QLabel *frames = DetailLabel(QStringLiteral("Label38"), QString(), this);
    duration->hide();
    frames->hide();
    useVideo->hide();

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(Heading(QStringLiteral("ReflectLbl4"), QStringLiteral("Saved libraries"), this));
    right->addWidget(libraries);
    right->addWidget(saveLib);
    right->addWidget(removeLib);
    right->addSpacing(18);
    right->addWidget(Heading(QStringLiteral("ReflectLbl3"), QStringLiteral("Picture details"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label1"), QStringLiteral("Name"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label3"), QStringLiteral("Size in pixels"), this));
    right->addWidget(DetailLabel(QStringLiteral("Label12"), QStringLiteral("Original date"), this));
    right->addWidget(duration);
    right->addWidget(frames);
    right->addWidget(useVideo);
    right->addStretch(1);

    auto *rightColumn = new QWidget(this);
    rightColumn->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    rightColumn->setFixedWidth(250);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    body->addLayout(left, 1);
    body->addWidget(rightColumn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addLayout(body, 1);
}

} // namespace mtv
