// Layered image files: header, layer records, channel data and the composite.

#include "FuzzInput.h"

#include "layout/PsdFile.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::Input(data, size);
    PsdDocument doc;
    QString error;
    // A successful full read must give a composite exactly the document's size and no layer wider
    // or taller than PsdMaxSide.
    if (ReadPsd(bytes, &doc, &error, PsdRead::Full)) {
        if (doc.composite.size() != doc.size)
            std::abort();
        for (const PsdLayer &l : doc.layers) {
            if (l.image.width() > PsdMaxSide || l.image.height() > PsdMaxSide)
                std::abort();
        }
    } else if (error.isEmpty()) {
        std::abort();
    }
    PsdDocument composite;
    // Run on the same bytes with no error pointer; its result is not checked.
    ReadPsd(bytes, &composite, nullptr, PsdRead::CompositeOnly);
    return 0;
}
