/*
 * Builds ready-made gradient maps from short lists of stops. The public functions pick the stops
 * and pass them through small helpers to Build, which fills a fresh maker, closes its anchors and
 * saves them as the default, so a new preset reports no change and can be reverted to. Stops are
 * listed in ascending position, as the rendering of the anchors requires. Foreground and
 * background stops stay symbolic until Make receives the two colours.
 */
#include "kelm/fill/grad_map_preset.h"

#include <initializer_list>
#include <utility>

#include "kelm/image/pixel_convert.h"

namespace kelm {

namespace {

using M = CGradMapMaker;

// One anchor of a table: fore and bg anchors ignore the word.
struct Stop {
  double position;
  M::ColorType type;
  uint32_t word;
  double alpha;
  M::Interp interp;
};

// The word matches what AddAnchor stores for such an anchor, so nothing is lost when Build does
// not pass it on.
Stop Fore(double p, double alpha, M::Interp c) { return {p, M::fore, 0xFF000000u, alpha, c}; }
Stop Bg(double p, double alpha, M::Interp c) { return {p, M::bg, 0xFF000000u, alpha, c}; }
// The opacity comes last here so that it can be left out; it multiplies the alpha held in the
// word.
Stop Own(double p, uint32_t word, M::Interp c, double alpha = 1) {
  return {p, M::spec, word, alpha, c};
}

M Build(const std::wstring& name, TGradType type, TGradSpread spread, int repeat,
        std::initializer_list<Stop> stops) {
  M m;
  m.Init(name, type, spread);
  // Must follow Init, which resets the repeat to 1, and precede Close, which saves the property as
  // the default.
  m.SetRepeat(repeat);
  for (const Stop& s : stops) {
    if (s.type == M::spec) {
      // This overload marks the anchor as spec, so its own word is used; the one below takes the
      // source and no colour.
      m.AddAnchor(TBpp32::FromValue(s.word), s.alpha, s.interp, s.position);
    } else {
      m.AddAnchor(s.type, s.alpha, s.interp, s.position);
    }
  }
  // Pins the outer stops to exactly 0 and 1, so rounding in a computed last position does no harm.
  // When the stop before the last is flat, its word also replaces the last one's.
  m.Close(m.Anchors(), true);
  return m;
}

M Pad(const std::wstring& name, std::initializer_list<Stop> stops) {
  return Build(name, GRAD_LINEAR, GRAD_PAD, 1, stops);
}
// GRAD_REPEAT tells the drawing how to go on past the gradient's end; the 1 after it is the number
// of ramps inside the table, a separate setting.
M Repeat(const std::wstring& name, std::initializer_list<Stop> stops) {
  return Build(name, GRAD_LINEAR, GRAD_REPEAT, 1, stops);
}

// Five linear stops at the quarters.
M Quarters(const std::wstring& name, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  return Pad(name, {Own(0, a, M::linear), Own(0.25, b, M::linear), Own(0.5, c, M::linear),
                    Own(0.75, d, M::linear), Own(1, e, M::linear)});
}

// Two hard-edged bands. The third stop is never seen, since a flat segment holds its starting
// colour, but it gives the second band its end. With middle 0.34 the foreground fills entries
// 0..22280 and the background the rest.
M StripeAt(const std::wstring& name, double middle) {
  return Repeat(name, {Fore(0, 1, M::flat), Bg(middle, 1, M::flat), Fore(1, 1, M::flat)});
}
// Like StripeAt, but the second band is the foreground at opacity 0: its colour channels stay the
// same and just the alpha drops.
M StripeBAt(const std::wstring& name, double middle) {
  return Repeat(name, {Fore(0, 1, M::flat), Fore(middle, 0, M::flat), Fore(1, 1, M::flat)});
}

// Four equal bands, the second and fourth white. A whiteAlpha of 0 turns them into gaps with alpha
// 0, though their colour channels remain white.
M Barber(const std::wstring& name, double whiteAlpha) {
  return Repeat(name, {Own(0, 0xFFE00000u, M::flat), Own(0.25, 0xFFFFFFFFu, M::flat, whiteAlpha),
                       Own(0.5, 0xFF0000E0u, M::flat), Own(0.75, 0xFFFFFFFFu, M::flat, whiteAlpha),
                       Own(1, 0xFFE00000u, M::flat)});
}

// The first and last words are equal so that a curved ramp meets itself without a seam where it
// repeats. With flat stops Close overwrites the last word, which does not show, as the fourth band
// runs to the end of the table.
M Pastel(const std::wstring& name, TGradType type, int repeat, M::Interp c) {
  return Build(name, type, GRAD_REPEAT, repeat,
               {Own(0, 0xFFC8A6D8u, c), Own(0.25, 0xFFFF51B8u, c), Own(0.5, 0xFF6AD6FFu, c),
                Own(0.75, 0xFFFFE70Fu, c), Own(1, 0xFFC8A6D8u, c)});
}

}  // namespace

M CGradMapPreset::ForeBG(const std::wstring& name) {
  return Pad(name, {Fore(0, 1, M::linear), Bg(1, 1, M::linear)});
}
// Same ends as ForeBG, but smooth50 softens the start and the end of the blend.
M CGradMapPreset::ForeBG2(const std::wstring& name) {
  return Pad(name, {Fore(0, 1, M::smooth50), Bg(1, 1, M::smooth50)});
}
M CGradMapPreset::BGFore(const std::wstring& name) {
  return Pad(name, {Bg(0, 1, M::linear), Fore(1, 1, M::linear)});
}
M CGradMapPreset::BGFore2(const std::wstring& name) {
  return Pad(name, {Bg(0, 1, M::smooth50), Fore(1, 1, M::smooth50)});
}
// Both stops are the foreground, so the colour stays constant while the alpha falls from 255,
// through 128 halfway, towards 0.
M CGradMapPreset::ForeTrans(const std::wstring& name) {
  return Pad(name, {Fore(0, 1, M::linear), Fore(1, 0, M::linear)});
}
M CGradMapPreset::BarberPole(const std::wstring& name) { return Barber(name, 1); }
M CGradMapPreset::BarberPole2(const std::wstring& name) { return Barber(name, 0); }
M CGradMapPreset::Stripe(const std::wstring& name) { return StripeAt(name, 0.5); }
M CGradMapPreset::Stripe2(const std::wstring& name) { return StripeAt(name, 0.34); }
M CGradMapPreset::Stripe3(const std::wstring& name) { return StripeAt(name, 0.25); }
M CGradMapPreset::Stripe4(const std::wstring& name) { return StripeAt(name, 0.1); }
M CGradMapPreset::StripeB(const std::wstring& name) { return StripeBAt(name, 0.5); }
M CGradMapPreset::StripeB2(const std::wstring& name) { return StripeBAt(name, 0.34); }
M CGradMapPreset::StripeB3(const std::wstring& name) { return StripeBAt(name, 0.25); }
M CGradMapPreset::StripeB4(const std::wstring& name) { return StripeBAt(name, 0.1); }

// Six stops span five blended segments of a fifth each.
M CGradMapPreset::Spectrum(const std::wstring& name) {
  return Pad(name, {Own(0 * 0.2, 0xFFFF00FFu, M::smooth), Own(1 * 0.2, 0xFF0000FFu, M::smooth),
                    Own(2 * 0.2, 0xFF00FFFFu, M::smooth), Own(3 * 0.2, 0xFF00FF00u, M::smooth),
                    Own(4 * 0.2, 0xFFFFFF00u, M::smooth), Own(5 * 0.2, 0xFFFF0000u, M::smooth)});
}

M CGradMapPreset::Spectrum2(const std::wstring& name) {
  // Six flat bands need seven stops, the last one just ending the sixth band, so the step is a
  // sixth and not a fifth.
  const double k = 1.0 / 6;
  return Repeat(name, {Own(0 * k, 0xFFFF00FFu, M::flat), Own(1 * k, 0xFF0000FFu, M::flat),
                       Own(2 * k, 0xFF00FFFFu, M::flat), Own(3 * k, 0xFF00FF00u, M::flat),
                       Own(4 * k, 0xFFFFFF00u, M::flat), Own(5 * k, 0xFFFF0000u, M::flat),
                       Own(6 * k, 0xFFFF00FFu, M::flat)});
}

// The stops have opacity 1, so the alpha of the given colours passes into the table unchanged.
M CGradMapPreset::Linear3(const std::wstring& name, TBpp32 c0, TBpp32 c1, TBpp32 c2) {
  return Pad(name, {Own(0, c0.Value(), M::linear), Own(0.5, c1.Value(), M::linear),
                    Own(1, c2.Value(), M::linear)});
}

// The opacity rises from 0 to full at the middle and falls back, with the foreground as the colour
// throughout.
M CGradMapPreset::TransForeTrans(const std::wstring& name) {
  return Pad(name, {Fore(0, 0, M::smooth50), Fore(0.5, 1, M::smooth50), Fore(1, 0, M::smooth50)});
}
M CGradMapPreset::TransForeTrans2(const std::wstring& name) {
  return Pad(name, {Fore(0, 0, M::linear), Fore(0.5, 1, M::linear), Fore(1, 0, M::linear)});
}

M CGradMapPreset::Sky(const std::wstring& name) {
  return Pad(name, {Own(0, 0xFF0298E8u, M::linear), Own(0.5, 0xFF41B1F1u, M::linear),
                    Own(1, 0xFFB3E3FBu, M::linear)});
}
M CGradMapPreset::Sky2(const std::wstring& name) {
  return Quarters(name, 0xFFF1D5E6u, 0xFFF2C3D9u, 0xFFEA9AC1u, 0xFFD982B3u, 0xFF736DB0u);
}
M CGradMapPreset::Sky3(const std::wstring& name) {
  return Quarters(name, 0xFF7FA0B3u, 0xFF88ABBFu, 0xFFA0BEC2u, 0xFFB4C6B9u, 0xFF91A6A9u);
}
M CGradMapPreset::Sky4(const std::wstring& name) {
  return Quarters(name, 0xFF9AA5AEu, 0xFFA0AAB3u, 0xFFAAB0B0u, 0xFFB4B0A5u, 0xFFAF9F90u);
}
M CGradMapPreset::Sky5(const std::wstring& name) {
  // The extra stop at 0.875 halves the last quarter, so Quarters, with its even spacing, does not
  // fit here.
  return Pad(name, {Own(0, 0xFFBEC9CBu, M::linear), Own(0.25, 0xFFD3DBD0u, M::linear),
                    Own(0.5, 0xFFF6EDD0u, M::linear), Own(0.75, 0xFFFEF1BCu, M::linear),
                    Own(0.875, 0xFFFEE78Bu, M::linear), Own(1, 0xFFE48C4Cu, M::linear)});
}
M CGradMapPreset::Sky6(const std::wstring& name) {
  return Quarters(name, 0xFF191E29u, 0xFF1F2530u, 0xFF29313Du, 0xFF3A444Du, 0xFF6C7065u);
}
M CGradMapPreset::Sky7(const std::wstring& name) {
  return Pad(name, {Own(0, 0xFFFF6E7Fu, M::linear), Own(0.5, 0xFFEB3AFFu, M::linear),
                    Own(1, 0xFF762BFDu, M::linear)});
}

M CGradMapPreset::PastelStripe(const std::wstring& name) {
  return Pastel(name, GRAD_LINEAR, 1, M::flat);
}
M CGradMapPreset::PastelStripe2(const std::wstring& name) {
  return Pastel(name, GRAD_RADIAL, 1, M::flat);
}
M CGradMapPreset::PastelStripe3(const std::wstring& name) {
  // Ten ramps of four bands give 40 wedges round the circle. A ramp takes 6553 entries; the six
  // left over keep the end of the unfolded ramp, which has the colour of the fourth band.
  return Pastel(name, GRAD_CONIC, 10, M::flat);
}
M CGradMapPreset::PastelStripe4(const std::wstring& name) {
  // Five ramps with a curve instead of bands: quint stays close to a stop's colour for long and
  // changes quickly midway between two stops.
  return Pastel(name, GRAD_CONIC, 5, M::quint);
}

M CGradMapPreset::Random(const std::wstring& name) {
  TBpp32 c[3] = {Bpp32Random(), Bpp32Random(), Bpp32Random()};
  // Three passes of two compare-and-swaps; equal luminances keep their drawing order.
  for (int pass = 0; pass < 3; ++pass) {
    // The first pass carries the brightest colour to the end and the second settles the other two:
    // luminances 200, 120, 40 become 120, 40, 200 and then 40, 120, 200.
    for (int i = 0; i < 2; ++i) {
      if (ARGB2Y(c[i]) > ARGB2Y(c[i + 1])) std::swap(c[i], c[i + 1]);
    }
  }
  // The colours are in rising luminance by now, so the ramp starts at the darkest.
  return Linear3(name, c[0], c[1], c[2]);
}

}  // namespace kelm
