// How a message shows a string that came from outside: a path or an argument as it was typed, a
// name read from a file, a library's reason. Shown as it is, such a string could steer the
// terminal that shows the message (ESC begins a sequence that retitles the window or clears the
// screen) or split the message's one line (a line feed). Every program's messages go through
// this one function.
#pragma once

#include <string>
#include <string_view>

namespace ansicomic {

// `text` with every control character (C0, DEL, and the C1 characters U+0080 to U+009F) and every
// byte that is no part of a well-formed UTF-8 character as '?'; everything else, letters of any
// script included, as it is.
std::string SafeToShow(std::string_view text);

}  // namespace ansicomic
