#include "app/windows/object/form_object.h"
#include "dizov/model/message_text.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <functional>

#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/geom.h"
#include "kelm/base/sys.h"
#include "kelm/ui/object_view.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

namespace {

constexpr const char* kObjectSection = "ObjectWindow";

TMDIChild* ObjectActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

kelm::CDizovEngine* ObjectEngine() {
  TMDIChild* w = ObjectActive();
  return w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr;
}

// Half a row: the wheel's and the drag scroll's step.
int ObjectHalfRow() { return kelm::CDizov::MagInt(40) / 2; }

// The kind icons, drawn here as small marks: text, rect, polygon, ellipse, image, stroke, frame,
// line, comic guide, 3D, frame rect.
void ObjectIcon(kelm::CImageViewWin32& icon, int kind) {
  QImage picture(12, 12, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    p.setPen(QColor(40, 40, 40));
    switch (kind) {
      case 0: p.drawText(QRect(0, 0, 12, 12), Qt::AlignCenter, QStringLiteral("T")); break;
      case 1: p.fillRect(2, 2, 8, 8, QColor(40, 40, 40)); break;
      case 2: p.drawPolygon(QPolygon({QPoint(6, 1), QPoint(11, 10), QPoint(1, 10)})); break;
      case 3: p.drawEllipse(1, 1, 9, 9); break;
      case 4: p.drawRect(1, 2, 9, 7); p.drawLine(2, 8, 5, 5); p.drawLine(5, 5, 9, 8); break;
      case 5: p.drawArc(1, 1, 10, 10, 0, 180 * 16); break;
      case 6: p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(10, 2), QPoint(9, 10), QPoint(2, 9)})); break;
      case 7: p.drawLine(1, 10, 10, 1); break;
      case 8: p.drawRect(2, 1, 7, 9); p.drawRect(4, 3, 3, 5); break;
      case 9: p.drawRect(1, 4, 6, 6); p.drawLine(1, 4, 4, 1); p.drawLine(7, 4, 10, 1); p.drawLine(4, 1, 10, 1); break;
      default: p.drawRect(1, 1, 9, 9); p.drawRect(3, 3, 5, 5); break;
    }
  }
  velmio::GetDCImage(picture, &icon);
  kelm::CDizov::ApplyUIMag(&icon, 1.0);
}

}  // namespace

TFormObject* FormObject = nullptr;

TFormObject::TFormObject(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QString::fromStdWString(Str(0)));
  setMouseTracking(true);
  MainMenu = new QMenuBar(this);
  MainMenu->setNativeMenuBar(false);
  ObjectItem = MainMenu->addMenu(QStringLiteral("オブジェクト(&O)"));
  SelectItem = MainMenu->addMenu(QStringLiteral("選択(&S)"));

  QMenu* add = ObjectItem->addMenu(QStringLiteral("追加(&A)"));
  ObjectAddItem = add->menuAction();
  ObjectAddRectItem = add->addAction(QStringLiteral("矩形(&R)..."));
  ObjectAddEllipseItem = add->addAction(QStringLiteral("楕円(&E)..."));
  ObjectAddPolygonItem = add->addAction(QStringLiteral("多角形(&P)..."));
  ObjectAddFrameItem = add->addAction(QStringLiteral("フレーム(&F)..."));
  ObjectAddFrameRectItem = add->addAction(QStringLiteral("矩形フレーム(&K)..."));
  add->addSeparator();
  ObjectAddTextItem = add->addAction(QStringLiteral("テキスト(&T)..."));
  ObjectAddImageItem = add->addAction(QStringLiteral("画像(&I)..."));
  add->addSeparator();
  ObjectAddComicItem = add->addAction(QStringLiteral("漫画補助線(&C)..."));
  ObjectAdd3DItem = add->addAction(QStringLiteral("3Dパース(&D)..."));
  ObjectCopyItem = ObjectItem->addAction(QStringLiteral("複製(&C)"));
  ObjectItem->addSeparator();
  QMenu* transform = ObjectItem->addMenu(QStringLiteral("移動・変形(&M)"));
  ObjectTransformItem = transform->menuAction();
  ObjectMoveItem = transform->addAction(QStringLiteral("移動(&M)..."));
  ObjectCenterItem = transform->addAction(QStringLiteral("中央に移動(&C)"));
  ObjectMirrorItem = transform->addAction(QStringLiteral("左右反転(&X)"));
  ObjectUpsideItem = transform->addAction(QStringLiteral("上下反転(&Y)"));
  transform->addSeparator();
  ObjectStretchItem = transform->addAction(QStringLiteral("拡大縮小(&S)..."));
  ObjectStretchFixedItem = transform->addAction(QStringLiteral("拡大縮小 / 位置固定 (&F)..."));
  QMenu* convert = ObjectItem->addMenu(QStringLiteral("変換(&T)"));
  ObjectConvertItem = convert->menuAction();
  ObjectConvertPolygonItem = convert->addAction(QStringLiteral("多角形に変換(&P)"));
  ObjectConvertFrameItem = convert->addAction(QStringLiteral("フレームに変換(&F)"));
  ObjectConvertFrameRectItem = convert->addAction(QStringLiteral("矩形フレームに変換(&K)"));
  convert->addSeparator();
  ObjectConvertImageItem = convert->addAction(QStringLiteral("画像をクリップボードにコピー(&I)"));
  ObjectItem->addSeparator();
  QMenu* import = ObjectItem->addMenu(QStringLiteral("インポート(&I)"));
  ObjectImportItem = import->menuAction();
  ObjectImportFileItem = import->addAction(QStringLiteral("ファイルから(&F)..."));
  ObjectExportItem = ObjectItem->addAction(QStringLiteral("エクスポート(&E)..."));
  ObjectItem->addSeparator();
  ObjectPropertyItem = ObjectItem->addAction(QStringLiteral("プロパティ(&P)..."));
  ObjectPropertyItem->setToolTip(QStringLiteral("オブジェクトのプロパティを設定します"));
  ObjectItem->addSeparator();
  ObjectDeleteItem = ObjectItem->addAction(QStringLiteral("削除(&D)"));
  ObjectDeleteItem->setToolTip(QStringLiteral("オブジェクトを削除します"));
  SelectAllItem = SelectItem->addAction(QStringLiteral("全てのオブジェクトを選択(&A)"));
  SelectInverseItem = SelectItem->addAction(QStringLiteral("選択状態の反転(&I)"));

  QObject::connect(ObjectItem, &QMenu::aboutToShow, this, [this] { ObjectItemClick(); });
  QObject::connect(SelectItem, &QMenu::aboutToShow, this, [this] { SelectItemClick(); });
  QObject::connect(SelectAllItem, &QAction::triggered, this, [this] { SelectAllItemClick(); });
  QObject::connect(SelectInverseItem, &QAction::triggered, this, [this] { SelectInverseItemClick(); });
  QObject::connect(ObjectPropertyItem, &QAction::triggered, this, [this] { ObjectPropertyItemClick(); });
  QObject::connect(ObjectDeleteItem, &QAction::triggered, this, [this] { ObjectDeleteItemClick(this); });
  const std::pair<QAction*, int> adds[] = {
      {ObjectAddRectItem, 0}, {ObjectAddEllipseItem, 1}, {ObjectAddFrameRectItem, 2}, {ObjectAddFrameItem, 3}};
  for (const auto& [item, kind] : adds) {
    QObject::connect(item, &QAction::triggered, this, [this, k = kind] { AddByDialog(k); });
  }
  QObject::connect(ObjectAddPolygonItem, &QAction::triggered, this, [this] { ObjectAddPolygonItemClick(); });
  QObject::connect(ObjectAddTextItem, &QAction::triggered, this, [this] { ObjectAddTextItemClick(); });
  QObject::connect(ObjectAddImageItem, &QAction::triggered, this, [this] { ObjectAddImageItemClick(); });
  QObject::connect(ObjectAddComicItem, &QAction::triggered, this, [this] { ObjectAddComicItemClick(); });
  QObject::connect(ObjectAdd3DItem, &QAction::triggered, this, [this] { ObjectAdd3DItemClick(); });
  QObject::connect(ObjectCopyItem, &QAction::triggered, this, [this] { ObjectCopyItemClick(); });
  QObject::connect(ObjectMoveItem, &QAction::triggered, this, [this] { ObjectMoveItemClick(); });
  QObject::connect(ObjectCenterItem, &QAction::triggered, this, [this] { ObjectCenterItemClick(); });
  QObject::connect(ObjectStretchItem, &QAction::triggered, this, [this] { Zoom(false); });
  QObject::connect(ObjectStretchFixedItem, &QAction::triggered, this, [this] { Zoom(true); });
  QObject::connect(ObjectMirrorItem, &QAction::triggered, this, [this] { ObjectFlipItemClick(false); });
  QObject::connect(ObjectUpsideItem, &QAction::triggered, this, [this] { ObjectFlipItemClick(true); });
  QObject::connect(ObjectConvertPolygonItem, &QAction::triggered, this, [this] { ObjectConvertItemClick(0); });
  QObject::connect(ObjectConvertFrameItem, &QAction::triggered, this, [this] { ObjectConvertItemClick(1); });
  QObject::connect(ObjectConvertFrameRectItem, &QAction::triggered, this, [this] { ObjectConvertItemClick(2); });
  QObject::connect(ObjectConvertImageItem, &QAction::triggered, this, [this] { ObjectConvertImageItemClick(); });
  QObject::connect(ObjectImportFileItem, &QAction::triggered, this, [this] { ObjectImportFileItemClick(); });
  QObject::connect(ObjectExportItem, &QAction::triggered, this, [this] { ObjectExportItemClick(); });

  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setEnabled(false);
  ScrollBarY->setFocusPolicy(Qt::NoFocus);

  PopupMenu = new QMenu(this);
  for (int i = 0; i < 8; ++i) {
    const int lines = 80 - 10 * i;
    QAction* item = PopupMenu->addAction(QString::number(lines) + "L");
    item->setCheckable(true);
    LineItems[size_t(i)] = item;
    QObject::connect(item, &QAction::triggered, this, [this, lines] { SetHalftoneLine(lines); });
  }
}

TFormObject::~TFormObject() { FormDestroy(this); }

void TFormObject::FormDestroy(shim::TObject*) {
  shown_ = nullptr;
  View.reset();
  bar_.reset();
}

std::wstring TFormObject::Str(int n) { return ObjectStr(n); }
QString TFormObject::NStr(int n) { return QString::fromStdWString(ObjectStr(n)); }

int TFormObject::PanelTop() const { return MainMenu->isVisible() ? MainMenu->height() : MainMenu->sizeHint().height(); }

kelm::CDizovView* TFormObject::ActView() const {
  TMDIChild* w = ObjectActive();
  return w != nullptr && w->ac != nullptr ? w->ac->View() : nullptr;
}

void TFormObject::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  View = std::make_unique<kelm::CDizovViewObject>();
  bar_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarY);
  bar_->SetOnScroll([this] {
    ScrollBarYScroll();
    UpdateView();
  });
  View->Initialize(bar_.get());
  LoadPlace(kObjectSection, true);
  for (int i = 0; i < kelm::CDizovViewObject::kIcons; ++i) {
    ObjectIcon(icons_[size_t(i)], i);
    View->SetLayerIcon(&icons_[size_t(i)], i);
  }
  // A block another run left on the clipboard names windows that are gone.
  ClearVectorClipboard();
  PaintHandler = true;
  FormResize(this);
}

void TFormObject::Translate() {
  translation::TranslateObject();
  // Texts of another script can stand taller than the design's: the bar takes the height its
  // new captions need, or they move behind its overflow mark.
  MainMenu->resize(MainMenu->width(), MainMenu->sizeHint().height());
  Layout();
}

void TFormObject::InitWindowPos() {
  ShowPlaced();
  if (MainForm == nullptr) return;
  const int width = kelm::CDizov::MagInt(212), height = kelm::CDizov::MagInt(225);
  const int status =
      MainForm->StatusBar != nullptr && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
  const int top = MainForm->Top() + MainForm->Height() - 4 - height - status;
  const int left = FormLayer != nullptr ? FormLayer->Left() - width : MainForm->Left();
  SetBounds(left, MainForm->MaxTop(top), width, height);
}

void TFormObject::SaveConfig() {
  RecordStubCall("TFormObject::SaveConfig");
  SavePlace(kObjectSection, true);
}

// ---- Drawing and layout ----

void TFormObject::Display(const kelm::CImageViewWin32& image, int x, int y) {
  shown_ = &image;
  shownX_ = x;
  shownY_ = y;
  update();
}

void TFormObject::FormPaint(shim::TObject*) {
  if (shown_ == nullptr) return;
  const QImage image = velmio::SurfaceImage(const_cast<kelm::CImageViewWin32&>(*shown_));
  if (image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(shownX_, PanelTop() + shownY_, image);
}

// The frame's refresh-order tests read the calls it makes of this window.
void TFormObject::UpdateView() {
  RecordStubCall("TFormObject::UpdateView");
  if (View && isVisible()) View->UpdateView(this, ActView());
  UpdateControl();
}

void TFormObject::UpdateControl() {
  if (!View) return;
  const int mode = View->Mode();
  if (mode < -1 || mode > 1) return;
  setWindowTitle(NStr(mode == 1 ? 2 : mode == 0 ? 1 : 0));
  ObjectItem->menuAction()->setEnabled(mode == 1);
  SelectItem->menuAction()->setEnabled(mode == 1);
}

void TFormObject::FormResize(shim::TObject*) {
  RecordStubCall("TFormObject::FormResize");
  Layout();
}

void TFormObject::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TFormObject::Layout() {
  const int top = PanelTop();
  const int barWidth = kelm::CDizov::MagInt(17);
  MainMenu->setGeometry(0, 0, ClientWidth(), top);
  const int height = std::max(0, ClientHeight() - top);
  ScrollBarY->setGeometry(ClientWidth() - barWidth, top, barWidth, height);
  if (!View) return;
  kelm::ForceScrollBar(bar_.get());
  View->OnResize(this, ActView(), std::max(0, ClientWidth() - 1 - barWidth), height);
  UpdateControl();
}

void TFormObject::StoreScrollPos() {
  kelm::CDizovEngine* e = ObjectEngine();
  kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer != nullptr && bar_) layer->objectScrollPos = bar_->Position();
}

void TFormObject::ScrollBarYScroll() { StoreScrollPos(); }

void TFormObject::Wheel(int delta) {
  if (ObjectActive() == nullptr || !View || !bar_->Enabled()) return;
  const int p = bar_->Position() + delta;
  bar_->SetPosition(delta > 0 ? std::min(p, bar_->Max()) : std::max(p, 0));
  kelm::ForceScrollBar(bar_.get());
  StoreScrollPos();
  UpdateView();
}

void TFormObject::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int, int, bool&) { Wheel(ObjectHalfRow()); }
void TFormObject::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int, int, bool&) { Wheel(-ObjectHalfRow()); }

void TFormObject::AutoScroll() {
  RecordStubCall("TFormObject::AutoScroll");
  if (!isVisible() || !View || !View->Dragging() || View->DragSource() == -1 || !bar_->Enabled()) return;
  const int y = mapFromGlobal(QCursor::pos()).y() - PanelTop();
  int p = bar_->Position();
  if (y < 0) {
    p = std::max(0, p - ObjectHalfRow());
  } else if (y > View->Panel().Height()) {
    p += ObjectHalfRow();
  } else {
    return;
  }
  kelm::ForceSetScrollBar(bar_.get(), p);
  StoreScrollPos();
  UpdateView();
}

// ---- Mouse and keys ----

void TFormObject::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  if (!View || MainForm == nullptr || !MainForm->EndFloating()) return;
  // The panel acts on the row of the last move; Qt sends no move before a press.
  View->OnMouseMove(this, ActView(), X, Y - PanelTop());
  MainForm->FormUpdate(View->OnMouseDown(this, ActView(), X, Y - PanelTop(), Button == shim::mbLeft));
}

void TFormObject::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  if (!View) return;
  const uint16_t flags = View->OnMouseMove(this, ActView(), X, Y - PanelTop());
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  PointerInside = true;
}

void TFormObject::FormMouseUp(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  if (!View) return;
  TMDIChild* w = ObjectActive();
  kelm::CDizovUndo* undo = w != nullptr && w->ac != nullptr ? w->ac->Data()->Undo() : nullptr;
  const uint16_t flags = View->OnMouseUp(this, ActView(), undo, X, Y - PanelTop(), Button == shim::mbLeft);
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (Button == shim::mbRight || kelm::IsKeydown(kelm::MODIFIER_CONTROL)) {
    if (PrepareHalftonePopup() && ShowPopups) PopupMenu->popup(QCursor::pos());
  }
}

bool TFormObject::PrepareHalftonePopup() {
  kelm::CDizovEngine* e = ObjectEngine();
  const kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  const kelm::CDither& dither = kelm::AM()->system->dither;
  if (layer == nullptr || !layer->Is1Bpp() || dither.Kind() != kelm::DITHER_HALFTONE) return false;
  for (int i = 0; i < 8; ++i) LineItems[size_t(i)]->setChecked(dither.HalftoneLines() == 80 - 10 * i);
  return true;
}

void TFormObject::FormDblClick(shim::TObject*) {
  if (!View) return;
  const int index = View->OnDoubleClick(this, ActView());
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  PopupProp(index);
  kelm::EndWaitCursor(cursor);
}

void TFormObject::CheckCursorInside() {
  if (!View || View->Dragging()) return;
  const QPoint p = mapFromGlobal(QCursor::pos()) - QPoint(0, PanelTop());
  const bool inside =
      p.x() >= 0 && p.y() >= 0 && p.x() < View->Panel().Width() && p.y() < View->Panel().Height();
  if (!inside && PointerInside) View->OnMouseMove(this, ActView(), -1, -1);
  PointerInside = inside;
}

void TFormObject::FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) {
  TToolForm::FormKeyDown(Sender, Key, Shift);
  UpdateView();
}

void TFormObject::FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) {
  TToolForm::FormKeyUp(Sender, Key, Shift);
  UpdateView();
}

// ---- Menus ----

TFormObject::TList* TFormObject::ActiveVector() {
  kelm::CDizovEngine* e = ObjectEngine();
  return e != nullptr ? e->ActiveVectors() : nullptr;
}

void TFormObject::ObjectItemClick() {
  for (QAction* a : {ObjectAddItem, ObjectCopyItem, ObjectPropertyItem, ObjectDeleteItem, ObjectImportItem,
                     ObjectExportItem, ObjectTransformItem, ObjectConvertItem, ObjectConvertPolygonItem,
                     ObjectConvertFrameItem, ObjectConvertFrameRectItem, ObjectConvertImageItem}) {
    a->setEnabled(false);
  }
  kelm::CDizovEngine* e = ObjectEngine();
  kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || !layer->IsVector()) return;
  const TList& list = layer->Vector().List();
  const bool locked = layer->Locked();
  const int n = list.num;
  int selected = 0;
  for (int i = 0; i < n; ++i) selected += layer->Vector().Selected(i) ? 1 : 0;
  const bool one = selected == 1;
  const kelm::CDizovVector* c = list.index >= 0 && list.index < n ? list.items[list.index] : nullptr;

  ObjectAddItem->setEnabled(!locked);
  ObjectCopyItem->setEnabled(one && !locked && n > 0);
  ObjectDeleteItem->setEnabled(!locked && n > 0);
  ObjectTransformItem->setEnabled(!locked && n > 0);
  ObjectImportItem->setEnabled(!locked && n == 0);
  ObjectExportItem->setEnabled(n > 0);
  ObjectPropertyItem->setEnabled(!locked && n > 0);
  ObjectAddComicItem->setEnabled(e->ComicTemplateNum() == 0);
  // The convert items do not look at the lock.
  ObjectConvertItem->setEnabled(c != nullptr && one);
  if (c != nullptr && one) {
    const kelm::TVectorType t = c->prop.type;
    double x = 0, y = 0, w = 0, h = 0;
    ObjectConvertFrameItem->setEnabled(t == kelm::VECTOR_POLYGON || t == kelm::VECTOR_FRAME_RECT);
    ObjectConvertPolygonItem->setEnabled(t == kelm::VECTOR_FRAME);
    ObjectConvertFrameRectItem->setEnabled(t == kelm::VECTOR_FRAME && kelm::IsRect(c->points, &x, &y, &w, &h));
    ObjectConvertImageItem->setEnabled(t == kelm::VECTOR_IMAGE || t == kelm::VECTOR_TEXT);
  }
  if (c != nullptr) {
    const bool movable = c->CanMoveCenter();
    for (QAction* a : {ObjectMoveItem, ObjectCenterItem, ObjectMirrorItem, ObjectUpsideItem, ObjectStretchItem,
                       ObjectStretchFixedItem}) {
      a->setEnabled(movable);
    }
  }
  if (ObjectPropertyItem->isEnabled()) {
    ObjectPropertyItem->setEnabled(one);
    kelm::TVectorType common = kelm::VECTOR_NONE;
    if (layer->Vector().SelectedType(&common) && common == kelm::VECTOR_TEXT) ObjectPropertyItem->setEnabled(true);
  }
}

void TFormObject::SelectItemClick() {
  SelectAllItem->setEnabled(false);
  SelectInverseItem->setEnabled(false);
  kelm::CDizovEngine* e = ObjectEngine();
  kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || !layer->IsVector()) return;
  int selected = 0;
  for (int i = 0; i < layer->Vector().Num(); ++i) selected += layer->Vector().Selected(i) ? 1 : 0;
  const bool differs = selected != layer->Vector().Num();
  SelectAllItem->setEnabled(differs);
  SelectInverseItem->setEnabled(differs);
}

void TFormObject::SelectAllItemClick() {
  TList* list = ActiveVector();
  if (list == nullptr) return;
  for (int i = 0; i < list->sel.num; ++i) *list->sel.items[i] = true;
  if (TMDIChild* w = ObjectActive()) w->FormResize(this);
  FormResize(this);
}

void TFormObject::SelectInverseItemClick() {
  TList* list = ActiveVector();
  if (list == nullptr) return;
  for (int i = 0; i < list->sel.num; ++i) *list->sel.items[i] = !*list->sel.items[i];
  list->select_adjust();
  if (TMDIChild* w = ObjectActive()) w->FormResize(this);
  FormResize(this);
}

void TFormObject::ObjectPropertyItemClick() {
  TList* list = ActiveVector();
  PopupProp(list != nullptr && list->num > 0 ? list->index : -1);
}


void TFormObject::SetHalftoneLine(int lines) {
  kelm::CDizovEngine* e = ObjectEngine();
  const int dpi = e != nullptr ? e->Dpi() : 600;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CDither& dither = kelm::AM()->system->dither;
  dither.SetHalftoneInfo(lines, dpi);
  dither.SetType(kelm::DITHER_HALFTONE);
  kelm::EndWaitCursor(cursor);
  UpdateView();
}

void TFormObject::Refresh(TMDIChild* w) {
  if (w != nullptr) w->UpdateViewDirty();
  if (FormNavi != nullptr) FormNavi->FormResize(this);
  if (FormLayer != nullptr) FormLayer->UpdateView();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  FormResize(this);
}

void TFormObject::AfterMoveObject(TMDIChild*) {
  if (MainForm != nullptr) MainForm->FormUpdate(0xA20);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}
