// The brush window's pattern list: the patterns of one folder as a grid of thumbnails, as rows
// with name and loop picture, or as a small grid of loop pictures, plus the tiled preview of the
// selected pattern in a second surface.
//
// The panel owns no window and reads no files: the host lends its record vector (filled from the
// pattern folder) and its vertical scroll bar, shows the list surface at (0, Top()) and the
// preview in its preview box, forwards resize and mouse events in its client coordinates and acts
// on what the mouse handlers return.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/view/view_navigator.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/image/texture_record.h"
#include "kelm/text/text_render.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

class IScrollBar;

// What a mouse handler asks of the host.
struct CDizovTextureViewEvent {
  enum : int32_t { KIND_NONE = 0, KIND_SELECTED = 1, KIND_PRESSED_ACTIVE = 2 };
  int32_t kind = KIND_NONE;
  int32_t index = 0;  // the newly selected entry for KIND_SELECTED, else 0
};

class CDizovTextureView {
 public:
  enum TMode : int { MODE_NORMAL = 0, MODE_LIST = 1, MODE_CATALOGUE = 2 };
  static constexpr int kCell = 50;         // normal grid
  static constexpr int kSmallCell = 25;    // catalogue grid
  static constexpr int kRowHeight = 25;    // list rows

  CDizovTextureView() = default;
  CDizovTextureView(const CDizovTextureView&) = delete;
  CDizovTextureView& operator=(const CDizovTextureView&) = delete;

  void Initialize(IScrollBar* bar, int top, std::vector<CTextureInfo>* textures);
  // Keeps the bar.
  void Initialize(int top, std::vector<CTextureInfo>* textures);
  // 0, 1 or 2; anything else is ignored.
  void SetMode(int mode);
  int Mode() const { return mode_; }
  int Top() const { return top_; }

  // Sizes both surfaces, rebuilds the preview and fits the bar; returns 0.
  int OnResize(int width, int height, int previewWidth, int previewHeight);
  // Draws the list surface in the current mode; the host shows it at (0, Top()).
  void UpdateView();
  // Fits the bar to the rows of the last drawing (draw first).
  void UpdateScrollbar();
  int BarPos() const;
  void UpdateTexturePreview();

  void SetActiveIndex(int i);
  void SetOnIndex(int i);
  void ClearIndex();
  int ActiveIndex() const { return activeIndex_; }
  int HoverIndex() const { return hoverIndex_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Entry under a point of the host's client area, -1 for none.
  int OnIndex(int x, int y) const;

  CDizovTextureViewEvent OnMouseDown(int x, int y, TButtonType button);
  CDizovTextureViewEvent OnMouseMove(int x, int y, TButtonType button);
  CDizovTextureViewEvent OnMouseUp(int x, int y, TButtonType button);
  bool Dragging() const { return dragging_; }

  static void DrawThumb(CImage32& surface, int x, int y, const CTextureInfo& info);
  static void DrawThumbPart(CImage32& surface, int x, int y, const CTextureInfo& info);

  // Tiles source over all of dest from its top-left, onto destination alpha: a 32-bit source in
  // its colours, an 8-bit one as black at its values, a 1-bit one as black where set (other
  // pixels untouched). An empty source leaves dest as it was.
  static void GetLoopImg(CImage32& dest, const CImage32& source);
  static void GetLoopImg(CImage32& dest, const CImage8& source);
  static void GetLoopImg(CImage32& dest, const CImage1& source);

  CImageViewWin32& ListSurface() { return view_; }
  CImageViewWin32& PreviewSurface() { return preview_; }

 private:
  int Count() const { return textures_ != nullptr ? int(textures_->size()) : 0; }
  // Lays the grid out with this pitch and wrap margin, noting columns and rows; calls place for
  // every entry with its position in the surface.
  template <class Place>
  void LayOutGrid(int pitch, Place&& place);
  void UpdateViewNormal();
  void UpdateViewList();
  void UpdateViewCatalogue();
  void DrawGridOutlines(int pitch);

  IScrollBar* bar_ = nullptr;
  int mode_ = MODE_NORMAL;
  int top_ = 0;
  std::vector<CTextureInfo>* textures_ = nullptr;
  CImageViewWin32 view_;
  CImageViewWin32 preview_;
  int mouseX_ = 0, mouseY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  int hoverIndex_ = -1;
  int activeIndex_ = -1;
  int columns_ = 0;
  int rows_ = 1;
  CTextRender text_;
  CTextRenderCache labels_;
};

}  // namespace kelm
