#pragma once
// Small constructors for the controls the pages are built from: each creates
// the widget with its object name and the few settings every page gives it, so
// the pages only add what is their own. Also the base of the painted labels.

#include <QColor>
#include <QImage>
#include <QLabel>

#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QBoxLayout;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QKeySequence;
class QListView;
class QShortcut;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;

namespace mtv {

class PageTitle;

QLabel *MakeLabel(const QString &name, const QString &text, QWidget *parent);
// The label beside a slider that shows its value, right-aligned.
QLabel *MakeValueLabel(const QString &name, const QString &text, QWidget *parent);
// A horizontal slider.
QSlider *MakeSlider(const QString &name, int min, int max, int value, QWidget *parent);
QCheckBox *MakeCheckBox(const QString &name, const QString &text, QWidget *parent);
QPushButton *MakeButton(const QString &name, const QString &caption, QWidget *parent);
QRadioButton *MakeRadio(const QString &name, const QString &text, QWidget *parent);
// Buttons that exclude only each other, whatever else shares their parent.
QButtonGroup *MakeButtonGroup(QObject *owner, std::initializer_list<QAbstractButton *> buttons);
QComboBox *MakeComboBox(const QString &name, const QStringList &items, QWidget *parent);
// Sizes a combo box for the given number of characters instead of its longest item.
void SetWidthInCharacters(QComboBox *box, int characters);
// Icons in rows that wrap with the width, each in a cell of the same size.
QListView *MakeIconList(const QString &name, int iconSize, int spacing, QWidget *parent);
// A framed panel for a view or a group of views.
QFrame *MakePanel(const QString &name, QWidget *parent);

// The title of a page, and the smaller heading of a part of a page.
PageTitle *MakePageTitle(const QString &name, const QString &text, QWidget *parent);
PageTitle *MakeHeading(const QString &name, const QString &text, QWidget *parent);
// The outer layout of a page: the same margins and spacing on every page.
// A key of the page of a page stack that holds widget: it works whenever that
// page is shown, wherever the focus is in the window (the keys of a page that
// is not shown do not). Null when widget is on no page of a stack.
QShortcut *AddPageShortcut(QWidget *widget, const QKeySequence &keys);

QVBoxLayout *MakePageLayout(QWidget *page);
// A column of controls with no margins of its own; the page gives it its width.
QWidget *MakeColumn(QLayout *content, QWidget *parent);
// The body of a page: the main area, growing, and a column on its right.
QHBoxLayout *MakeBody(QLayout *main, QWidget *column);
// Groups of options fill the height of their column instead of leaving it empty
// below them: the groups grow in proportion to the height they need, and inside
// each the given rows of its grid take the extra room evenly.
void SpreadRows(QGridLayout *grid, std::initializer_list<int> rows);
void AddSharingHeight(QBoxLayout *column, std::initializer_list<QWidget *> groups);
// The same for groups in the rows of a grid: each row grows with its tallest group.
void ShareHeightByRows(QGridLayout *grid);

// A label that paints its text itself, in a colour the skin can set. Until
// then the colour is the palette's window text, as for any label.
class ColourLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor textColour READ textColour WRITE setTextColour)
public:
    explicit ColourLabel(const QString &text, QWidget *parent = nullptr);

    void setTextColour(const QColor &c);
    QColor textColour() const;

    // The painted effects need all of the room they ask for.
    QSize minimumSizeHint() const override;

protected:
    // A transparent layer of the given size in device-independent pixels, at
    // the widget's pixel ratio, to draw an effect of the text into.
    QImage transparentLayer(const QSize &size) const;

private:
    QColor colour_;
};

} // namespace mtv
