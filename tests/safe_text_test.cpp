// What a message shows of a string from outside: letters of every script as they are, and '?'
// for each control character and for each piece of bytes that is no UTF-8 character, so that
// nothing can steer the terminal or break the message's line.
#include <gtest/gtest.h>

#include <string>

#include "files/safe_text.h"

namespace ansicomic::testing {
namespace {

struct Case {
  const char* what;
  std::string text;
  std::string shown;
};

TEST(SafeToShow, KeepsCharactersAndShowsControlsAndBrokenBytesAsQuestionMarks) {
  const Case cases[] = {
      {"plain text", "out/show.cast", "out/show.cast"},
      {"letters of other scripts and signs",
       "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xe2\x94\x80",
       "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xe2\x94\x80"},
      {"a title change and a screen clear", "a\x1b]0;pwned\a\x1b[2J.cast", "a?]0;pwned??[2J.cast"},
      {"line ends and a tab", "one\ntwo\r\tthree", "one?two??three"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a?b?"},
      {"C1 controls written as UTF-8 (CSI, NEL)",
       "a\xc2\x9b"
       "2J\xc2\x85z",
       "a?2J?z"},
      {"a C1 byte alone, as an 8-bit terminal reads CSI",
       "a\x9b"
       "2J",
       "a?2J"},
      {"a lead byte without its continuation", "a\xe2\x94z", "a?z"},
      {"a lead byte at the very end", "a\xe2\x94", "a?"},
      {"an overlong slash", "a\xc0\xaf", "a??"},
      {"an overlong form of ESC", "\xe0\x80\x9b[2J", "?[2J"},
      {"a surrogate", "a\xed\xa0\x80z", "a?z"},
      {"bytes that never begin a character", "\xfe\xff", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SafeToShow(c.text), c.shown);
    EXPECT_EQ(SafeToShow(SafeToShow(c.text)), SafeToShow(c.text)) << "shown twice, the same";
  }
}

}  // namespace
}  // namespace ansicomic::testing
