// Pattern fill, the cloud and sand generators, swirl (and the inert wave and median), layer
// alignment, motion blur and lens blur.
#include <algorithm>

#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "dizov/command/layer_move.h"
#include "dizov/command/layer_texture.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/filter/cloud_noise.h"
#include "kelm/filter/lens_blur.h"
#include "kelm/filter/line_blur.h"
#include "kelm/filter/swirl.h"
#include "kelm/filter/texture_fill.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

namespace filter_frame {
namespace {

constexpr PreviewRow kPreviewActive{true, false, TRedraw::Dirty};

// Preview and command both build their record here, so they treat the layer's alpha protection
// alike.
CFilterTextureInfo PatternRecord(double angle, const CDizovLayer& l) {
  CFilterTextureInfo info;
  info.angle = angle;
  info.protectAlpha = l.ProtectAlpha();
  return info;
}

bool ValidSimpleKind(int kind) { return kind >= 0 && kind <= 3; }

// The angle is captured by value, so the kernel does not depend on the caller's variables.
auto SwirlKernel(double angle) {
  return On<T32, T8>([angle](const CFilterInfo* info, auto& image) { FilterSwirl(info, image, angle); });
}

auto MotionKernel(double distance, double angle) {
  return On<T32, T8>(
      [distance, angle](const CFilterInfo* info, auto& image) { MotionBlur(info, image, distance, angle); });
}

// One undo step of the active layer around a kernel run, when the layer has the run's depth.
template <class F>
void ActiveLayerStep(CDizovEvent* event, bool hasDepth, const char* caption, F&& run) {
  // Callers invoke this once per depth they support, with the same caption. A depth that does not
  // match records no undo step and runs nothing.
  if (!hasDepth) return;
  // The kernel has to run between the two calls, which bracket the change for undo.
  EventFilterBefore(event, caption);
  run();
  EventFilterAfter(event);
}

// Rebuilds the active layer's work copy alone; its record, or null without an active layer.
CDizovViewFilter::Data* ActiveWork(const Doc& d) {
  CDizovViewFilter* f = d.view->Filter();
  // The work copies are refreshed before the entry is looked up, so the returned record belongs to
  // the current state.
  f->WorkUpdate(CorvanFilter::kPreviewMargin);
  // A non-null answer implies an active layer, which is why callers use the layer pointer after
  // testing only this record.
  return d.engine->ActiveLayer() != nullptr ? f->Entry(f->WorkIndex(d.engine->ActiveIndex())) : nullptr;
}

}  // namespace
}  // namespace filter_frame

// E1 asks only for a depth above 0, so 1-bit layers qualify too; the fill has a target for them.
bool CorvanFilter::Pattern_Enabled(CorvanCanvas* c) {
  return filter_frame::Enabled(c, filter_frame::E_TARGET | filter_frame::E1);
}

void CorvanFilter::Pattern_Preview(CorvanCanvas* c, CImageTile<CImage32, 128>& pattern, double angle) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  {
    // The hold ends with this block, so the redraw below runs after this hold is gone.
    filter_frame::InputHold hold;
    CDizovViewFilter::Data* w = filter_frame::ActiveWork(d);
    CDizovLayer* l = d.engine->ActiveLayer();
    // The level the view shows; none at or below 1/1024, where nothing is drawn.
    int level = -1;
    double scale = 1.0;
    CDizovViewFilter::Ladder(d.view->Info()->Zoom(), &level, &scale);
    if (w != nullptr && level >= 0) {
      CMipmapTileLoop32 chain;
      chain.source = &pattern;
      chain.Resize();
      // Each level is made from the one before, so the loop must climb: for level 2 it makes 1
      // from 0, then 2 from 1. At level 0 it does nothing and the pattern is used at full size.
      for (int k = 1; k <= level; ++k) CMipmapTileLoop32::CreateMipmap(chain.Level(k), chain.Level(k - 1));
      const filter_frame::T32* image = chain.Level(level);
      CFilterInfo shown;
      SetFilterInfoPreview(d.view, l, &shown);
      const CFilterTextureInfo info = filter_frame::PatternRecord(angle, *l);
      // At most one of the three targets is set, by the layer's depth. A layer of another depth
      // leaves all three null and the fill is skipped.
      filter_frame::T32* to32 = l->Is32Bpp() ? w->work32.get() : nullptr;
      filter_frame::T8* to8 = l->Is8Bpp() ? w->work8.get() : nullptr;
      filter_frame::T1* to1 = l->Is1Bpp() ? w->work1.get() : nullptr;
      if (image != nullptr && (to32 != nullptr || to8 != nullptr || to1 != nullptr)) {
        // The work copy is at the view's scale, so the pattern's size is scaled with it: a pattern
        // 256 wide at scale 0.5 repeats as 128. The angle needs no scaling.
        FilterTexture32(to32, to8, to1, shown.rect, shown.mask, image, pattern.Width() * scale,
                        pattern.Height() * scale, &info, d.engine->system->dither);
      }
    }
  }
  c->OnUpdateViewDirty();
}

// Hands the full-size pattern to the fill command; the mipmap chain serves the preview only.
bool CorvanFilter::Pattern(CorvanCanvas* c, CImageTile<CImage32, 128>& pattern, double angle) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return false;
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->ActiveLayer();
  if (l == nullptr) return false;
  CFilterTextureInfo info = filter_frame::PatternRecord(angle, *l);
  // The fill command answers nothing; its recorded step is its success.
  const CDizovUndo* undo = c->Data() != nullptr ? c->Data()->undo : nullptr;
  // Must be read before the fill, so that the comparison afterwards sees the step it added: 4
  // before and 5 after gives true.
  const int steps = undo != nullptr ? undo->count : 0;
  command::EventFillTexture(d.event, &pattern, nullptr, nullptr, &info);
  return undo != nullptr && undo->count != steps;
}

bool CorvanFilter::Simple_Enabled(CorvanCanvas* c, int kind) {
  // The kind is tested first, so a bad one is refused without looking at the canvas. E_ONE is
  // asked because the generator writes to the active layer alone.
  return filter_frame::ValidSimpleKind(kind) &&
         filter_frame::Enabled(c, filter_frame::E_ONE | filter_frame::E_TARGET | filter_frame::E8);
}

void CorvanFilter::Simple(CorvanCanvas* c, int kind, TCallback callback) {
  filter_frame::Doc d;
  if (!filter_frame::ValidSimpleKind(kind) || !filter_frame::Resolve(c, d)) return;
  {
    filter_frame::InputHold hold;
    CDizovLayer* l = d.engine->ActiveLayer();
    if (l == nullptr) return;
    CWaitCursor wait;
    CDizovSelect* sel = d.engine->CurrentSelect();
    const char* caption = kind == 0 || kind == 2 ? "Filter (Cloud)" : "Filter (Sand)";
    // Taken before the kernel runs and written back plus one at the end, so the layer ends exactly
    // one above its earlier maximum, whatever the run did to the count.
    const unsigned long long count = l->MaxTileEditCount();
    // Kinds 0 and 1 are Perlin noise, 2 and 3 value noise; even kinds are cloud and odd ones sand.
    // Kind 3 is therefore value-noise sand.
    const bool perlin = kind < 2, cloud = kind % 2 == 0;
    CPerlinNoiseInfo perlinInfo;
    CValueNoiseInfo valueInfo;
    // Both records get the same tick as seed though only one is used; runs at different ticks
    // start from different seeds.
    perlinInfo.seed = valueInfo.seed = NTick();
    if (cloud) {
      perlinInfo.SetCloud();
      valueInfo.SetCloud();
    } else {
      perlinInfo.SetSand();
      valueInfo.SetSand();
    }
    const CDizovControl* control = d.engine->control;
    CFilterInfo info;
    // The record is tied to the image of the layer's own depth. For other depths it stays at its
    // defaults, and both steps below are skipped.
    if (l->Is32Bpp()) {
      // Alpha protection is passed on for 32-bit layers only; the 8-bit branch leaves the records'
      // default.
      perlinInfo.protectAlpha = valueInfo.protectAlpha = l->ProtectAlpha();
      filter_frame::SetLayerRecord(info, l->img32, *l, sel, callback);
    } else if (l->Is8Bpp()) {
      filter_frame::SetLayerRecord(info, l->img8, *l, sel, callback);
    }
    // The lambda captures by reference, which holds because the step runs it before returning.
    filter_frame::ActiveLayerStep(d.event, l->Is32Bpp(), caption, [&] {
      if (perlin) {
        PerlinNoise32(&info, l->img32, control->Color(), control->ColorBG(), &perlinInfo);
      } else {
        ValueNoise32(&info, l->img32, control->Color(), control->ColorBG(), &valueInfo);
      }
    });
    // 8-bit layers take the control's separate 8-bit colours, with no conversion from the 32-bit
    // pair.
    const TBpp8 fore{control->Color8()}, back{control->ColorBG8()};
    filter_frame::ActiveLayerStep(d.event, l->Is8Bpp(), caption, [&] {
      if (perlin) {
        PerlinNoise8(&info, l->img8, fore, back, &perlinInfo);
      } else {
        ValueNoise8(&info, l->img8, fore, back, &valueInfo);
      }
    });
    l->SetTileEditCount(count + 1);
  }
  c->OnUpdateViewDirty();
}

bool CorvanFilter::Swirl_Enabled(CorvanCanvas*) { return false; }
void CorvanFilter::Swirl_Preview(CorvanCanvas*, double) {}

// Passes no callback and drops Apply's answer, so the caller gets no result. It chooses GoesOn
// where the hue and tone commands choose Stops.
void CorvanFilter::Swirl(CorvanCanvas* c, double angle) {
  filter_frame::Apply(c,
                      {"Filter (Swirl)", filter_frame::TApplyForm::ListPixels, filter_frame::TRefused::GoesOn, false},
                      nullptr, filter_frame::SwirlKernel(angle));
}

bool CorvanFilter::Wave_Enabled(CorvanCanvas*) { return false; }
void CorvanFilter::Wave_Preview(CorvanCanvas*) {}
void CorvanFilter::Wave(CorvanCanvas*) {}
bool CorvanFilter::Median_Enabled(CorvanCanvas*) { return false; }
void CorvanFilter::Median_Preview(CorvanCanvas*) {}
void CorvanFilter::Median(CorvanCanvas*) {}

bool CorvanFilter::LayerAlign_Enabled(CorvanCanvas*) { return true; }

// Shows the alignment by giving the layers a temporary move, drawing, and taking the move back; no
// undo step is recorded here.
void CorvanFilter::LayerAlign_Preview(CorvanCanvas* c, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                                      CLayerAlignMisc::TRef ref) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  NRECT anchor;
  const std::vector<int> moves = CLayerAlignMisc::GetMoveList(d.event, pos, base, ref, anchor);
  // The list holds triples of layer index, x move and y move. Testing i + 2 keeps the reads
  // inside: with 6 values the loop runs at 0 and 3, and an empty list runs no pass.
  for (size_t i = 0; i + 2 < moves.size(); i += 3) {
    CDizovLayer* l = d.engine->LayerAt(moves[i]);
    if (l == nullptr) continue;
    l->SetMoving(moves[i + 1], moves[i + 2]);
    if (l->IsVector()) {
      // The buffer is rebuilt after the move is set, so that it is made for the moved position.
      l->UpdateVectorBuffer();
      l->OnUpdate();
    }
  }
  // The view keeps this rectangle after the preview; LayerAlign and LayerAlign_Close reset it.
  d.view->alignRect = anchor;
  c->OnUpdateViewDirty();
  // The view has drawn the moves; the layers keep no pending move.
  InitLayerMoving(c);
}

void CorvanFilter::LayerAlign(CorvanCanvas* c, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                              CLayerAlignMisc::TRef ref) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  {
    filter_frame::InputHold hold;
    // Starts from the layers' real positions, since each preview has already put its moves back to
    // zero.
    command::EventLayerAlign(d.event, pos, base, ref);
    d.view->alignRect = NRECT();
  }
  c->OnUpdateViewDirty();
}

// Closing without applying only has to drop the view's rectangle, because a preview leaves no
// layer moved.
void CorvanFilter::LayerAlign_Close(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  {
    filter_frame::InputHold hold;
    d.view->alignRect = NRECT();
  }
  c->OnUpdateViewDirty();
}

void CorvanFilter::MotionBlur_Preview(CorvanCanvas* c, double distance, double angle) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  // The length shrinks with the view but not below 1: a distance of 10 at scale 0.03 gives 0.3 and
  // is raised to 1.0. The angle is the same at any scale.
  const double scaled = std::max(distance * filter_frame::PreviewScale(d), 1.0);
  filter_frame::Preview(c, filter_frame::kPreviewActive, filter_frame::MotionKernel(scaled, angle));
}

void CorvanFilter::MotionBlur(CorvanCanvas* c, double distance, double angle, TCallback callback) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->ActiveLayer();
  if (l == nullptr) return;
  const double applied = std::max(distance, 1.0);
  CFilterInfo info;
  // Fills the rectangle in layer coordinates and the selection's mask; the canvas and layer are
  // already checked, so it cannot return early here.
  SetFilterInfo(c, info, l, callback);
  // The kelm:: prefix is needed: inside this member function the plain name would find
  // CorvanFilter::MotionBlur and hide the kernel.
  filter_frame::ActiveLayerStep(d.event, l->Is32Bpp(), "Filter (Motion Blur)",
                                [&] { kelm::MotionBlur(&info, l->img32, applied, angle); });
  filter_frame::ActiveLayerStep(d.event, l->Is8Bpp(), "Filter (Motion Blur)",
                                [&] { kelm::MotionBlur(&info, l->img8, applied, angle); });
}

void CorvanFilter::LensBlur_Preview(CorvanCanvas* c, int radius, double adjustment) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  {
    filter_frame::InputHold hold;
    // Owns the result image passed to the blur, so it must live until that call has returned.
    CLensBlur lens;
    CDizovViewFilter::Data* w = filter_frame::ActiveWork(d);
    CDizovLayer* l = d.engine->ActiveLayer();
    // A record can exist without a 32-bit copy, so the copy is tested as well as the layer's
    // depth.
    if (w != nullptr && l->Is32Bpp() && w->work32 != nullptr) {
      CFilterInfo shown;
      SetFilterInfoPreview(d.view, l, &shown);
      LensBlurInto(lens, &shown, *w->work32, lens.result32, radius, adjustment);
    }
  }
  c->OnUpdateViewDirty();
}

void CorvanFilter::LensBlur(CorvanCanvas* c, int radius, double adjustment, TCallback callback) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->ActiveLayer();
  if (l == nullptr) return;
  // Declared outside the steps because both lambdas refer to it and to its result images.
  CLensBlur lens;
  CFilterInfo info;
  SetFilterInfo(c, info, l, callback);
  // The result image has the same depth as the layer: result32 goes with img32 here, and result64
  // with img64 below.
  filter_frame::ActiveLayerStep(d.event, l->Is32Bpp(), "Filter (Lens Blur)", [&] {
    LensBlurInto(lens, &info, l->img32, lens.result32, radius, adjustment);
  });
  filter_frame::ActiveLayerStep(d.event, l->Is64Bpp(), "Filter (Lens Blur)", [&] {
    LensBlurInto(lens, &info, l->img64, lens.result64, radius, adjustment);
  });
}

}  // namespace kelm
