#pragma once
// Output resolution rules shared by saving and printing.

namespace mtv {

// The collage is built at quality x 96 dots per inch.
constexpr int DpiForQuality(int quality) { return quality * 96; }

} // namespace mtv
