// The view-edge rulers along the top and left window edges: background, tick marks and numbers
// for the current zoom, rotation, mirror and offset, redrawn on whole-view updates; between them
// only the pointer marker moves. Rotated views get a second pass from the origin in the negative
// direction, as the rotated canvas can lie on either side of its origin.
#include <algorithm>
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/text/text_render.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

namespace {

// One strip: along x (the top ruler) or along y (the left one), its depth across the strip.
struct CStrip {
  CImageViewWin32* image;
  bool alongX;
  int depth;
  TBpp32 ink;
  int Length() const { return alongX ? image->Width() : image->Height(); }

  // A tick at p, len long from the strip's inner edge, t thick.
  void Tick(int p, int len, int t) const {
    // With t = 2 and p = 50 this covers pixels 49 and 50, with t = 1 only 50. Across the strip len
    // + 1 pixels are set, the last at depth - 1.
    const int a0 = p - t / 2;
    for (int a = a0; a < a0 + t; ++a)
      for (int b = depth - 1 - len; b <= depth - 1; ++b) {
        if (alongX) {
          image->PixelSetDA(a, b, ink, 255);
        } else {
          image->PixelSetDA(b, a, ink, 255);
        }
      }
  }
};

// Draws the marks of both strips with one shared text renderer. Sizes are in window pixels; tw
// must be measured before Pixels runs, because it decides which ticks have room.
struct CRulerDraw {
  CDizovViewAux& aux;
  CTextRender text;
  int lw, shortLen, middleLen, longLen, tw;

  void Number(const CStrip& s, int p, int value) {
    // The renderer keeps its state between calls, so bold is set each time; otherwise the numbers
    // after a zero would stay bold.
    text.SetBold(value == 0);
    const int m = CDizov::MagInt(2);
    const int x = s.alongX ? p + m : m, y = s.alongX ? m : p + m;
    aux.DrawRulerString(s.image, text, x, y, s.ink, std::to_wstring(value));
  }

  // Tenths of centimetres or inches.
  void Units(const CStrip& s, double origin, double px, int n, int passes, bool mirrored) {
    const double step = px / 10.0;
    for (int pass = 0; pass < passes; ++pass) {
      // Starting far outside the strip lets the first visible mark of each pass meet the distance
      // tests.
      int lastTick = -9999999, lastLabel = -9999999;
      for (int i = 0; i <= n; ++i) {
        int k = pass == 1 ? -i : i;
        if (mirrored) k = -k;
        // With floor a position of -0.5 becomes -1 and is skipped; truncation would put it on
        // pixel 0.
        const int p = int(std::floor(k * step + origin));
        if (p < 0 || p > s.Length()) continue;
        const int len = i % 10 == 0 ? longLen : i % 5 == 0 ? middleLen : shortLen;
        // If the limit is 20 and px is 15, whole units at 0, 15, 30 and 45 are numbered at 0 and
        // 30 only, since lastLabel moves only when a number is drawn.
        const bool label = i % 10 == 0 && (i == 0 || std::abs(p - lastLabel) > CDizov::MagInt(20));
        // Taking MagInt as returning its argument, px = 40 leaves just the long ticks, while px =
        // 60 admits the tenths, 6 pixels apart. Every tenth whole unit (i % 100 == 0) skips the
        // spacing test, so it keeps its tick however far the view is zoomed out.
        if (i == 0 || ((len == longLen || CDizov::MagInt(50) <= px) &&
                       (std::abs(p - lastTick) > CDizov::MagInt(4) || i % 100 == 0))) {
          s.Tick(p, len, i % 100 == 0 ? lw * 2 : lw);
          lastTick = p;
        }
        if (label && CDizov::MagInt(12) <= px) {
          // The number comes from i, not k, so marks on the negative side also count upward from
          // zero.
          Number(s, p, i / 10);
          lastLabel = p;
        }
      }
    }
  }

  // Canvas pixels: a tick class is drawn only where its spacing is at least the label width.
  void Pixels(const CStrip& s, double origin, double zoom, int n, int passes, bool mirrored) {
    const double d10 = 10 * zoom, d100 = 100 * zoom;
    // With tw = 28, lab is 35: zoom 1 draws only the hundreds, zoom 4 adds the tens (40 pixels
    // apart), and zoom 40 adds single pixels. Multiples of 1000 are drawn at any zoom.
    const int lab = int(tw * 1.25);
    for (int pass = 0; pass < passes; ++pass) {
      int lastLabel = -99999;
      for (int i = 0; i <= n; ++i) {
        int k = pass == 1 ? -i : i;
        if (mirrored) k = -k;
        const int p = int(std::floor(k * zoom + origin));
        if (p < 0 || p > s.Length()) continue;
        const int len = i % 100 == 0 ? longLen : i % 10 == 0 ? middleLen : shortLen;
        const bool draw = i % 1000 == 0 || i == 0 ||
                          ((lab <= d100 || len != longLen) && (lab <= zoom || len != shortLen) &&
                           (lab <= d10 || len != middleLen));
        if (!draw) continue;
        const bool thick = (lab <= zoom && i % 10 == 0) || i % 1000 == 0;
        s.Tick(p, len, thick ? lw * 2 : lw);
        // Once single pixels have ticks, only multiples of 5 are numbered; at lower zooms a drawn
        // tick needs just the distance from the last number.
        if (std::abs(p - lastLabel) > CDizov::MagInt(30) && (zoom < lab || i % 5 == 0)) {
          Number(s, p, i);
          lastLabel = p;
        }
      }
    }
  }
};

}  // namespace

// Rebuilds rulerH and rulerV, the marker-free strips that UpdateRulerCurrent copies, so a change
// of zoom, offset, unit or dark mode shows only after this has run. Mirroring changes the colours
// and direction of the top strip alone. Without a view or engine the strips stay as they are.
void CDizovViewAux::UpdateRulerMemory() {
  const CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (e == nullptr) return;
  const bool dark = CDizov::DarkMode();
  const bool mirrored = view->Info()->UseMirror();
  const TBpp32 hInk = TBpp32::FromValue(mirrored || dark ? RulerMemoryDark : RulerMemoryLight);
  const TBpp32 vInk = TBpp32::FromValue(dark ? RulerMemoryDark : RulerMemoryLight);
  const uint32_t bg = dark ? RulerBGDark : RulerBGLight;
  rulerH->Fill(TBpp32::FromValue(mirrored ? RulerBGInvert : bg));
  rulerV->Fill(TBpp32::FromValue(bg));
  const int H = CDizov::MagInt(20), V = CDizov::MagInt(35);
  for (const int y : {H - 1, H - 2}) DrawLine(rulerH.get(), 0, y, rulerH->Width() - 1, y, hInk, 255);
  for (const int x : {V - 1, V - 2}) DrawLine(rulerV.get(), x, 0, x, rulerV->Height() - 1, vInk, 255);

  CRulerDraw d{*this, CTextRender(), std::max(1, CDizov::MagInt(1)), CDizov::MagInt(4),
               CDizov::MagInt(8), CDizov::MagInt(15), 0};
  // The size has to be set before the measurement, as tw is the rendered width at that size.
  d.text.SetCharSize(CDizov::MagInt(12));
  CImage8 measure;
  d.text.GetString(measure, L"9999");
  d.tw = measure.Width();

  double ox = 0, oy = 0;
  view->ImageToClient(0, 0, &ox, &oy);
  const bool rotated = view->Info()->Rot() != 0;
  const int passes = rotated ? 2 : 1;
  const CStrip top{rulerH.get(), true, H, hInk};
  const CStrip left{rulerV.get(), false, V, vInk};
  const double zoom = view->Info()->Zoom();
  // Unit 2 counts canvas pixels and 1 inches; any other value, including the 0 used when there is
  // no system, gives centimetres.
  const int unit = e->system != nullptr ? int(e->system->rulerUnit) : 0;
  // A rotated canvas reaches further along an axis than its side: a 1000 x 1000 one has a diagonal
  // of about 1414, and its count becomes 1500.
  auto widen = [&](int n) { return rotated ? int(n * 1.5) : n; };
  if (unit == 2) {
    d.Pixels(top, ox, zoom, widen(e->Width()), passes, mirrored);
    d.Pixels(left, oy, zoom, widen(e->Height()), passes, false);
    return;
  }
  const int dpi = e->Dpi();
  const bool inch = unit == 1;
  const double px = (inch ? Inch2Pixel(1.0, dpi) : Cm2Pixel(1.0, dpi)) * zoom;
  auto tenths = [&](int pixels) {
    // Multiplying by 10 before the conversion gives tenths: 960 pixels at 96 dpi are 100 tenths of
    // an inch.
    return widen(int(inch ? Pixel2Inch(pixels * 10.0, dpi) : Pixel2Cm(pixels * 10.0, dpi)));
  };
  d.Units(top, ox, px, tenths(e->Width()), passes, mirrored);
  d.Units(left, oy, px, tenths(e->Height()), passes, false);
}

void CDizovViewAux::UpdateRulerCurrent() {
  const bool dark = CDizov::DarkMode();
  const bool mirrored = view != nullptr && view->Info()->UseMirror();
  const TBpp32 marker = TBpp32::FromValue(mirrored || dark ? RulerMemoryDark : RulerMarker);
  // Starting from fresh copies removes the marker drawn at the previous pointer position.
  rulerH2->Copy(*rulerH);
  rulerV2->Copy(*rulerV);
  const int H = CDizov::MagInt(20), V = CDizov::MagInt(35);
  const int px = rulerPos[0], py = rulerPos[1];
  for (const int x : {px, px + 1}) DrawLine(rulerH2.get(), x, 0, x, H, marker, 128);
  for (const int y : {py, py + 1}) DrawLine(rulerV2.get(), 0, y, V, y, marker, 128);
  // The corner box, where the two strips meet; the vertical strip is copied last.
  rulerV2->Fill(0, 0, V - 1, H - 1, TBpp32::FromValue(dark ? RulerBGDark : RulerBGLight));
  const TBpp32 ink = TBpp32::FromValue(dark ? RulerMemoryDark : RulerMemoryLight);
  // For V = 35 and H = 20 the box outline runs to l = 32 and o = 17; the lower bound of 1 keeps
  // the coordinates from going negative on tiny strips.
  const int l = V < 4 ? 1 : V - 3, o = H < 4 ? 1 : H - 3;
  DrawLine(rulerV2.get(), 0, 0, l, 0, ink, 127);
  DrawLine(rulerV2.get(), 0, o, l, o, ink, 127);
  // The vertical sides run from 1 to o - 1, so the half-transparent corner pixels are not blended
  // twice.
  DrawLine(rulerV2.get(), 0, 1, 0, o - 1, ink, 127);
  DrawLine(rulerV2.get(), l, 1, l, o - 1, ink, 127);
}

// Renders the string to an 8-bit coverage image through the text cache, then blends the colour c
// through it with its top left corner at (x, y).
void CDizovViewAux::DrawRulerString(CImageViewWin32* image, CTextRender& text, int x, int y,
                                    TBpp32 c, const std::wstring& s) {
  if (image == nullptr) return;
  CImage8 coverage;
  bool hit = false;
  textCache->GetString(text.Prop(), coverage, s, hit);
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  rec.color = c;
  rec.opacity = 255;
  BltRect(&rec, *image, x, y, coverage, 0, 0, coverage.Width(), coverage.Height());
}

bool CDizovView::ShowRuler() const {
  const CDizovSystem* s = engine != nullptr ? engine->system : nullptr;
  return s != nullptr && s->rulerShow && s->rulerAvailable;
}

void CDizovView::UpdateViewRuler() {
  if (!ShowRuler()) return;
  // The marker and corner box must be in the strips before they are copied. In both target images
  // the left strip goes last, so that its corner box covers the start of the top strip.
  aux->UpdateRulerCurrent();
  CImageViewWin32* h = aux->rulerH2.get();
  CImageViewWin32* v = aux->rulerV2.get();
  cacheImage->Blt(0, 0, h);
  cacheImage->Blt(0, 0, v);
  PushDisplay(cacheImage.get(), 0, 0, h->Width(), h->Height());
  PushDisplay(cacheImage.get(), 0, 0, v->Width(), v->Height());
  displayImage->Blt(0, 0, h);
  displayImage->Blt(0, 0, v);
}

}  // namespace kelm
