// The show's built-in content, embedded at build time from the files in this folder: eight pages
// of code page 437 art (one page line per file line) and the story's text lines.
#pragma once

#include <span>
#include <string_view>

namespace ansicomic {

struct ContentFile {
  std::string_view name;                    // the file name without its extension
  std::span<const std::string_view> lines;  // every line slot, empty ones included
};

std::span<const ContentFile> ContentFiles();

// The file called `name`, or nullptr.
const ContentFile* FindContent(std::string_view name);

}  // namespace ansicomic
