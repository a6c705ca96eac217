#include "cli/CliProject.h"

#include "layout/Placement.h"
#include "layout/ProjectLayers.h"
#include "layout/PsdFile.h"
#include "settings/IniFile.h"
#include "shapes/SavedShapes.h"
#include "shapes/SystemShapes.h"

#include <QFileInfo>

#include <algorithm>

namespace mtv {

CliSettings ReadCliSettings(const QString &settingsFile)
{
    CliSettings s;
    IniFile ini;
    if (!settingsFile.isEmpty())
        ini.load(settingsFile);
    const QString sec = QStringLiteral("Settings");
    TCollageOptions &o = s.options;
    o.randomSelection = ini.readBool(sec, QStringLiteral("RandomPlacement"), true);
    o.followShape = ini.readBool(sec, QStringLiteral("FollowShape"), true);
    o.keepFaces = ini.readBool(sec, QStringLiteral("KeepFaces"), true);
    if (ini.readBool(sec, QStringLiteral("FillStretch"), false))
        o.fill = BackgroundFill::Stretch;
    if (ini.readBool(sec, QStringLiteral("FillFull"), false))
        o.fill = BackgroundFill::Full;
    if (ini.readBool(sec, QStringLiteral("FillTiles"), true))
        o.fill = BackgroundFill::Tiles;
    o.varyHue = ini.readBool(sec, QStringLiteral("VaryHuePerImage"), false);
    o.resizeFilter = std::clamp(ini.readInteger(sec, QStringLiteral("ResizeFilter"), 4), 0, 7);
    o.rimThickness = std::clamp(ini.readInteger(sec, QStringLiteral("RimThickness"), 3), 1, 10);
    o.shadeIntensity = std::clamp(ini.readInteger(sec, QStringLiteral("ShadeIntensity"), 100), 0, 100);
    o.shadeDepth = std::clamp(ini.readInteger(sec, QStringLiteral("ShadeDepth"), 4), 0, 10);
    s.quality = std::clamp(ini.readInteger(sec, QStringLiteral("Quality"), 3), 1, 5);
    return s;
}

TCollageOptions ProjectCollageOptions(const ProjectDocument &doc, const TCollageOptions &base)
{
    TCollageOptions o = base;
    const ProjectOptions &p = doc.options;
    const QStringList &names = ProjectOptionNames();
    const int n = std::min(doc.optionsRead, int(names.size()));
    for (int i = 0; i < n; ++i) {
        const QString &name = names[i];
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
    o.keepFaces = p.faces;
    return o;
}

namespace {

// A Shape gallery item: the system shapes first, then the saved shapes.
QImage GalleryShape(int item, int W, int H, const QString &dataFolder, QString *error)
{
    const QStringList fonts = AvailableSymbolFonts();
    const int systemCount = int(SystemShapeEntries(fonts).size());
    if (item >= 0 && item < systemCount)
        return WhiteToTransparent(RenderSystemShapeItem(fonts, item, QSize(W, H), std::min(W, H), 2));
    const QStringList saved = SavedShapeFiles(dataFolder);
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
    const QString psd = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".psd");
    PsdDocument doc;
    if (!LoadPsd(psd, &doc, error))
        return PsdLayer();
    if (index < 0 || index >= doc.layers.size()) {
        *error = QStringLiteral("%1 holds no layer %2").arg(psd).arg(index);
        return PsdLayer();
    }
    PsdLayer layer = doc.layers[index];
    layer.image = layer.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return layer;
}

} // namespace

bool BuildProjectSnapshot(const ProjectDocument &doc, const QString &xmlPath, const QString &dataFolder,
                          LayoutSnapshot *page, QString *error)
{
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
    sources.galleryShape = [&](int item, QString *why) { return GalleryShape(item, W, H, dataFolder, why); };
    sources.layeredImageLayer = [&](int index, QString *why) { return DrawnShape(xmlPath, index, why); };
    QString why;
    if (!RebuildProjectLayers(doc, sources, &page->stack, &why) && page->stack.count() < n) {
        // A layer the document describes could not be rebuilt; layers the
        // document itself could not describe are left out.
        *error = QStringLiteral("the shape could not be rebuilt: %1").arg(why);
        return false;
    }
    return true;
}

} // namespace mtv
