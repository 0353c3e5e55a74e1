/*
 * Builds a small fixed-size rename dialog by hand and judges the typed name again after each edit.
 * SetName fills the boxes from outside, and every path, whether filling, key release or other text
 * edit, ends in UpdateControl, which sets the OK button and the status bar. That check reads the
 * brush window's selected pattern through the global FormBrush at the moment it runs, so its
 * result depends on the selection as well as the text. Name returns the box's text exactly as
 * typed, without the extension.
 */
#include "app/dialogs/texture_name_win.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "app/dialogs/owner_drawn.h"
#include "app/windows/brush/form_brush.h"
#include "app/translation/window_text.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/ui/texture_list_view.h"
#include "platform/control_events.h"

TFormTextureName* FormTextureName = nullptr;

TFormTextureName::TFormTextureName(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("パターン名の変更"));
  EditName = new QLineEdit(QStringLiteral("EditName"), this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setGeometry(8, 10, 128, 22);
  LabelExt = new QLabel(QStringLiteral(".xxx"), this);
  LabelExt->setObjectName(QStringLiteral("LabelExt"));
  LabelExt->setTextFormat(Qt::PlainText);
  LabelExt->setGeometry(140, 13, 44, 17);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, 184, 42);
  StatusBar = MakeStatusBar(this, 77, 188);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setFixedSize(188, 97);
  shim::OnKeyUp(EditName, [this](uint16_t) { UpdateControl(); });
  // A paste from the context menu changes the name without a key.
  QObject::connect(EditName, &QLineEdit::textEdited, this, [this] { UpdateControl(); });
}

std::wstring TFormTextureName::Str(int index) { return TextureNameStr(index); }
QString TFormTextureName::NStr(int index) { return QString::fromStdWString(TextureNameStr(index)); }

void TFormTextureName::FormActivate(shim::TObject*) {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormTextureName::SetName(const std::wstring& stem, const std::wstring& ext) {
  EditName->setText(QString::fromStdWString(stem));
  LabelExt->setText(QString::fromStdWString(ext));
  // setText does not emit textEdited, so the check has to be called here or OK would keep the
  // state of the previous name.
  UpdateControl();
}

std::wstring TFormTextureName::Name() const { return EditName->text().toStdWString(); }

void TFormTextureName::UpdateControl() {
  const std::wstring name = Name();
  QString status;
  const bool good = kelm::IsGoodFilename(name);
  if (!good) status = NStr(0);
  bool ok = false;
  // -1 stands for no brush window, no texture list or no selection. OK then stays disabled however
  // good the name is.
  const int active = FormBrush != nullptr && FormBrush->textureView != nullptr ? FormBrush->textureView->ActiveIndex() : -1;
  if (active >= 0 && active < int(FormBrush->textures.size())) {
    const std::wstring& path = FormBrush->textures[size_t(active)].path;
    // Existence wins over validity: its message is set last.
    if (kelm::IsFileExists(kelm::GetFileFolder(path) + name + kelm::GetFileExt(kelm::GetFileName(path)))) {
      status = NStr(1);
    } else {
      ok = good;
    }
  }
  BitBtnOk->setEnabled(ok);
  // One key press can run this check twice, through textEdited and the key release; the second run
  // finds the same text and writes nothing.
  if (StatusBar->currentMessage() != status) {
    ++StatusWrites;
    StatusBar->showMessage(status);
  }
}
