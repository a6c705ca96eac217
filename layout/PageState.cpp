#include "layout/PageState.h"

namespace mtv {

float PixelsPerMmForQuality(int quality) { return float(quality) * 96.0f / 25.4f; }

} // namespace mtv
