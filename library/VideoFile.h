#pragma once
// Video files as picture sources: one decoder over the FFmpeg libraries that
// reads a file's streams, seeks and decodes single frames into images.
//
// Video files come from the user's disk and are not trusted: only local files
// are opened (no other protocols, so a playlist cannot reach out), only the
// AVI and MP4/MOV container families are accepted, frames above a pixel cap are
// refused, and open, seek and decode each run under a deadline.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace mtv {

// Where the video functions write their log lines; empty means the activity log, which only the
// thread that owns it may use.
using VideoLog = std::function<void(const QString &line)>;

// FFmpeg's "no time stamp" value.
constexpr qint64 NoVideoTime = qint64(0x8000000000000000ULL);

struct VideoStreamInfo {
    bool isVideo = false;
    qint64 durationUs = NoVideoTime; // stream duration in microseconds
    int rateNum = 0, rateDen = 0;    // frame rate as a fraction
    int width = 0, height = 0;       // as coded, before rotation
    int rotation = 0;                // clockwise degrees to show it upright: 0, 90, 180 or 270
    // The size as shown: width and height swap for a quarter turn.
    int shownWidth() const { return rotation % 180 ? height : width; }
    int shownHeight() const { return rotation % 180 ? width : height; }
};

struct VideoInfo;

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Largest frame we decode, in pixels (8K UHD).
    static constexpr qint64 MaxFramePixels = 7680LL * 4320LL;
    // Time allowed for one open, seek or decode call.
    static constexpr int DeadlineMs = 8000;

    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString fileName() const;
    QString lastError() const;

    int streamCount() const;
    VideoStreamInfo stream(int index) const;
    int videoStreamCount() const;
    int firstVideoStream() const; // -1 when none
    qint64 fileDurationUs() const; // NoVideoTime when missing

    // flags: 0 default, 1 backward, 4 any frame (as the seek flags of FFmpeg).
    bool seek(qint64 targetUs, int flags);
    // Decodes frames of the first video stream until one's time stamp reaches
    // targetUs (at once when targetUs < 1); the frame lands in *frame (RGB888),
    // turned upright as the stream's display matrix asks (phone clips).
    bool decodeUntil(qint64 targetUs, QImage *frame);

private:
    friend VideoInfo ReadVideoInfo(VideoDecoder &, const QString &, const VideoLog &);
    friend bool GrabVideoFrame(VideoDecoder &, float, qint32, QImage *, const VideoLog &);
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct VideoInfo {
    bool usable = false;
    bool tooLong = false;   // longer than the 32-bit microsecond duration can hold
    qint32 durationUs = 0;  // 32-bit, as the duration line and the frame times use it
    qint32 frameCount = 0;
    double frameRate = 0;   // of the first video stream, as the frame count takes it
    QString durationLine;   // "Duration: mm:ss at 25.00 fps" ("" when no stream gave one)
    QString sizeLine;       // "Size in pixels: w x h", as shown (rotation applied)
};

// "mm:ss" below one hour, else "hh:mm:ss".
QString FormatVideoTime(qint64 microseconds);

// Frame count from the figures the decoder reports: from the first video
// stream's duration, or the file's when the stream has none. 0 when unknown.
qint32 VideoFrameCount(qint64 fileDurationUs, qint64 streamDurationUs, int rateNum, int rateDen);

// Opens path in decoder and analyses it; logs why a file cannot be read.
VideoInfo ReadVideoInfo(VideoDecoder &decoder, const QString &path, const VideoLog &log = {});

// Puts the frame at p x durationUs of the open video into *frame. Logs the
// outcome of a failed seek, decode or copy; *frame keeps its previous image
// when no frame could be had.
bool GrabVideoFrame(VideoDecoder &decoder, float p, qint32 durationUs, QImage *frame, const VideoLog &log = {});

// The frames of one video for a collage: source(p) is the frame at p x durationUs (p from 0 to 1).
// The decoder is opened on the first call, on the calling thread, and stays with the source; call
// it from one thread at a time. When a frame cannot be had the previous one comes again (a null
// image until one was had); a file that does not open is logged once.
std::function<QImage(double p)> MakeVideoFrameSource(const QString &path, qint32 durationUs, VideoLog log = {});

} // namespace mtv
