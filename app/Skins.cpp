#include "app/Skins.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace mtv {

namespace {

// Base colours of each skin: window face, accent, and whether the skin is dark.
struct SkinSpec {
    const char *name;
    QRgb face;
    QRgb accent;
    bool dark;
};

const SkinSpec kSkins[] = {
    {"Windows", 0, 0, false},
    {"Amakrits", 0x2f3136, 0xd08a3c, true},
    {"Amethyst Kamri", 0xe9e1f0, 0x8a5cb8, false},
    {"Aqua Graphite", 0x4a4f55, 0x5fb3c9, true},
    {"Aqua Light Slate", 0xdfe6ea, 0x3d9bb5, false},
    {"Auric", 0x2b2b2b, 0xe0b040, true},
    {"Calypso", 0x3b4a52, 0x62b6cb, true},
    {"Calypso SLE", 0xd6e3e8, 0x3f8fa5, false},
    {"Carbon", 0x262626, 0x3a8ee6, true},
    {"Charcoal Dark Slate", 0x33393d, 0x7aa6c2, true},
    {"Cobalt XEMedia", 0x1f2d45, 0x3f7fe0, true},
    {"Cyan Dusk", 0x2d3e45, 0x29c0d6, true},
    {"Cyan Night", 0x1d2a30, 0x20b3c9, true},
    {"Diamond", 0xf2f5f8, 0x5a8ed0, false},
    {"Emerald Light Slate", 0xdde7e2, 0x2f9e6b, false},
    {"Glossy", 0x3a3a3a, 0x4d9be6, true},
    {"Glow", 0x2a2d33, 0x37a4ff, true},
    {"Golden Graphite", 0x3c3a36, 0xd9a521, true},
    {"Iceberg Classico", 0xe8f0f5, 0x4a90c8, false},
    {"Jet", 0x1e1e1e, 0x8c8c8c, true},
    {"Lavender Classico", 0xe8e4f2, 0x7b68b8, false},
    {"Light", 0xf4f4f4, 0x3c7fd0, false},
    {"Luna", 0xe3ebf6, 0x316ac5, false},
    {"Material Oxford Blue", 0x263245, 0x4c8df6, true},
    {"Metropolis UI Black", 0x111111, 0x2d89ef, true},
    {"Metropolis UI Blue", 0x1d4f8c, 0x6fb1ff, true},
    {"Metropolis UI Dark", 0x2b2b2b, 0x1ba1e2, true},
    {"Metropolis UI Green", 0x1e5b3a, 0x5fd38d, true},
    {"Obsidian", 0x2e3338, 0x8f9ba8, true},
    {"Onyx Blue", 0x2a3440, 0x4f97d9, true},
    {"Puerto Rico", 0xdff1ee, 0x3fb8a8, false},
    {"Ruby Graphite", 0x3a3536, 0xc9404f, true},
    {"Sapphire Kamri", 0xdfe5f2, 0x2f5fb8, false},
    {"Silver", 0xe6e6e6, 0x6c8ebf, false},
    {"Sky", 0xeaf3fb, 0x2f8fdb, false},
    {"Slate Classico", 0xdde3e8, 0x50708f, false},
    {"Smokey Quartz Kamri", 0xe7e2de, 0x8c6f5a, false},
    {"Stellar", 0xe9eef5, 0x4c6fd9, false},
    {"Stellar Dark", 0x23262e, 0x6f8cff, true},
    {"Tablet Light", 0xf7f7f7, 0x2e7bd6, false},
    {"Turquoise Gray", 0x4a5152, 0x40c4b8, true},
    {"Wedgewood Light", 0xe3eaf2, 0x5b7fa8, false},
    {"Windows10", 0xf0f0f0, 0x0078d7, false},
    {"Windows10 Blue", 0xdbe8f6, 0x0063b1, false},
    {"Windows10 Dark", 0x2b2b2b, 0x0078d7, true},
    {"Windows10 Green", 0xdff0e2, 0x107c10, false},
    {"Windows10 Purple", 0xe9e1f2, 0x744da9, false},
    {"Windows10 SlateGray", 0xe1e5e9, 0x4c5a67, false},
};

QString g_active = QStringLiteral("Windows");
QPalette g_nativePalette;
QString g_nativeStyle;

const SkinSpec *FindSkin(const QString &name)
{
    for (const SkinSpec &s : kSkins)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

QPalette MakePalette(const SkinSpec &s)
{
    const QColor face(s.face);
    const QColor accent(s.accent);
    const QColor text = s.dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x1f, 0x2a, 0x36);
    const QColor base = s.dark ? face.darker(125) : QColor(Qt::white);
    QPalette p;
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, s.dark ? face.lighter(115) : face);
    p.setColor(QPalette::ToolTipBase, s.dark ? face.lighter(140) : QColor(0xff, 0xfb, 0xe8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, s.dark ? QColor(0x90, 0x90, 0x90) : QColor(0x80, 0x88, 0x90));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, s.dark ? face.lighter(130) : face.lighter(104));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::Light, s.dark ? face.lighter(160) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, s.dark ? face.lighter(140) : face.lighter(103));
    p.setColor(QPalette::Mid, s.dark ? face.lighter(110) : face.darker(130));
    p.setColor(QPalette::Dark, s.dark ? face.darker(150) : face.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor disabledText = s.dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa6, 0xac);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    return p;
}

} // namespace

const QStringList &SkinNames()
{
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
    if (!s || s->face == 0)
        return false;
    *palette = MakePalette(*s);
    return true;
}

double Lightness(const QColor &c)
{
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
}

bool ActivateSkin(const QString &name)
{
    const SkinSpec *s = FindSkin(name);
    if (!s)
        return false;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    if (g_nativeStyle.isEmpty()) {
        g_nativeStyle = app->style()->name();
        g_nativePalette = app->palette();
    }
    if (s->face == 0) {
        QApplication::setStyle(QStyleFactory::create(g_nativeStyle));
        QApplication::setPalette(g_nativePalette);
    } else {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(MakePalette(*s));
    }
    g_active = name;
    return true;
}

QString ActiveSkin() { return g_active; }

} // namespace mtv
