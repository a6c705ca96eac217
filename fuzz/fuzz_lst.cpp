// Saved library lists: decoding and line splitting.

#include "FuzzInput.h"

#include "library/LibraryFiles.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = ParseLibraryList(fuzz::Input(data, size));
    for (const QString &line : lines) {
        // Every line returned must be free of carriage returns and line feeds, whatever line
        // endings the input mixes.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            std::abort();
    }
    return 0;
}
