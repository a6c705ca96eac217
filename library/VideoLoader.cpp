// The program's side of the video calls: each forwards to the video plugin,
// which is loaded on the first call (see VideoPluginApi.h). Without the plugin
// every call fails with a message that says so, as a file that cannot be
// read would.

#include "library/VideoFile.h"
#include "library/VideoPlugin.h"
#include "library/VideoPluginApi.h"

#include "common/Functions.h"
#include "common/ProgramPlugin.h"
#include "settings/LanguageIO.h"

#include <QMutex>
#include <QMutexLocker>

namespace mtv {

namespace {

// The program functions the plugin borrows, built once; the table lives as a function-local
// static, so the address handed to the plugin stays valid.
const VideoPluginHost &Host()
{
    static const VideoPluginHost host = {iact, LogActivity, Round64};
    return host;
}

ProgramPlugin &Plugin()
{
    // Made on the first call and shared by every caller. The lambda gets the plugin's entry point,
    // calls it with the host table and accepts the returned table only if its version and all
    // three struct sizes match this build, so a plugin built from another header is refused as if
    // it were absent.
    static ProgramPlugin plugin(
        VideoPluginFileName, VideoPluginEntryName,
        [](void (*entry)()) -> const void * {
            const auto *api =
                static_cast<const VideoPluginApi *>(reinterpret_cast<VideoPluginEntry>(entry)(&Host()));
            const bool fits =
                api && api->version == VideoPluginApiVersion && api->apiSize == sizeof(VideoPluginApi) &&
                api->streamInfoSize == sizeof(VideoStreamInfo) && api->videoInfoSize == sizeof(VideoInfo);
            return fits ? api : nullptr;
        },
        QStringLiteral("video support"), QStringLiteral("a video plugin"));
    return plugin;
}

// Null while the plugin is missing or refused; every call below checks it.
const VideoPluginApi *Api()
{
    return static_cast<const VideoPluginApi *>(Plugin().api());
}

void Write(const VideoLog &log, const QString &line)
{
    if (log)
        log(line);
    else
        LogActivity(line);
}

} // namespace

const QString VideoPluginFileName = QStringLiteral("libmontavigo-video.so");

// Calling Api loads the plugin when needed, so this both loads and checks; *why is filled only on
// failure and only when a pointer is given.
bool VideoPluginAvailable(QString *why)
{
    const bool ok = Api() != nullptr;
    if (!ok && why)
        *why = VideoPluginError();
    return ok;
}

QString VideoPluginError()
{
    return Plugin().error();
}

void UseVideoPluginFile(const QString &path)
{
    Plugin().useFile(path);
}

// The table is taken when the decoder is made; a decoder made without the plugin stays inert, each
// call failing or returning empty values.
struct VideoDecoder::Impl {
    const VideoPluginApi *api = nullptr;
    void *decoder = nullptr; // the plugin's decoder
};

VideoDecoder::VideoDecoder() : d(std::make_unique<Impl>())
{
    // The plugin makes its own decoder object, known here only as an opaque handle passed back on
    // each call.
    d->api = Api();
    if (d->api)
        d->decoder = d->api->newDecoder();
}

VideoDecoder::~VideoDecoder()
{
    if (d->api)
        d->api->deleteDecoder(d->decoder);
}

bool VideoDecoder::open(const QString &path)
{
    return d->api && d->api->open(d->decoder, path);
}
void VideoDecoder::close()
{
    if (d->api)
        d->api->close(d->decoder);
}
bool VideoDecoder::isOpen() const
{
    return d->api && d->api->isOpen(d->decoder);
}
QString VideoDecoder::fileName() const
{
    return d->api ? d->api->fileName(d->decoder) : QString();
}
QString VideoDecoder::lastError() const
{
    // Without the plugin the reason given is the plugin's load error, so callers can log why
    // videos cannot be read.
    return d->api ? d->api->lastError(d->decoder) : VideoPluginError();
}
int VideoDecoder::streamCount() const
{
    return d->api ? d->api->streamCount(d->decoder) : 0;
}
VideoStreamInfo VideoDecoder::stream(int index) const
{
    return d->api ? d->api->stream(d->decoder, index) : VideoStreamInfo();
}
int VideoDecoder::videoStreamCount() const
{
    return d->api ? d->api->videoStreamCount(d->decoder) : 0;
}
int VideoDecoder::firstVideoStream() const
{
    return d->api ? d->api->firstVideoStream(d->decoder) : -1;
}
qint64 VideoDecoder::fileDurationUs() const
{
    return d->api ? d->api->fileDurationUs(d->decoder) : NoVideoTime;
}
bool VideoDecoder::seek(qint64 targetUs, int flags)
{
    return d->api && d->api->seek(d->decoder, targetUs, flags);
}
bool VideoDecoder::decodeUntil(qint64 targetUs, QImage *frame)
{
    return d->api && d->api->decodeUntil(d->decoder, targetUs, frame);
}

QString FormatVideoTime(qint64 microseconds)
{
    const VideoPluginApi *api = Api();
    return api ? api->formatVideoTime(microseconds) : QString();
}

qint32 VideoFrameCount(qint64 fileDurationUs, qint64 streamDurationUs, int rateNum, int rateDen)
{
    const VideoPluginApi *api = Api();
    return api ? api->videoFrameCount(fileDurationUs, streamDurationUs, rateNum, rateDen) : 0;
}

// Reaches the plugin's decoder handle as a friend; without the plugin it logs the load error and
// returns a default VideoInfo, with usable false.
VideoInfo ReadVideoInfo(VideoDecoder &decoder, const QString &path, const VideoLog &log)
{
    if (!decoder.d->api) {
        Write(log, iact(148) + QStringLiteral(": ") + VideoPluginError());
        return {};
    }
    return decoder.d->api->readVideoInfo(decoder.d->decoder, path, log);
}

bool GrabVideoFrame(VideoDecoder &decoder, float p, qint32 durationUs, QImage *frame, const VideoLog &log)
{
    if (!decoder.d->api) {
        Write(log, iact(148) + QStringLiteral(": ") + VideoPluginError());
        return false;
    }
    return decoder.d->api->grabVideoFrame(decoder.d->decoder, p, durationUs, frame, log);
}

// The fallback function is copied by value: said is shared by every copy, so the load error is
// logged once in total, and log is captured by copy.
std::function<QImage(double)> MakeVideoFrameSource(const QString &path, qint32 durationUs, VideoLog log)
{
    const VideoPluginApi *api = Api();
    if (api)
        return api->makeVideoFrameSource(path, durationUs, std::move(log));
    // Said once, as the plugin says a file that does not open; the frames stay null.
    auto said = std::make_shared<bool>(false);
    return [said, log](double) {
        if (!*said) {
            *said = true;
            Write(log, iact(148) + QStringLiteral(": ") + VideoPluginError());
        }
        return QImage();
    };
}

} // namespace mtv
