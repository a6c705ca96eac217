// `info`: one JSON object per file and line (JSON Lines), so a folder's worth
// of details can be piped into other tools.

#include "cli/CliOutput.h"
#include "cli/CliPaths.h"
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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace mtv::cli {

namespace {

// The modification time with the local offset, so the line means the same anywhere.
QString ModifiedIso(const QFileInfo &info)
{
    // lastModified is a local time. Converting it to its own fixed offset makes IsoDateTime print
    // the "+hh:mm" suffix. For example, a change at 14:05, two hours east of UTC, prints as
    // "T14:05:00+02:00".
    const QDateTime local = info.lastModified();
    return IsoDateTime(local.toOffsetFromUtc(local.offsetFromUtc()));
}

// The date part of a time as ISO 8601, the same in every locale.
QString IsoDate(const QDateTime &when)
{
    // Only the date, from the same local time, in yyyy-mm-dd form.
    return when.date().toString(Qt::ISODate);
}

// Ok and Unreadable both produce an output line; Missing produces none. InfoCommand maps
// Unreadable to ExitFailed and Missing to ExitUsage.
enum class Described { Ok, Unreadable, Missing };

// The details of one file. Missing: nothing is there (*error says so); Unreadable: o holds why.
Described Describe(const QString &given, bool decode, QJsonObject *o, QString *error)
{
    const QString path = UsablePath(given);
    const QFileInfo info(path);
    // exists() follows links, so a dangling link fails it. isSymLink() keeps such a link from
    // being reported missing; it then fails OpenRegularFile and is printed as unreadable.
    if (!info.exists() && !info.isSymLink()) {
        *error = QStringLiteral("%1: no such file").arg(given);
        return Described::Missing;
    }
    // An unchanged name is shown as an absolute path; otherwise the name as the user typed it.
    o->insert(QStringLiteral("path"), path == given ? info.absoluteFilePath() : given);
    QFile probe;
    QString why;
    // Only a probe: the readers below are given the path, not this handle, so it is closed at
    // once.
    if (!OpenRegularFile(path, probe, &why)) {
        o->insert(QStringLiteral("kind"), QStringLiteral("unreadable"));
        o->insert(QStringLiteral("error"), why);
        return Described::Unreadable;
    }
    probe.close();

    // These defaults stand unless a reader recognises the file, so an unsupported file prints
    // width and height 0.
    QString kind = QStringLiteral("unsupported");
    QSize size(0, 0);
    std::optional<bool> damaged; // known only when the pixels are decoded
    QString problem;             // why a file is refused or how it is damaged
    VideoInfo video;
    const bool isVideo = LibraryState::IsVideoFile(path);
    if (isVideo) {
        kind = QStringLiteral("video");
        VideoDecoder decoder;
        // Each reported line replaces the last, so the final one wins. A leading "Warning: " (9
        // characters) is cut off.
        video = ReadVideoInfo(decoder, path, [&problem](const QString &line) {
            problem = line.startsWith(QLatin1String("Warning: ")) ? line.mid(9) : line;
        });
        // A video counts as undamaged only when the decoder opened and found a video stream. Its
        // size is then the shown size.
        const int stream = decoder.isOpen() ? decoder.firstVideoStream() : -1;
        if (stream >= 0) {
            const VideoStreamInfo s = decoder.stream(stream);
            size = QSize(s.shownWidth(), s.shownHeight());
            damaged = false;
        } else {
            damaged = true;
            if (problem.isEmpty())
                problem = QStringLiteral("no video stream can be decoded");
        }
    } else if (decode) {
        // Damage shows only while decoding.
        const LoadedPicture picture = ReadPicture(path);
        // None means the file is not a picture at all. A recognised but broken picture stays
        // "picture", with damaged true and the loader's error.
        if (picture.format != PictureFormat::None) {
            kind = QStringLiteral("picture");
            if (picture.fullSize.isValid())
                size = picture.fullSize;
            damaged = !picture.ok();
            problem = picture.error;
        }
    } else {
        // Headers only: damaged stays unset, so the output has no damaged key.
        const PictureCheck check = CheckPictureFile(path);
        if (check.format != PictureFormat::None) {
            kind = QStringLiteral("picture");
            if (check.size.isValid())
                size = check.size;
            problem = check.error;
        }
    }
    // Only a file no reader recognised gets here. A video is never "unsupported".
    if (kind == QLatin1String("unsupported"))
        problem =
            QStringLiteral("not a picture or video format that is read (JPEG, PNG, BMP, GIF, TIFF, ICO; "
                           "MP4, AVI, MOV)");
    o->insert(QStringLiteral("kind"), kind);
    o->insert(QStringLiteral("width"), size.width());
    o->insert(QStringLiteral("height"), size.height());
    o->insert(QStringLiteral("date"), IsoDate(info.lastModified()));
    o->insert(QStringLiteral("modified"), ModifiedIso(info));
    // ReadExif reads only JPEG, PNG and TIFF, so other pictures never get "taken".
    if (kind == QLatin1String("picture")) {
        const QDateTime taken = ReadExif(path, ExifPart::CaptureDate).taken;
        if (taken.isValid())
            o->insert(QStringLiteral("taken"), IsoDateTime(taken));
    }
    // This tests whether the optional holds a value, not the value itself, so damaged=false is
    // still written.
    if (damaged)
        o->insert(QStringLiteral("damaged"), *damaged);
    if (!problem.isEmpty())
        o->insert(QStringLiteral("error"), problem);
    // Written for every video, even when no stream decoded; the fields then keep what
    // ReadVideoInfo returned.
    if (isVideo) {
        o->insert(QStringLiteral("duration_us"), video.durationUs);
        o->insert(QStringLiteral("frame_rate"), video.frameRate);
        o->insert(QStringLiteral("frame_count"), video.frameCount);
        o->insert(QStringLiteral("usable"), video.usable);
    }
    return Described::Ok;
}

} // namespace

int InfoCommand(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints one JSON object per file and line: path, kind (picture, video, unsupported, "
                       "unreadable), width, height (from the file's header), date (yyyy-mm-dd) and modified "
                       "(ISO 8601) of the last change, taken (the EXIF capture date, ISO 8601, when the "
                       "picture has one), error (why a file is refused, unsupported or unreadable, or how it "
                       "is damaged); with --decode also damaged; for a video also damaged, duration_us, "
                       "frame_rate, frame_count and usable. A file that is not there gets a line on stderr "
                       "instead (exit status 2); an unreadable file gives the exit status 1. The other files "
                       "are still described.\n\n") +
        ExitCodeHelp());
    const QCommandLineOption help = AddHelpOption(parser);
    const QCommandLineOption decode(
        QStringLiteral("decode"), QStringLiteral("Decode every picture to find damage (slower; default: read "
                                                 "the headers only)."));
    parser.addOption(decode);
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
    // A missing file always sets ExitUsage, while Unreadable sets ExitFailed only over ExitOk, so
    // usage wins in any order. For example, [unreadable, missing] goes 1 then 2, and [missing,
    // unreadable] stays 2.
    int code = ExitOk;
    for (const QString &path : files) {
        QJsonObject o;
        QString error;
        // The flag is read again for each file; it is the same for the whole run.
        const Described described = Describe(path, parser.isSet(decode), &o, &error);
        if (described == Described::Missing) {
            code = Fail(error, ExitUsage);
            continue;
        }
        if (described == Described::Unreadable && code == ExitOk)
            code = ExitFailed;
        // Compact form holds the whole object on one line, as JSON Lines requires.
        const QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
        // Each line goes out whole, so a reader of the pipe can start at once; a full disk or a
        // closed pipe ends the run.
        if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) ||
            std::fflush(stdout) != 0)
            return Fail(
                QStringLiteral("standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Reached only when every line was written; it carries the worst status seen.
    return code;
}

} // namespace mtv::cli
