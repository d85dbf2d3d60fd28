// Running a program under the shell with its standard output and standard error caught in files,
// and reading them back.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace ansicomic::testing {

// The whole of a file's bytes ("" for a file that cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// `text` as one word for the shell, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// `words` as shell words, each after a space: the arguments of a command line.
inline std::string QuotedArguments(const std::vector<std::string>& words) {
  std::string text;
  // Appended piece by piece: g++ 12 at -O3 warns of a false overlap (-Wrestrict) in the memcpy
  // of " " + Quoted(...).
  for (const std::string& word : words) {
    text += ' ';
    text += Quoted(word);
  }
  return text;
}

struct ToolRun {
  int exit_code = -1;  // -1 when the program did not exit of itself
  std::string out;
  std::string err;
};

// The redirections that send standard output and standard error to "out" and "err" in `streams`.
inline std::string CaughtStreams(const TempFolder& streams) {
  return " >" + Quoted(streams / "out") + " 2>" + Quoted(streams / "err");
}

// Runs `command` under the shell, which sends its streams to "out" and "err" in `streams`, and
// reads back what they hold.
inline ToolRun RunCaught(const std::string& command, const TempFolder& streams) {
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(streams / "out");
  run.err = ReadFile(streams / "err");
  return run;
}

}  // namespace ansicomic::testing
