// Videos through the video plugin, as the library reads them: open and
// analyse the container (AVI, MP4, MOV and their relatives), then take a
// frame from the middle and one from the end.

#include "library/VideoFile.h"
#include "library/VideoPlugin.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace mtv;

namespace {

// The plugin opens files by name: each input is written to one file per process.
// A plain buffer, not a QString: the exit handler that removes the file runs
// after static objects are gone.
char g_path[256];

QString InputPath()
{
    return QString::fromLocal8Bit(g_path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::snprintf(g_path, sizeof g_path, "%s/mtv_fuzz_video_%d.mp4", qPrintable(QDir::tempPath()),
                  int(::getpid()));
    std::atexit([] { ::unlink(g_path); });
    UseVideoPluginFile(QStringLiteral(MTV_VIDEO_PLUGIN));
    QString why;
    if (!VideoPluginAvailable(&why)) {
        fprintf(stderr, "no video plugin: %s\n", qPrintable(why));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(InputPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const VideoLog quiet = [](const QString &) {};
    VideoDecoder decoder;
    const VideoInfo info = ReadVideoInfo(decoder, InputPath(), quiet);
    if (info.usable && decoder.isOpen()) {
        // A stream may claim any frame size; the decoder refuses to decode frames past its limit.
        QImage frame;
        for (const float p : {0.5f, 1.0f}) {
            if (GrabVideoFrame(decoder, p, info.durationUs, &frame, quiet) &&
                (frame.isNull() || qint64(frame.width()) * frame.height() > VideoDecoder::MaxFramePixels))
                std::abort();
        }
    }
    decoder.close();
    return 0;
}
