// The window's font: the PSF reader that the build runs, and the glyph table it produced from
// the installed default8x16 font.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <vector>

#include "pixels/font.h"
#include "pixels/psf_font.h"
#include "vga/cp437.h"

namespace ansicomic {
namespace {

using Bytes = std::vector<std::uint8_t>;

int Ink(const Glyph& glyph) {
  int dots = 0;
  for (std::uint8_t row : glyph) dots += std::popcount(row);
  return dots;
}

bool Blank(const Glyph& glyph) { return Ink(glyph) == 0; }

// ---- The table built into the program -------------------------------------------------------

TEST(WindowFontTable, HoldsEveryCodePage437GlyphInOrder) {
  // 00h, 20h and FFh (no-break space) are blank; every other byte has a glyph of its own, so a
  // shifted or shuffled table cannot pass.
  std::set<Glyph> distinct;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const Glyph& glyph = kCp437Font[byte];
    if (byte == 0x00 || byte == 0x20 || byte == 0xFF) {
      EXPECT_TRUE(Blank(glyph)) << "byte " << byte;
      continue;
    }
    EXPECT_FALSE(Blank(glyph)) << "byte " << byte;
    EXPECT_TRUE(distinct.insert(glyph).second) << "byte " << byte << " repeats a glyph";
  }
}

TEST(WindowFontTable, BlocksAndShadesHaveTheirShapes) {
  EXPECT_EQ(Ink(kCp437Font[0xDB]), 8 * 16);  // full block
  const Glyph& lower_half = kCp437Font[0xDC];
  EXPECT_EQ(lower_half.back(), 0xFF);
  EXPECT_EQ(lower_half.front(), 0x00);
  EXPECT_LT(Ink(kCp437Font[0xB0]), Ink(kCp437Font[0xB1]));  // light, medium, dark shade
  EXPECT_LT(Ink(kCp437Font[0xB1]), Ink(kCp437Font[0xB2]));
  const Glyph& line = kCp437Font[0xC4];  // a horizontal line across the whole cell
  EXPECT_EQ(std::count(line.begin(), line.end(), 0xFF) + std::count(line.begin(), line.end(), 0),
            16);
  EXPECT_GE(std::count(line.begin(), line.end(), 0xFF), 1);
}

// ---- Reading PSF files ----------------------------------------------------------------------

// A font image: glyphs in file order, each with the characters its table lists (UTF-32; a
// negative entry marks where a glyph's sequences of combined characters begin).
struct FontImage {
  std::vector<Glyph> glyphs;
  std::vector<std::vector<long>> table;  // empty: no Unicode table
};

void Le16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void Le32(Bytes& out, unsigned value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}
void Utf8(Bytes& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<std::uint8_t>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  }
}

Bytes Psf1(const FontImage& font, int height = 16) {
  Bytes out = {0x36, 0x04, static_cast<std::uint8_t>(font.table.empty() ? 0 : 2),
               static_cast<std::uint8_t>(height)};
  for (const Glyph& glyph : font.glyphs)
    out.insert(out.end(), glyph.begin(), glyph.begin() + height);
  for (const auto& characters : font.table) {
    for (long cp : characters) Le16(out, cp < 0 ? 0xFFFE : static_cast<unsigned>(cp));
    Le16(out, 0xFFFF);
  }
  return out;
}

Bytes Psf2(const FontImage& font) {
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  Le32(out, 0);                           // version
  Le32(out, 32);                          // header size
  Le32(out, font.table.empty() ? 0 : 1);  // flags: a Unicode table
  Le32(out, static_cast<unsigned>(font.glyphs.size()));
  Le32(out, 16);  // bytes per glyph
  Le32(out, 16);  // height
  Le32(out, 8);   // width
  for (const Glyph& glyph : font.glyphs) out.insert(out.end(), glyph.begin(), glyph.end());
  for (const auto& characters : font.table) {
    for (long cp : characters) {
      if (cp < 0)
        out.push_back(0xFE);
      else
        Utf8(out, static_cast<char32_t>(cp));
    }
    out.push_back(0xFF);
  }
  return out;
}

// The built-in table stored back to front, each glyph listing its character: the reader must
// follow the table, not the order.
FontImage ReversedFont() {
  FontImage font;
  for (int byte = 255; byte >= 0; --byte) {
    font.glyphs.push_back(kCp437Font[static_cast<std::size_t>(byte)]);
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    font.table.push_back(byte == 0 ? std::vector<long>{} : std::vector<long>{long{cp}});
  }
  return font;
}

TEST(PsfFont, AUnicodeTablePicksEachBytesGlyphWhereverItIs) {
  for (const auto& [name, bytes] : {std::pair{"version 1", Psf1(ReversedFont())},
                                    std::pair{"version 2", Psf2(ReversedFont())}}) {
    SCOPED_TRACE(name);
    const std::array<Glyph, 256> table = Cp437Glyphs(ParsePsf(bytes));
    for (std::size_t byte = 0; byte < 256; ++byte)
      EXPECT_EQ(table[byte], kCp437Font[byte]) << "byte " << byte;
  }
}

TEST(PsfFont, CombinedSequencesDoNotStandForASingleCharacter) {
  // A decoy first glyph lists 'A' only inside a sequence; the real 'A' comes later.
  FontImage font = ReversedFont();
  Glyph decoy{};
  decoy.fill(0x81);
  font.glyphs.insert(font.glyphs.begin(), decoy);
  font.table.insert(font.table.begin(), std::vector<long>{0x00C1, -1, 0x41, 0x0301});
  for (const Bytes& bytes : {Psf1(font), Psf2(font)}) {
    const std::array<Glyph, 256> table = Cp437Glyphs(ParsePsf(bytes));
    EXPECT_EQ(table['A'], kCp437Font['A']);
  }
}

TEST(PsfFont, WithoutATableTheFileOrderIsCodePage437) {
  FontImage font;
  for (std::size_t byte = 0; byte < 256; ++byte) font.glyphs.push_back(kCp437Font[255 - byte]);
  const std::array<Glyph, 256> table = Cp437Glyphs(ParsePsf(Psf1(font)));
  EXPECT_EQ(table[0x41], kCp437Font[255 - 0x41]);
}

TEST(PsfFont, FaultsAreReportedWithWhatIsWrong) {
  FontImage missing_house = ReversedFont();
  missing_house.table[255 - 0x7F].clear();  // U+2302, the glyph of byte 7Fh
  FontImage eight_by_eight;
  eight_by_eight.glyphs.resize(256);
  Bytes cut_short = Psf2(ReversedFont());
  cut_short.resize(cut_short.size() / 2);
  Bytes broken_character = Psf2(ReversedFont());
  const std::size_t table_start = 32 + 256 * 16;
  ASSERT_EQ(broken_character[table_start], 0xC2);  // U+00A0, the glyph of byte FFh
  broken_character[table_start + 1] = 'A';         // where its second byte was

  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"8x8 glyphs", Psf1(eight_by_eight, 8), "8x8; an 8x16 font is needed"},
      {"cut short", cut_short, "cut short"},
      {"a byte without a glyph", Psf2(missing_house), "byte 7Fh (U+2302)"},
      {"a broken character in the table", broken_character, "character table is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Cp437Glyphs(ParsePsf(c.bytes));
      ADD_FAILURE() << "no error";
    } catch (const PsfError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace ansicomic
