/*
 * Keeps the setting rows of a brush within a fixed table and turns pen input into a factor for one
 * dab. Row functions ignore an index outside the table. For the inputs, curves are edited first
 * and Activate then builds lookup tables from them, which Get reads; after a curve is edited or an
 * input switched on, Activate has to run again. Deactivate drops the tables but keeps curves and
 * switches, so a later Activate can rebuild them.
 */
#include "kelm/stroke/brush_property.h"

#include "kelm/stroke/brush_type.h"

namespace kelm {

namespace {
bool ValidPropertyRow(int row) { return row >= 0 && row < CBrushProperty::kRows; }
}  // namespace

// ---- CBrushProperty ----

CBrushProperty::CBrushProperty() { Clear(); }

void CBrushProperty::ResetRows() {
  for (int i = 0; i < kRows; ++i) Clear(i);
  num = 0;
}

void CBrushProperty::Clear() {
  ResetRows();
  dotSize = 1;
  stampX = stampY = 0;
  scriptBase = false;
  baseX = baseY = -1;
  dither = false;
}

void CBrushProperty::Clear(int row) {
  if (!ValidPropertyRow(row)) return;
  const size_t i = size_t(row);
  label[i] = L"name";
  minimum[i] = 0;
  maximum[i] = 100;
  defaultValue[i] = 50;
  value[i] = 50;
  displayOffset[i] = 0;
  needsRow[i] = -1;
  needsMaterials[i] = false;
}

void CBrushProperty::Init(int row, int lo, int hi, int def) {
  if (!ValidPropertyRow(row)) return;
  const size_t i = size_t(row);
  minimum[i] = lo;
  maximum[i] = hi;
  defaultValue[i] = def;
  value[i] = def;
  displayOffset[i] = 0;
  needsRow[i] = -1;
  needsMaterials[i] = false;
}

void CBrushProperty::Init(int row, const std::wstring& text, int lo, int hi, int def) {
  // Needed although the other Init checks too: its early return would not stop the label write
  // below.
  if (!ValidPropertyRow(row)) return;
  Init(row, lo, hi, def);
  label[size_t(row)] = text;
}

void CBrushProperty::ForceValue() {
  // Covers all rows, not just the first num. If a minimum lies above its maximum, the maximum wins
  // because it is applied last.
  for (int i = 0; i < kRows; ++i) {
    if (value[size_t(i)] < minimum[size_t(i)]) value[size_t(i)] = minimum[size_t(i)];
    if (value[size_t(i)] > maximum[size_t(i)]) value[size_t(i)] = maximum[size_t(i)];
  }
}

bool CBrushProperty::TypeCheck(int row) const {
  return ValidPropertyRow(row) && minimum[size_t(row)] == 0 && maximum[size_t(row)] == 1;
}

bool CBrushProperty::ScriptBaseEnabled(TBrushType type) const {
  return type == BRUSH_PROGRAM && scriptBase;
}

bool CBrushProperty::ScriptBaseSet(TBrushType type) const {
  // One coordinate other than -1 is enough: -1, 5 counts as set.
  return ScriptBaseEnabled(type) && (baseX != -1 || baseY != -1);
}

// ---- CBrushInputControl ----

std::string CBrushInputControl::String(int input) {
  switch (input) {
    case INPUT_PRESSURE: return "pressure";
    case INPUT_SPEED: return "speed";
    case INPUT_ALTITUDE: return "altitude";
    case INPUT_AZIMUTH: return "azimuth";
    default: return std::string();
  }
}

int CBrushInputControl::Source(const std::string& name) {
  for (int i = 0; i < kInputs; ++i) {
    if (name == String(i)) return i;
  }
  // An unknown or empty name ends up as pressure.
  return INPUT_PRESSURE;
}

void CBrushInputControl::Clear() {
  enabled.fill(false);
  for (CInputOutputCurve& c : curve) c.Clear();
}

void CBrushInputControl::Invert() {
  for (CInputOutputCurve& c : curve) c.Invert();
}

void CBrushInputControl::ClearInvert() {
  Clear();
  Invert();
}

void CBrushInputControl::Activate() {
  for (int i = 0; i < kInputs; ++i) {
    if (enabled[size_t(i)]) curve[size_t(i)].GetCurve16(table[size_t(i)]);
  }
}

void CBrushInputControl::Deactivate() {
  // Released, not only emptied: a brush list holds many inactive copies.
  for (std::vector<double>& t : table) std::vector<double>().swap(t);
}

double CBrushInputControl::Value(int input, double v) const {
  if (curve[size_t(input)].IsIdentity()) return v;
  // With v = 1 the index is 65535, the last of kTableSize entries; a larger v would read past the
  // table.
  return table[size_t(input)][size_t(int(v * 65535))] / 65535.0;
}

double CBrushInputControl::Get(double pressure, double speed) const {
  double f = 1.0;
  if (enabled[INPUT_PRESSURE]) {
    // Leaves at once, so speed is ignored in this case. An out-of-range pressure with a built
    // table instead leaves the factor at 1.
    if (!Built(INPUT_PRESSURE)) return pressure;
    if (pressure >= 0 && pressure <= 1) f = Value(INPUT_PRESSURE, pressure);
  }
  if (enabled[INPUT_SPEED] && Built(INPUT_SPEED) && speed >= 0 && speed <= 1) {
    // The factors multiply: with identity curves, pressure 0.5 and speed 0.5 give 0.25.
    f *= Value(INPUT_SPEED, speed);
  }
  return f;
}

}  // namespace kelm
