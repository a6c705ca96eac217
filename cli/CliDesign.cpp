/*
 * Turns the text of the create command's options into values and builds the page a design without
 * a project starts from. Each Resolve function returns its value, or writes a one-line reason to
 * *error and returns false, an empty string or nullopt. The three name tables are matched
 * case-insensitively by IndexOfName, which hands back a position in the list. BlankDesign yields a
 * document with one background layer the size of the layout page, and SetShapeLayer then puts a
 * shape picture into the shape layer of a page.
 */
#include "cli/CliDesign.h"

#include "cli/CliPaths.h"
#include "cli/CliProject.h"

#include "common/ImportPolicy.h"
#include "layout/PageState.h"
#include "layout/Placement.h"
#include "library/FolderListing.h"
#include "library/PictureDetails.h"
#include "shapes/SavedShapes.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace mtv::cli {

namespace {

// The room the window's layout page usually has: the design is laid out at
// that size, as it would be there, and scaled to the paper by the engine.
constexpr int kLayoutRoomWidth = 760;
constexpr int kLayoutRoomHeight = 560;

QString Listed(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

// Why path cannot be used: not a picture at all, or a picture refused for a
// reason of its own (too large, a header that cannot be read).
QString PictureRefusal(const QString &path, const QString &shown)
{
    // A format of None means the file was not recognised as a picture at all; otherwise the
    // check's own error names the reason.
    const PictureCheck check = CheckPictureFile(path);
    if (check.format == PictureFormat::None)
        return QStringLiteral("%1 is not a picture that can be read").arg(shown);
    return QStringLiteral("%1 cannot be used: %2").arg(shown, check.error);
}

} // namespace

const QStringList &PaperNames()
{
    // The order follows the rows of the paper table, since a name is looked up by its position.
    static const QStringList names = {"10x15", "13x18", "20x25", "30x40", "50x70", "A4", "A3", "A2", "A1"};
    return names;
}

const QStringList &FrameNames()
{
    static const QStringList names = {"none", "simple", "round", "retro"};
    return names;
}

const QStringList &EffectNames()
{
    // Kept in the order of the effect list, because a name is looked up by its position here.
    static const QStringList names = {
        "none",           "black-and-white", "sepia",           "hazeglow",
        "colour-filter",  "manual-filter",   "stretch-colours", "local-tone-mapping",
        "auto-sharpness", "auto-equalize"};
    return names;
}

int IndexOfName(const QStringList &names, const QString &text)
{
    // Linear and first match wins, e.g. "a4" gives 5.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ResolvePhotos(const QStringList &paths, PhotoChoice *choice, QString *error)
{
    // Holds absolute paths, so "x.jpg" and "./x.jpg", or a file named and also found in a named
    // folder, count once.
    QSet<QString> seen;
    const auto add = [&](const QString &file, const QString &shown) {
        const QString full = QFileInfo(file).absoluteFilePath();
        if (seen.contains(full))
            return;
        seen.insert(full);
        // A decodable file goes in by its absolute path; any other is noted in skipped and the run
        // goes on.
        if (IsDecodablePicture(file)) {
            choice->files << full;
            return;
        }
        const PictureCheck check = CheckPictureFile(file);
        const QString why = check.format == PictureFormat::None
                                ? QStringLiteral("not a picture that can be read")
                                : check.error;
        choice->skipped
            << QStringLiteral("%1 was left out: %2").arg(QFileInfo(shown).absoluteFilePath(), why);
    };
    for (const QString &given : paths) {
        const QString path = UsablePath(given);
        const QFileInfo info(path);
        if (info.isDir()) {
            const QStringList extensions = AcceptedExtensionList();
            for (const QString &file : FolderFiles(path, extensions))
                if (QFileInfo::exists(file)) // a name that is no UTF-8 comes next, by its bytes
                    add(file, path == given ? file : given + QLatin1Char('/') + QFileInfo(file).fileName());
            for (const RawEntry &e : UndecodableFiles(path, extensions))
                add(e.path, given + QLatin1Char('/') + QFileInfo(e.shown).fileName());
        } else if (!info.exists()) {
            *error = QStringLiteral("%1: no such file or folder").arg(given);
            return false;
        } else {
            add(path, given);
        }
    }
    return true;
}

QList<ShapeChoice> ShapeChoices(const QString &userDataFolder, const QString &shippedDataFolder)
{
    QList<ShapeChoice> choices;
    QSet<QString> names;
    // The user's folder comes first, and names are compared lowercased, so a user's "Heart" hides
    // a shipped "heart".
    for (const QString &folder : {userDataFolder, shippedDataFolder})
        for (const QString &file : SavedShapeFiles(folder)) {
            const QString name = QFileInfo(file).completeBaseName();
            if (!names.contains(name.toLower())) {
                names.insert(name.toLower());
                choices.append({name, file});
            }
        }
    return choices;
}

QString ResolveShape(const QString &text, const QList<ShapeChoice> &choices, QString *error)
{
    // An existing file is taken as it is, before any shape name is tried.
    if (QFileInfo(text).isFile())
        return text;
    QStringList names;
    for (const ShapeChoice &c : choices) {
        if (c.name.compare(text, Qt::CaseInsensitive) == 0)
            return c.file;
        names << c.name;
    }
    *error = names.isEmpty()
                 ? QStringLiteral("no shape named \"%1\", and no shapes were found").arg(text)
                 : QStringLiteral("no shape named \"%1\"; the shapes are: %2").arg(text, Listed(names));
    return QString();
}

std::optional<BackgroundChoice> ResolveBackground(const QString &text, QString *error)
{
    // Text starting with "#" is a colour only when no file has that name; the size check refuses
    // "#fff" and "#AARRGGBB" even where fromString accepts them.
    if (text.startsWith(QLatin1Char('#')) && !QFileInfo::exists(text)) {
        const QColor colour = QColor::fromString(text);
        if (text.size() != 7 || !colour.isValid()) {
            *error = QStringLiteral("%1 is no colour of the form #RRGGBB").arg(text);
            return std::nullopt;
        }
        // An empty file marks a plain colour.
        return BackgroundChoice{QString(), colour};
    }
    if (!IsDecodablePicture(text)) {
        *error = QFileInfo::exists(text) ? PictureRefusal(text, text)
                                         : QStringLiteral("%1: no such file").arg(text);
        return std::nullopt;
    }
    // An invalid colour marks a picture background.
    return BackgroundChoice{QFileInfo(text).absoluteFilePath(), QColor()};
}

QStringList OfferedEffectNames()
{
    QStringList names = EffectNames();
    // Works on a copy; the static list keeps the manual filter.
    names.removeAll(QStringLiteral("manual-filter"));
    return names;
}

ProjectDocument BlankDesign(const TCollageOptions &options, const QString &backgroundFile)
{
    const int paper = options.paperSize;
    const bool landscape = options.landscape;
    ProjectDocument doc;
    doc.options = ProjectOptionsFor(options);
    doc.optionsRead = int(ProjectOptionNames().size());
    // The layout page is sized from the collage size at quality 1 and the 760 by 560 room, with
    // portrait passed as the flag.
    const QSize collage = CollageSizeFor(paper, PixelsPerMmForQuality(1));
    const QSize room =
        FitLayoutPageSize(collage.width(), collage.height(), kLayoutRoomWidth, kLayoutRoomHeight, !landscape);
    ProjectLayer background;
    background.record.type = KindBackground;
    background.record.file = backgroundFile;
    background.width = room.width();
    background.height = room.height();
    doc.layers.append(background);
    doc.layersRead = 1;
    doc.files << backgroundFile;
    return doc;
}

bool SetShapeLayer(LayoutSnapshot &page, const QImage &shape, QString *error)
{
    const int W = page.layoutWidth, H = page.layoutHeight;
    LayerStack &s = page.stack;
    QImage picture = FitShapeToPage(ShapePictureFromImage(shape, W, H), W, H);
    if (picture.isNull()) {
        *error = QStringLiteral("the shape picture could not be fitted to the page");
        return false;
    }
    // An index not below count means the page has no shape layer yet; the new layer gets an empty
    // picture, and a negative index means none could be added.
    int i = ShapeLayerIndex(s.records, s.count());
    if (i >= s.count()) {
        i = s.addLayer(QImage(), QPoint(0, 0));
        if (i < 0) {
            *error = QStringLiteral("the design has no room for a shape layer");
            return false;
        }
    }
    // Grows the records to at least the layer count, so a layer just added has a record to read.
    s.records.resize(std::max(s.records.size(), s.count()));
    LayerRecord r = s.records.record(i);
    r.type = KindShape;
    // The shape layer's file holds its layer index as text, not a path.
    r.file = QString::number(i);
    r.rotation = 0;
    r.hflip = r.vflip = false;
    s.records.setRecord(i, r);
    s.setPicture(i, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    Layer &l = s.layer(i);
    l.Visible = true;
    l.Rotation = 0;
    l.FoldedRotation = 0;
    l.PosX = 0;
    l.PosY = 0;
    // The position is zeroed before the transparent border is cut, then the picture is centred by
    // its new size, e.g. a page 760 wide and a picture 500 wide gives PosX 130.
    s.fixBorders(i);
    l.PosX = (W - l.picture.width()) / 2;
    l.PosY = (H - l.picture.height()) / 2;
    l.Width = l.picture.width();
    l.Height = l.picture.height();
    return true;
}

} // namespace mtv::cli
