// Reads an asciicast (version 2) back with nlohmann::json, checking its shape as it goes: a
// header object, then arrays of [time, "o"|"i"|"m", text]. Failures are reported through
// GoogleTest and leave `valid` false.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace ansicomic::testing {

struct CastEvent {
  long long time_us = 0;
  std::string code;
  std::string data;
};

struct Cast {  // NOLINT(bugprone-exception-escape): flags nlohmann::json's implicit members
  bool valid = false;
  nlohmann::json header;
  std::vector<CastEvent> events;

  std::vector<CastEvent> Events(const std::string& code) const {
    std::vector<CastEvent> chosen;
    for (const CastEvent& event : events)
      if (event.code == code) chosen.push_back(event);
    return chosen;
  }
};

inline long long ToMicroseconds(double seconds) { return std::llround(seconds * 1e6); }

inline Cast ReadCast(const std::string& text) {
  Cast cast;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line)) {
    ADD_FAILURE() << "empty recording";
    return cast;
  }
  cast.header = nlohmann::json::parse(line, nullptr, false);
  if (!cast.header.is_object()) {
    ADD_FAILURE() << "the header is not a JSON object: " << line;
    return cast;
  }
  int line_number = 1;
  while (std::getline(lines, line)) {
    ++line_number;
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_array() || event.size() != 3 || !event[0].is_number() || !event[1].is_string() ||
        !event[2].is_string()) {
      ADD_FAILURE() << "line " << line_number << " is no [time, code, text] event: " << line;
      return cast;
    }
    cast.events.push_back({ToMicroseconds(event[0].get<double>()), event[1].get<std::string>(),
                           event[2].get<std::string>()});
  }
  cast.valid = true;
  return cast;
}

}  // namespace ansicomic::testing
