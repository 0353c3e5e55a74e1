// The fixture of the dialog tests: every window made afresh, a fake clock the test moves by hand,
// dialogs answered by scripts that drive the form while it is open, and a 256 x 192 document
// whose stack holds a patterned 32-bit layer, an 8-bit and a 1-bit layer, a hidden 32-bit layer
// (all selected) and, on request, a rectangular selection.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {

class DialogFixture : public MdiFixture {
 protected:
  static constexpr int kDocWidth = 256, kDocHeight = 192;
  // The selection of MakeDoc(true), in canvas pixels.
  static constexpr int kSelX = 40, kSelY = 30, kSelW = 150, kSelH = 100;

  void SetUp() override {
    MdiFixture::SetUp();
    Clock() = 5000000;
    oldTick_ = kelm::SetTickSource(&ClockTick);
  }
  void TearDown() override {
    kelm::SetTickSource(oldTick_);
    MdiFixture::TearDown();
  }

  static uint64_t& Clock() {
    static uint64_t now = 0;
    return now;
  }
  static uint64_t ClockTick() { return Clock(); }
  static void Advance(uint64_t ms) { Clock() += ms; }

  // Layers from the bottom: the background, the patterned 32-bit layer (active), an 8-bit and a
  // 1-bit layer, and a hidden 32-bit layer; the four added ones are selected.
  TMDIChild* MakeDoc(bool selection) {
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    if (w == nullptr) return nullptr;
    FillDoc(w->ac->Core(), selection);
    w->UpdateViewDirty();
    return w;
  }

  static void FillDoc(kelm::CDizovEngine* e, bool selection) {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    int i32 = 0, i8 = 0, i1 = 0, hidden = 0;
    kelm::CDizovLayer* l32 = e->AddLayer32(&i32, false, false);
    kelm::CDizovLayer* l8 = e->AddLayer8(&i8, false, false, 0);
    kelm::CDizovLayer* l1 = e->AddLayer1(&i1, false, false);
    kelm::CDizovLayer* lh = e->AddLayer32(&hidden, false, false);
    for (int y = 0; y < kDocHeight; ++y) {
      for (int x = 0; x < kDocWidth; ++x) {
        const uint32_t a = 128u + uint32_t((x ^ y) & 127), r = uint32_t(x), g = uint32_t(y * 4 / 3),
                       b = uint32_t((x * y) & 255);
        l32->img32.PixelSet(x, y, kelm::TBpp32::FromValue(a << 24 | r << 16 | g << 8 | b));
        lh->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | uint32_t((x * 7 + y) & 255) << 8));
        l8->img8.PixelSet(x, y, kelm::TBpp8{uint8_t((x * 3 + y * 5) & 255)});
        l1->img1.PixelSet(x, y, kelm::TBpp1{uint8_t((x / 3 + y / 5) & 1)});
      }
    }
    lh->SetVisible(false);
    e->SetActive(i32);
    e->SetActiveSelected({i32, i8, i1, hidden});
    if (selection) {
      for (int y = kSelY; y < kSelY + kSelH; ++y) {
        for (int x = kSelX; x < kSelX + kSelW; ++x) e->CurrentSelect()->mask.PixelSet(x, y, kelm::TBpp8{255});
      }
    }
  }

  // Every pixel of every layer, bottom first, as one list.
  static std::vector<uint64_t> Pixels(TMDIChild* w) {
    std::vector<uint64_t> all;
    const kelm::CDizovEngine* e = w->ac->Core();
    for (int i = 0; i < e->LayerNum(); ++i) {
      const kelm::CDizovLayer* l = e->LayerAt(i);
      for (int y = 0; y < l->Height(); ++y) {
        for (int x = 0; x < l->Width(); ++x) {
          if (l->Is64Bpp()) all.push_back(l->img64.PixelGet(x, y).Value());
          if (l->Is32Bpp()) all.push_back(l->img32.PixelGet(x, y).Value());
          if (l->Is8Bpp()) all.push_back(l->img8.PixelGet(x, y).v);
          if (l->Is1Bpp()) all.push_back(l->img1.PixelGet(x, y).v);
        }
      }
    }
    return all;
  }

  static int UndoCount(TMDIChild* w) { return w->ac->Data()->Undo()->count; }
  static std::string UndoCaption(TMDIChild* w) {
    const kelm::CUndoData* d = w->ac->Data()->Undo()->NextUndo();
    return d != nullptr ? d->name : std::string();
  }
  static int WorkNum(TMDIChild* w) { return w->ac->View()->Filter()->WorkNum(); }
  static void UndoOnce(TMDIChild* w) {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    w->ac->OnUndo();
  }

  // Answers the next modal form of type Form: drive() works the open form, then the result.
  template <class Form>
  static void AnswerForm(std::function<void(Form*)> drive, int result) {
    shim::Dialogs::Push([drive, result](shim::DialogRequest& r) {
      auto* form = dynamic_cast<Form*>(r.form);
      EXPECT_NE(form, nullptr) << r.title.toStdString();
      if (form != nullptr && drive) drive(form);
      return result;
    });
  }

 private:
  kelm::TTickSource oldTick_ = nullptr;
};

}  // namespace app_test
