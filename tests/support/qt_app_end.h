// Deletes a test program's QApplication once all its tests have run, before static destructors:
// its font caches then free the fontconfig patterns they hold. Left alive to the end, those are
// reported by the leak checker (fontconfig links them by offsets it cannot follow), and matching
// the reports against the suppression made every test process symbolise, about half a CPU-second.
// Not a static's destructor: Qt's input-device registry, made after the application by the first
// key or tablet event, dies before such a destructor would run, and the application touches it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace velmio_test {

// slot: where the caller keeps its application; null again once deleted, so that a repeated
// run (--gtest_repeat) makes a new one.
inline void DeleteAppAfterTests(QApplication** slot) {
  class End : public ::testing::Environment {
   public:
    explicit End(QApplication** slot) : slot_(slot) {}
    void TearDown() override {
      delete *slot_;
      *slot_ = nullptr;
    }

   private:
    QApplication** slot_;
  };
  ::testing::AddGlobalTestEnvironment(new End(slot));
}

}  // namespace velmio_test
