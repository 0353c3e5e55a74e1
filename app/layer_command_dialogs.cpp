/*
 * Turns what is typed into the layer commands' dialogs into bounded numbers, with a fixed fallback
 * for unusable text, and keeps OK disabled while a custom layer has no name.
 */
#include "app/layer_command_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"

// The constructors below do not set these pointers; each stays null until the dialog's creator
// assigns it.
TFormOffset* FormOffset = nullptr;
TFormHomo* FormHomo = nullptr;
TFormCustomLayer* FormCustomLayer = nullptr;

namespace {

// A whole number, or fallback for any other text (also past int's range).
int LayerDialogNumber(const QString& text, int fallback) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : fallback;
}

}  // namespace

TFormOffset::TFormOffset(QWidget* owner)
    : TCanvasDialog(owner), EditX(new QLineEdit(QStringLiteral("0"), this)), EditY(new QLineEdit(QStringLiteral("0"), this)) {
  setWindowTitle(QStringLiteral("FormOffset"));
}

// On a canvas 800 wide, "1000" gives 800 and "-900" gives -800. The sizes must not be negative, or
// the clamp's bounds would cross.
void TFormOffset::GetOffset(int canvasWidth, int canvasHeight, int* dx, int* dy) const {
  *dx = std::clamp(LayerDialogNumber(EditX->text(), 0), -canvasWidth, canvasWidth);
  *dy = std::clamp(LayerDialogNumber(EditY->text(), 0), -canvasHeight, canvasHeight);
}

TFormHomo::TFormHomo(QWidget* owner) : TCanvasDialog(owner), EditValue(new QLineEdit(QStringLiteral("255"), this)) {
  setWindowTitle(QStringLiteral("FormHomo"));
}

void TFormHomo::Init() {
  const kelm::TBpp32 c = kelm::AM()->control->Color();
  // Integer division drops the remainder: 200, 100, 50 sum to 350, the mean is 116 and the
  // proposal 139.
  EditValue->setText(QString::number(255 - (c.r + c.g + c.b) / 3));
}

int TFormHomo::Value(const QString& text) { return std::clamp(LayerDialogNumber(text, 255), 0, 255); }

TFormCustomLayer::TFormCustomLayer(QWidget* owner)
    : TCanvasDialog(owner),
      EditName(new QLineEdit(this)),
      ComboBox(new QComboBox(this)),
      StatusBar(new QLabel(this)),
      BitBtnOk(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QStringLiteral("FormCustomLayer"));
  StatusBar->setTextFormat(Qt::PlainText);
  QObject::connect(EditName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  // No change signal has fired yet, so this call disables OK for the initially empty name.
  UpdateOk();
}

void TFormCustomLayer::UpdateOk() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }
