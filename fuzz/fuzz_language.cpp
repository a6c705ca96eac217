// Language files: the three numbered sections, capping and padding.

#include "FuzzInput.h"

#include "settings/LanguageIO.h"

#include <cstdlib>

using namespace mtv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LanguageSlots texts = LanguageFromBytes(fuzz::Input(data, size));
    for (int n = 1; n <= LanguageSlotCount; ++n) {
        // Padding adds at most two characters on either side of a capped text.
        if (texts.intf[n].size() > MaxLanguageTextLength + 2 ||
            texts.iact[n].size() > MaxLanguageTextLength ||
            texts.info[n].size() > MaxLanguageTextLength + 2)
            std::abort();
    }
    return 0;
}
