// Process-wide interface switches: the interface magnification with its size helpers, the
// dark theme, developer and gamma switches, the key rule for subtracting from selections, and
// small shared operations (canvas size clamp, square drags, pen tilt, image loading by
// extension). Written on the UI thread, read from any thread (strokes, compositing jobs), hence
// relaxed atomics.
//
// The members that draw or read images are defined beside their tools, in the image library
// (ApplyUIMag, DrawInsertLine) and the format library (OpenImage, OpenImageExt); callers of
// those link that library.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace kelm {

class CDirtyRect;
class CImage32;
struct TBpp32;

class CDizov {
 public:
  CDizov() = delete;

  static constexpr double kUIMagMin = 0.1, kUIMagMax = 3.0;
  // Largest canvas side accepted anywhere.
  static constexpr int kResolutionMax = 32760;

  static void SetUIMag(double mag);  // clamped to kUIMagMin..kUIMagMax
  static double UIMag() { return g_uiMag.load(std::memory_order_relaxed); }
  // Rounded up so that a positive size never becomes 0: ceil(n x mag), ceil(n x mag x f).
  static int MagInt(int n);
  static int MagInt(int n, double f);
  // ---- Added for the canvas view (checker and thumbnail cells) ----
  // Sizes that must stay powers of two: n doubled once for each of mag >= 2, 4 and 8.
  static int MagShift(int n) { return MagShiftAt(n, UIMag()); }
  static int MagShift(int n, double f) { return MagShiftAt(n, UIMag() * f); }
  static constexpr int MagShiftAt(int n, double mag) {
    return n << ((mag >= 2.0 ? 1 : 0) + (mag >= 4.0 ? 1 : 0) + (mag >= 8.0 ? 1 : 0));
  }
  // ---- End of the canvas view's addition ----
  static double MagDouble(double x) { return x * UIMag(); }
  static double MagDouble(double x, double f) { return x * UIMag() * f; }
  // max(1, mag) truncated.
  static int MagLineWidth();
  // Resamples the image in place to ceil(size x mag x f) with the area-cover stretch; nothing
  // for a null image or when f and the magnification are both exactly 1.
  static void ApplyUIMag(CImage32* image, double f);

  static void SetDebugLayerID(bool on) { g_debugLayerID.store(on, std::memory_order_relaxed); }
  static bool DebugLayerID() { return g_debugLayerID.load(std::memory_order_relaxed); }
  static void SetDarkMode(bool on) { g_darkMode.store(on, std::memory_order_relaxed); }
  static bool DarkMode() { return g_darkMode.load(std::memory_order_relaxed); }

  static void SetSelectSubAlt(bool on) { g_selectSubAlt.store(on, std::memory_order_relaxed); }
  static bool SelectSubAlt() { return g_selectSubAlt.load(std::memory_order_relaxed); }

  // Blend layers in linear light (the compositor's layer and clip records).
  static void SetLayerGamma(bool on) { g_layerGamma.store(on, std::memory_order_relaxed); }
  static bool LayerGamma() { return g_layerGamma.load(std::memory_order_relaxed); }

  // ---- Stroke drawing switches ----
  // Blend brush colours in linear light.
  static void SetDrawGamma(bool on) { g_drawGamma.store(on, std::memory_order_relaxed); }
  static bool DrawGamma() { return g_drawGamma.load(std::memory_order_relaxed); }
  // Update only the changed cells of a stroke instead of one rectangle around them.
  static void SetUpdateDirty(bool on) { g_updateDirty.store(on, std::memory_order_relaxed); }
  static bool UpdateDirty() { return g_updateDirty.load(std::memory_order_relaxed); }
  // Whether to update the grid's cells piece by piece: the switch on, and with checkCoverage a
  // bounding box of at least 16384 pixels that the cells cover less than 51 percent of.
  static bool UseUpdateDirty(const CDirtyRect* dirty, bool checkCoverage);

  // How a layer joins the stack: 3 it starts a clipping group (third), else 2 masking, else 1
  // clipping, else 0 normal.
  static constexpr int MergeType(bool clipping, bool masking, bool third) {
    return third ? 3 : masking ? 2 : clipping ? 1 : 0;
  }

  // Clamps both sides in place to 1..kResolutionMax.
  static void ForceResolution(int& width, int& height);
  // Makes a drag vector square: the smaller component takes the larger magnitude with its own
  // sign, a 0 component the negative sign.
  static void FixAspect(double& dx, double& dy);
  // A rectangle given by a corner and a signed size becomes one with a positive size.
  static void AlignDrag(double& x, double& y, double& width, double& height);
  // The insertion marker of a list at row y: a four-row core at 192 of 255 fading to 48 over
  // three rows each side, across width pixels from x.
  static void DrawInsertLine(CImage32* image, int x, int y, int width, TBpp32 color);

  // Loads a PNG, BMP, TIFF or JPEG by the path's lower-cased extension (OpenImageExt with it).
  static bool OpenImage(CImage32* image, const std::wstring& path, int* dpi, int* bpp);
  // ext is compared exactly: the caller lowers it. *dpi is 600 first (a BMP gives its own); *bpp
  // only the TIFF reader writes, and a TIFF counts only at 24 bits. Any BMP reads as an opaque
  // image; ".jpg", ".jpeg" and ".jpe" are JPEG. False, with the image untouched, for any other
  // extension or a file that cannot be read.
  static bool OpenImageExt(CImage32* image, const std::wstring& path, const std::wstring& ext, int* dpi,
                           int* bpp);

  // Pen tilt in whole degrees to azimuth (a fraction of a turn, a quarter turn on from the x
  // axis) and altitude (1 upright, 0 flat).
  static void TiltToAzimuthAltitudeQt(int tiltX, int tiltY, double& azimuth, double& altitude);

  static std::atomic<double> g_uiMag;
  static std::atomic<bool> g_selectSubAlt;
  static std::atomic<bool> g_layerGamma;
  static std::atomic<bool> g_drawGamma;
  static std::atomic<bool> g_updateDirty;
  static std::atomic<bool> g_debugLayerID;
  static std::atomic<bool> g_darkMode;
};

// The folders of brush scripts, tip bitmaps and textures, each tip and texture folder with a
// second one for brushes marked secure. Paths are kept exactly as set, normally ending with '/'
// so that a file name can be appended. Set on the UI thread, read by the resource loaders.
class CDizovFolder {
 public:
  CDizovFolder() = delete;

  static void SetBrushScript(std::wstring path) { Set(m_brushScript, std::move(path)); }
  static std::wstring GetBrushScript() { return Get(m_brushScript); }
  static void SetBrushBitmap(std::wstring path) { Set(m_brushBitmap, std::move(path)); }
  static std::wstring GetBrushBitmap() { return Get(m_brushBitmap); }
  static void SetBrushBitmapSecure(std::wstring path) { Set(m_brushBitmapSecure, std::move(path)); }
  static std::wstring GetBrushBitmapSecure() { return Get(m_brushBitmapSecure); }
  static void SetBrushTexture(std::wstring path) { Set(m_brushTexture, std::move(path)); }
  static std::wstring GetBrushTexture() { return Get(m_brushTexture); }
  static void SetBrushTextureSecure(std::wstring path) { Set(m_brushTextureSecure, std::move(path)); }
  static std::wstring GetBrushTextureSecure() { return Get(m_brushTextureSecure); }

 private:
  // Strings are not atomic: a loader on a job thread may read while the UI thread sets.
  static void Set(std::wstring& field, std::wstring path) {
    std::lock_guard lock(mutex_);
    field = std::move(path);
  }
  static std::wstring Get(const std::wstring& field) {
    std::lock_guard lock(mutex_);
    return field;
  }
  static std::mutex mutex_;
  static std::wstring m_brushScript, m_brushBitmap, m_brushBitmapSecure, m_brushTexture,
      m_brushTextureSecure;
};

}  // namespace kelm
