#pragma once
// Pixels that carry an alpha sample, drawn as they look on the page: a PDF
// 1.3 image has no transparency, and the page under it is white, so every
// pixel is composed over white before it is stored. The functions here do
// this for every reader, over a row of samples at their own depth (8-bit
// samples also straight from the decoded bytes).
#include <cstddef>
#include <cstdint>

struct AlphaSamples {
  enum class Kind {
    kUnassociated,  // colours as seen where opaque: c * a + max * (1 - a)
    kAssociated,    // colours already multiplied by alpha: c + max * (1 - a), clamped
  };
  Kind kind = Kind::kUnassociated;
  int bits = 8;     // depth of the colour and alpha samples, 1 to 32
  int colours = 1;  // colour samples of a pixel, its alpha after them
  // The page's white is the sample 0 (no ink: CMYK, or grey stored white
  // as zero); else it is the largest sample.
  bool whiteIsZero = false;
  // The depth of the composed colours: 0 for the samples' own; 8 for
  // samples below 8 bits, whose composite lies between their levels (grey
  // 1 of 3 under alpha 1 of 3 is 198 of 255, no 2-bit level).
  int composedBits = 0;
};

// Composes `pixels` pixels over white, in place: `samples` holds for each
// pixel its `colours` colour samples and then its alpha, as integers of
// `bits` bits; afterwards the first pixels x colours values hold the
// composed colours at `composedBits` (or `bits`), round(max x composite).
// An opaque pixel keeps its colours; under alpha 0 a pixel is white.
void ComposeOverWhite(const AlphaSamples& how, uint32_t* samples, size_t pixels);

// The same for 8-bit samples straight from a decoded row: `in` holds
// `stride` samples a pixel, its `how.colours` colours first and its alpha
// at `alphaAt`; the composed colours go to `out`, how.colours bytes a
// pixel, the same values ComposeOverWhite gives. `out` may be `in` itself.
void ComposeOverWhite8(const AlphaSamples& how, const uint8_t* in, int stride, int alphaAt,
                       uint8_t* out, size_t pixels);
