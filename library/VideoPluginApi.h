#pragma once
// The table of calls between the program and its video plugin (the FFmpeg
// decoder, loaded on first use so that start-up does not map FFmpeg and the
// hundred libraries it pulls in). Both sides build it from the same header,
// so its layout and the layout of the types it passes agree; the plugin is
// built with its own copy of our namespace, and the program checks the version
// and the sizes before it uses a plugin.

#include "library/VideoFile.h"

#include <cstddef>

namespace mtv {

// What the plugin borrows from the program: the language texts and the activity log live here.
struct VideoPluginHost {
    QString (*iact)(int n);
    void (*logActivity)(const QString &text);
    qint64 (*round64)(double x);
};

struct VideoPluginApi {
    int version;
    size_t apiSize, streamInfoSize, videoInfoSize; // checked against the program's own
    void *(*newDecoder)();
    void (*deleteDecoder)(void *decoder);
    bool (*open)(void *decoder, const QString &path);
    void (*close)(void *decoder);
    bool (*isOpen)(const void *decoder);
    QString (*fileName)(const void *decoder);
    QString (*lastError)(const void *decoder);
    int (*streamCount)(const void *decoder);
    VideoStreamInfo (*stream)(const void *decoder, int index);
    int (*videoStreamCount)(const void *decoder);
    int (*firstVideoStream)(const void *decoder);
    qint64 (*fileDurationUs)(const void *decoder);
    bool (*seek)(void *decoder, qint64 targetUs, int flags);
    bool (*decodeUntil)(void *decoder, qint64 targetUs, QImage *frame);
    QString (*formatVideoTime)(qint64 microseconds);
    qint32 (*videoFrameCount)(qint64 fileDurationUs, qint64 streamDurationUs, int rateNum, int rateDen);
    VideoInfo (*readVideoInfo)(void *decoder, const QString &path, const VideoLog &log);
    bool (*grabVideoFrame)(void *decoder, float p, qint32 durationUs, QImage *frame, const VideoLog &log);
    std::function<QImage(double)> (*makeVideoFrameSource)(const QString &path, qint32 durationUs,
                                                          VideoLog log);
};

constexpr int VideoPluginApiVersion = 1;

// The plugin's one exported function (extern "C", by this name): given a VideoPluginHost, the
// plugin's VideoPluginApi.
using VideoPluginEntry = const void *(*)(const void *host);
constexpr const char *VideoPluginEntryName = "mtv_video_plugin";

} // namespace mtv
