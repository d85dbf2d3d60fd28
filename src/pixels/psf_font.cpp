/*
 * Parses a console font held in memory and maps its glyphs to bytes. ParsePsf picks the version by
 * the leading magic bytes; that version's parser then reads the header, the glyph rows and the
 * optional character table through one Reader, whose position carries over from step to step, so
 * the reads must stay in file order. Cp437Glyphs works from the resulting PsfFont alone. Bad input
 * at any stage throws PsfError, so no half-read font is returned.
 */
#include "pixels/psf_font.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/utf8_decoder.h"
#include "vga/cp437.h"

namespace ansicomic {

namespace {

// Does not own the bytes, so their memory must outlive it. Multi-byte reads are built on Byte and
// so share its bounds check.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Position() const { return pos_; }
  void Seek(std::size_t pos) {
    // The end itself is a valid position: ReadGlyphs seeks there after the last glyph of a file
    // that has no table.
    if (pos > bytes_.size()) throw PsfError("the font file is cut short");
    pos_ = pos;
  }
  std::uint8_t Byte() {
    if (pos_ >= bytes_.size()) throw PsfError("the font file is cut short");
    return bytes_[pos_++];
  }
  std::uint16_t Le16() {
    // Read in its own statement because the operands of | have no fixed order of evaluation; bytes
    // 34h 12h give 1234h.
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::uint32_t Le32() {
    const std::uint32_t low = Le16();
    return low | (static_cast<std::uint32_t>(Le16()) << 16);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

constexpr std::array<std::uint8_t, 2> kPsf1Magic = {0x36, 0x04};
constexpr std::array<std::uint8_t, 4> kPsf2Magic = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512Glyphs = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02 | 0x04;  // a table, or a table with sequences
constexpr std::uint32_t kPsf2HasTable = 0x01;

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
  return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

void RequireSize(std::uint32_t width, std::uint32_t height) {
  if (width != kGlyphWidth || height != kGlyphHeight)
    throw PsfError("the font's glyphs are " + std::to_string(width) + "x" + std::to_string(height) +
                   "; an 8x16 font is needed");
}

void ReadGlyphs(Reader& in, std::size_t count, std::size_t bytes_per_glyph, PsfFont& font) {
  font.glyphs.resize(count);
  for (Glyph& glyph : font.glyphs) {
    const std::size_t start = in.Position();
    for (std::uint8_t& row : glyph) row = in.Byte();
    // Both parsers have ensured 16 bytes per glyph, so this lands where the row loop stopped.
    in.Seek(start + bytes_per_glyph);
  }
}

// Version 1: 16-bit little-endian characters; 0xFFFF ends a glyph's list and 0xFFFE starts its
// sequences of combined characters, which no single byte stands for.
void ReadPsf1Table(Reader& in, PsfFont& font) {
  // Sized from the glyphs, which must therefore be read first.
  font.characters.resize(font.glyphs.size());
  for (auto& characters : font.characters) {
    bool in_sequences = false;
    for (std::uint16_t value = in.Le16(); value != 0xFFFF; value = in.Le16()) {
      if (value == 0xFFFE) in_sequences = true;
      if (!in_sequences) characters.push_back(value);
    }
  }
}

// The caller has already consumed `lead` to test it for a marker, so decoding starts with it and
// fetches another byte only after kMore.
char32_t ReadUtf8(Reader& in, std::uint8_t lead) {
  Utf8Decoder decoder;
  for (std::uint8_t byte = lead;; byte = in.Byte()) {
    switch (decoder.Feed(byte)) {
      case Utf8Decoder::Step::kMore: break;
      case Utf8Decoder::Step::kCharacter: return decoder.Character();
      case Utf8Decoder::Step::kMalformed:
      case Utf8Decoder::Step::kBrokenOff: throw PsfError("the font's character table is damaged");
    }
  }
}

// Version 2: UTF-8 characters; 0xFF ends a glyph's list and 0xFE starts its sequences.
void ReadPsf2Table(Reader& in, PsfFont& font) {
  font.characters.resize(font.glyphs.size());
  for (auto& characters : font.characters) {
    bool in_sequences = false;
    // FFh and FEh never occur in UTF-8, so testing the first byte of a character is enough to
    // recognise a marker.
    for (std::uint8_t lead = in.Byte(); lead != 0xFF; lead = in.Byte()) {
      if (lead == 0xFE) {
        in_sequences = true;
        continue;
      }
      // Decoded inside sequences too, so that the position moves past whole characters and damage
      // there is still reported.
      const char32_t value = ReadUtf8(in, lead);
      if (!in_sequences) characters.push_back(value);
    }
  }
}

void ParsePsf1(Reader& in, PsfFont& font) {
  in.Seek(kPsf1Magic.size());
  const std::uint8_t mode = in.Byte();
  const std::uint8_t height = in.Byte();
  // Version 1 stores no width, so only the height can fail here.
  RequireSize(kGlyphWidth, height);
  ReadGlyphs(in, (mode & kPsf1Has512Glyphs) != 0 ? 512 : 256, height, font);
  if ((mode & kPsf1HasTable) != 0) ReadPsf1Table(in, font);
}

void ParsePsf2(Reader& in, PsfFont& font) {
  in.Seek(kPsf2Magic.size() + 4);  // after the magic and the version
  const std::uint32_t header_size = in.Le32();
  const std::uint32_t flags = in.Le32();
  const std::uint32_t count = in.Le32();
  const std::uint32_t bytes_per_glyph = in.Le32();
  const std::uint32_t height = in.Le32();
  const std::uint32_t width = in.Le32();
  RequireSize(width, height);
  // Checked before ReadGlyphs allocates: 65536 glyphs of 16 bytes cap it at 1 MiB.
  if (count == 0 || count > 65536 || bytes_per_glyph != kGlyphHeight)
    throw PsfError("the font's header is damaged");
  // Glyphs start where the header says it ends, which skips any header bytes beyond the fields
  // read above.
  in.Seek(header_size);
  ReadGlyphs(in, count, bytes_per_glyph, font);
  if ((flags & kPsf2HasTable) != 0) ReadPsf2Table(in, font);
}

// The first glyph in file order wins when several list the same character.
std::optional<std::size_t> GlyphFor(const PsfFont& font, char32_t character) {
  for (std::size_t i = 0; i < font.characters.size(); ++i)
    for (char32_t listed : font.characters[i])
      if (listed == character) return i;
  return std::nullopt;
}

}  // namespace

PsfFont ParsePsf(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  PsfFont font;
  if (StartsWith(bytes, kPsf1Magic))
    ParsePsf1(in, font);
  else if (StartsWith(bytes, kPsf2Magic))
    ParsePsf2(in, font);
  else
    throw PsfError("not a PSF font (neither version 1 nor version 2)");
  return font;
}

std::array<Glyph, 256> Cp437Glyphs(const PsfFont& font) {
  std::array<Glyph, 256> table{};
  if (font.characters.empty()) {
    if (font.glyphs.size() < table.size()) throw PsfError("the font has fewer than 256 glyphs");
    // A font of 512 glyphs gives its first 256.
    std::copy_n(font.glyphs.begin(), table.size(), table.begin());
    return table;
  }
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    const std::optional<std::size_t> index = GlyphFor(font, character);
    if (!index) {
      char message[80];
      std::snprintf(message, sizeof message,
                    "the font has no glyph for code page 437 byte %02zXh (U+%04X)", byte,
                    static_cast<unsigned>(character));
      throw PsfError(message);
    }
    table[byte] = font.glyphs[*index];
  }
  return table;
}

}  // namespace ansicomic
