// The frame every floating tool window shares: keys go on to the frame's canvas shortcuts, the
// captions are translated once, as soon as the window is built (before it is first painted), closing clears the shown flag that the
// Tab toggle and the settings keep, and the place is restored from the window's section of
// config.xml only when it holds "Left".
#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/form_base.h"

class QEnterEvent;

namespace kelm {
class CConfigFile;
}

// The settings the tool windows read and write: the frame's config.xml (null before the frame).
kelm::CConfigFile* ToolFormConfig();

// Shows a tool window, or once the frame shows when it has not yet.
void ShowToolForm(QWidget* form);

// Restores a window's place from its section: false (nothing read) when "Left" is absent. With
// "Left" the shown flag becomes true, "Top" (and "Width", "Height" where sized) apply where
// present, "Visible" sets the flag, and the window shows when the flag is set.
bool LoadToolFormPlace(shim::FormBase<QWidget>* form, const char* section, bool sized, bool* shown);
// Writes "Left", "Top", the size where sized, and "Visible" from the shown flag.
void SaveToolFormPlace(const shim::FormBase<QWidget>* form, const char* section, bool sized, bool shown);

// The tool windows whose keys act on the active canvas: a key pressed while one of them has the
// focus goes on to the frame's OnWheneverKeydown and OnWheneverKeyup.
class TToolForm : public shim::FormBase<QWidget> {
 public:
  explicit TToolForm(QWidget* owner);
  void FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormClose(shim::TObject* Sender, shim::TCloseAction& Action) override;
  // Whether the mouse cursor is over the window (kept from its enter and leave events).
  bool MouseOver = false;
  // Whether the user wants the window shown: saved as "Visible", read by the Tab toggle.
  bool ShownFlag = true;
  // Set until the captions are translated.
  bool FirstActivation = true;
  // The captions in the interface language, once: called when the window is built, before it is
  // first painted (a window shown at start is seen long before anyone activates it), and at the
  // first activation.
  void TranslateOnce();
  // The default place; shows the window and sets the shown flag.
  virtual void InitWindowPos() {}

 protected:
  // The captions in the interface language; run once, through TranslateOnce.
  virtual void Translate() {}
  // The place from the section, or the default place when it has no "Left".
  void LoadPlace(const char* section, bool sized);
  void SavePlace(const char* section, bool sized) const;
  // Sets the shown flag and shows the window if hidden: the end of every default placement.
  void ShowPlaced();
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};
