// The small dialogs the layers window's commands ask: the offset of a layer move, the level of
// homogenisation and the slot a layer's settings are stored into. Like the canvas dialogs they
// hold the controls their callers read, without a layout of their own yet, and run through the
// dialog seam.
#pragma once

#include "app/canvas_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A move by whole pixels, each amount held within minus to plus the canvas size.
class TFormOffset : public TCanvasDialog {
 public:
  explicit TFormOffset(QWidget* owner);
  // The typed amounts clamped to -canvas..canvas; a text that is not a number counts 0.
  void GetOffset(int canvasWidth, int canvasHeight, int* dx, int* dy) const;
  QLineEdit* EditX = nullptr;
  QLineEdit* EditY = nullptr;
};
extern TFormOffset* FormOffset;

// The density level that homogenisation evens an 8-bit layer's ink to.
class TFormHomo : public TCanvasDialog {
 public:
  explicit TFormHomo(QWidget* owner);
  // Proposes 255 minus the mean of the foreground colour's red, green and blue.
  void Init();
  // The typed level held to 0..255; 255 when the text is not a whole number.
  static int Value(const QString& text);
  QLineEdit* EditValue = nullptr;
};
extern TFormHomo* FormHomo;

// Storing a layer's settings as a custom layer: the name and the slot. OK needs a name.
class TFormCustomLayer : public TCanvasDialog {
 public:
  explicit TFormCustomLayer(QWidget* owner);
  void UpdateOk();
  QLineEdit* EditName = nullptr;
  QComboBox* ComboBox = nullptr;
  QLabel* StatusBar = nullptr;
  QPushButton* BitBtnOk = nullptr;
};
extern TFormCustomLayer* FormCustomLayer;
