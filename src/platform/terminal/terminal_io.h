// Reading and writing the terminal's file descriptors. A terminal that goes away (the window
// closed, the connection dropped) shows as EIO, EPIPE or end of input; the program then ends
// quietly instead of retrying forever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ansicomic {

// Thrown when the terminal is gone; the app ends with exit code 1.
struct TerminalLost {};

// Writes all of `bytes`, through partial writes and interruptions by signals.
void WriteAll(int fd, std::string_view bytes);

// Reads what input has arrived into `buffer` after poll() reported it; empty when a signal
// interrupted the read.
std::span<const std::uint8_t> ReadAvailable(int fd, std::span<std::uint8_t> buffer);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The window's size in cells; 80x25 when the terminal does not say.
TerminalSize QueryTerminalSize(int fd);

}  // namespace ansicomic
