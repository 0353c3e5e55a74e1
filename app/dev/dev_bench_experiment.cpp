// "Test ->": small experiments on deep-colour drawing, the division shortcuts, gradient maps,
// layer alignment, tile optimisation, the animated-PNG codec and brush-texture names.
#include <QComboBox>
#include <QString>

#include <string>
#include <vector>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_move.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/brush_texture.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/fill/fill_grad_param.h"
#include "kelm/fill/grad_map.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/format/open_apng.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_type.h"
#include "platform/dialogs.h"

namespace {

using kelm::TBpp32;
using kelm::TBpp64;
using ExpTile8 = kelm::CImageTile<kelm::CImage8, 128>;
using ExpTile16 = kelm::CImageTile<kelm::CImage16, 128>;
using ExpTile32 = kelm::CImageTile<kelm::CImage32, 128>;
using ExpTile64 = kelm::CImageTile<kelm::CImage64, 128>;

// Runs one of twelve experiments, picked by the combo box through a table of member pointers, and
// times the run as a whole. The drawing experiments build tiled images in locals and open the
// result as a new document at this resolution. Those that need an open document get it through
// DevExpActive and stop early when there is none. The remaining ones write to the memo, to a file
// or to the window's title, or change the active document itself.
constexpr int kDevExpDpi = 600;

// The pixel depth decides the argument slot: 32-bit tiles go in second place, 64-bit tiles first
// in the overload below. Without a main form nothing opens and the image is simply dropped.
void DevExpOpen(ExpTile32& img) {
  if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &img, nullptr, nullptr, kDevExpDpi);
}
void DevExpOpen(ExpTile64& img) {
  if (MainForm != nullptr) MainForm->CreateNewChild(&img, nullptr, nullptr, nullptr, kDevExpDpi);
}

// Checks the whole chain of window, canvas and engine, so a caller with a non-null result can use
// w->ac and its Core() without testing them again.
TMDIChild* DevExpActive() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr && w->ac->Core() != nullptr ? w : nullptr;
}

// "64B" and "64C" need a document to draw over.
TMDIChild* DevExpNeedChild(TFormDevBench& form) {
  TMDIChild* w = DevExpActive();
  // The warning belongs to the form, and null still comes back after it, so the caller must return
  // as well.
  if (w == nullptr) kelm::NDialog::Show(&form, L"No Active Child", kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
  return w;
}

// A two-colour gradient over the whole of img.
void DevExpGrad(ExpTile64& img, double x1, double y1, double x2, double y2, uint64_t first, uint64_t second) {
  kelm::CGradParam param;
  // Padding continues the end colours beyond the two points, so pixels outside the span from (x1,
  // y1) to (x2, y2) are painted too.
  param.Set(x1, y1, x2, y2, kelm::GRAD_LINEAR, kelm::GRAD_PAD);
  kelm::NRECT all(0, 0, img.Width(), img.Height());
  kelm::DrawGradTile<ExpTile64, ExpTile8>(img, nullptr, &all, 0, 0, &param, TBpp64::FromValue(first),
                                          TBpp64::FromValue(second), kelm::TGradColor(1), nullptr);
}

}  // namespace

void TFormDevBench::Test64A() {
  ExpTile64 img;
  img.Resize(2000, 2000);
  kelm::CCircleInfo<TBpp64> info;
  info.color = TBpp64::FromValue(0xFFFF000000000000ull);
  // Full opacity is 65535 at 16 bits per channel, where the 32-bit runs use 255. The scale follows
  // the pixel type the info is made for.
  info.alpha = 65535;
  kelm::CMaskTexture8 mask;
  // The positions run from (300, 300) to (690, 690) in steps of 10, far less than the size of 490,
  // so neighbouring circles overlap almost entirely and their edges can be compared.
  for (int i = 0; i < 40; ++i)
    kelm::FillCircleTile(&info, &img, kelm::CCirclePos{300.0 + 10 * i, 300.0 + 10 * i, 490.0}, mask);
  DevExpOpen(img);
  img.Free();
}

void TFormDevBench::Test64B() {
  // GetRasterImage leaves its image untouched when no document is active. This check keeps the
  // code below from working on an unsized raster.
  if (DevExpNeedChild(*this) == nullptr) return;
  ExpTile32 raster;
  GetRasterImage(&raster);
  ExpTile64 copy, grad;
  copy.Resize(raster.Width(), raster.Height());
  grad.Resize(raster.Width(), raster.Height());
  // Source and destination differ in depth here: the plain copy widens the 32-bit composite to 64
  // bits, so that the gradient can then be blended at full depth.
  kelm::CBltInfo<TBpp64> info;
  info.type = kelm::BLT_COPY;
  info.opacity = 65535;
  kelm::BltRect(&info, copy, 0, 0, raster, 0, 0, raster.Width(), raster.Height());
  DevExpGrad(grad, 0, 0, grad.Width(), grad.Height(), 0xFFFFFFFF00000000ull, 0xFFFFFFFFFFFFFFFFull);
  kelm::CBltInfo<TBpp64> blend;
  blend.type = kelm::BLT_NORMAL_DA;
  blend.opacity = 65535;
  kelm::BltRect(&blend, copy, 0, 0, grad, 0, 0, grad.Width(), grad.Height());
  DevExpOpen(copy);
}

void TFormDevBench::Test64C() {
  if (DevExpNeedChild(*this) == nullptr) return;
  ExpTile32 raster;
  GetRasterImage(&raster);
  ExpTile64 grad;
  grad.Resize(raster.Width(), raster.Height());
  // The end points lie 50 pixels inside opposite corners, which leaves the padded end colours
  // visible as flat areas there.
  DevExpGrad(grad, 50, 50, grad.Width() - 50, grad.Height() - 50, 0xFFFFFFFFFFFF0000ull, 0xFFFFFFFFFFFFFFFFull);
  // The reverse of Test64B: a 64-bit source goes straight onto a 32-bit destination. The info
  // takes the destination's pixel type, hence opacity 255 rather than 65535.
  kelm::CBltInfo<TBpp32> blend;
  blend.type = kelm::BLT_NORMAL;
  blend.opacity = 255;
  kelm::BltRect(&blend, raster, 0, 0, grad, 0, 0, grad.Width(), grad.Height());
  DevExpOpen(raster);
}

void TFormDevBench::Test16() {
  ExpTile32 img32;
  ExpTile16 img16;
  img32.Resize(2000, 2000);
  img16.Resize(2000, 2000);
  kelm::CCircleInfo<kelm::TBpp16> info;
  info.color = kelm::TBpp16{0xFFFF};
  info.alpha = 65535;
  kelm::CMaskTexture8 mask;
  kelm::FillCircleTile(&info, &img16, kelm::CCirclePos{1000.0, 1000.0, 900.0}, mask);
  kelm::CBltInfo<TBpp32> blend;
  // Nothing has been written to img32 yet, so the blend has to work with the destination's alpha
  // instead of assuming an opaque ground.
  blend.type = kelm::BLT_NORMAL_DA;
  blend.opacity = 255;
  kelm::BltRect(&blend, img32, 0, 0, img16, 0, 0, img16.Width(), img16.Height());
  DevExpOpen(img32);
}

void TFormDevBench::TestDivide() {
  // Seeding from the tick count makes separate runs try different values. A formula that holds
  // prints nothing; one that fails prints its first counterexample and stops its own loop only.
  kelm::NRandSeed(kelm::NTick());
  for (int i = 0; i < 10000000; ++i) {
    const int a = kelm::NRand();
    // Addition binds tighter than the shift, so the whole sum is shifted. For a = 510 the sum is
    // 510 + 1 + 1 = 512, and 512 >> 8 gives 2, the same as 510 / 255.
    if (a / 255 != (a + (a >> 8) + 1) >> 8) {
      AddMemo("Div failed (1): " + std::to_string(a));
      break;
    }
  }
  for (int i = 0; i < 10000000; ++i) {
    const int a = kelm::NRand() * kelm::NRand();
    // The same shortcut for 16-bit channels. For a = 131070 the sum is 131070 + 1 + 1 = 131072,
    // and shifting by 16 gives 2, as the division does.
    if (a / 65535 != (a + (a >> 16) + 1) >> 16) {
      AddMemo("Div failed (2): " + std::to_string(a));
      break;
    }
  }
  // This loop goes through the values from 0 to 99999999 without gaps, which random picks cannot
  // do. The sum stays far below the limit of uint32_t, so it does not wrap.
  for (uint32_t k = 0; k < 100000000u; ++k) {
    if (k / 65535 != (k + (k >> 16) + 1) >> 16) {
      AddMemo("Div failed (3): " + std::to_string(k));
      break;
    }
  }
}

void TFormDevBench::TestGradMap32() {
  ExpTile32 img;
  img.Resize(2000, 1500);
  kelm::CGradMap<TBpp32> map;
  map.colors.assign(65536, TBpp32::FromValue(0xFFFFFFFFu));
  // Entries 0 to 16382 become black and the rest stay white, so about a quarter of the map is
  // dark.
  std::fill(map.colors.begin(), map.colors.begin() + 16383, TBpp32::FromValue(0xFF000000u));
  map.type = kelm::GRAD_LINEAR;
  map.spread = kelm::GRAD_REPEAT;
  kelm::CGradParam param;
  // The points are about 100 pixels apart and the map repeats, which gives slightly tilted
  // stripes: roughly 25 pixels of black, then 75 of white.
  param.Set(100, 100, 200, 105, kelm::GRAD_LINEAR, kelm::GRAD_REPEAT);
  kelm::NRECT all(0, 0, img.Width(), img.Height());
  kelm::DrawGradMapTile<ExpTile32, ExpTile8>(img, nullptr, &all, 0, 0, &param, &map, nullptr);
  DevExpOpen(img);
}

void TFormDevBench::TestGradMap64() {
  ExpTile64 img;
  img.Resize(2000, 1500);
  kelm::CGradMap<TBpp64> map;
  map.MakeLinear({TBpp64::FromValue(0xFFFF0000A600FF00ull), TBpp64::FromValue(0xFFFFFF007000FB00ull),
                  TBpp64::FromValue(0xFFFF0E00FF000000ull)});
  map.type = kelm::GRAD_RADIAL;
  map.spread = kelm::GRAD_REPEAT;
  // Only type and spread are set; the geometry stays as CGradParam initialises it. Both values
  // match those given to the map.
  kelm::CGradParam param;
  param.type = kelm::GRAD_RADIAL;
  param.spread = kelm::GRAD_REPEAT;
  kelm::NRECT all(0, 0, img.Width(), img.Height());
  kelm::DrawGradMapTile<ExpTile64, ExpTile8>(img, nullptr, &all, 0, 0, &param, &map, nullptr);
  DevExpOpen(img);
}

void TFormDevBench::TestMoveAlign() {
  // Unlike the drawing experiments, this one works on the user's active document. With none open
  // it returns without a message.
  TMDIChild* w = DevExpActive();
  if (w == nullptr) return;
  kelm::command::EventLayerMoveAlign(w->ac->Event(), 4);
  w->DoResize(true);
}

void TFormDevBench::TestOptimize() {
  const int side = DevBenchConfig().optimizeSide;
  ExpTile32 flat, grad;
  flat.Resize(side, side);
  grad.Resize(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Two extremes for the optimiser: flat has one colour throughout, while grad changes from
      // pixel to pixel. At (300, 10), for example, grad gets green 10 and red 45, since 300 % 255
      // is 45.
      flat.PixelSet(x, y, TBpp32::FromValue(0xFF00FF00u));
      grad.PixelSet(x, y, TBpp32{0, uint8_t(y % 255), uint8_t(x % 255), 255});
    }
  }
  const auto pass = [](ExpTile32& img) {
    for (int r = 0; r < img.Rows(); ++r)
      for (int c = 0; c < img.Columns(); ++c) img.OptimizeTile(c, r, true);
  };
  const auto stored = [](const ExpTile32& img) {
    int n = 0;
    // A null tile means that the cell has no pixel block and is described by its single colour, so
    // the count tells how many cells still hold pixels.
    for (int r = 0; r < img.Rows(); ++r)
      for (int c = 0; c < img.Columns(); ++c) n += img.Tile(c, r) != nullptr;
    return n;
  };
  struct Round {
    ExpTile32* img;
    const char* label;
  };
  for (const Round& round : {Round{&flat, "Flat: "}, Round{&grad, "Grad: "}}) {
    BeforeBench();
    pass(*round.img);
    AfterBench();
    AddMemo(round.label, BenchTick);
    AddMemo(std::to_string(stored(*round.img)));
    // The second pass meets tiles that the first has already treated, so its time shows what a
    // repeated call costs.
    BeforeBench();
    pass(*round.img);
    AfterBench();
    AddMemo("Again: ", BenchTick);
    AddMemo(std::string());
  }
}

void TFormDevBench::TestAPNG() {
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(QStringLiteral("PNG (*.png)|*.png")), &filterIndex,
                               QString(), &file)) {
    return;
  }
  const std::wstring path = file.toStdWString();
  // A file that is not an animated PNG ends the run silently; only damage found while decoding is
  // reported.
  if (!kelm::CApngDecoder::IsAPNG(path)) return;
  kelm::class_array<kelm::CImage32, kelm::kApngMaxPictures> frames;
  std::string damage;
  const bool decoded = kelm::CApngDecoder::Decode(path, frames, &damage);
  // A damaged file opens nothing, not the frames before its damage: the document would pass
  // for the whole animation.
  if (!damage.empty()) {
    AddMemo("APNG Decode: " + damage);
    return;
  }
  // Tested after the damage text, so that a decode which failed with a reason still gets its line
  // in the memo.
  if (!decoded || frames.num < 1 || MainForm == nullptr) return;
  // The frames go only into the document this call made: when none could be made (too many
  // windows, a refused size) the user's active document must not gain layers.
  TMDIChild* w = MainForm->CreateNewChild(frames.items[0], nullptr, nullptr, kDevExpDpi);
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  // Frame 0 became the document itself, so the loop starts at 1. The layer count is read anew for
  // each call, which puts every frame after the one before it.
  for (int i = 1; i < frames.num; ++i) e->AddLayerImage(e->LayerNum(), frames.items[i], nullptr, nullptr);
}

void TFormDevBench::TestAPNG2() {
  TMDIChild* w = DevExpActive();
  if (w == nullptr) return;
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::SaveFile(this, QString(), shim::QtFilterFromBars(QStringLiteral("PNG (*.png)|*.png")), &filterIndex,
                               QString(), &file, QStringLiteral("png"), true)) {
    return;
  }
  kelm::CDizovEngine* e = w->ac->Core();
  ExpTile32 raster;
  raster.Resize(e->Width(), e->Height());
  kelm::CRasterizeOption option;
  e->Raster()->Rasterize(&raster, &option);
  kelm::CImage32 plain;
  plain.Resize(raster.Width(), raster.Height());
  for (int r = 0; r < raster.Rows(); ++r) {
    for (int c = 0; c < raster.Columns(); ++c) {
      // The encoder is given a plain image, so the tiles are flattened first. A null tile has no
      // pixels to copy and its cell is filled from the stored colour. Cells at the right and
      // bottom may reach past the image: at width 300, column 2 spans 256 to 383.
      if (const kelm::CImage32* t = raster.Tile(c, r)) {
        plain.Blt(c * 128, r * 128, t);
      } else {
        plain.Fill(c * 128, r * 128, 128, 128, raster.Color(c, r));
      }
    }
  }
  kelm::CApngEncoder writer;
  if (!writer.Open(file.toStdWString(), e->Animation()->Fps(), 0)) return;
  for (int i = 0; i < 5; ++i) {
    // The image is not restored between frames, so the squares pile up: frame 0 shows one, and
    // frame 4 shows five, overlapping at steps of 10 pixels.
    plain.Fill(10 * i, 10 * i, 30, 30, TBpp32::FromValue(0xFF00FF00u));
    writer.Add(&plain, 1);
  }
}

void TFormDevBench::TestTexture() {
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(QStringLiteral("VLP (*.vlp)|*.vlp")), &filterIndex,
                               QString(), &file)) {
    return;
  }
  setWindowTitle(QString::fromStdWString(kelm::CDizovFileBrushTexture::GetName(file.toStdWString(), L"jp:", L"en:")));
}

void TFormDevBench::ButtonExperimentClick() {
  using Run = void (TFormDevBench::*)();
  // The combo box index selects the entry, so the order here must match the order of the box's
  // items.
  static constexpr Run kRuns[] = {&TFormDevBench::Test64A,       &TFormDevBench::Test64B,       &TFormDevBench::Test64C,
                                  &TFormDevBench::Test16,        &TFormDevBench::TestDivide,    &TFormDevBench::TestGradMap32,
                                  &TFormDevBench::TestGradMap64, &TFormDevBench::TestMoveAlign, &TFormDevBench::TestOptimize,
                                  &TFormDevBench::TestAPNG,      &TFormDevBench::TestAPNG2,     &TFormDevBench::TestTexture};
  ClearMemo();
  BeforeBench();
  // After BeforeBench, BenchTick holds the start time; AfterBench replaces it with the elapsed
  // span. The copy is what lets the total survive an experiment that uses the timer itself.
  const uint64_t start = BenchTick;
  const int item = ComboBoxTest->currentIndex();
  // Qt reports -1 when nothing is selected; that, or an index past the table, runs nothing and
  // still prints the closing line.
  if (item >= 0 && item < int(std::size(kRuns))) (this->*kRuns[item])();
  // "Optimize" times its passes with the same timer, which leaves a span where the start was.
  BenchTick = start;
  AfterBench();
  AddMemo(std::string());
  // The total includes the time the user spends in file dialogs, because those open inside the
  // experiment.
  MemoLine = "Done: " + DevBenchLow32(BenchTick) + " ms";
  AddMemo(MemoLine);
}
