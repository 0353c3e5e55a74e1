// The main window's side of the autosave: when to run at all, how much to write per tick of its
// 200 ms timer, the files and folders of each document's autosave, the rotating backups, the
// clean-up and the recovery at the next start. Each document window's kelm::CDizovAutoSave
// decides when a run is due and writes one layer per step; this class drives it.
//
// The frame and its windows are reached only through the two small interfaces below, which the
// main window and the document window implement, so that the loop runs (and is tested) without
// them. Times come from kelm::NTick; message boxes go through kelm::NDialog::Show.
#pragma once

#include <cstdint>
#include <string>

namespace kelm {
class CDizovAutoSave;
class CDizovEngine;
class CDizovUndo;
}  // namespace kelm

// One document window as the autosave sees it.
class IAutoSaveChild {
 public:
  virtual ~IAutoSaveChild() = default;

  // The window's part of the run conditions.
  virtual bool Initialised() const = 0;
  virtual bool Closing() const = 0;
  virtual bool WorkerProcessing() const = 0;   // the stroke worker is replaying events
  virtual bool MouseDown() const = 0;          // a button is held on the canvas
  virtual bool FloatingTransform() const = 0;  // the floating selection is being transformed
  virtual bool FilterPreview() const = 0;

  virtual kelm::CDizovEngine& Engine() = 0;
  virtual kelm::CDizovUndo& Undo() = 0;
  virtual kelm::CDizovAutoSave& AutoSaveObject() = 0;
  // The document data's creation stamp, whose low 32 bits name the autosave.
  virtual int64_t CreationStamp() const = 0;
  virtual void SetCreationStamp(int64_t stamp) = 0;
  // So that closing asks to save a recovered document.
  virtual void SetChangedOutsideUndo() = 0;

  // The steps of the autosave object; the defaults run AutoSaveObject() on Engine() and Undo().
  virtual bool NeedProcess();
  virtual int NextLayer();
  virtual int Process(const std::wstring& description, const std::wstring& binary);
  virtual uint64_t WriteTime();       // ms spent writing in the current run
  virtual uint64_t RunStartTick();    // NTick when the current run began

  // The low 32 bits of the creation stamp as a signed decimal number.
  std::string AutoSaveID() const;
};

// The main window as the autosave sees it.
class IAutoSaveFrame {
 public:
  virtual ~IAutoSaveFrame() = default;

  virtual IAutoSaveChild* ActiveChild() = 0;  // null when no document window is active
  virtual bool AutoSaveSwitch() const = 0;    // "AutoSave" of the main configuration
  virtual bool ProgressVisible() const = 0;
  virtual void* Owner() = 0;                  // owner of the message boxes
  // The diagnostic log; the second form adds an empty line.
  virtual void PushString(const std::wstring& line) = 0;
  virtual void PushStringCR(const std::wstring& line) = 0;
  virtual void SetInfoStatus(const std::wstring& text) = 0;
  // Opens a file into a new document window (open without the already-open question); true
  // when it opened, the new window then being ActiveChild().
  virtual bool OpenProject(const std::wstring& path) = 0;
};

class CAutoSaveFrame {
 public:
  static constexpr uint64_t kTickBudgetMs = 100;
  static constexpr int kMaxBackups = 30;
  // Virtual keys that postpone every step while held.
  static constexpr uint16_t kKeySpace = 0x20, kKeyShift = 0x10, kKeyControl = 0x11, kKeyAlt = 0x12;

  // Both folders end with '/' and exist (the frame creates them at start).
  CAutoSaveFrame(IAutoSaveFrame& frame, std::wstring autosaveFolder, std::wstring backupFolder);

  // One tick of the 200 ms timer: the active document's autosave when every run condition holds.
  void AutoSave();
  // One tick of that window's autosave: steps until 100 ms of writing (at least one step).
  void AutoSave(IAutoSaveChild& child);
  // Before the program ends: the window's whole run at once, without the waits, the tick budget
  // or the held keys, when its document has changes no completed run holds and the window is
  // not in the middle of something (a stroke, a transform, a filter preview). True when a run
  // completed; a failure is logged, not shown, since the frame is closing.
  bool AutoSaveNow(IAutoSaveChild& child);
  // The four files of a document's autosave; the folder is created when missing.
  void AutoSavePath(const std::string& id, std::wstring* description, std::wstring* binary,
                    std::wstring* info, std::wstring* packed) const;
  // The packed copy into the backup folder, then at most one backup rotated out past 30.
  void AutoSaveBackup(const std::string& id) const;
  // The description and binary part; with all also the info file, packed copy and folder.
  void AutoSaveClean(const std::string& id, bool all) const;
  // At the first activation: offers every autosave left behind.
  void AutoSaveRecover();

  // The run conditions of AutoSave() (true when the active window may autosave now).
  bool MayRun() const;
  // The window's part of them: its state, not the keys, the switch or the progress window.
  static bool ChildMayRun(IAutoSaveChild& child);
  // A folder or backup name that is an autosave identifier: the canonical decimal form of a
  // 32-bit signed number.
  static bool ReadIdentifier(const std::wstring& name, int32_t* value);
  static std::string AutoSaveID(int64_t creationStamp);

  const std::wstring& AutosaveFolder() const { return autosaveFolder_; }
  const std::wstring& BackupFolder() const { return backupFolder_; }

 private:
  // Steps of the window's run until the budget of writing is spent (at least one step), a run
  // begins, completes or fails; returns the last step's status.
  int Run(IAutoSaveChild& child, uint64_t budgetMs, bool warn);

  IAutoSaveFrame& frame_;
  std::wstring autosaveFolder_;
  std::wstring backupFolder_;
};

// The frame's texts of the autosave (50 to 53) in the message language.
std::wstring AutoSaveText(int n);
