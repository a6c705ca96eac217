// `create`: one collage (or numbered variants) written to a file, from a saved
// project, from photos and a shape given on the command line, or from a
// project with some of its values replaced by options; its plan on request.
// `render`: a saved plan drawn again around the same design.

#include "cli/CliDesign.h"
#include "cli/CliOutput.h"
#include "cli/CliPaths.h"
#include "cli/CliProject.h"
#include "cli/Commands.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/CollagePlan.h"
#include "engine/MosaicCollage.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"
#include "layout/PageState.h"
#include "layout/Placement.h"
#include "library/LibraryFiles.h"
#include "library/LibraryState.h"
#include "library/VideoFile.h"
#include "output/CollageWriters.h"
#include "output/OutputFormats.h"
#include "settings/LanguageIO.h"
#include "shapes/SavedShapes.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace mtv::cli {

namespace {

// What the command line asks for, checked for form but not yet against files.
struct CreateRequest {
    // Paths as given. ReadRequest replaces project, library, video and settings with usable paths,
    // and replaces shape only when such a file exists.
    QString project, library, video, out, shape, savePlan, settings;
    // The --photos values followed by the positional files, in command-line order.
    QStringList photos;
    // Unset means RunCreate draws a random first seed.
    std::optional<quint64> seed;
    int threads = 0;
    std::optional<int> quality;
    // Ranges 0..10. WriteCollage multiplies it by 10, so 8 is written as 80.
    int jpegQuality = 8; // the Save page's initial value
    std::optional<int> amount;
    std::optional<CollageFormat> format;
    bool yes = false;
    // Numbered outputs are made only when this is above 1.
    int variants = 1;
    // Values that replace the project's (or the defaults').
    std::optional<int> paper, frame, effect, shadow, shadowDepth, rimThickness, resizeFilter;
    std::optional<bool> landscape, randomSelection, followShape, varyHue, faces;
    std::optional<BackgroundFill> fill;
    std::optional<BackgroundChoice> background;
    bool artwork = false;
    bool mosaic = false;               // --kind mosaic
    std::optional<int> gap, cropLimit; // mosaic: tenths of a percent, percent
};

const QStringList &FillNames()
{
    // In the order of BackgroundFill.
    static const QStringList names = {"tiles", "full", "stretch"};
    return names;
}

const QStringList &FormatNames()
{
    // In the order of CollageFormat.
    static const QStringList names = {"jpeg", "png", "bmp", "tiff"};
    return names;
}

QString OnOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Every option with its default as a collage without project (or settings file) gets it.
struct Options {
    // Declared first so it is initialised before the options below, whose help texts show its
    // defaults.
    const TCollageOptions d = DefaultCliOptions();
    QCommandLineOption project{"project", "Start from a saved project; the options below replace its values.",
                               "FILE"};
    QCommandLineOption library{"library", "Take the photos of a saved library (.lst).", "FILE"};
    QCommandLineOption photos{"photos",
                              "Take the photos of a folder (as Add folder reads it) or picture files; "
                              "may be repeated, and further files may follow the options. A file that "
                              "cannot be read is left out with a warning.",
                              "DIR|FILE"};
    QCommandLineOption video{"video", "Take the photos of a shape collage from frames of this video.",
                             "FILE"};
    QCommandLineOption out{
        "out",
        "Write the collage here; the extension (or --format) picks JPEG, PNG, BMP or TIFF. "
        "'-' writes it to standard output (needs --format).",
        "FILE"};
    QCommandLineOption format{"format", "The file format: " + FormatNames().join(QLatin1Char('|')) + ".",
                              "NAME"};
    QCommandLineOption savePlan{"save-plan",
                                "Also write the plan of the shape collage (where every photo went) as JSON; "
                                "'montavigo-cli render' draws it again. With --variants, PLAN-1 ... PLAN-N.",
                                "PLAN"};
    QCommandLineOption settings{
        "settings",
        "Take the collage settings (quality, photo order, follow shape, fill, hue, resample "
        "quality, frame thickness, shadow) from this settings file of the window; the options given still "
        "replace them. Without it the defaults below are used.",
        "FILE"};
    // Takes no value; ReadRequest turns it into the window's settings path.
    QCommandLineOption windowSettings{"use-window-settings",
                                      "As --settings with the window's own settings file."};
    QCommandLineOption shape{"shape",
                             "A shape by name (" + QStringLiteral("heart, star, circle, ...") +
                                 ") or any picture drawn black on white (default: heart).",
                             "NAME|FILE"};
    QCommandLineOption paper{"paper",
                             QStringLiteral("Paper: %1 (default: %2).")
                                 .arg(PaperNames().join(QLatin1Char('|')), PaperNames().value(d.paperSize)),
                             "NAME"};
    QCommandLineOption portrait{"portrait", "Portrait page."};
    QCommandLineOption landscape{"landscape", "Landscape page (the default)."};
    QCommandLineOption background{"background", "Background picture, or a plain colour (default: #FFFFFF).",
                                  "FILE|#RRGGBB"};
    QCommandLineOption fill{"fill",
                            QStringLiteral("How a background picture fills the page: %1 (default: %2).")
                                .arg(FillNames().join(QLatin1Char('|')), FillNames().value(int(d.fill))),
                            "NAME"};
    QCommandLineOption frame{"frame",
                             QStringLiteral("Frame around each photo: %1 (default: %2).")
                                 .arg(FrameNames().join(QLatin1Char('|')), FrameNames().value(d.frame)),
                             "NAME"};
    QCommandLineOption rimThickness{
        "rim-thickness", QStringLiteral("Frame thickness, 1..10 (default: %1).").arg(d.rimThickness), "N"};
    QCommandLineOption effect{
        "effect",
        QStringLiteral("Colour effect: %1 (default: %2).")
            .arg(OfferedEffectNames().join(QLatin1Char('|')), EffectNames().value(d.effect)),
        "NAME"};
    QCommandLineOption varyHue{
        "vary-hue",
        QStringLiteral("Change the hue of each photo: on|off (default: %1).").arg(OnOff(d.varyHue)),
        "on|off"};
    QCommandLineOption shadow{"shadow",
                              QStringLiteral("Darkness of the photos' shadow, 0 (none) to 100 (default: %1).")
                                  .arg(d.shadeIntensity),
                              "N"};
    QCommandLineOption shadowDepth{
        "shadow-depth", QStringLiteral("Depth of the photos' shadow, 0..10 (default: %1).").arg(d.shadeDepth),
        "N"};
    QCommandLineOption randomSelection{
        "random-selection",
        QStringLiteral("Pick the photos in random order; off takes them in the order given: on|off "
                       "(default: %1).")
            .arg(OnOff(d.randomSelection)),
        "on|off"};
    QCommandLineOption followShape{
        "follow-shape",
        QStringLiteral("Turn the photos on the shape's outline along it: on|off (default: %1).")
            .arg(OnOff(d.followShape)),
        "on|off"};
    QCommandLineOption resizeFilter{
        "resize-filter",
        QStringLiteral("Resample quality of the photos, 0..7 (default: %1).").arg(d.resizeFilter), "N"};
    QCommandLineOption artwork{"artwork", "Make the artwork collage of the project (needs --project)."};
    QCommandLineOption seed{"seed",
                            "Seed of the random placement; the same seed gives the same collage (default: a "
                            "random seed).",
                            "N"};
    QCommandLineOption threads{"threads", "Threads preparing photos (default: 0, one per core).", "N"};
    // The default shown comes from a fresh profile, not from any settings file.
    QCommandLineOption quality{
        "quality",
        QStringLiteral("Print quality 1..5: 96 dpi times N (default: %1).").arg(DefaultCliQuality()), "N"};
    QCommandLineOption jpegQuality{"jpeg-quality", "JPEG quality 0..10 (default: 8).", "N"};
    QCommandLineOption amount{"amount", "Number of photos in a shape collage (default: all).", "N"};
    QCommandLineOption yes{"yes", "Take photos running past the page's edges without the warning."};
    QCommandLineOption strict{
        "strict", "Make every warning an error: a photo left out, photos running past the edges."};
    QCommandLineOption variants{"variants", "Write OUT-1 ... OUT-N with the seeds S, S+1, ...", "N"};
    QCommandLineOption quiet{{"q", "quiet"}, "Print nothing but errors."};
    QCommandLineOption progress{"progress", "Show the progress line even when stderr is no terminal."};
    QCommandLineOption kind{
        "kind",
        "Kind of collage: shape (photos scattered over the shape) or mosaic (every photo "
        "whole, side by side: on the page, or in the --shape when one is given). Default: shape.",
        "NAME"};
    QCommandLineOption gap{"gap",
                           "Mosaic: space between the photos and around them, 0 to 5 percent of the page's "
                           "shorter side (default 0.5).",
                           "PERCENT"};
    QCommandLineOption cropLimit{"crop-limit",
                                 "Mosaic: share of a photo's width or height that may be cut off so that the "
                                 "photos fill the page, 0 to 25 percent (default 10).",
                                 "PERCENT"};
    QCommandLineOption faces{
        "faces",
        QStringLiteral("Keep faces visible: no face under a later photo or cut by the page's edge, people "
                       "upright: on|off (default: %1).")
            .arg(OnOff(d.keepFaces)),
        "on|off"};
};

// The range is inclusive. Text that is not a whole number, such as "3.5" or "ten", fails through
// ok.
bool Number(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= low && *value <= high;
}

QString BadNumber(const QCommandLineOption &option, const QString &text, qint64 low, qint64 high)
{
    // The upper bound is left out when it is the qint64 maximum, so --seed reads "a whole number
    // from 0" while --quality reads "from 1 to 5".
    return QStringLiteral("bad value for --%1: %2 (a whole number from %3%4)")
        .arg(option.names().constLast(), text)
        .arg(low)
        .arg(high == std::numeric_limits<qint64>::max() ? QString() : QStringLiteral(" to %1").arg(high));
}

// A file the command line names must be there: its absence is a mistake in the command, not a failure of the
// work.
QString MissingFile(const QString &given, QString *usable)
{
    *usable = UsablePath(given);
    // An empty name is no error, so optional files pass. The test uses the usable path, so an
    // undecodable name found by its bytes counts as present. *usable is set in every case.
    return given.isEmpty() || QFileInfo::exists(*usable) ? QString()
                                                         : QStringLiteral("%1: no such file").arg(given);
}

// Reads the options into r; an empty string when they are fine, else the reason.
QString ReadRequest(const QCommandLineParser &p, const Options &o, CreateRequest *r)
{
    r->out = p.value(o.out);
    r->savePlan = p.value(o.savePlan);
    r->shape = p.value(o.shape);
    r->photos = p.values(o.photos) + p.positionalArguments();
    r->yes = p.isSet(o.yes);
    r->artwork = p.isSet(o.artwork);

    struct NumberOption {
        const QCommandLineOption &option;
        qint64 low, high;
        std::function<void(qint64)> store;
    };
    // Pairs each option with its inclusive range and its destination. Unset options keep their
    // defaults, and the first bad value ends reading with its message.
    const NumberOption numbers[] = {
        {o.seed, 0, std::numeric_limits<qint64>::max(), [r](qint64 n) { r->seed = quint64(n); }},
        {o.threads, 0, 256, [r](qint64 n) { r->threads = int(n); }},
        {o.quality, 1, 5, [r](qint64 n) { r->quality = int(n); }},
        {o.jpegQuality, 0, 10, [r](qint64 n) { r->jpegQuality = int(n); }},
        {o.amount, 1, 1000000, [r](qint64 n) { r->amount = int(n); }},
        {o.variants, 1, 10000, [r](qint64 n) { r->variants = int(n); }},
        {o.shadow, 0, 100, [r](qint64 n) { r->shadow = int(n); }},
        {o.shadowDepth, 0, 10, [r](qint64 n) { r->shadowDepth = int(n); }},
        {o.rimThickness, 1, 10, [r](qint64 n) { r->rimThickness = int(n); }},
        {o.resizeFilter, 0, 7, [r](qint64 n) { r->resizeFilter = int(n); }},
        {o.cropLimit, 0, 25, [r](qint64 n) { r->cropLimit = int(n); }},
    };
    for (const NumberOption &n : numbers) {
        if (!p.isSet(n.option))
            continue;
        qint64 value = 0;
        const QString text = p.value(n.option);
        if (!Number(text, n.low, n.high, &value))
            return BadNumber(n.option, text, n.low, n.high);
        n.store(value);
    }

    struct NameOption {
        const QCommandLineOption &option;
        const QStringList &names;   // the names offered
        const QStringList &indexed; // the names by value
        std::function<void(int)> store;
        const char *what;
    };
    const QStringList effects = OfferedEffectNames();
    // A name is checked against the offered list but stored as its index in the full list. Effect
    // names missing from the offer are refused, while the stored number still matches EffectNames.
    const NameOption named[] = {
        {o.paper, PaperNames(), PaperNames(), [r](int i) { r->paper = i; }, "paper"},
        {o.frame, FrameNames(), FrameNames(), [r](int i) { r->frame = i; }, "frame"},
        {o.effect, effects, EffectNames(), [r](int i) { r->effect = i; }, "effect"},
        {o.fill, FillNames(), FillNames(), [r](int i) { r->fill = BackgroundFill(i); }, "fill"},
        {o.format, FormatNames(), FormatNames(), [r](int i) { r->format = CollageFormat(i); }, "format"},
    };
    for (const NameOption &n : named) {
        if (!p.isSet(n.option))
            continue;
        if (IndexOfName(n.names, p.value(n.option)) < 0)
            return QStringLiteral("no %1 named \"%2\"; the %1 names are: %3")
                .arg(QLatin1String(n.what), p.value(n.option), n.names.join(QStringLiteral(", ")));
        n.store(IndexOfName(n.indexed, p.value(n.option)));
    }

    const std::pair<const QCommandLineOption &, std::optional<bool> *> switches[] = {
        {o.varyHue, &r->varyHue},
        {o.randomSelection, &r->randomSelection},
        {o.followShape, &r->followShape},
        {o.faces, &r->faces}};
    for (const auto &[option, store] : switches) {
        if (!p.isSet(option))
            continue;
        // on and off are accepted in any case, so "ON" and "Off" both work.
        const QString value = p.value(option).toLower();
        if (value != QLatin1String("on") && value != QLatin1String("off"))
            return QStringLiteral("bad value for --%1: %2 (on or off)")
                .arg(option.names().constLast(), p.value(option));
        *store = value == QLatin1String("on");
    }

    if (p.isSet(o.kind)) {
        const QString kind = p.value(o.kind);
        // The kind is compared exactly, unlike the switches, so "Mosaic" is refused.
        if (kind != QLatin1String("shape") && kind != QLatin1String("mosaic"))
            return QStringLiteral("no kind named \"%1\"; the kinds are: shape, mosaic").arg(kind);
        r->mosaic = kind == QLatin1String("mosaic");
    }
    if (p.isSet(o.gap)) {
        bool ok = false;
        const double percent = p.value(o.gap).toDouble(&ok);
        // The negated test also refuses NaN, which compares false both ways.
        if (!ok || !(percent >= 0 && percent <= 5))
            return QStringLiteral("bad value for --gap: %1 (a number from 0 to 5)").arg(p.value(o.gap));
        // Stored in tenths of a percent: 0.5 becomes 5 and 2.5 becomes 25.
        r->gap = Round(percent * 10);
    }
    // The mosaic options need --kind mosaic on the command line itself, even when the project
    // already makes a mosaic.
    if (!r->mosaic && (p.isSet(o.gap) || p.isSet(o.cropLimit)))
        return QStringLiteral("--%1 is an option of the mosaic: give --kind mosaic")
            .arg(p.isSet(o.gap) ? QStringLiteral("gap") : QStringLiteral("crop-limit"));
    if (r->mosaic && p.isSet(o.artwork))
        return QStringLiteral("--kind and --artwork cannot be used together");
    if (r->mosaic && !p.value(o.video).isEmpty())
        return QStringLiteral("--video makes a shape collage; a mosaic takes picture files");
    if (p.isSet(o.portrait) && p.isSet(o.landscape))
        return QStringLiteral("--portrait and --landscape cannot be used together");
    // Left unset when neither is given, so the design's orientation stays.
    if (p.isSet(o.portrait) || p.isSet(o.landscape))
        r->landscape = p.isSet(o.landscape);
    if (p.isSet(o.quiet) && p.isSet(o.progress))
        return QStringLiteral("--quiet and --progress cannot be used together");
    if (p.isSet(o.settings) && p.isSet(o.windowSettings))
        return QStringLiteral("--settings and --use-window-settings cannot be used together");
    if (!p.value(o.library).isEmpty() && !r->photos.isEmpty())
        return QStringLiteral("--library and --photos cannot be used together");
    if (!p.value(o.video).isEmpty() && !r->photos.isEmpty())
        return QStringLiteral("--video and --photos cannot be used together");
    if (r->artwork && p.value(o.project).isEmpty())
        return QStringLiteral("--artwork makes the artwork collage of a project: give --project");
    if (r->artwork && !p.value(o.video).isEmpty())
        return QStringLiteral("--artwork takes no video frames");
    // Output checks come after the combination checks, so a conflicting command reports the
    // conflict first.
    if (r->out.isEmpty())
        return QStringLiteral("create needs --out");
    if (r->out == QLatin1String("-") && !r->format)
        return QStringLiteral("--out - needs --format");
    if (r->out == QLatin1String("-") && r->variants > 1)
        return QStringLiteral("--variants writes numbered files: give --out a file name");
    if (r->savePlan == QLatin1String("-"))
        return QStringLiteral("--save-plan needs a file name");
    if (!r->savePlan.isEmpty() && r->artwork)
        return QStringLiteral(
            "--save-plan saves the plan of a shape collage; an artwork collage is drawn from its "
            "design");
    // --artwork alone is enough, since the artwork collage draws the project's own layers.
    if (p.value(o.library).isEmpty() && r->photos.isEmpty() && p.value(o.video).isEmpty() && !r->artwork)
        return QStringLiteral("create needs --photos, --library or --video");
    // Named files must be there; a name that is no UTF-8 is used by its bytes.
    const std::pair<const QCommandLineOption &, QString *> files[] = {
        {o.project, &r->project}, {o.library, &r->library}, {o.video, &r->video}, {o.settings, &r->settings}};
    // Each named file is replaced here by its usable path, so later code opens undecodable names
    // through their descriptors.
    for (const auto &[option, store] : files)
        if (const QString why = MissingFile(p.value(option), store); !why.isEmpty())
            return why;
    // Set after the file checks, so the window's settings path is not tested for existence here.
    if (p.isSet(o.windowSettings))
        r->settings = SettingsFilePath(Folders::FromSystem(QCoreApplication::applicationDirPath()));
    // A shape that is no file stays as typed, so FindShape can match it as a shape name.
    if (!r->shape.isEmpty() && QFileInfo::exists(UsablePath(r->shape)))
        r->shape = UsablePath(r->shape);
    if (p.isSet(o.background)) {
        QString why;
        // The background is resolved from the usable path; on failure ResolveBackground's reason
        // is returned.
        r->background = ResolveBackground(UsablePath(p.value(o.background)), &why);
        if (!r->background)
            return why;
    }
    return QString();
}

QString NoWriterFor(const QString &path)
{
    return QStringLiteral("%1: no writer for the format \"%2\" (or give --format)")
        .arg(path, QFileInfo(path).suffix());
}

// The shape's file: the named one, or heart for a design without project.
// Empty without error when the project's own shape stays.
int FindShape(const CreateRequest &r, const Folders &folders, QString *file)
{
    // With a project and no --shape, the project's shape layer stays and *file is left empty.
    if (r.shape.isEmpty() && !r.project.isEmpty())
        return ExitOk;
    const QString wanted = r.shape.isEmpty() ? QStringLiteral("heart") : r.shape;
    const QList<ShapeChoice> choices =
        ShapeChoices(folders.DataFolder, folders.ShippedFolder + QStringLiteral("Data/"));
    QString why;
    *file = ResolveShape(wanted, choices, &why);
    if (!file->isEmpty())
        return ExitOk;
    // An empty choice list means no shapes exist at all, which counts as a failure of the install
    // (ExitFailed). Otherwise an unknown name is a usage error with ResolveShape's reason.
    if (choices.isEmpty()) {
        // An install without its shipped files: say where they were looked for.
        QStringList places{ShapesFolder(folders.DataFolder)};
        for (const QString &c : ShippedDataCandidates(folders.ProgramFolder))
            places << c + QStringLiteral("Data/Shapes/");
        return Fail(
            QStringLiteral("no shapes were found (looked in %1)").arg(places.join(QStringLiteral(", "))),
            ExitFailed);
    }
    return UsageError(why, QStringLiteral("create"));
}

// What the collage was drawn around, for its plan: the same design rebuilt by `render`.
PlanDesign PlanDesignOf(const CreateRequest &r, const QString &shapeFile, const TCollageOptions &o)
{
    // Paths are made absolute so `render` finds the same files from another working folder; empty
    // paths stay empty.
    const auto absolute = [](const QString &f) { return f.isEmpty() ? f : QFileInfo(f).absoluteFilePath(); };
    PlanDesign d;
    d.project = absolute(r.project);
    d.shape = absolute(shapeFile);
    if (r.background) {
        d.background = absolute(r.background->file);
        d.colour = r.background->colour;
    }
    d.paper = o.paperSize;
    d.landscape = o.landscape;
    return d;
}

// Applies the options that replace the design's values.
void OverrideOptions(const CreateRequest &r, TCollageOptions &o)
{
    if (r.paper)
        o.paperSize = *r.paper;
    if (r.landscape)
        o.landscape = *r.landscape;
    if (r.frame)
        o.frame = *r.frame;
    if (r.effect)
        o.effect = *r.effect;
    if (r.faces)
        o.keepFaces = *r.faces;
    if (r.shadow)
        o.shadeIntensity = *r.shadow;
    if (r.shadowDepth)
        o.shadeDepth = *r.shadowDepth;
    if (r.rimThickness)
        o.rimThickness = *r.rimThickness;
    if (r.resizeFilter)
        o.resizeFilter = *r.resizeFilter;
    if (r.randomSelection)
        o.randomSelection = *r.randomSelection;
    if (r.followShape)
        o.followShape = *r.followShape;
    if (r.varyHue)
        o.varyHue = *r.varyHue;
    if (r.fill)
        o.fill = *r.fill;
    if (r.artwork)
        o.type = CollageType::Artwork;
    // --artwork is applied just before; ReadRequest refuses both together, so only one of them
    // sets the type.
    if (r.mosaic) {
        o.type = CollageType::Mosaic;
        // A mosaic fills the page unless a shape is asked for.
        o.mosaicShape = !r.shape.isEmpty();
    }
    // Applied whatever the type, though ReadRequest accepts them only with --kind mosaic.
    if (r.gap)
        o.mosaicGap = *r.gap;
    if (r.cropLimit)
        o.cropLimit = *r.cropLimit;
    // A colour means no background picture, so noBackground is set and the colour taken. A picture
    // clears noBackground; ReadDesign has already put its file into the design.
    if (r.background) {
        o.noBackground = r.background->colour.isValid();
        if (o.noBackground)
            o.backColour = r.background->colour;
    }
}

// The design r starts from: its project, or a blank page of base's values; with a background picture
// given, that picture in place of the project's. ExitOk, or the failure's code once it is reported.
int ReadDesign(const CreateRequest &r, const TCollageOptions &base, ProjectDocument *doc)
{
    QString error;
    if (!r.project.isEmpty()) {
        if (!ReadProjectFile(r.project, doc, &error))
            return Fail(QStringLiteral("the project %1 cannot be read: %2").arg(r.project, error));
        // A nonzero code from Warning ends the command; zero lets reading go on.
        if (!doc->optionError.isEmpty())
            if (const int code =
                    Warning(QStringLiteral("the project %1: %2").arg(r.project, doc->optionError)))
                return code;
        if (!doc->pageNote.isEmpty())
            if (const int code = Warning(doc->pageNote))
                return code;
        // Missing artwork is fatal; the message names only the first missing file.
        const QStringList missing = MissingProjectArtwork(*doc);
        if (!missing.isEmpty())
            return Fail(iact(111) + QStringLiteral(" (") + missing.first() + QLatin1Char(')'));
        // A background picture replaces only the file of layer 0, keeping the rest of its record.
        if (r.background && !r.background->file.isEmpty() && !doc->layers.isEmpty())
            doc->layers[0].record.file = r.background->file;
    } else {
        // Paper and orientation are applied before BlankDesign, because it receives only these
        // options; the other overrides come later in OverrideOptions.
        TCollageOptions blank = base;
        blank.paperSize = r.paper.value_or(base.paperSize);
        blank.landscape = r.landscape.value_or(base.landscape);
        *doc = BlankDesign(blank, r.background ? r.background->file : QString());
    }
    return ExitOk;
}

// The layers of doc in page, with the shape picture of shapeFile (empty: the project's own).
int BuildPage(const ProjectDocument &doc, const QString &project, const QString &shapeFile,
              const Folders &folders, LayoutSnapshot *page)
{
    QString error;
    if (!BuildProjectSnapshot(doc, project, folders.DataFolder,
                              folders.ShippedFolder + QStringLiteral("Data/"), page, &error))
        return Fail(error);
    // An explicit shape replaces the shape layer after the project's layers were rebuilt.
    if (!shapeFile.isEmpty()) {
        const QImage shape = LoadLayerPicture(shapeFile, &error);
        if (shape.isNull() || !SetShapeLayer(*page, shape, &error))
            return Fail(QStringLiteral("the shape %1 cannot be used: %2").arg(shapeFile, error));
    }
    // A stack of at most one layer has nothing to arrange on the page.
    if (page->stack.count() <= 1)
        return Fail(
            QStringLiteral("the artwork collage would be empty: the project has no artwork or photos"));
    return ExitOk;
}

// An engine line without the window's "Warning: " or "Information: ", which the prefix of our lines replaces.
QString EngineText(QString line)
{
    // Each prefix is stripped at most once and in this order, so "Warning: Information: x" becomes
    // "x".
    for (const QLatin1String lead : {QLatin1String("Warning: "), QLatin1String("Information: ")})
        if (line.startsWith(lead))
            line.remove(0, lead.size());
    return line;
}

// The engine's lines of one collage. Reports (the placement's accuracy) show where progress
// shows, as the closing summary does; the rest wait for the outcome: the details of a failure go
// into its one line, otherwise each is a warning.
class EngineLines {
public:
    explicit EngineLines(ProgressLine &progress) : progress_(progress) {}
    LogFn log()
    {
        // The function captures this, so the EngineLines must outlive every call made through the
        // control's log.
        return [this](const QString &line) {
            // Report lines starting with iact(131) are printed at once after ending the progress
            // line, or dropped when progress is not shown. Every other line is held until the
            // outcome.
            if (line.startsWith(iact(131))) {
                if (ShowsProgress()) {
                    progress_.end();
                    Note(line);
                }
                return;
            }
            lines_ << line;
        };
    }
    // Why a collage failed: reason, and what the engine said about it in brackets.
    QString failure(const QString &reason) const
    {
        QStringList details;
        for (const QString &line : lines_) {
            QString text = EngineText(line);
            // "collage creation failed (why)": the reason says the first half already.
            if (line.startsWith(iact(130)))
                text = line.mid(iact(130).size()).trimmed();
            // A detail wholly in brackets loses them, so "(no memory)" becomes "no memory" before
            // the details are joined.
            if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
                text = text.mid(1, text.size() - 2);
            if (!text.isEmpty())
                details << text;
        }
        // For example, reason "the collage was cancelled" with details a and b gives "the collage
        // was cancelled (a; b)".
        return details.isEmpty()
                   ? reason
                   : reason + QStringLiteral(" (") + details.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    // Each line as a warning but the summary of photos left out, which Outcome names one by one.
    int warn(const CollageResult &result) const
    {
        // Stops at the first warning that returns a code, leaving the later lines unprinted.
        for (const QString &line : lines_)
            if (line != result.leftOutLine)
                if (const int code = Warning(EngineText(line)))
                    return code;
        return ExitOk;
    }

private:
    ProgressLine &progress_;
    QStringList lines_;
};

// The closing summary and the outcome of a collage: ExitOk when there is an image to write.
int Outcome(const CollageResult &result, const EngineLines &lines, int layers)
{
    // Every outcome but Completed ends in one failure message built from the held engine lines.
    switch (result.outcome) {
    case CollageOutcome::Completed:
        break;
    case CollageOutcome::Declined: // the command line never declines
    case CollageOutcome::NoPlacement:
        return Fail(lines.failure(QStringLiteral("the shape cannot hold the photos")));
    case CollageOutcome::Cancelled:
        return Fail(lines.failure(QStringLiteral("the collage was cancelled")));
    case CollageOutcome::Failed:
        return Fail(lines.failure(QStringLiteral("the collage could not be completed")));
    }
    if (result.image.isNull())
        return Fail(lines.failure(QStringLiteral("the collage has no image")));
    if (const int code = lines.warn(result))
        return code;
    // Each left-out file is named with one of two reasons, chosen by whether the file still
    // exists.
    for (const QString &file : result.badFiles) {
        const QString why = QFileInfo::exists(file) ? iact(164) : iact(165);
        if (const int code = Warning(QStringLiteral("%1 was left out: %2").arg(file, why)))
            return code;
    }
    // The low-resolution, hidden-face and closing summary notes appear only where the progress
    // line does.
    if (ShowsProgress() && !result.lowDpiFiles.isEmpty())
        Note(LowDpiLine(result.lowDpiFiles));
    if (ShowsProgress() && result.hiddenFaces > 0)
        Note(HiddenFacesLine(result.hiddenFaces, result.hiddenFaceFiles));
    if (ShowsProgress())
        Note(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(iact(16))
                 .arg(result.photos)
                 .arg(iact(17))
                 .arg(layers)
                 .arg(iact(18)));
    return ExitOk;
}

// Writes the collage to standard output: the writers seek (TIFF), a pipe does not.
int WriteToStdout(const QImage &image, CollageFormat format, int jpegQuality, int dpi)
{
    QByteArray bytes;
    // The image is written into memory first, then sent to stdout in one fwrite.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!WriteCollageRows(OutputCopy(image, dpi), &buffer, format, jpegQuality, dpi, &error))
        return Fail(QStringLiteral("the collage cannot be written: %1").arg(error));
    buffer.close();
    // A short write or a failed flush is reported with errno's text.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        return Fail(QStringLiteral("standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return ExitOk;
}

// Writes the collage to out, or to standard output for "-".
int WriteCollage(const QImage &image, const CreateRequest &r, OutputPath *out, CollageFormat format, int dpi)
{
    // A null out means standard output, as RunCreate passes for "-".
    if (!out)
        return WriteToStdout(image, format, r.jpegQuality * 10, dpi);
    QString error;
    // The error text names the temporary or descriptor path; putting the shown name in its place
    // keeps the message in the user's terms.
    if (!SaveCollageImage(image, out->writePath(), format, r.jpegQuality * 10, dpi, &error))
        return Fail(error.replace(out->writePath(), out->shown()));
    // For an undecodable name the final bytes appear only now, after a complete write; for any
    // other name this does nothing.
    if (!out->finish(&error))
        return Fail(QStringLiteral("%1: %2").arg(out->shown(), error));
    return ExitOk;
}

// The collage settings: the defaults, or a settings file asked for.
int ReadSettings(const QString &file, CliSettings *settings)
{
    // Defaults come first, so a settings file lays its keys over fresh-profile values; an empty
    // name keeps the defaults.
    settings->options = DefaultCliOptions();
    settings->quality = DefaultCliQuality();
    QString error;
    if (!file.isEmpty() && !ReadCliSettings(file, *settings, settings, &error))
        return Fail(error);
    return ExitOk;
}

int RunCreate(const CreateRequest &r)
{
    // --format wins over the extension; without it, the extension must map to a writer.
    // ReadRequest has already made sure "-" comes with --format.
    CollageFormat outFormat = r.format.value_or(CollageFormat::Jpeg);
    if (!r.format && !FormatForFileName(r.out, &outFormat))
        return UsageError(NoWriterFor(r.out), QStringLiteral("create"));

    // Where the files go is checked before any work.
    std::vector<std::unique_ptr<OutputPath>> outs, plans;
    // One OutputPath per variant, numbered only when there are several; none at all for standard
    // output.
    for (int v = 1; v <= r.variants && r.out != QLatin1String("-"); ++v)
        outs.push_back(std::make_unique<OutputPath>(r.out, r.variants > 1 ? v : 0));
    for (int v = 1; v <= r.variants && !r.savePlan.isEmpty(); ++v)
        plans.push_back(std::make_unique<OutputPath>(r.savePlan, r.variants > 1 ? v : 0));
    // Every output and plan path is checked before any photo is read, so a bad path fails at once
    // with the usage code.
    for (const auto *list : {&outs, &plans})
        for (const auto &out : *list)
            if (const QString why = OutputProblem(*out); !why.isEmpty())
                return Fail(why, ExitUsage);

    QString error;
    QStringList library;
    if (!r.photos.isEmpty()) {
        PhotoChoice choice;
        // A problem resolving the photos is a usage error. Each skipped file is a warning, which
        // can end the command under --strict.
        if (!ResolvePhotos(r.photos, &choice, &error))
            return UsageError(error, QStringLiteral("create"));
        for (const QString &line : choice.skipped)
            if (const int code = Warning(line))
                return code;
        // An empty source and a source whose files were all skipped get different messages.
        if (choice.files.isEmpty())
            return Fail(choice.skipped.isEmpty() ? QStringLiteral("no photos: %1 holds no picture")
                                                       .arg(r.photos.join(QStringLiteral(", ")))
                                                 : QStringLiteral("none of the photos can be used"));
        library = choice.files;
    }

    const Folders folders = Folders::FromSystem(QCoreApplication::applicationDirPath());
    QString shapeFile;
    // The shape is resolved before the design, so a bad --shape fails before any project file is
    // opened.
    if (const int code = FindShape(r, folders, &shapeFile); code != ExitOk)
        return code;

    CliSettings settings;
    if (const int code = ReadSettings(r.settings, &settings); code != ExitOk)
        return code;
    ProjectDocument doc;
    if (const int code = ReadDesign(r, settings.options, &doc); code != ExitOk)
        return code;

    // --library and --photos exclude each other, so the list fills library alone; its empty lines
    // are dropped.
    if (!r.library.isEmpty()) {
        if (!ReadLibraryList(r.library, &library, &error))
            return Fail(QStringLiteral("the library %1 cannot be read: %2").arg(r.library, error));
        library.removeAll(QString());
    }

    LayoutSnapshot page;
    // Layering order: settings or defaults, then the project's options, then the command-line
    // options.
    page.options = ProjectCollageOptions(doc, settings.options);
    OverrideOptions(r, page.options);
    // A whole picture given as the background fills the page as it would in the window: repeated,
    // it would show hard seams.
    if (r.background && !r.background->file.isEmpty() && !r.fill &&
        page.options.fill == BackgroundFill::Tiles && !TilesSeamlessly(LoadLayerPicture(r.background->file)))
        page.options.fill = BackgroundFill::Full;
    const bool shapeCollage = page.options.type == CollageType::Shape;
    const bool mosaic = page.options.type == CollageType::Mosaic;
    // Shape collages and mosaics need photos or a video; the artwork collage can work from the
    // project's own layers.
    if (library.isEmpty() && r.video.isEmpty() && (shapeCollage || mosaic))
        return Fail(QStringLiteral("no photos: the library %1 is empty").arg(r.library));
    if (!r.video.isEmpty() && !shapeCollage)
        return Fail(QStringLiteral("the project makes an artwork collage, which takes no video frames"));

    // The video whose frames make the photos of a shape collage: named, or the library's only entry.
    QString videoPath = r.video;
    // A library holding just one video file is taken as that video.
    if (videoPath.isEmpty() && shapeCollage && library.size() == 1 &&
        LibraryState::IsVideoFile(library.first()))
        videoPath = library.first();
    // A plan stores picture file names, so a video source and --save-plan are refused together.
    if (!videoPath.isEmpty() && !r.savePlan.isEmpty())
        return UsageError(QStringLiteral("--save-plan cannot keep video frames: a plan names picture files"),
                          QStringLiteral("create"));
    VideoInfo video;
    if (!videoPath.isEmpty()) {
        QString why;
        VideoDecoder decoder;
        // The log keeps only the last line, which becomes the reason if the video is unusable.
        video = ReadVideoInfo(decoder, videoPath, [&why](const QString &line) { why = EngineText(line); });
        if (!video.usable) {
            if (why.isEmpty())
                why = QStringLiteral("it has no frame rate or no duration below 35:47");
            return Fail(QStringLiteral("the video %1 cannot be used: %2").arg(videoPath, why));
        }
        // With no other photos, the video path becomes the library's only entry.
        if (library.isEmpty())
            library << videoPath;
    }
    if (const int code = BuildPage(doc, r.project, shapeFile, folders, &page); code != ExitOk)
        return code;

    const int quality = r.quality.value_or(settings.quality);
    // The pixel size comes from the paper at the quality's pixels per millimetre; an unknown paper
    // gives an empty size.
    const QSize paper = CollageSizeFor(page.options.paperSize, PixelsPerMmForQuality(quality));
    if (paper.isEmpty())
        return Fail(QStringLiteral("the project's paper size %1 is unknown").arg(page.options.paperSize));
    // The paper's width is the landscape width, so a portrait page swaps width and height.
    page.collageWidth = page.options.landscape ? paper.width() : paper.height();
    page.collageHeight = page.options.landscape ? paper.height() : paper.width();
    page.dpi = DpiForQuality(quality);
    // The window sets the amount to the library's size when a library is opened, and to one frame
    // in twenty when "Use this video file" is ticked.
    const int defaultAmount = video.usable ? std::max(1, video.frameCount / 20) : int(library.size());
    // A usable video of 600 frames gives 30 photos by default, and one of 10 frames gives 1;
    // without a video, every library entry is used.
    page.options.amount = r.amount.value_or(defaultAmount);

    // A random first seed is below 2^30. Variant v uses firstSeed + v - 1, so --seed 5 --variants
    // 3 uses 5, 6 and 7.
    const quint64 firstSeed = r.seed.value_or(QRandomGenerator::global()->bounded(1u << 30));
    FilePhotoSource photos;
    // Makes the past-the-edges warning appear once across all variants.
    bool edgeTold = false;
    std::shared_ptr<FaceFinder> faces; // made on first use, shared by the variants
    // The finder the collages are given, as the window's: none with faces off or without its data
    // (said once, in the first collage's lines).
    const auto faceFinder = [&faces, &page](CollageControl &control) -> std::shared_ptr<FaceFinder> {
        if (!page.options.keepFaces)
            return nullptr;
        // The finder is made once. If it is unavailable, the reason goes into the log of the
        // collage that asks first.
        if (!faces) {
            faces = std::make_shared<FaceFinder>();
            if (!faces->available())
                control.write(iact(127) + QLatin1Char(' ') + faces->unavailableReason());
        }
        return faces->available() ? faces : nullptr;
    };
    for (int v = 1; v <= r.variants; ++v) {
        // outs is empty only for standard output, where out stays null.
        OutputPath *out = outs.empty() ? nullptr : outs[size_t(v - 1)].get();
        ProgressLine progress(out ? QFileInfo(out->shown()).fileName() : QStringLiteral("collage"));
        EngineLines lines(progress);
        CollageControl control;
        control.threads = r.threads;
        control.onProgress = [&progress](int value, int maximum) { progress.show(value, maximum); };
        control.log = lines.log();
        // The design's photo layers and Fill background are cut around their faces, as the
        // design page cuts them; once, for every variant.
        if (v == 1)
            if (const std::shared_ptr<FaceFinder> finder = faceFinder(control))
                CutPageAroundFaces(page, *finder);
        CollageResult result;
        std::optional<ShapeCollagePlan> plan;
        std::optional<CollagePlan> mosaicPlan;
        if (mosaic) {
            // Each variant gets a fresh input from the same page and its own seed.
            ShapeCollageInput input = MakeShapeCollageInput(page, library, firstSeed + quint64(v - 1));
            input.faceFinder = faceFinder(control);
            LayoutCompositor layers(page);
            MosaicCollagePlan made;
            result = CreateMosaicCollage(input, layers, photos, control, &made);
            if (made.ok)
                mosaicPlan = std::move(made.collage);
        } else if (shapeCollage) {
            ShapeCollageInput input = MakeShapeCollageInput(page, library, firstSeed + quint64(v - 1));
            // No face finder is given when the photos are video frames.
            if (!video.usable)
                input.faceFinder = faceFinder(control);
            LayoutCompositor layers(page);
            VideoFrameGrabber frames;
            if (video.usable)
                frames = MakeVideoFrameSource(videoPath, video.durationUs,
                                              [&control](const QString &line) { control.write(line); });
            // Planning comes first so the fit can be judged before rendering; the same plan is
            // then drawn and, if asked, saved.
            plan = PlanShapeCollage(input, photos, control.log);
            // The window asks; a script is told once and goes on (--strict stops it, --yes takes it).
            if (plan->ok && !plan->fits && !r.yes && !edgeTold) {
                edgeTold = true;
                // The message is reshaped into the command line's form, with no final full stop
                // and a lower-case first letter.
                QString text = EngineText(iact(128));
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
                if (const int code = Warning(text.left(1).toLower() + text.mid(1)))
                    return code;
            }
            result = RenderShapeCollage(*plan, input, layers, photos, control, frames);
        } else {
            result = CreateArtworkCollage({page, QSize()}, control);
        }
        // The progress line is ended before any outcome message is printed.
        progress.end();
        if (const int code = Outcome(result, lines, page.stack.count()); code != ExitOk)
            return code;
        // A plan is saved only when one was made: a successful shape plan or a mosaic plan. The
        // artwork branch makes neither.
        if (!plans.empty() && ((plan && plan->ok) || mosaicPlan)) {
            CollagePlan &made = mosaicPlan ? *mosaicPlan : plan->collage;
            made.design = PlanDesignOf(r, shapeFile, page.options);
            OutputPath &planPath = *plans[size_t(v - 1)];
            // The plan goes to its write path and is then renamed by finish, just like the image.
            if (!WriteTextBytes(planPath.writePath(), WriteCollagePlan(made), &error) ||
                !planPath.finish(&error))
                return Fail(QStringLiteral("the plan %1 cannot be written: %2").arg(planPath.shown(), error));
        }
        // The decoded photos are of no more use after the last variant; the
        // memory they hold is better given to the file's 24-bit copy.
        if (v == r.variants)
            DecodedPhotoCache::shared().clear();
        // Each variant is written as soon as it is drawn, so a failure in a later variant leaves
        // the earlier files in place.
        if (const int code = WriteCollage(result.image, r, out, outFormat, DpiForQuality(quality));
            code != ExitOk)
            return code;
    }
    return ExitOk;
}

} // namespace

int CreateCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a collage and writes it to --out.\n\n"
                       "Without --project the design is a shape collage of the photos on a white page "
                       "(or --background) in the --shape, made with the defaults shown below: the "
                       "window's settings are read only with --settings or --use-window-settings. With "
                       "--project the options given replace the project's values.\n\n"
                       "A photo that cannot be read is left out with a warning, and so are photos "
                       "running past the page's edges; the run goes on (exit status 0) unless --strict "
                       "is given.\n\n"
                       "Example: montavigo-cli create --photos ~/Pictures/Trip --shape heart --paper A3 "
                       "--out trip.jpg\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = AddHelpOption(parser);
    const Options o;
    // render registers a subset of these same Options, so the texts and defaults are shared.
    for (const QCommandLineOption *option :
         {&o.project,         &o.library,     &o.photos,         &o.video,   &o.out,
          &o.format,          &o.settings,    &o.windowSettings, &o.shape,   &o.paper,
          &o.portrait,        &o.landscape,   &o.background,     &o.fill,    &o.frame,
          &o.rimThickness,    &o.effect,      &o.varyHue,        &o.shadow,  &o.shadowDepth,
          &o.randomSelection, &o.followShape, &o.resizeFilter,   &o.artwork, &o.seed,
          &o.threads,         &o.quality,     &o.jpegQuality,    &o.amount,  &o.yes,
          &o.strict,          &o.variants,    &o.savePlan,       &o.quiet,   &o.progress,
          &o.kind,            &o.gap,         &o.cropLimit,      &o.faces})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("More photos, as for --photos."),
                                 QStringLiteral("[FILE...]"));
    if (!parser.parse(args))
        return UsageError(parser.errorText(), QStringLiteral("create"));
    if (parser.isSet(help)) {
        PrintHelp(parser, QStringLiteral("create"));
        return ExitOk;
    }
    // Set before the request is read and run, so every message of RunCreate follows them.
    SetVerbosity(parser.isSet(o.quiet)      ? Verbosity::Quiet
                 : parser.isSet(o.progress) ? Verbosity::Progress
                                            : Verbosity::Normal);
    SetStrict(parser.isSet(o.strict));
    CreateRequest request;
    const QString wrong = ReadRequest(parser, o, &request);
    if (!wrong.isEmpty())
        return UsageError(wrong, QStringLiteral("create"));
    return RunCreate(request);
}

namespace {

// The design a plan names, as create's options would give it, over the output options of request.
CreateRequest DesignRequest(const PlanDesign &d, const CreateRequest &request)
{
    // Starting from request keeps the output settings (out, format, threads, JPEG quality); the
    // plan supplies the design.
    CreateRequest r = request;
    r.project = d.project;
    r.paper = d.paper;
    r.landscape = d.landscape;
    // A background is set only when the plan names a picture or a valid colour; otherwise the
    // design's own stays.
    if (!d.background.isEmpty() || d.colour.isValid())
        r.background = BackgroundChoice{d.background, d.colour};
    return r;
}

int RunRender(const QString &planPath, const CreateRequest &request)
{
    CollageFormat outFormat = request.format.value_or(CollageFormat::Jpeg);
    if (!request.format && !FormatForFileName(request.out, &outFormat))
        return UsageError(NoWriterFor(request.out), QStringLiteral("render"));
    // Empty for standard output; otherwise an unnumbered output, checked before the plan is read.
    std::optional<OutputPath> out;
    if (request.out != QLatin1String("-")) {
        out.emplace(request.out);
        if (const QString why = OutputProblem(*out); !why.isEmpty())
            return Fail(why, ExitUsage);
    }
    CollagePlan plan;
    QString error;
    QStringList notes;
    if (!ReadCollagePlanFile(planPath, &plan, &error, &notes))
        return Fail(QStringLiteral("the plan %1 cannot be read: %2").arg(planPath, error));
    // Each note about the plan becomes a warning prefixed with the plan's file name.
    for (const QString &note : notes)
        if (const int code = Warning(QStringLiteral("%1: %2").arg(QFileInfo(planPath).fileName(), note)))
            return code;

    const Folders folders = Folders::FromSystem(QCoreApplication::applicationDirPath());
    CliSettings settings;
    // Only defaults are used, since render reads no settings file; the plan's design supplies the
    // rest.
    if (const int code = ReadSettings(QString(), &settings); code != ExitOk)
        return code;
    const CreateRequest r = DesignRequest(plan.design, request);
    ProjectDocument doc;
    if (const int code = ReadDesign(r, settings.options, &doc); code != ExitOk)
        return code;
    LayoutSnapshot page;
    page.options = ProjectCollageOptions(doc, settings.options);
    OverrideOptions(r, page.options);
    // The plan's shape file, if any, replaces the project's shape layer, as in create.
    if (const int code = BuildPage(doc, r.project, plan.design.shape, folders, &page); code != ExitOk)
        return code;
    // The plan fixes the pixel size and dpi, so no size is computed from the paper.
    page.collageWidth = plan.width;
    page.collageHeight = plan.height;
    page.dpi = plan.dpi;
    // Entries without a file are video frames, which render cannot draw; they are counted into one
    // warning.
    const qsizetype frames = std::count_if(plan.photos.cbegin(), plan.photos.cend(),
                                           [](const PlannedPhoto &p) { return p.file.isEmpty(); });
    if (frames > 0)
        if (const int code = Warning(
                QStringLiteral("%1 video frames of the plan are left out: render takes picture files only")
                    .arg(frames)))
            return code;

    ProgressLine progress(out ? QFileInfo(out->shown()).fileName() : QStringLiteral("collage"));
    EngineLines lines(progress);
    CollageControl control;
    control.threads = r.threads;
    control.onProgress = [&progress](int value, int maximum) { progress.show(value, maximum); };
    control.log = lines.log();
    LayoutCompositor layers(page);
    FilePhotoSource photos;
    const CollageResult result = RenderCollagePlan(plan, layers, photos, control);
    progress.end();
    if (const int code = Outcome(result, lines, page.stack.count()); code != ExitOk)
        return code;
    DecodedPhotoCache::shared().clear();
    // A plan without a positive dpi is written at quality 1's dpi.
    const int dpi = plan.dpi > 0 ? plan.dpi : DpiForQuality(1);
    return WriteCollage(result.image, r, out ? &*out : nullptr, outFormat, dpi);
}

} // namespace

int RenderCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws a collage plan (written by 'create --save-plan', perhaps edited since) around "
                       "the design it names and writes it to --out.\n\n"
                       "A photo whose file has gone or cannot be read is left out with a warning; the rest "
                       "is drawn (with --strict nothing is written). Values the plan holds out of shape are "
                       "refused, naming the field.\n\n"
                       "Example: montavigo-cli render trip.json --out trip.tif\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = AddHelpOption(parser);
    const Options o;
    for (const QCommandLineOption *option :
         {&o.out, &o.format, &o.threads, &o.jpegQuality, &o.strict, &o.quiet, &o.progress})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("plan"), QStringLiteral("The plan file (JSON)."),
                                 QStringLiteral("PLAN"));
    if (!parser.parse(args))
        return UsageError(parser.errorText(), QStringLiteral("render"));
    if (parser.isSet(help)) {
        PrintHelp(parser, QStringLiteral("render"));
        return ExitOk;
    }
    // The checks run in order and keep the first problem; verbosity is set only after all of them
    // pass.
    const QStringList plans = parser.positionalArguments();
    QString wrong;
    CreateRequest request;
    QString plan;
    if (parser.isSet(o.quiet) && parser.isSet(o.progress))
        wrong = QStringLiteral("--quiet and --progress cannot be used together");
    else if (plans.size() != 1)
        wrong = QStringLiteral("render takes one plan file");
    else if (parser.value(o.out).isEmpty())
        wrong = QStringLiteral("render needs --out");
    else
        wrong = MissingFile(plans.first(), &plan);
    if (wrong.isEmpty()) {
        request.out = parser.value(o.out);
        qint64 value = 0;
        // Both numbers have a lower bound of 0; the first bad one stops the loop with its message.
        for (const auto &[option, store, high] :
             {std::tuple{&o.threads, &request.threads, qint64(256)},
              std::tuple{&o.jpegQuality, &request.jpegQuality, qint64(10)}}) {
            if (!parser.isSet(*option))
                continue;
            if (!Number(parser.value(*option), 0, high, &value)) {
                wrong = BadNumber(*option, parser.value(*option), 0, high);
                break;
            }
            *store = int(value);
        }
    }
    if (wrong.isEmpty() && parser.isSet(o.format)) {
        const int i = IndexOfName(FormatNames(), parser.value(o.format));
        if (i < 0)
            wrong = QStringLiteral("no format named \"%1\"; the format names are: %2")
                        .arg(parser.value(o.format), FormatNames().join(QStringLiteral(", ")));
        else
            request.format = CollageFormat(i);
    }
    // Standard output has no file name to take the format from.
    if (wrong.isEmpty() && request.out == QLatin1String("-") && !request.format)
        wrong = QStringLiteral("--out - needs --format");
    if (!wrong.isEmpty())
        return UsageError(wrong, QStringLiteral("render"));
    SetVerbosity(parser.isSet(o.quiet)      ? Verbosity::Quiet
                 : parser.isSet(o.progress) ? Verbosity::Progress
                                            : Verbosity::Normal);
    SetStrict(parser.isSet(o.strict));
    return RunRender(plan, request);
}

} // namespace mtv::cli
