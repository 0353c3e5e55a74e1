// The 3D object window (its menu bar and page labels) and its object property
// dialog.
#include <QObject>

#include "app/windows/object/form_object3d.h"
#include "app/windows/object/form_object3d_property.h"
#include "app/translation/translate_dialogs1.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {
namespace tr_object3d {

constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;
constexpr TSet M = TSet::MenuCaption;

constexpr TTextRow kObject3DRows[] = {
    {"ObjectItem", M, "Object", "对象(&O)"},
    {"CameraItem", M, "Camera", "摄像机(&C)"},
    {"SceneItem", M, "Scene", "场景(&S)"},
    {"ObjectAddBoxItem", M, "Add Box", "添加立方体(&B)"},
    {"ObjectAddPlaneItem", M, "Add Plane", "添加平面(&P)"},
    {"ObjectAddRoofItem", M, "Add Roof", "添加屋顶(&R)"},
    {"ObjectAddStairwayItem", M, "Add Stairway", "添加楼梯(&S)"},
    {"ObjectAddFileItem", M, "Add From File...", "从文件添加(&F)..."},
    {"ObjectGroundItem", M, "Ground", "贴紧地面(&G)"},
    {"ObjectBillboardItem", M, "Always Front", "总是向前(&M)"},
    {"ObjectDupItem", M, "Duplicate", "复制(&C)"},
    {"ObjectConvertItem", M, "Convert/Transform", "转换/变换(&T)"},
    {"ObjectConvertBoxItem", M, "Convert to Box", "转换为立方体(&B)"},
    {"ObjectConvertPlaneItem", M, "Convert to Plane", "转换为平面(&P)"},
    {"ObjectConvertRoofItem", M, "Convert to Roof", "转换为屋顶(&R)"},
    {"ObjectConvertNormalItem", M, "Invert Normal", "反转法线(&N)"},
    {"ObjectConvertXItem", M, "Invert by X Axis", "反转 X 轴(&X)"},
    {"ObjectConvertYItem", M, "Invert by Y Axis", "反转 Y 轴(&Y)"},
    {"ObjectConvertZItem", M, "Invert by Z Axis", "反转 Z 轴(&Z)"},
    {"ObjectRotXItem", M, "Rotate 90 deg around X Axis", "以 X 轴为中心旋转 90 度(&1)"},
    {"ObjectRotYItem", M, "Rotate 90 deg around Y Axis", "以 Y 轴为中心旋转 90 度(&2)"},
    {"ObjectRotZItem", M, "Rotate 90 deg around Z Axis", "以 Z 轴为中心旋转 90 度(&3)"},
    {"ObjectDeleteItem", M, "Delete", "删除(&D)"},
    {"ObjectPropItem", M, "Property...", "属性(&O)..."},
    {"CameraAddItem", M, "Save Current Camera", "保存当前视点(&A)"},
    {"CameraDefaultItem", M, "Set Default Camera", "设置标准摄影机(&C)"},
    {"CameraActiveItem", M, "Attention to Object", "聚焦到对象(&O)"},
    {"CameraInitItem", M, "Initialize", "初始化摄像机(&I)"},
    {"SceneCullingItem", M, "Hide the Back", "隐藏背面(&C)"},
    {"SceneShadowingItem", M, "Drop Shadow", "投影(&S)"},
    {"SceneOverlayItem", M, "Overlay Canvas", "叠加显示画布(&O)"},
    {"LabelBoxLong", C, "Div (Long)", "长边分割数"},
    {"LabelBoxShort", C, "Div (Short)", "短边分割数"},
    {"LabelPlaneLong", C, "Div (Long)", "长边分割数"},
    {"LabelPlaneShort", C, "Div (Short)", "短边分割数"},
    {"LabelPlaneTemplate", C, "Template", "规格"},
    {"LabelCameraAngle", C, "AOV", "视角"},
    {"LabelCameraRot", C, "Rot", "旋转"},
    {"CheckBoxDefaultCamera", C, "Default Camera", "标准摄影机"},
    {"ButtonCameraUpdate", C, "Update", "更新"},
    {"LabelRoofLong", C, "Div (Long)", "长边分割数"},
    {"LabelRoofShort", C, "Div (Short)", "短边分割数"},
    {"LabelRoofCenter", C, "Center", "中心"},
    {"LabelStairwayLong", C, "Div (Long)", "长边分割数"},
    {"LabelStairwayShort", C, "Div (Short)", "短边分割数"},
    {"LabelStairwayStep", C, "Steps", "阶数"},
    {"CheckBoxObjAspect", C, "Constrain Proportions", "约束比例"},
};

constexpr TTextRow kObject3DPropertyRows[] = {
    {"FormObject3DProperty", W, "Object Property", "对象属性"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Name", "名称"},
    {"LabelPos", C, "Pos/XYZ", "位置/XYZ"},
    {"LabelColor", C, "Color", "颜色"},
};

}  // namespace tr_object3d
}  // namespace

TApplied TranslateObject3D() { return ApplyTextRows(FormObject3D, tr_object3d::kObject3DRows, kelm::SLocale()); }
TApplied TranslateObject3DProperty() {
  return ApplyTextRows(FormObject3DProperty, tr_object3d::kObject3DPropertyRows, kelm::SLocale());
}

std::span<const TFormTable> Object3DTables() {
  static const TFormTable tables[] = {
      {"TranslateObject3D", TranslateObject3D, [] { return static_cast<QObject*>(FormObject3D); }, tr_object3d::kObject3DRows},
      {"TranslateObject3DProperty", TranslateObject3DProperty, [] { return static_cast<QObject*>(FormObject3DProperty); },
       tr_object3d::kObject3DPropertyRows},
  };
  return tables;
}

}  // namespace translation
