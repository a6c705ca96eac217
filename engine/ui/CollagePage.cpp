#include "engine/ui/CollagePage.h"

#include "common/ui/PageTitle.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace mtv {

namespace {

QLabel *Label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The label right of a slider that shows its value; wide enough for "100 / 100".
QLabel *ValueLabel(const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = Label(name, text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0000 / 0000")));
    return l;
}

QSlider *Slider(const QString &name, int min, int max, int value, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    s->setMinimumWidth(110);
    return s;
}

} // namespace

CollagePage::CollagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tab8"));

    auto *title = new PageTitle(QStringLiteral("Photo collage creation"), this);
    title->setObjectName(QStringLiteral("ReflectLbl7"));

    // Left: the design and the busy line under it.
    auto *view = new QFrame(this);
    view->setObjectName(QStringLiteral("CollageView"));
    view->setFrameShape(QFrame::StyledPanel);
    view->setMinimumSize(200, 150);
    view->setAcceptDrops(true);

    auto *busy =
        new QLabel(QStringLiteral("Please wait while we're creating the collage for you . . ."), this);
    busy->setObjectName(QStringLiteral("BusyLbl"));
    busy->setAlignment(Qt::AlignCenter);
    busy->setWordWrap(true);
    busy->hide();

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(view, 1);
    left->addWidget(busy);

    // Right: the options.
    auto *options = new PageTitle(QStringLiteral("Collage options"), this);
    options->setObjectName(QStringLiteral("ReflectLbl12"));
    QFont headingFont = options->font();
    headingFont.setPointSizeF(12);
    options->setFont(headingFont);

    auto *numberBox = new QGroupBox(QStringLiteral("Settings"), this);
    numberBox->setObjectName(QStringLiteral("NumberBox"));
    auto *numbers = new QGridLayout(numberBox);
    numbers->setHorizontalSpacing(8);
    numbers->setVerticalSpacing(10);
    numbers->setColumnStretch(1, 1);
    numbers->addWidget(Label(QStringLiteral("Label9"), QStringLiteral("Amount"), numberBox), 0, 0);
    numbers->addWidget(Slider(QStringLiteral("NumberBar"), 1, 100, 50, numberBox), 0, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label10"), QStringLiteral("50 / 100"), numberBox), 0, 2);
    numbers->addWidget(Label(QStringLiteral("Label11"), QStringLiteral("Enlargement"), numberBox), 1, 0);
    numbers->addWidget(Slider(QStringLiteral("SizeBar"), 10, 200, 100, numberBox), 1, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label15"), QStringLiteral("100%"), numberBox), 1, 2);
    numbers->addWidget(Label(QStringLiteral("Label23"), QStringLiteral("Max rotation"), numberBox), 2, 0);
    numbers->addWidget(Slider(QStringLiteral("RotBar"), 0, 45, 15, numberBox), 2, 1);
    numbers->addWidget(ValueLabel(QStringLiteral("Label16"), QStringLiteral("15°"), numberBox), 2, 2);

    auto *follow = new QCheckBox(QStringLiteral("Follow shape"), numberBox);
    follow->setObjectName(QStringLiteral("CBFollowShape"));
    follow->setChecked(true);
    numbers->addWidget(follow, 3, 0, 1, 3);

    auto *noBackground = new QCheckBox(QStringLiteral("No background"), numberBox);
    noBackground->setObjectName(QStringLiteral("BackBox"));
    auto *backColour = new QPushButton(numberBox);
    backColour->setObjectName(QStringLiteral("BackColShape"));
    backColour->setFixedSize(40, 22);
    backColour->setStyleSheet(QStringLiteral("background-color: #ffffff; border: 1px solid #808080;"));
    auto *backRow = new QHBoxLayout;
    backRow->setSpacing(8);
    backRow->addWidget(noBackground);
    backRow->addStretch(1);
    backRow->addWidget(Label(QStringLiteral("Label8"), QStringLiteral("Back color"), numberBox));
    backRow->addWidget(backColour);
    numbers->addLayout(backRow, 4, 0, 1, 3);

    auto *frameBox = new QGroupBox(QStringLiteral("Frame and shade"), this);
    frameBox->setObjectName(QStringLiteral("FrameBox"));
    auto *frames = new QGridLayout(frameBox);
    frames->setHorizontalSpacing(8);
    frames->setVerticalSpacing(10);
    frames->setColumnStretch(1, 1);

    auto *frameKind = new QComboBox(frameBox);
    frameKind->setObjectName(QStringLiteral("FrameComboBox"));
    frameKind->addItems({QStringLiteral("No frame"), QStringLiteral("Simple frame"),
                         QStringLiteral("Round frame"), QStringLiteral("Retro frame")});
    frames->addWidget(frameKind, 0, 0, 1, 3);
    frames->addWidget(Label(QStringLiteral("Label34"), QStringLiteral("Frame thickness"), frameBox), 1, 0);
    frames->addWidget(Slider(QStringLiteral("RimThickSlider"), 1, 10, 3, frameBox), 1, 1);
    frames->addWidget(ValueLabel(QStringLiteral("Label35"), QStringLiteral("3"), frameBox), 1, 2);
    frames->addWidget(Label(QStringLiteral("Label41"), QStringLiteral("Shade intensity"), frameBox), 2, 0);
    frames->addWidget(Slider(QStringLiteral("ShadeColorBar"), 0, 100, 10, frameBox), 2, 1);
    // The swatch shows the grey of the shade: intensity 10 gives grey 229.
    auto *swatch = new QFrame(frameBox);
    swatch->setObjectName(QStringLiteral("ShadeShape"));
    swatch->setFixedSize(22, 18);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    QPalette swatchPalette = swatch->palette();
    swatchPalette.setColor(QPalette::Window, QColor(229, 229, 229));
    swatch->setPalette(swatchPalette);
    frames->addWidget(swatch, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
    frames->addWidget(Label(QStringLiteral("Label36"), QStringLiteral("Shade depth"), frameBox), 3, 0);
    frames->addWidget(Slider(QStringLiteral("ShadeDepthBar"), 0, 10, 4, frameBox), 3, 1);
    frames->addWidget(ValueLabel(QStringLiteral("Label37"), QStringLiteral("4"), frameBox), 3, 2);

    // Both groups share one label column so their sliders line up.
    int labelWidth = 0;
    for (const QGridLayout *grid : {numbers, frames})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (const QLayoutItem *item = grid->itemAtPosition(row, 0);
                item && qobject_cast<QLabel *>(item->widget()))
                labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
    numbers->setColumnMinimumWidth(0, labelWidth);
    frames->setColumnMinimumWidth(0, labelWidth);

    auto *create = new QPushButton(QStringLiteral("Create collage"), this);
    create->setObjectName(QStringLiteral("CreateBtn"));
    create->setMinimumHeight(40);
    QFont createFont = create->font();
    createFont.setBold(true);
    createFont.setPointSizeF(createFont.pointSizeF() * 1.15);
    create->setFont(createFont);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    right->addWidget(options);
    right->addWidget(numberBox);
    right->addWidget(frameBox);
    right->addStretch(1);
    right->addWidget(create);

    auto *rightColumn = new QWidget(this);
    rightColumn->setLayout(right);
    rightColumn->setFixedWidth(320);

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
