// The filter preview of one canvas view. While a filter dialog or a live filter is open the filter
// works on private copies of the affected layers, the work layers, taken at the mipmap level the
// view shows and only over the visible area plus a margin; the compositor shows a work image in
// place of the layer's own image of that level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovView;
class CDizovLayer;

class CDizovViewFilter {
 public:
  // One work layer; the images are owned and may be null.
  struct Data {
    Data();
    ~Data();
    Data(Data&&) noexcept;
    Data& operator=(Data&&) noexcept;
    // Frees the five images.
    void Clear();

    int32_t layerIndex = -1;
    std::unique_ptr<CImageTile<CImage64, 128>> work64;
    std::unique_ptr<CImageTile<CImage32, 128>> work32;
    // An 8-bit layer's work image, or a 1-bit layer's above level 0 (from its 8-bit mip).
    std::unique_ptr<CImageTile<CImage8, 128>> work8;
    std::unique_ptr<CImageTile<CImage1, 128>> work1;  // a 1-bit layer at level 0
    std::unique_ptr<CImageTile<CImage16, 128>> workMask;
  };

  // The level of the view's zoom: the smallest L of 0..9 with zoom > 0.5^(L + 1), scale 0.5^L;
  // -1 with scale 1.0 at or below 2^-10.
  static void Ladder(double zoom, int* level, double* scale);

  explicit CDizovViewFilter(CDizovView* view);
  ~CDizovViewFilter();
  CDizovViewFilter(const CDizovViewFilter&) = delete;
  CDizovViewFilter& operator=(const CDizovViewFilter&) = delete;

  // Rebuilds the work layers of the listed layers at the shown level, filled over the shown area
  // grown by margin; the preview runs.
  void WorkUpdate(const std::vector<int>& indices, int margin);
  // The same for the active layer alone.
  void WorkUpdate(int margin);
  // Full-resolution empty work images of the 64- and 32-bit layers.
  void WorkUpdateFull(const std::vector<int>& indices);
  void WorkUpdateFull();
  // Ends the preview; after WorkUpdateFull the filterable selected layers are refreshed whole.
  void WorkClear();
  // Releases every entry; the flags stay.
  void ClearData();

  int WorkNum() const { return int(data.size()); }
  // -1 outside 0 .. WorkNum() - 1.
  int LayerIndex(int i) const;
  // The first entry of the layer, or -1.
  int WorkIndex(int layer) const;
  void MaskOfs(int* x, int* y) const;
  Data* Entry(int i) { return i >= 0 && i < WorkNum() ? &data[i] : nullptr; }
  const Data* Entry(int i) const { return i >= 0 && i < WorkNum() ? &data[i] : nullptr; }
  bool Active() const { return active; }
  bool Full() const { return full; }

  // The shown area at the level, in coordinates of the layer (kind 1), its mask (kind 2) or its
  // edit target (other kinds); stores the selection image of the level, the scale and the
  // offset.
  NRECT ShownMipmapRect(const CDizovLayer* layer, int kind);
  // The area a filter must compute for the active layer at the level.
  NRECT FilterRect() const;
  void SetupOneWorkLayer(Data& entry, int level, const CDizovLayer* layer, int margin);
  void SetupOneWorkLayerFull(Data& entry, const CDizovLayer* layer);

  CDizovView* view;                                 // not owned
  CImageTile<CImage8, 128>* selectMask = nullptr;  // not owned
  int32_t maskOfsX = 0, maskOfsY = 0;
  double scale = 1.0;
  bool active = false;
  bool full = false;
  std::vector<Data> data;
};

}  // namespace kelm
