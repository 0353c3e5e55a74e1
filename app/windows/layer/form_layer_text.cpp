// The layers window's text layers: editing one through the text window, and adding one at a
// canvas point. The window previews on the layer itself; the layer as it was goes back on Cancel
// and into the one undo step on OK.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/windows/control/form_control.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object_text.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "kelm/base/sys.h"
#include "kelm/win/font_list.h"

void TFormLayer::PopupTextLayer(TMDIChild* w, kelm::CDizovLayer* layer, int index) {
  kelm::CDizovEngine* e = w->ac->Core();
  const std::wstring font = layer->Text().TB().font;
  if (MainForm != nullptr && !MainForm->FontList.FontExists(font)) {
    const int answer = kelm::NDialog::Show(w, kelm::S(kelm::TDizovString(33)) + L"\n\n" + font,
                                           kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK_CANCEL);
    if (answer != kelm::NDialog::RESULT_OK) return;
  }
  TFormObjectText* f = FormObjectText;
  kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  f->UpdateFontList();
  f->GetStyle(layer);
  f->CheckBoxPreview->setEnabled(true);
  f->SpeedButton->setEnabled(TFormObjectText::EnabledRecentFont());
  f->Memo->setVisible(true);
  kelm::CDizovLayer saved;
  saved.Copy(*layer, e);
  f->Timer->start();
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(107))));
  kelm::EndWaitCursor(cursor);
  const int result = f->ShowModal();
  f->Timer->stop();
  layer->Copy(saved, e);
  if (result == shim::mrOk) {
    w->ac->Event()->Undo()->PushUndoLayer(*layer, index, "Edit Text");
    f->SetStyle(layer, true);
    layer->UpdateText();
    w->FormResize(this);
    e->Edit();
    FormResize(this);
  } else {
    layer->UpdateText();
  }
  w->FormResize(this);
}

void TFormLayer::AddLayerText(int x, int y) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const int active = e->ActiveIndex();
  kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TFormObjectText* f = FormObjectText;
  const bool aa = FormControl != nullptr && FormControl->CheckBoxTextAA != nullptr &&
                  FormControl->CheckBoxTextAA->isChecked();
  const kelm::TBpp32 color = kelm::AM()->control->Color();
  f->Memo->setVisible(true);
  f->Memo->clear();
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(108))));
  f->UpdateFontList();
  f->UpdateColumnCheck();
  f->TextColor = color.Value();
  f->UpdateView();
  f->CheckBoxAA->setChecked(aa);
  f->CheckBoxPreview->setEnabled(true);
  f->SpeedButton->setEnabled(TFormObjectText::EnabledRecentFont());
  int at = -1;
  kelm::CDizovLayer* temp = e->AddLayerText(&at, true, false);
  if (temp == nullptr) {
    kelm::EndWaitCursor(cursor);
    return;
  }
  temp->Text().TB().aa = aa;
  temp->Text().TB().color = color;
  temp->UpdateText();
  temp->SetName(kelm::S(kelm::TDizovString(15)));
  temp->Text().SetOffset(x, y);
  kelm::EndWaitCursor(cursor);
  f->Timer->start();
  const int result = f->ShowModal();
  f->Timer->stop();
  e->layers.erase(at);
  e->SetActive(active);
  if (result == shim::mrOk) {
    const int before = e->ActiveIndex();
    int index = -1;
    kelm::CDizovLayer* layer = e->AddLayerText(&index, true, false);
    if (layer != nullptr) {
      w->ac->Event()->Undo()->PushUndoLayerAdd(index, before, "Layer (Add Text)");
      f->SetStyle(layer, true);
      layer->Text().SetOffset(x, y);
      layer->Text().TB().color = kelm::TBpp32::FromValue(f->TextColor);
      layer->Text().TB().aa = aa;
      layer->UpdateText();
      e->SetActive(index);
    }
  }
  w->FormResize(this);
  if (MainForm != nullptr) MainForm->FormUpdate(0x820);
  FormResize(this);
}
