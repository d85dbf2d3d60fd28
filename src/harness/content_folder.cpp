// An artist's folder of content files, as `ansicomic-dump --check` reads it: the manifest first,
// then each of the show's files as that lists it. Nothing is read that could hang or swamp the
// check: only plain files are opened, with a cap on their length.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

#include "harness/content_check.h"
#include "show/content/line_slots.h"
#include "show/content/manifest_format.h"

namespace ansicomic {

namespace {

constexpr const char* kManifestName = "manifest.txt";

std::string_view KindName(ContentKind kind) {
  switch (kind) {
    case ContentKind::kTitlePage: return "title-page";
    case ContentKind::kStoryPicture: return "story-picture";
    case ContentKind::kFinalPage: return "final-page";
    case ContentKind::kStoryLines: return "story-lines";
  }
  return "";
}

std::string CannotRead(int error) {
  return "cannot read the file: " + std::string(std::strerror(error));
}

// What a file that is neither a plain file nor a folder is, for a message.
std::string NotPlain(mode_t mode) {
  const char* kind = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
  return "cannot read the file: it is " + std::string(kind) + ", not a plain file";
}

std::string TooLong() {
  return "the file is longer than the " + std::to_string(kLongestContentFile) +
         " bytes that a content file may have";
}

class DiskFolder final : public ContentSource {
 public:
  explicit DiskFolder(std::string folder) : folder_(std::move(folder)) {}

  std::vector<std::string> Names() const override {
    std::vector<std::string> names;
    DIR* entries = ::opendir(folder_.c_str());
    if (entries == nullptr) return names;
    while (const dirent* entry = ::readdir(entries)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(entries);
    return names;
  }

  bool Read(const std::string& name, std::string& bytes, std::string& problem) const override {
    const std::string path = folder_ + "/" + name;
    // Looked at before it is opened: opening a FIFO waits for a writer, and a device may be
    // endless (/dev/zero) or do something when opened.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return Refuse(CannotRead(errno), problem);
    if (S_ISDIR(status.st_mode)) return Refuse(CannotRead(EISDIR), problem);
    if (!S_ISREG(status.st_mode)) return Refuse(NotPlain(status.st_mode), problem);
    if (status.st_size > static_cast<off_t>(kLongestContentFile)) return Refuse(TooLong(), problem);
    // O_NONBLOCK, and a second look at what was opened: the path may have been swapped for a
    // FIFO in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refuse(CannotRead(errno), problem);
    bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!read) problem = NotPlain(status.st_mode);
    char block[16 * 1024];
    while (read) {
      const ssize_t got = ::read(fd, block, sizeof block);
      if (got == 0) break;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = CannotRead(errno);
        read = false;
      } else if (bytes.size() + static_cast<std::size_t>(got) > kLongestContentFile) {
        problem = TooLong();
        read = false;
      } else {
        bytes.append(block, static_cast<std::size_t>(got));
      }
    }
    ::close(fd);
    return read;
  }

 private:
  static bool Refuse(std::string why, std::string& problem) {
    problem = std::move(why);
    return false;
  }

  std::string folder_;
};

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

const ManifestEntry* Listed(const Manifest& manifest, std::string_view name) {
  for (const ManifestEntry& entry : manifest.entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool HasProblemAt(const Manifest& manifest, int line) {
  return std::any_of(manifest.problems.begin(), manifest.problems.end(),
                     [&](const ManifestProblem& problem) { return problem.line == line; });
}

std::string_view Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

}  // namespace

ContentFolder ReadContentFolder(const std::string& folder) {
  return ReadContentFolder(folder, DiskFolder(folder));
}

ContentFolder ReadContentFolder(const std::string& folder, const ContentSource& source) {
  ContentFolder result;
  const std::string manifest_path = folder + "/" + kManifestName;
  const auto report = [&](std::string path, int line, std::string message) {
    result.problems.push_back({std::move(path), line, 1, std::move(message)});
  };
  std::string text;
  std::string problem;
  std::optional<Manifest> manifest;
  if (source.Read(kManifestName, text, problem)) {
    manifest = ReadManifest(text);
    for (const ManifestProblem& broken : manifest->problems)
      report(manifest_path, broken.line, broken.message);
  } else {
    report(manifest_path, 1,
           problem == CannotRead(ENOENT) ? "the folder has no manifest" : problem);
  }

  // Each of the show's files, as the folder's manifest lists it; one it does not list, or a
  // folder without a manifest, as the show's own.
  std::set<std::string, std::less<>> listed_files;
  std::set<std::string, std::less<>> extensions;
  for (const ContentFile& entry : ContentFiles()) {
    const ManifestEntry* listed = manifest ? Listed(*manifest, entry.name) : nullptr;
    const std::string show_slots = std::to_string(entry.lines.size());
    if (manifest && listed == nullptr) {
      report(manifest_path, 1,
             Quoted(entry.name) + " is not listed; the show has it, as " +
                 std::string(entry.file_name) + " (" + std::string(KindName(entry.kind)) + ", " +
                 show_slots + " slots)");
    } else if (listed != nullptr && listed->kind->name != KindName(entry.kind)) {
      report(manifest_path, listed->line,
             Quoted(entry.name) + " is a " + std::string(KindName(entry.kind)) +
                 " in the show, not a " + std::string(listed->kind->name));
    } else if (listed != nullptr && listed->slots != entry.lines.size() &&
               !HasProblemAt(*manifest, listed->line)) {
      report(manifest_path, listed->line,
             Quoted(entry.name) + " has " + show_slots + " line slots in the show, not " +
                 std::to_string(listed->slots));
    }
    const std::string file = listed != nullptr ? listed->file : std::string(entry.file_name);
    ContentText content{&entry,
                        folder + "/" + file,
                        {},
                        listed != nullptr ? listed->slots : entry.lines.size(),
                        ""};
    std::string bytes;
    if (source.Read(file, bytes, content.unreadable))
      content.lines = SplitLines(bytes);
    else if (content.unreadable.empty())
      content.unreadable = "cannot read the file";
    result.files.push_back(std::move(content));
    listed_files.insert(file);
    extensions.insert(std::string(Extension(file)));
  }
  // An entry that the show does not know: there are no rules to check it by, but the build
  // would still take its file, which must be there with its slots.
  for (const ManifestEntry& entry : manifest ? manifest->entries : std::vector<ManifestEntry>()) {
    listed_files.insert(entry.file);
    extensions.insert(std::string(Extension(entry.file)));
    if (FindContent(entry.name) != nullptr) continue;
    report(manifest_path, entry.line,
           "the show has no " + Quoted(entry.name) +
               "; content of its own needs its rules in content_check.cpp and its place in the "
               "script");
    const std::string path = folder + "/" + entry.file;
    std::string bytes;
    problem.clear();
    if (!source.Read(entry.file, bytes, problem)) {
      report(path, 1, problem);
      continue;
    }
    const std::size_t slots = SplitLines(bytes).size();
    if (slots != entry.slots)
      report(path, static_cast<int>(slots),
             std::to_string(slots) + " line slots (LF-separated), expected " +
                 std::to_string(entry.slots));
  }

  // A file named like content that the manifest does not list: most likely a page that was
  // meant to be listed, or renamed. Hidden files (an editor's) are none. A file of the show's
  // that the manifest leaves out has been named above already.
  for (const std::string& name : manifest ? source.Names() : std::vector<std::string>()) {
    if (name == kManifestName || name.starts_with('.') || listed_files.contains(name)) continue;
    const std::string_view extension = Extension(name);
    if (!extension.empty() && extensions.contains(extension))
      report(folder + "/" + name, 1, std::string(kManifestName) + " does not list this file");
  }
  return result;
}

}  // namespace ansicomic
