#pragma once
// The keys of the settings file Montavigo.ini: section, form, default and the
// control each key is read into and written from.

#include <QString>
#include <QStringList>
#include <vector>

namespace mtv {

struct SettingKey {
    const char *section;
    const char *key;
    enum Form { Boolean, Integer, String } form;
    int intDefault;            // Boolean (0 or 1) and Integer keys
    const char *stringDefault; // String keys; "" otherwise
    const char *control;       // objectName of the control; "" for LastPictureFolder (PictureFolder)
};

// All keys in the order a new file receives them.
const std::vector<SettingKey> &SettingKeys();

// Key names in the order they are read into their controls at start-up.
// VisualStyle, Language and LastPictureFolder are read by their own steps.
QStringList SettingsReadOrder();

// nullptr for an unknown key; the comparison ignores case, as the file does.
const SettingKey *FindSettingKey(const QString &key);

} // namespace mtv
