/*
 * Puts the texts of a LanguageSlots onto a widget tree by objectName. The caption tables say which
 * slot goes to which control, SetCaption chooses the setter by the control's type, and the two
 * item lists are rebuilt from fixed ranges of interface slots. Tool tips come last, info before
 * iact, so a control named in both tip tables ends up with the interaction text.
 * FitCombosToTheirItems measures the items present when it is called, so it sees a new language
 * only if it runs after ApplyLanguageToWidgets.
 */
#include "settings/ui/ApplyLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace mtv {

namespace {

// root and every object under it with that objectName.
QList<QObject *> Named(QWidget *root, const QString &name)
{
    // findChildren searches recursively but leaves out root itself, so root is checked first.
    // Several objects can share one name, and each of them gets the text.
    QList<QObject *> found;
    if (root->objectName() == name)
        found.append(root);
    found += root->findChildren<QObject *>(name);
    return found;
}

// A tab page sits in the tab widget's internal page stack.
QTabWidget *TabWidgetOf(QWidget *page)
{
    // A page added to a QTabWidget is reparented into the tab widget's internal QStackedWidget,
    // whose parent is the QTabWidget. Any other chain of parents gives nullptr.
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

void FillList(QWidget *root, const QString &name, const LanguageSlots &texts, int first, int last)
{
    // Objects with this name that are not combo boxes are skipped.
    for (QObject *o : Named(root, name)) {
        auto *box = qobject_cast<QComboBox *>(o);
        if (!box)
            continue;
        // A change of language renames the entries; the choice stays.
        const int chosen = box->currentIndex();
        // Signals are blocked so that clear() and the refill do not fire currentIndexChanged
        // handlers with in-between indices.
        const QSignalBlocker quiet(box);
        box->clear();
        for (int n = first; n <= last; ++n)
            box->addItem(texts.intf[n]);
        // The earlier index is restored if it still fits. For example, index 2 of FrameComboBox
        // stays 2, because slots 136..139 always give four items. A box that had no selection (-1)
        // goes to 0.
        box->setCurrentIndex(chosen >= 0 && chosen < box->count() ? chosen : 0);
    }
}

} // namespace

void SetCaption(QObject *o, const QString &text)
{
    // The order of the casts matters. QAction is not a QWidget, while QMenu, QLabel and the others
    // are QWidgets, so the plain-widget branch has to come last to catch only the remaining kinds.
    if (auto *action = qobject_cast<QAction *>(o)) {
        action->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(o)) {
        button->setText(text);
    } else if (auto *label = qobject_cast<QLabel *>(o)) {
        label->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(o)) {
        group->setTitle(text);
    } else if (auto *menu = qobject_cast<QMenu *>(o)) {
        menu->setTitle(text);
    } else if (auto *widget = qobject_cast<QWidget *>(o)) {
        // For a tab page, the tab text is set as well, at the page's current index in its tab
        // widget.
        widget->setWindowTitle(text);
        if (QTabWidget *tabs = TabWidgetOf(widget)) {
            const int index = tabs->indexOf(widget);
            if (index >= 0)
                tabs->setTabText(index, text);
        }
    }
}

void ApplyLanguageToWidgets(QWidget *root, const LanguageSlots &texts)
{
    // A null root does nothing.
    if (!root)
        return;
    // Interface captions are set before interaction captions, so a control named in both lists
    // ends up with the iact text.
    for (const CaptionTarget &target : InterfaceCaptionTargets()) {
        for (const QString &name : target.controls) {
            for (QObject *o : Named(root, name))
                SetCaption(o, texts.intf[target.slot]);
        }
    }
    for (const CaptionTarget &target : InteractionCaptionTargets())
        for (const QString &name : target.controls)
            for (QObject *o : Named(root, name))
                SetCaption(o, texts.iact[target.slot]);
    // FrameComboBox takes intf 136..139 and ColorBox takes intf 140..149.
    FillList(root, QStringLiteral("FrameComboBox"), texts, FrameItemFirst, FrameItemLast);
    FillList(root, QStringLiteral("ColorBox"), texts, EffectItemFirst, EffectItemLast);
    // The generic list parameter lets one lambda take either array of slots. Indexing is
    // unchecked, so the tables must hold slots within 1..200.
    const auto setTips = [root](const QList<CaptionTarget> &targets, const auto &list) {
        for (const CaptionTarget &target : targets) {
            for (const QString &name : target.controls) {
                for (QObject *o : Named(root, name)) {
                    if (auto *action = qobject_cast<QAction *>(o))
                        action->setToolTip(list[target.slot]);
                    else if (auto *widget = qobject_cast<QWidget *>(o))
                        widget->setToolTip(list[target.slot]);
                }
            }
        }
    };
    setTips(InformationTipTargets(), texts.info);
    setTips(InteractionTipTargets(), texts.iact);
}

void FitCombosToTheirItems(QWidget *root)
{
    if (!root)
        return;
    // Editable combo boxes are left as they are.
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        if (box->isEditable())
            continue;
        // Boxes sized some other way only get a floor: their size hint capped at 320 pixels, or
        // their current minimum if that is larger.
        if (box->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon ||
            box->minimumContentsLength() <= 0) {
            // Sized to its entries already; a crowded row must not squeeze it below that.
            box->setMinimumWidth(std::max(box->minimumWidth(), std::min(box->sizeHint().width(), 320)));
            continue;
        }
        const QFontMetrics fm(box->font());
        // The width of "x" counts as one character. The max with 1 keeps the division below from
        // dividing by zero for a zero-width glyph.
        const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
        int longest = 0;
        for (int i = 0; i < box->count(); ++i)
            longest = std::max(longest, fm.horizontalAdvance(box->itemText(i)));
        // One character of room for the overhang of the last glyph; very long
        // entries (font names, library names) may still be cut.
        const int characters = std::min(48, (longest + charWidth - 1) / charWidth + 1);
        // The value is only ever raised, so switching to a language with shorter items keeps the
        // width.
        if (characters > box->minimumContentsLength())
            box->setMinimumContentsLength(characters);
    }
}

} // namespace mtv
