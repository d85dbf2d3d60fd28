// The show's built-in content, embedded at build time from the files in this folder as
// manifest.txt lists them: eight pages of code page 437 art (one page line per file line) and
// the story's text lines.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ansicomic {

enum class ContentKind : std::uint8_t { kTitlePage, kStoryPicture, kFinalPage, kStoryLines };

struct ContentFile {
  std::string_view name;       // the file name without its extension
  std::string_view file_name;  // "logo-page.ans"
  ContentKind kind;
  std::span<const std::string_view> lines;  // every line slot, empty ones included
};

// Every file, in the order the show first shows it.
std::span<const ContentFile> ContentFiles();

// The file called `name`, or nullptr.
const ContentFile* FindContent(std::string_view name);

}  // namespace ansicomic
