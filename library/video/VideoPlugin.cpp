// The video plugin: library/VideoFile.cpp built into a module of its own,
// with its own copy of our namespace (so nothing here clashes with the
// program's forwarding versions of the same calls), plus the entry point that
// hands the program its table. The few program calls the video code makes
// (language texts, the activity log, rounding) are borrowed from the host.

#include "common/Functions.h"
#include "library/VideoPluginApi.h"
#include "settings/LanguageIO.h"

namespace mtv {

namespace {

const VideoPluginHost *Host = nullptr;

VideoDecoder *Decoder(void *d)
{
    return static_cast<VideoDecoder *>(d);
}

const VideoDecoder *Decoder(const void *d)
{
    return static_cast<const VideoDecoder *>(d);
}

const VideoPluginApi Api = {
    VideoPluginApiVersion,
    sizeof(VideoPluginApi),
    sizeof(VideoStreamInfo),
    sizeof(VideoInfo),
    []() -> void * { return new VideoDecoder; },
    [](void *d) { delete Decoder(d); },
    [](void *d, const QString &path) { return Decoder(d)->open(path); },
    [](void *d) { Decoder(d)->close(); },
    [](const void *d) { return Decoder(d)->isOpen(); },
    [](const void *d) { return Decoder(d)->fileName(); },
    [](const void *d) { return Decoder(d)->lastError(); },
    [](const void *d) { return Decoder(d)->streamCount(); },
    [](const void *d, int i) { return Decoder(d)->stream(i); },
    [](const void *d) { return Decoder(d)->videoStreamCount(); },
    [](const void *d) { return Decoder(d)->firstVideoStream(); },
    [](const void *d) { return Decoder(d)->fileDurationUs(); },
    [](void *d, qint64 t, int flags) { return Decoder(d)->seek(t, flags); },
    [](void *d, qint64 t, QImage *frame) { return Decoder(d)->decodeUntil(t, frame); },
    FormatVideoTime,
    VideoFrameCount,
    [](void *d, const QString &path, const VideoLog &log) { return ReadVideoInfo(*Decoder(d), path, log); },
    [](void *d, float p, qint32 duration, QImage *frame, const VideoLog &log) {
        return GrabVideoFrame(*Decoder(d), p, duration, frame, log);
    },
    MakeVideoFrameSource,
};

} // namespace

QString iact(int n)
{
    return Host ? Host->iact(n) : QString();
}

void LogActivity(const QString &text)
{
    if (Host)
        Host->logActivity(text);
}

qint64 Round64(double x)
{
    return Host->round64(x);
}

} // namespace mtv

extern "C" Q_DECL_EXPORT const void *mtv_video_plugin(const void *host)
{
    mtv::Host = static_cast<const mtv::VideoPluginHost *>(host);
    return &mtv::Api;
}
