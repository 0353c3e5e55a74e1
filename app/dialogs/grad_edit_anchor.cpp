// The anchor half of the gradient-map editor: the bar with its markers, the buttons that add,
// delete and mirror anchors, and the selected anchor's colour source, own colour, opacity and
// interpolation toward the next anchor.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <string>

#include "app/dialogs/grad_edit_win.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/win/color_dialog.h"
#include "platform/surface_widget.h"

namespace {

// An anchor keeps its opacity in its own alpha field, so the stored colour is made fully opaque.
kelm::TBpp32 GradAnchorOpaque(kelm::TBpp32 c) {
  c.a = 255;
  return c;
}

}  // namespace

std::wstring GradPositionText(double position) {
  // Rounds to the nearest percent: 0.126 shows as 13 %.
  return std::to_wstring(static_cast<long long>(std::round(position * 100.0))) + L" %";
}

std::wstring GradOpacityText(double alpha) {
  // Cuts off instead of rounding: 0.999 shows as 99 %, so 100 % is not shown for an anchor that is
  // still slightly transparent.
  return std::to_wstring(static_cast<long long>(std::trunc(alpha * 100.0))) + L" %";
}

// Null when there is no map, or when GetAnchor finds nothing for the selection. The handlers below
// fetch the anchor anew and test it before use instead of keeping the pointer.
kelm::CGradMapMaker::Anchor* TFormGradEdit::SelectedAnchor() {
  kelm::CGradMapMaker* m = Maker();
  return m != nullptr ? m->GetAnchor(Edit.Selected()) : nullptr;
}

void TFormGradEdit::UpdateAnchorControl() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  const int n = m->AnchorNum(), s = Edit.Selected();
  // The last anchor has no stretch after it, so it offers neither adding nor, further down, an
  // interpolation. Removal needs an inner anchor: with three anchors only number 1 qualifies.
  ButtonAddAnchor->setEnabled(s != n - 1);
  ButtonRemoveAnchor->setEnabled(n > 2 && s != n - 1 && s != 0);
  UpdatePosLabel();
  const kelm::CGradMapMaker::Anchor* a = m->GetAnchor(s);
  if (a == nullptr) return;
  RadioButtonFore->setChecked(a->colorType == kelm::CGradMapMaker::fore);
  RadioButtonBG->setChecked(a->colorType == kelm::CGradMapMaker::bg);
  RadioButtonSpec->setChecked(a->colorType == kelm::CGradMapMaker::spec);
  ComboBoxNext->setCurrentIndex(InterpToIndex(int(a->interp)));
  LabelNext->setEnabled(s != n - 1);
  ComboBoxNext->setEnabled(s != n - 1);
  LabelOpacityPer->setText(QString::fromStdWString(GradOpacityText(a->alpha)));
  // The bar counts 0 to 100 where the anchor stores a fraction, so 0.75 puts it at 75.
  OpacityBar.SetPosForce(0, a->alpha * 100.0);
  // An anchor tied to the drawing or background colour shows that colour as it is now; its own
  // stored colour appears only for spec.
  PaintSwatch(a->colorType == kelm::CGradMapMaker::fore ? ForeColor()
              : a->colorType == kelm::CGradMapMaker::bg ? BackColor()
                                                        : a->color);
  ButtonFore->setEnabled(a->colorType == kelm::CGradMapMaker::spec);
}

void TFormGradEdit::PaintSwatch(kelm::TBpp32 colour) {
  kelm::CImageViewWin32& s = ColorImage;
  const int w = s.Width(), h = s.Height();
  // Two nested one-pixel frames need four pixels each way; anything smaller would give the inner
  // sides a negative length.
  if (w < 4 || h < 4) return;
  s.Fill(colour);
  const kelm::TBpp32 frame = kelm::UIColorHighlight3(), white = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  s.Fill(0, 0, w, 1, frame);
  s.Fill(0, h - 1, w, 1, frame);
  // The horizontal strips already cover the corners, so the sides are shorter: at a height of 10
  // the outer sides are 8 long from row 1, and the white ones 6 long from row 2.
  s.Fill(0, 1, 1, h - 2, frame);
  s.Fill(w - 1, 1, 1, h - 2, frame);
  s.Fill(1, 1, w - 2, 1, white);
  s.Fill(1, h - 2, w - 2, 1, white);
  s.Fill(1, 2, 1, h - 4, white);
  s.Fill(w - 2, 2, 1, h - 4, white);
  PaintBoxColor->update();
}

void TFormGradEdit::UpdatePosLabel() {
  const kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  LabelPosition->setText(a == nullptr ? QStringLiteral("---")
                                      : NStr(6) + QStringLiteral(": ") +
                                            QString::fromStdWString(GradPositionText(a->position)));
}

void TFormGradEdit::UpdateLabelOpacityPer() {
  // Reads the bar and not the anchor, because during a drag the anchor still holds the old
  // opacity.
  LabelOpacityPer->setText(QString::fromStdWString(GradOpacityText(OpacityBar.Pos(0) / 100.0)));
}

void TFormGradEdit::UpdateCursor(int x, int y) {
  const kelm::CGradMapMaker* m = Maker();
  int i = -1;
  if (m == nullptr || !Edit.UponAnchor(m, x, y, &i)) {
    PaintBox->unsetCursor();
    return;
  }
  // With three anchors, 0 and 2 are ends. An end shows the forbidden cursor only while it is the
  // selected one; unselected, it looks like the others.
  const bool end = i == 0 || i == m->AnchorNum() - 1;
  PaintBox->setCursor(end && i == Edit.Selected() ? Qt::ForbiddenCursor : Qt::SplitHCursor);
}

// ---- The bar ----

void TFormGradEdit::PaintBoxMouseDown(int x, int y) {
  Edit.OnMouseDown(Maker(), x, y);
  UpdateViewEdit();
  // A press can change the selection, so all the anchor controls are refreshed, not just the bar.
  // The cursor comes last because it depends on that selection.
  UpdateControl();
  UpdateCursor(x, y);
}

void TFormGradEdit::PaintBoxMouseMove(int x, int y) {
  // The list, the tool options and the canvas wait for the release.
  Edit.OnMouseMove(Maker(), x, y);
  // Dragged gives -1 when no marker is held; plain hovering then changes nothing but the cursor.
  if (Edit.Dragged() != -1) {
    UpdateViewEdit();
    UpdatePosLabel();
  }
  UpdateCursor(x, y);
}

void TFormGradEdit::PaintBoxMouseUp(int x, int y) {
  Edit.OnMouseUp();
  AfterEdit();
  UpdateCursor(x, y);
}

// ---- Buttons ----

void TFormGradEdit::ButtonAddAnchorClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || SelectedAnchor() == nullptr) return;
  // Both current colours go along, since anchors can refer to them instead of carrying a colour of
  // their own.
  m->AddAnchor(Edit.Selected(), ForeColor(), BackColor());
  AfterEdit();
}

void TFormGradEdit::ButtonRemoveAnchorClick() {
  kelm::CGradMapMaker* m = Maker();
  if (m == nullptr || SelectedAnchor() == nullptr) return;
  // Repeats the condition that enables the button in UpdateAnchorControl, so the rule also holds
  // for a call that does not come from an enabled button.
  const int n = m->AnchorNum(), s = Edit.Selected();
  // The ends stay, and a map keeps two anchors at least.
  if (n <= 2 || s == 0 || s == n - 1) return;
  m->RemoveAnchor(s);
  AfterEdit();
}

void TFormGradEdit::ButtonInvertClick() {
  kelm::CGradMapMaker* m = Maker();
  // Unlike adding and removing, this works on the whole map and needs no selected anchor.
  if (m == nullptr) return;
  m->InvertAnchor();
  AfterEdit();
}

// ---- Colour source and colour ----

void TFormGradEdit::SetColorType(kelm::CGradMapMaker::ColorType type) {
  kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (a == nullptr) return;
  // The own colour stays stored for a switch back.
  a->colorType = type;
  AfterEdit();
}

void TFormGradEdit::RadioButtonForeClick() { SetColorType(kelm::CGradMapMaker::fore); }
void TFormGradEdit::RadioButtonBGClick() { SetColorType(kelm::CGradMapMaker::bg); }
void TFormGradEdit::RadioButtonSpecClick() { SetColorType(kelm::CGradMapMaker::spec); }

void TFormGradEdit::PaintBoxColorMouseMove() {
  PaintBoxColor->setCursor(RadioButtonSpec->isChecked() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void TFormGradEdit::PaintBoxColorMouseDown() {
  kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (a == nullptr || a->colorType != kelm::CGradMapMaker::spec) return;
  // The dialog's value has red in the lowest byte: red 0x12, green 0x34, blue 0x56 become
  // 0x563412. On the way back the bytes are listed blue, green, red, alpha, which is the member
  // order of TBpp32.
  uint32_t colour = uint32_t(a->color.r) | uint32_t(a->color.g) << 8 | uint32_t(a->color.b) << 16;
  if (kelm::ColorDialog(this, kelm::kColorDialogFullOpen | kelm::kColorDialogAnyColor, &colour)) {
    a->color = kelm::TBpp32{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
    AfterEdit();
  }
  UpdatePosLabel();
}

void TFormGradEdit::ButtonForeClick() {
  kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (a == nullptr || a->colorType != kelm::CGradMapMaker::spec) return;
  // This takes a copy, so a later change of the drawing colour leaves the anchor alone, unlike one
  // of type fore.
  a->color = GradAnchorOpaque(ForeColor());
  AfterEdit();
}

// ---- Opacity ----

void TFormGradEdit::PaintBoxOpacityMouseDown(int x, int y) {
  OpacityBar.OnMouseDown(x, y);
  RepaintBars();
  UpdateLabelOpacityPer();
}

void TFormGradEdit::PaintBoxOpacityMouseMove(int x, int y) {
  // The bar is told of every move first; a move without a drag then ends here, with no repaint.
  OpacityBar.OnMouseMove(x, y);
  if (!OpacityBar.Dragging()) return;
  RepaintBars();
  UpdateLabelOpacityPer();
}

void TFormGradEdit::PaintBoxOpacityMouseUp(int x, int y) {
  // The bar's drag is ended before the anchor test, so it does not stay open when nothing is
  // selected.
  OpacityBar.OnMouseUp(x, y);
  kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (a == nullptr) return;
  // The anchor takes the new opacity only now, on release: 75 on the bar is stored as 0.75.
  a->alpha = OpacityBar.Pos(0) / 100.0;
  AfterEdit();
}

// ---- Interpolation ----

void TFormGradEdit::ComboBoxNextSelect() {
  kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (a == nullptr) return;
  // List index and stored value are separate numberings. IndexToInterp must stay the inverse of
  // the InterpToIndex used in UpdateAnchorControl, or the list would show another entry than the
  // one picked.
  a->interp = kelm::CGradMapMaker::Interp(IndexToInterp(ComboBoxNext->currentIndex()));
  AfterEdit();
}

void TFormGradEdit::ButtonInterpAllClick() {
  kelm::CGradMapMaker* m = Maker();
  const kelm::CGradMapMaker::Anchor* a = SelectedAnchor();
  if (m == nullptr || a == nullptr) return;
  // The value is copied first because a points to one of the anchors the loop writes. The last
  // anchor is set as well, although its own list is disabled.
  const kelm::CGradMapMaker::Interp interp = a->interp;
  for (kelm::CGradMapMaker::Anchor& each : m->Anchors()) each.interp = interp;
  AfterEdit();
}
