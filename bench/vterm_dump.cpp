// The peer of `ansicomic-dump < bytes` for bench/ansi_vs_libvterm.py: libvterm's screen, 80x25,
// fed standard input a 64 KiB block at a time as the dump reads it, then every cell printed.
// libvterm takes the bytes as 8-bit characters (not UTF-8), one cell each, as the interpreter
// takes code page 437.
//
//   build/bench/ansicomic_bench_vterm_dump < bytes > screen.txt
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

int main() {
  constexpr int kRows = 25;
  constexpr int kColumns = 80;
  const std::unique_ptr<VTerm, decltype(&vterm_free)> vterm(vterm_new(kRows, kColumns),
                                                            &vterm_free);
  vterm_set_utf8(vterm.get(), 0);
  VTermScreen* screen = vterm_obtain_screen(vterm.get());
  vterm_screen_reset(screen, 1);
  std::array<char, 64 * 1024> block;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "ansicomic_bench_vterm_dump: reading standard input: %s\n",
                   std::strerror(errno));
      return 1;
    }
    vterm_input_write(vterm.get(), block.data(), static_cast<std::size_t>(got));
  }
  // Each cell as its character and colours, so that the screen is read as the dump reads its own.
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      std::printf("%02x%02x%02x", cell.chars[0] & 0xFF, cell.fg.indexed.idx, cell.bg.indexed.idx);
    }
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
