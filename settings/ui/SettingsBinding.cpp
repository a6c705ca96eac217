/*
 * Copies settings between an IniFile and the option controls found by objectName under a root
 * widget. Reading walks a fixed order of key names: each name is turned into its table row and
 * then into a control, which gets a checked state or a value, and the first failure ends the walk
 * with a message. Writing walks the whole table and chooses what to write by the control's type.
 * SelectStyleQuietly applies a style name without firing the combo box's change handler.
 */
#include "settings/ui/SettingsBinding.h"

#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWidget>

namespace mtv {

namespace {

// A check box or radio button set to false changes nothing else; a radio
// button in an exclusive group has to leave the group for a moment to do so.
void SetButtonState(QAbstractButton *b, bool on)
{
    // An unchanged state sends no signal at all.
    if (b->isChecked() == on)
        return;
    if (on) {
        b->setChecked(true);
        return;
    }
    // Qt refuses to uncheck an exclusive radio button, so both the group's exclusivity and the
    // button's own autoExclusive are lifted, the state is set, and both are then restored as they
    // were.
    QButtonGroup *group = b->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = b->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

bool ReadKeyIntoControl(QWidget *root, const IniFile &ini, const SettingKey &k, QString *error)
{
    const QString section = QString::fromLatin1(k.section);
    const QString key = QString::fromLatin1(k.key);
    const QString name = QString::fromLatin1(k.control);
    // findChild searches recursively and returns the first match. LastPictureFolder, whose control
    // name is empty, is not in the reading order and never reaches this point.
    QObject *control = root->findChild<QObject *>(name);
    if (!control) {
        *error = QStringLiteral("no control %1 for the key %2").arg(name, key);
        return false;
    }
    // The table's default of 0 or 1 becomes readBool's default, false or true.
    if (k.form == SettingKey::Boolean) {
        auto *b = qobject_cast<QAbstractButton *>(control);
        if (!b) {
            *error = QStringLiteral("%1 is not a check box").arg(name);
            return false;
        }
        SetButtonState(b, ini.readBool(section, key, k.intDefault != 0));
        return true;
    }
    // Every non-Boolean key in the reading order is an Integer key, so the stored number goes to a
    // slider or a spin box.
    const int v = ini.readInteger(section, key, k.intDefault);
    if (auto *s = qobject_cast<QAbstractSlider *>(control)) {
        s->setValue(v); // clamps to the range, fires the change handler
        return true;
    }
    // QSpinBox::setValue clamps too; for example, a stored GridSize of 80 shows as 50, because
    // GridSpin's range is 0..50.
    if (auto *sp = qobject_cast<QSpinBox *>(control)) {
        sp->setValue(v);
        return true;
    }
    *error = QStringLiteral("%1 holds no number").arg(name);
    return false;
}

} // namespace

SettingsReadResult ReadSettingsIntoControls(QWidget *root, const IniFile &ini)
{
    SettingsReadResult r;
    QStringList order = {QStringLiteral("RememberLastFolder"), QStringLiteral("CopyAddFolder")};
    order += SettingsReadOrder();
    // Each name is turned into its table row, and a name missing from the table stops the whole
    // read.
    for (const QString &keyName : order) {
        const SettingKey *k = FindSettingKey(keyName);
        if (!k) {
            r.ok = false;
            r.error = QStringLiteral("unknown setting %1").arg(keyName);
            return r;
        }
        // ReadKeyIntoControl writes its message straight into r.error. Controls set before the
        // failure keep their new values.
        if (!ReadKeyIntoControl(root, ini, *k, &r.error)) {
            r.ok = false;
            return r;
        }
        // The table has a VisualStyle row, so style is never null here. The style is only returned
        // in the result; StyleCombo is not touched.
        if (keyName == QLatin1String("CopyAddFolder")) {
            const SettingKey *style = FindSettingKey(QStringLiteral("VisualStyle"));
            r.visualStyle =
                ini.readString(QString::fromLatin1(style->section), QString::fromLatin1(style->key),
                               QString::fromLatin1(style->stringDefault));
        }
    }
    return r;
}

void SelectStyleQuietly(QWidget *root, const QString &name)
{
    auto *combo = root->findChild<QComboBox *>(QStringLiteral("StyleCombo"));
    if (!combo)
        return;
    // Every entry is checked, so the last of several equal entries wins. The comparison is exact
    // and case-sensitive.
    int found = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == name)
            found = i;
    if (found < 0)
        return;
    // Signals are blocked only while the index changes, so no style handler runs for this
    // selection.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(found);
}

void WriteControlsToSettings(QWidget *root, const QString &pictureFolder, IniFile *ini)
{
    // The whole table is walked in its own order, including Language and VisualStyle, which the
    // reading order leaves out.
    for (const SettingKey &k : SettingKeys()) {
        const QString section = QString::fromLatin1(k.section);
        const QString key = QString::fromLatin1(k.key);
        const QString name = QString::fromLatin1(k.control);
        // LastPictureFolder has no control, so its value comes from the caller.
        if (key == QLatin1String("LastPictureFolder")) {
            ini->writeString(section, key, pictureFolder);
            continue;
        }
        QObject *control = root->findChild<QObject *>(name);
        // Combo boxes are tested first, so Language and VisualStyle are stored as the shown text,
        // not the index. A name with no matching control, or a control of another type, writes
        // nothing, and the file's value for that key stays as it was.
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            ini->writeString(section, key, combo->currentText());
        } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
            ini->writeBool(section, key, b->isChecked());
        } else if (auto *s = qobject_cast<QAbstractSlider *>(control)) {
            ini->writeInteger(section, key, s->value());
        } else if (auto *sp = qobject_cast<QSpinBox *>(control)) {
            ini->writeInteger(section, key, sp->value());
        }
    }
}

} // namespace mtv
