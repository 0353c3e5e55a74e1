// The 3D object window as its callers and the user drive it: the scene it starts and hands back,
// the menus' enabling and commands, model files (good, odd and broken), the close question, the
// keys and wheel that reach it through the frame's filter and the control hooks, and the overlay
// of the canvas.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cwchar>
#include <string>
#include <vector>

#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object3d_property.h"
#include "app/frame/main_form.h"
#include "dizov/engine/engine.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "platform/key_table.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// Every test drives the one global FormObject3D, so scene, view flags, held keys and queued
// dialogs can carry over from one test to the next. SetUp and TearDown therefore reset what the
// tests lean on, and a test that changes further shared state has to put it back itself.
class Object3DWindow : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // The key table is shared state; a key left held from before would change which tool a later
    // key press selects.
    velmio::KeyStateFilter::ClearAll();
    doc_ = NewDoc(400, 300);
    // A failed assertion here skips the test body, but gtest still runs TearDown, so TearDown
    // cannot assume that SetUp got to its end.
    ASSERT_NE(doc_, nullptr);
    // Must be set before InitScene, which sizes the stage from this rectangle: 364 wide and 273
    // high become planeSize.x and planeSize.z.
    FormObject3D->CanvasRect = kelm::NRECT(20, 10, 364, 273);
    FormObject3D->InitScene();
    FormObject3D->show();
    // Delivers the pending show and resize events, so that the tests read settled sizes when they
    // work out mouse positions.
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // A flag left set by a drag or a wheel step would make a later close() ask its question.
    if (FormObject3D->View != nullptr) FormObject3D->View->edited = false;
    FormObject3D->hide();
    // Also covers a test that an ASSERT ended between a key press and its release.
    velmio::KeyStateFilter::ClearAll();
    MdiFixture::TearDown();
  }
  static TFormObject3D* W() { return FormObject3D; }
  // Looks the active object up anew on each call, so an expression with Active() follows every
  // add, delete or selection made before it.
  static kelm::CObject3D* Active() { return W()->Objects.Get(W()->Objects.Active()); }
  // The text of a message box asked since the log was last cleared, or empty.
  static std::wstring Obj3DLastMessage() {
    // Walks from the newest entry back and skips requests of other kinds, such as file choosers
    // and forms, so the latest message box wins.
    for (auto it = shim::Dialogs::Log().rbegin(); it != shim::Dialogs::Log().rend(); ++it) {
      if (it->kind == shim::DialogRequest::kMessage) return it->text.toStdWString();
    }
    return std::wstring();
  }
  // sendEvent delivers at once and passes the application's event filters first, which is how the
  // frame's filter gets to see, and may swallow, the key before the widget does.
  static void Obj3DKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods);
    QCoreApplication::sendEvent(w, &e);
  }
  static void Obj3DWheel(QWidget* w, int delta) {
    const QPointF p(5, 5);
    // The pixel delta stays empty and the step is in the angle delta, where 120 is one notch of an
    // ordinary wheel; the sign gives the direction.
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(w, &e);
  }
  // Types text into an edit as key presses and releases (the releases run the tab's rule).
  static void Obj3DType(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
      // For digits the character code equals the Qt key code, so '5' gives Key_5. A lower-case
      // letter would not match its key, so this helper suits numbers.
      const int key = c == QLatin1Char('.') ? int(Qt::Key_Period) : int(c.unicode());
      // The event carries the character as text, which is what makes the line edit insert it; by
      // the time of the release the edit already holds the new text.
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &release);
    }
  }
  static int VisibleTabs() {
    int n = 0;
    // count() includes hidden tabs, so each one is asked for its visibility.
    for (int i = 0; i < W()->PageControl->count(); ++i) n += W()->PageControl->isTabVisible(i) ? 1 : 0;
    return n;
  }

  // Set again by SetUp for each test and not deleted here.
  TMDIChild* doc_ = nullptr;
};

// A model file written by the test: a box of 4 x 2 x 1 as OBJ or MQO text.
QString Obj3DWriteModel(const QTemporaryDir& dir, const QString& name, double w, double h, double d, bool faces = true) {
  // Corners 0 to 3 lie at z = 0 and 4 to 7 at z = d. A zero extent makes corners coincide: h = 0
  // gives a flat model, and all three zero give a single point.
  const double v[8][3] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, d}, {w, 0, d}, {w, h, d}, {0, h, d}};
  // Corner numbers count from 0, which MQO takes as they are, while OBJ counts from 1.
  const int f[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 3, 7, 4}, {1, 2, 6, 5}};
  std::string text;
  // Any name that does not end in .mqo gets OBJ text. So model.ply has the same contents as
  // model.obj, and its refusal can only come from the name.
  const bool mqo = name.endsWith(QStringLiteral(".mqo"), Qt::CaseInsensitive);
  if (mqo) {
    // The number after "vertex" has to agree with the rows of v, just as the 6 after "face" has to
    // agree with f.
    text += "Metasequoia Document\nFormat Text Ver 1.0\nObject \"box\" {\n\tvertex 8 {\n";
    for (const auto& p : v) text += "\t\t" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    text += "\t}\n";
    // Without faces the file still parses as a list of vertices but has no surface to show.
    if (faces) {
      text += "\tface 6 {\n";
      for (const auto& q : f) {
        text += "\t\t4 V(" + std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
                std::to_string(q[3]) + ")\n";
      }
      text += "\t}\n";
    }
    text += "}\nEof\n";
  } else {
    for (const auto& p : v) text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    if (faces) {
      for (const auto& q : f) {
        // The first face, {0, 1, 2, 3}, is written as "f 1 2 3 4".
        text += "f " + std::to_string(q[0] + 1) + " " + std::to_string(q[1] + 1) + " " + std::to_string(q[2] + 1) + " " +
                std::to_string(q[3] + 1) + "\n";
      }
    }
  }
  const QString path = dir.filePath(name);
  QFile file(path);
  // An EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), qint64(text.size()));
  // The QFile is closed and flushed as the function returns, so the caller can read the file at
  // once. It lasts as long as the caller's QTemporaryDir.
  return path;
}

TEST_F(Object3DWindow, InitSceneGivesTheStageAndSetStyleHandsItBack) {
  // Asserted rather than expected because Get(0) is dereferenced right below.
  ASSERT_EQ(W()->Objects.Num(), 1);
  const kelm::CObject3D* stage = W()->Objects.Get(0);
  EXPECT_TRUE(stage->IsStage());
  EXPECT_EQ(stage->planeSize.x, 364);
  EXPECT_EQ(stage->planeSize.z, 273);
  // The divisions give square cells: 364 / 4 = 91 and 273 / 3 = 91.
  EXPECT_EQ(stage->divlong, 4);
  EXPECT_EQ(stage->divshort, 3);
  EXPECT_EQ(stage->color.Value(), 0xFF40FF40u);
  EXPECT_EQ(stage->name, L"Stage");
  EXPECT_EQ(VisibleTabs(), 1);
  EXPECT_EQ(W()->PageControl->currentWidget(), W()->TabSheetPlane);
  // A default-constructed camera is the yardstick, so the test holds whatever its default values
  // are.
  const kelm::CCamera3D initial;
  EXPECT_EQ(W()->Scene.distance, initial.distance);
  EXPECT_EQ(W()->Scene.rx, initial.rx);

  // A saved camera left active gives way to object 0 in the copy handed back; the window's own
  // list keeps it.
  W()->ObjectAddBoxItemClick();
  // The list is now stage, box, camera, with the camera at index 2 active.
  W()->CameraAddItemClick();
  ASSERT_EQ(Active()->type, kelm::PRIMITIVE3D_CAMERA);
  const int steps = doc_->ac->Data()->Undo()->count;
  kelm::CDizovVector vector;
  vector.rect = kelm::NRECT(5, 6, 300, 200);
  // Fills vector.objects with a list of its own: its active index becomes 0 while the window's
  // stays 2, which a shared list could not show.
  W()->SetStyle(&vector);
  ASSERT_NE(vector.objects, nullptr);
  EXPECT_EQ(vector.objects->Num(), 3);
  EXPECT_EQ(vector.objects->Active(), 0);
  EXPECT_EQ(W()->Objects.Active(), 2);
  EXPECT_EQ(doc_->ac->Data()->Undo()->count, steps) << "the window records no undo";

  // GetStyle loads the copy back with the select tool and nothing edited.
  W()->View->toolMode = kelm::CScene3DView::TOOL_ROTATE;
  // The tool and the flag are set to the opposite of what GetStyle should leave, so that the
  // checks cannot pass on values that were there already.
  W()->View->edited = true;
  // Cuts the list back to the stage alone; three objects afterwards can only have come from the
  // vector.
  W()->InitScene();
  W()->GetStyle(&vector);
  EXPECT_EQ(W()->Objects.Num(), 3);
  EXPECT_EQ(W()->View->toolMode, kelm::CScene3DView::TOOL_SELECT);
  EXPECT_FALSE(W()->View->edited);
  // The rectangle travels with the objects: the 300 x 200 of vector.rect replaces the 364 x 273
  // from SetUp, in the window and in the view alike.
  EXPECT_EQ(W()->CanvasRect.width, 300);
  EXPECT_EQ(W()->View->imageRect.height, 200);
}

TEST_F(Object3DWindow, MenuEnablingFollowsTheActiveObjectAndTheFullList) {
  W()->ObjectAddBoxItemClick();
  W()->CameraAddItemClick();
  QTemporaryDir dir;
  ASSERT_TRUE(W()->AddModelFile(Obj3DWriteModel(dir, QStringLiteral("m.obj"), 4, 2, 1).toStdWString()));
  // Indexes: 0 stage, 1 box, 2 camera, 3 mesh.
  struct Row {
    int active;
    // A pointer to member lets a row name an action of the window, which the loop applies to W().
    QAction* TFormObject3D::*item;
    bool enabled;
  };
  // The stage refuses everything but adding. A camera can be deleted but not grounded, copied or
  // converted. A box converts to other kinds but not to itself, and the normal conversion is open
  // to a mesh alone.
  const Row rows[] = {
      {0, &TFormObject3D::ObjectConvertMenuItem, false}, {0, &TFormObject3D::ObjectDeleteItem, false},
      {0, &TFormObject3D::ObjectGroundItem, false},      {0, &TFormObject3D::ObjectDupItem, false},
      {0, &TFormObject3D::ObjectBillboardItem, false},   {0, &TFormObject3D::ObjectAddBoxItem, true},
      {1, &TFormObject3D::ObjectConvertMenuItem, true},  {1, &TFormObject3D::ObjectDeleteItem, true},
      {1, &TFormObject3D::ObjectDupItem, true},          {1, &TFormObject3D::ObjectConvertPlaneItem, true},
      {1, &TFormObject3D::ObjectConvertBoxItem, false},  {1, &TFormObject3D::ObjectConvertNormalItem, false},
      {2, &TFormObject3D::ObjectDeleteItem, true},       {2, &TFormObject3D::ObjectGroundItem, false},
      {2, &TFormObject3D::ObjectDupItem, false},         {2, &TFormObject3D::ObjectConvertRoofItem, false},
      {3, &TFormObject3D::ObjectConvertNormalItem, true}, {3, &TFormObject3D::ObjectRotYItem, true},
      {3, &TFormObject3D::ObjectConvertBoxItem, false},  {3, &TFormObject3D::ObjectGroundItem, true},
  };
  for (const Row& r : rows) {
    W()->Objects.SelectOnly(r.active);
    // The enabling is worked out when the menu is opened, not when the selection changes, so this
    // handler has to run after SelectOnly and before the check.
    W()->ObjectItemClick();
    EXPECT_EQ((W()->*r.item)->isEnabled(), r.enabled) << "object " << r.active << ", "
                                                      << (W()->*r.item)->text().toStdString();
  }
  W()->CameraItemClick();
  EXPECT_TRUE(W()->CameraDefaultItem->isEnabled()) << "the first saved camera is the default";

  // A full list: the adds and "Save Current Camera" are off, and Ctrl+B adds nothing.
  W()->Objects.SelectOnly(1);
  while (W()->Objects.Num() < kelm::CObjects3DList::kCapacity) W()->Objects.Add();
  // The box is selected again because copying it is allowed while there is room, as the rows above
  // show; a disabled copy item now comes from the full list.
  W()->Objects.SelectOnly(1);
  W()->ObjectItemClick();
  W()->CameraItemClick();
  for (QAction* a : {W()->ObjectAddBoxItem, W()->ObjectAddPlaneItem, W()->ObjectAddRoofItem, W()->ObjectAddStairwayItem,
                     W()->ObjectAddFileItem, W()->ObjectDupItem, W()->CameraAddItem}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  // The shortcut runs the enabling first: a stale enabled item must not add.
  W()->ObjectAddBoxItem->setEnabled(true);
  // Qt runs a window's shortcuts only while that window is active.
  W()->activateWindow();
  QCoreApplication::processEvents();
  QTest::keyClick(W(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(W()->Objects.Num(), kelm::CObjects3DList::kCapacity);
  // The item was enabled by hand above, so finding it disabled shows that the shortcut did go
  // through the enabling.
  EXPECT_FALSE(W()->ObjectAddBoxItem->isEnabled());
}

TEST_F(Object3DWindow, NamesCountUpAndNeverGoDown) {
  W()->ObjectAddBoxItemClick();
  EXPECT_EQ(Active()->name, L"Box1");
  // Box1 is gone now, yet the next box is Box2: the number comes from a counter and not from the
  // names in use.
  W()->ObjectDeleteItemClick();
  W()->ObjectAddBoxItemClick();
  EXPECT_EQ(Active()->name, L"Box2");
  W()->ObjectAddRoofItemClick();
  // Each kind counts for itself, so the first roof is Roof1 although two boxes were made before
  // it.
  EXPECT_EQ(Active()->name, L"Roof1");
  EXPECT_EQ(W()->PageControl->currentWidget(), W()->TabSheetRoof);
  W()->ObjectAddStairwayItemClick();
  EXPECT_EQ(Active()->name, L"Stairway1");
  W()->ObjectAddPlaneItemClick();
  EXPECT_EQ(Active()->name, L"Plane1");
  // The stage is edited on the plane tab too; IsStage is what tells it from a plane that the user
  // added.
  EXPECT_FALSE(Active()->IsStage());
  W()->CameraAddItemClick();
  EXPECT_EQ(Active()->name, L"Camera1");
  EXPECT_EQ(VisibleTabs(), 1);
  W()->InitScene();
  W()->ObjectAddBoxItemClick();
  EXPECT_EQ(Active()->name, L"Box1") << "a new scene starts the counters again";
}

TEST_F(Object3DWindow, ConvertingAPlaneToARoofAndBack) {
  W()->ObjectAddPlaneItemClick();
  // Fixes size and divisions, so the numbers after both conversions are known.
  Active()->SetPlaneXZ(200, 200, 1, 1);
  W()->ObjectConvertRoofItemClick();
  ASSERT_EQ(Active()->type, kelm::PRIMITIVE3D_ROOF);
  EXPECT_EQ(Active()->roofSize.x, 200);
  // A plane has no height to pass on, so the roof gets 10 from the conversion, and the ridge
  // starts midway at 0.5.
  EXPECT_EQ(Active()->roofSize.y, 10);
  EXPECT_EQ(Active()->roofSize.z, 200);
  EXPECT_EQ(Active()->roofCenter, 0.5);
  // The way back drops the roof's height and keeps the ground size of 200 with one division each
  // way.
  W()->ObjectConvertPlaneItemClick();
  ASSERT_EQ(Active()->type, kelm::PRIMITIVE3D_PLANE);
  EXPECT_EQ(Active()->planeSize.x, 200);
  EXPECT_EQ(Active()->planeDiv.x, 1);
  EXPECT_EQ(Active()->planeDiv.z, 1);
}

TEST_F(Object3DWindow, ModelFilesComeInScaledGroundedAndNamedOrAreRefused) {
  QTemporaryDir dir;
  struct Row {
    const char* name;
    double w, h, d;
    bool faces;
    bool added;
    double sx, sy, sz;
  };
  // With a height, the model is scaled to 30 high: 4 x 2 x 1 times 15 is 60 x 30 x 15. The flat
  // one has its largest extent, 4, brought to 30, so 4 x 0 x 2 times 7.5 is 30 x 0 x 15. A single
  // point has no extent to scale by and is refused.
  const Row rows[] = {
      {"model.obj", 4, 2, 1, true, true, 60, 30, 15},
      {"model.mqo", 4, 2, 1, true, true, 60, 30, 15},
      {"MODEL.OBJ", 4, 2, 1, true, true, 60, 30, 15},
      // Without height the largest extent becomes 30, proportions kept.
      {"flat.obj", 4, 0, 2, true, true, 30, 0, 15},
      {"model.ply", 4, 2, 1, true, false, 0, 0, 0},
      {"nofaces.obj", 4, 2, 1, false, false, 0, 0, 0},
      {"point.obj", 0, 0, 0, true, false, 0, 0, 0},
      {"missing.mqo", 0, 0, 0, true, false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    W()->InitScene();
    shim::Dialogs::ClearLog();
    // This row needs a path with no file behind it, so nothing is written for it.
    const QString path = std::string(r.name) == "missing.mqo"
                             ? dir.filePath(QStringLiteral("missing.mqo"))
                             : Obj3DWriteModel(dir, QString::fromLatin1(r.name), r.w, r.h, r.d, r.faces);
    // The answer has to be queued before AddModelFile asks. It is pushed for refused rows alone,
    // since an unused one would stay queued for the next dialog.
    if (!r.added) shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    EXPECT_EQ(W()->AddModelFile(path.toStdWString()), r.added);
    if (!r.added) {
      // A refused file leaves no half-made object behind; the stage is still alone.
      EXPECT_EQ(W()->Objects.Num(), 1);
      EXPECT_EQ(Obj3DLastMessage(), L"Unsupported file format.");
      continue;
    }
    EXPECT_TRUE(shim::Dialogs::Log().empty());
    ASSERT_EQ(W()->Objects.Num(), 2);
    const kelm::CObject3D* o = Active();
    EXPECT_EQ(o->type, kelm::PRIMITIVE3D_OBJ);
    EXPECT_NEAR(o->objSize.x, r.sx, 1e-9);
    EXPECT_NEAR(o->objSize.y, r.sy, 1e-9);
    EXPECT_NEAR(o->objSize.z, r.sz, 1e-9);
    // The object is named after the file, extension and letter case included.
    EXPECT_EQ(o->name, QString::fromLatin1(r.name).toStdWString());
    EXPECT_EQ(o->color.Value(), 0xFF40FF40u);
    // Starts above any real coordinate, so the first vertex visited replaces it.
    double lowest = 1e300;
    // Goes through the faces, so only vertices that a face uses count towards the lowest point.
    for (int i = 0; i < o->mesh.Num(); ++i) {
      for (int k : {o->mesh.Face(i)->idx0, o->mesh.Face(i)->idx1, o->mesh.Face(i)->idx2}) {
        // Height in the scene is the file's y times the scale, plus the object's position.
        lowest = std::min(lowest, o->vertices.Vertex(k)->position.y * o->objScale.y + o->position.y);
      }
    }
    EXPECT_NEAR(lowest, 0, 1e-9) << "stands on the ground";
    EXPECT_EQ(W()->PageControl->currentWidget(), W()->TabSheetObj);
    EXPECT_EQ(W()->EditObjX->text().toStdString(), kelm::DoubleToString(r.sx, 1));
  }
  // Through the menu and the file chooser; a cancelled chooser adds nothing.
  W()->InitScene();
  // A result of 0 stands for the cancelled chooser.
  shim::Dialogs::PushResult(0);
  W()->ObjectAddFileItemClick();
  EXPECT_EQ(W()->Objects.Num(), 1);
  const QString path = Obj3DWriteModel(dir, QStringLiteral("model.obj"), 4, 2, 1);
  // The callback plays the user in the file chooser. It runs later, inside ObjectAddFileItemClick,
  // and so holds its own copy of the path; returning 1 accepts the file name.
  shim::Dialogs::Push([path](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kOpenFile);
    EXPECT_TRUE(r.filter.contains(QStringLiteral("*.mqo")));
    r.fileName = path;
    return 1;
  });
  W()->ObjectAddFileItemClick();
  EXPECT_EQ(W()->Objects.Num(), 2);
}

TEST_F(Object3DWindow, ClosingAsksOnlyAfterTheViewWasEdited) {
  // Commands alone: closes at once.
  W()->ObjectAddBoxItemClick();
  W()->ObjectGroundItemClick();
  // Adding and grounding change the scene without setting the flag, which is why the close below
  // passes without a question.
  EXPECT_FALSE(W()->View->edited);
  shim::Dialogs::ClearLog();
  W()->close();
  EXPECT_FALSE(W()->isVisible());
  EXPECT_TRUE(shim::Dialogs::Log().empty());
  // A drag of the box in the move tool: asked; No keeps the window, Yes closes it.
  W()->show();
  QCoreApplication::processEvents();
  W()->View->toolMode = kelm::CScene3DView::TOOL_MOVE;
  const int top = W()->MenuHeight();
  // The middle of the 3D area in window coordinates. The menu's height is taken off before halving
  // and added back after: 620 high with a menu of 20 gives 600 / 2 + 20 = 320.
  const int cx = W()->AreaWidth() / 2, cy = (W()->height() - top) / 2 + top;
  Mouse(W(), QEvent::MouseMove, cx, cy, Qt::NoButton, Qt::NoButton);
  Mouse(W(), QEvent::MouseButtonPress, cx, cy, Qt::LeftButton, Qt::LeftButton);
  // The button mask still holds the left button during this move, which makes it a drag and not a
  // hover.
  Mouse(W(), QEvent::MouseMove, cx + 30, cy + 10, Qt::NoButton, Qt::LeftButton);
  Mouse(W(), QEvent::MouseButtonRelease, cx + 30, cy + 10, Qt::LeftButton, Qt::NoButton);
  // Without the flag neither close below would ask, and the queued answers would be left over.
  ASSERT_TRUE(W()->View->edited);
  // No has to come first: it leaves the window open for the second round, in which Yes closes it.
  for (int answer : {kelm::NDialog::RESULT_NO, kelm::NDialog::RESULT_YES}) {
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(answer);
    W()->close();
    EXPECT_EQ(Obj3DLastMessage(), L"Do you want to exit without applying the editing?");
    EXPECT_EQ(W()->isVisible(), answer == kelm::NDialog::RESULT_NO);
  }
  // OK clears the flag first: no question.
  W()->show();
  // Set by hand, so the silent close can only be due to the OK button.
  W()->View->edited = true;
  shim::Dialogs::ClearLog();
  W()->BitBtnOk->click();
  EXPECT_FALSE(W()->isVisible());
  EXPECT_TRUE(shim::Dialogs::Log().empty());
  EXPECT_EQ(W()->ModalResult, shim::mrOk);
}

TEST_F(Object3DWindow, KeysThroughTheFrameFilter) {
  // Space: swallowed while the window shows, yet held in the key table (camera drags read it).
  int presses = 0;
  // Sits on the edit itself and therefore counts just those presses that got past the
  // application-wide filters. It returns false so that the edit still receives them.
  struct Counter : QObject {
    int* n;
    explicit Counter(int* c) : n(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++*n;
      return false;
    }
  } counter(&presses);
  W()->EditBoxX->installEventFilter(&counter);
  // The codes are virtual keys: 0x20 is the space bar and 0x41 the letter A, which passes through.
  EXPECT_TRUE(W()->IgnoreKeyMessage(0x20));
  EXPECT_FALSE(W()->IgnoreKeyMessage(0x41));
  Obj3DKey(W()->EditBoxX, QEvent::KeyPress, Qt::Key_Space);
  // The edit saw nothing, while the key table below does hold the key, so the table is filled
  // before the press is swallowed.
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  EXPECT_TRUE(kelm::CScene3DView::CameraKeyDown());
  // Ends the hold, so the space bar does not still count as down in the next part.
  Obj3DKey(W()->EditBoxX, QEvent::KeyRelease, Qt::Key_Space);
  W()->hide();
  EXPECT_FALSE(W()->IgnoreKeyMessage(0x20));
  Obj3DKey(W()->EditBoxX, QEvent::KeyPress, Qt::Key_Space);
  // With the window hidden the same press reaches the edit, and the count goes from 0 to 1.
  EXPECT_EQ(presses, 1);
  Obj3DKey(W()->EditBoxX, QEvent::KeyRelease, Qt::Key_Space);
  W()->EditBoxX->removeEventFilter(&counter);
  W()->show();

  // 1, 2, 3 by key state: main row, Shift's characters and the keypad.
  struct Row {
    int key;
    Qt::KeyboardModifiers mods;
    int tool;
  };
  // Key 1 stands for tool 0, key 2 for tool 1 and key 3 for tool 2; '#' and '!' are what Shift
  // makes of 3 and 1. Each row expects another tool than the row before, so none passes on a
  // leftover.
  const Row rows[] = {{Qt::Key_2, Qt::NoModifier, 1},     {Qt::Key_1, Qt::NoModifier, 0},
                      {Qt::Key_NumberSign, Qt::ShiftModifier, 2}, {Qt::Key_Exclam, Qt::ShiftModifier, 0},
                      {Qt::Key_3, Qt::KeypadModifier, 2}, {Qt::Key_2, Qt::KeypadModifier, 1}};
  for (const Row& r : rows) {
    Obj3DKey(W(), QEvent::KeyPress, r.key, r.mods);
    EXPECT_EQ(W()->View->toolMode, r.tool) << r.key;
    EXPECT_EQ(W()->StatusText->text().toStdWString(), TFormObject3D::Str(r.tool));
    // The tool is picked from the keys held, so an unreleased key would still have a say in the
    // next row.
    Obj3DKey(W(), QEvent::KeyRelease, r.key, r.mods);
  }
  // Any key while 3 is held picks the rotate tool.
  Obj3DKey(W(), QEvent::KeyPress, Qt::Key_3);
  W()->View->toolMode = 0;
  // A has no tool of its own. The choice reads the key table and not the key of the event, so the
  // held 3 decides.
  Obj3DKey(W(), QEvent::KeyPress, Qt::Key_A);
  EXPECT_EQ(W()->View->toolMode, 2);
  EXPECT_FALSE(W()->View->edited) << "keys do not mark the scene edited";
}

TEST_F(Object3DWindow, AWheelOverAHookedControlZoomsTheView) {
  W()->ObjectAddBoxItemClick();
  // Kept to show that the edit under the pointer does not take the wheel step for itself.
  const QString text = W()->EditBoxX->text();
  const double distance = W()->Scene.distance;
  Obj3DWheel(W()->EditBoxX, -120);
  EXPECT_LT(W()->Scene.distance, distance) << "a step towards the aim";
  EXPECT_EQ(W()->EditBoxX->text(), text);
  // Unlike the tool keys, zooming marks the scene as edited, so closing would now ask.
  EXPECT_TRUE(W()->View->edited);
  const double nearer = W()->Scene.distance;
  // The opposite step over a slider moves away again; the hook serves different kinds of control.
  Obj3DWheel(W()->TrackBarCameraAngle, 120);
  EXPECT_GT(W()->Scene.distance, nearer);
}

TEST_F(Object3DWindow, SizeEditsApplyOnReleaseExceptAfterThePoint) {
  W()->ObjectAddBoxItemClick();
  // Starts from an empty edit, so the typed characters make up the whole text.
  W()->EditBoxX->clear();
  W()->EditBoxX->setFocus();
  Obj3DType(W()->EditBoxX, QStringLiteral("150."));
  // The 150 was applied when its 0 was released. The release of the point leaves the text alone,
  // so the 5 that follows can make it 150.5.
  EXPECT_EQ(Active()->boxSize.x, 150) << "the release of the point applies nothing more";
  Obj3DType(W()->EditBoxX, QStringLiteral("5"));
  EXPECT_EQ(Active()->boxSize.x, 150.5);
  EXPECT_EQ(W()->EditBoxX->text(), QStringLiteral("150.5"));

  // A cube forces divlong 1 and disables the long-side controls; 120 wide enables them.
  Active()->SetBox(100, 100, 100);
  // A value that a cube may not have; UpdateControl corrects the object itself as well as the
  // controls.
  Active()->divlong = 5;
  W()->UpdateControl();
  EXPECT_EQ(Active()->divlong, 1);
  // The casts give the three controls one common type, which the braced list needs.
  for (QWidget* c : {static_cast<QWidget*>(W()->LabelBoxLong), static_cast<QWidget*>(W()->EditBoxDivLong),
                     static_cast<QWidget*>(W()->UpDownBoxDivLong)}) {
    EXPECT_FALSE(c->isEnabled());
  }
  W()->EditBoxX->setText(QStringLiteral("120"));
  // setText sends no key release, so the tab's rule is called directly.
  W()->EffectBox();
  EXPECT_EQ(Active()->boxSize.x, 120);
  EXPECT_TRUE(W()->EditBoxDivLong->isEnabled());

  // Typed counts are stored within 1 .. 1024; a size beyond 1e7 cm or not finite stops the
  // operation before anything after it.
  struct CountRow {
    const char* typed;
    int32_t stored;
  };
  Active()->SetBox(120, 100, 100);
  W()->UpdateControl();
  // Bounds are applied and not refused: 0 and -3 become 1, and 5000 becomes 1024. The last row
  // also matters to the loop below, which expects the 7 to be still stored.
  for (const CountRow& r : {CountRow{"0", 1}, CountRow{"-3", 1}, CountRow{"5000", 1024}, CountRow{"7", 7}}) {
    W()->EditBoxDivShort->setText(QString::fromLatin1(r.typed));
    W()->EffectBox();
    EXPECT_EQ(Active()->divshort, r.stored) << r.typed;
  }
  // The first two are beyond 1e7 in size, inf and nan are not finite, and the last two are no
  // numbers.
  for (const char* bad : {"1e8", "-2e7", "inf", "nan", "abc", ""}) {
    Active()->SetBox(120, 100, 100);
    // Writes the object's values back into the edits, clearing away the bad text and the 9 of the
    // round before.
    W()->UpdateControl();
    W()->EditBoxY->setText(QString::fromLatin1(bad));
    // The height is read before this count, so a 9 that reached the object would show that reading
    // went on after the bad field.
    W()->EditBoxDivShort->setText(QStringLiteral("9"));
    W()->EffectBox();
    EXPECT_EQ(Active()->boxSize.y, 100) << bad;
    EXPECT_EQ(Active()->divshort, 7) << bad << ": nothing after the bad field is read";
  }
}

TEST_F(Object3DWindow, UpDownsStepWithinTheRange) {
  W()->ObjectAddBoxItemClick();
  Active()->SetBox(120, 100, 100);
  struct Row {
    const char* text;
    int delta;
    const char* after;
  };
  // The result is held within 1 to 1024: 1024 + 1 stays 1024, 1 - 1 stays 1, and 2000 - 1 = 1999
  // comes down to 1024.
  const Row rows[] = {{"1024", 1, "1024"}, {"1", -1, "1"}, {"7", 1, "8"}, {"7", -1, "6"}, {"x7", 1, "x7"},
                      {"2000", -1, "1024"}};
  for (const Row& r : rows) {
    W()->EditBoxDivShort->setText(QString::fromLatin1(r.text));
    W()->UpDownBoxDivShort->OnClick(r.delta > 0 ? shim::btNext : shim::btPrev);
    // Handled apart because std::stoi would throw on "x7", and there is no count to compare with
    // the object.
    if (std::string(r.text) == "x7") {
      EXPECT_EQ(W()->EditBoxDivShort->text().toStdString(), r.after) << "a text that is no number stays";
    } else {
      EXPECT_EQ(Active()->divshort, std::stoi(r.after)) << r.text;
      EXPECT_EQ(W()->EditBoxDivShort->text().toStdString(), r.after);
    }
  }
}

TEST_F(Object3DWindow, PlaneTabLabelsAndTemplates) {
  // The stage: 364 x 273 at 4 / 3 gives cells of 91 cm both ways.
  EXPECT_EQ(W()->LabelPlaneLongValue->text(), QStringLiteral("91 cm"));
  EXPECT_EQ(W()->LabelPlaneShortValue->text(), QStringLiteral("91 cm"));
  struct Row {
    int item;
    double x, z;
    int divShort;
  };
  // The short divisions keep cells of 91 cm in the first three templates (273 / 3, 364 / 4) and of
  // 100 cm in the last two (400 / 4, 1600 / 16). Item 1 is the one that is not square.
  const Row rows[] = {{0, 273, 273, 3}, {1, 364, 273, 3}, {2, 364, 364, 4}, {3, 400, 400, 4}, {4, 1600, 1600, 16}};
  for (const Row& r : rows) {
    W()->ComboBoxPlaneTemplateSelect(r.item);
    const kelm::CObject3D* o = Active();
    EXPECT_TRUE(o->IsStage()) << "still the stage";
    EXPECT_EQ(o->planeSize.x, r.x);
    EXPECT_EQ(o->planeSize.z, r.z);
    EXPECT_EQ(o->divshort, r.divShort);
    // A square's long side shows nothing and its divisions follow the short ones.
    EXPECT_EQ(W()->LabelPlaneLongValue->text().isEmpty(), r.x == r.z) << r.item;
    EXPECT_EQ(W()->EditPlaneDivLong->isEnabled(), r.x != r.z);
  }
}

TEST_F(Object3DWindow, CameraTabRollAngleAndDefault) {
  W()->CameraAddItemClick();
  struct Row {
    double rollDegrees;
    int bar;
  };
  // The roll is rounded to whole degrees with halves going away from zero: 12.5 becomes 13 and
  // -12.5 becomes -13, while 12.4 becomes 12.
  for (const Row& r : {Row{12.5, 13}, Row{-12.5, -13}, Row{12.4, 12}, Row{-12.4, -12}}) {
    Active()->camera.rz = kelm::Rad(r.rollDegrees);
    W()->UpdateControl();
    EXPECT_EQ(W()->TrackBarCameraRot->value(), r.bar) << r.rollDegrees;
  }
  Active()->camera.rz = 0;
  Active()->camera.angle = 75.9;
  W()->UpdateControl();
  // The lens angle is cut and not rounded, unlike the roll: 75.9 shows as 75.
  EXPECT_EQ(W()->TrackBarCameraAngle->value(), 75);
  // Moving the lens moves the live camera only; "Update" stores it.
  W()->Scene.Set(Active()->camera);
  W()->UpdateCameraButton();
  EXPECT_FALSE(W()->ButtonCameraUpdate->isEnabled());
  // The slider stood at 75, so this is a real change and Qt sends its signal, just as for a move
  // by the user.
  W()->TrackBarCameraAngle->setValue(100);
  EXPECT_EQ(W()->Scene.angle, 100);
  EXPECT_EQ(W()->LabelCameraAngleValue->text(), QStringLiteral("100 deg"));
  EXPECT_TRUE(W()->ButtonCameraUpdate->isEnabled());
  W()->ButtonCameraUpdate->click();
  EXPECT_EQ(Active()->camera.angle, 100);
  EXPECT_FALSE(W()->ButtonCameraUpdate->isEnabled());

  // Two cameras: checking the second makes it the default and clears the first.
  EXPECT_TRUE(Active()->defaultCamera);
  // The default cannot be unchecked, only handed over by checking another camera, so there is no
  // state with cameras but no default.
  EXPECT_FALSE(W()->CheckBoxDefaultCamera->isEnabled()) << "the default's own box";
  // The index is noted now because adding the second camera moves the active object on.
  const int first = W()->Objects.Active();
  W()->CameraAddItemClick();
  EXPECT_FALSE(Active()->defaultCamera);
  EXPECT_TRUE(W()->CheckBoxDefaultCamera->isEnabled());
  W()->CheckBoxDefaultCamera->click();
  EXPECT_TRUE(Active()->defaultCamera);
  EXPECT_FALSE(W()->Objects.Get(first)->defaultCamera);
  EXPECT_FALSE(W()->CheckBoxDefaultCamera->isEnabled());
}

TEST_F(Object3DWindow, RoofRidgeAndConstrainedMeshSizes) {
  W()->ObjectAddRoofItemClick();
  // The slider counts in hundredths, so 25 gives 0.25; the label drops trailing zeros, hence "0.5"
  // and "1".
  for (const auto& [pos, label] : {std::pair{25, "0.25"}, std::pair{50, "0.5"}, std::pair{100, "1"}}) {
    W()->TrackBarRoofCenter->setValue(pos);
    EXPECT_EQ(Active()->roofCenter, pos / 100.0);
    EXPECT_EQ(W()->LabelRoofCenterValue->text().toStdString(), label);
  }
  QTemporaryDir dir;
  ASSERT_TRUE(W()->AddModelFile(Obj3DWriteModel(dir, QStringLiteral("m.obj"), 4, 2, 1).toStdWString()));
  // The sizes expected below hold only while the proportions are locked.
  ASSERT_TRUE(W()->CheckBoxObjAspect->isChecked());
  struct Row {
    QLineEdit* TFormObject3D::*edit;
    const char* typed;
    double x, y, z;
  };
  // The rows build on each other from 60 x 30 x 15. X = 120 doubles all sizes to 120 x 60 x 30; Y
  // = 15 is a quarter of 60 and gives 30 x 15 x 7.5; Z = 10 is 4/3 of 7.5 and gives 40 x 20 x 10.
  // Text that is no number changes nothing.
  const Row rows[] = {{&TFormObject3D::EditObjX, "120", 120, 60, 30},
                      {&TFormObject3D::EditObjY, "15", 30, 15, 7.5},
                      {&TFormObject3D::EditObjZ, "10", 40, 20, 10},
                      {&TFormObject3D::EditObjX, "abc", 40, 20, 10}};
  for (const Row& r : rows) {
    QLineEdit* edit = W()->*r.edit;
    edit->setText(QString::fromLatin1(r.typed));
    // The release is what applies the edit; which key it names makes no difference to the sizes
    // expected here.
    Obj3DKey(edit, QEvent::KeyRelease, Qt::Key_0);
    EXPECT_NEAR(Active()->objSize.x, r.x, 1e-9) << r.typed;
    EXPECT_NEAR(Active()->objSize.y, r.y, 1e-9) << r.typed;
    EXPECT_NEAR(Active()->objSize.z, r.z, 1e-9) << r.typed;
  }
  // A mesh without depth: constraining by depth keeps the other two sizes.
  ASSERT_TRUE(W()->AddModelFile(Obj3DWriteModel(dir, QStringLiteral("flat.obj"), 4, 2, 0).toStdWString()));
  // The old depth is 0, so a ratio of 12 / 0 could not scale the other sizes; they stay at the 60
  // and 30 the file came in with.
  W()->EditObjZ->setText(QStringLiteral("12"));
  Obj3DKey(W()->EditObjZ, QEvent::KeyRelease, Qt::Key_2);
  EXPECT_NEAR(Active()->objSize.x, 60, 1e-9);
  EXPECT_NEAR(Active()->objSize.y, 30, 1e-9);
  EXPECT_TRUE(std::isfinite(Active()->objScale.x));
}

TEST_F(Object3DWindow, PropertyDialogEditsNameColourAndPosition) {
  W()->ObjectAddBoxItemClick();
  Active()->position = kelm::CVector3(40, 12.5, -3);
  // Prop takes an index, and the same box is opened three times.
  const int box = W()->Objects.Active();
  // What the dialog shows, and OK takes name, colour and a typed position.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    auto* d = static_cast<TFormObject3DProperty*>(r.form);
    EXPECT_EQ(d->EditBoxX->text(), QStringLiteral("40"));
    EXPECT_EQ(d->EditBoxY->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(d->EditBoxX->isEnabled());
    // Picked with alpha 0x80 to show that the object stores the colour opaque, as 0xFF123456.
    d->Palette.SetColor(d->Palette.ActiveIndex(), kelm::TBpp32::FromValue(0x80123456u));
    d->SetActiveColor();
    d->EditName->setText(QStringLiteral("House"));
    d->EditBoxZ->setText(QStringLiteral("7.5"));
    return shim::mrOk;
  });
  W()->Prop(box);
  EXPECT_EQ(Active()->name, L"House");
  EXPECT_EQ(Active()->color.Value(), 0xFF123456u) << "alpha 255";
  // The alpha is forced on both sides, so only red, green and blue are compared.
  EXPECT_EQ(W()->CurrentColor.Value() | 0xFF000000u, 0xFF123456u);
  EXPECT_EQ(Active()->position.z, 7.5);
  // OK with a position that is no number keeps the old one; Cancel puts colour and position
  // back.
  struct Run {
    int result;
    uint32_t picked, after;
  };
  // The first run stores green. The second picks blue and cancels, so it falls back to the green
  // of the run before and not to the box's first colour.
  for (const Run& run : {Run{shim::mrOk, 0xFF00FF00u, 0xFF00FF00u}, Run{shim::mrCancel, 0xFF0000FFu, 0xFF00FF00u}}) {
    shim::Dialogs::Push([run](shim::DialogRequest& r) {
      auto* d = static_cast<TFormObject3DProperty*>(r.form);
      d->Palette.SetColor(d->Palette.ActiveIndex(), kelm::TBpp32::FromValue(run.picked));
      d->SetActiveColor();
      // Checked before the dialog returns: the pick is already on the object, and so Cancel has
      // something to undo.
      EXPECT_EQ(FormObject3D->Objects.Get(FormObject3D->Objects.Active())->color.Value(), run.picked) << "live";
      d->EditBoxX->setText(QStringLiteral("abc"));
      // A good number beside the bad X. The position is taken as a whole or not at all, so Y stays
      // 12.5 even after OK.
      d->EditBoxY->setText(QStringLiteral("99"));
      return run.result;
    });
    W()->Prop(box);
    EXPECT_EQ(Active()->position.x, 40);
    EXPECT_EQ(Active()->position.y, 12.5);
    EXPECT_EQ(Active()->color.Value(), run.after);
  }

  // The stage: colour yes, position no. A camera: neither, and the picker changes nothing.
  TFormObject3DProperty* d = FormObject3DProperty;
  // Loads the object straight into the dialog without running it, so no answer has to be queued.
  d->GetProperty(W()->Objects.Get(0));
  EXPECT_TRUE(d->ColorApplies());
  EXPECT_FALSE(d->EditBoxX->isEnabled());
  W()->CameraAddItemClick();
  d->GetProperty(Active());
  EXPECT_FALSE(d->ColorApplies());
  EXPECT_FALSE(d->EditBoxY->isEnabled());
  EXPECT_EQ(d->LabelR->text(), QStringLiteral("R : ---"));
  // A camera has a colour field too; it is kept to show that the pick below leaves it alone.
  const kelm::TBpp32 before = Active()->color;
  d->Palette.SetColor(d->Palette.ActiveIndex(), kelm::TBpp32::FromValue(0xFF0000FFu));
  d->SetActiveColor();
  EXPECT_EQ(Active()->color.Value(), before.Value());
  // An empty name disables OK once a key is released; one character enables it again.
  d->EditName->clear();
  Obj3DKey(d->EditName, QEvent::KeyRelease, Qt::Key_Backspace);
  EXPECT_FALSE(d->BitBtnOk->isEnabled());
  d->EditName->setText(QStringLiteral("a"));
  Obj3DKey(d->EditName, QEvent::KeyRelease, Qt::Key_A);
  EXPECT_TRUE(d->BitBtnOk->isEnabled());
}

TEST_F(Object3DWindow, MouseOnTheToolStripAndTheList) {
  const int top = W()->MenuHeight();
  const int x0 = W()->AreaWidth();
  for (int tool : {2, 1, 0}) {
    // The buttons stand 24 pixels apart from the right edge of the 3D area, and 5 is a point
    // inside one: tool 2 is pressed at x0 + 53.
    Mouse(W(), QEvent::MouseButtonPress, x0 + tool * 24 + 5, top + 5, Qt::LeftButton, Qt::LeftButton);
    Mouse(W(), QEvent::MouseButtonRelease, x0 + tool * 24 + 5, top + 5, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(W()->View->toolMode, tool);
    // The window title follows the tool: text 21 for tool 1 and text 20 for the other two.
    EXPECT_EQ(W()->windowTitle().toStdWString(), TFormObject3D::Str(tool == 1 ? 21 : 20));
  }
  // The list's top row is the last object: a click makes it active and shows its tab.
  W()->ObjectAddBoxItemClick();
  // Puts the stage in front, so that the click has an active object and a tab to change.
  W()->Objects.SelectOnly(0);
  W()->UpdateControl();
  const QRect list = W()->ListRect();
  // ListRect is measured from below the menu, hence the added top. Half a row height down hits the
  // first row, and EW() + 20 lands to the right of the column at the row's left end.
  const int rx = list.left() + kelm::CDizovViewList3D::EW() + 20, ry = top + list.top() + kelm::CDizovViewList3D::RH() / 2;
  Mouse(W(), QEvent::MouseMove, rx, ry, Qt::NoButton, Qt::NoButton);
  Mouse(W(), QEvent::MouseButtonPress, rx, ry, Qt::LeftButton, Qt::LeftButton);
  Mouse(W(), QEvent::MouseButtonRelease, rx, ry, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(W()->Objects.Active(), 1);
  EXPECT_EQ(W()->PageControl->currentWidget(), W()->TabSheetBox);
  // A double click on the row opens the property dialog for it.
  shim::Dialogs::ClearLog();
  // Queued ahead because the double click opens the dialog and waits for its result before
  // returning.
  shim::Dialogs::PushResult(shim::mrCancel);
  Mouse(W(), QEvent::MouseButtonDblClick, rx, ry, Qt::LeftButton, Qt::LeftButton);
  Mouse(W(), QEvent::MouseButtonRelease, rx, ry, Qt::LeftButton, Qt::NoButton);
  // Has to hold before back() is called on the log.
  ASSERT_FALSE(shim::Dialogs::Log().empty());
  EXPECT_EQ(shim::Dialogs::Log().back().form, FormObject3DProperty);
}

TEST_F(Object3DWindow, StatusLineByToolKindAndAlt) {
  W()->ObjectAddBoxItemClick();
  const int top = W()->MenuHeight();
  // Rests the pointer over the 3D area, away from the list and the tool strip.
  Mouse(W(), QEvent::MouseMove, 20, top + 20, Qt::NoButton, Qt::NoButton);
  struct Row {
    int tool;
    bool alt;
    int kind;
    const wchar_t* starts;  // empty: nothing shown
  };
  // Tool 0 shows the camera line at any time, tools 1 and 2 only while Alt is held. The rotation
  // and refusal texts need no Alt.
  const Row rows[] = {{0, false, TFormObject3D::kStatusCamera, L"Distance: "},
                      {1, false, TFormObject3D::kStatusCamera, L""},
                      {1, true, TFormObject3D::kStatusCamera, L"Distance: "},
                      {2, true, TFormObject3D::kStatusCamera, L"Distance: "},
                      {2, false, TFormObject3D::kStatusRotation, L"Rotate: "},
                      {1, false, TFormObject3D::kStatusRefused, L"Cannot to move/rotate."}};
  for (const Row& r : rows) {
    // Sent as a real key event, since the status reads Alt from the key table and not from a
    // parameter.
    if (r.alt) Obj3DKey(W(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    W()->View->toolMode = r.tool;
    W()->StatusKind = r.kind;
    W()->UpdateStatus();
    const std::wstring text = W()->StatusText->text().toStdWString();
    EXPECT_EQ(text.substr(0, std::wcslen(r.starts)), r.starts) << r.tool << " " << r.alt;
    // An empty prefix matches any text, so rows that expect nothing need this check of their own.
    if (*r.starts == 0) {
      EXPECT_TRUE(text.empty());
    }
    if (r.alt) Obj3DKey(W(), QEvent::KeyRelease, Qt::Key_Alt);
    velmio::KeyStateFilter::ClearAll();
  }
  // The stage refuses with its own text.
  W()->Objects.SelectOnly(0);
  W()->UpdateStatus();
  EXPECT_EQ(W()->StatusText->text().toStdWString(), L"Cannot move/rotate the stage");
  // Deleting makes the next active object current; a camera there becomes the live camera.
  W()->CameraAddItemClick();
  kelm::CObject3D* cam = Active();
  // A distance that the live camera does not have, so finding it there later proves the switch.
  cam->camera.distance = 1234;
  W()->ObjectAddBoxItemClick();
  // The list is stage, box, camera, box. Deleting the last one, at index 3, makes the camera at
  // index 2 active.
  W()->Objects.SelectOnly(W()->Objects.Num() - 1);
  W()->ObjectDeleteItemClick();
  ASSERT_EQ(Active(), cam);
  EXPECT_EQ(W()->Scene.distance, 1234);
  EXPECT_EQ(W()->PageControl->currentWidget(), W()->TabSheetCamera);
}

TEST_F(Object3DWindow, TheOverlayIsTheCanvasAtTheFittedSizeSampledOnlyOnResizeOrToggle) {
  W()->SceneOverlayItem->trigger();
  // trigger() toggles, so this also confirms that the overlay was off at the start.
  ASSERT_TRUE(W()->SceneOverlayItem->isChecked());
  ASSERT_EQ(W()->View->overlay, &W()->OverlayImage);
  const int samples = W()->OverlaySamples;
  EXPECT_GT(samples, 0);
  // The canvas is fitted into the 3D area, and the overlay image takes the size of that fitted
  // rectangle.
  const kelm::NRECT r = W()->View->ImgRect(W()->AreaWidth(), W()->View->surface->Height());
  kelm::CImage32 want;
  // Asks the document's core for the same overlay directly, as the picture to compare with.
  doc_->ac->Core()->GetOverlay3D(W()->CanvasRect, r, want);
  // Equal sizes are asserted first, so that the loops stay within both images.
  ASSERT_EQ(W()->OverlayImage.Width(), want.Width());
  ASSERT_EQ(W()->OverlayImage.Height(), want.Height());
  // Compares a grid of every seventh pixel in both directions.
  for (int y = 0; y < want.Height(); y += 7) {
    for (int x = 0; x < want.Width(); x += 7) ASSERT_EQ(W()->OverlayImage.PixelGet(x, y).Value(), want.PixelGet(x, y).Value());
  }
  W()->UpdateView();
  W()->ObjectAddBoxItemClick();  // a command redraws through OnResize's sampling
  // The count is taken after the add, which may sample the canvas; from here on plain redraws must
  // leave it unchanged.
  const int afterAdd = W()->OverlaySamples;
  W()->UpdateView();
  W()->EffectBox();
  EXPECT_EQ(W()->OverlaySamples, afterAdd) << "redraws never sample the canvas";
  // The second trigger switches the overlay off; the view then holds no pointer to the image, and
  // the shared window is left as it was found.
  W()->SceneOverlayItem->trigger();
  EXPECT_EQ(W()->View->overlay, nullptr);
}

}  // namespace
}  // namespace app_test
