// The tile-parallel drawing pipeline: a batch of drawing instructions into one tiled destination,
// drawn with all worker threads. Each recorded instruction (TippFunc) is filed, as a small unit
// referring to its parameters, into the list of every 128 x 128 tile it can touch; running the
// pipeline makes every tile with work real and turns it into one job of the job runner, which
// carries out that tile's units in push order on the tile's own image with coordinates
// translated into the tile. Instructions meeting on a tile never run at once, every tile ends as
// if the instructions had been drawn one after another, and tiles are drawn in parallel.
//
// Calling order: construct on the destination; per instruction CreateFunc, one recorder, Push;
// then Execute once (or ExecuteEx until the run settings read finished or cancelled); destroy.
// A pipeline runs one batch: its job list is built once.
//
// Sources named by instructions are referenced, not owned, and must outlive the run. Nothing
// here takes a lock: a pipeline is used by one thread at a time, and during a run each job
// writes only its own tile image, reads its instructions' parameters without changing them and
// runs the rectangle blits on its own copy of the blit record with the thread slot set to its
// own slot.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

struct CPolygonInfo;
struct CCirclePos;
template <class T>
struct CCircleInfo;
struct NRunInfo;

// One parameter block; each kind derives its own (tipp.cpp).
struct TippParam {
  virtual ~TippParam() = default;
};

// One recorded instruction. Recording again replaces the previous content.
class TippFunc {
 public:
  enum Inst : int32_t {
    InstNone = 0,
    InstFillTest = 1,      // the job's code as red over the whole tile (shows who drew what)
    InstFillRect = 2,      // CImage32::Fill through a blit record
    InstFillPolygon = 3,
    InstFillCircle32 = 4,
    InstFillCircle8 = 5,   // recorded, never filed
    InstFillCircle1 = 6,   // recorded, never filed
    InstBltImage = 7,      // rectangle blit from a plain 32-bit source
    InstBltTile = 8,       // rectangle blit from a tiled 32-bit source
    InstTexmap64 = 9,      // texture maps; each draws into the destination of its depth
    InstTexmap32 = 10,
    InstTexmap16 = 11,
    InstTexmap8 = 12,
    InstTexmap1 = 13,
  };

  Inst inst = InstNone;
  TippParam* param = nullptr;

  TippFunc() = default;
  TippFunc(const TippFunc&) = delete;
  TippFunc& operator=(const TippFunc&) = delete;
  ~TippFunc() { Clear(); }

  // Releases the block; the kind stays.
  void Clear();
  // Clear, then kind without a block (which Push ignores).
  void SetInst(Inst kind);

  void FillTest(int x, int y, int w, int h);
  void FillRect(const CBltInfo<TBpp32>& info, int x, int y, int w, int h);
  void FillPolygon(const CPolygonInfo& info, const std::vector<CVector2<double>>& points,
                   TBpp32 color, uint8_t alpha);
  void FillCircle(const CCircleInfo<TBpp32>& info, const CCirclePos& pos);
  void FillCircle(const CCircleInfo<TBpp8>& info, const CCirclePos& pos);
  void FillCircle(const CCircleInfo<TBpp1>& info, const CCirclePos& pos);
  void BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImage32* src, int sx, int sy,
               int w, int h);
  void BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImage32* src);
  void BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImageTile<CImage32>* src,
               int sx, int sy, int w, int h);
  void BltRect(const CBltInfo<TBpp32>& info, int x, int y, const CImageTile<CImage32>* src);
  void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                 const CImageTile<CImage64>* src);
  void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                 const CImageTile<CImage32>* src);
  void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                 const CImageTile<CImage16>* src);
  void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                 const CImageTile<CImage8>* src);
  void BltTexmap(const CTexmapInfo& info, const CTexmapVertex& quad,
                 const CImageTile<CImage1>* src);
};

// One instruction filed into one tile.
struct TippUnit {
  int32_t serial = 0;
  TippFunc::Inst inst = TippFunc::InstNone;
  const TippParam* param = nullptr;  // the instruction's, shared by all its units
  bool flag = false;                 // not used by the pipeline
};

struct TippThread {
  // One job: one tile of one depth.
  struct Param {
    int32_t x = 0, y = 0;  // pixel origin of the tile
    CImage64* tile64 = nullptr;
    CImage32* tile32 = nullptr;
    CImage16* tile16 = nullptr;
    CImage8* tile8 = nullptr;
    CImage1* tile1 = nullptr;
    std::vector<TippUnit>* units = nullptr;
    // The whole destination, on which texture-mapped rows are set up.
    int32_t width = 0, height = 0;
    // The tile was made for this job from a flat cell and holds undefined pixels: the job gives
    // it the cell's colour before its units (Execute; see PrepareJobs).
    bool fresh = false;
    TBpp64 flat64{};
    TBpp32 flat32{};
    TBpp16 flat16{};
    TBpp8 flat8{};
    TBpp1 flat1{};
  };
  // The job function handed to the runner.
  static void Func(void* job);
  // The workers of one depth; a worker skips kinds it does not draw.
  static void Func64(Param* p, const TippUnit& unit, int jobCode, int slot);
  static void Func32(Param* p, const TippUnit& unit, int jobCode, int slot);
  static void Func16(Param* p, const TippUnit& unit, int jobCode, int slot);
  static void Func8(Param* p, const TippUnit& unit, int jobCode, int slot);
  static void Func1(Param* p, const TippUnit& unit, int jobCode, int slot);
};

class Tipp {
 public:
  struct Kept;  // tipp.cpp
  CImageTile<CImage64>* dest64 = nullptr;
  CImageTile<CImage32>* dest32 = nullptr;
  CImageTile<CImage16>* dest16 = nullptr;
  CImageTile<CImage8>* dest8 = nullptr;
  CImageTile<CImage1>* dest1 = nullptr;
  std::vector<TippThread::Param> params;
  std::vector<TippFunc*> funcs;  // owned
  int32_t serial = 0;
  int32_t columns = 0, rows = 0;
  std::vector<std::vector<TippUnit>> units;  // tile (tx, ty) at ty x columns + tx

  Tipp() = default;
  explicit Tipp(CImageTile<CImage64>* dst) { SetDest(dst); }
  explicit Tipp(CImageTile<CImage32>* dst) { SetDest(dst); }
  explicit Tipp(CImageTile<CImage16>* dst) { SetDest(dst); }
  explicit Tipp(CImageTile<CImage8>* dst) { SetDest(dst); }
  explicit Tipp(CImageTile<CImage1>* dst) { SetDest(dst); }
  Tipp(const Tipp&) = delete;
  Tipp& operator=(const Tipp&) = delete;
  ~Tipp();

  // Null does nothing; otherwise binds the image in its depth's slot and sizes the grid.
  void SetDest(CImageTile<CImage64>* dst);
  void SetDest(CImageTile<CImage32>* dst);
  void SetDest(CImageTile<CImage16>* dst);
  void SetDest(CImageTile<CImage8>* dst);
  void SetDest(CImageTile<CImage1>* dst);
  void InitMember();
  void InitList(int columns, int rows);
  // Sizes the tile lists for a destination of width x height bound later, so that instructions
  // can be filed while that destination is still being made (a transform files its cells while
  // the layer grows); SetDest of an image of this size keeps what was filed. Bind no other size.
  void SetSize(int width, int height);
  // The size the tile lists were made for (the bound destination's, or SetSize's).
  int Width() const { return width_; }
  int Height() const { return height_; }

  // A new empty instruction in the pool.
  TippFunc* CreateFunc();
  // Files the instruction into every tile it covers; null, blockless and kinds 0, 5, 6 or
  // outside 1..13 file nothing.
  void Push(const TippFunc* func);
  // As CreateFunc, BltTexmap(info, quad, src) and Push for each quad in order, the parameters
  // in one block of the pipeline's. That block and the tile lists are handed on to the next
  // pipeline of the thread, so that filing thousands of cells does not write fresh memory each
  // time (a 4096-cell transform met up to about 220 new pages, 15 us each here).
  // S: CImageTile over CImage64, CImage32, CImage16, CImage8 or CImage1 (instances in tipp.cpp).
  template <class S>
  void PushTexmaps(const CTexmapInfo& info, const std::vector<CTexmapVertex>& quads, const S* src);
  void AddUnit(const NRECT& tiles, TippFunc::Inst inst, const TippParam* param);
  // A fresh unit appended to the tile's list, valid until the list grows; null outside.
  TippUnit* AddUnit(int tx, int ty);
  void InitUnit(TippUnit* unit);
  int UnitIndex(int tx, int ty) const;
  void ClearUnit(int tx, int ty);
  void ClearList(int tx, int ty) { ClearUnit(tx, ty); }
  void ClearList();
  // Destroys every pooled instruction; only when no unit refers to them any more.
  void ClearFunc();

  // Tile rectangles covered (all-zero covers none).
  static NRECT CoveredTile(const NRECT* rect);
  static NRECT CoveredTile(const CCirclePos& pos);
  static NRECT CoveredTile(const std::vector<CVector2<double>>& points);
  static NRECT CoveredTile(const std::vector<std::vector<TTexmapVertex>>& mesh);
  static NRECT CoveredTile(const CTexmapVertex& quad);
  // The same in the rectangle's own steps, for any corners (the fast form's oracle).
  static NRECT CoveredTilePlain(const CTexmapVertex& quad);
  // Widens by one pixel on every side, then turns the pixel rectangle into its tile rectangle.
  static void AlignTile(NRECT& rect);

  // Builds the job list once: every tile with units, made real, one job per bound depth.
  void PrepareThread() { PrepareJobs(false); }
  // Runs every job, the threads claiming them one at a time (NRunClaimed; a job keeps the code
  // it would have had in a run of its own), then empties the unit lists. The callback hears the
  // jobs done of all, and the end of a run not cancelled.
  void Execute(TProgressCallback callback = nullptr);
  // Runs the jobs under the caller's settings (job function TippThread::Func); the lists stay,
  // so a time-limited run goes on with its next batch at the next call.
  void ExecuteEx(NRunInfo* info);

  // One parallel rectangle blit from a tiled source; always true.
  static bool BltRect(const CBltInfo<TBpp32>* info, CImageTile<CImage32>& dst, int x, int y,
                      const CImageTile<CImage32>& src, int sx, int sy, int w, int h);
  static bool BltRect(const CBltInfo<TBpp32>* info, CImageTile<CImage32>& dst, int x, int y,
                      const CImageTile<CImage32>& src);

 private:
  template <class D>
  void Bind(D* dst, D*& slot);
  // PrepareThread; with fillInJobs, a tile made from a flat cell is left unfilled for its job
  // to fill (when no unit reads a destination), so that the fills run in parallel and each
  // tile is written while its job's drawing is about to read it.
  void PrepareJobs(bool fillInJobs);
  // Whether some unit reads a bound destination or is of a kind that may.
  bool UnitsMayReadDest() const;
  // Gives every tile still unfilled its cell's colour (jobs a cancelled or failed run left).
  void FillLeftTiles();
  // The memory handed from pipeline to pipeline on a thread; null until needed, owned (the
  // destructor hands it on or frees it).
  Kept& KeptMemory();
  Kept* kept_ = nullptr;
  int32_t width_ = 0, height_ = 0;
};

// Self-tests of recording, filing and destruction (nothing is run).
void TippLeakTest32();
void TippLeakTest8();
void TippLeakTest1();
// 1, 8 or 32; any other value does nothing.
void TippLeakTest(int bits);

}  // namespace kelm
