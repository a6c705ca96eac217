// The gate every picture passes on its way in: the format from the first
// bytes and the header's size against our limits, for the file as the library
// opens it; then, for a picture of a modest size, the decode at a small size
// with damage noticed from the decoder's complaints. (A large picture the
// gate lets through decodes as slowly as it would for the user: that is the
// limits' business, tested apart, not the fuzzer's.)

#include "FuzzInput.h"

#include "common/ImportPolicy.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace mtv;

namespace {

constexpr qint64 DecodedPixels = 1 << 20;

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
    std::snprintf(g_path, sizeof g_path, "%s/mtv_fuzz_picture_%d", qPrintable(QDir::tempPath()),
                  int(::getpid()));
    std::atexit([] { ::unlink(g_path); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Input(data, size);
    QFile file(InputPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
    file.close();

    const PictureCheck check = CheckPictureFile(InputPath());
    if (!check.ok()) {
        if (check.error.isEmpty())
            std::abort();
        return 0;
    }
    const QSize s = check.storedSize;
    if (check.format == PictureFormat::None || s.isEmpty() || s.width() > MaxPictureSide ||
        s.height() > MaxPictureSide || qint64(s.width()) * s.height() > MaxPicturePixels)
        std::abort();
    if (qint64(s.width()) * s.height() > DecodedPixels)
        return 0;

    const LoadedPicture fitted = ReadPictureData(bytes, QSize(48, 48), {PictureScaling::Fit, true});
    if (!fitted.image.isNull()) {
        if (fitted.format != check.format || fitted.fullSize != check.size)
            std::abort();
        if (fitted.image.width() > 48 || fitted.image.height() > 48)
            std::abort();
    } else if (fitted.error.isEmpty()) {
        std::abort(); // a refusal always says why
    }
    if (fitted.damaged && fitted.error.isEmpty())
        std::abort();
    // Cover, the collage engine's way, reads the whole picture: never larger than the gate judged
    // it (a damaged GIF whose picture lies off its screen decodes smaller).
    const LoadedPicture whole = ReadPictureData(bytes, QSize(), {PictureScaling::Cover, false});
    if (!whole.image.isNull() &&
        (whole.image.width() > check.size.width() || whole.image.height() > check.size.height()))
        std::abort();
    return 0;
}
