// The filter menu's and filter dialogs' way to the filter kernels, for the active document: per
// filter an enable test (X_Enabled), a preview on the view's work copies (X_Preview) and an
// application recorded as one undo step (X). Static and stateless; every function takes the
// document's controller first and does nothing without a document.
//
// Previews and applications hold CorvanCanvas::InputMutex(): the stroke worker draws into the
// same layers. A modeless tool's callback runs inside the controller's input, which already holds
// it, so the callback's previews do not take it again.
#pragma once

#include "dizov/command/layer_move.h"
#include "kelm/base/progress.h"
#include "kelm/filter/filter_balance.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovLayer;
class CFilterInfo;
class CGradMapMaker;
class CorvanCanvas;
class CorvanFilterHistogram;
struct CLevelTableInfo;

class CorvanFilter {
 public:
  using TCallback = TProgressCallback;
  // Work copies are grown by this much on every side, so that kernels reading neighbours see
  // real pixels at the edge of the shown area.
  static constexpr int kPreviewMargin = 32;

  // ---- Frame ----
  // The record for applying a filter to one layer: the callback, the current selection's mask
  // when it holds a tile, the edit target's offset, and the edit target's whole area or the
  // mask's coloured rectangle in the layer's coordinates (not intersected).
  static void SetFilterInfo(CorvanCanvas* c, CFilterInfo& info, CDizovLayer* layer, TCallback callback);
  static void InitLayerMoving(CorvanCanvas* c);
  static void DelayPreview(CorvanCanvas* c);
  static bool ManyLayerSelected(CorvanCanvas* c);
  static bool OpMask(CorvanCanvas* c);
  static bool HasAnts(CorvanCanvas* c);
  // A depth class: 32 for 32 or 64 bits, 8 for 8 or 16, 1, or 0 with no filterable layer.
  static int MaxBpp(CorvanCanvas* c);
  static void Original_Preview(CorvanCanvas* c);
  // Full-size previews: the caller filters whole images and shows them through the layers' own
  // mipmaps; ending the preview rebuilds those from the layers.
  static bool MFG_Enabled(CorvanCanvas* c);
  static void MFG_PreviewInit(CorvanCanvas* c);
  static void MFG_Preview(CorvanCanvas* c, int layerIndex, CImageTile<CImage64, 128>* image64,
                          CImageTile<CImage32, 128>* image32);
  static void MFG_PreviewDone(CorvanCanvas* c);
  // Filter-preview mode with the callback the controller runs after a release or the wheel.
  static void BeginModelessPreview(CorvanCanvas* c, void (*callback)());
  static void EndModelessPreview(CorvanCanvas* c);
  static void AfterFilter(CorvanCanvas* c);

  // ---- Blur, mosaic, channels, gradient map ----
  static bool Gauss_Enabled(CorvanCanvas* c);
  static void Gauss_Preview(CorvanCanvas* c, double radius);
  static bool Gauss(CorvanCanvas* c, double radius, TCallback callback);
  static bool UnsharpMask_Enabled(CorvanCanvas* c);
  static void UnsharpMask_Preview(CorvanCanvas* c, double radius, int amount);
  static bool UnsharpMask(CorvanCanvas* c, double radius, int amount, TCallback callback);
  static bool Mosaic_Enabled(CorvanCanvas* c);
  static void Mosaic_Preview(CorvanCanvas* c, int width, int height, int kind);
  static bool Mosaic(CorvanCanvas* c, int width, int height, int kind);
  static bool ChromaticAb_Enabled(CorvanCanvas* c);
  static void ChromaticAb_Preview(CorvanCanvas* c, int x, int y);
  static bool ChromaticAb(CorvanCanvas* c, int x, int y);
  static bool ChannelOp_Enabled(CorvanCanvas* c);
  static void ChannelOp_Preview(CorvanCanvas* c, int a, int r, int g, int b);
  static bool ChannelOp(CorvanCanvas* c, int a, int r, int g, int b);
  // The foreground and background colours are read at each call.
  static bool GradMap_Enabled(CorvanCanvas* c);
  static void GradMap_Preview(CorvanCanvas* c, CGradMapMaker* map);
  static void GradMap(CorvanCanvas* c, CGradMapMaker* map, TCallback callback);

  // ---- Colour balance, noise, negative, tone curves ----
  static bool Balance_Enabled(CorvanCanvas* c);
  static void Balance_Preview(CorvanCanvas* c, TColorBalance& amounts);
  static void Balance(CorvanCanvas* c, TColorBalance& amounts, TCallback callback);
  static bool Noise_Enabled(CorvanCanvas* c);
  static void Noise_Preview(CorvanCanvas* c, double amount, int kind);
  static void Noise(CorvanCanvas* c, double amount, int kind);
  static bool NegaPosi_Enabled(CorvanCanvas* c);
  static void NegaPosi_Preview(CorvanCanvas* c);
  static void NegaPosi(CorvanCanvas* c, TCallback callback);
  // Four curves: the single-channel one, then red, green and blue; 256 entries each.
  static bool ToneCurve_Enabled(CorvanCanvas* c);
  static void ToneCurve_Preview(CorvanCanvas* c, double* value, double* red, double* green, double* blue);
  static bool ToneCurve(CorvanCanvas* c, double* value, double* red, double* green, double* blue, TCallback callback);
  // The same with 65536 entries on the 16-bit scale; 64-bit layers take them whole, the others
  // every 256th entry scaled to 8 bits.
  static bool ToneCurve16_Enabled(CorvanCanvas* c);
  static void ToneCurve16_Preview(CorvanCanvas* c, double* value, double* red, double* green, double* blue);
  static bool ToneCurve16(CorvanCanvas* c, double* value, double* red, double* green, double* blue, TCallback callback);

  // ---- Hue, lightness and saturation ----
  // Integer forms: hue shift in degrees, two percentages (100 unchanged).
  static bool HLS_Enabled(CorvanCanvas* c);
  static bool HLS2_Enabled(CorvanCanvas* c);
  static bool HCL_Enabled(CorvanCanvas* c);
  static void HLS_Preview(CorvanCanvas* c, int hue, int saturation, int lightness);
  static void HLS2_Preview(CorvanCanvas* c, int hue, int saturation, int lightness);
  static void HSV_Preview(CorvanCanvas* c, int hue, int saturation, int value);
  static bool HLS(CorvanCanvas* c, int hue, int saturation, int lightness, TCallback callback);
  static bool HLS2(CorvanCanvas* c, int hue, int saturation, int lightness, TCallback callback);
  static bool HSV(CorvanCanvas* c, int hue, int saturation, int value, TCallback callback);
  static void HCL_Preview(CorvanCanvas* c, float hue, float chroma, float lightness);
  static bool HCL(CorvanCanvas* c, float hue, float chroma, float lightness, TCallback callback);

  // ---- Posterisation, monochrome, levels, brightness, line extraction ----
  static bool Poster_Enabled(CorvanCanvas* c);
  static void Poster_Preview(CorvanCanvas* c, int steps);
  static bool Poster(CorvanCanvas* c, int steps, TCallback callback);
  // Kind 0 by luminance, 1 by the mean of red, green and blue; any other kind does nothing (the
  // application answers false).
  static bool Mono_Enabled(CorvanCanvas* c);
  static void Mono_Preview(CorvanCanvas* c, int kind);
  static bool Mono(CorvanCanvas* c, int kind, TCallback callback);
  static bool Level_Enabled(CorvanCanvas* c);
  static void Level_Preview(CorvanCanvas* c, CLevelTableInfo* level);
  static bool Level(CorvanCanvas* c, CLevelTableInfo* level, TCallback callback);
  // The active layer's histograms for the levels dialog, whole tiles counted: a folder from its
  // composite alone over transparent, 64- and 32-bit layers by their visible pixels (an absent
  // tile by its flat colour when that is not transparent), an 8-bit layer every cell into the
  // combined table; other kinds leave every table at zero.
  static void GetHistogram(CorvanCanvas* c, CorvanFilterHistogram& hist);
  static bool Brightness_Enabled(CorvanCanvas* c);
  static void Brightness_Preview(CorvanCanvas* c, int brightness, int contrast);
  static bool Brightness(CorvanCanvas* c, int brightness, int contrast, TCallback callback);
  static bool LineExt_Enabled(CorvanCanvas* c);
  static void LineExt_Preview(CorvanCanvas* c, CLevelTableInfo* level);
  static bool LineExt(CorvanCanvas* c, CLevelTableInfo* level, TCallback callback);

  // ---- Pattern, generators, swirl, alignment, motion and lens blur ----
  // The preview draws the pattern into the active layer's work copy at the view's mipmap level;
  // the application is the texture fill command, true when it recorded its step.
  static bool Pattern_Enabled(CorvanCanvas* c);
  static void Pattern_Preview(CorvanCanvas* c, CImageTile<CImage32, 128>& pattern, double angle);
  static bool Pattern(CorvanCanvas* c, CImageTile<CImage32, 128>& pattern, double angle);
  // Kinds 0 and 1 Perlin cloud and sand, 2 and 3 value-noise cloud and sand, between the
  // foreground and background colours, a fresh seed from the tick each run; other kinds do
  // nothing.
  static bool Simple_Enabled(CorvanCanvas* c, int kind);
  static void Simple(CorvanCanvas* c, int kind, TCallback callback);
  // Never offered by the menu; the swirl still applies when called, wave and median are inert.
  static bool Swirl_Enabled(CorvanCanvas* c);
  static void Swirl_Preview(CorvanCanvas* c, double angle);
  static void Swirl(CorvanCanvas* c, double angle);
  static bool Wave_Enabled(CorvanCanvas* c);
  static void Wave_Preview(CorvanCanvas* c);
  static void Wave(CorvanCanvas* c);
  static bool Median_Enabled(CorvanCanvas* c);
  static void Median_Preview(CorvanCanvas* c);
  static void Median(CorvanCanvas* c);
  // The preview shows the moves and the anchor rectangle but leaves no pending move on a layer;
  // the application and the close remove the rectangle.
  static bool LayerAlign_Enabled(CorvanCanvas* c);
  static void LayerAlign_Preview(CorvanCanvas* c, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                                 CLayerAlignMisc::TRef ref);
  static void LayerAlign(CorvanCanvas* c, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                         CLayerAlignMisc::TRef ref);
  static void LayerAlign_Close(CorvanCanvas* c);
  // The active layer; distances below 1 blur by 1 (the preview's after the work scale).
  static void MotionBlur_Preview(CorvanCanvas* c, double distance, double angle);
  static void MotionBlur(CorvanCanvas* c, double distance, double angle, TCallback callback);
  // The active layer (32 bits in the preview, 32 and 64 applied); a cancel keeps the part done.
  static void LensBlur_Preview(CorvanCanvas* c, int radius, double adjustment);
  static void LensBlur(CorvanCanvas* c, int radius, double adjustment, TCallback callback);
};

}  // namespace kelm
