// The rules that the show's content files must keep: the byte lengths, escape sequences and
// special bytes of every line, the rows, columns and colours that each page lands on when the
// show draws it, and the layout of the story's text lines. The content test runs them on the
// embedded files; `ansicomic-dump --check DIR` runs them on an artist's copies.
#pragma once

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

// A content file as the checker sees it: its manifest entry, where it came from, its line slots.
struct ContentText {
  const ContentFile* entry = nullptr;
  std::string path;
  std::vector<std::string> lines;
  bool readable = true;  // false: the file could not be read
  int read_error = 0;    // then the system's reason (errno), where there is one
};

// The embedded files (each path is the bare file name).
std::vector<ContentText> EmbeddedContent();

// Every file of the manifest, read from `folder`.
std::vector<ContentText> ReadContentFolder(const std::string& folder);

// Every broken rule of `files`, in file and line order. A file that is missing from `files`,
// unreadable, or has the wrong number of line slots has only that reported. The pages are drawn
// on the console, which this starts afresh on a platform of its own: call ConsoleInit again
// before using the console afterwards.
std::vector<ContentProblem> CheckContent(const std::vector<ContentText>& files);

}  // namespace ansicomic
