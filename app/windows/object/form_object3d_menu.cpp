// The menus of the 3D object window: their enabling when they open (a shortcut runs the same
// enabling first), the object commands, model import, stored cameras and the scene switches.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

#include "app/windows/object/form_object3d.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/threed/model_mqo.h"
#include "kelm/threed/model_obj.h"
#include "platform/dialogs.h"

namespace {

constexpr double kObj3DImportSize = 30;  // cm: the height (or largest extent) of an imported model

// Every locale other than Japanese gets the English caption. The `&` mnemonics stand in the
// Japanese captions alone.
QString MenuCaption(const char* english, const char* japanese) {
  return QString::fromUtf8(kelm::SLocale() == kelm::SLOCALE_JAPANESE ? japanese : english);
}

}  // namespace

// Creates the three menus, then the `aboutToShow` enabling, then the shortcuts. The shortcuts come
// last because each captures its menu and action by value, so both must exist by then. The object
// names equal the member names.
void TFormObject3D::BuildMenus() {
  MainMenu = new QMenuBar(this);
  // Keeps the bar inside the window on platforms that would move it to the desktop's own menu bar;
  // `MenuHeight` and the client coordinates reckon with a bar above the content.
  MainMenu->setNativeMenuBar(false);
  const auto item = [this](QMenu* menu, const char* english, const char* japanese, const char* name,
                           void (TFormObject3D::*handler)()) {
    QAction* a = menu->addAction(MenuCaption(english, japanese));
    a->setObjectName(QString::fromLatin1(name));
    // The handler is a member pointer called on this window, so any command without arguments can
    // be hooked up in one line.
    QObject::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  // The shortcut is shown beside the caption, apart from it, so a caption set later keeps it; the
  // form's own shortcut object runs it, after the menu's enabling (the item answers the key only
  // while its menu has the focus).
  const auto shortcut = [this](QMenu* menu, QAction* a, const QKeySequence& keys) {
    a->setShortcut(keys);
    // With the window context here as well, Qt would find two owners of the same key, call it
    // ambiguous and emit `activated` for neither; the narrow context leaves the key to the
    // `QShortcut` below.
    a->setShortcutContext(Qt::WidgetShortcut);
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, this, [this, menu, a] { RunShortcut(menu, a); });
  };
  ObjectItem = MainMenu->addMenu(MenuCaption("Object", "オブジェクト(&O)"));
  ObjectItem->setObjectName(QStringLiteral("ObjectItem"));
  ObjectAddBoxItem = item(ObjectItem, "Add Box", "ボックスの追加(&B)", "ObjectAddBoxItem", &TFormObject3D::ObjectAddBoxItemClick);
  ObjectAddPlaneItem =
      item(ObjectItem, "Add Plane", "平面の追加(&P)", "ObjectAddPlaneItem", &TFormObject3D::ObjectAddPlaneItemClick);
  ObjectAddRoofItem = item(ObjectItem, "Add Roof", "屋根の追加(&R)", "ObjectAddRoofItem", &TFormObject3D::ObjectAddRoofItemClick);
  ObjectAddStairwayItem = item(ObjectItem, "Add Stairway", "階段の追加(&S)", "ObjectAddStairwayItem",
                               &TFormObject3D::ObjectAddStairwayItemClick);
  ObjectItem->addSeparator();
  ObjectAddFileItem = item(ObjectItem, "Add From File...", "ファイルから追加(&F)...", "ObjectAddFileItem",
                           &TFormObject3D::ObjectAddFileItemClick);
  ObjectItem->addSeparator();
  ObjectGroundItem = item(ObjectItem, "Ground", "接地させる(&G)", "ObjectGroundItem", &TFormObject3D::ObjectGroundItemClick);
  ObjectBillboardItem = item(ObjectItem, "Always Front", "常に手前に向ける(&M)", "ObjectBillboardItem",
                             &TFormObject3D::ObjectBillboardItemClick);
  ObjectBillboardItem->setCheckable(true);
  ObjectItem->addSeparator();
  ObjectDupItem = item(ObjectItem, "Duplicate", "複製(&C)", "ObjectDupItem", &TFormObject3D::ObjectDupItemClick);
  ObjectConvertItem = ObjectItem->addMenu(MenuCaption("Convert/Transform", "変換/変形(&T)"));
  // The submenu's own entry in the Object menu. Disabling it greys the whole submenu at once,
  // which `ObjectItemClick` does for an object that can't be converted.
  ObjectConvertMenuItem = ObjectConvertItem->menuAction();
  ObjectConvertItem->setObjectName(QStringLiteral("ObjectConvertItem"));
  ObjectConvertBoxItem = item(ObjectConvertItem, "Convert to Box", "ボックスに変換(&B)", "ObjectConvertBoxItem",
                              &TFormObject3D::ObjectConvertBoxItemClick);
  ObjectConvertPlaneItem = item(ObjectConvertItem, "Convert to Plane", "平面に変換(&P)", "ObjectConvertPlaneItem",
                                &TFormObject3D::ObjectConvertPlaneItemClick);
  ObjectConvertRoofItem = item(ObjectConvertItem, "Convert to Roof", "屋根に変換(&R)", "ObjectConvertRoofItem",
                               &TFormObject3D::ObjectConvertRoofItemClick);
  ObjectConvertItem->addSeparator();
  ObjectConvertNormalItem = item(ObjectConvertItem, "Invert Normal", "法線を反転(&N)", "ObjectConvertNormalItem",
                                 &TFormObject3D::ObjectConvertNormalItemClick);
  ObjectConvertItem->addSeparator();
  const char* axes[3][4] = {
      {"Invert by X Axis", "X軸で反転(&X)", "Rotate 90 deg around X Axis", "X軸を中心に90度回転(&1)"},
      {"Invert by Y Axis", "Y軸で反転(&Y)", "Rotate 90 deg around Y Axis", "Y軸を中心に90度回転(&2)"},
      {"Invert by Z Axis", "Z軸で反転(&Z)", "Rotate 90 deg around Z Axis", "Z軸を中心に90度回転(&3)"}};
  // Addresses of the action members, so that the two loops below can fill them by axis: 0 is X, 1
  // is Y, 2 is Z. The same number goes to the click handlers.
  QAction** mirror[3] = {&ObjectConvertXItem, &ObjectConvertYItem, &ObjectConvertZItem};
  QAction** rot[3] = {&ObjectRotXItem, &ObjectRotYItem, &ObjectRotZItem};
  for (int i = 0; i < 3; ++i) {
    *mirror[i] = ObjectConvertItem->addAction(MenuCaption(axes[i][0], axes[i][1]));
    (*mirror[i])->setObjectName(QStringLiteral("ObjectConvert%1Item").arg(QLatin1Char("XYZ"[i])));
    // `i` is captured by value; a reference would outlive the loop variable.
    QObject::connect(*mirror[i], &QAction::triggered, this, [this, i] { ObjectMirrorItemClick(i); });
  }
  ObjectConvertItem->addSeparator();
  for (int i = 0; i < 3; ++i) {
    *rot[i] = ObjectConvertItem->addAction(MenuCaption(axes[i][2], axes[i][3]));
    (*rot[i])->setObjectName(QStringLiteral("ObjectRot%1Item").arg(QLatin1Char("XYZ"[i])));
    QObject::connect(*rot[i], &QAction::triggered, this, [this, i] { ObjectRotItemClick(i); });
  }
  ObjectDeleteItem = item(ObjectItem, "Delete", "削除(&D)", "ObjectDeleteItem", &TFormObject3D::ObjectDeleteItemClick);
  ObjectItem->addSeparator();
  ObjectPropItem = item(ObjectItem, "Property...", "プロパティ(&O)...", "ObjectPropItem", &TFormObject3D::ObjectPropItemClick);

  CameraItem = MainMenu->addMenu(MenuCaption("Camera", "カメラ(&C)"));
  CameraItem->setObjectName(QStringLiteral("CameraItem"));
  CameraAddItem = item(CameraItem, "Save Current Camera", "現在の視点を保存(&A)", "CameraAddItem",
                       &TFormObject3D::CameraAddItemClick);
  CameraItem->addSeparator();
  CameraDefaultItem = item(CameraItem, "Set Default Camera", "標準カメラを設定(&C)", "CameraDefaultItem",
                           &TFormObject3D::CameraDefaultItemClick);
  CameraActiveItem = item(CameraItem, "Attention to Object", "オブジェクトに注目(&O)", "CameraActiveItem",
                          &TFormObject3D::CameraActiveItemClick);
  CameraInitItem = item(CameraItem, "Initialize", "カメラの初期化(&I)", "CameraInitItem", &TFormObject3D::CameraInitItemClick);

  SceneItem = MainMenu->addMenu(MenuCaption("Scene", "シーン(&S)"));
  SceneItem->setObjectName(QStringLiteral("SceneItem"));
  SceneCullingItem = item(SceneItem, "Hide the Back", "裏面を表示しない(&C)", "SceneCullingItem",
                          &TFormObject3D::SceneCullingItemClick);
  SceneCullingItem->setCheckable(true);
  SceneShadowingItem = item(SceneItem, "Drop Shadow", "影を落とす(&S)", "SceneShadowingItem",
                            &TFormObject3D::SceneShadowingItemClick);
  SceneShadowingItem->setCheckable(true);
  SceneItem->addSeparator();
  // The check mark is the item's own state: switched before the command reads it.
  SceneOverlayItem = SceneItem->addAction(MenuCaption("Overlay Canvas", "キャンバスを重ねて表示(&O)"));
  SceneOverlayItem->setObjectName(QStringLiteral("SceneOverlayItem"));
  SceneOverlayItem->setCheckable(true);
  QObject::connect(SceneOverlayItem, &QAction::triggered, this, [this] { SceneOverlayItemClick(); });

  // `aboutToShow` comes before the menu is drawn, so the user sees the states as they are now and
  // not those of the last opening.
  QObject::connect(ObjectItem, &QMenu::aboutToShow, this, [this] { ObjectItemClick(); });
  QObject::connect(CameraItem, &QMenu::aboutToShow, this, [this] { CameraItemClick(); });
  QObject::connect(SceneItem, &QMenu::aboutToShow, this, [this] { SceneItemClick(); });
  shortcut(ObjectItem, ObjectAddBoxItem, QKeySequence(Qt::CTRL | Qt::Key_B));
  shortcut(ObjectItem, ObjectAddPlaneItem, QKeySequence(Qt::CTRL | Qt::Key_P));
  shortcut(ObjectItem, ObjectAddRoofItem, QKeySequence(Qt::CTRL | Qt::Key_R));
  shortcut(ObjectItem, ObjectAddStairwayItem, QKeySequence(Qt::CTRL | Qt::Key_S));
  shortcut(ObjectItem, ObjectAddFileItem, QKeySequence(Qt::CTRL | Qt::Key_F));
  shortcut(ObjectItem, ObjectGroundItem, QKeySequence(Qt::CTRL | Qt::Key_G));
  shortcut(CameraItem, CameraDefaultItem, QKeySequence(Qt::CTRL | Qt::Key_C));
  shortcut(SceneItem, SceneOverlayItem, QKeySequence(Qt::CTRL | Qt::Key_O));
}

// The enabling runs first because an item's state dates from the last time its menu opened. If
// Ground was enabled for a box and the stage is active now, Ctrl+G first disables the item again
// and then does nothing.
void TFormObject3D::RunShortcut(QMenu* menu, QAction* item) {
  if (menu == ObjectItem) ObjectItemClick();
  if (menu == CameraItem) CameraItemClick();
  if (menu == SceneItem) SceneItemClick();
  // The overlay's check mark switches as a click on the item would.
  if (item->isEnabled()) item->trigger();
}

// ---- Enabling ----

void TFormObject3D::ObjectItemClick() {
  // Everything that depends on the active object starts disabled and is enabled again further
  // down, so the early return for no active object leaves nothing of this group enabled from
  // before.
  for (QAction* a : {ObjectBillboardItem, ObjectConvertMenuItem, ObjectDeleteItem, ObjectGroundItem, ObjectDupItem}) {
    a->setEnabled(false);
  }
  for (QAction* a : ObjectConvertItem->actions()) a->setEnabled(false);
  // One limit serves primitives, imported models, duplicates and stored cameras alike, as they all
  // take a place in the same list.
  const bool room = Objects.Num() < kelm::CObjects3DList::kCapacity;
  for (QAction* a : {ObjectAddBoxItem, ObjectAddPlaneItem, ObjectAddRoofItem, ObjectAddStairwayItem, ObjectAddFileItem}) {
    a->setEnabled(room);
  }
  const kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  const bool stage = obj->IsStage(), camera = obj->type == kelm::PRIMITIVE3D_CAMERA;
  // Conversion and deletion share one condition: an object that can't be deleted can't be changed
  // into another kind either.
  ObjectConvertMenuItem->setEnabled(obj->CanDelete());
  ObjectDeleteItem->setEnabled(obj->CanDelete());
  ObjectGroundItem->setEnabled(!stage && !camera);
  ObjectBillboardItem->setEnabled(!stage && !camera);
  // Takes the mark from the object, as the active object may have changed since the last click.
  // This undoes any drift between the action's own mark and the flag.
  ObjectBillboardItem->setChecked(obj->billboard);
  ObjectDupItem->setEnabled(!stage && !camera && room);
  const kelm::TPrimitive3D t = obj->type;
  // These three conditions mirror the branches of the convert handlers: a kind is offered as a
  // target only for the other two of box, plane and roof. A stairway or an imported mesh gets none
  // of them.
  ObjectConvertBoxItem->setEnabled(t == kelm::PRIMITIVE3D_PLANE || t == kelm::PRIMITIVE3D_ROOF);
  ObjectConvertPlaneItem->setEnabled(t == kelm::PRIMITIVE3D_BOX || t == kelm::PRIMITIVE3D_ROOF);
  ObjectConvertRoofItem->setEnabled(t == kelm::PRIMITIVE3D_BOX || t == kelm::PRIMITIVE3D_PLANE);
  // These commands edit vertices or faces directly, so they are for imported meshes alone; the
  // other kinds are described by their sizes.
  for (QAction* a : {ObjectConvertNormalItem, ObjectConvertXItem, ObjectConvertYItem, ObjectConvertZItem, ObjectRotXItem,
                     ObjectRotYItem, ObjectRotZItem}) {
    a->setEnabled(t == kelm::PRIMITIVE3D_OBJ);
  }
}

void TFormObject3D::CameraItemClick() {
  // An index of -1 means that no stored camera is marked as the default.
  CameraDefaultItem->setEnabled(Objects.DefaultCameraIndex() != -1);
  CameraAddItem->setEnabled(Objects.Num() < kelm::CObjects3DList::kCapacity);
}

void TFormObject3D::SceneItemClick() {
  // The scene's flags decide the marks here. The overlay item is left out because its mark is
  // itself the state and there is no flag to copy from.
  SceneCullingItem->setChecked(Scene.culling);
  SceneShadowingItem->setChecked(Scene.shadowing);
}

// ---- Adding ----

namespace {

// Names a new primitive by its kind's counter, which only ever goes up.
void Obj3DName(kelm::CObject3D* obj, int32_t* counter, int text) {
  // Counted up before use: a counter at 2 becomes 3 and the name ends in 3. Deleting an object
  // doesn't lower the counter, so its number is not given out again.
  ++*counter;
  obj->name = TFormObject3D::Str(text) + kelm::IntToStringN(*counter);
}

}  // namespace

// `add` puts the object into the window's list and returns it, or null when there is none. On null
// the counter stays as it was, so no number is skipped, but the controls and the layout are still
// refreshed.
void TFormObject3D::AddPrimitive(kelm::CObject3D* (*add)(kelm::CObjects3DList*, kelm::TBpp32), int32_t* counter,
                                 int text) {
  if (kelm::CObject3D* o = add(&Objects, CurrentColor)) Obj3DName(o, counter, text);
  UpdateControl();
  OnResize();
}

void TFormObject3D::ObjectAddBoxItemClick() { AddPrimitive(kelm::SceneAddBox, &Objects.boxCount, 13); }
void TFormObject3D::ObjectAddPlaneItemClick() { AddPrimitive(kelm::SceneAddPlane, &Objects.planeCount, 14); }
void TFormObject3D::ObjectAddRoofItemClick() { AddPrimitive(kelm::SceneAddRoof, &Objects.roofCount, 16); }
void TFormObject3D::ObjectAddStairwayItemClick() { AddPrimitive(kelm::SceneAddStairway, &Objects.stairwayCount, 17); }

void TFormObject3D::ObjectAddFileItemClick() {
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(),
                               shim::QtFilterFromBars(QStringLiteral(
                                   "3D-Model (*.obj;*.mqo)|*.obj;*.mqo|obj (*.obj)|*.obj|mqo (*.mqo)|*.mqo")),
                               &filterIndex, QString(), &file)) {
    return;
  }
  AddModelFile(file.toStdWString());
}

// Reads the file into local vertices and faces, measures them, and adds an object to the list only
// when all checks have passed; a refused file therefore leaves no empty entry behind.
bool TFormObject3D::AddModelFile(const std::wstring& path) {
  kelm::CWaitCursor wait;
  const size_t slash = path.find_last_of(L'/');
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  // Lowers A to Z only, whatever the locale, and only in the extension: `House.OBJ` is read as
  // `.obj` while the object keeps the name `House.OBJ`.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; });
  kelm::CVertices3D vertices;
  kelm::CMesh3D mesh;
  bool read = false;
  // Any other extension, or none, leaves `read` false and ends in the same refusal as a file that
  // can't be read.
  if (ext == L".obj") read = kelm::OpenMayaObj(path, &vertices, &mesh);
  if (ext == L".mqo") read = kelm::OpenMqo(path, &vertices, &mesh);
  // The model's extents; one without faces or without any extent shows nothing and is refused.
  kelm::TBound3D b;
  if (read && mesh.Num() > 0 && vertices.Num() > 0) {
    const kelm::CVector3& p0 = vertices.Vertex(0)->position;
    // Starts from the first vertex and not from zero, which would count the origin as part of the
    // model: vertices between x = 5 and x = 7 give a width of 2, not 7.
    b = {p0.x, p0.x, p0.y, p0.y, p0.z, p0.z};
    for (int i = 1; i < vertices.Num(); ++i) {
      const kelm::CVector3& p = vertices.Vertex(i)->position;
      b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
      b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
    }
  }
  const double dx = b.maxX - b.minX, dy = b.maxY - b.minY, dz = b.maxZ - b.minZ;
  const double extent = std::max({dx, dy, dz});
  kelm::CObject3D* obj = nullptr;
  if (read && extent > 0 && Objects.Num() < kelm::CObjects3DList::kCapacity) obj = Objects.Add();
  if (obj == nullptr) {
    // The message is for the file's own faults. When the list is full, the import ends without a
    // message but still returns false.
    if (!read || extent <= 0) kelm::NDialog::Show(this, Str(3), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
    UpdateControl();
    OnResize();
    return false;
  }
  // Hands over the geometry with a first size; the final one follows below through the overload
  // that takes sizes alone.
  obj->SetObj(&vertices, &mesh, 10, 30, 10);
  obj->color = CurrentColor;
  // Imported models start fully opaque, whatever alpha the current colour carries.
  obj->color.a = 255;
  // Scaled to a height of 30 with the model's proportions; a flat model by its largest extent.
  const double base = dy > 0 ? dy : extent;
  obj->SetObj(dx / base * kObj3DImportSize, dy / base * kObj3DImportSize, dz / base * kObj3DImportSize);
  // The same call as the Ground command, made after the final size is set.
  obj->SetBottom(0);
  // The file name with its extension and no counter, so importing one file twice gives two objects
  // of the same name.
  obj->name = name;
  UpdateControl();
  OnResize();
  return true;
}

// ---- Object commands ----

void TFormObject3D::ObjectGroundItemClick() {
  if (kelm::CObject3D* obj = ActiveObject()) obj->SetBottom(0);
  UpdateView();
}

void TFormObject3D::ObjectBillboardItemClick() {
  // Flips the object's flag without reading the action's mark, which Qt has already switched;
  // `ObjectItemClick` matches the two when the menu next opens.
  if (kelm::CObject3D* obj = ActiveObject()) obj->billboard = !obj->billboard;
  UpdateControl();
  UpdateView();
}

void TFormObject3D::ObjectDupItemClick() {
  if (ActiveObject() != nullptr) Objects.Duplicate();
  UpdateControl();
  UpdateView();
}

// A plane has no height, so the box gets a thickness of 1: a plane of 50 by 20 becomes a box of 50
// by 1 by 20. A roof hands over its three sizes unchanged. Other kinds stay as they are.
void TFormObject3D::ObjectConvertBoxItemClick() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  if (obj->type == kelm::PRIMITIVE3D_PLANE) obj->SetBox(obj->planeSize.x, 1, obj->planeSize.z);
  else if (obj->type == kelm::PRIMITIVE3D_ROOF) obj->SetBox(obj->roofSize.x, obj->roofSize.y, obj->roofSize.z);
  UpdateControl();
  UpdateView();
}

// The height is dropped: a box of 10 by 30 by 20 becomes a plane of 10 by 20. Converting back
// doesn't restore it, as the box then gets a height of 1.
void TFormObject3D::ObjectConvertPlaneItemClick() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  if (obj->type == kelm::PRIMITIVE3D_BOX) obj->SetPlaneXZ(obj->boxSize.x, obj->boxSize.z, 1, 1);
  else if (obj->type == kelm::PRIMITIVE3D_ROOF) obj->SetPlaneXZ(obj->roofSize.x, obj->roofSize.z, 1, 1);
  UpdateControl();
  UpdateView();
}

void TFormObject3D::ObjectConvertRoofItemClick() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  // A box passes its own height on, while a plane, which has none, gets a roof of height 10.
  if (obj->type == kelm::PRIMITIVE3D_BOX) obj->SetRoof(obj->boxSize.x, obj->boxSize.y, obj->boxSize.z, 0.5);
  else if (obj->type == kelm::PRIMITIVE3D_PLANE) obj->SetRoof(obj->planeSize.x, 10, obj->planeSize.z, 0.5);
  UpdateControl();
  UpdateView();
}

void TFormObject3D::ObjectConvertNormalItemClick() {
  kelm::CObject3D* obj = ActiveObject();
  if (obj != nullptr && obj->type == kelm::PRIMITIVE3D_OBJ) obj->mesh.Inverse();
  UpdateView();
}

void TFormObject3D::ObjectMirrorItemClick(int axis) {
  kelm::CObject3D* obj = ActiveObject();
  if (obj != nullptr && obj->type == kelm::PRIMITIVE3D_OBJ) {
    obj->vertices.Mirror(axis == 0, axis == 1, axis == 2);
    // Mirroring along one axis reverses the winding of every face, which would turn the mesh
    // inside out; inverting the faces as well keeps the outside visible when back faces are
    // hidden.
    obj->mesh.Inverse();
  }
  UpdateView();
}

void TFormObject3D::ObjectRotItemClick(int axis) {
  kelm::CObject3D* obj = ActiveObject();
  // Turns the mesh's own vertices and leaves the object's position alone. A rotation keeps the
  // winding, so the faces need no inversion as they do after mirroring.
  if (obj != nullptr && obj->type == kelm::PRIMITIVE3D_OBJ) obj->vertices.Rotate90(axis == 0, axis == 1, axis == 2);
  UpdateView();
}

void TFormObject3D::ObjectDeleteItemClick() {
  if (ActiveObject() == nullptr) return;
  Objects.DeleteActive();
  // Deleting makes another object active. If that is a camera, the view moves to it, so that the
  // scene shows what the active camera stores.
  if (const kelm::CObject3D* now = ActiveObject(); now != nullptr && now->type == kelm::PRIMITIVE3D_CAMERA) {
    Scene.Set(now->camera);
  }
  UpdateControl();
  OnResize();
}

// -1 stands for no object when the list is empty.
void TFormObject3D::ObjectPropItemClick() { Prop(Objects.Num() > 0 ? Objects.Active() : -1); }

// ---- Cameras ----

void TFormObject3D::CameraAddItemClick() {
  if (Objects.Num() >= kelm::CObjects3DList::kCapacity) return;
  kelm::CObject3D* obj = Objects.Add();
  if (obj == nullptr) return;
  obj->SetCamera(&Scene);
  Obj3DName(obj, &Objects.cameraCount, 15);
  // Counted after `SetCamera` has made the new object a camera, so 1 means that it is the only
  // one. The first stored camera thus becomes the default, which enables the Set Default Camera
  // command.
  if (Objects.ObjectNum(kelm::PRIMITIVE3D_CAMERA) == 1) obj->defaultCamera = true;
  UpdateControl();
  UpdateView();
}

void TFormObject3D::CameraDefaultItemClick() {
  if (const kelm::CObject3D* cam = Objects.Get(Objects.DefaultCameraIndex())) Scene.Set(cam->camera);
  UpdateControl();
  UpdateView();
}

void TFormObject3D::CameraActiveItemClick() {
  const kelm::CObject3D* obj = ActiveObject();
  if (obj == nullptr) return;
  // The cast selects the camera part of the scene, so this is the camera's `Initialize`. It has to
  // come before the aim is set, or the reset could overwrite the new aim.
  static_cast<kelm::CCamera3D&>(Scene).Initialize();
  Scene.aim = obj->position;
  // Applies the aim just written to `Scene.aim`, so the assignment has to come first.
  Scene.SetAim();
  UpdateControl();
  UpdateView();
}

void TFormObject3D::CameraInitItemClick() {
  static_cast<kelm::CCamera3D&>(Scene).Initialize();
  UpdateControl();
  UpdateView();
}

// ---- Scene switches ----

void TFormObject3D::SceneCullingItemClick() {
  // The flag is flipped by itself, apart from the action's mark; `SceneItemClick` copies the flag
  // to the mark each time the menu opens.
  Scene.culling = !Scene.culling;
  UpdateView();
}

void TFormObject3D::SceneShadowingItemClick() {
  Scene.shadowing = !Scene.shadowing;
  UpdateView();
}

void TFormObject3D::SceneOverlayItemClick() {
  UpdateView();
  // The view gets a pointer to this window's own image, not a copy, and null switches the overlay
  // off. The mark is already the new one here, since Qt toggles a checkable action before it emits
  // `triggered`.
  if (View != nullptr) View->overlay = SceneOverlayItem->isChecked() ? &OverlayImage : nullptr;
  // Runs after the pointer is switched, so the layout pass already works with the new overlay
  // state.
  OnResize();
}
