#pragma once
// Moves the stored settings into the option controls and back. The controls
// are the only live copy of the settings while the program runs.

#include <QString>

class QWidget;

namespace mtv {

class IniFile;

struct SettingsReadResult {
    bool ok = true;
    QString error;       // the failure's message when !ok
    QString visualStyle; // kept aside for the style list
};

// Reads RememberLastFolder, CopyAddFolder, VisualStyle and then every control
// key in reading order into the controls under root. Stops at the first key
// that fails; the keys before it keep their values.
SettingsReadResult ReadSettingsIntoControls(QWidget *root, const IniFile &ini);

// Writes every key of the table from the controls; Language from
// LanguageCombo, VisualStyle from StyleCombo, LastPictureFolder from
// pictureFolder. Existing keys keep their place.
void WriteControlsToSettings(QWidget *root, const QString &pictureFolder, IniFile *ini);

// Selects the last entry of StyleCombo equal to name (case counts) without
// firing its change handler; no equal entry leaves the selection alone.
void SelectStyleQuietly(QWidget *root, const QString &name);

} // namespace mtv
