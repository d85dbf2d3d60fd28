// The terminal renderer against a real terminal emulator: every frame's bytes go to libvterm,
// then every cell libvterm shows (character, width, colours) and its cursor are compared with
// what the model composes through ComposeCell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cwchar>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "ansi/ansi.h"
#include "console/console.h"
#include "page_like_art.h"
#include "platform/memory/memory_platform.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/oklab.h"
#include "platform/terminal/renderer.h"
#include "show/pages.h"
#include "show/present.h"
#include "terminal_model.h"
#include "vga/colour.h"
#include "vga/cp437.h"
#include "video/dac.h"
#include "video/fade.h"
#include "vterm_terminal.h"

namespace ansicomic::testing {
namespace {

constexpr std::string_view kSynchronizedBegin = "\x1b[?2026h";
constexpr std::string_view kSynchronizedEnd = "\x1b[?2026l";

// A renderer writing to a libvterm terminal that has seen an earlier program: text on the screen,
// bold underlined reverse video on, the cursor elsewhere.
class RendererTest : public ::testing::Test {
 protected:
  void StartTerminal(int rows, int columns, bool auto_wrap = false) {
    terminal_ = std::make_unique<VtermTerminal>(rows, columns);
    terminal_->Feed("\x1b[1;4;7mleft over\x1b[5;5H");
    if (!auto_wrap) terminal_->Feed("\x1b[?7l");  // as the terminal back end sets it
    options_.terminal_rows = rows;
    options_.terminal_columns = columns;
    renderer_.Invalidate();
    since_invalidate_.clear();
  }

  void ResizeTerminal(int rows, int columns) {
    terminal_->Resize(rows, columns);
    options_.terminal_rows = rows;
    options_.terminal_columns = columns;
    renderer_.Invalidate();
    since_invalidate_.clear();
  }

  // Renders `frame`, feeds the bytes to the terminal and returns them.
  std::string_view Render(const Frame& frame) {
    out_.Clear();
    renderer_.Render(frame, options_, out_);
    terminal_->Feed(out_.View());
    since_invalidate_ += out_.View();
    return out_.View();
  }

  std::string Differences(const Frame& frame) const {
    return testing::Differences(*terminal_, frame, options_);
  }

  // A fresh terminal given every byte since the last Invalidate.
  std::string DifferencesOnAFreshTerminal(const Frame& frame) const {
    VtermTerminal fresh(options_.terminal_rows, options_.terminal_columns);
    fresh.Feed(since_invalidate_);
    return testing::Differences(fresh, frame, options_);
  }

  // A frame's bytes: a synchronized update, or in palette mode palette entries alone.
  void ExpectSynchronizedOrPaletteOnly(std::string_view bytes) const {
    if (options_.colour_mode == ColourMode::kPalette && bytes.substr(0, 3) == "\x1b]4") {
      EXPECT_EQ(bytes.find("\x1b["), std::string_view::npos) << "palette entries and more";
      return;
    }
    ExpectSynchronized(bytes);
  }

  static void ExpectSynchronized(std::string_view bytes) {
    ASSERT_GE(bytes.size(), kSynchronizedBegin.size() + kSynchronizedEnd.size());
    EXPECT_EQ(bytes.substr(0, kSynchronizedBegin.size()), kSynchronizedBegin);
    EXPECT_EQ(bytes.substr(bytes.size() - kSynchronizedEnd.size()), kSynchronizedEnd);
  }

  std::unique_ptr<VtermTerminal> terminal_ = std::make_unique<VtermTerminal>(25, 80);
  TerminalRenderer renderer_;
  RenderOptions options_;
  OutputBuffer out_;
  std::string since_invalidate_;
};

// ---------------------------------------------------------------------------------------------
// Sequences of random screens and palettes, in several terminal sizes and both colour modes.

struct TerminalCase {
  const char* name;
  int rows;
  int columns;
  ColourMode mode;
  bool auto_wrap;
  int resized_rows;  // the size the terminal takes halfway
  int resized_columns;
  bool back_colour_erase = true;
  CharacterSet character_set = CharacterSet::kUtf8;
};

void PrintTo(const TerminalCase& terminal_case, std::ostream* os) { *os << terminal_case.name; }

class RandomFrames : public RendererTest, public ::testing::WithParamInterface<TerminalCase> {
 protected:
  // Changes the frame the way the show can: some cells or all, palette entries, the cursor,
  // the blink phase; or nothing at all.
  void Mutate(Frame& frame) {
    auto random_cell = [&] {
      return Cell{static_cast<std::uint8_t>(random_()), static_cast<std::uint8_t>(random_())};
    };
    switch (random_() % 7) {
      case 0:
        for (Cell& cell : frame.cells) cell = random_cell();
        break;
      case 1:
        for (int n = 1 + static_cast<int>(random_() % 30); n > 0; --n)
          frame.cells[random_() % frame.cells.size()] = random_cell();
        break;
      case 2: {  // a run along a row, one attribute, as text output leaves
        const auto start = random_() % frame.cells.size();
        const auto length = std::min<std::size_t>(random_() % 120, frame.cells.size() - start);
        const auto attr = static_cast<std::uint8_t>(random_());
        for (std::size_t i = start; i < start + length; ++i)
          frame.cells[i] = Cell{static_cast<std::uint8_t>(random_() % 3 ? ' ' : random_()), attr};
        break;
      }
      case 3:
        for (int n = 1 + static_cast<int>(random_() % 6); n > 0; --n)
          frame.dac[DacIndexForColour(static_cast<std::uint8_t>(random_() % 16))] = DacEntry{
              static_cast<std::uint8_t>(random_() % 64), static_cast<std::uint8_t>(random_() % 64),
              static_cast<std::uint8_t>(random_() % 64)};
        break;
      case 4:
        frame.cursor_shape = random_() % 2 ? kHiddenCursorShape : kRestoredCursorShape;
        frame.cursor_column = 1 + static_cast<int>(random_() % 80);
        frame.cursor_row = 1 + static_cast<int>(random_() % 25);
        break;
      case 5: options_.blink_phase_on = !options_.blink_phase_on; break;
      default: break;
    }
  }

  std::mt19937 random_{20240601};
};

TEST_P(RandomFrames, TheTerminalShowsEveryFrame) {
  const TerminalCase& param = GetParam();
  options_.colour_mode = param.mode;
  options_.back_colour_erase = param.back_colour_erase;
  options_.character_set = param.character_set;
  StartTerminal(param.rows, param.columns, param.auto_wrap);
  Frame frame = BlankDisplay();
  frame.cursor_shape = kRestoredCursorShape;
  constexpr int kFrames = 60;
  for (int n = 0; n < kFrames; ++n) {
    if (n == kFrames / 2) ResizeTerminal(param.resized_rows, param.resized_columns);
    const Frame before = frame;
    const RenderOptions options_before = options_;
    Mutate(frame);
    const bool unchanged =
        n > 0 && n != kFrames / 2 && LookAlike(before, options_before, frame, options_);
    const std::string_view bytes = Render(frame);
    if (unchanged)
      EXPECT_EQ(bytes.size(), 0u) << "frame " << n;
    else
      ExpectSynchronizedOrPaletteOnly(bytes);
    if (param.character_set == CharacterSet::kAscii) {
      EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }),
                0)
          << "frame " << n;
    }
    if (!param.back_colour_erase) {
      EXPECT_FALSE(ErasesCharactersOrLines(bytes)) << "frame " << n;
    }
    const std::string differences = Differences(frame);
    ASSERT_EQ(differences, "") << "frame " << n;
  }
  EXPECT_EQ(DifferencesOnAFreshTerminal(frame), "");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomFrames,
    ::testing::Values(
        TerminalCase{"Exactly80x25", 25, 80, ColourMode::kTrueColour, false, 30, 100},
        TerminalCase{"Exactly80x25AutoWrapOn", 25, 80, ColourMode::kTrueColour, true, 25, 81},
        TerminalCase{"Centred100x30", 30, 100, ColourMode::kTrueColour, false, 25, 80},
        TerminalCase{"OddSurround81x26AutoWrapOn", 26, 81, ColourMode::kTrueColour, true, 31, 97},
        TerminalCase{"Palette256At80x25", 25, 80, ColourMode::kPalette256, false, 30, 100},
        TerminalCase{"Palette256Centred100x30", 30, 100, ColourMode::kPalette256, true, 25, 80},
        // Erased cells take the terminal's default colours, which libvterm has odd ones for:
        // every cell the renderer leaves to an erase shows up.
        TerminalCase{"NoBackColourErase100x30", 30, 100, ColourMode::kTrueColour, true, 25, 80,
                     false},
        TerminalCase{"NoBackColourErase256At80x25", 25, 80, ColourMode::kPalette256, false, 31, 97,
                     false},
        TerminalCase{"PaletteAt80x25", 25, 80, ColourMode::kPalette, false, 30, 100},
        TerminalCase{"PaletteCentredNoBackColourErase", 30, 100, ColourMode::kPalette, true, 25, 80,
                     false},
        TerminalCase{"Standard16At80x25", 25, 80, ColourMode::kStandard16, false, 26, 81},
        TerminalCase{"AsciiAt80x25", 25, 80, ColourMode::kTrueColour, false, 30, 100, true,
                     CharacterSet::kAscii},
        TerminalCase{"AsciiPaletteNoBackColourErase", 26, 81, ColourMode::kPalette, true, 25, 80,
                     false, CharacterSet::kAscii}),
    [](const ::testing::TestParamInfo<TerminalCase>& test) { return test.param.name; });

// ---------------------------------------------------------------------------------------------
// Pages put up as the show does it, behind its fades; every present through the memory console.

std::string ColourModeName(const ::testing::TestParamInfo<ColourMode>& test) {
  constexpr std::array<const char*, 4> kNames = {"TrueColour", "Palette256", "Standard16",
                                                 "Palette"};
  return kNames[static_cast<std::size_t>(test.param)];
}

class ShowFades : public RendererTest, public ::testing::WithParamInterface<ColourMode> {};

TEST_P(ShowFades, EveryFadeStepShowsAndStepsThatChangeNothingWriteNothing) {
  options_.colour_mode = GetParam();
  StartTerminal(25, 80);
  SavedPalette = VgaTextPalette();
  MemoryPlatform platform;
  Frame previous;
  int presents = 0;
  int silent_steps = 0;
  platform.OnPresent([&](const Frame& frame, MemoryPlatform&) {
    const bool unchanged = presents > 0 && LookAlike(previous, options_, frame, options_);
    const std::string_view bytes = Render(frame);
    if (unchanged) {
      EXPECT_EQ(bytes.size(), 0u) << "present " << presents;
      ++silent_steps;
    } else {
      EXPECT_GT(bytes.size(), 0u) << "present " << presents;
    }
    const std::string differences = Differences(frame);
    EXPECT_EQ(differences, "") << "present " << presents;
    previous = frame;
    ++presents;
  });
  ConsoleInit(platform, BlankDisplay());
  AnsiReset();
  ShowPage(PageLikeArt(1).Page());  // fade out, draw, fade in
  ShowPage(PageLikeArt(2).Page());
  EXPECT_GT(presents, 400);
  EXPECT_GT(silent_steps, 0);
  const auto drawn = std::count_if(previous.cells.begin(), previous.cells.end(),
                                   [](Cell cell) { return cell.ch != ' '; });
  EXPECT_GT(drawn, 1000);
  EXPECT_EQ(DifferencesOnAFreshTerminal(previous), "");
}

INSTANTIATE_TEST_SUITE_P(ColourModes, ShowFades,
                         ::testing::Values(ColourMode::kTrueColour, ColourMode::kPalette256,
                                           ColourMode::kStandard16, ColourMode::kPalette),
                         ColourModeName);

// ---------------------------------------------------------------------------------------------
// Blink, cursor, code page 437.

TEST_F(RendererTest, BlinkingCellsLoseTheirGlyphInTheOffPhaseOnly) {
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(1, 1) = Cell{'B', 0x9E};  // blinking yellow on blue
  frame.At(2, 1) = Cell{0xDB, 0x8C};
  frame.At(3, 1) = Cell{'s', 0x1E};  // steady
  for (bool phase : {true, false, true, false}) {
    options_.blink_phase_on = phase;
    ExpectSynchronized(Render(frame));
    EXPECT_EQ(Differences(frame), "") << "phase " << phase;
    const bool glyph_shown = !terminal_->At(0, 0).Blank();
    EXPECT_EQ(glyph_shown, phase);
    EXPECT_EQ(terminal_->At(0, 2).ch, U's');
  }
  frame.At(1, 1).attr = 0x1E;  // nothing blinks any more: the phase changes nothing
  frame.At(2, 1).attr = 0x0C;
  Render(frame);
  options_.blink_phase_on = !options_.blink_phase_on;
  EXPECT_EQ(Render(frame).size(), 0u);
}

TEST_F(RendererTest, TheCursorShowsAtTheConsoleCursorOnlyWhileVisible) {
  struct Step {
    const char* what;
    CursorShape shape;
    int column;
    int row;
    bool writes;          // whether anything has to be sent
    int draw_column = 0;  // a glyph drawn on the cursor's row in the same frame
  };
  const Step steps[] = {
      {"first frame, visible", kRestoredCursorShape, 40, 13, true},
      {"same again", kRestoredCursorShape, 40, 13, false},
      {"moves while visible", kRestoredCursorShape, 41, 13, true},
      {"to the last cell", kRestoredCursorShape, 80, 25, true},
      {"left of a glyph drawn in the last column", kRestoredCursorShape, 75, 25, true, 80},
      {"to the first cell", kRestoredCursorShape, 1, 1, true},
      {"hidden", kHiddenCursorShape, 1, 1, true},
      {"moves while hidden", kHiddenCursorShape, 70, 20, false},
      {"shown where it moved", kRestoredCursorShape, 70, 20, true},
      {"another visible shape", CursorShape{0x00, 0x07}, 70, 20, false},
      {"right of a glyph drawn", kRestoredCursorShape, 72, 20, true, 71},
  };
  for (auto [rows, columns] : {std::pair{30, 100}, std::pair{25, 80}}) {
    StartTerminal(rows, columns, /*auto_wrap=*/true);
    Frame frame = BlankDisplay();
    frame.At(70, 20) = Cell{' ', 0x1E};  // the foreground under the cursor is its colour
    for (const Step& step : steps) {
      frame.cursor_shape = step.shape;
      frame.cursor_column = step.column;
      frame.cursor_row = step.row;
      if (step.draw_column > 0) frame.At(step.draw_column, step.row) = Cell{'#', 0x0A};
      const std::string_view bytes = Render(frame);
      EXPECT_EQ(bytes.empty(), !step.writes) << step.what;
      EXPECT_EQ(Differences(frame), "") << step.what << " in " << columns << "x" << rows;
    }
  }
}

TEST_F(RendererTest, EveryCodePage437ByteShowsAsItsUnicodeCharacterInOneCell) {
  Frame frame = BlankDisplay();
  for (std::size_t byte = 0; byte < 256; ++byte)
    frame.cells[byte] = Cell{static_cast<std::uint8_t>(byte), 0x1F};  // white on blue
  Render(frame);
  EXPECT_EQ(Differences(frame), "");
  const bool utf8_locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  for (int byte = 0; byte < 256; ++byte) {
    const VtermTerminal::CellView cell = terminal_->At(byte / 80, byte % 80);
    const char32_t unicode = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (byte == 0x00 || byte == 0x20) {
      EXPECT_TRUE(cell.Blank()) << "byte " << byte;
    } else {
      EXPECT_EQ(cell.ch, unicode) << "byte " << byte;
    }
    EXPECT_EQ(cell.width, 1) << "byte " << byte;
    if (utf8_locale) {
      EXPECT_EQ(wcwidth(static_cast<wchar_t>(unicode)), 1) << "byte " << byte;
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

// Every code page 437 byte in a locale that is not UTF-8: one ASCII byte per cell, line
// drawing through DEC special graphics, nothing above 7Fh, and each row's cells where they
// belong.
TEST_F(RendererTest, EveryCodePage437ByteTakesOneAsciiCellWhereTheLocaleIsNotUtf8) {
  options_.character_set = CharacterSet::kAscii;
  Frame frame = BlankDisplay();
  for (int byte = 0; byte < 256; ++byte)
    frame.cells[static_cast<std::size_t>(byte)] = Cell{static_cast<std::uint8_t>(byte), 0x1F};
  frame.At(80, 4) = Cell{'|', 0x1F};  // where a shifted row would have pushed it
  const std::string_view bytes = Render(frame);
  EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }), 0);
  EXPECT_EQ(Differences(frame), "");
  EXPECT_EQ(terminal_->At(3, 79).ch, U'|');
  const std::string row_3 = [&] {
    std::string text;
    for (int column = 0; column < 16; ++column)
      text +=
          static_cast<char>(terminal_->At(2, column).ch < 0x80 ? terminal_->At(2, column).ch : '?');
    return text;
  }();
  EXPECT_EQ(row_3, "aiounNao?--//!<>");  // A0h-AFh: cells 160-175, row 3 from its first column
}

// The table itself, for the glyphs the show's pages and story use and for each kind of stand-in.
TEST(Cp437ToNarrow, LinesGoToDecGraphicsTheRestToAscii) {
  struct Case {
    std::uint8_t cp437;
    char byte;
    bool line_drawing;
  };
  const Case cases[] = {
      {0xC4, 'q', true},  {0xB3, 'x', true},  {0xDA, 'l', true},  {0xD9, 'j', true},
      {0xC5, 'n', true},  {0xCD, 'q', true},  {0xBA, 'x', true},  {0xC9, 'l', true},
      {0xCF, 'v', true},  {0xD0, 'v', true},  {0xD2, 'w', true},  {0xB9, 'u', true},
      {0xCC, 't', true},  {0xF8, 'o', false}, {0xFD, '2', false}, {0x0E, 'd', false},
      {0xB0, '.', false}, {0xB1, ':', false}, {0xB2, '#', false}, {0xDB, '#', false},
      {0xDC, '_', false}, {0x82, 'e', false}, {0x9A, 'U', false}, {0xE1, 'B', false},
      {0x00, ' ', false}, {0xFF, ' ', false}, {'A', 'A', false},  {'~', '~', false},
  };
  for (const Case& c : cases) {
    const NarrowGlyph glyph = Cp437ToNarrow(c.cp437);
    EXPECT_EQ(glyph.byte, c.byte) << std::hex << int{c.cp437};
    EXPECT_EQ(glyph.line_drawing, c.line_drawing) << std::hex << int{c.cp437};
  }
  for (int byte = 0; byte < 256; ++byte) {
    const NarrowGlyph glyph = Cp437ToNarrow(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(glyph.byte >= 0x20 && glyph.byte < 0x7F) << byte;
    if (glyph.line_drawing) {
      EXPECT_TRUE(DiffersInLineDrawing(glyph.byte)) << byte;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(glyph.byte, byte);
    }
  }
}

// Palette mode: cells name colour numbers, and a fade rewrites palette entries, only those that
// the screen shows and that changed.
TEST_F(RendererTest, PaletteModeSendsOnlyTheEntriesShownThatChanged) {
  options_.colour_mode = ColourMode::kPalette;
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  for (int column = 1; column <= 10; ++column)
    frame.At(column, 1) = Cell{'#', 0x1E};  // yellow on blue
  Render(frame);
  ASSERT_EQ(Differences(frame), "");
  const int changes_at_start = terminal_->PaletteChanges();
  EXPECT_EQ(changes_at_start, 3);  // colour 0 (the rest of the screen), 1 and 14

  struct Step {
    const char* what;
    void (*change)(Frame&);
    std::string_view bytes;
  };
  const Step steps[] = {
      {"an entry no cell shows",
       [](Frame& f) {
         f.dac[DacIndexForColour(4)] = DacEntry{1, 2, 3};
       },
       ""},
      {"the yellow dims",
       [](Frame& f) {
         f.dac[DacIndexForColour(14)] = DacEntry{62, 62, 20};
       },
       "\x1b[?2026h\x1b]4;11;rgb:fb/fb/51\x1b\\\x1b[?2026l"},
      {"the same again", [](Frame&) {}, ""},
      {"the blue and the yellow",
       [](Frame& f) {
         f.dac[DacIndexForColour(1)] = DacEntry{0, 0, 41};
         f.dac[DacIndexForColour(14)] = DacEntry{61, 61, 20};
       },
       "\x1b[?2026h\x1b]4;4;rgb:00/00/a6;11;rgb:f7/f7/51\x1b\\\x1b[?2026l"},
  };
  for (const Step& step : steps) {
    step.change(frame);
    EXPECT_EQ(Render(frame), step.bytes) << step.what;
    EXPECT_EQ(Differences(frame), "") << step.what;
  }

  // A cell in colour 4 now: its entry goes with it, in the same update.
  frame.At(1, 2) = Cell{'r', 0x04};
  const std::string with_red(Render(frame));
  EXPECT_NE(with_red.find("\x1b]4;1;rgb:04/08/0c\x1b\\"), std::string::npos) << with_red;
  EXPECT_EQ(Differences(frame), "");

  // After Invalidate (a resume), the entries shown are set again.
  renderer_.Invalidate();
  const std::string again(Render(frame));
  EXPECT_NE(again.find("\x1b]4;0;rgb:00/00/00;1;rgb:04/08/0c;4;rgb:00/00/a6;11;rgb:f7/f7/51"),
            std::string::npos)
      << again;
}

// For terminals that take only the first entry of an OSC 4 (st): one entry a sequence.
TEST_F(RendererTest, PaletteEntriesEachInASequenceOfTheirOwn) {
  options_.colour_mode = ColourMode::kPalette;
  options_.palette_dialect = PaletteDialect::kOsc4EachEntry;
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(1, 1) = Cell{'#', 0x1E};
  Render(frame);
  ASSERT_EQ(Differences(frame), "");
  frame.dac[DacIndexForColour(1)] = DacEntry{0, 0, 41};
  frame.dac[DacIndexForColour(14)] = DacEntry{61, 61, 20};
  EXPECT_EQ(Render(frame),
            "\x1b[?2026h\x1b]4;4;rgb:00/00/a6\x1b\\\x1b]4;11;rgb:f7/f7/51\x1b\\\x1b[?2026l");
  EXPECT_EQ(Differences(frame), "");
}

TEST_F(RendererTest, TheLinuxConsoleGetsItsOwnPaletteSequence) {
  options_.colour_mode = ColourMode::kPalette;
  options_.palette_dialect = PaletteDialect::kLinuxConsole;
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(1, 1) = Cell{'#', 0x0E};
  out_.Clear();
  renderer_.Render(frame, options_, out_);
  const std::string first(out_.View());
  EXPECT_NE(first.find("\x1b]P0000000\x1b]Pbffff55"), std::string::npos) << first;
  frame.dac[DacIndexForColour(14)] = DacEntry{32, 32, 0};
  out_.Clear();
  renderer_.Render(frame, options_, out_);
  EXPECT_EQ(out_.View(), "\x1b]Pb828200");
}

// ---------------------------------------------------------------------------------------------
// What gets sent.

TEST_F(RendererTest, NothingIsSentWhenNothingVisibleChanged) {
  struct Case {
    const char* what;
    void (*change)(Frame&);
  };
  // clang-format off
  const Case cases[] = {
      {"the same frame", [](Frame&) {}},
      {"a DAC write of the same value", [](Frame& f) { f.dac[1] = f.dac[1]; }},
      {"a DAC entry no colour uses (colour 6 shows entry 20, not 6)",
       [](Frame& f) { f.dac[6] = DacEntry{63, 0, 0}; }},
      {"the foreground of blanks", [](Frame& f) { f.At(10, 5).attr = 0x1C; }},
      {"00h for 20h", [](Frame& f) { f.At(11, 5).ch = 0x00; }},
      {"a character drawn in its background's colour",
       [](Frame& f) { f.At(12, 5) = Cell{'X', 0x11}; }},
      {"the cursor moving while hidden", [](Frame& f) { f.cursor_column = 60; }},
      {"the DAC entry of a colour on blanks only", [](Frame& f) { f.dac[63] = DacEntry{}; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    StartTerminal(25, 80);
    Frame frame = BlankDisplay();
    frame.cursor_shape = kHiddenCursorShape;
    frame.At(10, 5) = Cell{' ', 0x1F};
    frame.At(11, 5) = Cell{' ', 0x1F};
    frame.At(12, 5) = Cell{' ', 0x11};
    frame.At(1, 1) = Cell{'A', 0x07};
    Render(frame);
    c.change(frame);
    EXPECT_EQ(Render(frame), "") << c.what;
    EXPECT_EQ(Differences(frame), "") << c.what;
  }
}

// Where the locale is not UTF-8, glyphs that share an ASCII stand-in look alike: a cell that
// changes from one to another shows nothing new, and sends nothing.
TEST_F(RendererTest, NothingIsSentWhenACellKeepsItsAsciiStandIn) {
  options_.character_set = CharacterSet::kAscii;
  StartTerminal(25, 80);
  Frame frame = BlankDisplay();
  frame.cursor_shape = kHiddenCursorShape;
  frame.At(5, 5) = Cell{0xCA, 0x07};  // a double-line tee, drawn as the DEC graphics 'v'
  frame.At(6, 5) = Cell{0x82, 0x07};  // e with an acute accent, drawn as 'e'
  Render(frame);
  frame.At(5, 5).ch = 0xD0;  // a mixed-line tee: 'v' too
  frame.At(6, 5).ch = 'e';
  EXPECT_EQ(Render(frame), "");
  EXPECT_EQ(Differences(frame), "");
}

// The exact bytes of small updates: one cell is a position and a glyph, neighbours need no move
// between them, and a colour sequence only says what changed.
TEST_F(RendererTest, SmallChangesSendOnlyWhatChanged) {
  struct Case {
    const char* what;
    void (*change)(Frame&);
    std::string_view bytes;  // between the synchronized-output brackets
  };
  // clang-format off
  const Case cases[] = {
      {"one glyph in the pen's colours, on the cursor's row",
       [](Frame& f) { f.At(41, 13).ch = 'b'; }, "\x1b[41Gb"},
      {"two neighbours", [](Frame& f) { f.At(41, 13).ch = 'b', f.At(42, 13).ch = 'd'; },
       "\x1b[41Gbd"},
      {"a one-cell gap is rewritten, cheaper than a move",
       [](Frame& f) { f.At(41, 13).ch = 'b', f.At(43, 13).ch = 'd'; }, "\x1b[41Gbcd"},
      {"two cells far apart on a row",
       [](Frame& f) { f.At(2, 13).ch = 'b', f.At(60, 13).ch = 'd'; }, "\x1b[2Gb\x1b[60Gd"},
      {"another row", [](Frame& f) { f.At(41, 14) = Cell{'e', 0x17}; }, "\x1b[14;41He"},
      {"a foreground change", [](Frame& f) { f.At(41, 13).attr = 0x12; },
       "\x1b[41G\x1b[38;2;0;170;0ma"},
      {"a palette write changes every cell of that colour",
       [](Frame& f) { f.dac[7] = DacEntry{63, 0, 0}; },
       "\x1b[2G\x1b[38;2;255;0;0ma\x1b[41Gaca\x1b[60Ga"},
      {"a background change only", [](Frame& f) { f.At(1, 1) = Cell{'!', 0x07}; },
       "\x1b[H\x1b[48;2;0;0;0m!"},
      {"a long run of blanks is erased",
       [](Frame& f) { for (int c = 1; c <= 30; ++c) f.At(c, 2) = Cell{' ', 0x40}; },
       "\x1b[2H\x1b[48;2;170;0;0m\x1b[30X"},
  };
  // clang-format on
  for (const Case& c : cases) {
    StartTerminal(25, 80);
    Frame frame = BlankDisplay();
    frame.cursor_shape = kHiddenCursorShape;
    for (int column = 41; column <= 43; ++column) frame.At(column, 13) = Cell{'a', 0x17};
    frame.At(42, 13).ch = 'c';
    frame.At(2, 13) = Cell{'a', 0x17};
    frame.At(60, 13) = Cell{'a', 0x17};
    Render(frame);
    c.change(frame);
    const std::string_view bytes = Render(frame);
    ExpectSynchronized(bytes);
    EXPECT_EQ(bytes.substr(kSynchronizedBegin.size(),
                           bytes.size() - kSynchronizedBegin.size() - kSynchronizedEnd.size()),
              c.bytes)
        << c.what;
    EXPECT_EQ(Differences(frame), "") << c.what;
  }
}

TEST_F(RendererTest, ATerminalBelow80x25GetsNothingAndIsRepaintedOnceItFits) {
  Frame frame = BlankDisplay();
  frame.At(5, 5) = Cell{'x', 0x4E};
  Render(frame);
  for (auto [rows, columns] : {std::pair{24, 80}, std::pair{25, 79}, std::pair{0, 0}}) {
    terminal_->Resize(std::max(rows, 1), std::max(columns, 1));
    options_.terminal_rows = rows;
    options_.terminal_columns = columns;
    EXPECT_EQ(Render(frame), "") << rows << "x" << columns;
  }
  terminal_->Resize(25, 80);
  terminal_->Feed("\x1b[Hgarbage");
  options_.terminal_rows = 25;
  options_.terminal_columns = 80;
  Render(frame);
  EXPECT_EQ(Differences(frame), "");
}

TEST_F(RendererTest, AChangeOfSizeOrColourModeRepaintsWithoutInvalidate) {
  Frame frame = BlankDisplay();
  frame.At(80, 25) = Cell{'z', 0x2F};
  Render(frame);
  terminal_->Resize(30, 90);
  options_.terminal_rows = 30;
  options_.terminal_columns = 90;
  Render(frame);
  EXPECT_EQ(Differences(frame), "");
  // Every mode in turn, and back: each repaints in its own colours (none keeps the stand-ins
  // it chose for another), on the same colours in the frame: every attribute, dimmed.
  for (int attr = 0; attr < 256; ++attr)
    frame.cells[static_cast<std::size_t>(attr)] = Cell{'#', static_cast<std::uint8_t>(attr)};
  for (DacEntry& entry : frame.dac)
    entry = DacEntry{static_cast<std::uint8_t>(entry.red * 2 / 3),
                     static_cast<std::uint8_t>(entry.green * 2 / 3),
                     static_cast<std::uint8_t>(entry.blue / 2)};
  for (const ColourMode mode :
       {ColourMode::kPalette256, ColourMode::kStandard16, ColourMode::kPalette,
        ColourMode::kPalette256, ColourMode::kTrueColour, ColourMode::kStandard16}) {
    options_.colour_mode = mode;
    EXPECT_FALSE(Render(frame).empty());
    EXPECT_EQ(Differences(frame), "") << static_cast<int>(mode);
  }
  options_.character_set = CharacterSet::kAscii;  // a change of character set repaints too
  EXPECT_FALSE(Render(frame).empty());
}

// ---------------------------------------------------------------------------------------------
// The 256-colour palette.

struct Xterm256Entry {
  int index;
  Rgb8 colour;
};

// The xterm palette beyond the first 16, from its definition: the 6x6x6 cube and the greys.
std::vector<Xterm256Entry> Xterm256Palette() {
  constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  std::vector<Xterm256Entry> palette;
  for (int index = 16; index < 232; ++index) {
    const int n = index - 16;
    palette.push_back({index, Rgb8{static_cast<std::uint8_t>(kLevels[n / 36]),
                                   static_cast<std::uint8_t>(kLevels[n / 6 % 6]),
                                   static_cast<std::uint8_t>(kLevels[n % 6])}});
  }
  for (int index = 232; index < 256; ++index) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    palette.push_back({index, Rgb8{level, level, level}});
  }
  return palette;
}

float ChoiceDistance(Rgb8 a, Rgb8 b) { return StandInDistance(ToOklab(a), ToOklab(b)); }

TEST(NearestXterm256, IsAsNearInOklabAsAnyCubeOrGreyColour) {
  const std::vector<Xterm256Entry> palette = Xterm256Palette();
  std::vector<Rgb8> colours;
  for (int v = 0; v < 256; ++v) {  // every grey, every pure primary level
    const auto level = static_cast<std::uint8_t>(v);
    colours.insert(colours.end(), {Rgb8{level, level, level}, Rgb8{level, 0, 0}, Rgb8{0, level, 0},
                                   Rgb8{0, 0, level}});
  }
  std::mt19937 random(7);
  for (int n = 0; n < 3000; ++n)
    colours.push_back(Rgb8{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
  for (const Rgb8 colour : colours) {
    const int chosen = NearestXterm256(colour);
    ASSERT_GE(chosen, 16) << Describe(colour);
    float best = ChoiceDistance(colour, palette.front().colour);
    for (const Xterm256Entry& entry : palette)
      best = std::min(best, ChoiceDistance(colour, entry.colour));
    ASSERT_EQ(ChoiceDistance(colour, palette[static_cast<std::size_t>(chosen - 16)].colour), best)
        << Describe(colour) << " got " << chosen;
  }
}

// Every step of every fade of the show's palette: each of the 16 text colours at every level
// from 0 to 100, as the fades compute them. The stand-in may be greyer or darker, but never of
// another hue: brown must not pass through dark red and olive on its way to black. The bound is
// a chroma-weighted hue difference in OKLab; RGB distance breaks it (brown at 75 % goes to
// 135,0,0 with a difference of 0.08).
struct StandInCase {
  const char* name;
  ColourMode mode;
  int standard_colours;  // how many standard colours the stand-in comes from (kStandard16)
  float hue_bound;
};

class FadeHues : public ::testing::TestWithParam<StandInCase> {};

TEST_P(FadeHues, EveryFadeStepOfTheShowsPaletteKeepsItsHue) {
  const DacPalette vga = VgaTextPalette();
  for (std::uint8_t number = 0; number < 16; ++number) {
    const DacEntry base = vga[DacIndexForColour(number)];
    for (int level = 0; level <= 100; ++level) {
      auto scaled = [&](std::uint8_t v) { return static_cast<std::uint8_t>(v * level / 100); };
      const Rgb8 colour = ToRgb8(DacEntry{scaled(base.red), scaled(base.green), scaled(base.blue)});
      const Rgb8 stand_in =
          GetParam().mode == ColourMode::kPalette256
              ? Xterm256Colour(NearestXterm256(colour))
              : Xterm256Colour(NearestStandardColour(colour, GetParam().standard_colours));
      EXPECT_LE(HueDifference(ToOklab(colour), ToOklab(stand_in)), GetParam().hue_bound)
          << "colour " << int{number} << " at level " << level << ": " << Describe(colour)
          << " shown as " << Describe(stand_in);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FadeHues,
    ::testing::Values(StandInCase{"Xterm256", ColourMode::kPalette256, 16, 0.045F},
                      StandInCase{"Standard16", ColourMode::kStandard16, 16, 0.045F},
                      StandInCase{"Standard8", ColourMode::kStandard16, 8, 0.065F}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NearestXterm256, GreysStayGreyAndFullColoursAreTheirOwnNearest) {
  for (int v = 0; v < 256; v += 5) {
    const auto level = static_cast<std::uint8_t>(v);
    const Rgb8 grey = Xterm256Colour(NearestXterm256(Rgb8{level, level, level}));
    EXPECT_TRUE(grey.red == grey.green && grey.green == grey.blue) << v << " -> " << Describe(grey);
  }
  for (const Xterm256Entry& entry : Xterm256Palette())
    EXPECT_EQ(NearestXterm256(entry.colour), entry.index) << Describe(entry.colour);
  for (std::uint8_t index = 0; index < 16; ++index)
    EXPECT_EQ(NearestStandardColour(Xterm256Colour(index), 16), index);
  // Greys among the standard colours too, on a terminal of 16 colours and of 8: black, the two
  // greys and white, never brown or blue.
  for (int count : {8, 16}) {
    for (int v = 0; v < 256; v += 3) {
      const auto level = static_cast<std::uint8_t>(v);
      const std::uint8_t index = NearestStandardColour(Rgb8{level, level, level}, count);
      EXPECT_TRUE(index == 0 || index == 7 || index == 8 || index == 15)
          << v << " -> " << int{index} << " of " << count;
    }
  }
}

}  // namespace
}  // namespace ansicomic::testing
