// A document of 64 x 48 pixels under the layers window, for the window's command tests: the
// layer stack built from a plan, the undo steps read back, modal forms answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/windows/layer/form_layer.h"
#include "dizov/engine/engine.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo_data.h"
#include "platform/key_table.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {

class LayerCommandTest : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    w_ = NewDoc(64, 48);
    ASSERT_NE(w_, nullptr);
    e_ = w_->ac->Core();
    // The windows take a new document on at the frame's next 50 ms watch; until then the layers
    // window's buttons keep the state of the document a test before closed (disabled, as with no
    // document). Taken on here, as a user finds them a moment after the window opens.
    MainForm->TimerWatchTimer(MainForm);
    FormLayer->ShowPopups = false;
    FormLayer->CustomLayers = {};
  }
  void TearDown() override {
    velmio::KeyStateFilter::ClearAll();
    MdiFixture::TearDown();
  }
  // The stack bottom to top, the layer at active made active and alone selected, no undo steps.
  void Stack(const std::vector<kelm::engine_test::LayerPlan>& plan, int active) {
    kelm::engine_test::BuildStack(*e_, plan);
    e_->SetActive(active);
    w_->ac->Data()->Undo()->Clear();
  }
  std::string LastCaption() const {
    const kelm::CUndoData* d = w_->ac->Data()->Undo()->NextUndo();
    return d != nullptr ? d->name : std::string();
  }
  int Steps() const { return w_->ac->Data()->Undo()->count; }
  // Answers the next modal form with result after set() has filled its controls.
  template <class Form>
  static void AnswerForm(std::function<void(Form*)> set, int result = shim::mrOk) {
    shim::Dialogs::Push([set, result](shim::DialogRequest& r) {
      auto* form = dynamic_cast<Form*>(r.form);
      EXPECT_NE(form, nullptr) << r.title.toStdString();
      if (form != nullptr && set) set(form);
      return result;
    });
  }

  TMDIChild* w_ = nullptr;
  kelm::CDizovEngine* e_ = nullptr;
};

}  // namespace app_test
