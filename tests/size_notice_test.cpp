// The notice for a window too small for the screen, through libvterm: every cell black, the
// lines in light grey, as the show draws attribute 07h in the same colour mode, whatever the
// terminal's own colours, with or without erasing in colour.
#include <gtest/gtest.h>

#include <string>

#include "platform/frame.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/size_notice.h"
#include "video/dac.h"
#include "vterm_terminal.h"

namespace ansicomic::testing {
namespace {

struct NoticeCase {
  const char* name;
  ColourMode mode;
  bool back_colour_erase;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

// The colours of a light grey character on black as the renderer draws the show in `mode`
// (palette mode's entries may stand dark in a fade: it is compared with the 256 colours).
std::pair<Rgb8, Rgb8> ShowsGreyOnBlack(ColourMode mode) {
  RenderOptions options;
  options.colour_mode = mode == ColourMode::kPalette ? ColourMode::kPalette256 : mode;
  Frame frame = BlankDisplay();
  frame.cells[0] = Cell{'X', 0x07};
  TerminalRenderer renderer;
  OutputBuffer out;
  renderer.Render(frame, options, out);
  VtermTerminal terminal(kScreenRows, kScreenColumns);
  terminal.Feed(out.View());
  const VtermTerminal::CellView cell = terminal.At(0, 0);
  return {terminal.ToRgb(cell.foreground), terminal.ToRgb(cell.background)};
}

class SizeNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SizeNotice, IsLightGreyOnBlackInEveryCell) {
  const NoticeCase& c = GetParam();
  constexpr int kColumns = 60;
  constexpr int kRows = 20;
  RenderOptions options;
  options.colour_mode = c.mode;
  options.back_colour_erase = c.back_colour_erase;
  OutputBuffer out;
  RenderSizeNotice(kColumns, kRows, options, out);
  VtermTerminal terminal(kRows, kColumns);
  terminal.Feed(out.View());

  const auto [grey, black] = ShowsGreyOnBlack(c.mode);
  EXPECT_EQ(PackRgb(black), 0u);
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const VtermTerminal::CellView cell = terminal.At(row, column);
      ASSERT_EQ(PackRgb(terminal.ToRgb(cell.background)), PackRgb(black))
          << "row " << row << " column " << column;
      if (!cell.Blank()) {
        EXPECT_EQ(PackRgb(terminal.ToRgb(cell.foreground)), PackRgb(grey));
        text += static_cast<char>(cell.ch);
      }
    }
  }
  EXPECT_NE(text.find("Pleasemakeitatleast80x25."), std::string::npos) << text;
  EXPECT_NE(text.find("(now60x20;Ctrl-Cquits)"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SizeNotice,
    ::testing::Values(NoticeCase{"TrueColour", ColourMode::kTrueColour, true},
                      NoticeCase{"TrueColourWithoutBce", ColourMode::kTrueColour, false},
                      NoticeCase{"Colours256", ColourMode::kPalette256, true},
                      NoticeCase{"Standard16WithoutBce", ColourMode::kStandard16, false},
                      NoticeCase{"Palette", ColourMode::kPalette, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ansicomic::testing
