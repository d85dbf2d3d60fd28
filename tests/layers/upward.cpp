// A back end that reaches up to the console, as the terminal renderer would with these lines.
#include <console/console.h>

namespace ansicomic {
void ProbeClearsTheScreen() { ClrScr(); }
}  // namespace ansicomic
