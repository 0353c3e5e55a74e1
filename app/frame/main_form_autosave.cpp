// The frame's autosave tick, recovery offer and autosave clean-up: the frame's own objects behind
// the autosave driver, built at first use once the settings folders are known.
#include "app/frame/autosave_frame.h"
#include "app/frame/autosave_frame_main.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/document/mdi_child_autosave.h"

// The driver, the frame's half of its seam and the one adapter that stands for the active
// document window.
struct TFrameAutoSave {
  explicit TFrameAutoSave(TMainForm* frame)
      : seam(&frame->MainConfig), driver(seam, frame->AutoSaveFolder, frame->AutoSaveBackupFolder) {
    seam.activeChild = [frame, this]() -> IAutoSaveChild* {
      TMDIChild* child = frame->AC();
      if (!CMDIChildAutoSave::HasDocument(child)) return nullptr;
      active.Attach(child);
      return &active;
    };
  }

  CMainFormAutoSave seam;
  CAutoSaveFrame driver;
  CMDIChildAutoSave active;
};

static CAutoSaveFrame* FrameAutoSave(TMainForm* frame) {
  // Without a settings folder there is nowhere to write: no autosave at all.
  if (frame->AutoSaveFolder.empty() || frame->AutoSaveBackupFolder.empty()) return nullptr;
  if (!frame->AutoSaveParts) frame->AutoSaveParts = std::make_shared<TFrameAutoSave>(frame);
  return &frame->AutoSaveParts->driver;
}

void TMainForm::AutoSave() {
  if (CAutoSaveFrame* driver = FrameAutoSave(this)) driver->AutoSave();
}

void TMainForm::AutoSaveRecover() {
  CAutoSaveFrame* driver = FrameAutoSave(this);
  if (driver == nullptr) return;
  driver->AutoSaveRecover();
  // A recovered document takes its original name after its window was made: the captions show
  // that name, not the autosave copy's.
  UpdateAllChildCaption();
}

void TMainForm::AutoSaveClean(TMDIChild* child, bool remove) {
  CAutoSaveFrame* driver = FrameAutoSave(this);
  if (driver == nullptr || !CMDIChildAutoSave::HasDocument(child)) return;
  driver->AutoSaveClean(child->AutoSaveID(), remove);
}

void TMainForm::AutoSaveBeforeEnd() {
  CAutoSaveFrame* driver = FrameAutoSave(this);
  if (driver == nullptr) return;
  for (TMDIChild* child : ChildList()) {
    if (!CMDIChildAutoSave::HasDocument(child)) continue;
    CMDIChildAutoSave window(child);
    driver->AutoSaveNow(window);
  }
}
