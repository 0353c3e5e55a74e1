// The about box of the Help menu: the product picture, the version in the status bar and the
// program's licence line. Presses on the picture are counted over every opening of a run; the
// seventh shows the hidden developer items of the Help menu and closes the box.
//
// TAboutBox3 is the same box with a larger picture, titled like the main window; it is created
// at start, but no command shows it.
#pragma once

#include <string>

#include "platform/form_base.h"

class QLabel;
class QPushButton;
class QStatusBar;

class TAboutBoxBase : public shim::FormBase<QWidget> {
 public:
  static constexpr int kRevealPresses = 7;

  void FormCreate(shim::TObject* Sender) override;
  // Counts a press of any button; the count stops at the reveal.
  void Image1MouseDown();
  // The licence line names no address: nothing opens.
  void LabelURLClick() {}
  int Presses() const { return presses_; }
  // "ver. " and the version.
  static std::wstring VersionLine();
  // The licence text: the program's name and version while the source carries no licence file.
  static std::wstring LicenceText();

  QLabel* Image1 = nullptr;
  QLabel* LabelURL = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QStatusBar* StatusBar = nullptr;

 protected:
  TAboutBoxBase(QWidget* owner, int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

 private:
  int presses_ = 0;
};

class TAboutBox : public TAboutBoxBase {
 public:
  explicit TAboutBox(QWidget* owner);
};
extern TAboutBox* AboutBox;

class TAboutBox3 : public TAboutBoxBase {
 public:
  explicit TAboutBox3(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
};
extern TAboutBox3* AboutBox3;
