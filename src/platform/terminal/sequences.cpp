/*
 * Builds the escape sequences that move the cursor, set colours and change palette entries,
 * writing them straight into the caller's OutputBuffer. Most Append functions have a Length
 * partner that works out a byte count by arithmetic and writes nothing. The partners share no code
 * for the sequence layout, so a change to what one writes must be carried by hand into the other.
 * Decimal output goes through AppendDecimal, which takes 0-255 from a table built at compile time.
 * Nothing is kept between calls, and no argument is range-checked.
 */
#include "platform/terminal/sequences.h"

#include <array>

namespace ansicomic::sequences {

namespace {

constexpr std::string_view kCsi = "\x1b[";

std::uint32_t Red(std::uint32_t colour) { return (colour >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t colour) { return (colour >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t colour) { return colour & 0xFF; }

// The decimal forms of 0-255, the numbers of nearly every sequence (colour components above all).
struct SmallDecimals {
  // Not null-terminated: a three-digit value fills its whole slot, so an entry can only be read
  // together with its length.
  std::array<std::array<char, 3>, 256> digits{};
  std::array<std::uint8_t, 256> length{};
};

constexpr SmallDecimals MakeSmallDecimals() {
  SmallDecimals table;
  for (int value = 0; value < 256; ++value) {
    auto& digits = table.digits[static_cast<std::size_t>(value)];
    const int length = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    // Fills from the last digit back: 47 has length 2, so '7' goes to position 1 and then '4' to
    // position 0.
    for (int i = length - 1, rest = value; i >= 0; --i, rest /= 10)
      digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
    table.length[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(length);
  }
  return table;
}

constexpr SmallDecimals kSmallDecimals = MakeSmallDecimals();

}  // namespace

// Expects a value of zero or more; 0 counts as one digit.
int DecimalLength(int value) {
  int length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

void AppendDecimal(OutputBuffer& out, int value) {
  if (value >= 0 && value < 256) {
    const auto index = static_cast<std::size_t>(value);
    out.Append(std::string_view(kSmallDecimals.digits[index].data(), kSmallDecimals.length[index]));
    return;
  }
  // Larger values come out lowest digit first, so they are collected here and then appended in
  // reverse.
  std::array<char, 12> digits{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < digits.size());
  while (count > 0) out.Append(digits[--count]);
}

int CountedLength(int count) {
  return static_cast<int>(kCsi.size()) + (count == 1 ? 0 : DecimalLength(count)) + 1;
}

// A count of 0 is written as 0, which terminals take as 1 in cursor moves, so a caller with no
// distance to go must not call this.
void AppendCounted(OutputBuffer& out, int count, char final_byte) {
  out.Append(kCsi);
  if (count != 1) AppendDecimal(out, count);
  out.Append(final_byte);
}

int CursorPositionLength(int row, int column) {
  if (column == 1) return row == 1 ? 3 : CountedLength(row);
  return static_cast<int>(kCsi.size()) + DecimalLength(row) + 1 + DecimalLength(column) + 1;
}

void AppendCursorPosition(OutputBuffer& out, int row, int column) {
  out.Append(kCsi);
  // The row is left out only at the home position: row 5, column 1 gives "5H", while row 1, column
  // 5 gives "1;5H".
  if (row != 1 || column != 1) AppendDecimal(out, row);
  if (column != 1) {
    out.Append(';');
    AppendDecimal(out, column);
  }
  out.Append('H');
}

namespace {

bool Indexed16(ColourMode mode) {
  return mode == ColourMode::kPalette || mode == ColourMode::kStandard16;
}

constexpr std::string_view kHex = "0123456789abcdef";

// Keeps a leading zero, so 5 becomes "05"; the Linux palette form depends on this fixed width.
void AppendHexByte(OutputBuffer& out, std::uint32_t value) {
  out.Append(kHex[(value >> 4) & 15]);
  out.Append(kHex[value & 15]);
}

}  // namespace

// Writes only one pair, with its leading separator. The caller puts kSetPaletteBegin before the
// first pair and kStringTerminator after the last.
void AppendPaletteEntry(OutputBuffer& out, int index, std::uint32_t colour) {
  out.Append(';');
  AppendDecimal(out, index);
  out.Append(";rgb:");
  AppendHexByte(out, Red(colour));
  out.Append('/');
  AppendHexByte(out, Green(colour));
  out.Append('/');
  AppendHexByte(out, Blue(colour));
}

// This form has no terminator: the console stops after exactly seven hex digits. Index 10 with
// 0x00AA55 gives "a00aa55" after the P.
void AppendLinuxPaletteEntry(OutputBuffer& out, int index, std::uint32_t colour) {
  out.Append("\x1b]P");
  out.Append(kHex[static_cast<std::size_t>(index & 15)]);
  AppendHexByte(out, Red(colour));
  AppendHexByte(out, Green(colour));
  AppendHexByte(out, Blue(colour));
}

int ColourParameterLength(ColourMode mode, std::uint32_t colour) {
  if (Indexed16(mode)) return 2;
  // The 5 counts the bytes of "38;5;" or "48;5;", so index 208 takes 8 bytes.
  if (mode == ColourMode::kPalette256) return 5 + DecimalLength(static_cast<int>(colour));
  return 9 + DecimalLength(static_cast<int>(Red(colour))) +
         DecimalLength(static_cast<int>(Green(colour))) +
         DecimalLength(static_cast<int>(Blue(colour)));
}

void AppendColourParameter(OutputBuffer& out, ColourMode mode, bool foreground,
                           std::uint32_t colour) {
  if (Indexed16(mode)) {
    // Foreground 12 becomes 94, but a background keeps only its low three bits, so 12 becomes 44.
    out.Append(foreground ? (colour < 8 ? '3' : '9') : '4');
    out.Append(static_cast<char>('0' + (colour & 7)));
    return;
  }
  out.Append(foreground ? "38;" : "48;");
  if (mode == ColourMode::kPalette256) {
    out.Append("5;");
    AppendDecimal(out, static_cast<int>(colour));
    return;
  }
  out.Append("2;");
  AppendDecimal(out, static_cast<int>(Red(colour)));
  out.Append(';');
  AppendDecimal(out, static_cast<int>(Green(colour)));
  out.Append(';');
  AppendDecimal(out, static_cast<int>(Blue(colour)));
}

// Has no reset parameter, so the "0" that AppendColourSequence can put in front is not counted.
int ColourSequenceLength(ColourMode mode, bool set_foreground, std::uint32_t foreground,
                         bool set_background, std::uint32_t background) {
  if (!set_foreground && !set_background) return 0;
  int length = static_cast<int>(kCsi.size()) + 1;
  if (set_foreground) length += ColourParameterLength(mode, foreground);
  if (set_background) length += ColourParameterLength(mode, background);
  if (set_foreground && set_background) ++length;
  return length;
}

void AppendColourSequence(OutputBuffer& out, ColourMode mode, bool set_foreground,
                          std::uint32_t foreground, bool set_background, std::uint32_t background,
                          bool reset) {
  // Without this return an empty parameter list would go out, which terminals read as a full
  // reset.
  if (!set_foreground && !set_background && !reset) return;
  out.Append(kCsi);
  bool first = true;
  auto separate = [&] {
    if (!first) out.Append(';');
    first = false;
  };
  // Parameters take effect from left to right, so the reset has to come first or it would wipe out
  // the colours set beside it.
  if (reset) {
    separate();
    out.Append('0');
  }
  if (set_foreground) {
    separate();
    AppendColourParameter(out, mode, true, foreground);
  }
  if (set_background) {
    separate();
    AppendColourParameter(out, mode, false, background);
  }
  out.Append('m');
}

}  // namespace ansicomic::sequences
