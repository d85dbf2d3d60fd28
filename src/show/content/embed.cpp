// Build-time tool: turns the show's content files into constant data, so the program reads no
// files at run time, and makes the page table from the manifest, the one list of the pages.
//
//   ansicomic-embed MANIFEST CONTENT_DIR OUTPUT.cpp OUTPUT.h
//
// OUTPUT.h declares one object per manifest entry, named by the CamelCase of its name
// (logo-page -> LogoPage), and the table that ties each object to its embedded lines; OUTPUT.cpp
// defines them. A file with the wrong number of line slots, or a line too long for a
// ShortString, fails the build with a message naming it; the generated code asserts at compile
// time that every entry's slots fit the type of its kind.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "show/content/line_slots.h"

namespace {

using ansicomic::SplitLines;

constexpr std::size_t kLongestLine = 255;  // ShortString's capacity

struct Kind {
  const char* manifest_name;
  const char* enumerator;  // ContentKind::...
  const char* type;        // the object's type
  std::size_t slots;       // the manifest's slot count that the type holds
};

// For story-lines the last slot (empty, after the final LF) has no place in the table.
const Kind kKinds[] = {
    {"title-page", "kTitlePage", "ScreenPage", 25},
    {"story-picture", "kStoryPicture", "StoryPicture", 15},
    {"final-page", "kFinalPage", "ScreenPage", 25},
    {"story-lines", "kStoryLines", "StoryLineTable", 0},
};

struct Entry {
  std::string name;
  std::string file;
  const Kind* kind = nullptr;
  std::size_t slots = 0;
  std::vector<std::string> lines;
};

bool Fail(const std::string& message) {
  std::fprintf(stderr, "ansicomic-embed: %s\n", message.c_str());
  return false;
}

const Kind* FindKind(const std::string& name) {
  for (const Kind& kind : kKinds)
    if (name == kind.manifest_name) return &kind;
  return nullptr;
}

bool ValidName(const std::string& name) {
  if (name.empty() || !std::islower(static_cast<unsigned char>(name[0]))) return false;
  for (char ch : name)
    if (!std::islower(static_cast<unsigned char>(ch)) &&
        !std::isdigit(static_cast<unsigned char>(ch)) && ch != '-')
      return false;
  return name.back() != '-';
}

// logo-page -> LogoPage
std::string CamelCase(const std::string& name) {
  std::string out;
  bool upper = true;
  for (char ch : name) {
    if (ch == '-') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    upper = false;
  }
  return out;
}

bool ReadManifest(const std::string& path, std::vector<Entry>& entries) {
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path);
  std::string text;
  int number = 0;
  bool story_lines = false;
  while (std::getline(in, text)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    std::istringstream fields(text);
    Entry entry;
    std::string kind;
    if (!(fields >> entry.name) || entry.name[0] == '#') continue;
    std::string extra;
    if (!(fields >> entry.file >> kind >> entry.slots) || (fields >> extra))
      return Fail(where + "expected: name file kind slots");
    if (!ValidName(entry.name)) return Fail(where + "a name is lower case letters, digits and '-'");
    entry.kind = FindKind(kind);
    if (entry.kind == nullptr)
      return Fail(where + "unknown kind '" + kind +
                  "' (title-page, story-picture, final-page or story-lines)");
    if (entry.kind->slots != 0 && entry.slots != entry.kind->slots)
      return Fail(where + "a " + kind + " has " + std::to_string(entry.kind->slots) + " slots");
    if (entry.kind->slots == 0) {
      if (story_lines) return Fail(where + "the show has one story-lines file");
      story_lines = true;
    }
    for (const Entry& other : entries)
      if (other.name == entry.name) return Fail(where + "'" + entry.name + "' is listed twice");
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) return Fail(path + " lists no content");
  return true;
}

bool ReadContent(const std::string& folder, Entry& entry) {
  const std::string path = folder + "/" + entry.file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot read " + path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  entry.lines = SplitLines(bytes);
  if (entry.lines.size() != entry.slots)
    return Fail(path + " has " + std::to_string(entry.lines.size()) +
                " line slots (LF-separated), expected " + std::to_string(entry.slots));
  for (std::size_t i = 0; i < entry.lines.size(); ++i)
    if (entry.lines[i].size() > kLongestLine)
      return Fail(path + ":" + std::to_string(i + 1) + ": longer than 255 bytes");
  return true;
}

// A C++ string literal for any bytes: printable ASCII as itself, everything else as a
// three-digit octal escape (which, unlike \x, never swallows the characters after it).
std::string Literal(const std::string& bytes) {
  std::string out = "\"";
  for (const char byte : bytes) {
    const auto ch = static_cast<unsigned char>(byte);
    if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\' && ch != '?') {
      out += static_cast<char>(ch);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", ch);
      out += escape;
    }
  }
  return out + "\"";
}

constexpr const char* kGenerated =
    "// Generated by ansicomic-embed from src/show/content/manifest.txt. Do not edit.\n";

std::string Header(const std::vector<Entry>& entries) {
  std::ostringstream out;
  out << kGenerated
      << "#pragma once\n\n"
         "#include <array>\n#include <cstddef>\n#include <span>\n\n"
         "#include \"console/short_string.h\"\n"
         "#include \"show/content/content.h\"\n"
         "#include \"show/page_types.h\"\n\n"
         "namespace ansicomic {\n\n";
  std::size_t title_pages = 0;
  for (const Entry& entry : entries) {
    if (entry.kind->slots == 0)
      out << "// The " << entry.slots - 1
          << " lines; the file's last slot is the empty one after "
             "the final LF.\n"
          << "inline constexpr std::size_t kStoryLineCount = " << entry.slots - 1 << ";\n"
          << "using StoryLineTable = std::array<ShortString, kStoryLineCount>;\n";
    out << "extern " << entry.kind->type << " " << CamelCase(entry.name) << ";  // " << entry.file
        << "\n";
    if (std::string(entry.kind->manifest_name) == "title-page") ++title_pages;
  }
  out << "\n// The title sequence's pages in show order.\n"
      << "extern const std::array<const ScreenPage*, " << title_pages << "> kTitlePages;\n\n"
      << "// Each object above with the embedded file that FillPages copies into it, in show "
         "order.\n"
         "struct PageTableEntry {\n"
         "  const ContentFile* file;\n"
         "  std::span<ShortString> slots;\n"
         "  ScreenPage* screen_page;      // title and final pages, else null\n"
         "  StoryPicture* story_picture;  // story pictures, else null\n"
         "};\n"
         "std::span<const PageTableEntry> PageTable();\n\n"
         "}  // namespace ansicomic\n";
  return out.str();
}

std::string Source(const std::vector<Entry>& entries, const std::string& header_name) {
  std::ostringstream out;
  out << kGenerated << "#include \"show/content/" << header_name << "\"\n\n"
      << "#include <string_view>\n#include <tuple>\n\n"
         "namespace ansicomic {\n\n";
  for (const Entry& entry : entries)
    out << entry.kind->type << " " << CamelCase(entry.name) << ";\n";
  out << "\nnamespace {\n\nusing namespace std::string_view_literals;\n\n";
  for (std::size_t f = 0; f < entries.size(); ++f) {
    const Entry& entry = entries[f];
    out << "constexpr std::string_view kLines" << f << "[] = {\n";
    for (const std::string& line : entry.lines) out << "    " << Literal(line) << "sv,\n";
    out << "};\n";
    const std::string held = entry.kind->slots == 0 ? " + 1" : "";
    out << "static_assert(std::size(kLines" << f << ") == std::tuple_size_v<" << entry.kind->type
        << ">" << held << ", \"" << entry.file << ": its slots do not fit a " << entry.kind->type
        << "\");\n\n";
  }
  out << "constexpr ContentFile kFiles[] = {\n";
  for (std::size_t f = 0; f < entries.size(); ++f)
    out << "    {" << Literal(entries[f].name) << "sv, " << Literal(entries[f].file)
        << "sv, ContentKind::" << entries[f].kind->enumerator << ", kLines" << f << "},\n";
  out << "};\n\n";
  out << "const PageTableEntry kPageTableEntries[] = {\n";
  for (std::size_t f = 0; f < entries.size(); ++f) {
    const std::string type = entries[f].kind->type;
    const std::string object = CamelCase(entries[f].name);
    out << "    {&kFiles[" << f << "], " << object << ", "
        << (type == "ScreenPage" ? "&" + object : "nullptr") << ", "
        << (type == "StoryPicture" ? "&" + object : "nullptr") << "},\n";
  }
  out << "};\n\n}  // namespace\n\n";
  out << "const std::array<const ScreenPage*, std::tuple_size_v<decltype(kTitlePages)>> "
         "kTitlePages = {";
  const char* separator = "";
  for (const Entry& entry : entries)
    if (std::string(entry.kind->manifest_name) == "title-page") {
      out << separator << "&" << CamelCase(entry.name);
      separator = ", ";
    }
  out << "};\n\n"
         "std::span<const ContentFile> ContentFiles() { return kFiles; }\n"
         "std::span<const PageTableEntry> PageTable() { return kPageTableEntries; }\n\n"
         "}  // namespace ansicomic\n";
  return out.str();
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return file ? true : Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: ansicomic-embed MANIFEST CONTENT_DIR OUTPUT.cpp OUTPUT.h\n");
    return 2;
  }
  std::vector<Entry> entries;
  if (!ReadManifest(argv[1], entries)) return 1;
  for (Entry& entry : entries)
    if (!ReadContent(argv[2], entry)) return 1;
  const std::string header_path = argv[4];
  const std::string header_name = header_path.substr(header_path.find_last_of('/') + 1);
  return Write(header_path, Header(entries)) && Write(argv[3], Source(entries, header_name)) ? 0
                                                                                             : 1;
}
