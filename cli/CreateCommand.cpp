// `create`: one collage (or numbered variants) written to a file, from a saved
// project, from photos and a shape given on the command line, or from a
// project with some of its values replaced by options; its plan on request.
// `render`: a saved plan drawn again around the same design.

#include "cli/CliDesign.h"
#include "cli/CliOutput.h"
#include "cli/CliProject.h"
#include "cli/Commands.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/CollagePlan.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"
#include "layout/PageState.h"
#include "layout/Placement.h"
#include "library/LibraryFiles.h"
#include "library/LibraryState.h"
#include "library/VideoFile.h"
#include "output/OutputFormats.h"
#include "settings/LanguageIO.h"
#include "shapes/SavedShapes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

namespace mtv::cli {

namespace {

// What the command line asks for, checked for form but not yet against files.
struct CreateRequest {
    QString project, library, video, out, shape, savePlan;
    QStringList photos;
    std::optional<quint64> seed;
    int threads = 0;
    std::optional<int> quality;
    int jpegQuality = 8; // the Save page's initial value
    std::optional<int> amount;
    bool yes = false;
    int variants = 1;
    // Page options that replace the project's (or the blank design's) values.
    std::optional<int> paper, frame, effect, shadow;
    std::optional<bool> landscape;
    std::optional<bool> faces; // --faces on|off
    std::optional<BackgroundChoice> background;
    bool artwork = false;
};

struct Options {
    QCommandLineOption project{"project", "Start from a saved project; the options below replace its values.", "FILE"};
    QCommandLineOption library{"library", "Take the photos of a saved library (.lst).", "FILE"};
    QCommandLineOption photos{"photos",
                              "Take the photos of a folder (as Add folder reads it) or picture files; "
                              "may be repeated, and further files may follow the options.",
                              "DIR|FILE"};
    QCommandLineOption video{"video", "Take the photos of a shape collage from frames of this video.", "FILE"};
    QCommandLineOption out{"out", "Write the collage here; the extension picks JPEG, PNG, BMP or TIFF.", "FILE"};
    QCommandLineOption savePlan{"save-plan",
                                "Also write the plan of the shape collage (where every photo went) as JSON; "
                                "'montavigo-cli render' draws it again. With --variants, PLAN-1 ... PLAN-N.",
                                "PLAN"};
    QCommandLineOption shape{"shape", "A shape by name (" + QStringLiteral("heart, star, circle, ...") +
                                          ") or any picture drawn black on white. Default: heart.",
                             "NAME|FILE"};
    QCommandLineOption paper{"paper", "Paper: " + PaperNames().join(QLatin1Char('|')) + ".", "NAME"};
    QCommandLineOption portrait{"portrait", "Portrait page."};
    QCommandLineOption landscape{"landscape", "Landscape page (the default)."};
    QCommandLineOption background{"background", "Background picture, or a plain colour.", "FILE|#RRGGBB"};
    QCommandLineOption frame{"frame", "Frame around each photo: " + FrameNames().join(QLatin1Char('|')) + ".",
                             "NAME"};
    QCommandLineOption effect{"effect", "Colour effect: " + EffectNames().join(QLatin1Char('|')) + ".", "NAME"};
    QCommandLineOption shadow{"shadow", "Darkness of the photos' shadow, 0 (none) to 100.", "N"};
    QCommandLineOption artwork{"artwork", "Make the artwork collage of the project (needs --project)."};
    QCommandLineOption seed{"seed", "Seed of the random placement; the same seed gives the same collage.", "N"};
    QCommandLineOption threads{"threads", "Threads preparing photos (0: one per core).", "N"};
    QCommandLineOption quality{"quality", "Print quality 1..5: 96 dpi times N.", "N"};
    QCommandLineOption jpegQuality{"jpeg-quality", "JPEG quality 0..10 (default 8).", "N"};
    QCommandLineOption amount{"amount", "Number of photos in a shape collage (default: all).", "N"};
    QCommandLineOption yes{"yes", "Go on when photos would run past the page's edges."};
    QCommandLineOption variants{"variants", "Write OUT-1 ... OUT-N with the seeds S, S+1, ...", "N"};
    QCommandLineOption quiet{{"q", "quiet"}, "Print nothing but errors."};
    QCommandLineOption progress{"progress", "Show the progress line even when stderr is no terminal."};
    QCommandLineOption faces{"faces", "Keep faces visible: on (the default) or off.", "on|off"};
};

bool Number(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= low && *value <= high;
}

QString BadNumber(const QCommandLineOption &option, const QString &text, qint64 low, qint64 high)
{
    return QStringLiteral("bad value for --%1: %2 (a whole number from %3%4)")
        .arg(option.names().constLast(), text)
        .arg(low)
        .arg(high == std::numeric_limits<qint64>::max() ? QString() : QStringLiteral(" to %1").arg(high));
}

// Reads the options into r; an empty string when they are fine, else the reason.
QString ReadRequest(const QCommandLineParser &p, const Options &o, CreateRequest *r)
{
    r->project = p.value(o.project);
    r->library = p.value(o.library);
    r->video = p.value(o.video);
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
    const NumberOption numbers[] = {
        {o.seed, 0, std::numeric_limits<qint64>::max(), [r](qint64 n) { r->seed = quint64(n); }},
        {o.threads, 0, 256, [r](qint64 n) { r->threads = int(n); }},
        {o.quality, 1, 5, [r](qint64 n) { r->quality = int(n); }},
        {o.jpegQuality, 0, 10, [r](qint64 n) { r->jpegQuality = int(n); }},
        {o.amount, 1, 1000000, [r](qint64 n) { r->amount = int(n); }},
        {o.variants, 1, 10000, [r](qint64 n) { r->variants = int(n); }},
        {o.shadow, 0, 100, [r](qint64 n) { r->shadow = int(n); }},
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
        const QStringList &names;
        std::optional<int> *store;
        const char *what;
    };
    const NameOption named[] = {{o.paper, PaperNames(), &r->paper, "paper"},
                                {o.frame, FrameNames(), &r->frame, "frame"},
                                {o.effect, EffectNames(), &r->effect, "effect"}};
    if (p.isSet(o.faces)) {
        const QString v = p.value(o.faces);
        if (v != QLatin1String("on") && v != QLatin1String("off"))
            return QStringLiteral("--faces takes on or off, not \"%1\"").arg(v);
        r->faces = v == QLatin1String("on");
    }
    for (const NameOption &n : named) {
        if (!p.isSet(n.option))
            continue;
        const int i = IndexOfName(n.names, p.value(n.option));
        if (i < 0)
            return QStringLiteral("no %1 named \"%2\"; the %1 names are: %3")
                .arg(QLatin1String(n.what), p.value(n.option), n.names.join(QStringLiteral(", ")));
        *n.store = i;
    }

    if (p.isSet(o.portrait) && p.isSet(o.landscape))
        return QStringLiteral("--portrait and --landscape cannot be used together");
    if (p.isSet(o.portrait) || p.isSet(o.landscape))
        r->landscape = p.isSet(o.landscape);
    if (p.isSet(o.quiet) && p.isSet(o.progress))
        return QStringLiteral("--quiet and --progress cannot be used together");
    if (!r->library.isEmpty() && !r->photos.isEmpty())
        return QStringLiteral("--library and --photos cannot be used together");
    if (r->artwork && r->project.isEmpty())
        return QStringLiteral("--artwork makes the artwork collage of a project: give --project");
    if (r->artwork && !r->video.isEmpty())
        return QStringLiteral("--artwork takes no video frames");
    if (r->out.isEmpty())
        return QStringLiteral("create needs --out");
    if (!r->savePlan.isEmpty() && r->artwork)
        return QStringLiteral(
            "--save-plan saves the plan of a shape collage; an artwork collage is drawn from its "
            "design");
    if (r->library.isEmpty() && r->photos.isEmpty() && r->video.isEmpty() && !r->artwork)
        return QStringLiteral("create needs --photos, --library or --video");
    if (p.isSet(o.background)) {
        QString why;
        r->background = ResolveBackground(p.value(o.background), &why);
        if (!r->background)
            return why;
    }
    return QString();
}

// OUT.jpg for one collage; OUT-1.jpg .. OUT-N.jpg for variants.
QString VariantPath(const QString &out, int variant, int variants)
{
    if (variants <= 1)
        return out;
    const QFileInfo info(out);
    const QString suffix = info.suffix();
    QString base = out.left(out.size() - (suffix.isEmpty() ? 0 : suffix.size() + 1));
    return base + QStringLiteral("-%1").arg(variant) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString NoWriterFor(const QString &path)
{
    return QStringLiteral("%1: no writer for the format \"%2\"").arg(path, QFileInfo(path).suffix());
}

// The shape's file: the named one, or heart for a design without project.
// Empty without error when the project's own shape stays.
int FindShape(const CreateRequest &r, const Folders &folders, QString *file)
{
    if (r.shape.isEmpty() && !r.project.isEmpty())
        return ExitOk;
    const QString wanted = r.shape.isEmpty() ? QStringLiteral("heart") : r.shape;
    const QList<ShapeChoice> choices = ShapeChoices(folders.DataFolder, folders.ShippedFolder + QStringLiteral("Data/"));
    QString why;
    *file = ResolveShape(wanted, choices, &why);
    if (!file->isEmpty())
        return ExitOk;
    if (choices.isEmpty()) {
        // An install without its shipped files: say where they were looked for.
        QStringList places{ShapesFolder(folders.DataFolder)};
        for (const QString &c : ShippedDataCandidates(folders.ProgramFolder))
            places << c + QStringLiteral("Data/Shapes/");
        return Fail(QStringLiteral("no shapes were found (looked in %1)").arg(places.join(QStringLiteral(", "))),
                    ExitFailed);
    }
    return UsageError(why, QStringLiteral("create"));
}

// What the collage was drawn around, for its plan: the same design rebuilt by `render`.
PlanDesign PlanDesignOf(const CreateRequest &r, const QString &shapeFile, const TCollageOptions &o)
{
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
    if (r.artwork)
        o.type = CollageType::Artwork;
    if (r.background) {
        o.noBackground = r.background->colour.isValid();
        if (o.noBackground)
            o.backColour = r.background->colour;
    }
}

// The design r starts from: its project, or a blank page; with a background picture given, that
// picture in place of the project's. ExitOk, or the failure's code once it is reported.
int ReadDesign(const CreateRequest &r, ProjectDocument *doc)
{
    QString error;
    if (!r.project.isEmpty()) {
        if (!ReadProjectFile(r.project, doc, &error))
            return Fail(QStringLiteral("the project %1 cannot be read: %2").arg(r.project, error));
        if (!doc->optionError.isEmpty())
            Warn(iact(113) + QStringLiteral(" (") + doc->optionError + QLatin1Char(')'));
        if (!doc->pageNote.isEmpty())
            Warn(doc->pageNote);
        const QStringList missing = MissingProjectArtwork(*doc);
        if (!missing.isEmpty())
            return Fail(iact(111) + QStringLiteral(" (") + missing.first() + QLatin1Char(')'));
        if (r.background && !r.background->file.isEmpty() && !doc->layers.isEmpty())
            doc->layers[0].record.file = r.background->file;
    } else {
        *doc = BlankDesign(r.paper.value_or(DefaultPaperSize), r.landscape.value_or(true),
                           r.background ? r.background->file : QString());
    }
    return ExitOk;
}

// The layers of doc in page, with the shape picture of shapeFile (empty: the project's own).
int BuildPage(const ProjectDocument &doc, const QString &project, const QString &shapeFile,
              const Folders &folders, LayoutSnapshot *page)
{
    QString error;
    if (!BuildProjectSnapshot(doc, project, folders.DataFolder, page, &error))
        return Fail(error);
    if (!shapeFile.isEmpty()) {
        const QImage shape = LoadLayerPicture(shapeFile, &error);
        if (shape.isNull() || !SetShapeLayer(*page, shape, &error))
            return Fail(QStringLiteral("the shape %1 cannot be used: %2").arg(shapeFile, error));
    }
    if (page->stack.count() <= 1)
        return Fail(iact(151) + QLatin1Char(' ') + iact(152));
    return ExitOk;
}

// The closing summary and the outcome of a collage: ExitOk when there is an image to write.
int ReportResult(const CollageResult &result, int layers)
{
    if (ShowsProgress() && !result.lowDpiFiles.isEmpty())
        Warn(LowDpiLine(result.lowDpiFiles));
    if (ShowsProgress() && result.hiddenFaces > 0)
        Warn(HiddenFacesLine(result.hiddenFaces, result.hiddenFaceFiles));
    if (ShowsProgress())
        Warn(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(iact(16))
                 .arg(result.photos)
                 .arg(iact(17))
                 .arg(layers)
                 .arg(iact(18)));
    switch (result.outcome) {
    case CollageOutcome::Completed:
        break;
    case CollageOutcome::Declined:
        return Fail(iact(128) + QStringLiteral(" (answer with --yes to go on)"));
    case CollageOutcome::NoPlacement:
        return Fail(QStringLiteral("the shape cannot hold the photos"));
    case CollageOutcome::Cancelled:
        return Fail(QStringLiteral("the collage was cancelled"));
    case CollageOutcome::Failed:
        return Fail(QStringLiteral("the collage could not be completed (see above)"));
    }
    if (result.image.isNull())
        return Fail(QStringLiteral("the collage has no image"));
    return ExitOk;
}

// Where the engine's lines go: warnings on stderr, the placement's accuracy
// (a report, like the closing summary) only where progress shows.
LogFn CliLog(ProgressLine &progress)
{
    return [&progress](const QString &line) {
        const bool report = line.startsWith(iact(131));
        if (report && !ShowsProgress())
            return;
        progress.end();
        Warn(line);
    };
}

int RunCreate(const CreateRequest &r)
{
    CollageFormat outFormat;
    if (!FormatForFileName(r.out, &outFormat))
        return UsageError(NoWriterFor(r.out), QStringLiteral("create"));

    QString error;
    QStringList library;
    if (!r.photos.isEmpty()) {
        library = ResolvePhotos(r.photos, &error);
        if (library.isEmpty())
            return UsageError(error, QStringLiteral("create"));
    }

    const Folders folders = Folders::FromSystem(QCoreApplication::applicationDirPath());
    QString shapeFile;
    if (const int code = FindShape(r, folders, &shapeFile); code != ExitOk)
        return code;

    ProjectDocument doc;
    if (const int code = ReadDesign(r, &doc); code != ExitOk)
        return code;

    if (!r.library.isEmpty()) {
        if (!ReadLibraryList(r.library, &library, &error))
            return Fail(QStringLiteral("the library %1 cannot be read: %2").arg(r.library, error));
        library.removeAll(QString());
    }

    const CliSettings settings = ReadCliSettings(SettingsFilePath(folders));
    LayoutSnapshot page;
    page.options = ProjectCollageOptions(doc, settings.options);
    OverrideOptions(r, page.options);
    // A whole picture given as the background fills the page as it would in the window: repeated,
    // it would show hard seams.
    if (r.background && !r.background->file.isEmpty() && page.options.fill == BackgroundFill::Tiles &&
        !TilesSeamlessly(LoadLayerPicture(r.background->file)))
        page.options.fill = BackgroundFill::Full;
    const bool shapeCollage = page.options.type == CollageType::Shape;
    if (library.isEmpty() && r.video.isEmpty() && shapeCollage)
        return Fail(iact(12) + QLatin1Char(' ') + iact(13));
    if (!r.video.isEmpty() && !shapeCollage)
        return Fail(QStringLiteral("the project makes an artwork collage, which takes no video frames"));

    // The video whose frames make the photos of a shape collage: named, or the library's only entry.
    QString videoPath = r.video;
    if (videoPath.isEmpty() && shapeCollage && library.size() == 1 && LibraryState::IsVideoFile(library.first()))
        videoPath = library.first();
    if (!videoPath.isEmpty() && !r.savePlan.isEmpty())
        return UsageError(QStringLiteral("--save-plan cannot keep video frames: a plan names picture files"),
                          QStringLiteral("create"));
    VideoInfo video;
    if (!videoPath.isEmpty()) {
        QString why;
        VideoDecoder decoder;
        video = ReadVideoInfo(decoder, videoPath, [&why](const QString &line) { why = line; });
        if (!video.usable) {
            if (why.isEmpty())
                why = QStringLiteral("it has no frame rate or no duration below 35:47");
            return Fail(QStringLiteral("the video %1 cannot be used: %2").arg(videoPath, why));
        }
        if (library.isEmpty())
            library << videoPath;
    }
    if (const int code = BuildPage(doc, r.project, shapeFile, folders, &page); code != ExitOk)
        return code;

    const int quality = r.quality.value_or(settings.quality);
    const QSize paper = CollageSizeFor(page.options.paperSize, PixelsPerMmForQuality(quality));
    if (paper.isEmpty())
        return Fail(QStringLiteral("the project's paper size %1 is unknown").arg(page.options.paperSize));
    page.collageWidth = page.options.landscape ? paper.width() : paper.height();
    page.collageHeight = page.options.landscape ? paper.height() : paper.width();
    page.dpi = DpiForQuality(quality);
    // The window sets the amount to the library's size when a library is opened, and to one frame
    // in twenty when "Use this video file" is ticked.
    const int defaultAmount = video.usable ? std::max(1, video.frameCount / 20) : int(library.size());
    page.options.amount = r.amount.value_or(defaultAmount);

    const quint64 firstSeed = r.seed.value_or(QRandomGenerator::global()->bounded(1u << 30));
    FilePhotoSource photos;
    std::shared_ptr<FaceFinder> faces; // made on first use, shared by the variants
    for (int v = 1; v <= r.variants; ++v) {
        const QString out = VariantPath(r.out, v, r.variants);
        ProgressLine progress(QFileInfo(out).fileName());
        CollageControl control;
        control.threads = r.threads;
        control.onProgress = [&progress](int value, int maximum) { progress.show(value, maximum); };
        control.log = CliLog(progress);
        CollageResult result;
        if (shapeCollage) {
            ShapeCollageInput input = MakeShapeCollageInput(page, library, firstSeed + quint64(v - 1));
            if (input.options.keepFaces && !video.usable) {
                if (!faces) {
                    faces = std::make_shared<FaceFinder>();
                    if (!faces->available())
                        control.write(iact(127) + QLatin1Char(' ') + faces->unavailableReason());
                }
                if (faces->available())
                    input.faceFinder = faces;
            }
            LayoutCompositor layers(page);
            VideoFrameGrabber frames;
            if (video.usable)
                frames = MakeVideoFrameSource(videoPath, video.durationUs,
                                              [&control](const QString &line) { control.write(line); });
            ShapeCollagePlan plan = PlanShapeCollage(input, photos, control.log);
            if (plan.ok && !plan.fits && !r.yes)
                result.outcome = CollageOutcome::Declined;
            else
                result = RenderShapeCollage(plan, input, layers, photos, control, frames);
            if (!r.savePlan.isEmpty() && plan.ok && result.outcome == CollageOutcome::Completed) {
                plan.collage.design = PlanDesignOf(r, shapeFile, page.options);
                const QString planPath = VariantPath(r.savePlan, v, r.variants);
                if (!WriteTextBytes(planPath, WriteCollagePlan(plan.collage), &error))
                    return Fail(QStringLiteral("the plan %1 cannot be written: %2").arg(planPath, error));
            }
        } else {
            result = CreateArtworkCollage({page, QSize()}, control);
        }
        progress.end();
        if (const int code = ReportResult(result, page.stack.count()); code != ExitOk)
            return code;
        // The decoded photos are of no more use after the last variant; the
        // memory they hold is better given to the file's 24-bit copy.
        if (v == r.variants)
            DecodedPhotoCache::shared().clear();
        if (!SaveCollageImage(result.image, out, outFormat, r.jpegQuality * 10, DpiForQuality(quality), &error))
            return Fail(error);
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
                       "(or --background) in the --shape. With --project the options given replace "
                       "the project's values.\n\n"
                       "Example: montavigo-cli create --photos ~/Pictures/Trip --shape heart --paper A3 "
                       "--out trip.jpg\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = parser.addHelpOption();
    const Options o;
    for (const QCommandLineOption *option :
         {&o.project, &o.library,  &o.photos,    &o.video,      &o.out,     &o.shape,
          &o.paper,   &o.portrait, &o.landscape, &o.background, &o.frame,   &o.effect,
          &o.shadow,  &o.artwork,  &o.seed,      &o.threads,    &o.quality, &o.jpegQuality,
          &o.amount,  &o.yes,      &o.variants,  &o.savePlan,   &o.quiet,   &o.progress, &o.faces})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("More photos, as for --photos."),
                                 QStringLiteral("[FILE...]"));
    if (!parser.parse(args))
        return UsageError(parser.errorText(), QStringLiteral("create"));
    if (parser.isSet(help)) {
        PrintHelp(parser, QStringLiteral("create"));
        return ExitOk;
    }
    SetVerbosity(parser.isSet(o.quiet)      ? Verbosity::Quiet
                 : parser.isSet(o.progress) ? Verbosity::Progress
                                            : Verbosity::Normal);
    CreateRequest request;
    const QString wrong = ReadRequest(parser, o, &request);
    if (!wrong.isEmpty())
        return UsageError(wrong, QStringLiteral("create"));
    return RunCreate(request);
}

namespace {

// The design a plan names, as create's options would give it.
CreateRequest DesignRequest(const PlanDesign &d)
{
    CreateRequest r;
    r.project = d.project;
    r.paper = d.paper;
    r.landscape = d.landscape;
    if (!d.background.isEmpty() || d.colour.isValid())
        r.background = BackgroundChoice{d.background, d.colour};
    return r;
}

int RunRender(const QString &planPath, const QString &out, int threads, int jpegQuality)
{
    CollageFormat outFormat;
    if (!FormatForFileName(out, &outFormat))
        return UsageError(NoWriterFor(out), QStringLiteral("render"));
    CollagePlan plan;
    QString error;
    QStringList notes;
    if (!ReadCollagePlanFile(planPath, &plan, &error, &notes))
        return Fail(QStringLiteral("the plan %1 cannot be read: %2").arg(planPath, error));
    for (const QString &note : notes)
        Warn(QStringLiteral("%1: %2").arg(QFileInfo(planPath).fileName(), note));

    const Folders folders = Folders::FromSystem(QCoreApplication::applicationDirPath());
    const CliSettings settings = ReadCliSettings(SettingsFilePath(folders));
    const CreateRequest r = DesignRequest(plan.design);
    ProjectDocument doc;
    if (const int code = ReadDesign(r, &doc); code != ExitOk)
        return code;
    LayoutSnapshot page;
    page.options = ProjectCollageOptions(doc, settings.options);
    OverrideOptions(r, page.options);
    if (const int code = BuildPage(doc, r.project, plan.design.shape, folders, &page); code != ExitOk)
        return code;
    page.collageWidth = plan.width;
    page.collageHeight = plan.height;
    page.dpi = plan.dpi;
    const qsizetype frames = std::count_if(plan.photos.cbegin(), plan.photos.cend(),
                                           [](const PlannedPhoto &p) { return p.file.isEmpty(); });
    if (frames > 0)
        Warn(QStringLiteral("%1 video frames of the plan are left out: render takes picture files only")
                 .arg(frames));

    ProgressLine progress(QFileInfo(out).fileName());
    CollageControl control;
    control.threads = threads;
    control.onProgress = [&progress](int value, int maximum) { progress.show(value, maximum); };
    control.log = CliLog(progress);
    LayoutCompositor layers(page);
    FilePhotoSource photos;
    const CollageResult result = RenderCollagePlan(plan, layers, photos, control);
    progress.end();
    if (const int code = ReportResult(result, page.stack.count()); code != ExitOk)
        return code;
    DecodedPhotoCache::shared().clear();
    const int dpi = plan.dpi > 0 ? plan.dpi : DpiForQuality(1);
    if (!SaveCollageImage(result.image, out, outFormat, jpegQuality * 10, dpi, &error))
        return Fail(error);
    return ExitOk;
}

} // namespace

int RenderCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws a collage plan (written by 'create --save-plan', perhaps edited since) around "
                       "the design it names and writes it to --out.\n\n"
                       "A photo whose file has gone or cannot be read is left out and named; the rest is "
                       "drawn. Values the plan holds out of shape are refused, naming the field.\n\n"
                       "Example: montavigo-cli render trip.json --out trip.tif\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = parser.addHelpOption();
    const Options o;
    for (const QCommandLineOption *option : {&o.out, &o.threads, &o.jpegQuality, &o.quiet, &o.progress})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("plan"), QStringLiteral("The plan file (JSON)."),
                                 QStringLiteral("PLAN"));
    if (!parser.parse(args))
        return UsageError(parser.errorText(), QStringLiteral("render"));
    if (parser.isSet(help)) {
        PrintHelp(parser, QStringLiteral("render"));
        return ExitOk;
    }
    if (parser.isSet(o.quiet) && parser.isSet(o.progress))
        return UsageError(QStringLiteral("--quiet and --progress cannot be used together"),
                          QStringLiteral("render"));
    SetVerbosity(parser.isSet(o.quiet)      ? Verbosity::Quiet
                 : parser.isSet(o.progress) ? Verbosity::Progress
                                            : Verbosity::Normal);
    const QStringList plans = parser.positionalArguments();
    if (plans.size() != 1)
        return UsageError(QStringLiteral("render takes one plan file"), QStringLiteral("render"));
    const QString out = parser.value(o.out);
    if (out.isEmpty())
        return UsageError(QStringLiteral("render needs --out"), QStringLiteral("render"));
    qint64 threads = 0, jpegQuality = 8;
    for (const auto &[option, value, high] : {std::tuple{&o.threads, &threads, qint64(256)},
                                              std::tuple{&o.jpegQuality, &jpegQuality, qint64(10)}}) {
        if (parser.isSet(*option) && !Number(parser.value(*option), 0, high, value))
            return UsageError(BadNumber(*option, parser.value(*option), 0, high), QStringLiteral("render"));
    }
    return RunRender(plans.first(), out, int(threads), int(jpegQuality));
}

} // namespace mtv::cli
