// A content file's line slots: the bytes between its line feeds, so a file that ends with a line
// feed has an empty last slot. Shared by the build-time embed tool and the content checker, which
// must cut a file the same way for their slot counts to agree.
#pragma once

#include <string>
#include <vector>

namespace ansicomic {

inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (char ch : bytes) {
    if (ch == '\n')
      lines.emplace_back();
    else
      lines.back() += ch;
  }
  return lines;
}

}  // namespace ansicomic
