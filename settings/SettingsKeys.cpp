/*
 * Holds the settings table as a function-local static vector, so every caller sees the same
 * entries at addresses that do not change, and offers two views of it: a fixed reading order for
 * start-up and a lookup by name. FindSettingKey returns a pointer into that static table, and the
 * pointer stays valid for the rest of the process. SettingsReadOrder gives names only, so a caller
 * turns each name into its row through FindSettingKey.
 */
#include "settings/SettingsKeys.h"

namespace mtv {

const std::vector<SettingKey> &SettingKeys()
{
    // Built once, on the first call. The order of the entries is the order in which a new file
    // receives its keys. Boolean defaults are 0 or 1 in intDefault, and String rows keep their
    // default in stringDefault with intDefault 0. LastPictureFolder has an empty control name, so
    // any code that finds controls by name must handle it separately.
    static const std::vector<SettingKey> keys = {
        {"Interface", "CopyAddFolder", SettingKey::Boolean, 0, "", "CBCopy"},
        {"Interface", "RememberLastFolder", SettingKey::Boolean, 0, "", "CBRemember"},
        {"Interface", "VisualStyle", SettingKey::String, 0, "Sky", "StyleCombo"},
        {"Interface", "Language", SettingKey::String, 0, "English", "LanguageCombo"},
        {"Settings", "RandomPlacement", SettingKey::Boolean, 1, "", "CBRandBox"},
        {"Settings", "FollowShape", SettingKey::Boolean, 1, "", "CBFollowShape"},
        {"Settings", "FillTiles", SettingKey::Boolean, 1, "", "RBTiles"},
        {"Settings", "FillFull", SettingKey::Boolean, 0, "", "RBFull"},
        {"Settings", "FillStretch", SettingKey::Boolean, 0, "", "RBStretch"},
        {"Settings", "GridSize", SettingKey::Integer, 10, "", "GridSpin"},
        {"Settings", "SnapToGrid", SettingKey::Boolean, 0, "", "CBGrid"},
        {"Settings", "OpenHelp", SettingKey::Boolean, 0, "", "CBHelp"},
        {"Settings", "Quality", SettingKey::Integer, 3, "", "QualitySlider"},
        {"Settings", "CropProject", SettingKey::Boolean, 1, "", "CBCrop"},
        {"Settings", "UpdateFXSource", SettingKey::Boolean, 1, "", "CBUpdateFX"},
        {"Settings", "KeepShow", SettingKey::Boolean, 0, "", "CBKeepShow"},
        {"Settings", "VaryHuePerImage", SettingKey::Boolean, 0, "", "CBHueVary"},
        {"Settings", "ResizeFilter", SettingKey::Integer, 4, "", "ResizeSlider"},
        {"Settings", "RimThickness", SettingKey::Integer, 3, "", "RimThickSlider"},
        {"Settings", "ShadeIntensity", SettingKey::Integer, 100, "", "ShadeColorBar"},
        {"Settings", "ShadeDepth", SettingKey::Integer, 4, "", "ShadeDepthBar"},
        {"Settings", "LibThumbSize", SettingKey::Integer, 135, "", "LibThumbSize"},
        {"Settings", "MosaicCollage", SettingKey::Boolean, 0, "", "RBMosaic"},
        {"Settings", "MosaicShape", SettingKey::Boolean, 0, "", "CBMosaicShape"},
        {"Settings", "MosaicGap", SettingKey::Integer, 5, "", "GapBar"},
        {"Settings", "MosaicCropLimit", SettingKey::Integer, 10, "", "CropBar"},
        {"Settings", "KeepFaces", SettingKey::Boolean, 1, "", "CBKeepFaces"},
        {"Folders", "LastPictureFolder", SettingKey::String, 0, "", ""},
    };
    return keys;
}

QStringList SettingsReadOrder()
{
    // A single literal split on single blanks. A doubled blank would give an empty name, which
    // FindSettingKey cannot match. The list has 25 names; the table's other three keys
    // (VisualStyle, Language, LastPictureFolder) are not in it.
    return QStringLiteral("RememberLastFolder CopyAddFolder FollowShape RandomPlacement FillTiles FillFull "
                          "FillStretch GridSize SnapToGrid OpenHelp Quality CropProject UpdateFXSource "
                          "VaryHuePerImage KeepShow ResizeFilter RimThickness ShadeIntensity ShadeDepth "
                          "LibThumbSize MosaicCollage MosaicShape MosaicGap MosaicCropLimit KeepFaces")
        .split(QLatin1Char(' '));
}

const SettingKey *FindSettingKey(const QString &key)
{
    // A linear search in which the first match wins; for example, "gridsize" finds the GridSize
    // row.
    for (const SettingKey &k : SettingKeys()) {
        if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return &k;
    }
    // An unknown or empty name gives nullptr, so callers must check the result before they use it.
    return nullptr;
}

} // namespace mtv
