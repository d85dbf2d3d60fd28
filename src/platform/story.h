// The story as the show tells it while it plays: every line it types, each title page's caption,
// the pause prompts, the booms, the final picture and the end, each with the show times at which
// it comes on the screen and leaves it. Captions, the transcript and a page's screen-reader text
// are made from these events, never from the screen's cells.
//
// The show tells a StoryListener handed to it (PlayShowWithStory); any back end or tool may be
// one. The calls come on the show's own thread, between its waits, in the order things happen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace ansicomic {

enum class StoryEventKind : std::uint8_t {
  kNarration,     // a narration line
  kDialogue,      // a dialogue line: who speaks, and the words
  kTitle,         // a title page: its caption
  kPause,         // the pause prompt, until a key ends it
  kBoom,          // the boom flash
  kFinalPicture,  // the picture after the story, which waits for a key
  kTallyRow,      // a row of the closing tally: a name and its count
  kEnd,           // the show is over; nothing follows
};

struct StoryEvent {
  StoryEventKind kind = StoryEventKind::kEnd;
  // The show's first event is 0, each one after it one more: Shown and Left of one event carry
  // the same number.
  std::uint32_t number = 0;
  // In UTF-8, without the blanks around them; valid during the call only.
  std::string_view speaker;  // dialogue: who speaks; a tally row: the name; else empty
  // Dialogue: the words after the speaker's field; narration: the line; a title page: its
  // caption; a tally row: the count; the pause prompt and the boom: "pause" and "BOOM"; the
  // final picture and the end: empty.
  std::string_view text;
  // A dialogue line that goes on with the speech of the dialogue line before it (it starts with
  // blanks where the speaker's field was): the same speaker, the same speech.
  bool continued = false;
  // The row of the window where its first character stands when it is shown, from 1: a line's
  // row, the boom's, 1 for the pause prompt and for a page (which fills the screen); 0 for the
  // end.
  int row = 0;
  // When the first visible character is written (a page or the boom: when its fade-in starts),
  // when the last one is (a page or the boom: when it is fully faded in), and when it leaves the
  // screen: cleared (also after a fade to black), scrolled off or typed over. `left` is known in
  // Left() only.
  PlatformTime appeared{0};
  PlatformTime complete{0};
  PlatformTime left{0};
};

class StoryListener {
 public:
  // `event` is on the screen in full: a line typed to its last character, a page or the boom
  // faded in, the pause prompt blinking. Events are shown in the order they appear.
  virtual void Shown(const StoryEvent& event) = 0;
  // `event`, shown before, has left the screen at `event.left`. By the end of the show every
  // event shown has left; the end itself leaves as it is shown.
  virtual void Left(const StoryEvent& event) = 0;

 protected:
  ~StoryListener() = default;
};

}  // namespace ansicomic
