/*
 * Converts collage options between their fresh-profile defaults, a settings file and a saved
 * project, and rebuilds a project's layers into the snapshot the engine draws. DefaultCliOptions
 * gives the fresh values and ReadCliSettings lays a settings file over them. ProjectCollageOptions
 * then lays a project's options over that result, while ProjectOptionsFor goes the other way.
 * BuildProjectSnapshot checks the project's page and sizes the snapshot to the saved page. It also
 * supplies callbacks that produce the shape picture on demand while the layers are rebuilt.
 */
#include "cli/CliProject.h"

#include "layout/Placement.h"
#include "layout/ProjectLayers.h"
#include "layout/PsdFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "shapes/SavedShapes.h"
#include "shapes/SystemShapes.h"

#include <QFileInfo>

#include <algorithm>

namespace mtv {

namespace {

// A fresh profile's value of a settings key.
int FreshValue(const char *key)
{
    const SettingKey *k = FindSettingKey(QLatin1String(key));
    // An unknown key gives 0, which the switches below read as off.
    return k ? k->intDefault : 0;
}

} // namespace

TCollageOptions DefaultCliOptions()
{
    // The page's own starting values (paper, frame, effect, size, turn), and the settings' values
    // of a fresh profile.
    TCollageOptions o;
    o.randomSelection = FreshValue("RandomPlacement") != 0;
    o.followShape = FreshValue("FollowShape") != 0;
    // Stretch wins over Full; Tiles is used when neither default is set.
    o.fill = FreshValue("FillStretch") ? BackgroundFill::Stretch
             : FreshValue("FillFull")  ? BackgroundFill::Full
                                       : BackgroundFill::Tiles;
    o.varyHue = FreshValue("VaryHuePerImage") != 0;
    o.resizeFilter = FreshValue("ResizeFilter");
    o.rimThickness = FreshValue("RimThickness");
    o.shadeIntensity = FreshValue("ShadeIntensity");
    o.shadeDepth = FreshValue("ShadeDepth");
    return o;
}

int DefaultCliQuality()
{
    return FreshValue("Quality");
}

bool ReadCliSettings(const QString &settingsFile, const CliSettings &base, CliSettings *out, QString *error)
{
    IniFile ini;
    QString why;
    if (!ini.load(settingsFile, &why)) {
        *error = QStringLiteral("the settings file %1 cannot be read: %2").arg(settingsFile, why);
        return false;
    }
    const QString sec = QStringLiteral("Settings");
    // Works on a copy, so out may be the same object as base, as ReadSettings passes it; *out is
    // written only once the file has been loaded.
    CliSettings s = base;
    TCollageOptions &o = s.options;
    o.randomSelection = ini.readBool(sec, QStringLiteral("RandomPlacement"), o.randomSelection);
    o.followShape = ini.readBool(sec, QStringLiteral("FollowShape"), o.followShape);
    o.keepFaces = ini.readBool(sec, QStringLiteral("KeepFaces"), o.keepFaces);
    // Each fill key defaults to whether the current fill is its own, so an absent key changes
    // nothing. When several keys are true the last one read wins: FillStretch=1 with FillTiles=1
    // gives Tiles.
    if (ini.readBool(sec, QStringLiteral("FillStretch"), o.fill == BackgroundFill::Stretch))
        o.fill = BackgroundFill::Stretch;
    if (ini.readBool(sec, QStringLiteral("FillFull"), o.fill == BackgroundFill::Full))
        o.fill = BackgroundFill::Full;
    if (ini.readBool(sec, QStringLiteral("FillTiles"), o.fill == BackgroundFill::Tiles))
        o.fill = BackgroundFill::Tiles;
    o.varyHue = ini.readBool(sec, QStringLiteral("VaryHuePerImage"), o.varyHue);
    // Values outside their range are clamped, not refused: ResizeFilter 12 becomes 7, RimThickness
    // 0 becomes 1.
    o.resizeFilter = std::clamp(ini.readInteger(sec, QStringLiteral("ResizeFilter"), o.resizeFilter), 0, 7);
    o.rimThickness = std::clamp(ini.readInteger(sec, QStringLiteral("RimThickness"), o.rimThickness), 1, 10);
    o.shadeIntensity =
        std::clamp(ini.readInteger(sec, QStringLiteral("ShadeIntensity"), o.shadeIntensity), 0, 100);
    o.shadeDepth = std::clamp(ini.readInteger(sec, QStringLiteral("ShadeDepth"), o.shadeDepth), 0, 10);
    s.quality = std::clamp(ini.readInteger(sec, QStringLiteral("Quality"), s.quality), 1, 5);
    *out = s;
    return true;
}

ProjectOptions ProjectOptionsFor(const TCollageOptions &o)
{
    ProjectOptions p;
    p.size = o.paperSize;
    p.frame = o.frame;
    p.intensity = o.shadeIntensity;
    p.depth = o.shadeDepth;
    p.enlarge = o.enlargement;
    p.maxrot = o.maxRotation;
    p.back = o.noBackground;
    const QColor c = o.backColour;
    // Red is packed into the low byte, then green, then blue: pure red is 0x0000FF and pure blue
    // 0xFF0000.
    p.colour = qint32(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
    p.follow = o.followShape;
    p.resize = o.resizeFilter;
    p.rimthick = o.rimThickness;
    p.orientation = o.landscape;
    p.type = o.type == CollageType::Shape;
    // The fill enum becomes three flags, of which exactly one is true.
    p.tiles = o.fill == BackgroundFill::Tiles;
    p.fill = o.fill == BackgroundFill::Full;
    p.stretch = o.fill == BackgroundFill::Stretch;
    p.effect = o.effect;
    p.hue = o.hue;
    p.saturation = o.saturation;
    p.blur = o.blur;
    p.sharpness = o.sharpness;
    p.contrast = o.contrast;
    return p;
}

TCollageOptions ProjectCollageOptions(const ProjectDocument &doc, const TCollageOptions &base)
{
    TCollageOptions o = base;
    const ProjectOptions &p = doc.options;
    const QStringList &names = ProjectOptionNames();
    // Only the first optionsRead names are applied, in ProjectOptionNames' order; a document that
    // stopped early leaves the later options at base's values.
    const int n = std::min(doc.optionsRead, int(names.size()));
    for (int i = 0; i < n; ++i) {
        const QString &name = names[i];
        // Numbers are clamped to each option's range. A fill flag that is false changes nothing,
        // so a document with all three false keeps base's fill.
        if (name == QLatin1String("size"))
            o.paperSize = p.size;
        else if (name == QLatin1String("frame"))
            o.frame = std::clamp(p.frame, 0, 3);
        else if (name == QLatin1String("intensity"))
            o.shadeIntensity = std::clamp(p.intensity, 0, 100);
        else if (name == QLatin1String("depth"))
            o.shadeDepth = std::clamp(p.depth, 0, 10);
        else if (name == QLatin1String("enlarge"))
            o.enlargement = std::clamp(p.enlarge, 10, 200);
        else if (name == QLatin1String("maxrot"))
            o.maxRotation = std::clamp(p.maxrot, 0, 45);
        else if (name == QLatin1String("back"))
            o.noBackground = p.back;
        else if (name == QLatin1String("colour"))
            o.backColour = ColourFromProject(p.colour);
        else if (name == QLatin1String("follow"))
            o.followShape = p.follow;
        else if (name == QLatin1String("resize"))
            o.resizeFilter = std::clamp(p.resize, 0, 7);
        else if (name == QLatin1String("rimthick"))
            o.rimThickness = std::clamp(p.rimthick, 1, 10);
        else if (name == QLatin1String("orientation"))
            o.landscape = p.orientation;
        else if (name == QLatin1String("type"))
            o.type = p.type ? CollageType::Shape : CollageType::Artwork;
        else if (name == QLatin1String("tiles") && p.tiles)
            o.fill = BackgroundFill::Tiles;
        else if (name == QLatin1String("fill") && p.fill)
            o.fill = BackgroundFill::Full;
        else if (name == QLatin1String("stretch") && p.stretch)
            o.fill = BackgroundFill::Stretch;
        else if (name == QLatin1String("effect"))
            o.effect = std::clamp(p.effect, 0, 9);
        else if (name == QLatin1String("hue"))
            o.hue = p.hue;
        else if (name == QLatin1String("saturation"))
            o.saturation = p.saturation;
        else if (name == QLatin1String("blur"))
            o.blur = p.blur;
        else if (name == QLatin1String("sharpness"))
            o.sharpness = p.sharpness;
        else if (name == QLatin1String("contrast"))
            o.contrast = p.contrast;
    }
    // The mosaic values and type are taken only when every option name was read; otherwise base's
    // mosaic settings stay.
    if (doc.optionsRead == int(names.size())) {
        if (p.mosaic)
            o.type = CollageType::Mosaic;
        o.mosaicShape = p.mosaicShape;
        o.mosaicGap = std::clamp(p.mosaicGap, 0, 50);
        o.cropLimit = std::clamp(p.cropLimit, 0, 25);
    }
    // The faces switch comes from the document whatever optionsRead is.
    o.keepFaces = p.faces;
    return o;
}

namespace {

// A Shape gallery item: the system shapes first, then the saved shapes.
QImage GalleryShape(int item, int W, int H, const QString &dataFolder, const QString &shippedDataFolder,
                    QString *error)
{
    const QStringList fonts = AvailableSymbolFonts();
    // Gallery items number the system shapes first: with 12 system shapes, item 14 is the third
    // saved shape (k = 2).
    const int systemCount = int(SystemShapeEntries(fonts).size());
    if (item >= 0 && item < systemCount)
        return WhiteToTransparent(RenderSystemShapeItem(fonts, item, QSize(W, H), std::min(W, H), 2));
    const QStringList saved = SavedShapeFiles(dataFolder, shippedDataFolder);
    const int k = item - systemCount;
    if (k < 0 || k >= saved.size()) {
        *error = QStringLiteral("the shape gallery has no item %1").arg(item);
        return QImage();
    }
    const QImage source = LoadLayerPicture(saved[k], error);
    return source.isNull() ? QImage() : ShapePictureFromImage(source, W, H);
}

// The drawn shape kept in the project's layered image beside the document.
PsdLayer DrawnShape(const QString &xmlPath, int index, QString *error)
{
    const QFileInfo info(xmlPath);
    // The layered image shares the document's folder and base name: "/p/trip.xml" is read as
    // "/p/trip.psd".
    const QString psd = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".psd");
    PsdDocument doc;
    if (!LoadPsd(psd, &doc, error))
        return PsdLayer();
    if (index < 0 || index >= doc.layers.size()) {
        *error = QStringLiteral("%1 holds no layer %2").arg(psd).arg(index);
        return PsdLayer();
    }
    PsdLayer layer = doc.layers[index];
    // Every returned layer is premultiplied ARGB, whatever format the .psd held.
    layer.image = layer.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return layer;
}

} // namespace

bool BuildProjectSnapshot(const ProjectDocument &doc, const QString &xmlPath, const QString &dataFolder,
                          const QString &shippedDataFolder, LayoutSnapshot *page, QString *error)
{
    // Counts only layers both parsed and present in the list; this is what the rebuild is measured
    // against.
    const int n = std::min(doc.layersRead, int(doc.layers.size()));
    if (const QString problem = ProjectPageProblem(doc); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // The positions were saved on this page.
    const QSize saved = ProjectSavedPage(doc);
    page->layoutWidth = saved.width();
    page->layoutHeight = saved.height();
    const int W = page->layoutWidth, H = page->layoutHeight;
    // Only the shape needs a picture: the engine reads the other layers' files itself.
    ProjectLayerSources sources;
    sources.page = QSize(W, H);
    // The callbacks capture W, H and the folders by reference, so they hold only while this
    // function runs, which covers the rebuild call below.
    sources.galleryShape = [&](int item, QString *why) {
        return GalleryShape(item, W, H, dataFolder, shippedDataFolder, why);
    };
    sources.layeredImageLayer = [&](int index, QString *why) { return DrawnShape(xmlPath, index, why); };
    QString why;
    // A failed rebuild still succeeds when the stack reached n layers: 4 described and 4 rebuilt
    // passes, while 3 of 4 returns the error.
    if (!RebuildProjectLayers(doc, sources, &page->stack, &why) && page->stack.count() < n) {
        // A layer the document describes could not be rebuilt; layers the
        // document itself could not describe are left out.
        *error = QStringLiteral("the shape could not be rebuilt: %1").arg(why);
        return false;
    }
    return true;
}

} // namespace mtv
