#pragma once
// Writes small test videos with FFmpeg's own MPEG-4 encoder: each frame is a
// flat colour whose red channel encodes the frame number, so a test can tell
// which frame it got, or a flat colour of the test's choosing.

#include <QRgb>
#include <QString>

#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

namespace mtv::test {

// Frame k of a made video has red = (k * 8) % 256.
inline int FrameRed(int k) { return (k * 8) % 256; }

// The colour of frame k when a test chooses it.
using FrameColour = std::function<QRgb(int k)>;

// rotation: clockwise degrees a player turns the frames (a phone clip held
// upright says 90), written as the stream's display matrix.
inline bool MakeVideo(const QString &path, int frames, int fps, int width = 64, int height = 48,
                      const FrameColour &colour = {}, int rotation = 0)
{
    AVFormatContext *fmt = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_alloc_output_context2(&fmt, nullptr, nullptr, name.constData()) < 0)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream *st = avformat_new_stream(fmt, nullptr);
    AVCodecContext *enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->gop_size = 12;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(st->codecpar, enc) >= 0;
    st->time_base = enc->time_base;
    if (rotation != 0) {
        uint8_t *matrix = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
        ok = ok && matrix;
        if (matrix) // players turn by minus the matrix's counter-clockwise angle
            av_display_rotation_set(reinterpret_cast<int32_t *>(matrix), rotation);
    }
    ok = ok && avio_open(&fmt->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    AVFrame *frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    AVPacket *pkt = av_packet_alloc();
    auto drain = [&](AVFrame *f) {
        if (avcodec_send_frame(enc, f) < 0)
            return false;
        while (avcodec_receive_packet(enc, pkt) == 0) {
            pkt->duration = 1; // encoders leave it 0; the MP4 muxer needs it
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
        return true;
    };
    for (int k = 0; ok && k < frames; ++k) {
        av_frame_make_writable(frame);
        // Y from red only (BT.601 approximation), flat chroma.
        const int r = FrameRed(k);
        int y = 16 + (r * 66 + 128) / 256, cb = 128 - (r * 38) / 256, cr = 128 + (r * 112) / 256;
        if (colour) {
            const QRgb c = colour(k);
            const int R = qRed(c), G = qGreen(c), B = qBlue(c);
            y = 16 + (66 * R + 129 * G + 25 * B + 128) / 256;
            cb = 128 + (-38 * R - 74 * G + 112 * B + 128) / 256;
            cr = 128 + (112 * R - 94 * G - 18 * B + 128) / 256;
        }
        for (int row = 0; row < height; ++row)
            memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
        for (int row = 0; row < height / 2; ++row) {
            memset(frame->data[1] + row * frame->linesize[1], cb, size_t(width / 2));
            memset(frame->data[2] + row * frame->linesize[2], cr, size_t(width / 2));
        }
        frame->pts = k;
        ok = drain(frame);
    }
    ok = ok && drain(nullptr);
    ok = ok && av_write_trailer(fmt) >= 0;
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}

} // namespace mtv::test
