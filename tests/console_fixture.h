// A memory console for tests: a fresh display, the interpreter reset, the virtual clock at 0.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"

namespace ansicomic::testing {

// `bytes` readable in a failure message: ESC as "ESC", other control bytes as \xNN.
inline std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch == 27)
      text += "ESC";
    else if (ch < 32 || ch >= 127)
      text += std::string("\\x") + kHex[ch >> 4] + kHex[ch & 15];
    else
      text += c;
  }
  return text;
}

// A display with every cell holding `ch` in `attr`, so that any cell written or cleared shows.
inline Frame FilledDisplay(std::uint8_t ch, std::uint8_t attr) {
  Frame display = BlankDisplay();
  display.cells.fill(Cell{ch, attr});
  return display;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(1, 1); }

  void Start(int column, int row, Frame display = BlankDisplay()) {
    display.cursor_column = column;
    display.cursor_row = row;
    platform_ = std::make_unique<MemoryPlatform>();
    ConsoleInit(*platform_, display);
    AnsiReset();
  }

  static void Feed(std::string_view bytes) {
    for (char ch : bytes) AnsiFeed(static_cast<std::uint8_t>(ch));
  }

  // The cursor as the console reports it, window-relative.
  static std::pair<int, int> Cursor() { return {WhereX(), WhereY()}; }

  static const Cell& At(int column, int row) { return ConsoleDisplay().At(column, row); }

  // The characters of columns `from` to `to` of `row`.
  static std::string RowText(int row, int from = 1, int to = kScreenColumns) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(At(column, row).ch);
    return text;
  }

  static bool RowBlank(int row, int from = 1, int to = kScreenColumns) {
    return RowText(row, from, to) == std::string(static_cast<std::size_t>(to - from + 1), ' ');
  }

  long long NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(platform_->Now()).count();
  }

  MemoryPlatform& platform() { return *platform_; }

 private:
  std::unique_ptr<MemoryPlatform> platform_;
};

}  // namespace ansicomic::testing
