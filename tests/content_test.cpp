// Every built-in page and text line against the rules of content_check.cpp (byte lengths, the
// rows and columns that the art uses, its escape sequences, special bytes and colours, and the
// dialogue and tally layouts), and those rules against copies of the files with one fault each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness/content_check.h"
#include "show/content/content.h"
#include "temp_folder.h"
#include "tool_run.h"

namespace ansicomic::testing {
namespace {

// Each test gets its content in one of two ways: as an in-memory copy from EmbeddedContent, or as
// a temporary folder that WriteContent fills and ReadContentFolder or the dump tool reads back.
// The copy or folder is then damaged on purpose, and CheckContent turns what it finds into
// problems. Report joins these into one string, so that a single comparison covers their number,
// order and wording. Damage comes after the content is complete, and each case starts from a fresh
// copy or folder, so no fault leaks into the next case.
std::string Report(const std::vector<ContentProblem>& problems) {
  std::string text;
  for (const ContentProblem& problem : problems) text += FormatProblem(problem) + "\n";
  return text;
}

// The number of texts is settled before the rules run, so that an empty report speaks for all the
// content files and not for a list that came back short.
TEST(ContentRules, HoldForEveryEmbeddedFile) {
  const std::vector<ContentText> files = EmbeddedContent();
  ASSERT_EQ(files.size(), ContentFiles().size());
  const std::vector<ContentProblem> problems = CheckContent(files);
  EXPECT_TRUE(problems.empty()) << Report(problems);
}

// Lines are the pieces between line feeds, so a file whose last line also ends in one has an empty
// piece after it: 35 story lines make 36 slots, the last of them "". Without the final line feed
// there would be 35.
TEST(ContentRules, StoryLinesAre35EachEndedByALineFeed) {
  const ContentFile* file = FindContent("story-lines");
  // This has to be an ASSERT, since the next lines read through the pointer.
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->lines.size(), 36u);
  EXPECT_EQ(file->lines.back(), "");
}

// Gives a reference into `files`, so that a fault can edit the line in place. `n` counts from 1,
// as the reported problems do, hence n - 1. A wrong file name or line number throws, so a mistake
// in the fault table fails the test instead of leaving the content undamaged.
std::string& LineOf(std::vector<ContentText>& files, std::string_view file_name, std::size_t n) {
  for (ContentText& text : files)
    if (text.entry->file_name == file_name) return text.lines.at(n - 1);
  throw std::runtime_error("no content file " + std::string(file_name));
}

// A std::string and not a char array, so that the table can join it to literals with +.
const std::string kEsc = "\x1b";

// One way to damage the content and the problem it must lead to. `make` gets the whole set of
// files, because some rules compare one file with another, as the frame lines of the title cards
// show.
struct Fault {
  const char* what;
  std::function<void(std::vector<ContentText>&)> make;
  const char* expected;  // the start of one reported problem: file:line:column: message
};

const Fault kFaults[] = {
    {"a page with one line slot too many", [](auto& files) { files[0].lines.emplace_back(); },
     "logo-page.ans:26:1: 26 line slots (LF-separated), expected 25"},
    {"a line one byte longer than the art's",
     [](auto& files) { LineOf(files, "notes-picture.ans", 3) += 'x'; },
     "notes-picture.ans:3:40: 40 bytes, expected 39"},
    {"a line too long for the show's strings",
     [](auto& files) { LineOf(files, "title-card-1.ans", 2) = std::string(300, 'x'); },
     "title-card-1.ans:2:256: longer than 255 bytes"},
    {"a colour the art does not use",
     [](auto& files) { LineOf(files, "title-card-2.ans", 5).insert(0, kEsc + "[31m"); },
     "title-card-2.ans:5:1: ESC[31m is none of"},
    {"an escape sequence in a page that has none",
     [](auto& files) { LineOf(files, "final-page.ans", 4).insert(0, kEsc + "[0m"); },
     "final-page.ans:4:1: no escape sequence belongs in this file"},
    {"a byte outside the page's set",
     [](auto& files) { LineOf(files, "logo-page.ans", 5)[10] = '\xB0'; },
     "logo-page.ans:5:11: byte B0h does not belong in this file"},
    {"a byte the page must hold gone",
     [](auto& files) {
       // The rule is about the file as a whole, so the byte has to go from all 15 lines; a single
       // one left over would satisfy it. For the same reason the problem is placed at 1:1 and not
       // at a line that was changed.
       for (std::size_t n = 1; n <= 15; ++n) {
         std::string& line = LineOf(files, "opening-picture.ans", n);
         // Swapping in another byte, and not erasing, keeps the line lengths as they were.
         std::replace(line.begin(), line.end(), '\xD0', '#');
       }
     },
     "opening-picture.ans:1:1: byte D0h is missing from the file"},
    {"the credit line reworded", [](auto& files) { LineOf(files, "logo-page.ans", 22)[20] = 'V'; },
     "logo-page.ans:22:1: the credit line must stay"},
    {"a frame line that differs between the cards",
     [](auto& files) { LineOf(files, "title-card-4.ans", 13).back() = 'x'; },
     "title-card-4.ans:13:1: frame line 13 differs from title-card-2's"},
    {"a page that leaves bold on for the next one",
     [](auto& files) { LineOf(files, "title-card-3.ans", 14) = kEsc + "[78C" + kEsc + "[1m "; },
     "title-card-3.ans:25:1: drawn: the page must end in light grey on black"},
    {"a row of a story picture that must stay blank",
     [](auto& files) { LineOf(files, "opening-picture.ans", 1).assign(1, 'x'); },
     "opening-picture.ans:1:1: drawn: row 1: the row should be blank"},
    {"a tab missing before the final page's text",
     [](auto& files) { LineOf(files, "final-page.ans", 7).erase(0, 1); },
     "final-page.ans:7:1: 0 leading tabs, expected 1"},
    {"a tab moved into the text", [](auto& files) { LineOf(files, "final-page.ans", 7)[5] = '\t'; },
     "final-page.ans:7:6: tabs only as leading indentation"},
    {"a speaker's name no longer right-aligned",
     [](auto& files) {
       std::string& line = LineOf(files, "story-lines.txt", 5);  // "  Brakka: ..."
       // Moves the two leading spaces behind the name within the first 8 columns: "  Brakka:"
       // becomes "Brakka  :". The colon stays at index 8 and the length is unchanged, so only the
       // alignment is wrong.
       std::rotate(line.begin(), line.begin() + 2, line.begin() + 8);
     },
     "story-lines.txt:5:1: the speaker's name is right-aligned in 8 columns"},
    {"a tally count changed", [](auto& files) { LineOf(files, "story-lines.txt", 31)[11] = '9'; },
     "story-lines.txt:31:12: the counts must read 8, 4, 4, 2, 1"},
    {"a story line that is not plain ASCII",
     [](auto& files) { LineOf(files, "story-lines.txt", 2)[3] = '\x82'; },
     "story-lines.txt:2:4: plain ASCII only"},
};

// One fault can break several rules at once, for example a line of 300 bytes, so it is enough that
// one of the problems is the expected one. The full report is printed on failure to show what was
// found instead.
TEST(ContentRules, FindEachFaultWhereItIs) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    // A new copy for each fault; with a shared one, a later case could pass or fail because of an
    // earlier edit.
    std::vector<ContentText> files = EmbeddedContent();
    fault.make(files);
    const std::vector<ContentProblem> problems = CheckContent(files);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [&](const ContentProblem& problem) {
                              // The prefix includes file, line and column, so a problem with the
                              // right message in the wrong place does not count.
                              return FormatProblem(problem).starts_with(fault.expected);
                            }))
        << "expected " << fault.expected << "\ngot:\n"
        << Report(problems);
  }
}

// The embedded files written out as an artist keeps them, with the manifest.
void WriteContent(const TempFolder& folder) {
  for (const ContentFile& file : ContentFiles()) {
    std::ofstream out(folder / std::string(file.file_name), std::ios::binary);
    // A line feed goes between slots and not after the last one, which restores the original
    // bytes: the 36 slots of the story lines give 35 line feeds, the last one written before the
    // empty slot. Binary mode keeps the bytes from being translated.
    for (std::size_t n = 0; n < file.lines.size(); ++n)
      out << file.lines[n] << (n + 1 < file.lines.size() ? "\n" : "");
  }
  // The manifest is not among the embedded files, so it is copied from the source folder. The
  // unnamed stream is closed at the end of the statement, and the file is complete when the caller
  // reads it.
  std::ofstream(folder / "manifest.txt", std::ios::binary)
      << ReadFile(ANSICOMIC_CONTENT_DIR "/manifest.txt");
}

// The files read from a folder, with one missing and one a folder, each with the reason.
TEST(ContentRules, ReadAFolderOfFilesAndReportOneThatIsMissing) {
  TempFolder folder;
  WriteContent(folder);
  // The untouched folder must give no problem first; otherwise the reports below could not be put
  // down to the files that are removed.
  EXPECT_EQ(Report(CheckContent(ReadContentFolder(folder.Path()))), "");

  std::filesystem::remove(folder / "notes-picture.ans");
  EXPECT_EQ(
      Report(CheckContent(ReadContentFolder(folder.Path()))),
      folder / "notes-picture.ans" + ":1:1: cannot read the file: No such file or directory\n");

  // A folder under the file's name can be found but not read as a file, which gives a different
  // reason from a missing one.
  std::filesystem::remove(folder / "final-page.ans");
  std::filesystem::create_directory(folder / "final-page.ans");
  // The picture removed above is still missing, so both problems are expected, and in this order,
  // as the text is compared whole.
  EXPECT_EQ(Report(CheckContent(ReadContentFolder(folder.Path()))),
            folder / "final-page.ans" + ":1:1: cannot read the file: Is a directory\n" +
                folder / "notes-picture.ans" +
                ":1:1: cannot read the file: No such file or directory\n");
}

// A file saved with DOS line ends is one problem, not a stray byte and a length on every line.
TEST(ContentRules, ReportDosLineEndsOnceForTheFile) {
  TempFolder folder;
  WriteContent(folder);
  std::string dos;
  // The file is read completely into `dos` before the stream below truncates it. Each LF becomes
  // CR LF and other bytes pass unchanged.
  for (char ch : ReadFile(folder / "title-card-1.ans"))
    dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::ofstream(folder / "title-card-1.ans", std::ios::binary) << dos;
  // Comparing the whole report is what shows that the added CRs give no further problems.
  EXPECT_EQ(Report(CheckContent(ReadContentFolder(folder.Path()))),
            folder / "title-card-1.ans" +
                ":1:1: every line ends in CR LF, as DOS and Windows write them: save the file "
                "with LF line ends\n");
}

// The folder's manifest with `from` replaced by `to` (which must be there).
void EditManifest(const TempFolder& folder, const std::string& from, const std::string& to) {
  // Replaces the first match only, and `from` must have the same runs of spaces as the manifest.
  std::string manifest = ReadFile(folder / "manifest.txt");
  const std::size_t at = manifest.find(from);
  // Guards against a case that changes nothing after the manifest has been laid out anew. The
  // ASSERT leaves this function only; the calling test goes on, but is marked as failed.
  ASSERT_NE(at, std::string::npos) << from;
  manifest.replace(at, from.size(), to);
  std::ofstream(folder / "manifest.txt", std::ios::binary) << manifest;
}

// The line of the manifest that names `name`, as the problems count lines.
int ManifestLine(const std::string& name) {
  // Reads the source manifest and not the folder's edited copy, so the number is that of the line
  // before the edit.
  const std::string manifest = ReadFile(ANSICOMIC_CONTENT_DIR "/manifest.txt");
  const std::string before = manifest.substr(0, manifest.find("\n" + name + " ") + 1);
  return static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
}

// The folder's manifest is the list that the build goes by: each of its entries must be there
// with the slots it gives, and agree with the show's; a file that looks like content and is not
// listed would be left out of the build.
TEST(ContentRules, HoldTheFolderToItsManifest) {
  // `report` is a function and not a string because the expected text contains the path of the
  // temporary folder, which is made only when the case runs.
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> change;
    std::function<std::string(const TempFolder&)> report;  // all of it
  };
  // The start of a problem at an entry's own line in the manifest. The cases capture this by
  // reference, which holds because both live until the test ends.
  const auto at = [](const TempFolder& folder, const std::string& name) {
    return folder / "manifest.txt:" + std::to_string(ManifestLine(name)) + ":1: ";
  };
  const Case cases[] = {
      {"the manifest deleted",
       [](const TempFolder& folder) { std::filesystem::remove(folder / "manifest.txt"); },
       [](const TempFolder& folder) {
         return folder / "manifest.txt:1:1: the folder has no manifest\n";
       }},
      {"a page's slots changed in the manifest",
       [](const TempFolder& folder) {
         EditManifest(folder, "logo-page.ans        title-page     25",
                      "logo-page.ans        title-page     24");
       },
       [&](const TempFolder& folder) {
         // One wrong number gives two problems: the file is measured against the manifest's 24
         // slots, and the manifest against the 25 of its kind.
         return folder / "logo-page.ans:25:1: 25 line slots (LF-separated), expected 24\n" +
                at(folder, "logo-page") + "a title-page has 25 slots\n";
       }},
      {"the story lines' slots changed in the manifest and the file",
       [](const TempFolder& folder) {
         // The file gets one more line feed, and so a 37th slot, to agree with the edited
         // manifest. Only the show's own count of 36 is then left to object.
         EditManifest(folder, "story-lines    36", "story-lines    37");
         std::ofstream(folder / "story-lines.txt", std::ios::app) << "\n";
       },
       [&](const TempFolder& folder) {
         return at(folder, "story-lines") + "'story-lines' has 36 line slots in the show, not 37\n";
       }},
      {"an entry taken out of the manifest",
       [](const TempFolder& folder) {
         // The text ends in the line feed, so the whole line goes and no blank one stays behind.
         EditManifest(folder, "notes-picture     notes-picture.ans    story-picture  15\n", "");
       },
       [](const TempFolder& folder) {
         // An absent entry has no line of its own, so the problem is placed at 1:1. The picture is
         // still in the folder, but is not reported a second time as unlisted.
         return folder /
                "manifest.txt:1:1: 'notes-picture' is not listed; the show has it, as "
                "notes-picture.ans (story-picture, 15 slots)\n";
       }},
      {"a kind changed",
       [](const TempFolder& folder) {
         // Both kinds have 25 slots here, so the change of kind is the only disagreement.
         EditManifest(folder, "final-page.ans       final-page     25",
                      "final-page.ans       title-page     25");
       },
       [&](const TempFolder& folder) {
         return at(folder, "final-page") +
                "'final-page' is a final-page in the show, not a "
                "title-page\n";
       }},
      {"an entry the show does not know, its file missing",
       [](const TempFolder& folder) {
         std::ofstream(folder / "manifest.txt", std::ios::app)
             << "extra-page        extra-page.ans       title-page     25\n";
       },
       [](const TempFolder& folder) {
         // The appended entry lands directly below story-lines, the last entry of the manifest.
         const std::string line = std::to_string(ManifestLine("story-lines") + 1);
         return folder / "extra-page.ans:1:1: cannot read the file: No such file or directory\n" +
                folder / "manifest.txt:" + line +
                ":1: the show has no 'extra-page'; content of its own needs its rules in "
                "content_check.cpp and its place in the script\n";
       }},
      {"a page beside the others that the manifest does not list",
       [](const TempFolder& folder) {
         // Only the first of these three may be reported: an editor's hidden swap file and a file
         // with another ending are not taken for content.
         std::ofstream(folder / "spare-page.ans") << "\n";
         std::ofstream(folder / ".logo-page.ans.swp") << "an editor's";
         std::ofstream(folder / "notes.md") << "not content";
       },
       [](const TempFolder& folder) {
         return folder / "spare-page.ans:1:1: manifest.txt does not list this file\n";
       }},
      {"a line that is no entry",
       [](const TempFolder& folder) {
         std::ofstream(folder / "manifest.txt", std::ios::app) << "final-page two\n";
       },
       [](const TempFolder& folder) {
         return folder / "manifest.txt:" + std::to_string(ManifestLine("story-lines") + 1) +
                ":1: expected: name file kind slots (a number above 0)\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteContent(folder);
    c.change(folder);
    EXPECT_EQ(Report(CheckContent(ReadContentFolder(folder.Path()))), c.report(folder));
  }
}

// ansicomic-dump with `arguments`, its output streams caught, stopped after a minute if it
// hangs.
ToolRun RunDump(const std::vector<std::string>& arguments) {
  // The streams are caught in a folder of their own, so that they do not turn up in the content
  // folder that is being checked.
  TempFolder streams;
  // `timeout` exits with 124 when it has to stop the program, a code that none of these tests
  // expects, so a hang shows as a failure.
  std::string command = "timeout 60 " + Quoted(ANSICOMIC_DUMP_TOOL) + QuotedArguments(arguments);
  return RunCaught(command + CaughtStreams(streams), streams);
}

TEST(ContentCheckTool, PassesTheFilesAsTheyAreAndNamesWhereOneIsBroken) {
  TempFolder folder;
  WriteContent(folder);
  const ToolRun clean = RunDump({"--check", folder.Path()});
  EXPECT_EQ(clean.exit_code, 0) << clean.out;
  // Problems begin with the path of a file in the folder. The slash is needed because the line for
  // a successful check names the folder itself.
  EXPECT_EQ(clean.out.find(folder.Path() + "/"), std::string::npos) << clean.out;

  // One more line feed after the last line opens a 26th slot.
  std::ofstream(folder / "title-card-1.ans", std::ios::app) << "\n";
  const ToolRun broken = RunDump({"--check", folder.Path()});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_EQ(broken.out,
            folder / "title-card-1.ans" + ":26:1: 26 line slots (LF-separated), expected 25\n");

  EXPECT_EQ(RunDump({"--check"}).exit_code, 2) << "a folder is needed";
}

// What stands where a page or the manifest should be is looked at before it is opened: a pipe
// would hang the check, a device such as /dev/zero never end, and a huge file fill the memory.
// Each is one line, at once.
TEST(ContentCheckTool, ReadsOnlyPlainFilesOfAPagesLength) {
  struct Case {
    const char* what;
    std::string name;  // what is replaced
    std::function<void(const std::string& path)> replace;
    std::string problem;
  };
  // The problem goes on to name the sort of file. For the links it is the target that is named, a
  // device and not a link.
  const std::string not_plain = "cannot read the file: it is ";
  const Case cases[] = {
      {"a link to an endless device", "logo-page.ans",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       not_plain + "a device, not a plain file"},
      {"a named pipe that nobody writes", "title-card-2.ans",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       not_plain + "a named pipe, not a plain file"},
      {"a page of 100 MB", "final-page.ans",
       [](const std::string& path) {
         std::ofstream(path) << "x";
         // Grows the file to 104857600 bytes without the test writing them; the limit is 65536.
         std::filesystem::resize_file(path, 100 << 20);
       },
       "the file is longer than the 65536 bytes that a content file may have"},
      {"a manifest that is a named pipe", "manifest.txt",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       not_plain + "a named pipe, not a plain file"},
      {"a manifest that is an endless device", "manifest.txt",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       not_plain + "a device, not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteContent(folder);
    // The original has to go first, as neither mkfifo nor create_symlink replaces an existing
    // file.
    std::filesystem::remove(folder / c.name);
    c.replace(folder / c.name);
    const ToolRun run = RunDump({"--check", folder.Path()});
    EXPECT_EQ(run.exit_code, 1);
    // The whole output is compared, so an unreadable manifest must not bring on further problems
    // about the files it would have listed.
    EXPECT_EQ(run.out, folder / c.name + ":1:1: " + c.problem + "\n");
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace ansicomic::testing
