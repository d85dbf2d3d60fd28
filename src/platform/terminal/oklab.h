// Colours in OKLab, a perceptual space: equal distances look about equally different, and the
// hue of a colour is the angle of its (a, b) part. The renderer picks the nearest of a
// terminal's fixed colours here, so that a colour fading to black keeps its hue instead of
// hopping between the neighbours that the cube of the xterm 256 colours offers in RGB.
#pragma once

#include "vga/colour.h"

namespace ansicomic {

struct Oklab {
  float lightness = 0;
  float a = 0;  // green (-) to red (+)
  float b = 0;  // blue (-) to yellow (+)
};

// An 8-bit sRGB colour in OKLab (lightness 0 to 1).
Oklab ToOklab(Rgb8 colour);

// The part of the difference between two colours that lies in their hue, chroma-weighted (the
// CIE's delta H): 0 when either is grey, small for two strong colours of about the same hue.
float HueDifference(Oklab x, Oklab y);

// Whether `stand_in` may stand for `colour` without showing another hue: a grey for anything, a
// colour only for a colour whose hue angle is within 30 degrees of its own.
bool KeepsHue(Oklab colour, Oklab stand_in);

// The distance used to choose a stand-in colour: lightness, chroma and hue differences, the hue
// weighted twice as much. A stand-in of another hue looks wrong even where it is near; a greyer
// one of the same hue only looks faded, which a fade is.
float StandInDistance(Oklab x, Oklab y);
// The same with both chromas known, for a search over fixed candidates.
float StandInDistance(Oklab x, float x_chroma, Oklab y, float y_chroma);
float ChromaOf(Oklab colour);

}  // namespace ansicomic
