// ansicomic: plays the comic full-screen in the terminal. Arguments are ignored.
#include "platform/terminal/terminal_app.h"
#include "show/script.h"

int main() { return ansicomic::RunInTerminal(ansicomic::PlayShow); }
