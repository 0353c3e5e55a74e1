// The small pictures of a brush for the brush lists, the brush design window and the developer
// bench: a sample stroke drawn by the real brush engine into a throw-away document of the
// picture's size, composited over a checkerboard or a given background, and pictures of single
// tips. Only static operations and three process-wide settings; used on the interface thread.
//
// The theme colours live above this library (kelm/ui): they come in through a hook, with the
// light theme as the headless default.
#pragma once

#include <string>
#include <vector>

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CBrushInfo;
class CBrushStroke;

// The theme colours a preview needs.
struct CBrushPreviewTheme {
  bool dark = false;
  TBpp32 brushFore = TBpp32::FromValue(0xFF000000u);
  TBpp32 brushBG = TBpp32::FromValue(0xFFFFFFFFu);
  TBpp32 checker0 = TBpp32::FromValue(0xFFFFFFFFu);
  TBpp32 checker1 = TBpp32::FromValue(0xFFE8E8E8u);
};

class CBrushPreview {
 public:
  CBrushPreview() = delete;
  using TThemeHook = CBrushPreviewTheme (*)();
  using TLog = std::vector<std::string>;
  using TTile = CImageTile<CImage32, 128>;

  // The interface installs its theme once at start; null goes back to the light default.
  static void SetThemeHook(TThemeHook hook);
  static CBrushPreviewTheme Theme();

  static void SetType(int type);
  static int Type();
  static void SetBG(TBpp32 color);  // 0: none
  static TBpp32 BG();
  static void SetRightHanded(bool on);
  static bool RightHanded();

  static bool IsEraser(const CBrushInfo* info);
  static bool CheckerBG(const CBrushInfo* info);
  static void DrawUnifiedChecker(CImage32& image);
  static void DrawDrawColor(const CBrushInfo* info, CImage32& image, int sub);
  static void DrawBG(const CBrushInfo* info, CImage32& image);
  // The sample stroke of a w x h picture; the brush size is left reduced (callers restore it).
  static void CreatePreviewStroke(int w, int h, CBrushInfo* info, CBrushStroke* stroke);

  // Every operation that runs the engine returns a script's error text (empty otherwise).
  static std::string DrawStroke(CBrushInfo* info, CBrushStroke* stroke, TTile& out,
                                const CImage32& background, bool singleDab, TLog* log);
  static std::string DrawStroke(CBrushInfo* info, CBrushStroke* stroke, TTile& out,
                                bool singleDab, TLog* log);
  static std::string DrawStroke(CBrushInfo* info, const CImage32& image, TTile& out, int seed,
                                TLog* log);
  static std::string DrawStroke(CBrushInfo* info, const CImage32& image, TTile& out,
                                const CImage32& background, int seed, TLog* log);
  static void Merge(const CBrushInfo* info, CImage32& image, const TTile& tile);
  static std::string Draw(CBrushInfo* info, CImage32& image, int seed, TLog* log);
  static std::string Draw(CBrushInfo* info, CImage32& image, int seed);
  static std::string Draw(CBrushInfo* info, CImage32& image, const CImage32& background,
                          int seed);
  static std::string DrawUnifiedStroke(const CBrushInfo* info, CImage32& image, int sub,
                                       int seed);
  static std::string DrawStrokeOnly(CBrushInfo* info, CImage32& image, int seed);
  static std::string DrawStrokeOnly(CBrushInfo* info, CImage32& image,
                                    const CImage32& background, int seed);
  // On a copy of the brush with its tips and textures loaded, black on white; a resource that
  // fails to load marks the picture at its top left.
  static std::string DrawForList(const CBrushInfo* info, CImage32& image, int seed);
  static std::string DrawForListFast(CBrushInfo* info, CImage32& image, int seed);
  static std::string DrawTip(CBrushInfo* info, CImage32& image, int seed, TLog* log);
  static std::string DrawTip(CBrushInfo* info, CImage32& image, int seed);
  static void DrawUnifiedTip(const CBrushInfo* info, CImage32& image, int sub, int tip,
                             TBpp32 color);
};

}  // namespace kelm
