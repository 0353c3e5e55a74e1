// The brush control window's content: a box showing the current brush's size and minimum size as
// circles at the canvas zoom, the size, minimum-size and opacity sliders with their icons, and one
// row per labelled option of the brush (check boxes, stepped selectors and continuous sliders).
// It edits the brush the shared editing state holds, directly; the panel is itself the surface
// that covers the host's client area, and the host repaints after each mouse event.
#pragma once

#include <string>

#include "dizov/view/view_navigator.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/text/text_render.h"
#include "kelm/ui/track_bar.h"

namespace kelm {

class CDizovControl;

class CDizovBrushControlView : public CImageViewWin32 {
 public:
  // Kinds of option rows.
  enum TOption : int { OPTION_SLIDER = 0, OPTION_CHECK = 1, OPTION_STEP = 2 };

  static int R();   // size box side; the option rows start below it
  static int R2();  // left edge of the option controls
  static int TW();  // option control width
  static int TH();  // option control and label height
  static int OH();  // option row pitch

  CDizovBrushControlView();

  // Icons are not owned and may be null.
  void Initialize(const CImage32* sizeIcon, const CImage32* minIcon, const CImage32* opacityIcon,
                  const CImage32* checkOff, const CImage32* checkOn, CDizovControl* control);
  // Draws everything for the canvas zoom.
  void UpdateView(double zoom);
  void OnResize(int width, int height) { Resize(width, height); }
  void OnMouseDown(int x, int y, TButtonType button);
  void OnMouseMove(int x, int y, TButtonType button);
  void OnMouseUp(int x, int y, TButtonType button);
  void OnDoubleClick() { doubleClick_ = true; }
  bool Pressed() const { return pressed_; }

  // Check box for the range 0..1, stepped selector for a span of at most 10, else a slider.
  static int OptionType(const CBrushInfo* brush, int i);
  static NRECT OptionTrackRect(int i);
  NRECT OptionCheckRect(int i) const;
  // An option shows its control and takes presses only while its enabling check is on.
  static bool OptionEnabled(const CBrushInfo* brush, int i);
  // Options that need several tip images, on a brush with at most one.
  static bool OptionLacksMaterials(const CBrushInfo* brush, int i);
  // Puts the English (locale 1) or Chinese (locale 2) labels of the brush's kind in place of the
  // brush model's; any other locale keeps them.
  static void LocalizeLabels(CBrushInfo* brush, int locale);

  CSingleTrackBar& SizeBar() { return size_; }
  CMultiTrackBar& MinBar() { return min_; }
  CMultiTrackBar& OpacityBar() { return opacity_; }

 private:
  CBrushInfo* Brush();
  void DrawSizeBox(const CBrushInfo& b, double zoom);
  void DrawOption(const CBrushInfo& b, int i);
  void DrawIcon(const CImage32* icon, int x, int y, int opacity);
  void DrawText(const std::wstring& text, int x, int y, TBpp32 colour, CImage32& image);
  // The sliders' values into the brush, each only while its slider is dragged.
  void WriteSliders();

  CImageViewWin32 box_;
  CSingleTrackBar size_;
  CMultiTrackBar min_;
  CMultiTrackBar opacity_;
  const CImage32* iconSize_ = nullptr;
  const CImage32* iconMin_ = nullptr;
  const CImage32* iconOpacity_ = nullptr;
  const CImage32* checkOff_ = nullptr;
  const CImage32* checkOn_ = nullptr;
  CDizovControl* control_ = nullptr;
  bool doubleClick_ = false;
  bool pressed_ = false;
  int lastX_ = -1, lastY_ = -1;
  int dragOption_ = -1;
  bool optionDrag_ = false;
  CTextRender text_;
  CImage32 label_;
  CImage32 controlImage_;
};

}  // namespace kelm
