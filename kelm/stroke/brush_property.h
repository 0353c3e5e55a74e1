// The labelled integer settings of a brush kind, and the response of one brush quantity to the
// pen inputs (pressure, speed, altitude, azimuth) through editable curves and lookup tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/math_tonecurve.h"

namespace kelm {

enum TBrushType : int32_t;

class CBrushProperty {
 public:
  static constexpr int kRows = 10;

  CBrushProperty();

  // Every row reset, base point and switches back; the script file and liquify settings stay.
  void Clear();
  void Clear(int row);
  // Range and default of a row, its value set to the default; the label stays.
  void Init(int row, int minimum, int maximum, int defaultValue);
  // Init plus the label.
  void Init(int row, const std::wstring& label, int minimum, int maximum, int defaultValue);
  void ForceValue();
  bool TypeCheck(int row) const;
  bool IsChecked(int row) const { return TypeCheck(row) && value[size_t(row)] == 1; }
  bool ScriptBaseEnabled(TBrushType type) const;
  bool ScriptBaseSet(TBrushType type) const;

  int32_t num = 0;  // rows in use
  std::array<std::wstring, kRows> label;
  std::array<int32_t, kRows> value;
  std::array<int32_t, kRows> minimum;
  std::array<int32_t, kRows> maximum;
  std::array<int32_t, kRows> defaultValue;
  std::array<int32_t, kRows> displayOffset;  // added for display
  std::array<int32_t, kRows> needsRow;       // check-box row that must hold 1, or -1
  std::array<bool, kRows> needsMaterials;    // tickable only with two tip images or more
  int32_t dotSize = 1;
  // Clone-stamp source offset in pixels from the dab.
  int32_t stampX = 0, stampY = 0;
  // Only liquify brushes read these; SetLiquify gives them their values.
  int32_t liquifyMode = 0;
  int32_t liquifyStrength = 10;
  std::wstring scriptFile;
  bool scriptBase = false;
  double baseX = -1, baseY = -1;  // -1, -1: not set
  bool dither = false;

 private:
  void ResetRows();
};

class CBrushInputControl {
 public:
  enum TInput : int { INPUT_PRESSURE = 0, INPUT_SPEED = 1, INPUT_ALTITUDE = 2, INPUT_AZIMUTH = 3 };
  static constexpr int kInputs = 4;
  static constexpr int kTableSize = 65536;

  static std::string String(int input);
  static int Source(const std::string& name);

  // Inputs off and curves back to the identity; the tables stay.
  void Clear();
  void Invert();
  void ClearInvert();
  // Builds the table of every input that is on; the others keep theirs.
  void Activate();
  void Deactivate();

  // The factor of one dab for a pressure and a speed; falls back to the raw pressure while the
  // pressure table is not built.
  double Get(double pressure, double speed) const;
  // The curve's value at v (0..1): v itself for an identity curve, else the table entry at
  // floor(v * 65535) / 65535. The table must be built.
  double Value(int input, double v) const;
  bool Built(int input) const { return !table[size_t(input)].empty(); }

  std::array<bool, kInputs> enabled{};
  std::array<CInputOutputCurve, kInputs> curve;
  std::array<std::vector<double>, kInputs> table;
};

}  // namespace kelm
