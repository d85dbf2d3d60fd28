/*
 * Holds the show's pages and story lines to fixed byte lengths, permitted bytes and rules between
 * lines, then draws the pages on a memory platform and inspects the cells, so that an edited text
 * that no longer fits is reported with its place. The Checker's constructor decides which files
 * are usable; Run works only on those, first on their bytes and then on the screen, and sorts what
 * it found. The drawing checks read the console as the last Draw left it, so each must follow the
 * Draw it judges. Lines, rows and columns count from 1.
 */
#include "harness/content_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "ansi/ansi.h"
#include "console/console.h"
#include "platform/memory/memory_platform.h"
#include "show/pages.h"
#include "show/present.h"
#include "video/dac.h"

namespace ansicomic {

namespace {

const std::string kEsc = "\x1b";
const std::string kReset = kEsc + "[0m";
const std::string kBold = kEsc + "[1m";

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", byte);
  return text;
}

int Column(std::size_t index) { return static_cast<int>(index) + 1; }

std::size_t Count(const std::string& line, unsigned char byte) {
  // The cast to char matters: where char is signed, F8h is stored as a negative value and would
  // not equal the unsigned 248.
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), static_cast<char>(byte)));
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// An escape sequence of a line: where its ESC is, and the text between ESC[ and its letter plus
// the letter ("<broken>" when it is no ESC[ sequence).
struct Sequence {
  std::size_t at;
  std::string text;
};

// Searches on from one byte past the last ESC, so a broken sequence does not hide a whole one
// behind it. For ESC[1;34m at index 0 the scan stops at the m, index 6, and the text is the 5
// bytes from index 2: 1;34m.
std::vector<Sequence> Sequences(const std::string& line) {
  std::vector<Sequence> sequences;
  for (std::size_t i = line.find('\x1b'); i != std::string::npos; i = line.find('\x1b', i + 1)) {
    // With ESC as the last byte, end lies beyond the line, and the size test below settles it as
    // broken before line[i + 1] is read.
    std::size_t end = i + 2;
    while (end < line.size() &&
           (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ';'))
      ++end;
    sequences.push_back({i, end < line.size() && line[i + 1] == '['
                                ? line.substr(i + 2, end - i - 1)
                                : std::string("<broken>")});
  }
  return sequences;
}

// Takes the text that Sequences returns. 24C passes; C alone lacks a digit and 1;5C has a
// semicolon among its digits, so both are refused, as is the marker for a broken sequence.
bool IsAllowedSequence(const std::string& sequence) {
  static const std::set<std::string> kSgr = {"0m", "1m", "33m", "37m", "1;34m"};
  if (kSgr.contains(sequence)) return true;
  if (sequence.size() >= 2 && sequence.back() == 'C') {
    const std::string digits = sequence.substr(0, sequence.size() - 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); });
  }
  return false;
}

// The bytes of a line other than printable ASCII and its escape sequences, each with where it is.
std::vector<std::pair<std::size_t, unsigned char>> SpecialBytes(const std::string& line) {
  std::vector<std::pair<std::size_t, unsigned char>> bytes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto ch = static_cast<unsigned char>(line[i]);
    if (ch == 0x1b) {
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i + 1]))) ++i;
      // Steps onto the letter; the for loop's own ++i then passes it. With ESC[0m at index 0 the
      // inner loop stops at 2, this makes it 3, and index 4 is the next byte examined.
      ++i;
      continue;
    }
    if (ch < 0x20 || ch > 0x7e) bytes.emplace_back(i, ch);
  }
  return bytes;
}

struct PageRules {
  const char* name;
  std::vector<std::size_t> lengths;  // every slot, the last one included
  std::set<unsigned char> allowed_special;
  std::set<unsigned char> required_special;
  bool escapes_allowed;
};

const PageRules kPageRules[] = {
    {"logo-page",
     {50, 70, 74, 73, 73, 73, 73, 73, 73, 73, 73, 73, 76,
      73, 73, 73, 73, 73, 74, 73, 52, 48, 0,  0,  0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8},
     {0xF8},
     true},
    {"title-card-1",
     {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {},
     {},
     true},
    {"title-card-2",
     {56, 60, 58, 58, 72, 75, 75, 75, 78, 60, 66, 59, 58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8},
     {0xF8},
     true},
    {"title-card-3",
     {56, 60, 58, 58, 76, 78, 78, 78, 78, 48, 58, 67, 58, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8},
     {0xF8},
     true},
    {"title-card-4",
     {56, 60, 58, 58, 68, 70, 70, 70, 73, 20, 66, 59, 58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8},
     {0xF8},
     true},
    {"opening-picture",
     {0, 0, 0, 33, 43, 46, 47, 50, 52, 54, 56, 58, 59, 60, 0},
     {0xD0},
     {0xD0},
     false},
    {"notes-picture",
     {23, 29, 39, 52, 44, 62, 66, 61, 56, 38, 37, 35, 30, 5, 0},
     {0xD0, 0xD2, 0xFD, 0xF8, 0x0E},
     {0xD0, 0xD2, 0xFD, 0xF8, 0x0E},
     true},
    {"final-page",
     {27, 26, 36, 65, 67, 67, 65, 67, 67, 67, 76, 36, 62,
      62, 43, 43, 41, 33, 31, 38, 50, 28, 33, 0,  0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0x09},
     {0xD0, 0xD2, 0xCF, 0xFD},
     false},
};

// The 35 story lines: kinds, lengths, speakers.
enum LineKind { kNarration, kDialogue, kContinuation, kRule, kTally };
struct LineRule {
  LineKind kind;
  std::size_t length;
  int speaker = 0;  // 1 to 4 for dialogue
};

const LineRule kLineRules[] = {
    {kNarration, 65},    {kNarration, 61},    {kNarration, 60},    {kNarration, 7},
    {kDialogue, 32, 1},  {kDialogue, 76, 2},  {kContinuation, 20}, {kDialogue, 76, 3},
    {kContinuation, 23}, {kNarration, 70},    {kNarration, 26},    {kDialogue, 31, 1},
    {kNarration, 75},    {kNarration, 74},    {kNarration, 16},    {kDialogue, 33, 1},
    {kDialogue, 65, 3},  {kDialogue, 44, 2},  {kDialogue, 75, 1},  {kContinuation, 17},
    {kDialogue, 71, 2},  {kContinuation, 37}, {kNarration, 56},    {kDialogue, 48, 1},
    {kNarration, 74},    {kNarration, 30},    {kDialogue, 48, 4},  {kNarration, 41},
    {kNarration, 51},    {kRule, 57},         {kTally, 12},        {kTally, 12},
    {kTally, 12},        {kTally, 12},        {kTally, 12},
};

// A file saved with DOS line ends: every line but the empty last one ends in CR. Reported once
// rather than as a stray 0Dh and a wrong length on every line.
bool EndsEveryLineInCarriageReturn(const std::vector<std::string>& lines) {
  bool any = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line.back() != '\r') return false;
    any = true;
  }
  return any;
}

// Good for one Run: usable_ points into the vector given to the constructor, which must outlive
// the checker, and Run moves the problems out.
class Checker {
 public:
  // The tests go from coarse to fine, and a file that fails one skips the rest, so a file with DOS
  // line ends gives one problem instead of one per line. A file that passes has as many lines as
  // its manifest entry, which is why later checks index lines without testing.
  explicit Checker(const std::vector<ContentText>& files) {
    for (const ContentFile& entry : ContentFiles()) {
      // Files are matched by the address of their manifest entry, not by name or path, so entry
      // must point into ContentFiles().
      const auto found = std::find_if(files.begin(), files.end(), [&](const ContentText& text) {
        return text.entry == &entry;
      });
      if (found == files.end()) {
        problems_.push_back({std::string(entry.file_name), 1, 1, "the file is missing"});
        continue;
      }
      if (!found->unreadable.empty()) {
        Report(*found, 1, 1, found->unreadable);
        continue;
      }
      if (EndsEveryLineInCarriageReturn(found->lines)) {
        Report(*found, 1, 1,
               "every line ends in CR LF, as DOS and Windows write them: save the file with LF "
               "line ends");
        continue;
      }
      if (found->lines.size() != found->slots) {
        Report(*found, static_cast<int>(found->lines.size()), 1,
               std::to_string(found->lines.size()) + " line slots (LF-separated), expected " +
                   std::to_string(found->slots));
        continue;
      }
      // A manifest that gives other slots than the show's has that reported against it; the
      // rules, made for the show's, cannot be run.
      if (found->slots != entry.lines.size()) continue;
      // Goes through all the lines so that the overlong ones are reported together. A line of 255
      // bytes passes; for a longer one the column given is 256, the first byte too many. Draw can
      // then put each line whole into a ShortString.
      bool fits = true;
      for (std::size_t n = 0; n < found->lines.size(); ++n)
        if (found->lines[n].size() > ShortString::kCapacity) {
          Report(*found, static_cast<int>(n) + 1, static_cast<int>(ShortString::kCapacity) + 1,
                 "longer than 255 bytes");
          fits = false;
        }
      if (fits) usable_[std::string(entry.name)] = &*found;
    }
  }

  // Bytes first, then the fixed lines, then the drawings. The stable sort keeps that order among
  // problems at the same place, so a fault in the bytes stands before what it does on the screen.
  std::vector<ContentProblem> Run() {
    for (const ContentFile& entry : ContentFiles()) {
      const ContentText* text = Usable(entry.name);
      if (text == nullptr) continue;
      if (entry.kind == ContentKind::kStoryLines) {
        CheckStoryLines(*text);
        continue;
      }
      const auto* const rules =
          std::find_if(std::begin(kPageRules), std::end(kPageRules),
                       [&](const PageRules& r) { return r.name == entry.name; });
      if (rules == std::end(kPageRules))
        Report(*text, 1, 1, "no rules for this page: give it its rules in content_check.cpp");
      else
        CheckPageBytes(*text, *rules);
    }
    CheckFixedLines();
    CheckDrawing();
    CheckFinalPageTabs();
    CheckTitleCard3End();
    std::stable_sort(
        problems_.begin(), problems_.end(), [](const ContentProblem& a, const ContentProblem& b) {
          return std::tie(a.path, a.line, a.column) < std::tie(b.path, b.line, b.column);
        });
    return std::move(problems_);
  }

 private:
  // Null means that the constructor turned the file down; callers then skip their check without
  // another report.
  const ContentText* Usable(std::string_view name) const {
    const auto found = usable_.find(std::string(name));
    return found == usable_.end() ? nullptr : found->second;
  }

  void Report(const ContentText& text, int line, int column, std::string message) {
    problems_.push_back({text.path, line, column, std::move(message)});
  }

  // --- bytes: lengths, escape sequences, special bytes -------------------------------------

  void CheckPageBytes(const ContentText& text, const PageRules& rules) {
    std::set<unsigned char> seen;
    for (std::size_t n = 1; n <= text.lines.size(); ++n) {
      const std::string& line = text.lines[n - 1];
      const int number = static_cast<int>(n);
      const std::size_t expected = rules.lengths[n - 1];
      // The smaller of the two sizes is the index where the line and its expected length part: 70
      // bytes for 73 points at column 71, the first one lacking, and 75 for 73 at column 74, the
      // first one over.
      if (line.size() != expected)
        Report(text, number, Column(std::min(line.size(), expected)),
               std::to_string(line.size()) + " bytes, expected " + std::to_string(expected));
      for (const Sequence& sequence : Sequences(line)) {
        if (!rules.escapes_allowed)
          Report(text, number, Column(sequence.at), "no escape sequence belongs in this file");
        else if (!IsAllowedSequence(sequence.text))
          Report(text, number, Column(sequence.at),
                 "ESC[" + sequence.text + " is none of ESC[0m, 1m, 33m, 37m, 1;34m and ESC[nC");
      }
      for (const auto& [at, byte] : SpecialBytes(line)) {
        if (!rules.allowed_special.contains(byte))
          Report(text, number, Column(at), "byte " + Hex(byte) + " does not belong in this file");
        seen.insert(byte);
      }
    }
    for (unsigned char byte : rules.required_special)
      if (!seen.contains(byte))
        Report(text, 1, 1, "byte " + Hex(byte) + " is missing from the file");
  }

  // --- lines that other lines or the show depend on ------------------------------------------

  // Line n (1-based) of page `name`, or nullptr when the page is not usable.
  const std::string* Line(std::string_view name, std::size_t n) const {
    const ContentText* text = Usable(name);
    return text == nullptr || n > text->lines.size() ? nullptr : &text->lines[n - 1];
  }

  // Dereferences Usable without a test, so call it only for a page already found usable.
  void ExpectLine(std::string_view name, std::size_t n, bool holds, const std::string& message) {
    if (!holds) Report(*Usable(name), static_cast<int>(n), 1, message);
  }

  void CheckFixedLines() {
    if (const ContentText* logo = Usable("logo-page")) {
      const auto& lines = logo->lines;
      ExpectLine("logo-page", 13, Count(lines[12], 0xF8) >= 1,
                 "the logo's signature mark F8h is missing");
      // On screen the 3 blanks fill columns 1 to 3, ESC[24C moves from column 4 to 28, and the 24
      // characters of the credit end in column 51; CheckDrawing looks for them there.
      ExpectLine("logo-page", 22,
                 lines[21] == kBold + "   " + kReset + kEsc + "[24C" + kBold +
                                  "vantor ascii presents..." + kReset,
                 "the credit line must stay ESC[1m, 3 blanks, ESC[0mESC[24CESC[1mvantor ascii "
                 "presents...ESC[0m");
      // CheckPageBytes lets allowed sequences pass anywhere on this page, so keeping them out of
      // the logo's own lines falls to this loop.
      for (std::size_t n = 1; n <= 21; ++n)
        if (const std::size_t esc = lines[n - 1].find('\x1b'); esc != std::string::npos)
          Report(*logo, static_cast<int>(n), Column(esc),
                 "the logo itself has no escape sequences");
    }
    if (const std::string* line = Line("title-card-1", 1))
      ExpectLine("title-card-1", 1, *line == kReset, "the first line must be ESC[0m alone");

    const ContentText* card2 = Usable("title-card-2");
    const ContentText* card3 = Usable("title-card-3");
    const ContentText* card4 = Usable("title-card-4");
    if (card2 && card3 && card4) {
      for (std::size_t n : {1u, 2u, 3u, 4u, 13u}) {
        ExpectLine("title-card-3", n, card3->lines[n - 1] == card2->lines[n - 1],
                   "frame line " + std::to_string(n) + " differs from title-card-2's");
        ExpectLine("title-card-4", n, card4->lines[n - 1] == card2->lines[n - 1],
                   "frame line " + std::to_string(n) + " differs from title-card-2's");
      }
      ExpectLine("title-card-3", 11, card3->lines[10] == card2->lines[3],
                 "title card 3 repeats the second side bars (title-card-2 line 4)");
      ExpectLine("title-card-4", 12, card2->lines[11] == card4->lines[11],
                 "the lower corners differ from title-card-2's");
    }
    if (card2)
      ExpectLine("title-card-2", 9, Count(card2->lines[8], 0xF8) >= 1, "the mark F8h is missing");
    if (card4)
      ExpectLine("title-card-4", 9, Count(card4->lines[8], 0xF8) >= 1, "the mark F8h is missing");
    if (card3) {
      ExpectLine("title-card-3", 10, Count(card3->lines[9], 0xF8) >= 1, "the mark F8h is missing");
      // ESC[78C moves from column 1 to 79, where one bright blank is written: 5 + 4 + 1 + 4 = 14
      // bytes, the length in kPageRules. CheckTitleCard3End looks for that blank on the screen.
      ExpectLine("title-card-3", 14, card3->lines[13] == kEsc + "[78C" + kBold + " " + kReset,
                 "the last line must be ESC[78CESC[1m, a blank, ESC[0m");
    }

    if (const std::string* line = Line("opening-picture", 5))
      ExpectLine("opening-picture", 5, Count(*line, 0xD0) == 1, "one D0h belongs on this line");

    if (const ContentText* notes = Usable("notes-picture")) CheckNotes(*notes);
    if (const ContentText* final_page = Usable("final-page")) CheckFinalLines(*final_page);
  }

  void CheckNotes(const ContentText& notes) {
    const auto& lines = notes.lines;
    for (std::size_t n : {1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
      ExpectLine("notes-picture", n, lines[n - 1].rfind(kReset, 0) == 0,
                 "the line must start with ESC[0m");
    for (std::size_t n : {11u, 12u, 13u})
      ExpectLine("notes-picture", n, lines[n - 1].rfind(kEsc + "[37m", 0) == 0,
                 "the line must start with ESC[37m");
    ExpectLine("notes-picture", 14, lines[13] == kEsc + "[37m", "the line must be ESC[37m alone");
    ExpectLine("notes-picture", 7, lines[6].find(kBold + "-" + kReset) != std::string::npos,
               "the bright dash ESC[1m-ESC[0m is missing");
    // Only the first ESC[1;34m of a line is examined here; CheckDrawing looks at the light-blue
    // cells one by one.
    for (std::size_t n : {4u, 6u, 7u, 8u, 9u}) {
      const std::size_t note = lines[n - 1].find(kEsc + "[1;34m");
      if (note == std::string::npos) {
        Report(notes, static_cast<int>(n), 1, "a light-blue note (ESC[1;34m) belongs on this line");
        continue;
      }
      // ESC[1;34m is 7 bytes long, so the note itself is at note + 7. If the line stops there the
      // glyph is taken as 0, which fails the test below and is reported.
      const unsigned char glyph =
          note + 7 < lines[n - 1].size() ? static_cast<unsigned char>(lines[n - 1][note + 7]) : 0;
      if (glyph != 0x0E && glyph != 0xF8)
        Report(notes, static_cast<int>(n), Column(note + 7), "a note is 0Eh or F8h");
    }
    bool brown = false;
    for (const auto& line : lines) brown |= line.find(kEsc + "[33m") != std::string::npos;
    if (!brown) Report(notes, 1, 1, "the brown of ESC[33m is missing");
    for (std::size_t n = 1; n <= lines.size(); ++n)
      for (const Sequence& sequence : Sequences(lines[n - 1]))
        if (!sequence.text.empty() && sequence.text.back() == 'C' &&
            IsAllowedSequence(sequence.text)) {
          // The text still ends in C, so 4 characters mean 3 digits, and std::stoi reads as far as
          // the C: 12C gives 12. IsAllowedSequence has made sure of a digit. Longer texts are not
          // converted, since enough digits would overflow int and throw; 1000 takes their place
          // and falls outside 4 to 12.
          const int count = sequence.text.size() > 4 ? 1000 : std::stoi(sequence.text);
          if (count < 4 || count > 12)
            Report(notes, static_cast<int>(n), Column(sequence.at),
                   "ESC[" + sequence.text + " moves outside 4 to 12 columns");
        }
  }

  void CheckFinalLines(const ContentText& final_page) {
    const std::map<std::size_t, std::size_t> leading_tabs = {{1, 5},  {2, 5},  {7, 1},  {17, 1},
                                                             {18, 4}, {19, 4}, {21, 4}, {22, 4}};
    for (std::size_t n = 1; n <= 23; ++n) {
      const std::string& line = final_page.lines[n - 1];
      // npos means an empty line or one of tabs only. It never equals wanted, so such a line is
      // reported, with its whole size as the number of tabs.
      const std::size_t tabs = line.find_first_not_of('\t');
      const auto expected = leading_tabs.find(n);
      const std::size_t wanted = expected == leading_tabs.end() ? 0 : expected->second;
      if (tabs != wanted)
        Report(final_page, static_cast<int>(n), 1,
               std::to_string(tabs == std::string::npos ? line.size() : tabs) +
                   " leading tabs, expected " + std::to_string(wanted));
      const std::size_t stray =
          tabs == std::string::npos ? std::string::npos : line.find('\t', tabs);
      if (stray != std::string::npos)
        Report(final_page, static_cast<int>(n), Column(stray), "tabs only as leading indentation");
    }
  }

  // --- the pages drawn as the show draws them ----------------------------------------------

  // A fresh console, and the usable pages as the show's objects.
  void StartConsole() {
    // The platform must exist before ConsoleInit, which is given a reference to it, and the
    // palette is taken from the display after that call. The member keeps the platform alive while
    // the pages are drawn.
    platform_ = std::make_unique<MemoryPlatform>();
    ConsoleInit(*platform_, BlankDisplay());
    AnsiReset();
    SavedPalette = ConsoleDisplay().dac;
  }

  // Draws page `name`; false (and nothing drawn) when it is not usable.
  bool Draw(std::string_view name) {
    const ContentText* text = Usable(name);
    if (text == nullptr) return false;
    // Changed only for a page that is really drawn: OnScreen, ExpectCursor and
    // ExpectInterpreterAtRest report against it, so after a Draw that returned false they would
    // blame the page before.
    drawing_ = text;
    if (text->entry->kind == ContentKind::kStoryPicture) {
      StoryPicture picture;
      for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = ShortString(text->lines[i]);
      ShowStoryPicture(picture);
    } else {
      ScreenPage page;
      for (std::size_t i = 0; i < page.size(); ++i) page[i] = ShortString(text->lines[i]);
      ShowPage(page);
    }
    return true;
  }

  // A problem seen on the screen, reported at the line of the drawn page that lands on `row`.
  void OnScreen(int row, const std::string& message) {
    Report(*drawing_, row, 1, "drawn: row " + std::to_string(row) + ": " + message);
  }

  static const Cell& At(int column, int row) { return ConsoleDisplay().At(column, row); }

  static bool RowBlank(int row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      if (At(column, row).ch != ' ') return false;
    return true;
  }

  // The first and last non-blank column of `row`, or {0, 0}.
  static std::pair<int, int> Span(int row) {
    int first = 0, last = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = At(column, row);
      // Character 0 counts as blank here, unlike in RowBlank. Columns start at 1, so a first of 0
      // can mean none found yet.
      if (cell.ch == ' ' || cell.ch == 0) continue;
      if (!first) first = column;
      last = column;
    }
    return {first, last};
  }

  static std::string SpanText(std::pair<int, int> span) {
    return "columns " + std::to_string(span.first) + " to " + std::to_string(span.second);
  }

  void ExpectSpan(int row, std::pair<int, int> expected, const std::string& what = "") {
    const auto span = Span(row);
    if (span != expected)
      OnScreen(row, (what.empty() ? "" : what + ": ") + SpanText(span) + ", expected " +
                        SpanText(expected));
  }

  static std::string Caption(int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
      text += static_cast<char>(ConsoleDisplay().At(column, row).ch);
    return text;
  }

  // The visible text of columns `from` to `to` on `row`, each cell with attribute `attr`.
  void ExpectText(int row, int from, int to, std::uint8_t attr) {
    for (int column = from; column <= to; ++column)
      if (At(column, row).attr != attr) {
        OnScreen(row, "column " + std::to_string(column) + " has attribute " +
                          Hex(At(column, row).attr) + ", expected " + Hex(attr));
        break;
      }
    // Both ends must carry a character: a caption that starts one column too far right leaves its
    // first column blank and is caught here.
    if (At(from, row).ch == ' ') OnScreen(row, "column " + std::to_string(from) + " is blank");
    if (At(to, row).ch == ' ') OnScreen(row, "column " + std::to_string(to) + " is blank");
  }

  void ExpectRows(int first_row, int last_row, int min_column, int max_column) {
    for (int row = first_row; row <= last_row; ++row) {
      const auto [first, last] = Span(row);
      if (first == 0)
        OnScreen(row, "the row is empty");
      else if (first < min_column || last > max_column)
        OnScreen(row, SpanText({first, last}) + ", expected within " +
                          SpanText({min_column, max_column}));
    }
  }

  void ExpectBlankRows(int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row)
      if (!RowBlank(row)) OnScreen(row, "the row should be blank");
  }

  // Skips blanks, whose foreground colour does not show, and ends at the first wrong cell, so that
  // one forgotten ESC[0m does not fill the report.
  void ExpectAllAttributes(const std::set<std::uint8_t>& allowed) {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell cell = At(column, row);
        if (cell.ch != ' ' && !allowed.contains(cell.attr)) {
          OnScreen(row, "column " + std::to_string(column) + " has attribute " + Hex(cell.attr) +
                            ", which the page does not use");
          return;
        }
      }
  }

  void ExpectCursor(int x, int y) {
    if (WhereX() != x || WhereY() != y)
      Report(*drawing_, static_cast<int>(drawing_->lines.size()), 1,
             "drawn: the cursor ends at column " + std::to_string(WhereX()) + " of row " +
                 std::to_string(WhereY()) + ", expected column " + std::to_string(x) + " of row " +
                 std::to_string(y));
  }

  // Every page hands the next one light grey on black, bold, blink and reverse off, and no
  // half-read escape sequence.
  void ExpectInterpreterAtRest() {
    // Ansi holds the state that the page left behind, so this has to run before another page is
    // drawn.
    if (!Ansi.EscBuffer.empty() || Ansi.FgColor != 7 || Ansi.BgColor != 0 || Ansi.BoldOn ||
        Ansi.BlinkOn || Ansi.ReverseOn)
      Report(*drawing_, static_cast<int>(drawing_->lines.size()), 1,
             "drawn: the page must end in light grey on black with bold, blink and reverse off "
             "and no escape sequence pending (end it with ESC[0m)");
  }

  // Draws the pages one after another on a single console and measures each before the next is
  // drawn. The expected numbers are columns and rows of the 80 by 25 screen. Each page's last line
  // slot is empty, so the cursor must come to rest in column 1 of row 25, or of row 15 for the two
  // pictures.
  void CheckDrawing() {
    StartConsole();
    std::vector<std::string> captions;

    if (Draw("logo-page")) {
      ExpectRows(1, 21, 2, 76);
      if (Caption(22, 28, 51) != "vantor ascii presents...")
        OnScreen(22, "columns 28 to 51 must read 'vantor ascii presents...'");
      ExpectText(22, 28, 51, 0x0F);
      ExpectSpan(22, {28, 51});
      // 07h is light grey, and bold adds 8 to make it 0Fh. This covers the whole page; the loop
      // after it keeps 0Fh off rows 1 to 21.
      ExpectAllAttributes({0x07, 0x0F});
      bool grey = true;
      for (int row = 1; row <= 21 && grey; ++row)
        for (int column = 1; column <= 80; ++column)
          if (At(column, row).ch != ' ' && At(column, row).attr != 0x07) {
            OnScreen(row, "the logo is light grey (07h) only");
            grey = false;
            break;
          }
      ExpectCursor(1, 25);
      ExpectInterpreterAtRest();
    }

    const bool card1 = Draw("title-card-1");
    if (card1) {
      ExpectSpan(11, {31, 45});
      ExpectText(11, 31, 45, 0x0F);
      for (int row = 1; row <= 25; ++row)
        if (row != 11 && !RowBlank(row)) OnScreen(row, "the row should be blank");
      captions.push_back(Caption(11, 31, 45));
      ExpectInterpreterAtRest();
    }

    struct Framed {
      const char* name;
      int caption_row, caption_from, caption_to;
    };
    // Goes false if a framed card cannot be drawn. The captions would then have a gap, and
    // CheckCaptions, which pairs them with the cards by position, would blame the wrong card.
    bool framed = true;
    for (const Framed& card :
         {Framed{"title-card-2", 11, 36, 42}, Framed{"title-card-3", 12, 36, 42},
          Framed{"title-card-4", 11, 34, 45}}) {
      if (!Draw(card.name)) {
        framed = false;
        continue;
      }
      ExpectSpan(1, {26, 56});
      ExpectSpan(2, {22, 60});
      ExpectSpan(3, {22, 58});
      ExpectSpan(4, {22, 58});
      ExpectSpan(13, {22, 58});
      ExpectRows(5, 10, 1, 79);
      ExpectText(card.caption_row, card.caption_from, card.caption_to, 0x0F);
      captions.push_back(Caption(card.caption_row, card.caption_from, card.caption_to));
      ExpectAllAttributes({0x07, 0x0F});
      ExpectBlankRows(14, 25);
      ExpectCursor(1, 25);
      ExpectInterpreterAtRest();
    }
    // The loop above has moved on to later cards, so each is drawn again before its rows 11 and 12
    // are measured. The lower corners reach one column further out than the side bars at both
    // ends: 21 to 59 against 22 to 58.
    for (const char* name : {"title-card-2", "title-card-4"})
      if (Draw(name)) {
        ExpectSpan(11, {22, 58}, "the side bars");
        ExpectSpan(12, {21, 59}, "the lower corners");
      }
    if (Draw("title-card-3")) {
      ExpectSpan(11, {22, 58});
      ExpectSpan(12, {21, 59});
    }
    if (card1 && framed) CheckCaptions(captions);

    if (Draw("opening-picture")) {
      ExpectBlankRows(1, 3);
      ExpectRows(4, 14, 2, 60);
      // The right edge may stay or move right from one row to the next, but not back: a row that
      // ends in column 47 above one that ends in 46 is reported, at the upper row.
      for (int row = 4; row < 14; ++row)
        if (Span(row).second > Span(row + 1).second) OnScreen(row, "the picture widens downwards");
      ExpectAllAttributes({0x07});
      ExpectCursor(1, 15);
      ExpectInterpreterAtRest();
    }

    if (Draw("notes-picture")) {
      ExpectRows(1, 13, 2, 41);
      ExpectBlankRows(14, 25);
      // ESC[1;34m comes out as 09h, since blue is 1 in a text attribute and bold adds 8; ESC[33m
      // gives brown, 06h, or 0Eh when bold.
      ExpectAllAttributes({0x07, 0x06, 0x09, 0x0F, 0x0E});
      int notes = 0;
      for (int row = 1; row <= 13; ++row)
        for (int column = 1; column <= 80; ++column)
          if (At(column, row).attr == 0x09) {
            ++notes;
            if (At(column, row).ch != 0x0E && At(column, row).ch != 0xF8)
              OnScreen(row, "column " + std::to_string(column) + ": light blue is for notes only");
          }
      if (notes < 5) OnScreen(1, std::to_string(notes) + " light-blue notes, expected 5 or more");
      ExpectCursor(1, 15);
      ExpectInterpreterAtRest();
    }

    if (Draw("final-page")) {
      ExpectRows(1, 23, 1, 79);
      ExpectAllAttributes({0x07});
      ExpectCursor(1, 25);
      ExpectInterpreterAtRest();
    }
  }

  // The four captions make the title: lower case, the first and the last trailing off in "..".
  void CheckCaptions(const std::vector<std::string>& captions) {
    // These repeat the columns that CheckDrawing reads: 31 to 45 is 15, 36 to 42 is 7 and 34 to 45
    // is 12. The rows repeat its rows, so a caption moved there has to be moved here too.
    const std::vector<std::size_t> lengths = {15, 7, 7, 12};
    const char* cards[] = {"title-card-1", "title-card-2", "title-card-3", "title-card-4"};
    const int rows[] = {11, 11, 12, 11};
    for (std::size_t i = 0; i < captions.size(); ++i) {
      const ContentText& card = *Usable(cards[i]);
      const std::string& caption = captions[i];
      if (caption.size() != lengths[i])
        Report(card, rows[i], 1,
               "the caption has " + std::to_string(caption.size()) + " characters, expected " +
                   std::to_string(lengths[i]));
      if (caption != Lower(caption)) Report(card, rows[i], 1, "captions are lower case");
    }
    if (captions.front().substr(captions.front().size() - 2) != "..")
      Report(*Usable(cards[0]), rows[0], 1, "the first caption ends in '..'");
    if (captions.back().substr(captions.back().size() - 2) != "..")
      Report(*Usable(cards[3]), rows[3], 1, "the last caption ends in '..'");
  }

  // CheckFinalLines counts the tabs in the bytes; this looks at where they lead. The expected
  // stops are the columns divisible by 8, so from column 1 one tab reaches 8, four reach 32 and
  // five reach 40.
  void CheckFinalPageTabs() {
    StartConsole();
    if (!Draw("final-page")) return;
    const std::map<int, int> first_byte_column = {{1, 40},  {2, 40},  {18, 32}, {19, 32},
                                                  {21, 32}, {22, 32}, {7, 8},   {17, 8}};
    for (const auto& [row, column] : first_byte_column) {
      const std::string& line = drawing_->lines[static_cast<std::size_t>(row) - 1];
      const std::size_t first_at = line.find_first_not_of('\t');
      if (first_at == std::string::npos) continue;  // reported with the tabs
      const auto first = static_cast<unsigned char>(line[first_at]);
      bool blank_before = true;
      for (int c = 1; c < column; ++c) blank_before &= At(c, row).ch == ' ';
      if (At(column, row).ch != first || !blank_before)
        OnScreen(row,
                 "the tabs must bring the line's first byte to column " + std::to_string(column));
    }
  }

  void CheckTitleCard3End() {
    StartConsole();
    if (!Draw("title-card-3")) return;
    // RowBlank alone would accept a blank of any colour, so the attribute of column 79 is tested
    // as well.
    if (At(79, 14).ch != ' ' || At(79, 14).attr != 0x0F || !RowBlank(14))
      OnScreen(14, "the row must be blank but for a bright blank (0Fh) in column 79");
  }

  // --- the story's text lines --------------------------------------------------------------

  void CheckStoryLines(const ContentText& text) {
    // Takes each line through its rule: length, then bytes, then the layout of its kind. Names are
    // gathered on the way, because CheckTally can compare them only after all the dialogue has
    // been read.
    const auto& file = text.lines;
    // Text that ends in a line feed leaves an empty slot after its last line; anything in that
    // slot means the line feed is missing.
    if (!file.back().empty())
      Report(text, static_cast<int>(file.size()), 1, "the last line must end with a line feed");
    std::map<int, std::string> speaker_names;
    const std::map<int, std::size_t> name_lengths = {{1, 6}, {2, 5}, {3, 8}, {4, 7}};
    std::vector<std::string> tally_names;
    for (std::size_t i = 0; i < std::size(kLineRules); ++i) {
      const LineRule& rule = kLineRules[i];
      const std::string& line = file[i];
      const int n = static_cast<int>(i) + 1;
      auto problem = [&](std::size_t at, const std::string& message) {
        Report(text, n, Column(at), message);
      };
      if (line.size() != rule.length)
        problem(std::min(line.size(), rule.length),
                std::to_string(line.size()) + " bytes, expected " + std::to_string(rule.length));
      if (rule.kind == kRule) {
        // C4h lies outside ASCII, so this kind is finished before the byte test below, which would
        // reject it.
        if (line != std::string(57, '\xC4')) problem(0, "the rule is 57 bytes of C4h");
        continue;
      }
      // Where char is signed, bytes from 80h up are negative and fail the first comparison; where
      // it is unsigned, the second one catches them.
      for (std::size_t at = 0; at < line.size(); ++at)
        if (line[at] < 0x20 || line[at] >= 0x7f) {
          problem(at, "plain ASCII only");
          break;
        }
      if (line.size() < 12) continue;
      switch (rule.kind) {
        case kNarration:
          if (line[0] == ' ') problem(0, "narration starts in column 1");
          break;
        case kDialogue: {
          // A name of 6 letters must have 2 blanks before it. Trim returns no more than the 8
          // characters it is handed, so 8 - name.size() cannot go below 0.
          const std::string name = Trim(line.substr(0, 8));
          if (line.substr(0, 8) != std::string(8 - name.size(), ' ') + name)
            problem(0, "the speaker's name is right-aligned in 8 columns");
          if (name.size() != name_lengths.at(rule.speaker))
            problem(0, "speaker " + std::to_string(rule.speaker) + "'s name has " +
                           std::to_string(name_lengths.at(rule.speaker)) + " letters");
          if (line.substr(8, 2) != ": ") problem(8, "': ' follows the name");
          if (line[10] == ' ') problem(10, "the words start in column 11");
          // emplace keeps a name that is there already, so the speaker's first line sets it and
          // later lines are compared with that one.
          auto [it, fresh] = speaker_names.emplace(rule.speaker, name);
          if (it->second != name)
            problem(0,
                    "speaker " + std::to_string(rule.speaker) + " keeps one name: " + it->second);
          break;
        }
        case kContinuation:
          // The 10 blanks are as wide as the 8 columns of the name plus the colon and its blank,
          // so the words line up with the dialogue.
          if (line.substr(0, 10) != std::string(10, ' '))
            problem(0, "a continuation starts with 10 blanks");
          if (line[10] == ' ') problem(10, "the words start in column 11");
          break;
        case kTally: {
          const std::string name = Trim(line.substr(0, 8));
          if (line.substr(0, 8) != name + std::string(8 - name.size(), ' '))
            problem(0, "the member's name is left-aligned in 8 columns");
          if (line.substr(8, 3) != ":  ") problem(8, "':  ' follows the name");
          if (!std::isdigit(static_cast<unsigned char>(line[11]))) problem(11, "a count follows");
          tally_names.push_back(line.substr(0, 8));
          break;
        }
        case kRule: break;
      }
    }
    CheckTally(text, speaker_names, tally_names);
  }

  // The tally counts and its five members: the four speakers under their names and one more.
  void CheckTally(const ContentText& text, std::map<int, std::string>& speaker_names,
                  const std::vector<std::string>& tally_names) {
    constexpr int kFirstTally = 31;
    // A tally or dialogue line too short for its layout gathers no name. Stopping here makes sure
    // that five tallies and speakers 1 to 4 exist, and that each tally line has the index 11 read
    // below.
    if (tally_names.size() != 5 || speaker_names.size() != 4) {
      Report(text, kFirstTally, 1, "the tally lists five members and the dialogue four speakers");
      return;
    }
    std::string counts;
    for (std::size_t i = 30; i < 35; ++i) counts += text.lines[i][11];
    if (counts != "84421") Report(text, kFirstTally, 12, "the counts must read 8, 4, 4, 2, 1");
    auto expect = [&](int index, bool holds, const std::string& message) {
      if (!holds) Report(text, kFirstTally + index, 1, message);
    };
    // Speakers 1 and 2 are listed in lower case, speaker 3 exactly as in the dialogue; the second
    // and third members are held to a length alone.
    expect(0, Trim(tally_names[0]) == Lower(speaker_names[1]), "speaker 1's name in lower case");
    expect(1, Trim(tally_names[1]).size() == 7, "a name of 7 letters");
    expect(2, Trim(tally_names[2]).size() == 3, "a name of 3 letters");
    expect(3, Trim(tally_names[3]) == Lower(speaker_names[2]), "speaker 2's name in lower case");
    expect(4, Trim(tally_names[4]) == speaker_names[3], "speaker 3's name as spoken");
    std::set<std::string> names;
    // Lower-cased first, so names that differ only in case count as the same; a repeat leaves
    // fewer than 5 in the set.
    for (const auto& name : tally_names) names.insert(Lower(Trim(name)));
    if (names.size() != 5) Report(text, kFirstTally, 1, "five different members");
  }

  std::vector<ContentProblem> problems_;
  std::map<std::string, const ContentText*> usable_;
  std::unique_ptr<MemoryPlatform> platform_;
  const ContentText* drawing_ = nullptr;
};

}  // namespace

std::string FormatProblem(const ContentProblem& problem) {
  return problem.path + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
         ": " + problem.message;
}

// Builds the checker's input from the texts inside the program. Slots is the manifest's own number
// of lines and unreadable is empty, so those two tests of the constructor find nothing here.
std::vector<ContentText> EmbeddedContent() {
  std::vector<ContentText> files;
  for (const ContentFile& entry : ContentFiles())
    files.push_back({&entry, std::string(entry.file_name),
                     std::vector<std::string>(entry.lines.begin(), entry.lines.end()),
                     entry.lines.size(), ""});
  return files;
}

std::vector<ContentProblem> CheckContent(const std::vector<ContentText>& files) {
  return Checker(files).Run();
}

// Joins the problems met in reading the folder with those of its files. Two lists are joined, so
// they are sorted again; the stable sort puts a reading problem before a content problem at the
// same place.
std::vector<ContentProblem> CheckContent(const ContentFolder& folder) {
  std::vector<ContentProblem> problems = folder.problems;
  for (ContentProblem& problem : CheckContent(folder.files)) problems.push_back(std::move(problem));
  std::stable_sort(problems.begin(), problems.end(),
                   [](const ContentProblem& a, const ContentProblem& b) {
                     return std::tie(a.path, a.line, a.column) < std::tie(b.path, b.line, b.column);
                   });
  return problems;
}

}  // namespace ansicomic
