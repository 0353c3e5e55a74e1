// The kinds of CBrushInfo and the labelled rows each kind sets up. The labels are the texts the
// brush windows show, kept exactly as the brush files and presets of every language expect.
#include "kelm/stroke/brush_info.h"

#include <algorithm>
#include <cstdint>

namespace kelm {

namespace {

// Indexed by the value of TBrushType, so the order must follow the enum. Too many words would not
// compile, but a missing one would leave a null pointer that both lookups below dereference; a
// kind without a word therefore needs an empty entry.
constexpr const char* kTypeWords[kBrushTypeNum] = {
    "pen",        "air",     "wc",     "erase",   "",          "edge",     "edge2",
    "blur",       "finger",  "mix",    "program", "bitmap",    "bitmapwc", "scatter",
    "scatterwc",  "scattermix", "",    "pattern", "roller",    "unified",  ""};

bool ValidRow(int row) { return row >= 0 && row < CBrushProperty::kRows; }

}  // namespace

std::string BrushType2Str(TBrushType type) {
  // The range test has to come before the table access. A kind outside the table, or one without a
  // word, is written as pen.
  if (int(type) < 0 || int(type) >= kBrushTypeNum || *kTypeWords[type] == '\0') return "pen";
  return kTypeWords[type];
}

TBrushType Str2BrushType(const std::string& word) {
  for (int i = 0; i < kBrushTypeNum; ++i) {
    // Entries without a word are skipped, or an empty input would match the first of them. The
    // match is exact, case included.
    if (*kTypeWords[i] != '\0' && word == kTypeWords[i]) return TBrushType(i);
  }
  return BRUSH_PEN;
}

bool CBrushInfo::Begin(TBrushType t, int rows) {
  // Asking for the kind the brush already has changes nothing, and the false tells the setter to
  // leave the rows alone, so edited values survive. On a real change only num is set here: going
  // from SetBitmap's 9 rows to SetBlur's 1 leaves the old contents in rows 1 to 8, out of use
  // because num is 1.
  if (type == t) return false;
  type = t;
  property.num = rows;
  return true;
}

void CBrushInfo::Row(int row, const wchar_t* label, int minimum, int maximum, int def) {
  property.Init(row, label, minimum, maximum, def);
}

// There is no case for BRUSH_LIQUIFY: it leaves the brush as it was, like every value not listed,
// and needs a direct call of SetLiquify.
void CBrushInfo::SetType(TBrushType t) {
  switch (t) {
    case BRUSH_PEN: SetPen(); break;
    case BRUSH_AIR: SetAir(); break;
    case BRUSH_WC: SetWC(); break;
    case BRUSH_ERASE: SetEraser(); break;
    case BRUSH_DOT_AA: SetDot(); break;
    case BRUSH_EDGE: SetEdge(); break;
    case BRUSH_EDGE2: SetEdge2(); break;
    case BRUSH_BLUR: SetBlur(); break;
    case BRUSH_FINGER: SetFinger(); break;
    case BRUSH_MIX: SetMix(); break;
    case BRUSH_PROGRAM: SetProgram(); break;
    case BRUSH_BITMAP: SetBitmap(); break;
    case BRUSH_BITMAP_WC: SetBitmapWC(); break;
    case BRUSH_SCATTER: SetScatter(); break;
    case BRUSH_SCATTER_WC: SetScatterWC(); break;
    case BRUSH_SCATTER_MIX: SetScatterMix(); break;
    case BRUSH_STAMP: SetStamp(); break;
    case BRUSH_PATTERN: SetPattern(); break;
    case BRUSH_ROLLER: SetRoller(); break;
    case BRUSH_UNIFIED: SetUnified(); break;
    default: break;
  }
}

// ---- Row templates ----

void CBrushInfo::SetDefaultPropRot(int a, int b, int c, bool randomOn) {
  Row(a, L"沿って回転", 0, 1, 1);
  Row(b, L"回転角", 0, 100, 50);
  // Stored as 0 to 100 but shown as -50 to 50, so the default 50 reads as 0. The offset must
  // follow Row, because Init puts displayOffset back to 0.
  if (ValidRow(b)) property.displayOffset[size_t(b)] = -50;
  Row(c, L"ランダム回転", 0, 100, randomOn ? 100 : 0);
}

void CBrushInfo::SetDefaultPropJitter(int a, int b, bool jitterOn) {
  Row(a, L"色ジッター", 0, 100, jitterOn ? 40 : 0);
  Row(b, L"色相ジッター", 0, 100, 0);
  // Both jitter rows depend on the row just before a, so a caller must put the foreground colour
  // check box there: SetBitmap passes 5 and gets row 4, SetScatter passes 7 and gets row 6. Init
  // resets needsRow to -1, so this too comes after Row.
  if (ValidRow(a)) property.needsRow[size_t(a)] = a - 1;
  if (ValidRow(b)) property.needsRow[size_t(b)] = a - 1;
}

void CBrushInfo::SetDefaultPropParticle(int a, int b, int c, bool strong) {
  Row(a, L"散布強さ", 1, 100, strong ? 80 : 20);
  Row(b, L"粒子サイズ", 5, 100, strong ? 50 : 30);
  Row(c, L"粒子ランダム", 0, 100, 20);
}

void CBrushInfo::SetDefaultPropWc(int a, int b) {
  Row(a, L"混ざりやすさ", 0, 100, 70);
  Row(b, L"色補充", 0, 100, 30);
}

// ---- Kinds ----

void CBrushInfo::SetPen() { Begin(BRUSH_PEN, 0); }
void CBrushInfo::SetAir() { Begin(BRUSH_AIR, 0); }

void CBrushInfo::SetWC() {
  if (!Begin(BRUSH_WC, 2)) return;
  SetDefaultPropWc(0, 1);
}

void CBrushInfo::SetEraser() {
  if (!Begin(BRUSH_ERASE, 1)) return;
  Row(0, L"貫通消し", 0, 1, 0);
}

void CBrushInfo::SetDot() { Begin(BRUSH_DOT_AA, 0); }

void CBrushInfo::SetEdge() {
  if (!Begin(BRUSH_EDGE, 2)) return;
  Row(0, L"ふち幅 (%)", 5, 80, 25);
  Row(1, L"色の入れ替え", 0, 1, 0);
}

void CBrushInfo::SetEdge2() {
  if (!Begin(BRUSH_EDGE2, 2)) return;
  Row(0, L"ふち幅 (px)", 1, 100, 2);
  Row(1, L"色の入れ替え", 0, 1, 0);
}

void CBrushInfo::SetBlur() {
  if (!Begin(BRUSH_BLUR, 1)) return;
  Row(0, L"ぼかし量", 0, 100, 40);
}

void CBrushInfo::SetFinger() {
  if (!Begin(BRUSH_FINGER, 1)) return;
  Row(0, L"柔らかさ", 0, 100, 50);
}

void CBrushInfo::SetMix() { Begin(BRUSH_MIX, 0); }
void CBrushInfo::SetProgram() { Begin(BRUSH_PROGRAM, 0); }

void CBrushInfo::SetBitmap() {
  if (!Begin(BRUSH_BITMAP, 9)) return;
  Row(0, L"描画間隔", 2, 100, 50);
  SetDefaultPropRot(1, 2, 3, false);
  Row(4, L"前景色の適用", 0, 1, 1);
  SetDefaultPropJitter(5, 6, false);
  Row(7, L"ランダム回転2", 0, 100, 0);
  Row(8, L"ランダム素材", 0, 1, 0);
  property.needsMaterials[8] = true;
}

void CBrushInfo::SetBitmapWC() {
  if (!Begin(BRUSH_BITMAP_WC, 8)) return;
  Row(0, L"描画間隔", 2, 100, 25);
  SetDefaultPropRot(1, 2, 3, false);
  SetDefaultPropWc(4, 5);
  Row(6, L"ランダム回転2", 0, 100, 0);
  Row(7, L"ランダム素材", 0, 1, 0);
  property.needsMaterials[7] = true;
  // Switched on only when the kind really changes; choosing the same kind again returns above and
  // keeps the brush's own switch.
  unified.stroke[0].opacityControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
}

void CBrushInfo::SetScatter() {
  if (!Begin(BRUSH_SCATTER, 9)) return;
  SetDefaultPropParticle(0, 1, 2, false);
  SetDefaultPropRot(3, 4, 5, true);
  Row(6, L"前景色の適用", 0, 1, 1);
  SetDefaultPropJitter(7, 8, true);
  unified.stroke[0].opacityControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
}

void CBrushInfo::SetScatterWC() {
  if (!Begin(BRUSH_SCATTER_WC, 8)) return;
  SetDefaultPropParticle(0, 1, 2, true);
  SetDefaultPropRot(3, 4, 5, true);
  SetDefaultPropWc(6, 7);
  unified.stroke[0].opacityControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
}

void CBrushInfo::SetScatterMix() {
  if (!Begin(BRUSH_SCATTER_MIX, 6)) return;
  SetDefaultPropParticle(0, 1, 2, true);
  SetDefaultPropRot(3, 4, 5, true);
  unified.stroke[0].opacityControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
}

void CBrushInfo::SetStamp() { Begin(BRUSH_STAMP, 0); }

void CBrushInfo::SetPattern() {
  if (!Begin(BRUSH_PATTERN, 2)) return;
  Row(0, L"前景色の適用", 0, 1, 0);
  Row(1, L"トーン化する", 0, 1, 0);
}

void CBrushInfo::SetRoller() {
  if (!Begin(BRUSH_ROLLER, 6)) return;
  Row(0, L"前景色の適用", 0, 1, 1);
  // The two hue rows get no needsRow, unlike those from SetDefaultPropJitter, so they do not
  // depend on row 0.
  Row(1, L"色相", 0, 100, 0);
  Row(2, L"色相ジッター", 0, 100, 0);
  Row(3, L"一巡だけ描画", 0, 1, 0);
  Row(4, L"繰り返し描画", 0, 1, 1);
  Row(5, L"ランダム描画", 0, 1, 0);
  property.needsMaterials[4] = true;
  property.needsMaterials[5] = true;
}

void CBrushInfo::SetUnified() {
  if (!Begin(BRUSH_UNIFIED, 0)) return;
  for (CBrushUnifiedStroke& s : unified.stroke) s.SetTextureEnabled(false);
}

void CBrushInfo::SetLiquify() {
  if (!Begin(BRUSH_LIQUIFY, 0)) return;
  liquifyClearsLayerCopy = false;
  property.liquifyMode = 0;
  property.liquifyStrength = 10;
}

// ---- Old property layouts ----

namespace {

// Rows 0..N-1 take the given values; the rows after them keep theirs.
template <size_t N>
void Rewrite(CBrushProperty* p, const int (&rows)[N]) {
  // N is deduced from the braced list and must not exceed CBrushProperty::kRows.
  for (size_t i = 0; i < N; ++i) p->value[i] = rows[i];
}

// An old check box (0 or 1) as a percentage; values read from a file saturate instead of
// overflowing.
int Hundred(int v) { return int(std::clamp<int64_t>(int64_t(v) * 100, INT32_MIN, INT32_MAX)); }

}  // namespace

// Inserts an angle row of 50 and turns the random rotation check box into a percentage, which
// gives the layout of SetBitmap. Old values 50, 1, 1, 1, 40, 0 become 50, 1, 50, 100, 1, 40, 0.
// Convert a brush once only: a second pass would take the inserted 50 for the check box and store
// 5000.
void ConvertBrushPropBitmap(CBrushProperty* p) {
  if (p == nullptr) return;
  const auto old = p->value;
  Rewrite(p, {old[0], old[1], 50, Hundred(old[2]), old[3], old[4], old[5]});
}

// The same insertion for the layout of SetBitmapWC: old rows 3 and 4 move to 4 and 5.
void ConvertBrushPropBitmapWc(CBrushProperty* p) {
  if (p == nullptr) return;
  const auto old = p->value;
  Rewrite(p, {old[0], old[1], 50, Hundred(old[2]), old[3], old[4]});
}

// Two rows are inserted here, rotation along the stroke switched off (0) and angle 50. Old row 3
// becomes the percentage in row 5, and old rows 4 to 6 land in 6 to 8.
void ConvertBrushPropScatter(CBrushProperty* p) {
  if (p == nullptr) return;
  const auto old = p->value;
  Rewrite(p, {old[0], old[1], old[2], 0, 50, Hundred(old[3]), old[4], old[5], old[6]});
}

// As for scatter, but old rows 4 and 5 land in the two rows of SetDefaultPropWc, 6 and 7.
void ConvertBrushPropScatterWc(CBrushProperty* p) {
  if (p == nullptr) return;
  const auto old = p->value;
  Rewrite(p, {old[0], old[1], old[2], 0, 50, Hundred(old[3]), old[4], old[5]});
}

}  // namespace kelm
