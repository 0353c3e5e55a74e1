// The model reaches the brush engine only through the registered interface.
#include "dizov/model/brush_engine_link.h"

#include <gtest/gtest.h>

#include "dizov/model/dizov_control.h"

namespace kelm {

// The engine class lives above the model; a test stands in for it.
class CDizovBrush {
 public:
  int id = 0;
};

namespace {

class FakeEngine : public IDizovBrushEngine {
 public:
  CDizovBrush* Create() override {
    ++created;
    auto* b = new CDizovBrush;
    b->id = created;
    return b;
  }
  void Destroy(CDizovBrush* b) override {
    ++destroyed;
    delete b;
  }
  int created = 0, destroyed = 0;
};

TEST(BrushEngineLink, HeadlessWithoutRegistration) {
  RegisterDizovBrushEngine(nullptr);
  CDizovControl c;
  EXPECT_FALSE(c.dizovBrush);
  EXPECT_EQ(c.dizovBrush.get(), nullptr);
}

TEST(BrushEngineLink, RegisteredEngineMakesAndDestroysTheBrush) {
  FakeEngine engine;
  RegisterDizovBrushEngine(&engine);
  {
    CDizovControl c;
    ASSERT_TRUE(c.dizovBrush);
    EXPECT_EQ(c.dizovBrush->id, 1);
    FakeEngine other;
    RegisterDizovBrushEngine(&other);  // the maker still destroys its own
    EXPECT_EQ(engine.destroyed, 0);
    RegisterDizovBrushEngine(&engine);
  }
  EXPECT_EQ(engine.created, 1);
  EXPECT_EQ(engine.destroyed, 1);
  RegisterDizovBrushEngine(nullptr);
}

}  // namespace
}  // namespace kelm
