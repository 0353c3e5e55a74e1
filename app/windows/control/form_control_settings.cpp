// The tool options window's section of config.xml: its place, its shown flag and 39 options,
// read once at creation (after the lists are complete) and written at the frame's close.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/windows/form_align.h"
#include "app/windows/control/form_control.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/base/config_file.h"

namespace {

// Moves the window's options between its controls and the configuration, and finds the resolution
// for the line width. One table ties each key to a control through a member pointer, so ReadConfig
// and SaveConfig can loop instead of naming controls; a second list sets the order of reading. A
// key has to stand in both: one missing from the list is saved but not restored, and one missing
// from the table is skipped when read. Where the configuration has no value, the control keeps the
// one it has.
constexpr const char* kControlSection = "ControlWindow";

enum TOptionKind { kCheck, kList, kUpDown };

// kind tells which of the three member pointers is set; the others are null. The line width is the
// exception, an up-down entry with no pointer at all, and both loops recognise it by that null
// upDown.
struct TOptionKey {
  const char* key;
  TOptionKind kind;
  QCheckBox* TFormControl::*check;
  QComboBox* TFormControl::*list;
  shim::TUpDown* TFormControl::*upDown;
};

constexpr TOptionKey CheckKey(const char* key, QCheckBox* TFormControl::*c) { return {key, kCheck, c, nullptr, nullptr}; }
constexpr TOptionKey ListKey(const char* key, QComboBox* TFormControl::*l) { return {key, kList, nullptr, l, nullptr}; }
constexpr TOptionKey UpDownKey(const char* key, shim::TUpDown* TFormControl::*u) {
  return {key, kUpDown, nullptr, nullptr, u};
}

// The keys after "Visible", in the order of writing; "FillWidth" is the line width member.
constexpr const char* kFillWidthKey = "FillWidth";
const TOptionKey kWriteOrder[] = {
    CheckKey("BrushAA", &TFormControl::CheckBoxBrushAA),
    CheckKey("BrushBezier", &TFormControl::CheckBoxBrushBezier),
    UpDownKey("BrushDot", &TFormControl::UpDownDot),
    ListKey("BrushStamp", &TFormControl::ComboBoxStampType),
    ListKey("BrushStampMode", &TFormControl::ComboBoxStampMode),
    ListKey("BrushBuffer", &TFormControl::ComboBoxBrushBuffer),
    CheckKey("MoveActive2", &TFormControl::CheckBoxMoveActive),
    CheckKey("MoveUndo", &TFormControl::CheckBoxMoveUndo),
    CheckKey("FillAA", &TFormControl::CheckBoxFillAA),
    {kFillWidthKey, kUpDown, nullptr, nullptr, nullptr},
    CheckKey("FillOddEven", &TFormControl::CheckBoxFillOddEven),
    UpDownKey("FillBucketExtend", &TFormControl::UpDownBucketExtend),
    ListKey("FillBucketType", &TFormControl::ComboBoxBucketType),
    CheckKey("FillBucketAA", &TFormControl::CheckBoxBucketAA),
    CheckKey("FillBucketProtect", &TFormControl::CheckBoxBucketProtect),
    CheckKey("FillBucketLeak", &TFormControl::CheckBoxBucketLeak),
    ListKey("FillBucketLeakIndex", &TFormControl::ComboBoxBucketLeak),
    CheckKey("FillLassoLeak", &TFormControl::CheckBoxLassoLeak),
    ListKey("FillLassoLeakIndex", &TFormControl::ComboBoxLassoLeak),
    CheckKey("SelectAA", &TFormControl::CheckBoxSelectAA),
    CheckKey("SelectOddEven", &TFormControl::CheckBoxSelectOddEven),
    UpDownKey("SelectWandExtend", &TFormControl::UpDownWandExtend),
    ListKey("SelectWandType", &TFormControl::ComboBoxWandType),
    CheckKey("SelectPenAA", &TFormControl::CheckBoxSelectPenAA),
    CheckKey("SelectWandRef", &TFormControl::CheckBoxWandRef),
    CheckKey("SelectWandAA", &TFormControl::CheckBoxWandAA),
    CheckKey("SelectWandLeak", &TFormControl::CheckBoxWandLeak),
    ListKey("SelectWandLeakIndex", &TFormControl::ComboBoxWandLeak),
    ListKey("GradColor", &TFormControl::ComboBoxGradColor),
    ListKey("GradType", &TFormControl::ComboBoxGradType),
    ListKey("GradSpread", &TFormControl::ComboBoxGradSpread),
    CheckKey("SpoitIgnoreColor", &TFormControl::CheckBoxSpoitIgnore),
    CheckKey("SpoitIgnoreDraft", &TFormControl::CheckBoxSpoitDraft),
    CheckKey("SpoitTrans", &TFormControl::CheckBoxSpoitTrans),
    UpDownKey("DivideValueX", &TFormControl::UpDownDivWidth),
    UpDownKey("DivideValueY", &TFormControl::UpDownDivHeight),
    ListKey("DivideUnitX", &TFormControl::ComboBoxDivWidthUnit),
    ListKey("DivideUnitY", &TFormControl::ComboBoxDivHeightUnit),
    CheckKey("TextAA", &TFormControl::CheckBoxTextAA),
};

// The order of reading, by key.
constexpr const char* kReadOrder[] = {
    "FillAA",           "FillBucketExtend", "FillBucketType",      "FillBucketAA",   "FillBucketProtect",
    "FillBucketLeak",   "FillBucketLeakIndex", "FillWidth",        "FillOddEven",    "FillLassoLeak",
    "FillLassoLeakIndex", "SelectAA",       "SelectOddEven",       "SelectWandType", "SelectWandExtend",
    "SelectWandRef",    "SelectWandAA",     "SelectWandLeak",      "SelectWandLeakIndex", "SelectPenAA",
    "GradColor",        "GradType",         "GradSpread",          "BrushAA",        "BrushBezier",
    "BrushDot",         "BrushStamp",       "BrushStampMode",      "BrushBuffer",    "MoveActive2",
    "MoveUndo",         "SpoitIgnoreColor", "SpoitIgnoreDraft",    "SpoitTrans",     "DivideValueX",
    "DivideValueY",     "DivideUnitX",      "DivideUnitY",         "TextAA"};

// Compares the characters, not the addresses, since the key comes from a different literal than
// the table's. The result points into the table, or is null for an unknown key.
const TOptionKey* FindKey(const char* key) {
  for (const TOptionKey& k : kWriteOrder) {
    if (std::string(k.key) == key) return &k;
  }
  return nullptr;
}

}  // namespace

// The active document's resolution, passed along whenever the line width is worked out. A missing
// link anywhere between the frame and the engine ends in null, and 600 is used instead.
int TFormControl::FillWidthDpi() {
  TMDIChild* w = MainForm != nullptr ? MainForm->ACI() : nullptr;
  kelm::CorvanCanvas* canvas = w != nullptr ? w->ac : nullptr;
  const kelm::CDizovEngine* engine = canvas != nullptr ? canvas->Core() : nullptr;
  return engine != nullptr ? engine->Dpi() : 600;
}

// Runs the same step as a key released in the width edit, with the resolution of the document
// active now.
void TFormControl::SetFillWidth() { FillWidth.OnWidthKeyUp(FillWidthDpi()); }

// Puts the window directly under FormAlign and keeps its own size: with that one at top 100 and 40
// high, this one starts at 140. Without FormAlign it is shown where it stands.
void TFormControl::InitWindowPos() {
  if (FormAlign != nullptr) SetBounds(FormAlign->Left(), FormAlign->Top() + FormAlign->Height(), Width(), Height());
  ShowPlaced();
}

void TFormControl::ReadConfig() {
  LoadPlace(kControlSection, false);
  const kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  for (const char* name : kReadOrder) {
    const TOptionKey* k = FindKey(name);
    if (k == nullptr) continue;
    if (k->kind == kCheck) {
      bool on = false;
      // The value is used only when the call reports one, so a missing key leaves the box as it
      // was.
      if (kelm::ConfigGetBool(*config, kControlSection, name, on)) (this->*(k->check))->setChecked(on);
      continue;
    }
    int32_t v = 0;
    if (!kelm::ConfigGetNum(*config, kControlSection, name, v)) continue;
    // A buffer value out of range goes to the nearest end, 57 to 40 and -3 to 0, where the other
    // lists would drop it. The clamped index must still pass the count test below.
    if (k->list == &TFormControl::ComboBoxBrushBuffer) v = std::clamp(v, 0, 40);
    if (k->kind == kList) {
      // An index the list does not hold keeps the creation selection, so it never reaches the
      // editing state.
      QComboBox* box = this->*(k->list);
      if (v >= 0 && v < box->count()) box->setCurrentIndex(v);
    } else if (k->upDown != nullptr) {
      (this->*(k->upDown))->SetPosition(v);
    } else {
      // The line width, written in pixels while the unit is still "pixel".
      EditFillWidth->setText(QString::number(v));
      // setText does not count as typing, so the width member has to be told of the restored
      // number here.
      FillWidth.OnWidthKeyUp(FillWidthDpi());
    }
  }
}

void TFormControl::SaveConfig() {
  SavePlace(kControlSection, false);
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  for (const TOptionKey& k : kWriteOrder) {
    if (k.kind == kCheck) {
      kelm::ConfigSetBool(*config, kControlSection, k.key, (this->*(k.check))->isChecked());
    } else if (k.kind == kList) {
      // A list with nothing selected is written as -1. ReadConfig ignores that index, except for
      // the brush buffer, where the clamp turns it into 0.
      kelm::ConfigSetNum(*config, kControlSection, k.key, (this->*(k.list))->currentIndex());
    } else if (k.upDown != nullptr) {
      kelm::ConfigSetNum(*config, kControlSection, k.key, (this->*(k.upDown))->Position());
    } else {
      // Cut toward zero; a typed width beyond the key's range is written at its end.
      const double width = std::clamp(FillWidth.Width(), double(INT32_MIN), double(INT32_MAX));
      kelm::ConfigSetNum(*config, kControlSection, k.key, int32_t(width));
    }
  }
}
