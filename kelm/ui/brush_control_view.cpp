/*
 * Draws a brush's size circles, three sliders and option rows into one surface, and turns mouse
 * events into direct edits of that brush. UpdateView repaints the whole panel, and each option
 * row's look and hit area come from the same helpers, so drawing and presses agree. A press goes
 * to the sliders first, then to the option rows, and ends in the move handler, which does the
 * actual value setting for dragged options. The brush is fetched anew through control_ on each
 * call and may be null, in which case the panel paints only its background and edits nothing.
 */
#include "kelm/ui/brush_control_view.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/panel_frame.h"

namespace kelm {

namespace {

TBpp32 ControlArgb(uint32_t v) { return TBpp32::FromValue(v); }

// The option labels of one brush kind in English and simplified Chinese, by option row.
struct ControlLabels {
  // The kind this entry serves; LocalizeLabels compares it with the brush's type.
  TBrushType type;
  // Entries past the given strings are null, and the first null ends the copying. A kind with nine
  // labels has no null, so the array length ends it.
  const wchar_t* english[9];
  const wchar_t* chinese[9];
};

// A label's position is the option row it is written to, so the order here must follow the rows of
// the brush's property, and both languages must list the same rows. A kind without an entry keeps
// the labels it already has.
const ControlLabels kControlLabels[] = {
    {BRUSH_ERASE, {L"All Layers"}, {L"擦除所有层"}},
    {BRUSH_WC, {L"Mixing Colors", L"Load Color"}, {L"混合难易度", L"补色"}},
    {BRUSH_BITMAP,
     {L"Brush Spacing", L"Rotate Along", L"Rotate Angle", L"Rotate Random", L"Fore Color",
      L"Color Jitter", L"Hue Jitter", L"Rotate Rand 2", L"Material Rand"},
     {L"绘图间隔", L"向前旋转", L"旋转角度", L"随机旋转", L"应用前景色", L"色彩抖动", L"色相抖动",
      L"随机旋转2", L"Material Rand"}},
    {BRUSH_SCATTER,
     {L"Strength", L"Particle Size", L"Particle Rand", L"Rotate Along", L"Rotate Angle",
      L"Rotate Random", L"Fore Color", L"Color Jitter", L"Hue Jitter"},
     {L"散布强度", L"粒子尺寸", L"粒子随机", L"向前旋转", L"旋转角度", L"随机旋转", L"应用前景色",
      L"色彩抖动", L"色相抖动"}},
    {BRUSH_BITMAP_WC,
     {L"Brush Spacing", L"Rotate Along", L"Rotate Angle", L"Rotate Random", L"Mixing Colors",
      L"Load Color", L"Rotate Rand 2", L"Material Rand"},
     {L"绘图间隔", L"向前旋转", L"旋转角度", L"随机旋转", L"混合难易度", L"补色", L"随机旋转2",
      L"Material Rand"}},
    {BRUSH_SCATTER_WC,
     {L"Strength", L"Particle Size", L"Particle Rand", L"Rotate Along", L"Rotate Angle",
      L"Rotate Random", L"Mixing Colors", L"Load Color"},
     {L"散布强度", L"粒子尺寸", L"粒子随机", L"向前旋转", L"旋转角度", L"随机旋转", L"混合难易度",
      L"补色"}},
    {BRUSH_SCATTER_MIX,
     {L"Strength", L"Particle Size", L"Particle Rand", L"Rotate Along", L"Rotate Angle",
      L"Rotate Random"},
     {L"散布强度", L"粒子尺寸", L"粒子随机", L"向前旋转", L"旋转角度", L"随机旋转"}},
    {BRUSH_EDGE, {L"Edge (%)"}, {L"中空宽度 (%)"}},
    {BRUSH_EDGE2, {L"Edge (px)"}, {L"中空宽度 (px)"}},
    {BRUSH_BLUR, {L"Blur Intensity"}, {L"模糊强度"}},
    {BRUSH_PATTERN, {L"Fore Color", L"Tone"}, {L"应用前景色", L"Tone"}},
    {BRUSH_ROLLER,
     {L"Apply Color", L"Hue", L"Hue Jitter", L"Draw Once", L"Repeated", L"Random Order"},
     {L"应用色", L"色相", L"色相抖动", L"Draw Once", L"Repeated", L"Random Order"}},
    {BRUSH_FINGER, {L"Softness"}, {L"柔软度"}},
};

// The size slider's position, as a fraction of its width, to a size: past the right end (a drag
// beyond the bar) it reaches 2000.
constexpr double kControlSizeMap[][2] = {{0, 0},    {0.5, 25},  {0.75, 50},
                                         {1.0, 100}, {1.5, 500}, {2.0, 2000}};

}  // namespace

// The panel's measures go through MagInt on each call, so they follow the interface scale.
// Unscaled, option row 2 starts at 64 + 2 * 16 = 96, and the 14-pixel control leaves 2 pixels of
// its 16-pixel pitch free.
int CDizovBrushControlView::R() { return CDizov::MagInt(64); }
int CDizovBrushControlView::R2() { return CDizov::MagInt(82); }
int CDizovBrushControlView::TW() { return CDizov::MagInt(100); }
int CDizovBrushControlView::TH() { return CDizov::MagInt(14); }
int CDizovBrushControlView::OH() { return CDizov::MagInt(16); }

CDizovBrushControlView::CDizovBrushControlView() { text_.SetAA(true); }

// A null brush or a row out of range counts as a slider. The ranges 0..1, 0..10 and 0..11 give a
// check box, a stepped selector and a slider; 1..2 is also stepped, since only exactly 0..1 makes
// a check box.
int CDizovBrushControlView::OptionType(const CBrushInfo* brush, int i) {
  if (brush == nullptr || i < 0 || i >= CBrushProperty::kRows) return OPTION_SLIDER;
  const int lo = brush->property.minimum[size_t(i)], hi = brush->property.maximum[size_t(i)];
  if (lo == 0 && hi == 1) return OPTION_CHECK;
  // Widened to 64 bits so that a range from a very low minimum to a very high maximum can't
  // overflow the subtraction.
  if (int64_t{hi} - lo <= 10) return OPTION_STEP;
  return OPTION_SLIDER;
}

NRECT CDizovBrushControlView::OptionTrackRect(int i) {
  return NRECT(R2() + 1, R() + i * OH() + 1, TW(), TH());
}

// Takes its size from the unchecked icon, so without that icon the rectangle has no extent.
NRECT CDizovBrushControlView::OptionCheckRect(int i) const {
  const int w = checkOff_ != nullptr ? checkOff_->Width() : 0;
  const int h = checkOff_ != nullptr ? checkOff_->Height() : 0;
  return NRECT(R2() + 1, R() + i * OH() + 1, w, h);
}

// needsRow names the row whose check enables this one; a negative value means the row depends on
// nothing. The brush must not be null and i must be a valid row, as neither is tested here.
bool CDizovBrushControlView::OptionEnabled(const CBrushInfo* brush, int i) {
  const int need = brush->property.needsRow[size_t(i)];
  return need < 0 || brush->property.IsChecked(need);
}

bool CDizovBrushControlView::OptionLacksMaterials(const CBrushInfo* brush, int i) {
  return brush->property.needsMaterials[size_t(i)] &&
         brush->unified.Stroke(0).MaterialNum() <= 1;
}

// Writes into the brush itself, not into the view, so other readers of the property see the new
// labels too. A null brush is accepted because UpdateView calls this before its own null test.
void CDizovBrushControlView::LocalizeLabels(CBrushInfo* brush, int locale) {
  if (brush == nullptr || (locale != SLOCALE_ENGLISH && locale != SLOCALE_CHINESE)) return;
  for (const ControlLabels& t : kControlLabels) {
    if (t.type != brush->type) continue;
    const auto& labels = locale == SLOCALE_ENGLISH ? t.english : t.chinese;
    for (size_t row = 0; row < std::size(labels) && labels[row] != nullptr; ++row) {
      brush->property.label[row] = labels[row];
    }
  }
}

CBrushInfo* CDizovBrushControlView::Brush() {
  return control_ != nullptr ? control_->BrushInfo() : nullptr;
}

// Can be called again on a live view: the size map is cleared before it is refilled, and existing
// knobs are moved, not added. The icons and the control are kept as plain pointers and must
// outlive the view.
void CDizovBrushControlView::Initialize(const CImage32* sizeIcon, const CImage32* minIcon,
                                        const CImage32* opacityIcon, const CImage32* checkOff,
                                        const CImage32* checkOn, CDizovControl* control) {
  iconSize_ = sizeIcon;
  iconMin_ = minIcon;
  iconOpacity_ = opacityIcon;
  checkOff_ = checkOff;
  checkOn_ = checkOn;
  control_ = control;
  const int x = CDizov::MagInt(15) + CDizov::MagInt(64) + CDizov::MagInt(4);
  const int w = CDizov::MagInt(120), h = CDizov::MagInt(15);
  size_.InitPos(x, CDizov::MagInt(4), w, h);
  // Without the clearing, a second call would append the same map points again.
  size_.ClearPosValue();
  for (const auto& p : kControlSizeMap) size_.AddPosValue(p[0], p[1]);
  size_.SetMinValue(CBrushInfo::kSizeMin);
  min_.InitPos(x, CDizov::MagInt(24), w, h);
  min_.InitRange(0, 1, 1);
  opacity_.InitPos(x, CDizov::MagInt(44), w, h);
  opacity_.InitRange(0, 1, 1);
  const CBrushInfo* b = Brush();
  size_.SetValue(b != nullptr ? b->size : 0);
  // One knob each, also when the host initialises again.
  const double sizeMin = b != nullptr ? b->sizeMin : 0, opacity = b != nullptr ? b->opacity : 1;
  if (min_.ExistsIndex(0)) {
    min_.SetPos(0, sizeMin);
  } else {
    min_.AddPos(sizeMin);
  }
  if (opacity_.ExistsIndex(0)) {
    opacity_.SetPos(0, opacity);
  } else {
    opacity_.AddPos(opacity);
  }
}

void CDizovBrushControlView::DrawIcon(const CImage32* icon, int x, int y, int opacity) {
  if (icon == nullptr) return;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  rec.opacity = uint8_t(opacity);
  Blt(&rec, x, y, icon);
}

void CDizovBrushControlView::DrawText(const std::wstring& text, int x, int y, TBpp32 colour,
                                      CImage32& image) {
  text_.SetCharSize(CDizov::MagInt(12));
  text_.SetColor(colour);
  text_.DrawString(&image, text, x, y, nullptr, true);
}

// Draws into box_, which UpdateView then copies to the panel's top left corner. The larger circle
// goes first, because the minimum-size circle lies inside it and would otherwise be covered.
void CDizovBrushControlView::DrawSizeBox(const CBrushInfo& b, double zoom) {
  const int side = R();
  box_.Resize(side, side);
  box_.Fill(CDizovUI::BrushSizeBG());
  // size is a diameter: size 40 at zoom 0.5 gives a radius of 10 pixels.
  const double r = zoom * b.size * 0.5;
  const auto a = uint8_t(std::clamp(int(b.opacity * 255), 0, 255));
  const double centre = side / 2;
  const auto circle = [&](double radius, TBpp32 colour) {
    // A circle this large covers the box entirely, as the corners lie only about 0.71 * side from
    // the centre, so a plain fill gives the same picture without drawing a huge circle.
    if (radius > side) {
      box_.Fill(0, 0, side, side, colour, a);
    } else {
      box_.FillCircle(centre, centre, radius, colour, a, true);
    }
  };
  circle(r, CDizovUI::BrushSizeMax());
  circle(r * b.sizeMin, CDizovUI::BrushSizeMin());
  // The asterisk tells that the current size differs from the brush's base size, as it does after
  // a drag of the size slider.
  if (b.size != b.baseSize) {
    DrawText(L"*", CDizov::MagInt(3), CDizov::MagInt(2), CDizovUI::BrushSizeAsterisk(), box_);
  }
  DrawPanelFrame(box_, 0, 0, side, side, ControlArgb(0xFF000000u), 128);
  if (lastX_ >= 0 && lastX_ < side && lastY_ < side) {
    for (int k = 0; k < 2; ++k) {
      DrawPanelFrame(box_, k, k, side - 2 * k, side - 2 * k, ControlArgb(0xFFFF0000u), 96);
    }
  }
}

// The label is drawn for a disabled row too, in grey, but its control is left out. OnMouseDown
// skips disabled rows in the same way.
void CDizovBrushControlView::DrawOption(const CBrushInfo& b, int i) {
  const CBrushProperty& p = b.property;
  const bool enabled = OptionEnabled(&b, i);
  const bool lacks = OptionLacksMaterials(&b, i);
  const int top = R() + i * OH();
  label_.Resize(R2() - CDizov::MagInt(2), TH());
  label_.Fill(ControlArgb(0xFFF0F0F0u));
  DrawText(p.label[size_t(i)], CDizov::MagInt(3), CDizov::MagInt(1),
           ControlArgb(enabled && !lacks ? 0xFF000000u : 0xFFB0B0B0u), label_);
  Blt(1, top + 1, &label_);
  if (!enabled) return;
  const NRECT r = OptionTrackRect(i);
  const int value = p.value[size_t(i)], lo = p.minimum[size_t(i)], hi = p.maximum[size_t(i)];
  // The offset changes only the number shown; the stored value and the bar's fill don't include
  // it.
  const std::wstring shown = IntToStringN(value + p.displayOffset[size_t(i)]);
  switch (OptionType(&b, i)) {
    case OPTION_SLIDER: {
      controlImage_.Resize(r.width, r.height);
      controlImage_.Fill(ControlArgb(0xFFFFFFFFu));
      // One unit of value is one unscaled pixel, so value 30 at scale 2 fills 60 pixels.
      // OnMouseMove divides by the same scale to get back from pixels to value.
      DrawTrackbarGrad(&controlImage_, int(CDizov::UIMag() * value));
      Blt(r.x, r.y, &controlImage_);
      DrawPanelFrame(*this, r.x - 1, r.y - 1, r.width + 2, r.height + 2,
                     ControlArgb(0xFF606060u));
      DrawText(shown, R2() + TW() + 5, top + 3, ControlArgb(0xFFFFFFFFu), *this);
      break;
    }
    case OPTION_STEP: {
      TBpp32 lit = UIColorHighlight2();
      const TBpp32 over = UIColorHighlight();
      kelm::PixelSet(&lit, &over, 128);
      const int cell = TW() / 10;
      // One cell for each step above the minimum: the range 0..5 at value 3 draws five cells with
      // the first three lit. A span of at most 10 keeps them within the control's width.
      for (int j = 0; j < hi - lo; ++j) {
        Fill(R2() + 1 + j * cell, r.y, cell - 2, TH() - 1,
             j < value - lo ? lit : ControlArgb(0xFFFFFFFFu));
      }
      DrawText(shown, R2() + TW() + 5, top + 3, ControlArgb(0xFFFFFFFFu), *this);
      break;
    }
    default: {
      const NRECT c = OptionCheckRect(i);
      DrawIcon(checkOff_, c.x, c.y, 255);
      // The tick goes over the empty box, and is faint when the brush has too few materials for
      // the option to take effect.
      if (value == 1) DrawIcon(checkOn_, c.x, c.y, lacks ? 64 : 255);
      break;
    }
  }
}

// Labels are replaced on each repaint, so a new brush or locale shows at the next one.
void CDizovBrushControlView::UpdateView(double zoom) {
  CBrushInfo* b = Brush();
  LocalizeLabels(b, SLocale());
  Fill(ControlArgb(0xFF808080u));
  if (b == nullptr) return;
  DrawSizeBox(*b, zoom);
  Blt(0, 0, &box_);
  const int ix = CDizov::MagInt(64) + 2;
  DrawIcon(iconSize_, ix, CDizov::MagInt(4), 255);
  DrawIcon(iconMin_, ix, CDizov::MagInt(24), 255);
  DrawIcon(iconOpacity_, ix, CDizov::MagInt(44), 255);
  size_.Blt(this);
  min_.Blt(this, CDizov::UIMag());
  opacity_.Blt(this, CDizov::UIMag());
  // num is capped because the property's arrays are indexed by row up to kRows.
  for (int i = 0; i < std::min(b->property.num, int32_t(CBrushProperty::kRows)); ++i) {
    DrawOption(*b, i);
  }
}

// A slider at rest may hold an older value than the brush, for instance after another brush is
// chosen, so writing it back without the drag test would overwrite the brush.
void CDizovBrushControlView::WriteSliders() {
  CBrushInfo* b = Brush();
  if (b == nullptr) return;
  // The current size only: the base size stays, so the box shows the asterisk.
  if (size_.Dragging()) b->SetSizeTemp(size_.GetValue());
  if (min_.Dragging()) b->SetSizeMin(min_.Pos(0));
  if (opacity_.Dragging()) b->opacity = std::clamp(opacity_.Pos(0), 0.0, 1.0);
}

// Ends with a move to the same point, so a press on a track sets the value at once, without
// waiting for the pointer to move.
void CDizovBrushControlView::OnMouseDown(int x, int y, TButtonType button) {
  pressed_ = true;
  size_.OnMouseDown(x, y);
  min_.OnMouseDown(x, y);
  opacity_.OnMouseDown(x, y);
  WriteSliders();
  CBrushInfo* b = Brush();
  if (b != nullptr) {
    for (int i = 0; i < std::min(b->property.num, int32_t(CBrushProperty::kRows)); ++i) {
      if (!OptionEnabled(b, i)) continue;
      if (OptionType(b, i) == OPTION_CHECK) {
        if (OptionCheckRect(i).Inside(x, y) && !OptionLacksMaterials(b, i)) {
          int32_t& v = b->property.value[size_t(i)];
          // Any value other than 1 turns into 1, so the result is a valid check state whatever was
          // stored.
          v = v == 1 ? 0 : 1;
        }
      } else if (OptionTrackRect(i).Inside(x, y)) {
        // Both fields must be set before the closing OnMouseMove call, which reads them to find
        // the row to change.
        dragOption_ = i;
        optionDrag_ = true;
      }
    }
  }
  OnMouseMove(x, y, button);
}

void CDizovBrushControlView::OnMouseMove(int x, int y, TButtonType button) {
  (void)button;
  size_.OnMouseMove(x, y);
  min_.OnMouseMove(x, y);
  opacity_.OnMouseMove(x, y);
  lastX_ = x;
  lastY_ = y;
  WriteSliders();
  CBrushInfo* b = Brush();
  if (b == nullptr || !optionDrag_ || dragOption_ < 0 || dragOption_ >= CBrushProperty::kRows) {
    return;
  }
  // Distance from the track's left edge in unscaled pixels; negative to the left of it. The
  // pointer's y plays no part, so a drag goes on when the pointer leaves the row.
  const double d = (x - OptionTrackRect(dragOption_).x) / CDizov::UIMag();
  CBrushProperty& p = b->property;
  const int type = OptionType(b, dragOption_);
  // Far outside the bar the value is clamped below; keep the conversion inside int first.
  const double far = 1e9;
  if (type == OPTION_SLIDER) {
    p.value[size_t(dragOption_)] = int(std::clamp(d, -far, far));
  } else if (type == OPTION_STEP) {
    // Ten unscaled pixels make one step: 35 pixels in, with a minimum of 2, gives 3.5 + 2 = 5.5,
    // cut to 5.
    p.value[size_t(dragOption_)] =
        int(std::clamp(d / 10 + p.minimum[size_t(dragOption_)], -far, far));
  }
  p.ForceValue();
}

// Writes no value: the brush keeps what the last press or move set. dragOption_ keeps its row, and
// clearing optionDrag_ is what ends the drag.
void CDizovBrushControlView::OnMouseUp(int x, int y, TButtonType button) {
  (void)button;
  size_.OnMouseUp(x, y);
  min_.OnMouseUp(x, y);
  opacity_.OnMouseUp(x, y);
  pressed_ = false;
  optionDrag_ = false;
}

}  // namespace kelm
