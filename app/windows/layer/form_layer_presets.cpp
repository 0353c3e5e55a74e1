// The layers window's eight custom layer presets: stored from the active layer, kept in the
// "LayerWindow" section of config.xml, listed in the Layer menu and the button's menu, and added
// as ordinary layers with one undo step.
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "app/windows/layer/form_layer.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/config_file.h"

namespace {

constexpr const char* kPresetSection = "LayerWindow";

// The preset blend list's modes by index; linear dodge, linear burn, hard mix and the second add
// kernel have no place in it.
constexpr std::array<int, 21> kPresetModes = {1, 2, 3, 6, 8, 9, 0, 10, 11, 12, 14, 15, 18, 19, 20, 21, 22, 23, 7, 13, 5};

// Slots are numbered from 0 in the file, so slot 3 of "CustomLayerType" is stored under
// "CustomLayerType3".
std::string PresetKey(const char* base, int slot) { return std::string(base) + std::to_string(slot); }

}  // namespace

// Looks a mode up by linear search, so mode 0 gives index 6. A mode outside the list gives 0, the
// same answer as mode 1; a caller that must tell the two apart has to test for mode 1 itself.
int TFormLayer::PresetBlendIndex(kelm::TBlendMode mode) {
  for (size_t i = 0; i < kPresetModes.size(); ++i) {
    if (kPresetModes[i] == int(mode)) return int(i);
  }
  return 0;
}

// The reverse lookup: index 2 gives mode 3, and an index below 0 or above 20 falls back to normal
// instead of reading past the table.
kelm::TBlendMode TFormLayer::PresetBlendMode(int index) {
  return index >= 0 && index < int(kPresetModes.size()) ? kelm::TBlendMode(kPresetModes[size_t(index)]) : kelm::BLEND_NORMAL;
}

// Each key is read by itself, so a numeric key that is not found leaves its field as it stood. The
// shared v is used only when the read succeeds, which keeps one key's number from leaking into the
// next field.
void TFormLayer::LoadCustomLayers(const kelm::CConfigFile& config) {
  for (int i = 0; i < 8; ++i) {
    TCustomLayerPreset& p = CustomLayers[size_t(i)];
    int32_t v = 0;
    // Numbers read into 8-bit fields keep their low 8 bits.
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerType", i), v)) p.kind = uint8_t(v);
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerMode", i), v)) p.blend = uint8_t(v);
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerAlpha", i), v)) p.alpha = uint8_t(v);
    // The file holds no alpha for the colour, so it is made opaque here.
    p.color.a = 255;
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerColorR", i), v)) p.color.r = uint8_t(v);
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerColorG", i), v)) p.color.g = uint8_t(v);
    if (kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerColorB", i), v)) p.color.b = uint8_t(v);
    kelm::ConfigGetBool(config, kPresetSection, PresetKey("CustomLayerDraft", i), p.draft);
    kelm::ConfigGetBool(config, kPresetSection, PresetKey("CustomLayerHalftoneEnabled", i), p.halftone);
    kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerHalftoneLine", i), p.halftoneLine);
    kelm::ConfigGetNum(config, kPresetSection, PresetKey("CustomLayerMask", i), p.mask);
    kelm::ConfigGetStrN(config, kPresetSection, PresetKey("CustomLayerName", i), p.name);
  }
}

void TFormLayer::SaveCustomLayers(kelm::CConfigFile& config) const {
  for (int i = 0; i < 8; ++i) {
    const TCustomLayerPreset& p = CustomLayers[size_t(i)];
    // An empty name marks an unused slot. None of its keys are written, so this call leaves
    // whatever the config already holds for that slot.
    if (p.name.empty()) continue;
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerType", i), p.kind);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerMode", i), p.blend);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerAlpha", i), p.alpha);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerColorR", i), p.color.r);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerColorG", i), p.color.g);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerColorB", i), p.color.b);
    kelm::ConfigSetBool(config, kPresetSection, PresetKey("CustomLayerDraft", i), p.draft);
    kelm::ConfigSetBool(config, kPresetSection, PresetKey("CustomLayerHalftoneEnabled", i), p.halftone);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerHalftoneLine", i), p.halftoneLine);
    kelm::ConfigSetNum(config, kPresetSection, PresetKey("CustomLayerMask", i), p.mask);
    kelm::ConfigSetStrN(config, kPresetSection, PresetKey("CustomLayerName", i), p.name);
  }
}

// Serves any set of eight menu items, and null entries are skipped. Unused slots count from 0 and
// are greyed ("Undefined0"), while named ones count from 1 with the digit as accelerator, so slot
// 0 named "Ink" reads "1 Ink".
void TFormLayer::SetCustomCaptions(const std::array<QAction*, 8>& items) const {
  for (int i = 0; i < 8; ++i) {
    const std::wstring& name = CustomLayers[size_t(i)].name;
    QAction* item = items[size_t(i)];
    if (item == nullptr) continue;
    if (name.empty()) {
      item->setText(QStringLiteral("Undefined") + QString::number(i));
    } else {
      item->setText(QStringLiteral("&") + QString::number(i + 1) + QStringLiteral(" ") + QString::fromStdWString(name));
    }
    item->setEnabled(!name.empty());
  }
}

void TFormLayer::SpeedButtonAddCustomClick() {
  if (MainForm == nullptr || MainForm->EventThreadProcessing()) return;
  // A floating move is ended before the view is examined, so the transform test below sees the
  // state that remains after it.
  MainForm->EndFloatingLayerMove();
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::CDizovView* view = w->ac->View();
  if (view != nullptr && view->Floating() != nullptr && view->Floating()->TransformMode()) return;
  // Captions are refreshed on each click because the presets may have changed since the menu was
  // last shown.
  SetCustomCaptions(CustomItems);
  if (ShowPopups) PopupMenuCustom->popup(QCursor::pos());
}

void TFormLayer::AddCustomLayer(int slot) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (slot < 0 || slot > 7 || w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const TCustomLayerPreset& p = CustomLayers[size_t(slot)];
  // Taken before the layer is added, because the undo step needs both the earlier active index and
  // the one after the add.
  const int before = e->ActiveIndex();
  int index = -1;
  kelm::CDizovLayer* layer = nullptr;
  switch (p.kind) {
    case 0: layer = e->AddLayer1(&index, true, false); break;
    case 1: layer = e->AddLayer8(&index, true, false, 0); break;
    case 2: layer = e->AddLayer32(&index, true, false); break;
    case 3: layer = e->AddLayerVector(&index, true, false); break;
    case 4: layer = e->AddLayerFolder(&index, true, false); break;
    // The kind comes from the config as a byte, so it can be above 4. No layer is added then and
    // no undo step is pushed; only the window updates at the end still run.
    default: break;
  }
  if (layer != nullptr) {
    w->ac->Event()->Undo()->PushUndoLayerAdd(e->ActiveIndex(), before, "Layer Add");
    // Index 0, and a stored index past the end of the table, leave the new layer in the mode it
    // was created with.
    if (p.blend != 0 && p.blend < kPresetModes.size()) layer->SetMode(PresetBlendMode(p.blend));
    layer->SetName(p.name);
    layer->SetAlpha(p.alpha);
    layer->SetDraft(p.draft);
    // 1 turns masking on with the type left alone, 2 also sets masking type 1, and any other value
    // leaves masking untouched.
    if (p.mask == 1 || p.mask == 2) {
      layer->SetMasking(true);
      if (p.mask == 2) layer->SetMaskingType(1);
    }
    // Colour applies to 1bpp and 8bpp layers only. The preset keeps just an on/off flag and a line
    // count for halftone, so the dot shape is always the circle, whatever type the source layer
    // used.
    if (p.kind == 0 || p.kind == 1) layer->SetColor(p.color);
    if (p.kind == 1 && p.halftone) layer->SetHalftone(kelm::HALFTONE_CIRCLE, p.halftoneLine, true);
  }
  MainForm->FormUpdate(0x800 | 0x200 | 0x80 | 0x20);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

void TFormLayer::LayerAddCustomCurrentItemClick() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  if (layer == nullptr) return;
  TFormCustomLayer* f = FormCustomLayer;
  f->EditName->setText(QString::fromStdWString(layer->Name()));
  f->ComboBox->clear();
  int chosen = -1;
  for (int i = 0; i < 8; ++i) {
    const std::wstring& name = CustomLayers[size_t(i)].name;
    f->ComboBox->addItem(name.empty() ? QStringLiteral("Undefined") + QString::number(i) : QString::fromStdWString(name));
    // Remembers the first unused slot: with slots 0 and 1 named and 2 empty, the list opens on 2.
    // When all eight are named it opens on slot 0, and OK then replaces that preset.
    if (name.empty() && chosen < 0) chosen = i;
  }
  f->ComboBox->setCurrentIndex(chosen < 0 ? 0 : chosen);
  const char* kind = layer->Is1Bpp() ? "1bpp " : layer->Is8Bpp() ? "8bpp " : layer->Is32Bpp() ? "32bpp "
                     : layer->IsVector() ? "Vector " : layer->IsFolder() ? "Folder " : "";
  const int mode = int(layer->Mode());
  // Modes outside the preset list (linear dodge, linear burn, hard mix, the second add) show
  // empty brackets.
  const bool listed = mode == 1 || mode == 0 || PresetBlendIndex(layer->Mode()) != 0;
  const QString blend = !listed ? QString()
                        : mode == 0 ? QString::fromStdWString(kelm::S(kelm::TDizovString(112)))
                                    : QString::fromStdWString(kelm::S(layer->Mode()));
  f->StatusBar->setText(QString::fromLatin1(kind) + Per(layer->Alpha()) + QStringLiteral(" [") + blend +
                        QStringLiteral("] ..."));
  f->UpdateOk();
  // An empty name is refused because it would make the stored slot count as unused.
  if (f->Run() != shim::mrOk || f->EditName->text().isEmpty()) return;
  const int slot = f->ComboBox->currentIndex();
  if (slot < 0 || slot > 7) return;
  // Starts from a fresh preset, so the halftone fields keep their defaults unless the layer is
  // 8bpp.
  TCustomLayerPreset p;
  p.name = f->EditName->text().toStdWString();
  p.kind = layer->IsFolder() ? 4 : layer->IsVector() ? 3 : layer->Is32Bpp() ? 2 : layer->Is8Bpp() ? 1 : 0;
  // A mode outside the list is stored as 0, which AddCustomLayer treats as "do not set a mode".
  p.blend = uint8_t(PresetBlendIndex(layer->Mode()));
  p.alpha = layer->Alpha();
  p.draft = layer->Draft();
  p.color = layer->Color();
  // Packs masking into the 0, 1, 2 code that AddCustomLayer unpacks.
  p.mask = !layer->Masking() ? 0 : layer->MaskingType() == 1 ? 2 : 1;
  if (layer->Is8Bpp()) {
    p.halftone = layer->HalftoneType() != kelm::HALFTONE_NONE;
    p.halftoneLine = layer->HalftoneLine();
  }
  // Replaces the slot in memory only; SaveCustomLayers is what puts it into the config.
  CustomLayers[size_t(slot)] = p;
}
