/*
 * Runs the window that edits a 3D scene: the scene picture on the left, and a tool strip, a page
 * of settings and the object list on the right. It works on its own copy, Objects and Scene, which
 * InitScene fills with a default stage or GetStyle fills from a vector object, and which SetStyle
 * writes back. FormCreate has to run before these, because it makes the view that draws and edits
 * the scene. Pointer events are sent by position to the view, the strip or the list; a change of
 * the active object then refreshes the controls. The view, strip and list draw into their own
 * images, and FormPaint copies those images to the window.
 */
#include "app/windows/object/form_object3d.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <cmath>

#include "app/windows/object/form_object3d_property.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "platform/cursors.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"
#include "platform/up_down.h"

TFormObject3D* FormObject3D = nullptr;

namespace {

int Obj3DMag(int n) { return kelm::CDizov::MagInt(n); }

// Sizes at scale 1; the layout code passes them through Obj3DMag. With the 681 by 486 client area
// the scene gets 681 - 196 = 485 by 486 - 19 = 467.
constexpr int kObj3DPageWidth = 196, kObj3DPageHeight = 133, kObj3DStripHeight = 20, kObj3DToolCell = 24;
constexpr int kObj3DPanelHeight = 34, kObj3DStatusHeight = 19, kObj3DScrollWidth = 17;
constexpr int kObj3DClientWidth = 681, kObj3DClientHeight = 486;
constexpr uint16_t kObj3DVkSpace = 0x20, kObj3DVkAlt = 0x12;
constexpr int kObj3DZoomCursor = 15;

// The view and the list each have a button type of their own. A value that is neither right nor
// middle counts as left.
kelm::TButtonType Obj3DListButton(kelm::CScene3DView::TButton b) {
  return b == kelm::CScene3DView::BUTTON_RIGHT    ? kelm::BUTTON_RIGHT
         : b == kelm::CScene3DView::BUTTON_MIDDLE ? kelm::BUTTON_MIDDLE
                                                  : kelm::BUTTON_LEFT;
}

// Cursor kinds the window sets, so that it sets one only when it changes.
enum TObj3DCursor : int { kCursorArrow, kCursorZoom, kCursorHand, kCursorSizeAll, kCursorForbidden };

// The three letter pictures of the axis arrows and the three tool icons, drawn here (the window
// ships no picture files of its own).
QImage Obj3DLetter(QChar letter) {
  QImage picture(8, 10, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  QFont f;
  f.setPixelSize(10);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(picture.rect(), Qt::AlignCenter, QString(letter));
  return picture;
}

QImage Obj3DToolIcon(int tool) {
  // The icon is drawn at scale 1, one strip cell in size; BuildTools enlarges it afterwards.
  QImage picture(kObj3DToolCell, kObj3DStripHeight, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  if (tool == 0) {  // an arrow pointer
    const QPointF arrow[] = {{8, 3}, {8, 16}, {11, 13}, {14, 18}, {16, 17}, {13, 12}, {17, 12}};
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
  } else if (tool == 1) {  // four arrows
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(12, 2), QPointF(12, 18));
    p.drawLine(QPointF(4, 10), QPointF(7, 7));
    p.drawLine(QPointF(20, 10), QPointF(17, 7));
    p.drawLine(QPointF(12, 2), QPointF(9, 5));
    p.drawLine(QPointF(12, 18), QPointF(9, 15));
  } else {  // a turning arc
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at 30 degrees and spans 280, and the gap is left beside the two lines of the
    // arrow head.
    p.drawArc(QRectF(5, 3, 14, 14), 30 * 16, 280 * 16);
    p.drawLine(QPointF(17, 4), QPointF(18, 8));
    p.drawLine(QPointF(18, 8), QPointF(14, 8));
  }
  return picture;
}

}  // namespace

// Builds just the widgets. The view and the scroll adapter come later in FormCreate, which is why
// many methods test View for null.
TFormObject3D::TFormObject3D(QWidget* owner) : FormBase(owner) {
  setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  BuildMenus();
  PageControl = new QTabWidget(this);
  BuildTabs();
  ScrollBar = new QScrollBar(Qt::Vertical, this);
  ScrollBar->setEnabled(false);
  Panel = new QWidget(this);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), Panel);
  BitBtnOk->setGeometry(Obj3DMag(108), Obj3DMag(4), Obj3DMag(85), Obj3DMag(25));
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  StatusText = new QLabel(StatusBar);
  StatusText->setTextFormat(Qt::PlainText);
  StatusBar->addWidget(StatusText, 1);
  Timer = new QTimer(this);
  Timer->setInterval(50);
  // Polls because keys such as Alt change the cursor while the pointer rests and no mouse event
  // arrives. FormCreate starts the timer.
  QObject::connect(Timer, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateCursor();
  });
  // The menu's height is added on top, so the area below the menu keeps its full 486 at scale 1.
  resize(Obj3DMag(kObj3DClientWidth), Obj3DMag(kObj3DClientHeight) + MenuHeight());
  PaintHandler = true;
  // Without tracking, Qt reports moves only while a button is held, and the cursor and status text
  // would not follow a free pointer.
  setMouseTracking(true);
}

TFormObject3D::~TFormObject3D() {
  // The list panel keeps a pointer to the adapter; the view owns the surfaces it shows.
  ListView.Initialize(nullptr, 0);
}

int TFormObject3D::MenuHeight() const { return MainMenu != nullptr ? MainMenu->sizeHint().height() : 0; }

// This is the border for pointer events: an x at or beyond it belongs to the strip or the list. It
// is 0 without a view.
int TFormObject3D::AreaWidth() const { return View != nullptr ? View->surface->Width() : 0; }

// The top is counted from below the menu bar, as in ListRect. Code that places widgets or paints
// adds MenuHeight to it.
QRect TFormObject3D::PageRect() const {
  const int w = Obj3DMag(kObj3DPageWidth);
  return QRect(width() - w, Obj3DMag(kObj3DStripHeight), w, Obj3DMag(kObj3DPageHeight));
}

QRect TFormObject3D::ListRect() const {
  const QRect page = PageRect();
  const int top = page.height() + Obj3DMag(kObj3DStripHeight);
  // What remains between the page and the OK panel. At scale 1 and a 486 high client area this is
  // 486 - 19 - 133 - 34 - 20 = 280, starting at 153 and 196 - 17 = 179 wide. The result is held at
  // 1 or more for a very low window.
  const int h = height() - MenuHeight() - Obj3DMag(kObj3DStatusHeight) - page.height() - Obj3DMag(kObj3DPanelHeight) -
                Obj3DMag(kObj3DStripHeight);
  return QRect(page.left(), top, page.width() - Obj3DMag(kObj3DScrollWidth), std::max(h, 1));
}

void TFormObject3D::LayOut() {
  const int top = MenuHeight();
  if (MainMenu != nullptr) MainMenu->setGeometry(0, 0, width(), top);
  const QRect page = PageRect();
  PageControl->setGeometry(page.translated(0, top));
  const QRect list = ListRect();
  ScrollBar->setGeometry(width() - Obj3DMag(kObj3DScrollWidth), list.top() + top, Obj3DMag(kObj3DScrollWidth), list.height());
  // The panel and the status bar are measured up from the window's bottom edge, so the menu's
  // height is not added here.
  Panel->setGeometry(page.left(), height() - Obj3DMag(kObj3DStatusHeight) - Obj3DMag(kObj3DPanelHeight), page.width(),
                     Obj3DMag(kObj3DPanelHeight));
  StatusBar->setGeometry(0, height() - Obj3DMag(kObj3DStatusHeight), width(), Obj3DMag(kObj3DStatusHeight));
}

// Tool i gets icon i, and the same number is the view's tool mode, so the order here must match
// the strip and the digit keys.
void TFormObject3D::BuildTools() {
  const QChar letters[3] = {QLatin1Char('X'), QLatin1Char('Y'), QLatin1Char('Z')};
  for (int i = 0; i < 3; ++i) {
    velmio::GetDCImage(Obj3DLetter(letters[i]), &AxisLabels[size_t(i)]);
    velmio::GetDCImage(Obj3DToolIcon(i), &ToolIcons[size_t(i)]);
    kelm::CDizov::ApplyUIMag(&AxisLabels[size_t(i)], 1.0);
    kelm::CDizov::ApplyUIMag(&ToolIcons[size_t(i)], 1.0);
  }
}

void TFormObject3D::FormCreate(shim::TObject*) {
  CurrentColor = kelm::CObject3D::ColorDefault();
  BuildTools();
  Scene.Initialize(&Objects);
  // The scene keeps pointers to these pictures, so the AxisLabels array must stay in place as long
  // as the scene uses them.
  Scene.labelX = &AxisLabels[0];
  Scene.labelY = &AxisLabels[1];
  Scene.labelZ = &AxisLabels[2];
  scrollAdapter_ = std::make_unique<velmio::ScrollBarQt>(ScrollBar);
  scrollAdapter_->SetOnScroll([this] { UpdateView(); });
  // The second argument is the list's top, 133 + 20 = 153 at scale 1. It must agree with the top
  // that ListRect works out.
  ListView.Initialize(scrollAdapter_.get(), Obj3DMag(kObj3DPageHeight) + Obj3DMag(kObj3DStripHeight));
  ListView.SetObjects(&Objects);
  ListView.SetCamera(&Scene);
  ToolImage.Resize(Obj3DMag(kObj3DPageWidth), Obj3DMag(kObj3DStripHeight));
  View = std::make_unique<kelm::CScene3DView>(&Scene, kelm::CDizov::UIMag());
  // The picture handed over is not used; the callback just asks for a paint, and FormPaint reads
  // the view's surface itself.
  View->show = [this](const kelm::CImageViewWin32&) { update(); };
  // These pages start hidden. They are found by widget, so their order in the tab control does not
  // matter.
  for (QWidget* tab : {TabSheetBox, TabSheetPlane, TabSheetCamera}) {
    PageControl->setTabVisible(PageControl->indexOf(tab), false);
  }
  MouseIsDown = false;
  InstallHooks();
  StatusKind = kStatusCamera;
  LayOut();
  UpdateStatus();
  Timer->start();
}

void TFormObject3D::InstallHooks() {
  // The array holds kHookCount - 1 widgets, as slot 0 is the OK button's. A new control needs
  // kHookCount raised with it: too small a count does not compile, and too large a one leaves null
  // widgets at the end.
  QWidget* wheelOnly[kHookCount - 1] = {
      EditBoxDivLong,   EditBoxDivShort,     EditPlaneDivLong,      EditPlaneDivShort,   EditBoxX,
      EditBoxY,         EditBoxZ,            EditPlaneX,            EditPlaneZ,          UpDownBoxDivLong,
      UpDownBoxDivShort, UpDownPlaneDivLong, UpDownPlaneDivShort,   TrackBarCameraAngle, EditRoofDivLong,
      EditRoofDivShort, EditStairwayDivLong, EditStairwayDivShort,  EditStairwayStep,    EditRoofX,
      EditRoofY,        EditRoofZ,           EditStairwayX,         EditStairwayY,       EditStairwayZ,
      TrackBarRoofCenter, ComboBoxPlaneTemplate, EditObjX,          EditObjY,            EditObjZ,
      CheckBoxObjAspect, CheckBoxDefaultCamera};
  // The OK button also hooks key presses and releases, while the other controls hook just the
  // wheel.
  Hooks[0].Set(this, BitBtnOk, shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);
  for (int i = 0; i < kHookCount - 1; ++i) Hooks[size_t(i + 1)].Set(this, wheelOnly[i], shim::CHookMessage::kWheel);
}

// ---- The callers' side ----

void TFormObject3D::InitScene() {
  // Replaces whatever was being edited with a single stage plane. CanvasRect must be set first,
  // since the view's image rectangle takes its size.
  Objects.Clear();
  kelm::CObject3D* stage = Objects.Add();
  stage->SetPlaneXZ(364, 273, 1, 1);
  stage->color = kelm::CObject3D::ColorDefault();
  stage->color.a = 255;
  // 364 / 4 and 273 / 3 both give 91, so the stage can be divided into square cells.
  stage->divlong = 4;
  stage->divshort = 3;
  stage->SetBottom(0);
  stage->stage = true;
  stage->name = Str(12);
  Scene.Initialize(&Objects);
  // Goes through the base class because the scene's own Initialize, which takes the object list,
  // hides the camera's version without arguments. This puts the camera in its starting state.
  static_cast<kelm::CCamera3D&>(Scene).Initialize();
  if (View != nullptr) View->imageRect = kelm::NRECT(0, 0, CanvasRect.width, CanvasRect.height);
  UpdateControl();
  OnResize();
}

// Loads a copy, so edits here leave the vector object alone until SetStyle. Null changes nothing.
void TFormObject3D::GetStyle(const kelm::CDizovVector* vector) {
  if (vector == nullptr) return;
  Objects.Copy(vector->objects);
  Scene.Copy(&vector->scene);
  // The view works from origin 0, 0 and needs just the size. The place on the canvas stays in
  // CanvasRect, where OnResize uses it to sample the overlay.
  View->imageRect = kelm::NRECT(0, 0, vector->rect.width, vector->rect.height);
  CanvasRect = vector->rect;
  View->toolMode = kelm::CScene3DView::TOOL_SELECT;
  // Freshly loaded data counts as unedited, so closing straight away asks nothing.
  View->edited = false;
  UpdateControl();
  OnResize();
}

void TFormObject3D::SetStyle(kelm::CDizovVector* vector) const {
  if (vector == nullptr) return;
  // A vector object without a 3D list gets one here, and the list stays with it.
  if (vector->objects == nullptr) vector->objects = new kelm::CObjects3DList;
  vector->objects->Copy(&Objects);
  vector->scene.Copy(&Scene);
  // Ties the copied scene to the vector's own list instead of this window's Objects. AfterEdit
  // comes last, when both the objects and the scene are in place.
  vector->scene.Initialize(vector->objects);
  vector->objects->AfterEdit();
}

bool TFormObject3D::IgnoreKeyMessage(uint16_t vk) const { return vk == kObj3DVkSpace && isVisible(); }

std::wstring TFormObject3D::Str(int n) { return Object3DStr(n); }

// ---- Drawing ----

void TFormObject3D::UpdateView() {
  // A hidden window is not rendered here; FormShow renders the scene when the window appears.
  if (!isVisible() || View == nullptr) return;
  View->UpdateView();
  UpdateDisplay();
}

void TFormObject3D::DrawToolStrip() {
  const kelm::TBpp32 white = kelm::TBpp32::FromValue(0xFFFFFFFFu), grey = kelm::TBpp32::FromValue(0xFFE8E8E8u);
  for (int y = 0; y < ToolImage.Height(); ++y) {
    // A checkerboard of 5 pixel squares, grey where the two square numbers add up to an odd value.
    // At x 7, y 3 it is 1 + 0, so grey; at x 7, y 8 it is 1 + 1, so white.
    for (int x = 0; x < ToolImage.Width(); ++x) ToolImage.PixelSet(x, y, ((x / 5 + y / 5) & 1) != 0 ? grey : white);
  }
  const int cell = Obj3DMag(kObj3DToolCell), h = Obj3DMag(kObj3DStripHeight);
  for (int i = 0; i < 3; ++i) {
    ToolImage.Blt(i * cell, 0, &ToolIcons[size_t(i)]);
    // Black is laid over the icons of the tools not in use, which leaves the current one
    // brightest.
    if (View == nullptr || View->toolMode != i) {
      ToolImage.Fill(i * cell, 0, cell, h, kelm::TBpp32::FromValue(0xFF000000u), 64);
    }
  }
}

// Redraws the list and the strip but not the scene, whose surface is painted as it last stood.
// UpdateView is the call that renders all three.
void TFormObject3D::UpdateDisplay() {
  ListView.UpdateView(nullptr);
  DrawToolStrip();
  update();
}

void TFormObject3D::FormPaint(shim::TObject*) {
  QPainter painter(this);
  const int top = MenuHeight();
  const auto draw = [&painter](int x, int y, kelm::CImageViewWin32& image) {
    const QImage picture = velmio::SurfaceImage(image);
    // Conversion to RGB32 drops the alpha channel, so each picture covers what lies under it.
    if (!picture.isNull()) painter.drawImage(QPoint(x, y), picture.convertToFormat(QImage::Format_RGB32));
  };
  if (View != nullptr && View->surface != nullptr) draw(0, top, *View->surface);
  draw(PageRect().left(), top, ToolImage);
  const QRect list = ListRect();
  draw(list.left(), list.top() + top, const_cast<kelm::CImageViewWin32&>(ListView.Panel()));
}

// Sizes the view and the list, and does nothing without an active document or a view. InitScene
// and GetStyle call it too, since a new canvas size changes the image rectangle even when the
// window keeps its size.
void TFormObject3D::OnResize() {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (child == nullptr || View == nullptr) return;
  LayOut();
  const int w = std::max(width() - PageRect().width(), 1);
  const int h = std::max(height() - MenuHeight() - Obj3DMag(kObj3DStatusHeight), 1);
  if (SceneOverlayItem->isChecked() && CanvasRect.width > 0 && CanvasRect.height > 0 && child->ac != nullptr &&
      child->ac->Core() != nullptr) {
    kelm::CWaitCursor wait;
    // The rectangle is asked for the coming size, before the view itself is resized, so the
    // sampled overlay fits the picture about to be drawn.
    const kelm::NRECT r = View->ImgRect(w, h);
    child->ac->Core()->GetOverlay3D(CanvasRect, r, OverlayImage);
    ++OverlaySamples;
    // The view is given a pointer to this window's image, not a copy.
    View->overlay = &OverlayImage;
  }
  View->OnResize(w, h);
  const QRect list = ListRect();
  ListView.SetLeft(list.left());
  ListView.OnResize(list.width(), list.height());
  UpdateDisplay();
}

void TFormObject3D::FormResize(shim::TObject*) {
  // The widgets are placed even while hidden, but the sampling and rendering in OnResize wait
  // until the window is visible.
  LayOut();
  if (isVisible()) OnResize();
}

void TFormObject3D::FormShow(shim::TObject*) {
  if (View != nullptr) View->UpdateView();
  UpdateCaption();
}

void TFormObject3D::UpdateCaption() {
  const bool move = View != nullptr && View->toolMode == kelm::CScene3DView::TOOL_MOVE;
  // The move tool has its own caption; select and rotate share the other.
  SetCaption(QString::fromStdWString(Str(move ? 21 : 20)));
}

void TFormObject3D::UpdateStatus() {
  const kelm::CObject3D* obj = ActiveObject();
  // With the pointer over the right-hand side the text is left alone, so a tool name set by a
  // click on the strip stays readable until the pointer returns to the scene.
  if (obj == nullptr || LastX >= PageRect().left()) return;
  std::wstring text;
  const bool alt = kelm::IsKeydown(kObj3DVkAlt);
  // Radians to whole degrees, cut towards zero: 45.9 shows as 45 and -0.5 as 0.
  const auto deg = [](double radians) { return kelm::IntToStringN(int(std::trunc(kelm::Deg(radians)))); };
  // Alt shows the camera's distance and angle with any tool, but the rotation and refusal texts
  // below replace it. With the move or rotate tool, no Alt and the camera kind, the text stays
  // empty and clears the bar.
  if (alt || (StatusKind == kStatusCamera && View->toolMode == kelm::CScene3DView::TOOL_SELECT)) {
    text = Str(10) + kelm::IntToStringN(int(std::trunc(Scene.distance))) + L" cm / " + Str(11) + deg(Scene.ry) +
           L" deg ";
  }
  if (StatusKind == kStatusRotation) {
    text = Str(4) + deg(obj->rotationY) + L" deg / " + Str(5) + deg(obj->rotationX) + L" deg / " + Str(6) +
           deg(obj->rotationZ) + L" deg " + Str(7);
  } else if (StatusKind == kStatusRefused) {
    text = Str(obj->IsStage() ? 9 : 8);
  }
  StatusText->setText(QString::fromStdWString(text));
}

void TFormObject3D::UpdateCursor() {
  const kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr || View == nullptr) return;
  int kind = kCursorArrow;
  const int mode = View->toolMode;
  // The order of the tests is the order of precedence: the right-hand side first, then the zoom
  // keys, the camera keys and last the tool.
  if (LastX >= AreaWidth()) {
    kind = kCursorArrow;
  } else if (kelm::CScene3DView::ZoomKeyDown()) {
    kind = kCursorZoom;
  } else if (kelm::CScene3DView::CameraKeyDown()) {
    kind = kCursorHand;
  } else if (mode != kelm::CScene3DView::TOOL_SELECT && obj->CanMove()) {
    kind = mode == kelm::CScene3DView::TOOL_MOVE ? kCursorSizeAll : kCursorArrow;
  } else if (mode != kelm::CScene3DView::TOOL_SELECT) {
    // The active object cannot be moved, so the cursor forbids it, except that Alt brings back the
    // arrow.
    kind = kelm::IsKeydown(kObj3DVkAlt) ? kCursorArrow : kCursorForbidden;
  }
  // The timer calls this every 50 ms, so the cursor is set only when its kind differs from the
  // last one.
  if (kind == CursorKind_) return;
  CursorKind_ = kind;
  switch (kind) {
    case kCursorZoom: setCursor(kelm::ScreenCursor(kObj3DZoomCursor)); break;
    case kCursorHand: setCursor(Qt::PointingHandCursor); break;
    case kCursorSizeAll: setCursor(Qt::SizeAllCursor); break;
    case kCursorForbidden: setCursor(Qt::ForbiddenCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
  }
}

// ---- Pointer and keys ----

void TFormObject3D::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  const QPoint p = ClientPoint(X, Y);
  if (p.y() < 0) return;  // the menu bar's
  // Kept for the release as well: FormMouseUp passes this stored button on and ignores its own
  // argument.
  LastButton = Button == shim::mbRight    ? kelm::CScene3DView::BUTTON_RIGHT
               : Button == shim::mbMiddle ? kelm::CScene3DView::BUTTON_MIDDLE
                                          : kelm::CScene3DView::BUTTON_LEFT;
  MouseIsDown = true;
  LastX = p.x();
  LastY = p.y();
  if (p.x() < AreaWidth()) {
    // A press may select another object. Comparing the active index before and after limits the
    // refresh of the controls to a real change.
    const int before = Objects.Active();
    View->OnMouseDown(p.x(), p.y(), LastButton);
    if (Objects.Active() != before) {
      UpdateControl();
      ListView.UpdateView(nullptr);
    }
  } else if (p.y() < Obj3DMag(kObj3DStripHeight)) {
    // At scale 1 with a scene 485 wide, x 540 gives 55 / 24 = 2, the rotate tool, while x 560
    // gives 75 / 24 = 3, past the icons, and the tool stays.
    const int cell = (p.x() - AreaWidth()) / Obj3DMag(kObj3DToolCell);
    if (cell >= 0 && cell <= 2) {
      View->toolMode = cell;
      StatusText->setText(QString::fromStdWString(Str(cell)));
    }
    kelm::CWaitCursor wait;
    UpdateView();
  } else {
    const int before = Objects.Active();
    ListView.OnMouseDown(p.x(), p.y(), Obj3DListButton(LastButton));
    if (Objects.Active() != before) UpdateControl();
    kelm::CWaitCursor wait;
    UpdateView();
  }
  UpdateCaption();
}

void TFormObject3D::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  const QPoint p = ClientPoint(X, Y);
  // Set before the calls below, because UpdateCursor and UpdateStatus both decide by LastX which
  // side the pointer is on.
  LastX = p.x();
  UpdateCursor();
  if (View == nullptr) return;
  // The view gets the move wherever the pointer is, so a drag begun in the scene still reaches it
  // over the list.
  const int result = View->OnMouseMove(p.x(), p.y());
  StatusKind = result == kelm::CScene3DView::RESULT_TRACK     ? kStatusRotation
               : result == kelm::CScene3DView::RESULT_REFUSED ? kStatusRefused
                                                              : kStatusCamera;
  UpdateStatus();
  if (p.x() >= AreaWidth()) {
    ListView.OnMouseMove(p.x(), p.y());
    ListView.UpdateView(nullptr);
    update();
  }
  LastX = p.x();
  LastY = p.y();
}

void TFormObject3D::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  const QPoint p = ClientPoint(X, Y);
  kelm::CWaitCursor wait;
  MouseIsDown = false;
  if (View == nullptr) return;
  // The release also goes to the view at any position, so a drag that ended over the list is
  // finished there too.
  View->OnMouseUp(p.x(), p.y(), LastButton);
  if (p.x() >= AreaWidth()) {
    const int before = Objects.Active();
    ListView.OnMouseUp(p.x(), p.y(), Obj3DListButton(LastButton));
    // A row dragged to another place becomes the active object there.
    if (Objects.Active() != before) UpdateControl();
    ListView.UpdateView(nullptr);
    update();
  }
  const kelm::CObject3D* obj = ActiveObject();
  // The drag may have changed the scene's camera, and the camera's controls show its state.
  if (obj != nullptr && obj->type == kelm::PRIMITIVE3D_CAMERA) UpdateCameraButton();
  // After a release with the rotate tool the bar goes back to the object's angles, whatever the
  // last move reported.
  if (View->toolMode == kelm::CScene3DView::TOOL_ROTATE) {
    StatusKind = kStatusRotation;
    UpdateStatus();
  }
}

// The wheel acts on the scene view wherever the pointer is; the list is not scrolled from here.
void TFormObject3D::WheelStep(bool down) {
  if (View == nullptr) return;
  if (down) View->OnWheelDown();
  else View->OnWheelUp();
  UpdateStatus();
  const kelm::CObject3D* obj = ActiveObject();
  if (obj != nullptr && obj->type == kelm::PRIMITIVE3D_CAMERA) UpdateCameraButton();
}

void TFormObject3D::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int, int, bool&) { WheelStep(true); }
void TFormObject3D::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int, int, bool&) { WheelStep(false); }

void TFormObject3D::FormDblClick(shim::TObject*) {
  // A double click brings no position, so the last known x tells the sides apart. Over the scene
  // it does nothing.
  if (LastX < AreaWidth()) return;
  const int index = ListView.OnDoubleClick();
  if (index != -1) Prop(index);
}

void TFormObject3D::FormKeyDown(shim::TObject*, uint16_t& Key, shim::TShiftState) {
  if (View == nullptr) return;
  View->OnKeyDown(Key);
  // By the key state, not the code: Shift may turn the digit row into other characters.
  constexpr uint16_t kVkNumpad0 = 0x60;
  for (int tool = 0; tool < 3; ++tool) {
    // Key codes for the digits equal their characters, so tool 1 answers to '2' or to numpad code
    // 0x60 + 1 + 1 = 0x62. The loop does not stop at a match: with 1 and 3 held together, tool 2
    // wins.
    if (kelm::IsKeydown(uint16_t('1' + tool)) || kelm::IsKeydown(uint16_t(kVkNumpad0 + 1 + tool))) {
      View->toolMode = tool;
      UpdateView();
      StatusText->setText(QString::fromStdWString(Str(tool)));
    }
  }
  // Shows the effect of the key at once instead of at the next timer tick.
  UpdateCursor();
}

// ---- Closing ----

void TFormObject3D::BitBtnOkClick() {
  // Cleared before closing, so that FormCloseQuery does not ask after OK.
  if (View != nullptr) View->edited = false;
  ModalResult = shim::mrOk;
  // A modal run ends through ModalResult; a window shown without one has to be closed here.
  if (!Modal()) close();
}

void TFormObject3D::FormCloseQuery(shim::TObject*, bool& CanClose) {
  // Without edits CanClose keeps the value it came with. Otherwise the user is asked, and only Yes
  // lets the window close.
  if (View == nullptr || !View->edited) return;
  CanClose = kelm::NDialog::Show(this, Str(22), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_YES_NO) ==
             kelm::NDialog::RESULT_YES;
}

// ---- The property dialog ----

void TFormObject3D::Prop(int index) {
  kelm::CObject3D* obj = Objects.Get(index);
  if (obj == nullptr || FormObject3DProperty == nullptr) return;
  // The dialog is handed the object itself and may change it while open, so colour and position
  // are saved first for Cancel to put back.
  const kelm::TBpp32 color = obj->color;
  const kelm::CVector3 position = obj->position;
  FormObject3DProperty->GetProperty(obj);
  FormObject3DProperty->BitBtnOk->setEnabled(true);
  FormObject3DProperty->BitBtnCancel->setEnabled(true);
  if (FormObject3DProperty->ShowModal() == shim::mrOk) {
    // The name is taken over here on OK only, so Cancel has no name to restore.
    obj->name = FormObject3DProperty->EditName->text().toStdWString();
    CurrentColor = FormObject3DProperty->Color;
    double v[3];
    QLineEdit* edits[3] = {FormObject3DProperty->EditBoxX, FormObject3DProperty->EditBoxY,
                           FormObject3DProperty->EditBoxZ};
    bool numbers = true;
    // Stops at the first text that is not a number, and the position is then not set from the
    // edits. With "10", "abc" and "5" the third is not read, and the unfilled values are not used.
    for (int i = 0; i < 3 && numbers; ++i) numbers = Object3DNumber(edits[i]->text(), &v[i]);
    if (numbers) obj->position = kelm::CVector3(v[0], v[1], v[2]);
  } else {
    obj->color = color;
    // The restored colour is made fully opaque, whatever alpha was saved.
    obj->color.a = 255;
    obj->position = position;
  }
  // Needed after Cancel as well, to draw the restored colour and position.
  UpdateView();
}
