/*
 * Builds recording lines by appending to strings, with Event raising last_time_ and Header reading
 * it as the duration, both through the same two helpers for quoting and times.
 */
#include "record/asciicast.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace ansicomic {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    // Where plain char is signed, a UTF-8 byte such as C3h would be negative, pass the test below
    // 20h and index kHex out of range.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void AppendSeconds(std::string& out, PlatformTime time) {
  // A negative time would put a minus sign in both halves: -1500000 us would give -1.-500000.
  const long long us = std::max<long long>(time.count(), 0);
  std::array<char, 32> text{};
  const int length =
      std::snprintf(text.data(), text.size(), "%lld.%06lld", us / 1000000, us % 1000000);
  out.append(text.data(), static_cast<std::size_t>(length));
}

void AsciicastWriter::Event(PlatformTime at, char code, std::string_view data) {
  last_time_ = std::max(last_time_, at);
  events_ += '[';
  AppendSeconds(events_, last_time_);
  events_ += ", \"";
  events_ += code;
  events_ += "\", ";
  AppendJsonString(events_, data);
  events_ += "]\n";
}

std::string AsciicastWriter::Header(const AsciicastHeader& header) const {
  std::string text = R"({"version": 2, "width": )" + std::to_string(header.width) +
                     ", \"height\": " + std::to_string(header.height) + ", \"duration\": ";
  // last_time_ outlives DropEvents(), so the duration also covers events already moved out.
  AppendSeconds(text, last_time_);
  text += ", \"title\": ";
  AppendJsonString(text, header.title);
  text += R"(, "env": {"TERM": )";
  AppendJsonString(text, header.term);
  text += "}}\n";
  return text;
}

}  // namespace ansicomic
