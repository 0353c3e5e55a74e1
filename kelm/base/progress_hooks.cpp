#include "kelm/base/progress_hooks.h"

#include <tinyxml.h>

#include <atomic>
#include <string>

#include "kelm/base/sys.h"

namespace kelm {

namespace {

// Called on the UI thread only; atomics so that a stray reader elsewhere is still defined.
std::atomic<void (*)(bool)> gBeforeHook{nullptr};
std::atomic<void (*)()> gAfterHook{nullptr};
std::atomic<void (*)()> gDisableCancelHook{nullptr};
std::atomic<TProgressCallback> gCallback{nullptr};
std::atomic<bool> gKeyDownOnProgress{false};
std::atomic<int> gDepth{0};
std::atomic<TCursorHandle> gSavedCursor{nullptr};

}  // namespace

void SetBeforeProgressCallback(void (*hook)(bool)) { gBeforeHook.store(hook); }
void SetAfterProgressCallback(void (*hook)()) { gAfterHook.store(hook); }
void SetDisableCancelProgressCallback(void (*hook)()) { gDisableCancelHook.store(hook); }
void SetDizovCallback(TProgressCallback callback) { gCallback.store(callback); }

void BeforeProgress(bool cancellable) {
  // A nested pair must not overwrite the cursor saved by the outer one, or the outer
  // AfterProgress would leave the wait cursor on.
  if (gDepth.fetch_add(1) == 0) {
    gSavedCursor.store(BeginWaitCursor());
    // The report slot an earlier operation took (its last report, or the one that heard its
    // Cancel) must not hold back this one's first report.
    CCallbackInfo::OpenThrottle();
  }
  gKeyDownOnProgress.store(IsKeydown(MODIFIER_SHIFT) || IsKeydown(MODIFIER_CONTROL));
  if (auto hook = gBeforeHook.load()) hook(cancellable);
}

void AfterProgress() {
  if (auto hook = gAfterHook.load()) hook();
  int depth = gDepth.load();
  // An unpaired AfterProgress leaves the depth at 0 and restores once more, as before.
  while (depth > 0 && !gDepth.compare_exchange_weak(depth, depth - 1)) {
  }
  if (depth <= 1) EndWaitCursor(gSavedCursor.load());
}

void DisableCancelProgress() {
  if (auto hook = gDisableCancelHook.load()) hook();
}

bool KeyDownOnProgress() { return gKeyDownOnProgress.load(); }
TProgressCallback DizovCallback() { return gCallback.load(); }
int ProgressDepth() { return gDepth.load(); }

bool ClipboardIsXML() {
  std::string text;
  if (!ClipboardText(&text)) return false;
  TiXmlDocument doc;
  // TinyXML returns a null position also for a well-formed document that ends with the text, so
  // the parser's error state decides; an empty text is its "document empty" error.
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc.Error() && doc.FirstChild() != nullptr;
}

}  // namespace kelm
