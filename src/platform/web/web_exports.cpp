// The functions that site/page.js calls: keys and taps in, the canvas image out. They run between
// the show's waits (while Asyncify has the show's stack put away), never inside one, and none of
// them waits.
#include <emscripten.h>

#include <cstdint>

#include "platform/web/web_platform.h"
#include "vga/refresh.h"

using ansicomic::DecodeWebKey;
using ansicomic::PagePicture;
using ansicomic::QueueWebInput;
using ansicomic::WebKeyModifiers;
using ansicomic::WebPicture;

extern "C" {

// A keydown event. Returns 1 if the show takes the key (the page then keeps it from the
// browser), else 0.
EMSCRIPTEN_KEEPALIVE int ansicomic_web_key(const char* key, int ctrl, int alt, int meta) {
  return QueueWebInput(DecodeWebKey(key, WebKeyModifiers{ctrl != 0, alt != 0, meta != 0})) ? 1 : 0;
}

// A click or a tap on the picture.
EMSCRIPTEN_KEEPALIVE void ansicomic_web_tap() { QueueWebInput(ansicomic::kTapInput); }

// Draws what changed in the canvas image since the last drawing. Returns 0 when nothing did, else
// five numbers: where the RGBA image is (see WebPicture::Rgba), then the pixel rectangle that
// changed (x, y, width, height), for putImageData.
EMSCRIPTEN_KEEPALIVE const std::int32_t* ansicomic_web_draw() {
  static std::int32_t drawn[5] = {};
  WebPicture& picture = PagePicture();
  if (!picture.Draw(ansicomic::ShowTime().count())) return nullptr;
  const ansicomic::CellArea area = picture.DrawnArea();
  drawn[0] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(picture.Rgba().data()));
  drawn[1] = (area.left - 1) * ansicomic::kCellWidth;
  drawn[2] = (area.top - 1) * ansicomic::kCellHeight;
  drawn[3] = (area.right - area.left + 1) * ansicomic::kCellWidth;
  drawn[4] = (area.bottom - area.top + 1) * ansicomic::kCellHeight;
  return drawn;
}

// The newest frame's 80x25 cells, two bytes each (code page 437 character, attribute), row by
// row: what the page shows to tests and tools that watch the show.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ansicomic_web_cells() {
  return &PagePicture().Newest().cells[0].ch;
}

// The emulated display's refresh rate: the page wakes the show at no more of its frames a second.
EMSCRIPTEN_KEEPALIVE int ansicomic_web_refresh_hz() {
  return static_cast<int>(ansicomic::kRefreshHz);
}

// How many distinct frames the show has presented.
EMSCRIPTEN_KEEPALIVE int ansicomic_web_frames() { return PagePicture().Frames(); }

}  // extern "C"
