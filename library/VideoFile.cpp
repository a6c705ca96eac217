/*
 * Decodes local video files with FFmpeg. VideoDecoder keeps the format, codec, scaler, frame and
 * packet in its Impl, and open must succeed before the stream queries, seek or decodeUntil do
 * anything. open reads the container and its stream info under the whitelists and a deadline.
 * decodeUntil builds the codec on first use, decodes up to a time, converts the frame to RGB888
 * and turns it upright. ReadVideoInfo and GrabVideoFrame build a file summary and a single-frame
 * grab on a decoder, and MakeVideoFrameSource wraps one decoder, opened on first call, in a
 * callable that repeats its last frame on failure.
 */
#include "library/VideoFile.h"

#include "common/Functions.h"
#include "settings/LanguageIO.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTransform>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace mtv {

namespace {

// Turns a negative FFmpeg return code into its text through av_strerror, using a buffer of the
// size FFmpeg sets for such messages.
QString AvError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Rescales a time stamp from a stream's time base to microseconds and keeps FFmpeg's no-time value
// as NoVideoTime; e.g. 180000 in base 1/90000 gives 2,000,000.
qint64 ToMicroseconds(qint64 t, AVRational base)
{
    if (t == AV_NOPTS_VALUE)
        return NoVideoTime;
    return av_rescale_q(t, base, AVRational{1, 1000000});
}

// Sends the line to the caller's log when one is given, else to the activity log, which only its
// owning thread may use.
void Write(const VideoLog &log, const QString &line)
{
    if (log)
        log(line);
    else
        LogActivity(line);
}

// The clockwise quarter turns a stream's display matrix asks for, in degrees.
int StreamRotation(const AVStream *s)
{
    const uint8_t *matrix = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // The matrix gives a counter-clockwise angle; players turn the other way.
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (std::isnan(ccw))
        return 0;
    // Negates to clockwise and rounds to whole quarter turns; the double modulo keeps negative
    // counts in 0..3, e.g. ccw 90 gives quarter -1, then (-1 % 4 + 4) % 4 = 3, so 270 degrees,
    // while ccw -90 gives 90.
    const long quarter = std::lround(-ccw / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

// Container families we accept; anything else (playlists, raw streams,
// images posing as videos) is refused before its streams are read.
constexpr const char *kFormatWhitelist = "avi,mov,mp4,m4a,3gp,3g2,mj2";

} // namespace

// Holds the FFmpeg objects of one open file; release frees them all and resets the stream index,
// so the decoder can be reopened or destroyed at any point.
struct VideoDecoder::Impl {
    AVFormatContext *fmt = nullptr;
    AVCodecContext *codec = nullptr;
    SwsContext *sws = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int videoStream = -1;
    QString path;
    QString error;
    QElapsedTimer clock;
    qint64 deadlineMs = 0;

    void arm() // starts the deadline of one call
    {
        // Restarting the clock gives each open, seek or decode call its own DeadlineMs rather than
        // a share of one running total.
        clock.start();
        deadlineMs = DeadlineMs;
    }
    // FFmpeg's interrupt callback: a non-zero return makes a blocking operation on the format
    // context abort. It returns 0 until arm has first started the clock, then 1 once more than
    // deadlineMs has passed.
    static int Interrupt(void *opaque)
    {
        auto *self = static_cast<Impl *>(opaque);
        return self->clock.isValid() && self->clock.elapsed() > self->deadlineMs ? 1 : 0;
    }
    void release()
    {
        // sws_freeContext takes the pointer by value, so it is nulled by hand; the other frees
        // take its address and null it themselves, which lets release run twice, as close followed
        // by the destructor does.
        sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&fmt);
        videoStream = -1;
        path.clear();
    }
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }
};

VideoDecoder::VideoDecoder() : d(std::make_unique<Impl>())
{
    // Failures reach the user through lastError(); keep the library quiet.
    static const bool quiet = [] {
        // A function-local static runs its initializer once per process, so only the first decoder
        // made sets the log level.
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);
}
VideoDecoder::~VideoDecoder() { d->release(); }

bool VideoDecoder::isOpen() const { return d->fmt != nullptr; }
QString VideoDecoder::fileName() const { return d->path; }
QString VideoDecoder::lastError() const { return d->error; }
void VideoDecoder::close() { d->release(); }

// Any file already open is dropped first, so a failed open leaves the decoder closed with
// lastError set.
bool VideoDecoder::open(const QString &path)
{
    d->release();
    d->error.clear();
    const QFileInfo fi(path);
    // Directories, missing paths and other non-regular entries are refused before FFmpeg sees
    // them.
    if (!fi.isFile())
        return d->fail(QStringLiteral("not a regular file"));

    d->fmt = avformat_alloc_context();
    if (!d->fmt)
        return d->fail(QStringLiteral("out of memory"));
    // Installed before avformat_open_input so that the deadline also covers probing the file and
    // reading its header.
    d->fmt->interrupt_callback.callback = &Impl::Interrupt;
    d->fmt->interrupt_callback.opaque = d.get();
    AVDictionary *opts = nullptr;
    // Only the file protocol and the listed container families may be opened; avformat_open_input
    // takes the entries it uses and the rest are freed after.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
    d->arm();
    // The "file:" prefix keeps a name such as "http:x.avi" a local file name.
    const QByteArray url = "file:" + QFile::encodeName(fi.absoluteFilePath());
    int rc = avformat_open_input(&d->fmt, url.constData(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        d->fmt = nullptr; // freed by avformat_open_input on failure
        return d->fail(AvError(rc));
    }
    // A fresh deadline for probing the streams, which can read far into the file.
    d->arm();
    rc = avformat_find_stream_info(d->fmt, nullptr);
    if (rc < 0) {
        // The error text is taken before release closes the context.
        const QString why = AvError(rc);
        d->release();
        return d->fail(why);
    }
    d->path = path;
    // A negative result leaves videoStream negative, so seek and decodeUntil then fail with "no
    // video is open" while the stream queries still work.
    d->videoStream = av_find_best_stream(d->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->videoStream >= 0) {
        // Keep the first video stream, as the details and the frame grab use it.
        d->videoStream = firstVideoStream();
    }
    return true;
}

int VideoDecoder::streamCount() const { return d->fmt ? int(d->fmt->nb_streams) : 0; }

VideoStreamInfo VideoDecoder::stream(int index) const
{
    VideoStreamInfo info;
    // A closed decoder or an index out of range gives the default info: not video, with no
    // duration.
    if (!d->fmt || index < 0 || index >= int(d->fmt->nb_streams))
        return info;
    const AVStream *s = d->fmt->streams[index];
    info.isVideo = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    info.durationUs = ToMicroseconds(s->duration, s->time_base);
    // The average rate is used when both its parts are positive, else the stream's r_frame_rate,
    // which may itself be 0/0; callers check rateDen.
    AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    info.rateNum = rate.num;
    info.rateDen = rate.den;
    info.width = s->codecpar->width;
    info.height = s->codecpar->height;
    if (info.isVideo)
        info.rotation = StreamRotation(s);
    return info;
}

int VideoDecoder::videoStreamCount() const
{
    int n = 0;
    for (int i = 0; i < streamCount(); ++i)
        n += stream(i).isVideo ? 1 : 0;
    return n;
}

// Scans in file order, so the lowest video stream index wins.
int VideoDecoder::firstVideoStream() const
{
    for (int i = 0; i < streamCount(); ++i)
        if (stream(i).isVideo)
            return i;
    return -1;
}

qint64 VideoDecoder::fileDurationUs() const
{
    if (!d->fmt || d->fmt->duration == AV_NOPTS_VALUE)
        return NoVideoTime;
    return d->fmt->duration; // already in microseconds
}

bool VideoDecoder::seek(qint64 targetUs, int flags)
{
    if (!d->fmt || d->videoStream < 0)
        return d->fail(QStringLiteral("no video is open"));
    const AVStream *s = d->fmt->streams[d->videoStream];
    // Converts the target to the video stream's own time base, as av_seek_frame with a stream
    // index expects; e.g. 5,000,000 us in base 1/1000 gives 5000.
    const qint64 ts = av_rescale_q(targetUs, AVRational{1, 1000000}, s->time_base);
    d->arm();
    const int rc = av_seek_frame(d->fmt, d->videoStream, ts, flags);
    if (rc < 0)
        return d->fail(AvError(rc));
    // Flushing drops frames buffered from before the seek, so decodeUntil starts at the new
    // position; before the first decode there is no codec to flush.
    if (d->codec)
        avcodec_flush_buffers(d->codec);
    return true;
}

bool VideoDecoder::decodeUntil(qint64 targetUs, QImage *out)
{
    if (!d->fmt || d->videoStream < 0)
        return d->fail(QStringLiteral("no video is open"));
    AVStream *s = d->fmt->streams[d->videoStream];
    // Checked on the container's reported size before a decoder is built, in 64 bits so width x
    // height cannot overflow; e.g. 8192 x 4320 exceeds the 7680 x 4320 cap.
    if (qint64(s->codecpar->width) * s->codecpar->height > MaxFramePixels)
        return d->fail(QStringLiteral("frames of %1 x %2 pixels are too large")
                           .arg(s->codecpar->width)
                           .arg(s->codecpar->height));
    // The codec is built on the first decode and then kept until release.
    if (!d->codec) {
        const AVCodec *dec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!dec)
            return d->fail(QStringLiteral("no decoder for this video"));
        // Kept only once open: a context that failed to open must not be flushed or fed later.
        AVCodecContext *codec = avcodec_alloc_context3(dec);
        if (!codec || avcodec_parameters_to_context(codec, s->codecpar) < 0) {
            avcodec_free_context(&codec);
            return d->fail(QStringLiteral("the decoder cannot be set up"));
        }
        codec->thread_count = 1;
        const int rc = avcodec_open2(codec, dec, nullptr);
        if (rc < 0) {
            avcodec_free_context(&codec);
            return d->fail(AvError(rc));
        }
        d->codec = codec;
        d->frame = av_frame_alloc();
        d->packet = av_packet_alloc();
    }
    // One deadline covers the whole decode loop, checked before each packet read.
    d->arm();
    bool draining = false;
    // The send/receive loop: take any frame the codec has ready; on EAGAIN feed it the next
    // packet; when reading fails send a null packet to drain the codec, and when a drained codec
    // asks for input again stop at end of file.
    for (;;) {
        int rc = avcodec_receive_frame(d->codec, d->frame);
        if (rc == 0) {
            const qint64 t = ToMicroseconds(d->frame->best_effort_timestamp, s->time_base);
            // A frame is kept when no target was given (targetUs below 1), when it has no time
            // stamp, or once its time reaches the target; earlier frames are skipped. E.g. target
            // 5,000,000 with frames at 4,960,000 and 5,000,000 keeps the second.
            if (targetUs < 1 || t == NoVideoTime || t >= targetUs)
                break;
            continue;
        }
        if (rc == AVERROR_EOF)
            return d->fail(QStringLiteral("end of file"));
        if (rc != AVERROR(EAGAIN))
            return d->fail(AvError(rc));
        if (draining)
            return d->fail(QStringLiteral("end of file"));
        if (Impl::Interrupt(d.get()))
            return d->fail(QStringLiteral("decoding took too long"));
        rc = av_read_frame(d->fmt, d->packet);
        if (rc < 0) {
            // A read error and end of file both switch to draining.
            draining = true;
            avcodec_send_packet(d->codec, nullptr);
            continue;
        }
        // Packets of other streams are dropped; each packet is unreferenced after use so the next
        // read can fill it again.
        if (d->packet->stream_index == d->videoStream)
            avcodec_send_packet(d->codec, d->packet);
        av_packet_unref(d->packet);
    }

    // The decoded frame's own size is checked again, as it can differ from the size the container
    // reported.
    const int w = d->frame->width, h = d->frame->height;
    if (w <= 0 || h <= 0 || qint64(w) * h > MaxFramePixels)
        return d->fail(QStringLiteral("the frame size is not usable"));
    // Reuses the scaler while size and pixel format stay the same; the output keeps the size and
    // is converted to packed RGB24, the byte layout of QImage::Format_RGB888.
    d->sws = sws_getCachedContext(d->sws, w, h, AVPixelFormat(d->frame->format), w, h, AV_PIX_FMT_RGB24,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    QImage img(w, h, QImage::Format_RGB888);
    if (!d->sws || img.isNull())
        return d->fail(QStringLiteral("the frame cannot be converted"));
    uint8_t *dst[4] = {img.bits(), nullptr, nullptr, nullptr};
    // QImage pads each row to 4 bytes, so its bytesPerLine, not 3 x w, is the stride; e.g. w 101
    // gives 303 bytes of pixels in a 304-byte row.
    int dstStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
    sws_scale(d->sws, d->frame->data, d->frame->linesize, 0, h, dst, dstStride);
    // QTransform::rotate turns clockwise on screen, matching the clockwise degrees StreamRotation
    // gives; a 90 or 270 turn swaps the image's width and height.
    const int rotation = StreamRotation(s);
    *out = rotation ? img.transformed(QTransform().rotate(rotation)) : img;
    return true;
}

QString FormatVideoTime(qint64 microseconds)
{
    // Whole seconds only, the fraction dropped; %.2lld pads to two digits, e.g. 125,000,000 us
    // gives 02:05 and 3,725,000,000 gives 01:02:05.
    const qint64 s = microseconds / 1000000;
    if (s / 3600 == 0)
        return QString::asprintf("%.2lld:%.2lld", (s / 60) % 60, s % 60);
    return QString::asprintf("%.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60);
}

qint32 VideoFrameCount(qint64 fileDurationUs, qint64 streamDurationUs, int rateNum, int rateDen)
{
    // A zero or negative denominator gives no usable rate, so 0 frames.
    if (rateDen <= 0)
        return 0;
    double seconds;
    // The stream's own duration wins and the file's is the fallback; e.g. no stream duration, a
    // file of 10,000,000 us and rate 25/1 give 250 frames.
    if (streamDurationUs == NoVideoTime || streamDurationUs <= 0) {
        if (fileDurationUs == NoVideoTime)
            return 0;
        seconds = double(fileDurationUs) / 1000000.0;
    } else {
        seconds = double(streamDurationUs) / 1000000.0;
    }
    const double frames = seconds * rateNum / rateDen;
    // A count outside qint32 is reported as 0, unknown.
    if (frames < 0 || frames > 2147483647.0)
        return 0;
    return qint32(Round64(frames));
}

VideoInfo ReadVideoInfo(VideoDecoder &decoder, const QString &path, const VideoLog &log)
{
    VideoInfo info;
    // A failed open is logged with the decoder's reason and gives a default VideoInfo, with usable
    // false.
    if (!decoder.open(path)) {
        Write(log, iact(148) + QStringLiteral(": ") + decoder.lastError());
        return info;
    }
    // Each video stream that has a duration rewrites the two lines, so the last such stream is the
    // one shown, while the frame figures below come from the first video stream.
    for (int i = 0; i < decoder.streamCount(); ++i) {
        const VideoStreamInfo s = decoder.stream(i);
        if (!s.isVideo || s.durationUs == NoVideoTime)
            continue;
        const double fps = s.rateDen > 0 ? double(s.rateNum) / s.rateDen : 0.0;
        info.durationLine = QStringLiteral("%1: %2 at %3 fps")
                                .arg(iact(150), FormatVideoTime(s.durationUs), QString::number(fps, 'f', 2));
        info.sizeLine = QStringLiteral("%1: %2 x %3").arg(iact(24)).arg(s.shownWidth()).arg(s.shownHeight());
    }
    qint64 duration = 0;
    const qint64 fileDuration = decoder.fileDurationUs();
    if (fileDuration != NoVideoTime)
        duration = fileDuration;
    // The duration is kept in 32 bits; a longer video is not usable.
    info.durationUs = (duration > 0 && duration < 2147483648LL) ? qint32(duration) : 0;
    // 2^31 us is about 35.8 minutes; e.g. 40 minutes, 2,400,000,000 us, sets tooLong and leaves
    // durationUs 0, so usable is false.
    info.tooLong = duration >= 2147483648LL;
    const int first = decoder.firstVideoStream();
    if (first >= 0) {
        const VideoStreamInfo s = decoder.stream(first);
        info.frameCount = VideoFrameCount(fileDuration, s.durationUs, s.rateNum, s.rateDen);
        if (s.rateNum > 0 && s.rateDen > 0)
            info.frameRate = double(s.rateNum) / s.rateDen;
    }
    info.usable = info.durationUs > 0 && info.frameCount > 0;
    return info;
}

bool GrabVideoFrame(VideoDecoder &decoder, float p, qint32 durationUs, QImage *frame, const VideoLog &log)
{
    // p scales the 32-bit duration as a float; e.g. p 0.5 of 10,000,000 gives a target of
    // 5,000,000 us, and p 0 gives 0, which decodeUntil takes as the first frame it decodes.
    const qint64 target = Round64(double(p * float(durationUs)));
    // Three seeks, each tried only when the one before failed: default, then backward, then to any
    // frame; only the last failure's reason is logged.
    if (!decoder.seek(target, 0) && !decoder.seek(target, AVSEEK_FLAG_BACKWARD) &&
        !decoder.seek(target, AVSEEK_FLAG_ANY)) {
        Write(log, iact(159) + QStringLiteral(": ") + decoder.lastError());
        return false;
    }
    QImage decoded;
    if (!decoder.decodeUntil(target, &decoded)) {
        Write(log, iact(158));
        return false;
    }
    // A decode that reports success is still checked for a null image before *frame is replaced.
    if (decoded.isNull()) {
        Write(log, iact(157) + QStringLiteral(": ") + decoder.lastError());
        return false;
    }
    *frame = decoded;
    return true;
}

std::function<QImage(double)> MakeVideoFrameSource(const QString &path, qint32 durationUs, VideoLog log)
{
    // State shared by every copy of the returned function: the decoder, the latched open failure
    // and the last frame handed out.
    struct Source {
        QString path;
        qint32 durationUs = 0;
        VideoLog log;
        std::unique_ptr<VideoDecoder> decoder; // made by the first grab, on the thread that grabs
        bool unreadable = false;
        QImage last;
    };
    auto source = std::make_shared<Source>();
    source->path = path;
    source->durationUs = durationUs;
    source->log = std::move(log);
    return [source](double p) {
        // After a failed open every call returns the last frame without trying again, so the
        // failure is logged only once.
        if (source->unreadable)
            return source->last;
        if (!source->decoder) {
            source->decoder = std::make_unique<VideoDecoder>();
            if (!source->decoder->open(source->path)) {
                source->unreadable = true;
                Write(source->log, iact(148) + QStringLiteral(": ") + source->decoder->lastError());
                return source->last;
            }
        }
        // A failed grab leaves last as it was, null until a frame has been had, and that image is
        // returned.
        GrabVideoFrame(*source->decoder, float(p), source->durationUs, &source->last, source->log);
        return source->last;
    };
}

} // namespace mtv
