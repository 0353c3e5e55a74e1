/*
 * Points a brush at the images a stroke works on and answers size, length and nearest-dab queries
 * about the current state. The per-depth setters go through one shared routine that empties the
 * buffer before filling it, so no pointer of a previously bound depth survives. The layer kind
 * stored at the same time later selects which typed layer pointer the size queries read. The dab
 * list queries only read what the stroke pipeline has stored, and take a sub-stroke index of 0 to
 * 2 that is not checked.
 */
#include "dizov/brush/brush_engine.h"

#include <cmath>

#include "dizov/brush/brush_program.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"

namespace kelm {

// The cached pointers are addresses inside *d, so they are valid only as long as that object
// lives. A different density object needs a new call, since assigning the density field alone
// would leave the others on the old one.
void CDizovBrushBuffer::SetDensity(CDizovBrushDensity* d) {
  density = d;
  dens32 = d != nullptr ? &d->dens32 : nullptr;
  edge0 = d != nullptr ? &d->edge[0] : nullptr;
  edge1 = d != nullptr ? &d->edge[1] : nullptr;
  gauss64 = d != nullptr ? &d->gauss64 : nullptr;
  gauss32 = d != nullptr ? &d->gauss32 : nullptr;
  gauss8 = d != nullptr ? &d->gauss8 : nullptr;
  liquify = d != nullptr ? &d->liquify[0] : nullptr;
  for (int i = 0; i < 3; ++i) {
    densU16[i] = d != nullptr ? &d->densU16[i] : nullptr;
    densU64[i] = d != nullptr ? &d->densU64[i] : nullptr;
  }
  densUG = d != nullptr ? &d->densUG : nullptr;
  uni1 = d != nullptr ? &d->uni1 : nullptr;
  uni8 = d != nullptr ? &d->uni8 : nullptr;
  uni16 = d != nullptr ? &d->uni16 : nullptr;
  uni32 = d != nullptr ? &d->uni32 : nullptr;
  uni64 = d != nullptr ? &d->uni64 : nullptr;
}

// One script entry exists from the start, so Lua(0) is valid before any stroke.
CDizovBrush::CDizovBrush() : lua(1), programParam(std::make_unique<CDizovBrushProgramParam>()) {}

// FreeLua closes the script states (brush_program_engine.cpp).
CDizovBrush::~CDizovBrush() { FreeLua(); }

// The steps every binding shares; only the depth's own layer and copy are stored.
template <class I>
void CDizovBrush::Bind(int kind, CDizovEngine* engine, I* layer, I* copy,
                       CImageTile<CImage8, 128>* select, CDizovBrushDensity* density,
                       I* CDizovBrushBuffer::*layerField, I* CDizovBrushBuffer::*copyField) {
  layerType = kind;
  // Clear resets the whole struct, the density pointers included, so it has to come before
  // SetDensity and the assignments below.
  buffer.Clear();
  buffer.SetDensity(density);
  buffer.engine = engine;
  buffer.*layerField = layer;
  buffer.*copyField = copy;
  buffer.select = select;
}

void CDizovBrush::Set64(CDizovEngine* engine, CImageTile<CImage64, 128>* layer,
                        CImageTile<CImage64, 128>* copy, CImageTile<CImage8, 128>* select,
                        CDizovBrushDensity* density, CBrushInfo*) {
  // The kind and the two member pointers must name the same depth: BoundSide looks only at the
  // layer field belonging to the kind, and a mismatch would report a size of 1.
  Bind(LAYER_KIND_64, engine, layer, copy, select, density, &CDizovBrushBuffer::layer64,
       &CDizovBrushBuffer::copy64);
}

void CDizovBrush::Set32(CDizovEngine* engine, CImageTile<CImage32, 128>* layer,
                        CImageTile<CImage32, 128>* copy, CImageTile<CImage8, 128>* select,
                        CDizovBrushDensity* density, CBrushInfo*) {
  Bind(LAYER_KIND_32, engine, layer, copy, select, density, &CDizovBrushBuffer::layer32,
       &CDizovBrushBuffer::copy32);
}

void CDizovBrush::Set16(CDizovEngine* engine, CImageTile<CImage16, 128>* layer,
                        CImageTile<CImage16, 128>* copy, CImageTile<CImage8, 128>* select,
                        CDizovBrushDensity* density, CBrushInfo*) {
  Bind(LAYER_KIND_16, engine, layer, copy, select, density, &CDizovBrushBuffer::layer16,
       &CDizovBrushBuffer::copy16);
}

void CDizovBrush::Set8(CDizovEngine* engine, CImageTile<CImage8, 128>* layer,
                       CImageTile<CImage8, 128>* copy, CImageTile<CImage8, 128>* select,
                       CDizovBrushDensity* density, CBrushInfo*) {
  Bind(LAYER_KIND_8, engine, layer, copy, select, density, &CDizovBrushBuffer::layer8,
       &CDizovBrushBuffer::copy8);
}

void CDizovBrush::Set1(CDizovEngine* engine, CImageTile<CImage1, 128>* layer,
                       CImageTile<CImage1, 128>* copy, CImageTile<CImage8, 128>* select,
                       CDizovBrushDensity* density, CBrushInfo*) {
  Bind(LAYER_KIND_1, engine, layer, copy, select, density, &CDizovBrushBuffer::layer1,
       &CDizovBrushBuffer::copy1);
}

void CDizovBrush::ClearSet(int layerKind, CDizovBrushDensity* density) {
  // The kind is recorded although no layer is bound, so DestWidth and DestHeight give 1 after this
  // call.
  layerType = layerKind;
  buffer.Clear();
  buffer.SetDensity(density);
}

namespace {

// The layer fields have unrelated image types, so side is a generic callable instantiated once per
// depth.
template <class Get>
int BoundSide(const CDizovBrushBuffer& b, int kind, Get side) {
  switch (kind) {
    case LAYER_KIND_1: return b.layer1 != nullptr ? side(*b.layer1) : 1;
    case LAYER_KIND_8: return b.layer8 != nullptr ? side(*b.layer8) : 1;
    case LAYER_KIND_16: return b.layer16 != nullptr ? side(*b.layer16) : 1;
    case LAYER_KIND_32: return b.layer32 != nullptr ? side(*b.layer32) : 1;
    case LAYER_KIND_64: return b.layer64 != nullptr ? side(*b.layer64) : 1;
    default: return 1;
  }
}

}  // namespace

int CDizovBrush::DestWidth() const {
  return BoundSide(buffer, layerType, [](const auto& i) { return i.Width(); });
}

int CDizovBrush::DestHeight() const {
  return BoundSide(buffer, layerType, [](const auto& i) { return i.Height(); });
}

void CDizovBrush::SetCanvas(int width, int height, int dpi, double angle, double zoom) {
  canvasWidth = width;
  canvasHeight = height;
  canvasDpi = dpi;
  canvasAngle = angle;
  canvasZoom = zoom;
}

void CDizovBrush::UpdateSeed() { seed = NTick(); }

// x and y are changed in place. The start point handed over is that of sub-stroke 0, whichever
// sub-stroke the position belongs to.
void CDizovBrush::GetSymmetricPos(int copy, double* x, double* y) const {
  symmetry.GetSymmetricPos(copy, x, y, layerOfsX, layerOfsY, canvasWidth, canvasHeight,
                           startPos[0]);
}

void CDizovBrush::ResizeStrokeDirty(int width, int height, int unit) {
  strokeDirty.Resize(width, height, unit, true);
  for (CDirtyRect& g : dirtyDensity) g.Resize(width, height, unit, true);
}

double CDizovBrush::FragListLength(int sub) const {
  const auto& l = fragList[sub];
  double sum = 0;
  // Starting at 1 gives 0 for an empty or single-dab list. Dabs at (0,0), (3,4) and (3,10) give 5
  // + 6 = 11.
  for (size_t i = 1; i < l.size(); ++i) sum += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
  return sum;
}

double CDizovBrush::FragListLength2(int sub) const {
  const auto& l = fragList[sub];
  if (l.size() < 2) return 0;
  double sum = 0;
  // Adds the distances stored in the dabs, the first one's included, so the result can differ from
  // FragListLength, which measures between positions.
  for (const auto& f : l) sum += f.distance;
  return sum;
}

int CDizovBrush::FragNearestIndex(int sub, const CVector2<double>& p) const {
  const auto& l = fragList[sub];
  int best = -1;
  double bestD = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    const double dx = l[i].x - p.x, dy = l[i].y - p.y;
    const double d = dx * dx + dy * dy;
    // The first dab is always taken, and the strict comparison keeps the earliest on a tie: for p
    // (0,0), dabs at (3,4) and (0,5) both give 25, so index 0 wins. Squared distances suffice for
    // ordering. An empty list returns -1, which callers must test before indexing.
    if (best < 0 || d < bestD) {
      best = int(i);
      bestD = d;
    }
  }
  return best;
}

}  // namespace kelm
