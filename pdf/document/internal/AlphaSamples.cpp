#include "pdf/document/internal/AlphaSamples.h"

namespace {

// One colour sample under alpha a, both of maximum `full`, toward a ground
// of `full` (white) or 0 (no ink). 64-bit products hold 32-bit samples:
// c * a + full * (full - a) is at most full^2.
uint32_t Compose(AlphaSamples::Kind kind, bool groundIsZero, uint64_t full, uint64_t c,
                 uint64_t a) {
  if (kind == AlphaSamples::Kind::kAssociated) {
    // The colour holds c * a already; the ground shows through by 1 - a.
    if (c > full) c = full;
    const uint64_t v = groundIsZero ? c : c + (full - a);
    return static_cast<uint32_t>(v > full ? full : v);
  }
  if (c > full) c = full;
  const uint64_t ground = groundIsZero ? 0 : full * (full - a);
  return static_cast<uint32_t>((c * a + ground + full / 2) / full);
}

}  // namespace

void ComposeOverWhite(const AlphaSamples& how, uint32_t* samples, size_t pixels) {
  const uint64_t full = (uint64_t{1} << how.bits) - 1;
  const auto colours = static_cast<size_t>(how.colours);
  uint32_t* out = samples;
  const uint32_t* in = samples;
  for (size_t p = 0; p < pixels; ++p, in += colours + 1) {
    uint64_t a = in[colours];
    if (a > full) a = full;
    if (a == full) {
      // Opaque: as stored (an associated colour above its alpha stays too).
      for (size_t c = 0; c < colours; ++c) *out++ = in[c];
      continue;
    }
    for (size_t c = 0; c < colours; ++c)
      *out++ = Compose(how.kind, how.whiteIsZero, full, in[c], a);
  }
}
