// Every built-in page and text line against the layout the show depends on: byte lengths, the
// rows and columns that the art uses, its escape sequences, special bytes and colours, and the
// dialogue and tally layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ansi/ansi.h"
#include "console_fixture.h"
#include "show/content/content.h"
#include "show/pages.h"
#include "show/present.h"

namespace ansicomic::testing {
namespace {

const std::string kEsc = "\x1b";
const std::string kReset = kEsc + "[0m";
const std::string kBold = kEsc + "[1m";

std::vector<std::string> Lines(std::string_view name) {
  const ContentFile* file = FindContent(name);
  EXPECT_NE(file, nullptr) << name;
  std::vector<std::string> lines;
  if (file)
    for (std::string_view line : file->lines) lines.emplace_back(line);
  return lines;
}

std::vector<std::size_t> Lengths(const std::vector<std::string>& lines, std::size_t from,
                                 std::size_t to) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = from; n <= to; ++n) lengths.push_back(lines[n - 1].size());
  return lengths;
}

// The escape sequences of a line, each as the text between ESC[ and its letter plus the letter.
std::vector<std::string> Sequences(const std::string& line) {
  std::vector<std::string> sequences;
  for (std::size_t i = line.find('\x1b'); i != std::string::npos; i = line.find('\x1b', i + 1)) {
    std::size_t end = i + 2;
    while (end < line.size() &&
           (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ';'))
      ++end;
    sequences.push_back(end < line.size() && line[i + 1] == '[' ? line.substr(i + 2, end - i - 1)
                                                                : std::string("<broken>"));
  }
  return sequences;
}

bool IsAllowedSequence(const std::string& sequence) {
  static const std::set<std::string> kSgr = {"0m", "1m", "33m", "37m", "1;34m"};
  if (kSgr.contains(sequence)) return true;
  if (sequence.size() >= 2 && sequence.back() == 'C') {
    const std::string digits = sequence.substr(0, sequence.size() - 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c); });
  }
  return false;
}

// The bytes of a line other than printable ASCII and its escape sequences.
std::set<unsigned char> SpecialBytes(const std::string& line) {
  std::set<unsigned char> bytes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto ch = static_cast<unsigned char>(line[i]);
    if (ch == 0x1b) {
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i + 1]))) ++i;
      ++i;
      continue;
    }
    if (ch < 0x20 || ch > 0x7e) bytes.insert(ch);
  }
  return bytes;
}

std::size_t Count(const std::string& line, unsigned char byte) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), static_cast<char>(byte)));
}

struct PageRules {
  const char* name;
  bool story_picture;
  std::vector<std::size_t> lengths;  // every slot, the last one included
  std::set<unsigned char> allowed_special;
  std::set<unsigned char> required_special;
  bool escapes_allowed;
};

// clang-format off
const PageRules kPages[] = {
    {"logo-page", false,
     {50, 70, 74, 73, 73, 73, 73, 73, 73, 73, 73, 73, 76, 73, 73, 73, 73, 73, 74, 73, 52, 48, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8}, {0xF8}, true},
    {"title-card-1", false,
     {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {}, {}, true},
    {"title-card-2", false,
     {56, 60, 58, 58, 72, 75, 75, 75, 78, 60, 66, 59, 58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8}, {0xF8}, true},
    {"title-card-3", false,
     {56, 60, 58, 58, 76, 78, 78, 78, 78, 48, 58, 67, 58, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8}, {0xF8}, true},
    {"title-card-4", false,
     {56, 60, 58, 58, 68, 70, 70, 70, 73, 20, 66, 59, 58, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0xF8}, {0xF8}, true},
    {"opening-picture", true, {0, 0, 0, 33, 43, 46, 47, 50, 52, 54, 56, 58, 59, 60, 0},
     {0xD0}, {0xD0}, false},
    {"notes-picture", true, {23, 29, 39, 52, 44, 62, 66, 61, 56, 38, 37, 35, 30, 5, 0},
     {0xD0, 0xD2, 0xFD, 0xF8, 0x0E}, {0xD0, 0xD2, 0xFD, 0xF8, 0x0E}, true},
    {"final-page", false,
     {27, 26, 36, 65, 67, 67, 65, 67, 67, 67, 76, 36, 62, 62, 43, 43, 41, 33, 31, 38, 50, 28, 33, 0, 0},
     {0xD0, 0xD2, 0xCF, 0xFD, 0x09}, {0xD0, 0xD2, 0xCF, 0xFD}, false},
};
// clang-format on

TEST(PageContent, LengthsSequencesAndSpecialBytes) {
  for (const PageRules& rules : kPages) {
    SCOPED_TRACE(rules.name);
    const std::vector<std::string> lines = Lines(rules.name);
    ASSERT_EQ(lines.size(), rules.lengths.size());
    EXPECT_EQ(Lengths(lines, 1, lines.size()), rules.lengths);
    std::set<unsigned char> seen;
    for (std::size_t n = 1; n <= lines.size(); ++n) {
      SCOPED_TRACE("line " + std::to_string(n));
      const std::string& line = lines[n - 1];
      for (const std::string& sequence : Sequences(line)) {
        EXPECT_TRUE(rules.escapes_allowed) << "no escape sequence belongs here";
        EXPECT_TRUE(IsAllowedSequence(sequence)) << "ESC[" << sequence;
      }
      for (unsigned char byte : SpecialBytes(line)) {
        EXPECT_TRUE(rules.allowed_special.count(byte)) << "byte " << int(byte);
        seen.insert(byte);
      }
    }
    for (unsigned char byte : rules.required_special)
      EXPECT_TRUE(seen.count(byte)) << "byte " << int(byte) << " is missing";
  }
}

TEST(PageContent, SignatureMarksAndFixedLines) {
  const auto logo = Lines("logo-page");
  EXPECT_GE(Count(logo[12], 0xF8), 1u) << "the logo's signature mark";
  EXPECT_EQ(logo[21],
            kBold + "   " + kReset + kEsc + "[24C" + kBold + "vantor ascii presents..." + kReset);
  for (std::size_t n = 1; n <= 21; ++n) EXPECT_EQ(Count(logo[n - 1], 0x1b), 0u) << n;

  const auto card1 = Lines("title-card-1");
  EXPECT_EQ(card1[0], kReset);
  const auto card2 = Lines("title-card-2");
  const auto card3 = Lines("title-card-3");
  const auto card4 = Lines("title-card-4");
  for (std::size_t n : {1u, 2u, 3u, 4u, 13u}) {
    EXPECT_EQ(card2[n - 1], card3[n - 1]) << "frame line " << n;
    EXPECT_EQ(card2[n - 1], card4[n - 1]) << "frame line " << n;
  }
  EXPECT_EQ(card3[10], card2[3]) << "title card 3 repeats the second side bars";
  EXPECT_EQ(card2[11], card4[11]) << "lower corners";
  EXPECT_GE(Count(card2[8], 0xF8), 1u);
  EXPECT_GE(Count(card4[8], 0xF8), 1u);
  EXPECT_GE(Count(card3[9], 0xF8), 1u);
  EXPECT_EQ(card3[13], kEsc + "[78C" + kBold + " " + kReset);

  const auto opening = Lines("opening-picture");
  EXPECT_EQ(Count(opening[4], 0xD0), 1u);

  const auto notes = Lines("notes-picture");
  for (std::size_t n : {1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
    EXPECT_EQ(notes[n - 1].rfind(kReset, 0), 0u) << n;
  for (std::size_t n : {11u, 12u, 13u}) EXPECT_EQ(notes[n - 1].rfind(kEsc + "[37m", 0), 0u) << n;
  EXPECT_EQ(notes[13], kEsc + "[37m");
  EXPECT_NE(notes[6].find(kBold + "-" + kReset), std::string::npos) << "the bright dash";
  for (std::size_t n : {4u, 6u, 7u, 8u, 9u}) {
    const std::size_t note = notes[n - 1].find(kEsc + "[1;34m");
    ASSERT_NE(note, std::string::npos) << "a light-blue note on line " << n;
    const auto glyph = static_cast<unsigned char>(notes[n - 1][note + 7]);
    EXPECT_TRUE(glyph == 0x0E || glyph == 0xF8) << n;
  }
  bool brown = false;
  for (const auto& line : notes) brown |= line.find(kEsc + "[33m") != std::string::npos;
  EXPECT_TRUE(brown);
  for (const auto& line : notes)
    for (const std::string& sequence : Sequences(line))
      if (sequence.back() == 'C') {
        const int n = std::stoi(sequence);
        EXPECT_TRUE(n >= 4 && n <= 12) << "ESC[" << sequence;
      }

  const auto final_page = Lines("final-page");
  const std::map<std::size_t, std::size_t> leading_tabs = {{1, 5},  {2, 5},  {7, 1},  {17, 1},
                                                           {18, 4}, {19, 4}, {21, 4}, {22, 4}};
  for (std::size_t n = 1; n <= 23; ++n) {
    const std::string& line = final_page[n - 1];
    const std::size_t tabs = line.find_first_not_of('\t');
    const auto expected = leading_tabs.find(n);
    EXPECT_EQ(tabs, expected == leading_tabs.end() ? 0 : expected->second) << "line " << n;
    EXPECT_EQ(Count(line, '\t'), tabs) << "tabs only as leading indentation, line " << n;
  }
}

// Draws the pages in the order of the show on one console and checks where and how they show.
class PageDrawing : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    FillPages();
    SavedPalette = ConsoleDisplay().dac;
  }

  static void Draw(const char* name) {
    if (const ScreenPage* page = FindScreenPage(name))
      ShowPage(*page);
    else
      ShowStoryPicture(*FindStoryPicture(name));
  }

  // The first and last non-blank column of `row`, or {0, 0}.
  static std::pair<int, int> Span(int row) {
    int first = 0, last = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = At(column, row);
      if (cell.ch == ' ' || cell.ch == 0) continue;
      if (!first) first = column;
      last = column;
    }
    return {first, last};
  }

  // The visible text of columns `from` to `to` on `row`, each cell with attribute `attr`.
  static void ExpectText(int row, int from, int to, std::uint8_t attr) {
    for (int column = from; column <= to; ++column)
      EXPECT_EQ(At(column, row).attr, attr) << "row " << row << " column " << column;
    EXPECT_NE(At(from, row).ch, ' ');
    EXPECT_NE(At(to, row).ch, ' ');
  }

  static void ExpectRows(int first_row, int last_row, int min_column, int max_column) {
    for (int row = first_row; row <= last_row; ++row) {
      const auto [first, last] = Span(row);
      EXPECT_NE(first, 0) << "row " << row << " is empty";
      EXPECT_GE(first, min_column) << "row " << row;
      EXPECT_LE(last, max_column) << "row " << row;
    }
  }

  static void ExpectAllAttributes(std::set<std::uint8_t> allowed) {
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell cell = At(column, row);
        if (cell.ch != ' ') {
          EXPECT_TRUE(allowed.count(cell.attr))
              << "row " << row << " column " << column << " attr " << int(cell.attr);
        }
      }
  }

  static void ExpectInterpreterAtRest() {
    EXPECT_TRUE(EscBuffer.empty());
    EXPECT_EQ(FgColor, 7);
    EXPECT_EQ(BgColor, 0);
    EXPECT_FALSE(BoldOn);
    EXPECT_FALSE(BlinkOn);
    EXPECT_FALSE(ReverseOn);
  }
};

std::string Caption(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(ConsoleDisplay().At(column, row).ch);
  return text;
}

TEST_F(PageDrawing, EveryPageLandsOnItsRowsAndColumnsInItsColours) {
  std::vector<std::string> captions;

  Draw("logo-page");
  ExpectRows(1, 21, 2, 76);
  EXPECT_EQ(Caption(22, 28, 51), "vantor ascii presents...");
  ExpectText(22, 28, 51, 0x0F);
  EXPECT_EQ(Span(22), std::make_pair(28, 51));
  ExpectAllAttributes({0x07, 0x0F});
  for (int row = 1; row <= 21; ++row)
    for (int column = 1; column <= 80; ++column)
      if (At(column, row).ch != ' ') {
        EXPECT_EQ(At(column, row).attr, 0x07);
      }
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  ExpectInterpreterAtRest();

  Draw("title-card-1");
  EXPECT_EQ(Span(11), std::make_pair(31, 45));
  ExpectText(11, 31, 45, 0x0F);
  for (int row = 1; row <= 25; ++row)
    if (row != 11) {
      EXPECT_TRUE(RowBlank(row)) << row;
    }
  captions.push_back(Caption(11, 31, 45));
  ExpectInterpreterAtRest();

  struct Framed {
    const char* name;
    int lettering_last_row;
    int caption_row, caption_from, caption_to;
  };
  for (const Framed& card :
       {Framed{"title-card-2", 10, 11, 36, 42}, Framed{"title-card-3", 10, 12, 36, 42},
        Framed{"title-card-4", 10, 11, 34, 45}}) {
    SCOPED_TRACE(card.name);
    Draw(card.name);
    EXPECT_EQ(Span(1), std::make_pair(26, 56));
    EXPECT_EQ(Span(2), std::make_pair(22, 60));
    EXPECT_EQ(Span(3), std::make_pair(22, 58));
    EXPECT_EQ(Span(4), std::make_pair(22, 58));
    EXPECT_EQ(Span(13), std::make_pair(22, 58));
    ExpectRows(5, 10, 1, 79);
    ExpectText(card.caption_row, card.caption_from, card.caption_to, 0x0F);
    captions.push_back(Caption(card.caption_row, card.caption_from, card.caption_to));
    ExpectAllAttributes({0x07, 0x0F});
    for (int row = 14; row <= 25; ++row) EXPECT_TRUE(RowBlank(row)) << row;
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
    ExpectInterpreterAtRest();
  }
  for (const Framed& card :
       {Framed{"title-card-2", 10, 11, 36, 42}, Framed{"title-card-4", 10, 11, 34, 45}}) {
    Draw(card.name);
    EXPECT_EQ(Span(11), std::make_pair(22, 58)) << card.name << ": the side bars";
    EXPECT_EQ(Span(12), std::make_pair(21, 59)) << card.name << ": the lower corners";
  }
  Draw("title-card-3");
  EXPECT_EQ(Span(11), std::make_pair(22, 58));
  EXPECT_EQ(Span(12), std::make_pair(21, 59));

  ASSERT_EQ(captions.size(), 4u);
  const std::vector<std::size_t> caption_lengths = {15, 7, 7, 12};
  std::string title;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const std::string& caption = captions[i];
    EXPECT_EQ(caption.size(), caption_lengths[i]);
    EXPECT_EQ(caption, [&] {
      std::string lower = caption;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return lower;
    }()) << "captions are lower case";
    title += caption + " ";
  }
  EXPECT_EQ(captions.front().substr(captions.front().size() - 2), "..");
  EXPECT_EQ(captions.back().substr(captions.back().size() - 2), "..");

  Draw("opening-picture");
  for (int row = 1; row <= 3; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  ExpectRows(4, 14, 2, 60);
  for (int row = 4; row < 14; ++row)
    EXPECT_LE(Span(row).second, Span(row + 1).second) << "the picture widens downwards";
  ExpectAllAttributes({0x07});
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 15);
  ExpectInterpreterAtRest();

  Draw("notes-picture");
  ExpectRows(1, 13, 2, 41);
  for (int row = 14; row <= 25; ++row) EXPECT_TRUE(RowBlank(row)) << row;
  ExpectAllAttributes({0x07, 0x06, 0x09, 0x0F, 0x0E & 0x0F});
  int notes = 0;
  for (int row = 1; row <= 13; ++row)
    for (int column = 1; column <= 80; ++column)
      if (At(column, row).attr == 0x09) {
        ++notes;
        EXPECT_TRUE(At(column, row).ch == 0x0E || At(column, row).ch == 0xF8);
      }
  EXPECT_GE(notes, 5);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 15);
  ExpectInterpreterAtRest();

  Draw("final-page");
  ExpectRows(1, 23, 1, 79);
  ExpectAllAttributes({0x07});
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  ExpectInterpreterAtRest();
}

TEST_F(PageDrawing, FinalPageTabsLeadToColumns40_32And8) {
  const auto lines = Lines("final-page");
  Draw("final-page");
  const std::map<int, int> first_byte_column = {{1, 40},  {2, 40},  {18, 32}, {19, 32},
                                                {21, 32}, {22, 32}, {7, 8},   {17, 8}};
  for (const auto& [row, column] : first_byte_column) {
    const std::string& line = lines[static_cast<std::size_t>(row - 1)];
    const auto first = static_cast<unsigned char>(line[line.find_first_not_of('\t')]);
    EXPECT_EQ(At(column, row).ch, first) << "row " << row;
    for (int c = 1; c < column; ++c) EXPECT_EQ(At(c, row).ch, ' ') << "row " << row;
  }
}

TEST_F(PageDrawing, TitleCard3EndsWithABrightBlankInColumn79) {
  Draw("title-card-3");
  EXPECT_EQ(At(79, 14).ch, ' ');
  EXPECT_EQ(At(79, 14).attr, 0x0F);
  EXPECT_TRUE(RowBlank(14));
}

// The 35 lines: kinds, lengths, speakers, layouts.
enum Kind { kNarration, kDialogue, kContinuation, kRule, kTally };
struct LineRule {
  Kind kind;
  std::size_t length;
  int speaker = 0;  // 1 to 4 for dialogue
};

// clang-format off
const LineRule kLineRules[] = {
    {kNarration, 65}, {kNarration, 61}, {kNarration, 60}, {kNarration, 7},
    {kDialogue, 32, 1}, {kDialogue, 76, 2}, {kContinuation, 20}, {kDialogue, 76, 3},
    {kContinuation, 23},
    {kNarration, 70}, {kNarration, 26}, {kDialogue, 31, 1}, {kNarration, 75}, {kNarration, 74},
    {kNarration, 16}, {kDialogue, 33, 1}, {kDialogue, 65, 3},
    {kDialogue, 44, 2}, {kDialogue, 75, 1}, {kContinuation, 17}, {kDialogue, 71, 2},
    {kContinuation, 37},
    {kNarration, 56}, {kDialogue, 48, 1}, {kNarration, 74}, {kNarration, 30}, {kDialogue, 48, 4},
    {kNarration, 41},
    {kNarration, 51}, {kRule, 57}, {kTally, 12}, {kTally, 12}, {kTally, 12}, {kTally, 12},
    {kTally, 12},
};
// clang-format on

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

TEST(StoryLines, KindsLengthsAndLayouts) {
  const std::vector<std::string> file = Lines("story-lines");
  ASSERT_EQ(file.size(), 36u) << "35 lines, each ended by a line feed";
  EXPECT_EQ(file.back(), "");
  std::map<int, std::string> speaker_names;
  const std::map<int, std::size_t> name_lengths = {{1, 6}, {2, 5}, {3, 8}, {4, 7}};
  std::vector<std::string> tally_names;
  for (std::size_t i = 0; i < std::size(kLineRules); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + file[i]);
    const LineRule& rule = kLineRules[i];
    const std::string& line = file[i];
    EXPECT_EQ(line.size(), rule.length);
    if (rule.kind == kRule) {
      EXPECT_EQ(line, std::string(57, '\xC4'));
      continue;
    }
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "plain ASCII only";
    if (line.size() < 12) continue;
    switch (rule.kind) {
      case kNarration: EXPECT_NE(line[0], ' '); break;
      case kDialogue: {
        const std::string name = Trim(line.substr(0, 8));
        EXPECT_EQ(line.substr(0, 8), std::string(8 - name.size(), ' ') + name) << "right-aligned";
        EXPECT_EQ(name.size(), name_lengths.at(rule.speaker));
        EXPECT_EQ(line.substr(8, 2), ": ");
        EXPECT_NE(line[10], ' ');
        auto [it, fresh] = speaker_names.emplace(rule.speaker, name);
        EXPECT_EQ(it->second, name) << "speaker " << rule.speaker << " keeps one name";
        break;
      }
      case kContinuation:
        EXPECT_EQ(line.substr(0, 10), std::string(10, ' '));
        EXPECT_NE(line[10], ' ');
        break;
      case kTally: {
        const std::string name = Trim(line.substr(0, 8));
        EXPECT_EQ(line.substr(0, 8), name + std::string(8 - name.size(), ' ')) << "left-aligned";
        EXPECT_EQ(line.substr(8, 3), ":  ");
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[11])));
        tally_names.push_back(line.substr(0, 8));
        break;
      }
      case kRule: break;
    }
  }
  ASSERT_EQ(tally_names.size(), 5u);
  std::string counts;
  for (std::size_t i = 30; i < 35; ++i) counts += file[i][11];
  EXPECT_EQ(counts, "84421");
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  ASSERT_EQ(speaker_names.size(), 4u);
  EXPECT_EQ(Trim(tally_names[0]), lower(speaker_names[1]));
  EXPECT_EQ(Trim(tally_names[1]).size(), 7u);
  EXPECT_EQ(Trim(tally_names[2]).size(), 3u);
  EXPECT_EQ(Trim(tally_names[3]), lower(speaker_names[2]));
  EXPECT_EQ(Trim(tally_names[4]), speaker_names[3]);
  std::set<std::string> names;
  for (const auto& name : tally_names) names.insert(lower(Trim(name)));
  EXPECT_EQ(names.size(), 5u) << "five different members";
}

}  // namespace
}  // namespace ansicomic::testing
