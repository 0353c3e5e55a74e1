// The object window's object commands: adding objects of every kind through their dialogs,
// duplicating, deleting, centring, flipping and converting objects, the picture of an object on
// the clipboard, and the recent-font list. Each records exactly one undo step (its own or the
// document command's), none when a dialog is cancelled.
#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "app/dialogs/distance_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/windows/object/form_object.h"
#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object_add.h"
#include "app/windows/object/form_object_comic.h"
#include "app/windows/object/form_object_text.h"
#include "app/windows/form_undo.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/command/layer_flip.h"
#include "dizov/command/object_commands.h"
#include "dizov/command/shape_fill.h"
#include "dizov/engine/engine.h"
#include "dizov/file/file_types.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/geom.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/sys.h"
#include "kelm/win/util_clipboard.h"
#include "platform/dialogs.h"

namespace {

// The active document window with its engine and active layer.
struct CommandTarget {
  // A null w marks the whole target as empty, and the bool conversion tests only that. e is set
  // whenever w is, but layer can still be null, so callers that touch the layer test it
  // separately.
  TMDIChild* w = nullptr;
  kelm::CDizovEngine* e = nullptr;
  kelm::CDizovLayer* layer = nullptr;
  explicit operator bool() const { return w != nullptr; }
};

// Looks up the target afresh on each call, so a command always works on the document that is
// active at that moment. A main form without an active window, or a window without its ac, gives
// the empty target.
CommandTarget CommandActive() {
  CommandTarget t;
  t.w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (t.w == nullptr || t.w->ac == nullptr) {
    t.w = nullptr;
    return t;
  }
  t.e = t.w->ac->Core();
  t.layer = t.e->ActiveLayer();
  return t;
}

// Needs a target that tested true, because it goes through w and ac without checking them.
kelm::CDizovUndo* CommandUndo(const CommandTarget& t) { return t.w->ac->Event()->Undo(); }

// Finds an object by its address, not its contents, so a copy with equal properties does not
// match. Returns -1 when the object is not in the list. Commands use it after an insertion or
// removal, when an index taken earlier may name another object.
int ObjectIndex(const kelm::CDizovLayerVector& v, const kelm::CDizovVector* object) {
  for (int i = 0; i < v.Num(); ++i) {
    if (v.Object(i) == object) return i;
  }
  return -1;
}

// Counts the selection flags, which are separate from the list's current index. Delete and the
// conversions use the count to tell a single object from none or several.
int SelectedCount(const kelm::CDizovLayerVector& v) {
  int n = 0;
  for (int i = 0; i < v.Num(); ++i) n += v.Selected(i) ? 1 : 0;
  return n;
}

// The canvas point under the centre of the document window's client area, truncated and
// clamped to the canvas.
void ClientCentre(const CommandTarget& t, int* x, int* y) {
  // These stay 0 when the window has no view, so the result is then the canvas's top left corner.
  double ix = 0, iy = 0;
  kelm::CDizovView* view = t.w->ac->View();
  if (view != nullptr) view->ClientToImage(t.w->width() / 2, t.w->height() / 2, &ix, &iy);
  *x = std::clamp(int(ix), 0, t.e->Width());
  *y = std::clamp(int(iy), 0, t.e->Height());
}

void UndoWindowControl() {
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

}  // namespace

// ---- Recent fonts ----

void TFormObject::UpdateRecentFont(const std::wstring& name) {
  // Moves the font to the front of the list without changing the list's length. The entries before
  // its old place shift down by one.
  if (MainForm == nullptr) return;
  auto& fonts = MainForm->Config().recentFont;
  int k = -1;
  for (int i = 0; i < int(fonts.size()); ++i) {
    if (fonts[size_t(i)] == name) {
      k = i;
      break;
    }
  }
  // The font is already in front, so the order stays as it is.
  if (k == 0) return;
  // An unknown font takes the last slot, so the oldest entry drops out. With A, B, C in the list,
  // using D gives D, A, B, while using C again gives C, A, B.
  if (k < 0) k = int(fonts.size()) - 1;
  // Runs from the back to the front so that each entry is copied before it is overwritten.
  for (int i = k; i > 0; --i) fonts[size_t(i)] = fonts[size_t(i - 1)];
  fonts[0] = name;
}

// ---- Adding ----

void TFormObject::AddByDialog(int kind) {
  // Serves four menu commands through one dialog. The kind must be 0 to 3, since it indexes the
  // caption table unchecked. The dialog supplies the size and position, while colour and opacity
  // come from the current control settings.
  CommandTarget t = CommandActive();
  if (!t) return;
  // 0 rectangle, 1 ellipse, 2 frame rectangle, 3 frame.
  static const int kCaptions[4] = {6, 7, 11, 10};
  TFormObjectAdd* f = FormObjectAdd;
  f->PageControl->setTabText(0, QString::fromStdWString(kelm::S(kelm::TDizovString(kCaptions[kind]))));
  // The dialog gets the document's resolution before it runs, and its Size and Position are read
  // back afterwards as canvas coordinates.
  f->Initialize(t.e->Dpi());
  if (f->Run() != shim::mrOk) return;
  const int w = int(f->Size.Width());
  const int h = int(f->Size.Height());
  double x = f->Position.Width(), y = f->Position.Height();
  // Entry 1 centres the shape on the visible part of the canvas and entry 2 on the canvas itself.
  // With any other entry the typed position stands.
  const int mode = f->ComboBoxPos->currentIndex();
  if (mode == 1) {
    double cx = 0, cy = 0;
    if (kelm::CDizovView* view = t.w->ac->View()) view->GetViewCenter(&cx, &cy);
    x = cx - double(w / 2);
    y = cy - double(h / 2);
  } else if (mode == 2) {
    // Both halves are integer divisions, so an odd size loses half a pixel: a canvas 1001 wide and
    // a shape 300 wide give 500 - 150 = 350.
    x = t.e->Width() / 2 - w / 2;
    y = t.e->Height() / 2 - h / 2;
  }
  // Conversion drops the fraction toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
  const int ix = int(x), iy = int(y);
  const kelm::CDizovControl* c = kelm::AM()->control;
  const kelm::TBpp32 color = c->Color();
  const int opacity = c->fillAlpha;
  kelm::CDizovEvent* ev = t.w->ac->Event();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  switch (kind) {
    case 0: kelm::command::EventFillRect(ev, ix, iy, w, h, w, h, color, opacity); break;
    case 1: kelm::command::EventFillEllipse(ev, ix, iy, w, h, w, h, color, opacity); break;
    case 2: kelm::command::EventFillFrameRect(ev, ix, iy, w, h, w, h, color, opacity); break;
    // A frame has no width and height of its own, so the rectangle is handed over as its four
    // corners, clockwise from the top left.
    default: {
      kelm::command::TFillPoints points = {{double(ix), double(iy)},
                                  {double(ix + w), double(iy)},
                                  {double(ix + w), double(iy + h)},
                                  {double(ix), double(iy + h)}};
      kelm::command::EventFillFrame(ev, points, color, opacity);
      break;
    }
  }
  kelm::EndWaitCursor(cursor);
  MainForm->FormUpdate(kind < 2 ? 0x91 : 0x8A0);
  t.w->FormResize(this);
}

// Adds a regular outline built by CShape::Gear around the centre of the window. The dialog
// receives the document's resolution before it runs, both directly and in its Diameter.
void TFormObject::ObjectAddPolygonItemClick() {
  CommandTarget t = CommandActive();
  if (!t) return;
  TFormObjectAddPolygon* f = FormObjectAddPolygon;
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(8))));
  f->Dpi = t.e->Dpi();
  f->Diameter.SetDpi(t.e->Dpi());
  if (f->Run() != shim::mrOk) return;
  const kelm::TBpp32 color = kelm::AM()->control->Color();
  double radius = 0, ratio = 0;
  int points = 0;
  // GetGear can refuse the entered values even after OK. Nothing has been added by then, so the
  // command simply ends.
  if (!f->GetGear(&radius, &ratio, &points)) return;
  int cx = 0, cy = 0;
  ClientCentre(t, &cx, &cy);
  kelm::CShape shape;
  shape.Gear(cx, cy, radius, ratio, points);
  // The shape's vertices are copied into the point list type that the fill command takes.
  kelm::command::TFillPoints outline(shape.vertices.begin(), shape.vertices.end());
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::command::EventFillPolygon(t.w->ac->Event(), outline, color, kelm::AM()->control->fillAlpha);
  kelm::EndWaitCursor(cursor);
  t.w->FormResize(this);
  MainForm->FormUpdate(0x8A0);
}

// Starts the text dialog at the centre of the view. The clamp keeps the point on the canvas when
// the view is scrolled beyond its edge, and 0, 0 is used without a view.
void TFormObject::ObjectAddTextItemClick() {
  CommandTarget t = CommandActive();
  if (!t) return;
  double cx = 0, cy = 0;
  if (kelm::CDizovView* view = t.w->ac->View()) view->GetViewCenter(&cx, &cy);
  AddText(std::clamp(int(cx), 0, t.e->Width()), std::clamp(int(cy), 0, t.e->Height()));
}

// Shows the text live on the canvas by putting a temporary object into the layer while the modal
// dialog runs. That object is taken out again on OK as well as on cancel, and only OK adds the
// real one through the document command. This is why no undo step is recorded for the temporary
// object.
void TFormObject::AddText(int x, int y) {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  TFormObjectText* f = FormObjectText;
  kelm::CDizovLayerVector& objects = t.layer->Vector();
  TList& list = objects.List();
  kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const bool aa = FormControl != nullptr && FormControl->CheckBoxTextAA != nullptr &&
                  FormControl->CheckBoxTextAA->isChecked();
  // The current object before the temporary one goes in; it is current again afterwards.
  const bool had = list.num > 0;
  // Kept as a pointer, because the insertion below can shift the indexes.
  const kelm::CDizovVector* before = objects.Object(list.index);
  const int at = objects.AddIndex();
  kelm::CDizovVector* temp = t.e->AddVector(t.layer, at);
  if (temp == nullptr) {
    // A full list: no dialog.
    kelm::EndWaitCursor(cursor);
    return;
  }
  f->CheckBoxAA->setChecked(aa);
  f->Memo->setVisible(true);
  f->Memo->clear();
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(108))));
  f->UpdateFontList();
  f->UpdateColumnCheck();
  f->TextColor = kelm::AM()->control->Color().Value();
  f->UpdateView();
  f->CheckBoxPreview->setEnabled(true);
  f->SpeedButton->setEnabled(TFormObjectText::EnabledRecentFont());
  temp->prop.aa = aa;
  temp->SetText(kelm::S(kelm::TDizovString(15)));
  temp->SetOffset(x, y);
  temp->UpdateText();
  // The temporary object becomes the current one and the only one selected, so that code working
  // on the current object reaches it while the dialog is open.
  list.index = ObjectIndex(objects, temp);
  for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = list.items[i] == temp;
  // The dialog's saved copy is taken after text, offset and smoothing are set, so it holds the
  // complete starting state.
  f->SavedObject->Copy(temp, t.e);
  kelm::EndWaitCursor(cursor);
  t.layer->OnUpdate();
  FormResize(this);
  // The timer runs only while the dialog is open. It is stopped before the temporary object is
  // removed, so no tick can find the object gone.
  f->Timer->start();
  const int result = f->ShowModal();
  f->Timer->stop();
  // The index is searched again, since the list may have changed during the dialog.
  list.erase(ObjectIndex(objects, temp));
  if (had) {
    // Found by address again after the removal. If the earlier object is no longer there, the
    // index and the flags stay as the removal left them.
    const int i = before != nullptr ? ObjectIndex(objects, before) : -1;
    if (i >= 0) {
      list.index = i;
      for (int k = 0; k < list.sel.num; ++k) *list.sel.items[k] = k == i;
    }
  }
  t.layer->OnUpdate();
  if (result == shim::mrOk) {
    kelm::CTextBalloon balloon;
    std::wstring text;
    // The final object is built from the dialog's controls, not from the temporary object, which
    // has already left the list.
    f->SetStyle(balloon, text, true);
    kelm::command::EventVectorAddText(t.w->ac->Event(), balloon, x, y, text);
    Refresh(t.w);
    // A cancelled dialog does not reorder the recent fonts.
    UpdateRecentFont(f->ComboBoxFont->currentText().toStdWString());
  } else {
    Refresh(t.w);
  }
}

void TFormObject::ObjectAddImageItemClick() {
  CommandTarget t = CommandActive();
  if (!t) return;
  QString path;
  int filterIndex = 1;
  QString filter = QString::fromStdWString(ImportImageFilter());
  // The filter's bars become double semicolons, the separator Qt file dialogs use between filters.
  // Cancelling leaves the document untouched.
  if (!shim::Dialogs::OpenFile(this, QString(), filter.replace(QLatin1Char('|'), QStringLiteral(";;")), &filterIndex,
                               QString(), &path)) {
    return;
  }
  kelm::CImage32 image;
  // The file is read completely before the document is touched, so an unreadable one ends in a
  // warning with no object and no undo step.
  if (!TFormBrush::OpenImage(&image, path.toStdWString())) {
    kelm::NDialog::Show(this, ObjectStr(5) + L"\n\n" + path.toStdWString(), kelm::NDialog::TYPE_WARNING,
                        kelm::NDialog::BUTTON_OK);
    return;
  }
  // The command receives the file name with its extension but without the folder.
  kelm::command::EventVectorAddImage(t.w->ac->Event(), image, QFileInfo(path).fileName().toStdWString());
  Refresh(t.w);
}

void TFormObject::ObjectAddComicItemClick() {
  CommandTarget t = CommandActive();
  if (!t) return;
  TFormObjectComic* f = FormObjectComic;
  // The name starts afresh at each showing, while the other controls keep their last values.
  f->EditName->setText(QStringLiteral("Custom"));
  if (f->Run() != shim::mrOk) return;
  kelm::TComicTemplate paper;
  f->SetStyle(paper);
  kelm::command::EventVectorAddComicGuide(t.w->ac->Event(), paper, f->EditName->text().toStdWString());
  Refresh(t.w);
}

// Adds a 3D object after its scene has been set up in a dialog. Its rectangle comes from the
// selection, or is a default one in the middle of the window. The object enters the layer only
// after OK.
void TFormObject::ObjectAdd3DItemClick() {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr) return;
  kelm::NRECT r(0, 0, 0, 0);
  const kelm::CDizovSelect* select = t.e->CurrentSelect();
  const kelm::CImageTile<kelm::CImage8, 128>* mask = select != nullptr ? select->GetMask() : nullptr;
  // A mask without any coloured pixels counts as no selection.
  if (mask != nullptr && mask->ColoredRect().width > 0) {
    r = mask->ColoredRectDetail();
  } else {
    int cx = 0, cy = 0;
    ClientCentre(t, &cx, &cy);
    // The offsets are half of 640 and 480, so a centre of 1000, 800 gives a rectangle at 680, 560.
    // Only the centre is clamped, so near an edge the rectangle can reach outside the canvas.
    r = kelm::NRECT(cx - 320, cy - 240, 640, 480);
  }
  TFormObject3D* f = FormObject3D;
  // The rectangle is set before InitScene, so the scene is prepared with this object's area.
  f->CanvasRect = r;
  f->InitScene();
  if (f->ShowModal() != shim::mrOk) return;
  const int at = t.layer->Vector().AddIndex();
  kelm::CDizovVector* v = t.e->AddVector(t.layer, at);
  if (v == nullptr) return;
  // Pushed after the insertion, because the step needs the place where the object really landed.
  CommandUndo(t)->PushUndoVectorAdd(t.e->ActiveIndex(), ObjectIndex(t.layer->Vector(), v), "Vector (3D)");
  v->Set3D(kelm::S(kelm::TDizovString(28)));
  v->core = t.e;
  v->rect = r;
  f->SetStyle(v);
  // The picture is made only once core, rectangle and style are in place. The object's thumbnail
  // follows it, and the layer's thumbnail comes after that.
  v->Update3D();
  v->ResizeThumb();
  v->UpdateThumb();
  t.layer->OnUpdate();
  t.layer->UpdateThumb();
  t.e->Edit();
  Refresh(t.w);
}

// ---- Duplicate and delete ----

void TFormObject::ObjectCopyItemClick() {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  kelm::CDizovLayerVector& objects = t.layer->Vector();
  // Taken before the insertion, while the list index still names the original.
  kelm::CDizovVector* source = objects.Object(objects.List().index);
  // The copy goes directly after its source, so duplicating object 2 puts the copy at 3. In an
  // empty list the new object goes to 0 and has no source to copy from.
  const int at = objects.Num() > 0 ? objects.List().index + 1 : 0;
  kelm::CDizovVector* v = t.e->AddVector(t.layer, at);
  if (v == nullptr) return;
  // The step records only the layer and the place of the new object, so it can be pushed before
  // the contents are copied.
  CommandUndo(t)->PushUndoVectorAdd(t.e->ActiveIndex(), at, "Vector (Copy)");
  if (source != nullptr) v->Copy(source, t.e);
  t.layer->OnUpdate();
  Refresh(t.w);
}

void TFormObject::ObjectDeleteItemClick(shim::TObject*) {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  kelm::CDizovLayerVector& objects = t.layer->Vector();
  if (objects.Num() == 0) return;
  TList& list = objects.List();
  // One selected object needs only an object step. Any other count, zero included, goes through
  // the list's own Delete with a whole-layer step.
  if (SelectedCount(objects) == 1) {
    const int i = list.index;
    const kelm::CDizovVector* v = objects.Object(i);
    if (v == nullptr) return;
    // Recorded before the erase, while the object is still in the list and its index is right.
    CommandUndo(t)->PushUndoVectorDelete(*v, t.e->ActiveIndex(), i, "Vector (Delete)");
    list.erase(i);
    // The erase leaves a gap at the old index, so the selection is adjusted to the shortened list.
    list.select_adjust();
  } else {
    CommandUndo(t)->PushUndoLayer(*t.layer, t.e->ActiveIndex(), "Vector (Deletes)");
    objects.Delete();
  }
  t.layer->OnUpdate();
  t.e->SetLayerEdit(t.layer);
  if (kelm::CDizovView* view = t.w->ac->View()) view->AddDirty();
  t.w->FormResize(this);
  MainForm->FormUpdate(0x81);
}

// ---- Moving and flipping ----

void TFormObject::ObjectCenterItemClick() {
  CommandTarget t = CommandActive();
  if (!t) return;
  // The undo step comes from this command, so none is pushed here.
  kelm::command::EventVectorObjectCenter(t.w->ac->Event());
  MainForm->FormUpdate(0xA20);
  UndoWindowControl();
}

void TFormObject::ObjectMoveItemClick() {
  if (!CommandActive()) return;
  MoveActiveLayerExecute();
}

// Stretches the objects of the active vector layer by percentages the user enters. The undo step
// is pushed only after the dialog is accepted and before the resampling, so it holds the
// unstretched layer.
void TFormObject::Zoom(bool fixedPosition) {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  double px = 100, py = 100;
  if (!AskObjectStretch(fixedPosition, &px, &py)) return;
  CommandUndo(t)->PushUndoLayer(*t.layer, t.e->ActiveIndex(), "Transform Vector");
  // Percentages become factors here: 150 gives 1.5, and the initial 100 leaves the size alone.
  t.layer->ResampleVector(px / 100, py / 100, true, fixedPosition);
  t.w->FormResize(this);
  MainForm->FormUpdate(0x8A0);
  UndoWindowControl();
}

void TFormObject::ObjectFlipItemClick(bool vertical) {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr) return;
  // The flip records a whole-layer step of its own and the layer command another.
  CommandUndo(t)->PushUndoLayer(*t.layer, t.e->ActiveIndex(), vertical ? "Vector UpsideDown" : "Vector Mirror");
  if (vertical) {
    kelm::command::EventLayerUpsideDown(t.w->ac->Event());
  } else {
    kelm::command::EventLayerMirror(t.w->ac->Event());
  }
  MainForm->FormUpdate(0xA20);
  UndoWindowControl();
}

// ---- Converting ----

void TFormObject::ObjectConvertItemClick(int to) {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  kelm::CDizovLayerVector& objects = t.layer->Vector();
  if (SelectedCount(objects) != 1) return;
  const int i = objects.List().index;
  kelm::CDizovVector* v = objects.Object(i);
  if (v == nullptr) return;
  const kelm::TVectorType type = v->prop.type;
  double x = 0, y = 0, w = 0, h = 0;
  // 0 to polygon, 1 to frame, 2 to frame rectangle.
  if (to == 0 && type != kelm::VECTOR_FRAME) return;
  if (to == 1 && type != kelm::VECTOR_POLYGON && type != kelm::VECTOR_FRAME_RECT) return;
  // IsRect also fills x, y, w and h, which the last branch below uses. It runs only for a frame,
  // and a frame whose points do not form a rectangle is refused.
  if (to == 2 && (type != kelm::VECTOR_FRAME || !kelm::IsRect(v->points, &x, &y, &w, &h))) return;
  CommandUndo(t)->PushUndoVector(*v, t.e->ActiveIndex(), i, "Vector Convert");
  // Read before the object is changed, so that a frame and a frame rectangle can pass their line
  // width on to each other.
  const double width = v->prop.lineWidth;
  if (to == 0) {
    // A copy, because SetPolygon changes the very object that owns these points.
    const kelm::CDizovVector::Points points = v->points;
    v->SetPolygon(points, false, 1.0);
  } else if (to == 1 && type == kelm::VECTOR_POLYGON) {
    const kelm::CDizovVector::Points points = v->points;
    // A polygon is a filled shape, so the new frame takes its line width from the current control
    // settings.
    v->SetFrame(points, kelm::AM()->control->fillWidth);
  } else if (to == 1) {
    const kelm::NRECT r = v->rect;
    // The corners run clockwise from the top left: a rectangle at 10, 20 sized 100 by 50 gives 10,
    // 20, then 110, 20, then 110, 70, then 10, 70.
    const kelm::CDizovVector::Points points = {{double(r.x), double(r.y)},
                                               {double(r.x + r.width), double(r.y)},
                                               {double(r.x + r.width), double(r.y + r.height)},
                                               {double(r.x), double(r.y + r.height)}};
    v->SetFrame(points, width);
  } else {
    v->SetFrameRect(x, y, w, h, width);
  }
  if (to != 0) v->ResizeThumb();
  // The object's thumbnail is renewed before the layer's, once the new shape is set.
  v->UpdateThumb();
  t.layer->UpdateThumb();
  t.layer->OnUpdate();
  MainForm->FormUpdate(0x8A0);
  t.w->FormResize(this);
}

// Puts the picture of one selected image or text object on the clipboard. The object itself is
// only read, so there is no undo step and no redraw.
void TFormObject::ObjectConvertImageItemClick() {
  CommandTarget t = CommandActive();
  if (!t || t.layer == nullptr || !t.layer->IsVector()) return;
  kelm::CDizovLayerVector& objects = t.layer->Vector();
  if (SelectedCount(objects) != 1) return;
  const kelm::CDizovVector* v = objects.Object(objects.List().index);
  if (v == nullptr || (v->prop.type != kelm::VECTOR_IMAGE && v->prop.type != kelm::VECTOR_TEXT)) return;
  // The depth tells which of the object's three images holds its picture. Any depth other than 8
  // or 1 is taken from the 32-bit one.
  if (v->bpp == 8) {
    kelm::SetClipboard(&v->image8);
  } else if (v->bpp == 1) {
    kelm::SetClipboard(&v->image1);
  } else {
    kelm::SetClipboard(&v->image32);
  }
}
