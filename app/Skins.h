#pragma once
// Skins: named visual styles for the whole window. "Windows" is the platform's
// own look; every other name is the Fusion style with a palette of its own.

#include <QColor>
#include <QPalette>
#include <QStringList>

namespace mtv {

// All skin names in the order the style list shows them, the system look first.
const QStringList &SkinNames();

inline const QString DefaultSkin = QStringLiteral("Sky");

// Palette of a named skin; nullopt-like invalid palette (resolveMask 0) for unknown names.
bool SkinPalette(const QString &name, QPalette *palette);

// Activates a skin for the application. False for a name that is not a skin.
bool ActivateSkin(const QString &name);

// The skin active now ("Windows" before any activation).
QString ActiveSkin();

// Lightness of a colour as (max + min) / 2 of its components in 0..1.
double Lightness(const QColor &c);

// Contrast ratio of two colours as the accessibility guidelines define it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);

// Least contrast the window keeps: text on its backgrounds, and the outlines
// of check boxes, radio buttons, buttons and fields on theirs.
constexpr double MinTextContrast = 4.5;
constexpr double MinOutlineContrast = 3.0;

// The colour the style draws control outlines in for a palette.
QColor SkinOutline(const QPalette &palette);

// Image of the explorer's view toggle for a skin's button face: the dark
// image 16 on a face lighter than 0.5, else the light image 18.
inline int ThumbImageForFace(const QColor &buttonFace)
{
    return Lightness(buttonFace) > 0.5 ? 16 : 18;
}

} // namespace mtv
