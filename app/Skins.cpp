/*
 * Defines the named colour skins and switches the whole application between them. Each table entry
 * gives five base colours, from which MakePalette derives a full palette and then raises its text
 * contrast with the luminance helpers. ActivateSkin pairs that palette with Fusion wrapped in
 * SkinStyle, which redraws control outlines in SkinOutline's colour. The first entry is a marker
 * for the platform look: the style and palette found at the first activation are remembered and
 * restored for it. The active name lives in a file-level variable that ActiveSkin reports.
 */
#include "app/Skins.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace mtv {

namespace {

// The colours a skin is made of; the rest of its palette is derived from them.
// face: window background; button: button face (the view backgrounds and the
// lightness rule of the thumbnail toggle use it); base: lists and edit fields.
struct SkinSpec {
    const char *name;
    QRgb face;
    QRgb button;
    QRgb base;
    QRgb text;
    QRgb accent;
};

// Only compared against a skin's face: such a skin gets no palette from SkinPalette, and
// ActivateSkin restores the remembered platform style and palette for it.
constexpr QRgb kNative = 0xff000000; // "Windows": the platform keeps its own palette

// SkinNames keeps this order, with the platform marker first; FindSkin matches names exactly and
// case-sensitively.
const SkinSpec kSkins[] = {
    {"Windows", kNative, kNative, kNative, kNative, kNative},
    {"Amakrits", 0x2e2a27, 0x3d3833, 0x24211f, 0xece4da, 0xd98a3a},
    {"Amethyst Kamri", 0xece6f3, 0xf4effa, 0xffffff, 0x2e2540, 0x8a4fbf},
    {"Aqua Graphite", 0x3b4046, 0x4a5058, 0x2f3338, 0xe6ebef, 0x4fb8cf},
    {"Aqua Light Slate", 0xe2e9ed, 0xeef3f6, 0xffffff, 0x23323b, 0x2a9fbc},
    {"Auric", 0x262321, 0x35312c, 0x1d1b19, 0xf0e6d0, 0xe0b23c},
    {"Calypso", 0x2f4650, 0x3c5662, 0x263a42, 0xe4f0f3, 0x5cc3d6},
    {"Calypso SLE", 0xd9e7ea, 0xe7f1f3, 0xfbfefe, 0x1f3a40, 0x1f8ea3},
    {"Carbon", 0x242424, 0x323232, 0x1b1b1b, 0xe6e6e6, 0x3a8ee6},
    {"Charcoal Dark Slate", 0x30373d, 0x3d454c, 0x272d32, 0xe3e8ec, 0x86aac6},
    {"Cobalt XEMedia", 0x1c2940, 0x26365a, 0x152033, 0xe3ebfa, 0x4a8cff},
    {"Cyan Dusk", 0x2a3b42, 0x364b53, 0x223137, 0xe2f1f4, 0x26c6da},
    {"Cyan Night", 0x17232a, 0x213038, 0x111b21, 0xdcecf0, 0x17b3c9},
    {"Diamond", 0xf3f6f9, 0xfbfcfe, 0xffffff, 0x26313d, 0x4f86d6},
    {"Emerald Light Slate", 0xe0eae4, 0xecf3ef, 0xffffff, 0x1f3328, 0x21955f},
    {"Glossy", 0x2a2c30, 0x383b40, 0x202226, 0xeeeeee, 0xe2497e},
    {"Glow", 0x23262d, 0x2f333c, 0x1b1e23, 0xe8eef7, 0x39a8ff},
    {"Golden Graphite", 0x3a3834, 0x48453f, 0x2f2d2a, 0xefe9dc, 0xd8a31f},
    {"Iceberg Classico", 0xe6f0f6, 0xf1f7fb, 0xffffff, 0x1d3344, 0x3d8cc4},
    {"Jet", 0x161616, 0x242424, 0x0f0f0f, 0xdddddd, 0xa0a8b0},
    {"Lavender Classico", 0xe9e6f2, 0xf3f1f9, 0xffffff, 0x2e2a42, 0x7361b8},
    {"Light", 0xf5f5f5, 0xfcfcfc, 0xffffff, 0x202020, 0x3b7fd4},
    {"Luna", 0xece9d8, 0xf5f3ea, 0xffffff, 0x1d1d1d, 0x316ac5},
    {"Material Oxford Blue", 0x1f2a3c, 0x2a374d, 0x182131, 0xe4eaf4, 0x4fc3f7},
    {"Metropolis UI Black", 0x0f0f0f, 0x1f1f1f, 0x0a0a0a, 0xf0f0f0, 0x1ba1e2},
    {"Metropolis UI Blue", 0x1c4a80, 0x255a97, 0x163b66, 0xf0f6ff, 0x7fc4ff},
    {"Metropolis UI Dark", 0x282828, 0x363636, 0x1f1f1f, 0xeeeeee, 0xf09609},
    {"Metropolis UI Green", 0x1b4a34, 0x245c42, 0x153a29, 0xeef8f2, 0x6fd99a},
    {"Obsidian", 0x2b2d33, 0x383b43, 0x222428, 0xe1e3ea, 0x9b7fe0},
    {"Onyx Blue", 0x283240, 0x333f50, 0x202833, 0xe2e9f2, 0x5a9fe0},
    {"Puerto Rico", 0xdcf1ec, 0xe9f7f3, 0xffffff, 0x1b3a35, 0x2bb3a0},
    {"Ruby Graphite", 0x363234, 0x443f42, 0x2c292a, 0xefe6e8, 0xd43f55},
    {"Sapphire Kamri", 0xdfe6f3, 0xebf0f9, 0xffffff, 0x1c2a44, 0x2a5fbd},
    {"Silver", 0xe4e5e7, 0xeff0f2, 0xffffff, 0x25282c, 0x6787b7},
    {"Sky", 0xeaf3fb, 0xf3f8fd, 0xffffff, 0x1f2a36, 0x2f8fdb},
    {"Slate Classico", 0xdde3e8, 0xe9edf1, 0xffffff, 0x222b33, 0x4f6f8f},
    {"Smokey Quartz Kamri", 0xe8e2dc, 0xf2ede8, 0xfffdfb, 0x3a2f27, 0x8f6b52},
    {"Stellar", 0xe8edf6, 0xf2f5fb, 0xffffff, 0x1e2740, 0x4a63d6},
    {"Stellar Dark", 0x1f2230, 0x2a2e40, 0x181a25, 0xe4e7f5, 0x7b8cff},
    {"Tablet Light", 0xf7f7f7, 0xffffff, 0xffffff, 0x1a1a1a, 0x00a2e8},
    {"Turquoise Gray", 0x464d4f, 0x555d60, 0x3b4143, 0xeef3f3, 0x3ccbbd},
    {"Wedgewood Light", 0xe1e8f0, 0xedf2f7, 0xffffff, 0x22303f, 0x5878a4},
    {"Windows10", 0xf0f0f0, 0xe5e5e5, 0xffffff, 0x000000, 0x0078d7},
    {"Windows10 Blue", 0xdde9f5, 0xe9f1fa, 0xffffff, 0x0f2235, 0x0063b1},
    {"Windows10 Dark", 0x202020, 0x333333, 0x191919, 0xffffff, 0x0078d7},
    {"Windows10 Green", 0xe0efe3, 0xecf6ee, 0xffffff, 0x12261a, 0x107c10},
    {"Windows10 Purple", 0xebe3f3, 0xf3eef9, 0xffffff, 0x24173a, 0x744da9},
    {"Windows10 SlateGray", 0xe1e5e9, 0xeceff2, 0xffffff, 0x1d252d, 0x4c5a67},
};

// Keeps the platform skin's name until an ActivateSkin call succeeds.
QString g_active = QStringLiteral("Windows");
QPalette g_nativePalette;
// Empty until the first ActivateSkin that finds a QApplication; from then on it and the palette
// hold the look that was in place before any skin, for the platform marker to return to.
QString g_nativeStyle;

// A linear scan; an unknown name yields nullptr, which makes SkinPalette and ActivateSkin return
// false.
const SkinSpec *FindSkin(const QString &name)
{
    for (const SkinSpec &s : kSkins)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// a + (b - a) x t, per component.
QColor Mix(const QColor &a, const QColor &b, double t)
{
    // Example: black mixed toward white with t 0.6 gives 0.6 in every channel; t 0 gives a, t 1
    // gives b. Alpha is not mixed, so the result is opaque.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// fg moved toward black or white, whichever lies farther from bg, until the
// two reach the ratio wanted (or fg is black or white).
QColor WithContrast(const QColor &fg, const QColor &bg, double wanted)
{
    if (ContrastRatio(fg, bg) >= wanted)
        return fg;
    // The pole is chosen by its contrast with bg alone, not with fg.
    const QColor pole = ContrastRatio(Qt::white, bg) > ContrastRatio(Qt::black, bg) ? QColor(Qt::white) : QColor(Qt::black);
    // Twenty steps of 5 %: step 10 is fg halfway to the pole. When no step reaches the ratio, the
    // pole itself is returned.
    for (int step = 1; step <= 20; ++step) {
        const QColor c = Mix(fg, pole, step / 20.0);
        if (ContrastRatio(c, bg) >= wanted)
            return c;
    }
    return pole;
}

// Text roles and the backgrounds each is drawn on.
void EnsureTextContrast(QPalette &p)
{
    // A little above the bar, so that rounding in the renderer cannot drop below it.
    const double wanted = MinTextContrast + 0.1;
    // Each of the three text roles goes through WithContrast against each background in turn, from
    // Window to AlternateBase.
    for (QPalette::ColorRole bg : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase}) {
        p.setColor(QPalette::WindowText, WithContrast(p.color(QPalette::WindowText), p.color(bg), wanted));
        p.setColor(QPalette::Text, WithContrast(p.color(QPalette::Text), p.color(bg), wanted));
        p.setColor(QPalette::ButtonText, WithContrast(p.color(QPalette::ButtonText), p.color(bg), wanted));
    }
    p.setColor(QPalette::Link, WithContrast(p.color(QPalette::Link), p.color(QPalette::Base), wanted));
    p.setColor(QPalette::LinkVisited, WithContrast(p.color(QPalette::LinkVisited), p.color(QPalette::Base), wanted));
    p.setColor(QPalette::ToolTipText,
               WithContrast(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase), wanted));
    const QColor highlight = p.color(QPalette::Highlight);
    // The fixed dark colour or white, whichever contrasts more with the highlight, then raised to
    // the wanted ratio; this replaces whatever HighlightedText held before.
    const QColor onHighlight = ContrastRatio(Qt::white, highlight) >= ContrastRatio(QColor(0x10, 0x14, 0x18), highlight)
                                   ? QColor(Qt::white)
                                   : QColor(0x10, 0x14, 0x18);
    p.setColor(QPalette::HighlightedText, WithContrast(onHighlight, highlight, wanted));
}

// Fusion draws every control outline in the window colour darkened by 40 %;
// on a dark window that outline vanishes. This proxy hands Fusion a window
// colour whose darkened shade is the skin's outline, only while it draws the
// parts that carry an outline.
class SkinStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        switch (pe) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton:
        case PE_PanelButtonCommand:
        case PE_FrameLineEdit:
        case PE_FrameGroupBox:
            // The last cast, to the plain QStyleOption, matches any non-null option, so the first
            // two casts only decide which option type is copied.
            if (Outlined<QStyleOptionButton>(opt, [&](const QStyleOption *o) { QProxyStyle::drawPrimitive(pe, o, p, w); })
                || Outlined<QStyleOptionFrame>(opt, [&](const QStyleOption *o) { QProxyStyle::drawPrimitive(pe, o, p, w); })
                || Outlined<QStyleOption>(opt, [&](const QStyleOption *o) { QProxyStyle::drawPrimitive(pe, o, p, w); }))
                return;
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w) const override
    {
        const auto draw = [&](const QStyleOption *o) {
            QProxyStyle::drawComplexControl(cc, static_cast<const QStyleOptionComplex *>(o), p, w);
        };
        // Only combo boxes, spin boxes and sliders get the outline colour; every other complex
        // control is drawn unchanged.
        if ((cc == CC_ComboBox && Outlined<QStyleOptionComboBox>(opt, draw))
            || (cc == CC_SpinBox && Outlined<QStyleOptionSpinBox>(opt, draw))
            || (cc == CC_Slider && Outlined<QStyleOptionSlider>(opt, draw)))
            return;
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }

private:
    template <class Option, class Draw> static bool Outlined(const QStyleOption *opt, const Draw &draw)
    {
        const auto *typed = qstyleoption_cast<const Option *>(opt);
        if (!typed)
            return false;
        // Nested draws, such as a complex control drawing its own frame, reuse the changed
        // palette; recolouring again would derive the outline from the already replaced window
        // colour.
        if (depth_ > 0) { // already inside a recoloured part: its palette is set
            draw(typed);
            return true;
        }
        Option copy(*typed);
        // lighter(140) raises the outline colour by 40 % so that Fusion's darkening lands near the
        // skin's outline. Only the copy changes; the caller's option keeps its palette.
        copy.palette.setColor(QPalette::Window, SkinOutline(typed->palette).lighter(140));
        ++depth_;
        draw(&copy);
        --depth_;
        return true;
    }
    // Counts the nested Outlined calls on the current thread.
    static thread_local int depth_;
};

thread_local int SkinStyle::depth_ = 0;

QStyle *MakeStyle(const QString &name)
{
    // Null when the factory does not know the name, and that null is returned as it is.
    QStyle *base = QStyleFactory::create(name);
    // Only Fusion takes its outline from the window colour; other styles stay as they are.
    if (!base || base->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return base;
    // QProxyStyle takes ownership of base.
    return new SkinStyle(base);
}

QPalette MakePalette(const SkinSpec &s)
{
    const QColor face(s.face), button(s.button), base(s.base), text(s.text), accent(s.accent);
    // The HSL lightness of the button face picks the dark or the light rules below. For example, a
    // grey of 128 per channel has lightness of about 0.502 and counts as light.
    const bool dark = Lightness(button) <= 0.5;
    QPalette p;
    // setColor without a colour group sets the colour in every group.
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, Mix(base, face, 0.6));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, dark ? QColor(Qt::white) : QColor(0xc0, 0x20, 0x20));
    p.setColor(QPalette::Highlight, accent);
    // White on the accent unless the accent is too light to carry it.
    p.setColor(QPalette::HighlightedText,
               Lightness(accent) > 0.62 ? QColor(0x10, 0x14, 0x18) : QColor(Qt::white));
    p.setColor(QPalette::Link, dark ? accent.lighter(125) : accent.darker(115));
    p.setColor(QPalette::LinkVisited, Mix(dark ? accent.lighter(125) : accent.darker(115), text, 0.35));
    p.setColor(QPalette::ToolTipBase, dark ? button.lighter(125) : Mix(QColor(0xff, 0xfb, 0xe8), face, 0.3));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, Mix(text, base, 0.5));
    // The bevel shades of buttons and frames, around the button face.
    p.setColor(QPalette::Light, dark ? button.lighter(150) : Mix(button, Qt::white, 0.7));
    p.setColor(QPalette::Midlight, dark ? button.lighter(125) : Mix(button, Qt::white, 0.35));
    p.setColor(QPalette::Mid, dark ? button.darker(130) : button.darker(125));
    p.setColor(QPalette::Dark, dark ? button.darker(180) : button.darker(165));
    p.setColor(QPalette::Shadow, dark ? QColor(Qt::black) : Mix(button.darker(300), Qt::black, 0.3));
    const QColor disabledText = Mix(text, face, 0.55);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, Mix(accent, face, 0.5));
    p.setColor(QPalette::Disabled, QPalette::Base, Mix(base, face, 0.5));
    // Runs last, so it sees the colours derived above and may move them; it writes each text role
    // in every group.
    EnsureTextContrast(p);
    return p;
}

} // namespace

const QStringList &SkinNames()
{
    // Built on the first call, in table order; later calls return the same list.
    static const QStringList names = [] {
        QStringList n;
        for (const SkinSpec &s : kSkins)
            n << QLatin1String(s.name);
        return n;
    }();
    return names;
}

bool SkinPalette(const QString &name, QPalette *palette)
{
    const SkinSpec *s = FindSkin(name);
    // The platform marker has no palette of its own, so it returns false, as for an unknown name,
    // and leaves *palette untouched.
    if (!s || s->face == kNative)
        return false;
    *palette = MakePalette(*s);
    return true;
}

namespace {

double Linear(double channel)
{
    // Converts an sRGB channel to linear light. For example, 0.5 gives ((0.5 + 0.055) /
    // 1.055)^2.4, about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &c)
{
    // Relative luminance, in which green weighs most: pure green gives about 0.72 and pure blue
    // about 0.07.
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // Ranges from 1 for equal colours to 21 for black against white, (1 + 0.05) / (0 + 0.05); the
    // order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor SkinOutline(const QPalette &palette)
{
    // The window colour moved toward the text colour until the outline stands
    // out from both the window and the fields drawn on it.
    const QColor window = palette.color(QPalette::Window), text = palette.color(QPalette::WindowText);
    const QColor base = palette.color(QPalette::Base), button = palette.color(QPalette::Button);
    const double wanted = MinOutlineContrast + 0.25;
    QColor c = window;
    // Starts 35 % of the way to the text colour (step 7) and moves 5 % per step. If no step meets
    // all three contrasts, c ends as the text colour itself at step 20.
    for (int step = 7; step <= 20; ++step) {
        c = Mix(window, text, step / 20.0);
        if (ContrastRatio(c, window) >= wanted && ContrastRatio(c, base) >= wanted &&
            ContrastRatio(c, button) >= wanted)
            break;
    }
    return c;
}

double Lightness(const QColor &c)
{
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    // HSL lightness from 0 to 1: pure red has a maximum of 1 and a minimum of 0, so 0.5.
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
}

bool ActivateSkin(const QString &name)
{
    const SkinSpec *s = FindSkin(name);
    if (!s)
        return false;
    // Without a QApplication, for instance under a QCoreApplication alone, nothing changes and
    // false is returned.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    // Recorded before any skin replaces the look; later calls keep this record.
    if (g_nativeStyle.isEmpty()) {
        g_nativeStyle = app->style()->name();
        g_nativePalette = app->palette();
    }
    if (s->face == kNative) {
        QApplication::setStyle(MakeStyle(g_nativeStyle));
        QApplication::setPalette(g_nativePalette);
    } else {
        QApplication::setStyle(MakeStyle(QStringLiteral("Fusion")));
        QApplication::setPalette(MakePalette(*s));
    }
    // Set only after the style and palette are applied; the early returns above leave the previous
    // name.
    g_active = name;
    return true;
}

QString ActiveSkin()
{
    return g_active;
}

} // namespace mtv
