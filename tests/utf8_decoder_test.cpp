// The UTF-8 decoder that the terminal's keys, the window's text and the browser's keys share: a
// table of byte strings and the characters they give, U+FFFD for each malformed piece.
#include "platform/utf8_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ansicomic {
namespace {

constexpr char32_t kBad = 0xFFFD;

struct Case {
  const char* name;
  std::string_view bytes;
  std::vector<char32_t> characters;
};

// clang-format off
const Case kCases[] = {
    {"Ascii", "aZ~", {'a', 'Z', '~'}},
    {"TwoBytes", "\xC3\xA9", {0xE9}},
    {"ThreeBytes", "\xE2\x96\x91", {0x2591}},
    {"FourBytes", "\xF0\x9F\x98\x80", {0x1F600}},
    {"SmallestOfEachLength", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", {0x80, 0x800, 0x10000}},
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    {"AboveTheLargest", "\xF4\x90\x80\x80", {kBad}},
    {"LeadBytesUtf8NeverUses", "\xC0\xC1\xF5\xFF" "a", {kBad, kBad, kBad, kBad, 'a'}},
    {"OverlongThreeBytes", "\xE0\x81\x81", {kBad}},
    {"OverlongFourBytes", "\xF0\x80\x81\x81", {kBad}},
    {"Surrogate", "\xED\xA0\x80", {kBad}},
    {"StrayContinuation", "\x80" "a", {kBad, 'a'}},
    {"BrokenOffByAscii", "\xE2\x96" "a", {kBad, 'a'}},
    {"BrokenOffByALeadByte", "\xE2\xC3\xA9", {kBad, 0xE9}},
    {"UnfinishedAtTheEnd", "a\xF0\x9F\x98", {'a', kBad}},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utf8DecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8DecoderTest, GivesTheCharacters) {
  const Case& c = GetParam();
  std::vector<char32_t> characters;
  DecodeUtf8(c.bytes, [&](char32_t character) { characters.push_back(character); });
  EXPECT_EQ(characters, c.characters);
}

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8DecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A byte at a time, as the terminal's bytes come: the character is there when its last byte is.
TEST(Utf8Decoder, PendingUntilTheLastByte) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.Feed(0xE2), Utf8Decoder::Step::kMore);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Feed(0x98), Utf8Decoder::Step::kMore);
  EXPECT_EQ(decoder.Feed(0xBA), Utf8Decoder::Step::kCharacter);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Character(), U'\u263A');
  EXPECT_EQ(decoder.Feed(0xE2), Utf8Decoder::Step::kMore);
  EXPECT_EQ(decoder.Feed('x'), Utf8Decoder::Step::kBrokenOff);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed('x'), Utf8Decoder::Step::kCharacter);
  EXPECT_EQ(decoder.Character(), U'x');
}

}  // namespace
}  // namespace ansicomic
