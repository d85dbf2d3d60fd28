// The rules that the show's content files must keep: the byte lengths, escape sequences and
// special bytes of every line, the rows, columns and colours that each page lands on when the
// show draws it, and the layout of the story's text lines. The content test runs them on the
// embedded files; `ansicomic-dump --check DIR` runs them on an artist's copies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "show/content/content.h"

namespace ansicomic {

// One broken rule, at a 1-based line and byte column of a file (column 1 where the rule is
// about a whole line, line 1 where it is about the whole file).
struct ContentProblem {
  std::string path;
  int line = 1;
  int column = 1;
  std::string message;
};

// "path:line:column: message", as compilers write theirs.
std::string FormatProblem(const ContentProblem& problem);

// A content file as the checker sees it: the show's entry for it, where it came from, its line
// slots, and how many its manifest gives it.
struct ContentText {
  const ContentFile* entry = nullptr;
  std::string path;
  std::vector<std::string> lines;
  std::size_t slots = 0;
  std::string unreadable;  // why the file could not be read, as a message; empty when it was
};

// The embedded files (each path is the bare file name).
std::vector<ContentText> EmbeddedContent();

// The longest content file that is read: far more than any page or the story lines hold, and
// far less than what could exhaust the memory.
inline constexpr std::size_t kLongestContentFile = 64 * 1024;

// How the checker gets at a folder: the names of its entries, and the bytes of a file in it.
class ContentSource {
 public:
  virtual ~ContentSource() = default;
  virtual std::vector<std::string> Names() const = 0;
  // The bytes of the file `name`, or false with why not, as a message, in `problem`.
  virtual bool Read(const std::string& name, std::string& bytes, std::string& problem) const = 0;
};

// A folder of content files: each of the show's files as the folder's manifest.txt lists it,
// and what is wrong with the manifest (missing, unreadable, an entry missing, another kind or
// number of slots than the show's, one the show does not know) or with the folder (a file named
// like content that the manifest does not list).
struct ContentFolder {
  std::vector<ContentText> files;
  std::vector<ContentProblem> problems;
};

// Reads `folder` on the disk: only plain files are opened, never a pipe, a device or a folder,
// and none longer than kLongestContentFile is read.
ContentFolder ReadContentFolder(const std::string& folder);
// The same through `source`; `folder` is only where the paths of the problems begin.
ContentFolder ReadContentFolder(const std::string& folder, const ContentSource& source);

// Every broken rule of `files`, in file and line order. A file that is missing from `files`,
// unreadable, or has another number of line slots than its manifest gives has only that
// reported. The pages are drawn on the console, which this starts afresh on a platform of its
// own: call ConsoleInit again before using the console afterwards.
std::vector<ContentProblem> CheckContent(const std::vector<ContentText>& files);
// A folder's problems and those of its files, in file and line order.
std::vector<ContentProblem> CheckContent(const ContentFolder& folder);

}  // namespace ansicomic
