// The functions that site/page.js calls: keys and taps in, the canvas image out. They run between
// the show's waits (while Asyncify has the show's stack put away), never inside one, and none of
// them waits.
#include <emscripten.h>

#include <cstdint>

#include "platform/web/web_platform.h"

using ansicomic::DecodeWebKey;
using ansicomic::PagePicture;
using ansicomic::QueueWebInput;
using ansicomic::WebKeyModifiers;

extern "C" {

// A keydown event. Returns 1 if the show takes the key (the page then keeps it from the
// browser), else 0.
EMSCRIPTEN_KEEPALIVE int ansicomic_web_key(const char* key, int ctrl, int alt, int meta) {
  return QueueWebInput(DecodeWebKey(key, WebKeyModifiers{ctrl != 0, alt != 0, meta != 0})) ? 1 : 0;
}

// A click or a tap on the picture.
EMSCRIPTEN_KEEPALIVE void ansicomic_web_tap() { QueueWebInput(ansicomic::kTapInput); }

// Draws the canvas image as it looks now, if that changed it; returns the RGBA image (see
// WebPicture::Rgba) or 0 when there is nothing new to put on the canvas.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ansicomic_web_draw() {
  return PagePicture().Draw(ansicomic::ShowTime().count()) ? PagePicture().Rgba().data() : nullptr;
}

// The newest frame's 80x25 cells, two bytes each (code page 437 character, attribute), row by
// row: what the page shows to tests and tools that watch the show.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* ansicomic_web_cells() {
  return &PagePicture().Newest().cells[0].ch;
}

// How many distinct frames the show has presented.
EMSCRIPTEN_KEEPALIVE int ansicomic_web_frames() { return PagePicture().Frames(); }

}  // extern "C"
