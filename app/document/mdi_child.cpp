// The document window's life: controls, placement, attaching a document, the close question,
// releasing the controller after its worker, and the busy tests other windows ask.
#include "app/document/mdi_child.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <vector>

#include "app/windows/form_align.h"
#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/frame/status_panels.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/ui/project_view.h"
#include "platform/canvas_input_qt.h"
#include "platform/dialogs.h"
#include "platform/scroll_bar_qt.h"
#include "platform/view_widget.h"

namespace {

// The canvas draws only what the router's repaint asked for, from the view's window image, in
// its own paint event; its size in device pixels is the view's client size.
class TMDICanvas : public velmio::ViewWidget {
 public:
  TMDICanvas(TMDIChild* owner) : velmio::ViewWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (owner_->Router() == nullptr) return;
    QPainter painter(this);
    owner_->Router()->Paint(painter, event->rect());
  }

 private:
  TMDIChild* owner_;
};

QComboBox* Combo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setFocusPolicy(Qt::ClickFocus);
  return c;
}

}  // namespace

TMDIChild::TMDIChild(QWidget* owner) : shim::FormBase<QWidget>(owner) {
  DefaultCloseAction = shim::caFree;
  BuildControls();
  // A new window joins the frame's area and becomes its active document window. While the
  // current one is maximised the new one opens maximised too, as the frame's mode is; it is
  // placed (FormCreate) before it shows, so that its normal place is the one it restores to.
  QMdiSubWindow* sub = nullptr;
  bool maximised = false;
  if (MainForm != nullptr && MainForm->ClientArea != nullptr) {
    QMdiArea* area = MainForm->ClientArea;
    QMdiSubWindow* current = area->currentSubWindow();
    // A floating tool window with the focus leaves the area without a current window.
    if (current == nullptr && area->subWindowList().contains(MainForm->LastSubWindow)) current = MainForm->LastSubWindow;
    maximised = current != nullptr && current->isMaximized();
    sub = area->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose, true);
  }
  FormCreate(this);
  if (sub != nullptr) {
    if (maximised) {
      sub->showMaximized();
    } else {
      sub->show();
    }
    MainForm->ClientArea->setActiveSubWindow(sub);
  }
}

TMDIChild::~TMDIChild() {
  FormDestroy(this);
  // The hooks go in the reverse order of arming, then the recorder; the autosave object first.
}

void TMDIChild::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  Canvas = new TMDICanvas(this);
  // The view follows the canvas, not the window: the canvas is what changes size for it.
  Canvas->SetResizeHandler([this](int, int) { FormResize(this); });
  Canvas->setMouseTracking(true);
  Canvas->setAttribute(Qt::WA_AcceptTouchEvents, true);
  Canvas->setFocusPolicy(Qt::StrongFocus);
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setFixedWidth(kScrollBarYWidth);
  ScrollBarY->setEnabled(false);
  ScrollBarY->setFocusPolicy(Qt::NoFocus);
  row->addWidget(Canvas, 1);
  row->addWidget(ScrollBarY);
  outer->addLayout(row, 1);
  ScrollBarX = new QScrollBar(Qt::Horizontal, this);
  ScrollBarX->setFixedHeight(kScrollBarXHeight);
  ScrollBarX->setEnabled(false);
  ScrollBarX->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(ScrollBarX);

  PanelTransform = new QFrame(this);
  PanelTransform->setFixedHeight(kPanelHeight);
  auto* t = new QHBoxLayout(PanelTransform);
  LabelTransform = new QLabel(PanelTransform);
  LabelTransform->setTextFormat(Qt::PlainText);
  CheckBoxPersp = new QCheckBox(PanelTransform);
  ComboBoxFilter = Combo(PanelTransform);
  ComboBoxAnchor = Combo(PanelTransform);
  CheckBoxFreeSymmX = new QCheckBox(PanelTransform);
  CheckBoxFreeSymmY = new QCheckBox(PanelTransform);
  SpeedButtonLeft = new QToolButton(PanelTransform);
  SpeedButtonRight = new QToolButton(PanelTransform);
  SpeedButtonFlip = new QToolButton(PanelTransform);
  BitBtnOk = new QPushButton(PanelTransform);
  BitBtnCancel = new QPushButton(PanelTransform);
  for (QWidget* w : std::initializer_list<QWidget*>{
           LabelTransform, CheckBoxPersp, ComboBoxFilter, ComboBoxAnchor, CheckBoxFreeSymmX,
           CheckBoxFreeSymmY, SpeedButtonLeft, SpeedButtonRight, SpeedButtonFlip, BitBtnOk,
           BitBtnCancel})
    t->addWidget(w);
  PanelTransform->hide();
  outer->addWidget(PanelTransform);

  PanelMesh = new QFrame(this);
  PanelMesh->setFixedHeight(kPanelHeight);
  auto* m = new QHBoxLayout(PanelMesh);
  LabelMeshX = new QLabel(PanelMesh);
  LabelMeshY = new QLabel(PanelMesh);
  ComboBoxMeshX = Combo(PanelMesh);
  ComboBoxMeshY = Combo(PanelMesh);
  CheckBoxLock = new QCheckBox(PanelMesh);
  CheckBoxMeshSymmX = new QCheckBox(PanelMesh);
  CheckBoxMeshSymmY = new QCheckBox(PanelMesh);
  ComboBoxFilter2 = Combo(PanelMesh);
  BitBtnOk2 = new QPushButton(PanelMesh);
  BitBtnCancel2 = new QPushButton(PanelMesh);
  for (QWidget* w : std::initializer_list<QWidget*>{
           LabelMeshX, ComboBoxMeshX, LabelMeshY, ComboBoxMeshY, CheckBoxLock, CheckBoxMeshSymmX,
           CheckBoxMeshSymmY, ComboBoxFilter2, BitBtnOk2, BitBtnCancel2})
    m->addWidget(w);
  PanelMesh->hide();
  outer->addWidget(PanelMesh);

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  const std::vector<QLabel*> panels =
      AddStatusPanels(StatusBar, std::vector<int>(std::begin(kStatusWidths), std::end(kStatusWidths)));
  std::copy(panels.begin(), panels.end(), StatusPanel);
  outer->addWidget(StatusBar);

  TimerAct = new QTimer(this);
  TimerAct->setInterval(kTimerActMs);
  QObject::connect(TimerAct, &QTimer::timeout, this, [this] { TimerActTimer(); });
  TimerAct->start();
  ConnectTransformPanel();
}

void TMDIChild::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  Canvas->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Placement: every window steps by one caption and frame from the configured corner, and the
  // fourth starts over where the first was. The frame's outer rectangle is the sub-window's.
  if (MainForm != nullptr && MainForm->ClientArea != nullptr) {
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    const int n = int(MainForm->ClientArea->subWindowList().size());
    const QStyle* style = sub != nullptr ? sub->style() : this->style();
    const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int offset = step * ((std::max(n, 1) - 1) % 3);
    const CMainConfig& c = MainForm->Config();
    const QRect r(c.childLeft + offset, c.childTop + offset, c.childWidth, c.childHeight);
    if (sub != nullptr) sub->setGeometry(r);
    else setGeometry(r);
  }
  resizePending = false;
}

void TMDIChild::InitData(kelm::CorvanData* data) {
  kelm::CorvanManager* manager = kelm::AM();
  if (data != nullptr) {
    ac = new kelm::CorvanCanvas(manager, data);
  } else {
    ac = new kelm::CorvanCanvas(manager);
    if (ac->Data() != nullptr) {
      // The stamp names the document's autosave folder: two documents made in the same second
      // would share one, so a stamp already held by an open document moves on to the next
      // free second.
      int64_t stamp = int64_t(std::time(nullptr));
      for (bool taken = true; taken;) {
        taken = false;
        for (kelm::CorvanData* other : manager->documents) {
          if (other != nullptr && other != ac->Data() &&
              int32_t(other->created) == int32_t(stamp)) {
            taken = true;
            ++stamp;
            break;
          }
        }
      }
      ac->Data()->created = stamp;
    }
  }
  thread = new kelm::CorvanCanvasThread();
  thread->Set(ac);
  QWidget* hooked[9] = {ComboBoxFilter,   ComboBoxFilter2,   CheckBoxPersp,
                        CheckBoxLock,     ComboBoxAnchor,    CheckBoxMeshSymmX,
                        CheckBoxMeshSymmY, CheckBoxFreeSymmX, CheckBoxFreeSymmY};
  for (int i = 0; i < 9; ++i)
    hooks[i].Set(this, hooked[i], shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown |
                                      shim::CHookMessage::kKeyUp);
  changedOutsideUndo = false;
  cursorInside = false;
  ArmScrollBars();
  if (ac->Event() != nullptr) ac->Event()->window = Canvas;
  UpdateDisplayProfile();
  SetMaterialIcons();

  LabelTransform->setText(NStr(30));
  CheckBoxPersp->setText(NStr(31));
  BitBtnOk->setText(NStr(33));
  BitBtnCancel->setText(NStr(34));
  for (QComboBox* c : {ComboBoxFilter, ComboBoxFilter2}) {
    c->clear();
    c->addItems({NStr(35), NStr(36), NStr(37)});
  }
  ComboBoxAnchor->clear();
  ComboBoxAnchor->addItems({NStr(41), NStr(42)});
  LabelMeshX->setText(NStr(38));
  LabelMeshY->setText(NStr(39));
  BitBtnOk2->setText(NStr(33));
  BitBtnCancel2->setText(NStr(34));
  CheckBoxLock->setText(NStr(40));
  CheckBoxMeshSymmX->setText(NStr(43));
  CheckBoxMeshSymmY->setText(NStr(44));
  CheckBoxFreeSymmX->setText(NStr(43));
  CheckBoxFreeSymmY->setText(NStr(44));
  setAcceptDrops(true);
  RouteInput();
  RouteKeys();
}

void TMDIChild::ArmScrollBars() {
  if (ac == nullptr || ac->View() == nullptr) return;
  scrollX_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarX);
  scrollY_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarY);
  scrollX_->SetOnScroll([this] { ScrollBarXScroll(); });
  scrollY_->SetOnScroll([this] { ScrollBarYScroll(); });
  ac->View()->SetScrollBar(scrollX_.get(), scrollY_.get());
}

void TMDIChild::SetMaterialIcons() {
  if (FormResource == nullptr || ac == nullptr || ac->View() == nullptr || ac->View()->Aux() == nullptr) return;
  const QImage* icons[5] = {&FormResource->ImageMaterialRot, &FormResource->ImageMaterialUp,
                            &FormResource->ImageMaterialDown, &FormResource->ImageMaterialDelete,
                            &FormResource->ImageMaterialProp};
  for (int i = 0; i < 5; ++i) {
    // The 30 x 30 picture as it shows, opaque where the picture has no alpha.
    const QImage q = icons[i]->convertToFormat(QImage::Format_ARGB32);
    kelm::CImage32 image;
    if (!image.Resize(30, 30)) continue;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x)
        image.PixelSetNC(x, y, kelm::TBpp32::FromValue(q.valid(x, y) ? q.pixel(x, y) : 0u));
    ac->View()->Aux()->SetMaterialOpIcon(i, image);
  }
  // The curve ruler's bar as the snap bar scaled its pictures: close, up-down, mirror, rotate.
  if (FormAlign != nullptr) {
    const size_t handle[4] = {0, 2, 3, 1};
    for (int k = 0; k < 4; ++k) ac->View()->Aux()->SetCurveIcon(k, FormAlign->CurveHandles[handle[k]]);
  }
}

void TMDIChild::SetCore(kelm::CDizovEngine* engine) {
  if (ac == nullptr) {
    delete engine;
    return;
  }
  ac->SetCore(engine);
  UpdateDisplayProfile();
}

void TMDIChild::UpdateDisplayProfile() {
  kelm::CDizovEngine* e = ac != nullptr ? ac->Core() : nullptr;
  if (e == nullptr || e->CMS() == nullptr) return;
  const std::wstring path = kelm::NDisplayProfilePath();
  if (!path.empty()) {
    kelm::CFileRead file;
    // A profile that cannot be read is handed over as an empty block.
    if (file.Open(path)) e->CMS()->OpenProfileDisp(file.Buffer(), file.Length());
    else e->CMS()->OpenProfileDisp(nullptr, 0);
  }
  e->CMS()->SetUseMonitorProfile(MainForm != nullptr ? MainForm->Config().useMonitorProfile : true);
}

std::string TMDIChild::AutoSaveID() const {
  if (ac == nullptr || ac->Data() == nullptr) return "0";
  return std::to_string(int32_t(uint32_t(uint64_t(ac->Data()->created))));
}

// ---- Closing ----

void TMDIChild::FormCloseQuery(shim::TObject*, bool& canClose) {
  if (MainForm == nullptr || MainForm->AC() == nullptr) return;
  if (ac == nullptr || ac->Core() == nullptr) return;
  const kelm::CDizovViewFloating* floating = ac->View() != nullptr ? ac->View()->Floating() : nullptr;
  if ((floating != nullptr && floating->TransformMode() && !MainForm->EndFloating()) ||
      EditDisabled()) {
    canClose = false;
    return;
  }
  MainForm->EndFloatingLayerMove(true);
  const kelm::CDizovUndo* undo = ac->Data() != nullptr ? ac->Data()->Undo() : nullptr;
  const bool unsaved = (undo != nullptr && undo->changeCount != 0 && ac->Core()->IsEdit()) ||
                       changedOutsideUndo;
  if (!unsaved) return;
  const std::wstring name = ac->Core()->FileName();
  const int answer = kelm::NDialog::Show(this, Str(5) + L"\n\n" + name, kelm::NDialog::TYPE_QUESTION,
                                         kelm::NDialog::BUTTON_YES_NO_CANCEL);
  if (answer == kelm::NDialog::RESULT_CANCEL) {
    canClose = false;
  } else if (answer == kelm::NDialog::RESULT_NO) {
    canClose = true;
  } else if (answer == kelm::NDialog::RESULT_YES) {
    canClose = false;
    bool cancelled = false;
    const bool saved = SaveNeedsName() ? SaveCanvas() : SaveCanvas(name.c_str(), &cancelled, !ProjectManaged());
    if (saved) {
      canClose = true;
    } else {
      kelm::NDialog::Show(this, MainForm->Str(46), kelm::NDialog::TYPE_WARNING,
                          kelm::NDialog::BUTTON_OK);
    }
  }
}

void TMDIChild::FormClose(shim::TObject*, shim::TCloseAction& action) { action = shim::caFree; }

void TMDIChild::FormDestroy(shim::TObject*) { FreeAC(); }

void TMDIChild::FreeAC() {
  // The last window on a document cleans its autosave files and releases its
  // lock; a second view of the document cleans and releases nothing. Not while the frame itself
  // is being destroyed (MainForm is null then).
  if (ac != nullptr && ac->Data() != nullptr && MainForm != nullptr &&
      kelm::AM()->ReferenceCount(ac->Data()) == 1) {
    MainForm->AutoSaveClean(this, true);
    if (ac->Core() != nullptr) MainForm->LockRelease(ac->Core()->FileName());
  }
  if (TimerAct != nullptr) TimerAct->stop();
  router_.reset();
  if (thread != nullptr) {
    thread->StopThread();
    delete thread;  // joins
    thread = nullptr;
  }
  if (ac != nullptr) {
    if (ac->View() != nullptr) ac->View()->SetScrollBar(nullptr, nullptr);
    delete ac;
    ac = nullptr;
  }
  closing = true;
}

bool TMDIChild::ProjectManaged() const {
  if (FormProject == nullptr || FormProject->projectView == nullptr) return false;
  if (ac == nullptr || ac->Core() == nullptr) return false;
  return FormProject->projectView->PageIncluded(ac->Core()->FileName());
}

// ---- Busy tests ----

bool TMDIChild::UIDisabled() const {
  if (ac == nullptr || ac->Core() == nullptr) return true;
  if (ac->Core()->Working()) return true;
  kelm::CDizovEvent* e = ac->Event();
  if (e != nullptr && e->Brush() != nullptr && e->Brush()->Drawing()) return true;
  if (e != nullptr && e->Mouse() != nullptr && e->Mouse()->MouseDown()) return true;
  if (FormProgress != nullptr && FormProgress->isVisible()) return true;
  return thread != nullptr && thread->Brushing();
}

bool TMDIChild::EditDisabled() const {
  if (UIDisabled()) return true;
  if (ac->Event() == nullptr || !ac->Event()->ModeEdit()) return true;
  const kelm::CDizovViewFloating* floating = ac->View() != nullptr ? ac->View()->Floating() : nullptr;
  return floating != nullptr && floating->TransformMode();
}
