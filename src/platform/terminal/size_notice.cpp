/*
 * Builds one self-contained run of bytes: colours first, then the erase, then up to three centred
 * lines, all between the synchronized-output markers. It keeps no state between calls, so each
 * call repaints the whole window. The order matters, because both the erase and the text take the
 * colours set just before them.
 */
#include "platform/terminal/size_notice.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "platform/frame.h"
#include "platform/terminal/sequences.h"
#include "vga/colour.h"

namespace ansicomic {

namespace {

// One line of text, centred on `row` and cut to the window's width.
void AppendCentred(std::string_view text, int row, int columns, OutputBuffer& out) {
  // Cutting before centring keeps the start column at 1 or more. In 60 columns the 38-character
  // first line starts at (60 - 38) / 2 + 1 = 12; in 20 it is cut to 20 and starts at 1.
  text = text.substr(0, static_cast<std::size_t>(columns));
  std::array<char, 32> move{};
  const int length = std::snprintf(move.data(), move.size(), "\x1b[%d;%dH", row,
                                   (columns - static_cast<int>(text.size())) / 2 + 1);
  out.Append(std::string_view(move.data(), static_cast<std::size_t>(length)));
  out.Append(text);
}

// Light grey on black, attribute 07h as the VGA's standard palette shows it, in `mode`.
void AppendNoticeColours(ColourMode mode, OutputBuffer& out) {
  constexpr Rgb8 kLightGrey{170, 170, 170};
  constexpr Rgb8 kBlack{};
  std::uint32_t foreground = 0;
  std::uint32_t background = 0;
  switch (mode) {
    case ColourMode::kTrueColour:
      foreground = PackRgb(kLightGrey);
      background = PackRgb(kBlack);
      break;
    case ColourMode::kPalette:
    case ColourMode::kPalette256:
      // Changes the local copy too, so the sequence is written as 38;5;n; under kPalette the index
      // would be taken for a standard colour.
      mode = ColourMode::kPalette256;
      foreground = NearestXterm256(kLightGrey);
      background = NearestXterm256(kBlack);
      break;
    case ColourMode::kStandard16:
      foreground = NearestStandardColour(kLightGrey, 16);
      // Only the first 8, since background parameters stop at 47.
      background = NearestStandardColour(kBlack, 8);
      break;
  }
  sequences::AppendColourSequence(out, mode, true, foreground, true, background, /*reset=*/true);
}

}  // namespace

void RenderSizeNotice(int columns, int rows, const RenderOptions& options, OutputBuffer& out) {
  static_assert(kScreenColumns == 80 && kScreenRows == 25, "the notice names the screen's size");
  std::array<char, 64> size_line{};
  const int size_length = std::snprintf(size_line.data(), size_line.size(),
                                        "(now %d x %d; Ctrl-C quits)", columns, rows);
  const std::array<std::string_view, 3> lines = {
      "The window is too small for the comic.",
      "Please make it at least 80 x 25.",
      std::string_view(size_line.data(), static_cast<std::size_t>(size_length)),
  };

  out.Append(sequences::kSynchronizedBegin);
  AppendNoticeColours(options.colour_mode, out);
  out.Append(sequences::kEraseDisplay);
  if (!options.back_colour_erase) {
    // The erase left the terminal's own background: blanks drawn in black instead.
    for (int row = 1; row <= rows; ++row) {
      sequences::AppendCursorPosition(out, row, 1);
      for (int column = 0; column < columns; ++column) out.Append(' ');
    }
  }
  // With 24 rows the lines start at row 11. With one row the sum gives 0, which the max raises to
  // 1, and the loop then draws only the first line.
  const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= rows; ++i) {
    AppendCentred(lines[i], top + static_cast<int>(i), columns, out);
  }
  out.Append(sequences::kSynchronizedEnd);
}

}  // namespace ansicomic
