// The layers window's top panel: opacity slider, label and menu, blend list and the three flags
// of the active layer, each change one undoable layer command.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"
#include "platform/surface_widget.h"

namespace {

// The modes of the blend list's layer positions; modes 0 (pass-through, folders only), 4 and 16
// have none. Their names are messages 113 onward, pass-through's 112.
constexpr std::array<kelm::TBlendMode, 22> kLayerBlendModes = {
    kelm::TBlendMode(1),  kelm::TBlendMode(2),  kelm::TBlendMode(3),  kelm::TBlendMode(5),  kelm::TBlendMode(6),
    kelm::TBlendMode(7),  kelm::TBlendMode(8),  kelm::TBlendMode(9),  kelm::TBlendMode(10), kelm::TBlendMode(11),
    kelm::TBlendMode(12), kelm::TBlendMode(13), kelm::TBlendMode(14), kelm::TBlendMode(15), kelm::TBlendMode(17),
    kelm::TBlendMode(18), kelm::TBlendMode(19), kelm::TBlendMode(20), kelm::TBlendMode(21), kelm::TBlendMode(22),
    kelm::TBlendMode(23), kelm::TBlendMode(24)};
// The name of table position i is message 113 + i, so the 22 entries use messages 113 to 134.
// Reordering the table without the messages would put wrong names on the modes.
constexpr int kBlendThroughText = 112;

QString LayerMessage(int id) { return QString::fromStdWString(kelm::S(kelm::TDizovString(id))); }

TMDIChild* ControlsActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// Null when the main form, the active document or its canvas is missing, so callers need a single
// test.
kelm::CDizovEvent* ControlsEvent() {
  TMDIChild* w = ControlsActive();
  return w != nullptr && w->ac != nullptr ? w->ac->Event() : nullptr;
}

}  // namespace

// Turns a layer's mode into its position in the list SetBlendCombo builds. A folder's list starts
// with pass-through, which shifts the rest by one: mode 5 sits at table position 3, giving 3 for a
// layer and 4 for a folder. A mode absent from the table gives the first table entry.
int TFormLayer::BlendMode2Index(const kelm::CDizovLayer* layer) {
  const bool folder = layer->IsFolder();
  if (folder && layer->Mode() == kelm::BLEND_THROUGH) return 0;
  int pos = 0;
  for (size_t i = 0; i < kLayerBlendModes.size(); ++i) {
    if (kLayerBlendModes[i] == layer->Mode()) pos = int(i);
  }
  return pos + (folder ? 1 : 0);
}

// The inverse of BlendMode2Index: index 4 of a folder becomes 3 and yields mode 5. An index of -1,
// which a combo box reports when nothing is chosen, and any index past the end yield the normal
// mode.
kelm::TBlendMode TFormLayer::Index2BlendMode(int index, bool folder) {
  if (folder) {
    if (index == 0) return kelm::BLEND_THROUGH;
    --index;
  }
  if (index < 0 || index >= int(kLayerBlendModes.size())) return kelm::BLEND_NORMAL;
  return kLayerBlendModes[size_t(index)];
}

void TFormLayer::SetBlendCombo(QComboBox* combo, const kelm::CDizovLayer* layer) {
  // Rebuilt from scratch because folders have one item more than other layers. The item order must
  // match what BlendMode2Index and Index2BlendMode assume.
  combo->clear();
  if (layer->IsFolder()) combo->addItem(LayerMessage(kBlendThroughText));
  for (size_t i = 0; i < kLayerBlendModes.size(); ++i) combo->addItem(LayerMessage(kBlendThroughText + 1 + int(i)));
  combo->setCurrentIndex(BlendMode2Index(layer));
}

QString TFormLayer::Per(int alpha) { return QString::number(kelm::ToAlpha100(alpha)) + QStringLiteral("%"); }

// Values out of range are clamped, not refused: "150" gives 100 and "-5" gives 0, while "40%" and
// an empty text fail. On failure *percent is left untouched.
bool TFormLayer::ParsePercent(const QString& text, int* percent) {
  // Whole numbers only, as the user typed them (surrounding blanks aside); no exception and no
  // message for anything else: the caller then changes nothing.
  const std::string s = text.trimmed().toStdString();
  int v = 0;
  const char* begin = s.data();
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
  // A lone "+" leaves nothing to convert and fails.
  if (!s.empty() && s[0] == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
  // Past int's range the conversion fails as well.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
  *percent = std::clamp(v, 0, 100);
  return true;
}

// Brings the whole panel in line with the active layer, or into its empty state without one. It
// reads everything afresh, so it can be called after any command, whatever that command changed.
void TFormLayer::UpdateControl() {
  RecordStubCall("TFormLayer::UpdateControl");
  TMDIChild* w = MainForm != nullptr ? MainForm->ACI() : nullptr;
  QToolButton* adders[6] = {SpeedButtonAdd1,   SpeedButtonAdd8,      SpeedButtonAdd32,
                            SpeedButtonAddVector, SpeedButtonAddCustom, SpeedButtonAddFolder};
  kelm::CDizovEngine* e = w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr;
  const kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer != nullptr) {
    const bool edit = !w->EditDisabled();
    // The blend list works on a single layer only; with several selected it still shows the active
    // layer's mode but is disabled.
    const bool blend = e->SelectedCount() == 1 && edit;
    if (ComboBoxBlend->isEnabled() != blend) ComboBoxBlend->setEnabled(blend);
    SetBlendCombo(ComboBoxBlend, layer);
    AlphaBar.SetPos(0, layer->Alpha());
    LabelAlphaValue->setVisible(true);
    LabelAlphaValue->setText(Per(layer->Alpha()));
    const bool argb = layer->TypeARGB();
    CheckBoxProtect->setEnabled(argb && edit);
    // Both the tick and its availability need an ARGB layer, so a protect flag set on any other
    // kind is not shown.
    CheckBoxProtect->setChecked(argb && layer->ProtectAlpha());
    CheckBoxClipping->setEnabled(edit && e->CanClippingLayer(e->ActiveIndex()));
    CheckBoxClipping->setChecked(layer->Clipping());
    CheckBoxLock->setEnabled(edit);
    CheckBoxLock->setChecked(layer->Locked());
    // The add and remove buttons follow the engine's own rules, not the edit flag used for the
    // boxes above.
    for (QToolButton* b : adders) b->setEnabled(e->CanAddLayer());
    SpeedButtonRemove->setEnabled(e->CanRemoveLayer());
  } else {
    ComboBoxBlend->clear();
    ComboBoxBlend->setEnabled(false);
    // Without a layer the slider rests at full opacity and its label is hidden.
    AlphaBar.SetPos(0, 255);
    LabelAlphaValue->setVisible(false);
    LabelAlphaValue->setText(QStringLiteral("255"));
    for (QCheckBox* box : {CheckBoxProtect, CheckBoxLock, CheckBoxClipping}) {
      box->setEnabled(false);
      box->setChecked(false);
    }
    for (QToolButton* b : adders) b->setEnabled(false);
    SpeedButtonRemove->setEnabled(false);
  }
  // Reached from both branches: the bar redraws itself at the current interface scale first, then
  // the widget is given the result to show.
  AlphaBar.UpdateView(kelm::CDizov::UIMag());
  PaintBoxAlpha->SetSurface(&AlphaBar);
  PaintBoxAlpha->update();
}

// Takes opacity on the 0 to 255 scale, not in percent; menu values are converted by the caller.
// The command runs first, so that the redraws and the undo window after it see the new opacity.
void TFormLayer::SetLayerAlpha(int alpha) {
  TMDIChild* w = ControlsActive();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::command::EventLayerAlpha(w->ac->Event(), alpha);
  w->UpdateViewDirty();
  w->ac->Core()->Edit();
  Redraw();
  if (FormNavi != nullptr) FormNavi->FormResize(this);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  kelm::EndWaitCursor(cursor);
}

void TFormLayer::PaintBoxAlphaMouseDown(int x, int y) {
  if (ControlsActive() == nullptr) return;
  AlphaBar.OnMouseDown(x, y);
  // Running the move handler at once makes the slider and label answer a plain click, without
  // waiting for the mouse to move.
  PaintBoxAlphaMouseMove(x, y);
}

void TFormLayer::PaintBoxAlphaMouseMove(int x, int y) {
  // Passed on even when no drag is under way; only a drag goes on to redraw the bar and rewrite
  // the label.
  AlphaBar.OnMouseMove(x, y);
  if (!AlphaBar.Dragging()) return;
  // The layer keeps its opacity until the release.
  AlphaBar.UpdateView(kelm::CDizov::UIMag());
  PaintBoxAlpha->SetSurface(&AlphaBar);
  PaintBoxAlpha->update();
  LabelAlphaValue->setText(Per(int(AlphaBar.Pos(0))));
}

void TFormLayer::PaintBoxAlphaMouseUp(int x, int y) {
  // Dragging and the position are read before OnMouseUp is told of the release. Committing only
  // here makes a whole drag one opacity command instead of one for each mouse move.
  if (ControlsActive() != nullptr && AlphaBar.Dragging()) SetLayerAlpha(int(AlphaBar.Pos(0)));
  AlphaBar.OnMouseUp(x, y);
  AlphaBar.UpdateView(kelm::CDizov::UIMag());
  PaintBoxAlpha->SetSurface(&AlphaBar);
  PaintBoxAlpha->update();
}

void TFormLayer::ShowOpacityMenu() {
  const int custom = MainForm != nullptr ? MainForm->MainConfig.layerCustomAlpha : 66;
  // The two custom entries are relabelled each time the menu opens, since the stored percentage
  // and the language can differ from the last time. With ShowPopups off, the labels are still set
  // but no menu appears.
  OpacityItems[10]->setText(QString::number(custom) + QStringLiteral(" %"));
  OpacityItems[11]->setText(kelm::SLocale() == kelm::SLOCALE_ENGLISH ? QStringLiteral("&Custom...")
                                                                     : QStringLiteral("カスタム(&C)..."));
  if (ShowPopups) PopupMenuOpacity->popup(QCursor::pos());
}

void TFormLayer::OpacityItemClick(int item) {
  if (MainForm == nullptr) return;
  // A reference into the main configuration, so the assignment further down changes the stored
  // percentage itself.
  int& custom = MainForm->MainConfig.layerCustomAlpha;
  if (item < 10) {
    // Items 0 to 9 stand for 10 to 100 percent: item 4 gives (4 + 1) * 10 = 50, which is then
    // converted to the 255 scale.
    SetLayerAlpha(kelm::ToAlpha255((item + 1) * 10));
  } else if (item == 10) {
    SetLayerAlpha(kelm::ToAlpha255(custom));
  } else {
    FormLayerOpacity->EditOpacity->setText(QString::number(custom));
    if (FormLayerOpacity->ShowModal() != shim::mrOk) return;
    int percent = 0;
    // Cancel and unreadable text both return before the stored percentage or the layer is touched.
    if (!ParsePercent(FormLayerOpacity->EditOpacity->text(), &percent)) return;
    // Stores the clamped number: typing "150" keeps 100, which the menu's custom entry then shows.
    custom = percent;
    SetLayerAlpha(kelm::ToAlpha255(percent));
  }
  UpdateControl();
}

void TFormLayer::ComboBoxBlendSelect() {
  TMDIChild* w = ControlsActive();
  if (w == nullptr || w->ac == nullptr) return;
  const kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  if (layer == nullptr) return;
  // Whether the layer is a folder must be passed along, as the same list index means a different
  // mode for a folder.
  kelm::command::EventLayerBlend(w->ac->Event(), Index2BlendMode(ComboBoxBlend->currentIndex(), layer->IsFolder()));
  MainForm->FormUpdate(0x100 | 0x20 | 0x1);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

// The flag boxes act once their tick has toggled: the command toggles the flag of the active or
// selected layers, and the refresh sets the tick from the active layer again.
void TFormLayer::FlagCommand(void (*command)(kelm::CDizovEventBase*), bool updateFrame) {
  if (MainForm == nullptr) return;
  // Floating content is ended before the event is looked up and the command runs, so the flag
  // change applies to the settled document.
  MainForm->EndFloating();
  if (ControlsEvent() == nullptr) return;
  command(ControlsEvent());
  if (updateFrame) {
    MainForm->FormUpdate(0x100 | 0x20 | 0x1);
  } else {
    UpdateControl();
    Redraw();
  }
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

void TFormLayer::CheckBoxProtectMouseUp() { FlagCommand(&kelm::command::EventLayerProtectAlpha, false); }
void TFormLayer::CheckBoxLockMouseUp() { FlagCommand(&kelm::command::EventLayerLocked, false); }
// Of the three flags only clipping asks for the main form's update; the other two refresh just
// this window.
void TFormLayer::CheckBoxClippingMouseUp() { FlagCommand(&kelm::command::EventLayerClipping, true); }
