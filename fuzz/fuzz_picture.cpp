// The gate every picture passes on its way in: the format from the first
// bytes, the header's size against our limits, then the decode at a small
// size with damage noticed from the decoder's complaints.

#include "FuzzInput.h"

#include "common/ImportPolicy.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Input(data, size);
    const PictureFormat sniffed = SniffPictureFormat(bytes.left(32));
    // A small target keeps each run quick; a JPEG is reduced while decoding.
    const LoadedPicture fitted = ReadPictureData(bytes, QSize(48, 48), {PictureScaling::Fit, true});
    if (!fitted.image.isNull()) {
        if (sniffed == PictureFormat::None || fitted.format != sniffed)
            std::abort();
        if (fitted.image.width() > 48 || fitted.image.height() > 48)
            std::abort();
        if (!fitted.fullSize.isValid() || fitted.fullSize.width() > MaxPictureSide ||
            fitted.fullSize.height() > MaxPictureSide ||
            qint64(fitted.fullSize.width()) * fitted.fullSize.height() > MaxPicturePixels)
            std::abort();
    } else if (fitted.error.isEmpty()) {
        std::abort(); // a refusal always says why
    }
    if (fitted.damaged && fitted.error.isEmpty())
        std::abort();
    // Cover: what the collage engine asks for; the whole picture only when it is small.
    if (fitted.fullSize.isValid() && qint64(fitted.fullSize.width()) * fitted.fullSize.height() <= 256 * 256)
        ReadPictureData(bytes, QSize(), {PictureScaling::Cover, false});
    return 0;
}
