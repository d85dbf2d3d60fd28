#include "record/mp4_subtitle_flags.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ansicomic {

namespace {

constexpr std::uint8_t kTrackEnabled = 0x01;  // the lowest bit of tkhd's flags
// A movie box larger than this is not one that the recorder writes.
constexpr std::uint64_t kLargestMovieBox = 64 << 20;

struct Box {
  std::uint64_t start = 0;    // of its header
  std::uint64_t content = 0;  // where its content starts
  std::uint64_t end = 0;
  std::string_view type;
};

std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The box at `at` in `data`, which ends at `end`; nothing if its header does not fit or it
// claims more room than there is.
std::optional<Box> BoxAt(const std::vector<std::uint8_t>& data, std::uint64_t at,
                         std::uint64_t end) {
  if (end - at < 8) return std::nullopt;
  Box box{at, at + 8, 0, std::string_view(reinterpret_cast<const char*>(&data[at + 4]), 4)};
  std::uint64_t size = BigEndian(&data[at], 4);
  if (size == 1) {
    if (end - at < 16) return std::nullopt;
    size = BigEndian(&data[at + 8], 8);
    box.content = at + 16;
  } else if (size == 0) {
    size = end - at;
  }
  if (size < box.content - at || size > end - at) return std::nullopt;
  box.end = at + size;
  return box;
}

// The boxes inside `parent` (from `from` to `end`); false if they do not hold together.
bool Children(const std::vector<std::uint8_t>& data, std::uint64_t from, std::uint64_t end,
              std::vector<Box>& boxes) {
  for (std::uint64_t at = from; at < end;) {
    const std::optional<Box> box = BoxAt(data, at, end);
    if (!box) return false;
    boxes.push_back(*box);
    at = box->end;
  }
  return true;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& box : boxes)
    if (box.type == type) return &box;
  return nullptr;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool ReadAt(std::FILE* file, std::uint64_t at, std::uint8_t* out, std::size_t count) {
  return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
         std::fread(out, 1, count, file) == count;
}

// Where the movie box is in the file, found among the top-level boxes by their headers alone.
std::optional<Box> FindMovieBox(std::FILE* file, std::string& problem) {
  for (std::uint64_t at = 0;;) {
    std::vector<std::uint8_t> header(16);
    if (!ReadAt(file, at, header.data(), 8)) {
      problem = "it has no movie box";
      return std::nullopt;
    }
    std::uint64_t size = BigEndian(header.data(), 4);
    std::uint64_t header_size = 8;
    if (size == 1) {
      if (!ReadAt(file, at + 8, header.data() + 8, 8)) break;
      size = BigEndian(header.data() + 8, 8);
      header_size = 16;
    }
    if (size < header_size) break;  // 0 (to the end) or too small: no box follows
    if (std::string_view(reinterpret_cast<const char*>(header.data() + 4), 4) == "moov")
      return Box{at, at + header_size, at + size, "moov"};
    at += size;
  }
  problem = "it has no movie box";
  return std::nullopt;
}

}  // namespace

std::string TurnOffSubtitleTracks(const std::string& path) {
  File file(std::fopen(path.c_str(), "r+b"));
  if (!file) return Reason("opening it");
  std::string problem;
  const std::optional<Box> movie = FindMovieBox(file.get(), problem);
  if (!movie) return problem;
  if (movie->end - movie->start > kLargestMovieBox) return "its movie box is too large";
  std::vector<std::uint8_t> data(movie->end - movie->start);
  if (!ReadAt(file.get(), movie->start, data.data(), data.size()))
    return "its movie box is cut short";

  std::vector<Box> tracks;
  if (!Children(data, movie->content - movie->start, data.size(), tracks))
    return "its movie box does not hold together";
  for (const Box& track : tracks) {
    if (track.type != "trak") continue;
    std::vector<Box> parts, media_parts;
    if (!Children(data, track.content, track.end, parts))
      return "a track box does not hold together";
    const Box* header = Find(parts, "tkhd");
    const Box* media = Find(parts, "mdia");
    if (header == nullptr || media == nullptr || header->end - header->content < 4) continue;
    if (!Children(data, media->content, media->end, media_parts))
      return "a media box does not hold together";
    const Box* handler = Find(media_parts, "hdlr");
    // hdlr: version and flags, a reserved word, then the handler's type.
    if (handler == nullptr || handler->end - handler->content < 12) continue;
    const std::string_view kind(reinterpret_cast<const char*>(&data[handler->content + 8]), 4);
    if (kind != "sbtl" && kind != "text") continue;
    // tkhd: a version byte, then three bytes of flags, the lowest bits last.
    const std::uint64_t flags_at = header->content + 3;
    const auto flags = static_cast<std::uint8_t>(data[flags_at] & ~kTrackEnabled);
    if (std::fseek(file.get(), static_cast<long>(movie->start + flags_at), SEEK_SET) != 0 ||
        std::fputc(flags, file.get()) == EOF)
      return Reason("writing it");
  }
  if (std::fclose(file.release()) != 0) return Reason("writing it");
  return "";
}

}  // namespace ansicomic
