#pragma once
// Puts the texts of a language onto the controls of a widget tree.

#include "settings/LanguageIO.h"

class QObject;
class QWidget;

namespace mtv {

// Sets the caption of a control by its kind: the text of a button, label or
// action, the title of a group box or menu, the tab text of a tab page and
// the window title of any other widget (pages of a page stack use it as their
// caption; tab pages get it too).
void SetCaption(QObject *o, const QString &text);

// Captions of every control named in InterfaceCaptionTargets() under root
// (root included), the items of FrameComboBox and ColorBox (refilled, item 0
// selected) and the tool tips of InformationTipTargets().
void ApplyLanguageToWidgets(QWidget *root, const LanguageSlots &texts);

// Widens the lists sized in characters so that their longest entry shows in
// full, in any language; they only ever grow.
void FitCombosToTheirItems(QWidget *root);

} // namespace mtv
