// Code page 437 as Unicode: the IBM graphic forms for 01h-1Fh and 7Fh (so 0Eh is a music note and
// 1Bh an arrow), the code page's letters, lines and shades for 80h-FFh. 00h and 20h are blank.
#pragma once

#include <cstdint>
#include <string_view>

namespace ansicomic {

char32_t Cp437ToUnicode(std::uint8_t byte);

// The UTF-8 bytes of Cp437ToUnicode(byte); 00h shows as a space.
std::string_view Cp437ToUtf8(std::uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 where the code page has none.
// Printable ASCII maps to itself.
int UnicodeToCp437(char32_t code_point);

}  // namespace ansicomic
