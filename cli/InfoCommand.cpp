// `info`: one JSON object per file and line (JSON Lines), so a folder's worth
// of details can be piped into other tools.

#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "common/ExifReader.h"
#include "common/ImportPolicy.h"
#include "library/LibraryState.h"
#include "library/PictureDetails.h"
#include "library/VideoFile.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace mtv::cli {

namespace {

// The modification time with the local offset, so the line means the same anywhere.
QString ModifiedIso(const QFileInfo &info)
{
    const QDateTime local = info.lastModified();
    return IsoDateTime(local.toOffsetFromUtc(local.offsetFromUtc()));
}

// The details of one file; false with *error when it cannot be examined at all.
bool Describe(const QString &path, QJsonObject *o, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, probe.errorString());
        return false;
    }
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
    o->insert(QStringLiteral("path"), info.absoluteFilePath());
    o->insert(QStringLiteral("kind"), kind);
    o->insert(QStringLiteral("width"), size.width());
    o->insert(QStringLiteral("height"), size.height());
    o->insert(QStringLiteral("date"), FileDateText(path));
    o->insert(QStringLiteral("modified"), ModifiedIso(info));
    if (kind == QLatin1String("picture")) {
        const QDateTime taken = ReadExif(path, ExifPart::CaptureDate).taken;
        if (taken.isValid())
            o->insert(QStringLiteral("taken"), IsoDateTime(taken));
    }
    o->insert(QStringLiteral("damaged"), damaged);
    if (!problem.isEmpty())
        o->insert(QStringLiteral("error"), problem);
    if (isVideo) {
        o->insert(QStringLiteral("duration_us"), video.durationUs);
        o->insert(QStringLiteral("frame_rate"), video.frameRate);
        o->insert(QStringLiteral("frame_count"), video.frameCount);
        o->insert(QStringLiteral("usable"), video.usable);
    }
    return true;
}

} // namespace

int InfoCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints one JSON object per file and line: path, kind (picture, video, unsupported), "
                       "width, height, date, modified (ISO 8601), taken (the EXIF capture date, ISO 8601, "
                       "when the picture has one), damaged, error; for a video also duration_us, "
                       "frame_rate, frame_count and usable. A file that cannot be examined gets a line "
                       "on stderr instead, and the exit status 1.\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Picture or video files."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(args))
        return UsageError(parser.errorText(), QStringLiteral("info"));
    if (parser.isSet(help)) {
        PrintHelp(parser, QStringLiteral("info"));
        return ExitOk;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(QStringLiteral("info needs at least one file"), QStringLiteral("info"));
    int code = ExitOk;
    for (const QString &path : files) {
        QJsonObject o;
        QString error;
        if (!Describe(path, &o, &error)) {
            code = Fail(error);
            continue;
        }
        std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
        // Each line goes out whole, so a reader of the pipe can start at once.
        std::fflush(stdout);
    }
    return code;
}

} // namespace mtv::cli
