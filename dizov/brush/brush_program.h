// Brush scripts (brushes of type 10): the per-brush script data, the process-wide script context
// the drawing functions work on, registration of the 76 drawing functions, filling a script
// brush's settings from its script, and the drawing helpers behind the functions.
//
// One script stroke runs at a time in the whole program: a brush engine takes the script lock
// when it starts its states (InitLua of copy 0) and gives it back when it closes them (FreeLua);
// SetParam and CheckProgram hold it while they run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelm/base/math_bezier_path.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

struct lua_State;

namespace kelm {

class CBrushInfo;
class CDizovBrush;

// The drawing state of one brush engine's script.
struct CDizovBrushProgramParam {
  CDizovBrushProgramParam();
  ~CDizovBrushProgramParam();
  CDizovBrushProgramParam(const CDizovBrushProgramParam&) = delete;
  CDizovBrushProgramParam& operator=(const CDizovBrushProgramParam&) = delete;

  // Frees the five scratch images.
  void FreeWork();

  CVector2<double> dir{0, 0};
  CVector2<double> normal{0, 0};
  std::vector<CVector2<double>> polygon;
  CBezierPath bezier;
  TBpp32 fore{};
  TBpp32 bg{};
  double width = 1.0;
  double widthMax = 1.0;
  double widthMin = 0.5;
  double opacity = 1.0;
  bool antialias = true;
  int32_t param[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  CVector2<double> base{-1, -1};  // canvas coordinates; (-1, -1): none
  std::unique_ptr<CImageTile<CImage64, 128>> work64;
  std::unique_ptr<CImageTile<CImage32, 128>> work32;
  std::unique_ptr<CImageTile<CImage8, 128>> work8;
  std::unique_ptr<CImageTile<CImage1, 128>> work1;
  std::unique_ptr<CImageTile<CImage8, 128>> workDensity;  // canvas size
  std::string error;  // UTF-8
};

class CDizovBrushProgram {
 public:
  CDizovBrushProgram() = delete;

  static constexpr int kFunctionCount = 76;
  // Limits on what a script can build up during a stroke.
  static constexpr size_t kPolygonMax = size_t{1} << 20;
  static constexpr size_t kLogMax = size_t{1} << 20;
  // How far outside the layer a script coordinate or size may reach.
  static constexpr int kCoordMargin = 4096;

  static constexpr const char* kAppName = "velmio+";
  static constexpr const char* kAppVersion = "1.24.6";
  static constexpr const wchar_t* kFailText = L"The script does not perform properly.";
  static constexpr const wchar_t* kBaseHint = L"Ctrl+Click to set base point";

  // The 76 functions as globals of L, in the order of the drawing interface.
  static void Register(lua_State* L);
  // Makes brush the current one and resets mode, guide and interval.
  static void Init(CDizovBrush* brush);
  // Fills a script brush's parameters, base-point switch, size and name from its script; the
  // result is the script's error text, empty when there was none. Not type 10: nothing.
  static std::string SetParam(CBrushInfo* info, bool setDefault, bool setName);

  // ---- Process-wide context ----
  static CDizovBrush* CurrentBrush();
  static void SetCurrentBrush(CDizovBrush* brush);
  static int GuideMode();
  static void SetGuideMode(int v);
  static bool PreviewFlag();
  static void SetPreviewFlag(bool on);
  static std::string ScriptLanguage();
  static void SetScriptLanguage(const std::string& code);
  // The brush-script folder that bare script names are looked up in; the application sets it
  // from its folder settings at start (empty: names stay as they are).
  static std::wstring ScriptFolder();
  static void SetScriptFolder(const std::wstring& folder);
  // A brush's script file as a path: backslashes become '/', a bare name goes into the folder.
  static std::wstring ScriptPath(const std::wstring& file);
  // Waits until no other owner holds the script lock, then holds it for owner (again); false
  // when another owner kept it for longer than kLockWait (a stroke that never ended).
  static bool Lock(const void* owner);
  static constexpr double kLockWait = 5.0;  // seconds
  static constexpr const char* kBusyText = "another brush script is running";
  // Gives one hold of owner back.
  static void Unlock(const void* owner);
  // Whether owner holds the lock now.
  static bool Holds(const void* owner);

  // ---- Drawing (layer coordinates) ----
  static TBpp32 ProgPixelGet(const CDizovBrush* brush, int x, int y);
  static int ProgPixelGetAlpha(const CDizovBrush* brush, int x, int y);
  static TBpp32 ProgPixelGetLayer(const CDizovBrush* brush, int x, int y, int offset);
  static void ProgPixelSet(CDizovBrush* brush, int x, int y, TBpp32 color, int opacity);
  static void ProgRect(CDizovBrush* brush, int x, int y, int w, int h, TBpp32 color,
                       int opacity);
  static void ProgCircle(CDizovBrush* brush, double cx, double cy, double r, TBpp32 color,
                         int opacity, bool flag, double hardness);
  static void ProgPolygon(CDizovBrush* brush, const std::vector<CVector2<double>>& points,
                          TBpp32 color, int opacity);
  static void ProgPolygons(CDizovBrush* brush,
                           const std::vector<std::vector<CVector2<double>>>& polygons,
                           TBpp32 color, int opacity);
  // r, g, b, a on the 8-bit scale.
  static void ProgCircleAverage(const CDizovBrush* brush, int x, int y, int r, int out[4]);
  static void ProgCircleAverageF(const CDizovBrush* brush, int x, int y, int r, double out[4]);
  static void ProgReset(CDizovBrush* brush);
};

}  // namespace kelm
