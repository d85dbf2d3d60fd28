// Arbitrary bytes into the key decoder, split into reads at arbitrary points: it must never
// crash, give at most one key per byte (its only output queue is the console's bounded one), and
// after the timeout hold nothing back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/key_decoder.h"

namespace {

class CountingSink final : public ansicomic::KeyEventSink {
 public:
  void OnKeyEvent(ansicomic::KeyEvent event) override {
    if (event.kind == ansicomic::KeyEvent::Kind::kBreak ||
        event.kind == ansicomic::KeyEvent::Kind::kSuspend) {
      if (event.code != 0) std::abort();
    }
    ++count;
  }
  std::size_t count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the reads split and whether the timeout comes between them.
  const std::uint8_t split = data[0];
  ++data;
  --size;

  ansicomic::KeyDecoder decoder;
  CountingSink sink;
  const std::size_t chunk = (split & 0x0F) + 1;
  for (std::size_t at = 0; at < size; at += chunk) {
    const std::size_t length = size - at < chunk ? size - at : chunk;
    decoder.Feed({data + at, length}, sink);
    if ((split & 0x10) != 0) decoder.Timeout(sink);
  }
  decoder.Timeout(sink);
  if (decoder.Pending()) std::abort();
  if (sink.count > size) std::abort();
  return 0;
}
