// The new-canvas dialog, for now its size page only: width and height in pixels, the
// resolution, the layer kind, the background and the comic page preset. The full dialog
// (units, templates, recent sizes, colour profiles) replaces it.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "platform/form_base.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TMDIChild;

class TFormNew : public shim::FormBase<QWidget> {
 public:
  explicit TFormNew(QWidget* owner);

  void UpdateStyle() {}
  // The size page keeps nothing between runs yet.
  void SaveConfig() {}
  // The page's sizes in pixels as typed (the size page knows pixels only).
  double PixelWidth() const;
  double PixelHeight() const;
  // The background colour of "カラー指定", 0xAARRGGBB.
  uint32_t BackgroundColor = 0xFFFFFFFFu;
  bool SizePageActive() const;
  // The template page holds no list yet: the template is the file TemplatePath names.
  QString TemplateFilename() const { return TemplatePath; }
  QString TemplatePath;
  // The colour profiles the dialog would give the new document: none yet.
  void ApplyProfile(TMDIChild*) {}
  // The page size of a comic preset in centimetres, as the size dialogs show it: 0 to 6 the
  // comic pages and spreads. Other presets leave both texts as they are (paper sizes from 7 on
  // come with the full dialog).
  static void GetTemplateSize(std::string& width, std::string& height, int preset);

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetSize = nullptr;
  QWidget* TabSheetTemplate = nullptr;  // "テンプレートから"
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxDpi = nullptr;
  QComboBox* ComboBoxLayer = nullptr;  // 1bpp, 8bpp, 32bpp, Vector
  QComboBox* ComboBoxAlpha = nullptr;  // transparent, a chosen colour
  QComboBox* ComboBoxType = nullptr;   // the six comic page presets; -1 none
  QPushButton* ButtonDelete = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;
};

extern TFormNew* FormNew;

// The page object name of comic kind 0..5 (presets of the new canvas), empty for others.
QString ComicKindName(int kind);

// A dialog value in pixels to a whole pixel count: halves go away from zero.
int RoundPixels(double v);
// A canvas side from the size the user typed, rounded and kept within 1..kResolutionMax; true
// when it had to be changed to fit.
bool NewCanvasSide(double typed, int* side);
// What the new-canvas command tells the user when it changed a typed size, in the message
// language.
std::wstring NewCanvasClampText(int width, int height);
