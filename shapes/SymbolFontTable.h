#pragma once
// Unicode code points standing for the characters of the four symbol fonts:
// SymbolFontUnicode[fontNumber - 1][code], 0 where Unicode has none.

namespace mtv {

extern const char32_t SymbolFontUnicode[4][256];

} // namespace mtv
