// Reading and writing the terminal's file descriptors. A terminal that goes away (the window
// closed, the connection dropped) shows as EIO, EPIPE or end of input; the program then ends
// instead of retrying forever.
//
// Output never waits for the terminal: it goes through a descriptor of its own that does not
// block, and a write takes what the terminal has room for. What is left waits for the terminal
// to be writable again, which the platform watches together with the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ansicomic {

// Thrown when the terminal is gone; the app ends with exit code 1.
struct TerminalLost {
  int error = 0;  // the errno that showed it; 0 for end of input (the terminal hung up)
};

// A new descriptor for writing to the terminal that `fd` is open on, which does not block. It
// is the terminal opened again rather than `fd` made non-blocking, since that would change the
// descriptor for the shell and for everything else that writes to the terminal. When the
// terminal cannot be opened again, a duplicate of `fd` as it is, whose writes may wait.
int OpenTerminalForWriting(int fd);

// Writes as much of `bytes` as the terminal takes now, through interruptions by signals, and
// returns how much that was: less than all when the terminal has no more room.
std::size_t WriteWhatFits(int fd, std::string_view bytes);

// Whether `a` and `b` are open on the same terminal.
bool SameTerminal(int a, int b);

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
