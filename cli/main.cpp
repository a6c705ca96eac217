// montavigo-cli: collages in batch from a saved project and a saved library,
// and the details of one file, as JSON.
//
//   montavigo-cli create --project P.xml (--library L.lst | --video FILE) --out OUT.jpg [--seed N]
//                        [--threads N] [--quality 1..5] [--jpeg-quality 0..10] [--amount N] [--yes]
//                        [--variants N]
//   montavigo-cli info FILE
//
// A shape collage takes its photos from frames of a video, as the window does with "Use this
// video file", when --video names one or when the library's only entry is a video file; the
// amount is then one frame in twenty unless --amount says otherwise.
//
// Exit code 0 on success; otherwise one line "montavigo-cli: <reason>" on
// stderr and 1 (the work failed) or 2 (the command line is wrong).

#include "cli/CliProject.h"
#include "common/Folders.h"
#include "common/ImportPolicy.h"
#include "common/Functions.h"
#include "common/MemoryTuning.h"
#include "common/TextFile.h"
#include "engine/ArtworkCollage.h"
#include "engine/CollageInput.h"
#include "engine/PhotoSource.h"
#include "engine/ShapeCollage.h"
#include "layout/PageState.h"
#include "library/LibraryFiles.h"
#include "library/LibraryState.h"
#include "library/PictureDetails.h"
#include "library/VideoFile.h"
#include "output/OutputFormats.h"
#include "settings/LanguageIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

using namespace mtv;

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char *Usage = "usage: montavigo-cli create --project P.xml (--library L.lst | --video FILE) --out OUT.jpg\n"
                    "           [--seed N] [--threads N] [--quality 1..5] [--jpeg-quality 0..10] [--amount N]\n"
                    "           [--yes] [--variants N]\n"
                    "       montavigo-cli info FILE\n";

void Err(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

int Fail(const QString &reason, int code = ExitFailed)
{
    Err(QStringLiteral("montavigo-cli: ") + reason);
    return code;
}

struct CreateArgs {
    QString project, library, video, out;
    std::optional<quint64> seed;
    int threads = 0;
    std::optional<int> quality;
    int jpegQuality = 8; // the Save page's initial value
    std::optional<int> amount;
    bool yes = false;
    int variants = 1;
};

// Reads the options after "create"; an empty string when they are fine.
QString ParseCreate(const QStringList &args, CreateArgs *a)
{
    auto number = [](const QString &text, qint64 low, qint64 high, qint64 *value) {
        bool ok = false;
        *value = text.toLongLong(&ok);
        return ok && *value >= low && *value <= high;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &opt = args[i];
        if (opt == QLatin1String("--yes")) {
            a->yes = true;
            continue;
        }
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(opt);
        const QString v = args[++i];
        qint64 n = 0;
        if (opt == QLatin1String("--project"))
            a->project = v;
        else if (opt == QLatin1String("--library"))
            a->library = v;
        else if (opt == QLatin1String("--video"))
            a->video = v;
        else if (opt == QLatin1String("--out"))
            a->out = v;
        else if (opt == QLatin1String("--seed") && number(v, 0, std::numeric_limits<qint64>::max(), &n))
            a->seed = quint64(n);
        else if (opt == QLatin1String("--threads") && number(v, 0, 256, &n))
            a->threads = int(n);
        else if (opt == QLatin1String("--quality") && number(v, 1, 5, &n))
            a->quality = int(n);
        else if (opt == QLatin1String("--jpeg-quality") && number(v, 0, 10, &n))
            a->jpegQuality = int(n);
        else if (opt == QLatin1String("--amount") && number(v, 1, 1000000, &n))
            a->amount = int(n);
        else if (opt == QLatin1String("--variants") && number(v, 1, 10000, &n))
            a->variants = int(n);
        else if (opt.startsWith(QLatin1String("--")) &&
                 QStringList({"--seed", "--threads", "--quality", "--jpeg-quality", "--amount", "--variants"})
                     .contains(opt))
            return QStringLiteral("bad value for %1: %2").arg(opt, v);
        else
            return QStringLiteral("unknown option %1").arg(opt);
    }
    if (a->project.isEmpty() || (a->library.isEmpty() && a->video.isEmpty()) || a->out.isEmpty())
        return QStringLiteral("create needs --project, --library (or --video) and --out");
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
    return base + QStringLiteral("-%1").arg(variant) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool SaveCollage(const QImage &image, const QString &path, int dpi, int jpegQuality, QString *error)
{
    CollageFormat format = CollageFormat::Jpeg;
    if (!FormatForFileName(path, &format)) {
        *error = QStringLiteral("%1: no writer for the format \"%2\"").arg(path, QFileInfo(path).suffix());
        return false;
    }
    return SaveCollageImage(image, path, format, jpegQuality * 10, dpi, error);
}

class ProgressLine {
public:
    explicit ProgressLine(QString label) : label_(std::move(label)) {}
    void show(int value, int maximum)
    {
        // The engine's steps can run past its estimate (layers above the photos); a bar stops full.
        value = std::clamp(value, 0, std::max(maximum, 0));
        const QString text = QStringLiteral("\r%1: %2 / %3").arg(label_).arg(value).arg(maximum);
        std::fputs(qPrintable(text), stderr);
        std::fflush(stderr);
        open_ = true;
    }
    void end()
    {
        if (open_)
            std::fputc('\n', stderr);
        open_ = false;
    }
    bool isOpen() const { return open_; }

private:
    QString label_;
    bool open_ = false;
};

int Create(const QStringList &args)
{
    CreateArgs a;
    const QString wrong = ParseCreate(args, &a);
    if (!wrong.isEmpty()) {
        std::fputs(Usage, stderr);
        return Fail(wrong, ExitUsage);
    }
    CollageFormat outFormat;
    if (!FormatForFileName(a.out, &outFormat))
        return Fail(QStringLiteral("%1: no writer for the format \"%2\"").arg(a.out, QFileInfo(a.out).suffix()),
                    ExitUsage);

    ProjectDocument doc;
    QString error;
    if (!ReadProjectFile(a.project, &doc, &error))
        return Fail(QStringLiteral("the project %1 cannot be read: %2").arg(a.project, error));
    if (!doc.optionError.isEmpty())
        Err(iact(113) + QStringLiteral(" (") + doc.optionError + QLatin1Char(')'));
    const QStringList missing = MissingProjectArtwork(doc);
    if (!missing.isEmpty())
        return Fail(iact(111) + QStringLiteral(" (") + missing.first() + QLatin1Char(')'));

    QStringList library;
    if (!a.library.isEmpty()) {
        if (!ReadLibraryList(a.library, &library, &error))
            return Fail(QStringLiteral("the library %1 cannot be read: %2").arg(a.library, error));
        library.removeAll(QString());
    }
    if (library.isEmpty() && a.video.isEmpty())
        return Fail(iact(12) + QLatin1Char(' ') + iact(13));

    const Folders folders = Folders::FromSystem(QCoreApplication::applicationDirPath());
    const CliSettings settings = ReadCliSettings(SettingsFilePath(folders));
    LayoutSnapshot page;
    page.options = ProjectCollageOptions(doc, settings.options);
    if (!a.video.isEmpty() && page.options.type != CollageType::Shape)
        return Fail(QStringLiteral("the project makes an artwork collage, which takes no video frames"));

    // The video whose frames make the photos of a shape collage: named, or the library's only entry.
    QString videoPath = a.video;
    if (videoPath.isEmpty() && page.options.type == CollageType::Shape && library.size() == 1 &&
        LibraryState::IsVideoFile(library.first()))
        videoPath = library.first();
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
    if (!BuildProjectSnapshot(doc, a.project, folders.DataFolder, &page, &error))
        return Fail(error);
    if (page.stack.count() <= 1)
        return Fail(iact(151) + QLatin1Char(' ') + iact(152));

    const int quality = a.quality.value_or(settings.quality);
    const QSize paper = CollageSizeFor(page.options.paperSize, PixelsPerMmForQuality(quality));
    if (paper.isEmpty())
        return Fail(QStringLiteral("the project's paper size %1 is unknown").arg(page.options.paperSize));
    page.collageWidth = page.options.landscape ? paper.width() : paper.height();
    page.collageHeight = page.options.landscape ? paper.height() : paper.width();
    page.dpi = DpiForQuality(quality);
    // The window sets the amount to the library's size when a library is opened, and to one frame
    // in twenty when "Use this video file" is ticked.
    const int defaultAmount = video.usable ? std::max(1, video.frameCount / 20) : int(library.size());
    page.options.amount = a.amount.value_or(defaultAmount);

    const quint64 firstSeed = a.seed.value_or(QRandomGenerator::global()->bounded(1u << 30));
    FilePhotoSource photos;
    for (int v = 1; v <= a.variants; ++v) {
        const QString out = VariantPath(a.out, v, a.variants);
        ProgressLine progress(QFileInfo(out).fileName());
        CollageControl control;
        control.threads = a.threads;
        control.onProgress = [&progress](int value, int maximum) { progress.show(value, maximum); };
        control.log = [&progress](const QString &line) {
            progress.end();
            Err(line);
        };
        CollageResult result;
        if (page.options.type == CollageType::Shape) {
            const ShapeCollageInput input = MakeShapeCollageInput(page, library, firstSeed + quint64(v - 1));
            LayoutCompositor layers(page);
            VideoFrameGrabber frames;
            if (video.usable)
                frames = MakeVideoFrameSource(videoPath, video.durationUs,
                                              [&control](const QString &line) { control.write(line); });
            result = CreateShapeCollage(input, layers, photos, control, [&a]() { return a.yes; }, frames);
        } else {
            result = CreateArtworkCollage({page, QSize()}, control);
        }
        progress.end();
        if (!result.lowDpiFiles.isEmpty())
            Err(LowDpiLine(result.lowDpiFiles));
        Err(QStringLiteral("%1 %2 %3 %4 %5")
                .arg(iact(16))
                .arg(result.photos)
                .arg(iact(17))
                .arg(page.stack.count())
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
        // The decoded photos are of no more use after the last variant; the
        // memory they hold is better given to the file's 24-bit copy.
        if (v == a.variants)
            DecodedPhotoCache::shared().clear();
        if (!SaveCollage(result.image, out, DpiForQuality(quality),
                         a.jpegQuality, &error))
            return Fail(error);
    }
    return 0;
}

int Info(const QStringList &args)
{
    if (args.size() != 1) {
        std::fputs(Usage, stderr);
        return Fail(QStringLiteral("info takes one file"), ExitUsage);
    }
    const QString path = args[0];
    const QFileInfo info(path);
    if (!info.exists())
        return Fail(QStringLiteral("%1: no such file").arg(path));
    if (!info.isFile())
        return Fail(QStringLiteral("%1: not a regular file").arg(path));
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(path, probe.errorString()));
    probe.close();

    QString kind = QStringLiteral("unsupported");
    QSize size(0, 0);
    bool damaged = false;
    QString problem; // why a picture is refused or how it is damaged
    VideoInfo video;
    const bool isVideo = LibraryState::IsVideoFile(path);
    if (isVideo) {
        kind = QStringLiteral("video");
        VideoDecoder decoder;
        // Why a video does not open shows as "damaged"; the line itself is not wanted on stdout.
        video = ReadVideoInfo(decoder, path, [](const QString &) {});
        const int stream = decoder.isOpen() ? decoder.firstVideoStream() : -1;
        if (stream >= 0) {
            const VideoStreamInfo s = decoder.stream(stream);
            size = QSize(s.shownWidth(), s.shownHeight());
        } else {
            damaged = true;
        }
    } else {
        // A picture in an accepted format is read whole: damage shows only while decoding.
        const LoadedPicture picture = ReadPicture(path);
        if (picture.format != PictureFormat::None) {
            kind = QStringLiteral("picture");
            if (picture.fullSize.isValid())
                size = picture.fullSize;
            damaged = !picture.ok();
            if (!picture.error.isEmpty())
                problem = picture.error;
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("path"), info.absoluteFilePath());
    o.insert(QStringLiteral("kind"), kind);
    o.insert(QStringLiteral("width"), size.width());
    o.insert(QStringLiteral("height"), size.height());
    o.insert(QStringLiteral("date"), FileDateText(path));
    o.insert(QStringLiteral("damaged"), damaged);
    if (!problem.isEmpty())
        o.insert(QStringLiteral("error"), problem);
    if (isVideo) {
        o.insert(QStringLiteral("duration_us"), video.durationUs);
        o.insert(QStringLiteral("frame_rate"), video.frameRate);
        o.insert(QStringLiteral("frame_count"), video.frameCount);
        o.insert(QStringLiteral("usable"), video.usable);
    }
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    mtv::KeepPictureBuffersForReuse();
    // Shapes are drawn from fonts, which needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fputs(Usage, stderr);
        return Fail(QStringLiteral("no command"), ExitUsage);
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("create"))
        return Create(args);
    if (command == QLatin1String("info"))
        return Info(args);
    std::fputs(Usage, stderr);
    return Fail(QStringLiteral("unknown command %1").arg(command), ExitUsage);
}
