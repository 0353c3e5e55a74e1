// The Dev Test window's colour, hash, fill and brush checks: four ways of blending red into green,
// an OKLab band, the spread of the library's hash, the C generator and CRC-32, the closed-area
// fill of the active document, two brush previews and the "Leak" buttons.
#include <array>
#include <cmath>
#include <string>

#include "app/dev/dev_test_win.h"
#include "app/windows/brush/form_brush.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/brush/brush_preview.h"
#include "dizov/command/lasso_fill.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/select.h"
#include "kelm/base/hash_crc32.h"
#include "kelm/base/hash_murmur.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_color.h"

using kelm::TBpp32;

namespace {

constexpr uint32_t kDevRed = 0xFFFF0000u;
constexpr uint32_t kDevGreen = 0xFF00FF00u;

// An opaque pixel whose channels are the low 8 bits of the numbers.
TBpp32 DevLow8(unsigned r, unsigned g, unsigned b) {
  return TBpp32{uint8_t(b & 0xFF), uint8_t(g & 0xFF), uint8_t(r & 0xFF), 255};
}

// Band 1 of both gradient tests: green with red blended over it at 255 x / W.
void DevGradBand1(kelm::CImageViewWin32& v) {
  const int w = v.Width();
  const TBpp32 red = TBpp32::FromValue(kDevRed);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < w; ++x) {
      TBpp32 c = TBpp32::FromValue(kDevGreen);
      kelm::PixelSet(&c, &red, static_cast<unsigned char>(255 * x / w));
      v.PixelSet(x, y, c);
    }
  }
}

// Each of red, green and blue one lower, 0 wrapping to 255; alpha kept.
void DevDarken(kelm::CImageViewWin32& v, int x, int y) {
  if (x < 0 || y < 0 || x >= v.Width() || y >= v.Height()) return;
  TBpp32 c = v.PixelGet(x, y);
  c.r = uint8_t(c.r - 1);
  c.g = uint8_t(c.g - 1);
  c.b = uint8_t(c.b - 1);
  v.PixelSet(x, y, c);
}

}  // namespace

void TFormDevTest::ButtonGradClick() {
  ClearMemo();
  const int w = View.Width();
  const TBpp32 red = TBpp32::FromValue(kDevRed);
  const double gr = 0, gg = 255, gb = 0;
  uint64_t t0 = kelm::NTick();
  DevGradBand1(View);
  AddTime(t0);

  t0 = kelm::NTick();
  for (int y = 101; y <= 199; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = static_cast<double>(x) / w;
      View.PixelSet(x, y,
                    DevLow8(unsigned(int(red.r * t + gr * (1 - t))), unsigned(int(red.g * t + gg * (1 - t))),
                            unsigned(int(red.b * t + gb * (1 - t)))));
    }
  }
  AddTime(t0);

  t0 = kelm::NTick();
  const auto root2 = [](double a, double b, double t) {
    const double s = a * a * t + b * (1 - t);
    return s == 0 ? 0u : static_cast<unsigned>(std::sqrt(s));
  };
  for (int y = 200; y <= 399; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = static_cast<double>(x) / w;
      View.PixelSet(x, y, DevLow8(root2(red.r, 0, t), root2(red.g, 65025, t), root2(red.b, 0, t)));
    }
  }
  AddTime(t0);

  t0 = kelm::NTick();
  const auto root3 = [](double a, double b, double t) {
    return static_cast<unsigned>(std::pow(a * a * a * t + b * (1 - t), 1.0 / 3.0));
  };
  for (int y = 400; y <= 599; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = static_cast<double>(x) / w;
      View.PixelSet(x, y, DevLow8(root3(red.r, 0, t), root3(red.g, 16581375, t), root3(red.b, 0, t)));
    }
  }
  AddTime(t0);
  UpdateView();
}

void TFormDevTest::ButtonGradOkClick() {
  ClearMemo();
  const kelm::OKLab::Lab red = kelm::OKLab::linear_srgb_to_oklab({1.0f, 0.0f, 0.0f});
  const kelm::OKLab::Lab green = kelm::OKLab::linear_srgb_to_oklab({0.0f, 1.0f, 0.0f});
  uint64_t t0 = kelm::NTick();
  DevGradBand1(View);
  AddTime(t0);
  t0 = kelm::NTick();
  const int w = View.Width();
  for (int y = 101; y <= 199; ++y) {
    for (int x = 0; x < w; ++x) {
      const float t = static_cast<float>(x) / static_cast<float>(w);
      const kelm::OKLab::Lab mix{red.L * t + green.L * (1 - t), red.a * t + green.a * (1 - t),
                                 red.b * t + green.b * (1 - t)};
      const kelm::OKLab::RGB c = kelm::OKLab::oklab_to_linear_srgb(mix);
      View.PixelSet(x, y,
                    DevLow8(unsigned(int(c.r * 255)), unsigned(int(c.g * 255)), unsigned(int(c.b * 255))));
    }
  }
  AddTime(t0);
  UpdateView();
}

void TFormDevTest::ButtonHashClick() {
  ClearMemo();
  View.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  const DevTestSizes& n = DevTestConfig();
  uint64_t sum = 0;
  uint64_t t0 = kelm::NTick();
  for (int i = 0; i < n.hashDraws; ++i) {
    const uint32_t v = kelm::NRandHash(uint64_t(i), 0);
    DevDarken(View, v & 0xFF, (v >> 8) & 0xFF);
    sum += v;
  }
  AddTime(t0);
  t0 = kelm::NTick();
  for (int i = 0; i < n.hashDraws; ++i) {
    const uint32_t v = kelm::NRandHash(uint64_t(i), 0);
    DevDarken(View, int((v >> 16) & 0xFF) + 260, int(v >> 24));
    sum += v;
  }
  AddTime(t0);
  t0 = kelm::NTick();
  for (int i = 0; i < n.hashRandDraws; ++i) {
    const uint32_t v = uint32_t(kelm::NRand());
    DevDarken(View, v & 0xFF, int((v >> 8) & 0xFF) + 260);
    sum += v;
  }
  AddTime(t0);
  t0 = kelm::NTick();
  kelm::CCRC32 crc;
  for (int i = 0; i < n.hashDraws; ++i) {
    const uint32_t u = uint32_t(i);
    const uint8_t bytes[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    const uint32_t v = crc.get_crc(bytes, 4);
    DevDarken(View, int((v >> 16) & 0xFF) + 260, int(v >> 24) + 260);
    sum += v;
  }
  AddTime(t0);
  UpdateView();

  AddLine(std::string());
  AddLine("dice 10");
  std::array<int, 10> counts{};
  for (int k = 0; k < n.hashDice; ++k) {
    const uint32_t d = kelm::NRandHash(uint64_t(n.hashDraws) + uint64_t(k), 0) % 10u;
    ++counts[d];
    AddLine(std::to_string(d));
  }
  AddLine(std::string());
  AddLine("sum2 10");
  for (const int c : counts) AddLine(std::to_string(c));
  AddLine(std::string());
  AddLine(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(sum))));
}

void TFormDevTest::ButtonClosedClick() {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child == nullptr || child->ac == nullptr) return;
  kelm::CDizovEngine* engine = child->ac->Core();
  kelm::CDizovSelect* select = engine != nullptr ? engine->CurrentSelect() : nullptr;
  if (select == nullptr) return;
  // The mask as it stands: a selection of flat cells only (select all) counts as well.
  kelm::CEventFillLassoMisc::EventFillClosed(child->ac->Event(), select->mask, kelm::AM()->control->Color(), 255);
  MainForm->FormUpdate(0xAA0);
}

void TFormDevTest::ButtonBrushPreviewClick() {
  kelm::CImage32 preview(500, 200);
  kelm::CBrushPreview::Draw(&kelm::AM()->control->brushLiquify, preview, 0);
  View.Blt(0, 0, &preview);
  // The brush window has no current brush while no brush is active: then only the first
  // preview is drawn.
  kelm::CBrushInfo* current = FormBrush != nullptr ? FormBrush->CurrentBrush() : nullptr;
  if (current != nullptr) {
    kelm::CBrushPreview::Draw(current, preview, 0);
    View.Blt(0, 200, &preview);
  }
  UpdateView();
}

void TFormDevTest::Leak(bool) {
  // Only the wait cursor: the window keeps no leak check of its own.
  const kelm::TCursorHandle previous = kelm::BeginWaitCursor();
  kelm::EndWaitCursor(previous);
}

void TFormDevTest::ButtonLeakPossibleClick() { Leak(false); }
void TFormDevTest::ButtonLeakRoughClick() { Leak(true); }
