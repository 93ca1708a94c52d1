#include "pdf/document/internal/AlphaSamples.h"

namespace {

// Composes the pixels with `full` the largest sample; round(x / full) is
// given by divide, so that the common depths divide by a constant (which
// the compiler turns into a multiplication).
template <class Divide>
void Compose(const AlphaSamples& how, uint64_t full, Divide divide, uint32_t* samples,
             size_t pixels) {
  const auto colours = static_cast<size_t>(how.colours);
  const bool associated = how.kind == AlphaSamples::Kind::kAssociated;
  uint32_t* out = samples;
  const uint32_t* in = samples;
  for (size_t p = 0; p < pixels; ++p, in += colours + 1) {
    const uint64_t a = in[colours] < full ? in[colours] : full;
    if (a == full) {
      // Opaque: as stored (an associated colour above its alpha stays too).
      for (size_t c = 0; c < colours; ++c) *out++ = in[c];
      continue;
    }
    // The ground shows through by 1 - a: white (full) or no ink (0). 64-bit
    // products hold 32-bit samples: c a + full (full - a) is at most full^2.
    const uint64_t ground = how.whiteIsZero ? 0 : full - a;
    for (size_t c = 0; c < colours; ++c) {
      const uint64_t v = in[c] < full ? in[c] : full;
      // Associated colours hold c a already.
      const uint64_t composed = associated ? v + ground : divide(v * a + full * ground);
      *out++ = static_cast<uint32_t>(composed < full ? composed : full);
    }
  }
}

}  // namespace

void ComposeOverWhite(const AlphaSamples& how, uint32_t* samples, size_t pixels) {
  if (how.bits == 8) {
    Compose(
        how, 255, [](uint64_t x) { return (x + 127) / 255; }, samples, pixels);
  } else if (how.bits == 16) {
    Compose(
        how, 65535, [](uint64_t x) { return (x + 32767) / 65535; }, samples, pixels);
  } else {
    const uint64_t full = (uint64_t{1} << how.bits) - 1;
    Compose(
        how, full, [full](uint64_t x) { return (x + full / 2) / full; }, samples, pixels);
  }
}
