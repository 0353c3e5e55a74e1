// Autosave of one document window: a recoverable copy of an edited document, written one
// layer's records per call so that the interface never stalls for long, and completed with the
// description only when every layer was written with the document unchanged in between (the
// undo position did not move). The shell joins the completed pair into the packed recovery file
// and records the document's path in an info file. Times come from NTick.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelm {

class CDizovEngine;
class CDizovUndo;
class CPackerEncode;

class CDizovAutoSave {
 public:
  // Process results.
  static constexpr int kStatusBegun = 0;     // a new pass began: the binary file was created
  static constexpr int kStatusLayer = 1;     // one layer's records written; the pass goes on
  static constexpr int kStatusComplete = 2;  // description written, binary file closed
  static constexpr int kStatusIdle = 3;      // nothing to do now
  static constexpr int kStatusFailed = 4;    // the pass failed; the object does nothing more
  // The wait after the first change seen, and after the last pointer release.
  static constexpr uint64_t kWaitMs = 60000;
  static constexpr uint64_t kPostponeMs = 5000;

  CDizovAutoSave();
  ~CDizovAutoSave();
  CDizovAutoSave(const CDizovAutoSave&) = delete;
  CDizovAutoSave& operator=(const CDizovAutoSave&) = delete;

  bool NeedProcess(CDizovEngine& doc, const CDizovUndo& undo);
  // One step of the pass into the description and binary paths; zlib false writes snappy tiles.
  int Process(CDizovEngine& doc, const CDizovUndo& undo, const std::wstring& description,
              const std::wstring& binary, bool zlib);
  // The info file: the document's path, replacing any earlier one whole.
  static void ProcessDone(const std::wstring& infoPath, const std::wstring& documentPath);
  // The packed recovery file from the pair (replaced whole; the result is not passed on).
  static void Merge(const std::wstring& description, const std::wstring& binary,
                    const std::wstring& packed);
  // The document path of an info file; "Untitled" when it cannot be read or has no root.
  static std::wstring Fullpath(const std::wstring& infoPath);
  void Postponement();
  void OnSaved() { timerStarted_ = false; }
  // While urgent a pass is due as soon as the document has changes no completed pass holds: the
  // waits after a change and after a release are skipped, for a pass that must end before the
  // program does.
  void SetUrgent(bool urgent) { urgent_ = urgent; }
  // A new binary writer on the path; false when it cannot be created.
  bool InitPacker(const std::wstring& binary);
  static bool CheckLowMem() { return true; }

  bool Disabled() const { return disabled_; }
  int NextLayer() const { return nextLayer_; }
  uint64_t WriteTime() const { return writeTime_; }
  // NTick when the current pass began.
  uint64_t PassStartTick() const { return passStartTick_; }

 private:
  // Steps 1 to 4 of NeedProcess.
  bool Due(CDizovEngine& doc, int position);

  int passPosition_ = -1;
  int savedPosition_ = 0;
  // Whether savedPosition_ names a completed pass: a pass begun at position 0 must still be
  // able to complete, so "none" is not spelled as position 0. A new object counts the present
  // position 0 as saved, so an unedited document never autosaves.
  bool saved_ = true;
  bool timerStarted_ = false;
  uint64_t firstChangeTick_;
  uint64_t postponementTick_;
  uint64_t writeTime_ = 0;
  uint64_t passStartTick_;
  std::unique_ptr<CPackerEncode> packer_;
  bool disabled_ = false;
  bool urgent_ = false;
  int nextLayer_ = -1;
};

}  // namespace kelm
