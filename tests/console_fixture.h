// A memory console for tests: a fresh display, the interpreter reset, the virtual clock at 0.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "video/dac.h"

namespace ansicomic::testing {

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

  static const Cell& At(int column, int row) { return ConsoleDisplay().At(column, row); }

  // The characters of columns `from` to `to` of `row`.
  static std::string RowText(int row, int from = 1, int to = kScreenColumns) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(At(column, row).ch);
    return text;
  }

  static bool RowBlank(int row, int from = 1, int to = kScreenColumns) {
    return RowText(row, from, to) == std::string(to - from + 1, ' ');
  }

  long long NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(platform_->Now()).count();
  }

  MemoryPlatform& platform() { return *platform_; }

 private:
  std::unique_ptr<MemoryPlatform> platform_;
};

}  // namespace ansicomic::testing
