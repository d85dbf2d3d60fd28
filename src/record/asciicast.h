// An asciicast (version 2) recording as text: a header line of JSON, then one JSON array per
// event, [seconds, code, data]. asciinema plays it (`asciinema play FILE`), and its web player
// shows it in a page.
//
// The header carries the recording's duration, the time of the last event, so it is made last:
// the events gather in memory, from where a caller may move them on (to a scratch file) as they
// grow, and put the header before them at the end.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ansicomic {

struct AsciicastHeader {
  int width = 80;
  int height = 25;
  std::string title;
  std::string term;  // the terminal type the output was made for, e.g. "xterm-256color"
};

class AsciicastWriter {
 public:
  // Events must come in time order; an event earlier than the one before it is stamped with
  // the earlier event's time, so times never decrease.
  void Output(PlatformTime at, std::string_view bytes) { Event(at, 'o', bytes); }
  void Input(PlatformTime at, std::string_view bytes) { Event(at, 'i', bytes); }
  void Marker(PlatformTime at, std::string_view label) { Event(at, 'm', label); }

  // The event lines gathered since the last DropEvents(), each ending in LF.
  std::string_view Events() const { return events_; }
  void DropEvents() { events_.clear(); }

  // The header line, with the duration so far.
  std::string Header(const AsciicastHeader& header) const;

  // The whole file when every event is still held: the header, then the events.
  std::string Finish(const AsciicastHeader& header) const { return Header(header) + events_; }

 private:
  void Event(PlatformTime at, char code, std::string_view data);

  std::string events_;
  PlatformTime last_time_{0};
};

// Appends `text` as a JSON string, quotes included: '"' and '\' escaped, every byte below 20h as
// \u00XX (ESC is \u001b), and every other byte as it stands, so UTF-8 passes through.
void AppendJsonString(std::string& out, std::string_view text);

// Appends a time as seconds with six decimals, e.g. 12.345678.
void AppendSeconds(std::string& out, PlatformTime time);

}  // namespace ansicomic
