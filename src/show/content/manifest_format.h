// manifest.txt, as the build's embed tool and `ansicomic-dump --check` both read it: one content
// file a line, "name file kind slots", words apart by blanks; blank lines, and lines whose first
// word begins with '#', say nothing. Header-only, like line_slots.h, for the embed tool, which
// the build makes before any library.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ansicomic {

struct ManifestKind {
  std::string_view name;
  std::size_t slots;  // the line slots a file of this kind has; 0 for any number
};

inline constexpr ManifestKind kManifestKinds[] = {
    {"title-page", 25}, {"story-picture", 15}, {"final-page", 25}, {"story-lines", 0}};

struct ManifestEntry {
  int line = 0;  // where the manifest lists it, from 1
  std::string name;
  std::string file;
  const ManifestKind* kind = nullptr;
  std::size_t slots = 0;
};

struct ManifestProblem {
  int line = 1;
  std::string message;
};

struct Manifest {
  std::vector<ManifestEntry> entries;     // those that can be used, in the manifest's order
  std::vector<ManifestProblem> problems;  // in line order
};

namespace manifest_format {

inline bool ValidName(std::string_view name) {
  const auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (name.empty() || !lower(name.front()) || name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char ch) { return lower(ch) || digit(ch) || ch == '-'; });
}

// A file of the manifest's own folder: no folder in its name, and not the folder itself.
inline bool ValidFileName(std::string_view file) {
  return !file.empty() && file != "." && file != ".." && file.find('/') == std::string_view::npos;
}

inline std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r\v\f";
  for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    words.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

}  // namespace manifest_format

// Reads the manifest's text. Every line that breaks a rule gives one problem; an entry whose
// line is broken is left out, except one whose slots do not fit its kind, which keeps the
// slots it gives.
inline Manifest ReadManifest(std::string_view text) {
  using namespace manifest_format;
  Manifest manifest;
  int number = 0;
  bool story_lines = false;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::vector<std::string_view> words = Words(text.substr(start, end - start));
    start = end + 1;
    ++number;
    const auto problem = [&](std::string message) {
      manifest.problems.push_back({number, std::move(message)});
    };
    if (words.empty() || words.front().front() == '#') continue;
    ManifestEntry entry;
    entry.line = number;
    const auto [slots_end, error] =
        words.size() == 4
            ? std::from_chars(words[3].data(), words[3].data() + words[3].size(), entry.slots)
            : std::from_chars_result{nullptr, std::errc::invalid_argument};
    if (error != std::errc() || slots_end != words[3].data() + words[3].size() ||
        entry.slots == 0) {
      problem("expected: name file kind slots (a number above 0)");
      continue;
    }
    entry.name = words[0];
    entry.file = words[1];
    if (!ValidName(entry.name)) {
      problem("a name is lower case letters, digits and '-'");
      continue;
    }
    if (!ValidFileName(entry.file)) {
      problem("a file is named without a folder, as it is in the manifest's own");
      continue;
    }
    for (const ManifestKind& kind : kManifestKinds)
      if (kind.name == words[2]) entry.kind = &kind;
    if (entry.kind == nullptr) {
      problem("unknown kind '" + std::string(words[2]) +
              "' (title-page, story-picture, final-page or story-lines)");
      continue;
    }
    bool listed = false;
    for (const ManifestEntry& other : manifest.entries) listed = listed || other.name == entry.name;
    if (listed) {
      problem("'" + entry.name + "' is listed twice");
      continue;
    }
    if (entry.kind->slots == 0) {
      if (story_lines) {
        problem("the show has one story-lines file");
        continue;
      }
      story_lines = true;
    }
    if (entry.kind->slots != 0 && entry.slots != entry.kind->slots)
      problem("a " + std::string(entry.kind->name) + " has " + std::to_string(entry.kind->slots) +
              " slots");
    manifest.entries.push_back(std::move(entry));
  }
  if (manifest.entries.empty() && manifest.problems.empty())
    manifest.problems.push_back({1, "the manifest lists no content"});
  return manifest;
}

}  // namespace ansicomic
