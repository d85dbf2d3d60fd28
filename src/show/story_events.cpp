#include "show/story_events.h"

#include <array>
#include <cstdint>

#include "console/console.h"
#include "vga/cp437.h"

namespace ansicomic {

namespace {

// A line of ShortString's 255 bytes takes at most three UTF-8 bytes a character.
constexpr std::size_t kTextBytes = 3 * ShortString::kCapacity;
constexpr std::size_t kSpeakerBytes = 3 * 16;
// More than the screen's rows, the pause prompt and a page together: every event on a screen.
constexpr std::size_t kSlots = 32;

// The dialogue layout: the speaker in columns 1-8, the colon in column 9; a continuation line
// has blanks in columns 1-10.
constexpr std::size_t kSpeakerField = 8;
constexpr std::size_t kContinuationIndent = 10;
// A typed line longer than a row goes on in the next one.
constexpr std::size_t kRowLength = kScreenColumns;

// What a character written to the console shows: not a blank, and not one of the control bytes
// that the console acts on instead of showing them (every other one shows its glyph).
bool Visible(std::uint8_t ch) {
  switch (ch) {
    case 0:
    case ' ':
    case 0xFF:  // a blank in code page 437
    case 7:
    case 8:
    case 10:
    case 13: return false;
    default: return true;
  }
}

// UTF-8 text in fixed storage; a character that does not fit whole is left out.
class Utf8Writer {
 public:
  explicit Utf8Writer(std::span<char> out) : out_(out) {}

  void Add(std::uint8_t ch) {
    const std::string_view glyph = Cp437ToUtf8(ch);
    if (glyph.size() > out_.size() - size_) return;
    for (char byte : glyph) out_[size_++] = byte;
  }
  // `bytes` from `from` to `to` (not included) with the blanks around them left out.
  void AddTrimmed(const ShortString& bytes, std::size_t from, std::size_t to) {
    while (from < to && !Visible(bytes[from])) ++from;
    while (to > from && !Visible(bytes[to - 1])) --to;
    for (std::size_t i = from; i < to; ++i) Add(bytes[i]);
  }
  void Add(std::string_view text) {
    for (char ch : text) Add(static_cast<std::uint8_t>(ch));
  }
  std::size_t size() const { return size_; }

 private:
  std::span<char> out_;
  std::size_t size_ = 0;
};

// One event that is on the screen, or coming on it.
struct Slot {
  bool used = false;
  bool shown = false;               // told with Shown(); otherwise not yet on the screen in full
  int first_row = 0, last_row = 0;  // the window's rows that it occupies
  StoryEvent event;
  std::array<char, kSpeakerBytes> speaker{};
  std::size_t speaker_size = 0;
  std::array<char, kTextBytes> text{};
  std::size_t text_size = 0;
};

struct Story {
  StoryListener* listener = nullptr;
  std::array<Slot, kSlots> slots;
  std::uint32_t next_number = 0;
  // The line being typed, with the indices of its first and last visible characters.
  Slot* line = nullptr;
  std::size_t line_first = 0, line_last = 0, line_length = 0;
  Slot* fading_in = nullptr;
  Slot* pause = nullptr;
  // Who spoke last, for a continuation line.
  std::array<char, kSpeakerBytes> last_speaker{};
  std::size_t last_speaker_size = 0;
};

Story g_story;

int WindowRows() { return CurrentWindow().Height(); }

void Free(Slot& slot) {
  slot.used = false;
  if (g_story.line == &slot) g_story.line = nullptr;
  if (g_story.fading_in == &slot) g_story.fading_in = nullptr;
  if (g_story.pause == &slot) g_story.pause = nullptr;
}

const StoryEvent& Told(Slot& slot) {
  slot.event.speaker = std::string_view(slot.speaker.data(), slot.speaker_size);
  slot.event.text = std::string_view(slot.text.data(), slot.text_size);
  return slot.event;
}

void Show(Slot& slot) {
  slot.event.number = g_story.next_number++;
  slot.event.row = slot.first_row;
  slot.shown = true;
  g_story.listener->Shown(Told(slot));
}

void Leave(Slot& slot) {
  slot.event.left = ConsoleClock();
  g_story.listener->Left(Told(slot));
  Free(slot);
}

// Every event on the screen for which `gone` holds leaves it, in the order they were shown; those
// not yet shown in full are forgotten.
template <typename Gone>
void LeaveWhere(Gone&& gone) {
  for (Slot& slot : g_story.slots)
    if (slot.used && !slot.shown && gone(slot)) Free(slot);
  for (;;) {
    Slot* first = nullptr;
    for (Slot& slot : g_story.slots)
      if (slot.used && slot.shown && gone(slot) &&
          (first == nullptr || slot.event.number < first->event.number))
        first = &slot;
    if (first == nullptr) return;
    Leave(*first);
  }
}

void LeaveRows(int first_row, int last_row) {
  LeaveWhere(
      [&](const Slot& slot) { return slot.first_row <= last_row && slot.last_row >= first_row; });
}

// A slot for a new event occupying `first_row` to `last_row`. With every slot taken (a screen
// holds fewer events than there are slots), the event shown first makes room by leaving.
Slot& NewSlot(StoryEventKind kind, int first_row, int last_row) {
  Slot* free = nullptr;
  for (Slot& slot : g_story.slots)
    if (!slot.used) {
      free = &slot;
      break;
    }
  if (free == nullptr) {
    Slot* oldest = &g_story.slots.front();
    for (Slot& slot : g_story.slots)
      if (slot.shown && (!oldest->shown || slot.event.number < oldest->event.number))
        oldest = &slot;
    if (oldest->shown)
      Leave(*oldest);
    else
      Free(*oldest);
    free = oldest;
  }
  *free = Slot{};
  free->used = true;
  free->first_row = first_row;
  free->last_row = last_row;
  free->event.kind = kind;
  return *free;
}

void SetSpeaker(Slot& slot, std::span<const char> speaker) {
  for (char ch : speaker) slot.speaker[slot.speaker_size++] = ch;
}

// Splits a dialogue line (or a tally row, laid out alike) into who speaks and what is said.
void SplitDialogue(Slot& slot, const ShortString& line) {
  Utf8Writer text(slot.text);
  bool indented = line.size() > kContinuationIndent;
  for (std::size_t i = 0; i < kContinuationIndent && indented; ++i) indented = !Visible(line[i]);
  if (slot.event.kind == StoryEventKind::kDialogue && indented) {
    slot.event.continued = true;
    SetSpeaker(slot, std::span(g_story.last_speaker).first(g_story.last_speaker_size));
    text.AddTrimmed(line, kContinuationIndent, line.size());
  } else if (line.size() > kSpeakerField && line[kSpeakerField] == ':') {
    Utf8Writer speaker(slot.speaker);
    speaker.AddTrimmed(line, 0, kSpeakerField);
    slot.speaker_size = speaker.size();
    text.AddTrimmed(line, kSpeakerField + 1, line.size());
    if (slot.event.kind == StoryEventKind::kDialogue) {
      g_story.last_speaker = slot.speaker;
      g_story.last_speaker_size = slot.speaker_size;
    }
  } else {
    text.AddTrimmed(line, 0, line.size());
  }
  slot.text_size = text.size();
}

// The lines of the window move up by `rows`: what goes above the first row has left.
void Scroll(int rows) {
  for (Slot& slot : g_story.slots) {
    if (!slot.used) continue;
    slot.first_row -= rows;
    slot.last_row -= rows;
  }
  LeaveWhere([](const Slot& slot) { return slot.first_row < 1; });
}

}  // namespace

void StartStory(StoryListener* listener) {
  g_story = Story{};
  g_story.listener = listener;
}

void EndStory() {
  if (g_story.listener == nullptr) return;
  LeaveWhere([](const Slot&) { return true; });
  StoryEvent end;
  end.kind = StoryEventKind::kEnd;
  end.number = g_story.next_number++;
  end.appeared = end.complete = end.left = ConsoleClock();
  g_story.listener->Shown(end);
  g_story.listener->Left(end);
  g_story.listener = nullptr;
}

void StoryLineBegins(StoryEventKind kind, const ShortString& line) {
  if (g_story.listener == nullptr) return;
  const int row = WhereY();
  // A line typed where another one stands (on row 24, which gets no line end) replaces it.
  if (!line.empty()) LeaveRows(row, row);
  std::size_t first = 0;
  while (first < line.size() && !Visible(line[first])) ++first;
  if (first == line.size()) return;  // nothing will show
  std::size_t last = line.size() - 1;
  while (!Visible(line[last])) --last;

  const int last_row = row + static_cast<int>((line.size() - 1) / kRowLength);
  Slot& slot = NewSlot(kind, row, last_row);
  if (kind == StoryEventKind::kNarration) {
    Utf8Writer text(slot.text);
    text.AddTrimmed(line, 0, line.size());
    slot.text_size = text.size();
  } else {
    SplitDialogue(slot, line);
  }
  g_story.line = &slot;
  g_story.line_first = first;
  g_story.line_last = last;
  g_story.line_length = line.size();
}

void StoryCharacterWritten(std::size_t index) {
  if (g_story.line == nullptr) return;
  if (index == g_story.line_first) g_story.line->event.appeared = ConsoleClock();
  if (index == g_story.line_last) g_story.line->event.complete = ConsoleClock();
}

void StoryLineEnds() {
  Slot* const line = g_story.line;
  if (line == nullptr) return;
  g_story.line = nullptr;
  Show(*line);
  // Writing in the last column of the last row wraps, and scrolls the window.
  const int cursor_row = line->first_row + static_cast<int>(g_story.line_length / kRowLength);
  if (cursor_row > WindowRows()) Scroll(cursor_row - WindowRows());
}

void StoryLineFeed() {
  if (g_story.listener != nullptr && WhereY() == WindowRows()) Scroll(1);
}

void StoryRowsCleared(int first_row, int last_row) {
  if (g_story.listener != nullptr) LeaveRows(first_row, last_row);
}

void StoryScreenCleared() { StoryRowsCleared(1, WindowRows()); }

void StoryPageDrawn(StoryEventKind kind, std::span<const ShortString> lines) {
  if (g_story.listener == nullptr) return;
  Slot& slot = NewSlot(kind, 1, WindowRows());
  if (kind == StoryEventKind::kTitle) slot.text_size = PageCaption(lines, slot.text);
  slot.event.appeared = ConsoleClock();
  g_story.fading_in = &slot;
}

void StoryWordDrawn(StoryEventKind kind, std::string_view word, int row) {
  if (g_story.listener == nullptr) return;
  Slot& slot = NewSlot(kind, row, row);
  Utf8Writer text(slot.text);
  text.Add(word);
  slot.text_size = text.size();
  slot.event.appeared = ConsoleClock();
  g_story.fading_in = &slot;
}

void StoryFadedIn() {
  Slot* const slot = g_story.fading_in;
  if (slot == nullptr) return;
  g_story.fading_in = nullptr;
  slot->event.complete = ConsoleClock();
  Show(*slot);
}

void StoryPauseShows() {
  if (g_story.listener == nullptr || g_story.pause != nullptr) return;
  Slot& slot = NewSlot(StoryEventKind::kPause, 1, 1);
  Utf8Writer text(slot.text);
  text.Add("pause");
  slot.text_size = text.size();
  slot.event.appeared = slot.event.complete = ConsoleClock();
  g_story.pause = &slot;
  Show(slot);
}

void StoryPauseGone() {
  if (g_story.pause != nullptr) Leave(*g_story.pause);
}

std::size_t PageCaption(std::span<const ShortString> lines, std::span<char> out) {
  Utf8Writer caption(out);
  bool bold = false;
  bool blank_due = false;  // a blank goes before the next caption character
  const auto blank = [&] { blank_due = caption.size() > 0; };
  for (const ShortString& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::uint8_t ch = line[i];
      if (ch == 27 && i + 1 < line.size() && line[i + 1] == '[') {
        // A control sequence: parameters and intermediate bytes, then its final byte.
        std::size_t end = i + 2;
        while (end < line.size() && (line[end] < 0x40 || line[end] > 0x7E)) ++end;
        if (end == line.size()) break;
        if (line[end] == 'm') {
          int param = 0;
          for (std::size_t p = i + 2; p <= end; ++p) {
            if (line[p] >= '0' && line[p] <= '9') {
              param = param * 10 + (line[p] - '0');
              if (param > 9999) param = 9999;
              continue;
            }
            if (param == 0 && bold) {
              bold = false;
              blank();
            } else if (param == 1) {
              bold = true;
            }
            param = 0;
          }
        } else if (bold) {
          blank();
        }
        i = end;
      } else if (bold) {
        // A page's bytes go through the interpreter, for which a tab moves the cursor.
        if (Visible(ch) && ch != '\t') {
          if (blank_due) caption.Add(' ');
          blank_due = false;
          caption.Add(ch);
        } else {
          blank();
        }
      }
    }
    if (bold) blank();
  }
  return caption.size();
}

}  // namespace ansicomic
