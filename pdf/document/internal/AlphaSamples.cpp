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

// Composes samples below 8 bits to the deeper levels of `to` bits: the
// composite c a + full (full - a) over full^2 (associated: c + full - a
// over full, clamped) times the largest sample of `to` bits, rounded. The
// depths are odd, so no value lies half way between two levels.
void ComposeDeeper(const AlphaSamples& how, uint64_t full, int to, uint32_t* samples,
                   size_t pixels) {
  const auto colours = static_cast<size_t>(how.colours);
  const bool associated = how.kind == AlphaSamples::Kind::kAssociated;
  const uint64_t top = (uint64_t{1} << to) - 1;
  const uint64_t square = full * full;
  uint32_t* out = samples;
  const uint32_t* in = samples;
  for (size_t p = 0; p < pixels; ++p, in += colours + 1) {
    const uint64_t a = in[colours] < full ? in[colours] : full;
    const uint64_t ground = how.whiteIsZero ? 0 : full - a;
    for (size_t c = 0; c < colours; ++c) {
      const uint64_t v = in[c] < full ? in[c] : full;
      if (associated) {
        const uint64_t composed = v + ground < full ? v + ground : full;
        *out++ = static_cast<uint32_t>((top * composed + full / 2) / full);
      } else {
        *out++ = static_cast<uint32_t>((top * (v * a + full * ground) + square / 2) / square);
      }
    }
  }
}

// ComposeOverWhite8 for `colours` colours a pixel, a constant where it is
// known, so that the loop over them unrolls.
template <int kColours>
void Compose8(const AlphaSamples& how, int colours, const uint8_t* in, int stride, int alphaAt,
              uint8_t* out, size_t pixels) {
  const int n = kColours > 0 ? kColours : colours;
  const bool associated = how.kind == AlphaSamples::Kind::kAssociated;
  for (size_t p = 0; p < pixels; ++p, in += stride, out += n) {
    const uint32_t a = in[alphaAt];
    if (a == 255) {
      for (int c = 0; c < n; ++c) out[c] = in[c];
      continue;
    }
    const uint32_t ground = how.whiteIsZero ? 0 : 255 - a;
    for (int c = 0; c < n; ++c) {
      const uint32_t composed =
          associated ? in[c] + ground : (in[c] * a + 255 * ground + 127) / 255;
      out[c] = static_cast<uint8_t>(composed < 255 ? composed : 255);
    }
  }
}

}  // namespace

void ComposeOverWhite(const AlphaSamples& how, uint32_t* samples, size_t pixels) {
  if (how.composedBits > how.bits) {
    ComposeDeeper(how, (uint64_t{1} << how.bits) - 1, how.composedBits, samples, pixels);
  } else if (how.bits == 8) {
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

void ComposeOverWhite8(const AlphaSamples& how, const uint8_t* in, int stride, int alphaAt,
                       uint8_t* out, size_t pixels) {
  switch (how.colours) {
    case 1: Compose8<1>(how, 1, in, stride, alphaAt, out, pixels); break;
    case 3: Compose8<3>(how, 3, in, stride, alphaAt, out, pixels); break;
    case 4: Compose8<4>(how, 4, in, stride, alphaAt, out, pixels); break;
    default: Compose8<0>(how, how.colours, in, stride, alphaAt, out, pixels); break;
  }
}
