// An arbitrary folder of content files, manifest.txt among them, through the checker that
// `ansicomic-dump --check` runs. It must never crash, and:
// - every problem names a file of the folder and a place from line 1, column 1, with a message
//   of one line; the problems come in file and line order;
// - no problem at all means that the show's every file was read with its slots;
// - the same folder gives the same problems twice.
//
// The input is the folder: lines "=== NAME" begin a file called NAME; its bytes follow, to the
// next such line (the line feed before it is part of the marker).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/content_check.h"

namespace {

using namespace ansicomic;

constexpr std::string_view kMarker = "=== ";
const std::string kFolder = "art";

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "content_check_fuzz: %s\n", what);
  std::abort();
}

class FuzzedFolder final : public ContentSource {
 public:
  explicit FuzzedFolder(std::string_view text) {
    std::string* file = nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view line = text.substr(at, end - at);
      if (line.starts_with(kMarker)) {
        if (file != nullptr && !file->empty() && file->back() == '\n') file->pop_back();
        file = &files_[std::string(line.substr(kMarker.size()))];
        file->clear();
      } else if (file != nullptr) {
        file->append(text.substr(at, std::min(end + 1, text.size()) - at));
      }
      at = end + 1;
    }
  }

  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_) names.push_back(name);
    return names;
  }

  bool Read(const std::string& name, std::string& bytes, std::string& problem) const override {
    const auto found = files_.find(name);
    if (found == files_.end()) {
      problem = "cannot read the file: No such file or directory";
      return false;
    }
    if (found->second.size() > kLongestContentFile) {
      problem = "the file is too long";
      return false;
    }
    bytes = found->second;
    return true;
  }

 private:
  std::map<std::string, std::string> files_;
};

bool OneLine(std::string_view text) {
  return !text.empty() && text.find('\n') == std::string_view::npos;
}

std::vector<std::tuple<std::string, int, int, std::string>> Flat(
    const std::vector<ContentProblem>& problems) {
  std::vector<std::tuple<std::string, int, int, std::string>> flat;
  for (const ContentProblem& p : problems) flat.emplace_back(p.path, p.line, p.column, p.message);
  return flat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzedFolder source(std::string_view(reinterpret_cast<const char*>(data), size));
  const ContentFolder folder = ReadContentFolder(kFolder, source);
  const std::vector<ContentProblem> problems = CheckContent(folder);
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const ContentProblem& problem = problems[i];
    Require(problem.path.starts_with(kFolder + "/"), "a problem outside the folder");
    Require(problem.line >= 1 && problem.column >= 1, "a place before line 1, column 1");
    Require(OneLine(problem.message), "a message of other than one line");
    if (i > 0) {
      const ContentProblem& last = problems[i - 1];
      Require(std::tie(last.path, last.line, last.column) <=
                  std::tie(problem.path, problem.line, problem.column),
              "problems out of order");
    }
  }
  if (problems.empty()) {
    for (const ContentText& text : folder.files)
      Require(text.unreadable.empty() && text.lines.size() == text.entry->lines.size(),
              "no problem, yet a file was not read with the show's slots");
  }
  Require(Flat(CheckContent(ReadContentFolder(kFolder, source))) == Flat(problems),
          "the same folder checked twice, with other problems");
  return 0;
}
