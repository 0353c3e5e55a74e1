// Text drawn on several threads at once gives the pictures it gives alone; balloons with edges
// (whose round grow runs through the job runner) are identical at thread limits 1, 2 and 16.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/text/text_balloon.h"
#include "kelm/text/text_render_cache.h"
#include "tests/support/thread_limit.h"
#include "text_test_support.h"

namespace {

using kelm::CImage32;
using kelm::CImage8;
using namespace text_test;

// Draws each picture once alone and again under concurrency, then compares the two pixel for
// pixel. Labels go through a render cache that each call makes for itself, while balloons are
// const objects whose UpdateImage is called under different thread limits and then from two
// threads at once. Every thread writes its own image and is joined before that image is compared.
kelm::CTextBalloon EdgeBalloon(const wchar_t* face, uint32_t charset) {
  kelm::CTextBalloon b;
  b.SetFont(face, charset);
  b.unit = 1;
  b.cs = 24;
  b.edgePixel = 2;
  b.edgePixel2 = 3;
  b.AddLine(L"Threads あ");
  b.AddLine(L"汉 g");
  return b;
}

TEST(TextThreads, TwoThreadsDrawLikeOne) {
  if (!HaveFont(kDejaVuSans) || !HaveFont(kVLGothic)) return;
  auto label = [](const wchar_t* face, int size, CImage8* out) {
    kelm::CTextRenderProp p;
    p.face = face;
    p.size = size;
    p.aa = true;
    kelm::CTextRenderCache cache;
    bool hit = false;
    // Three texts rotate while SetMax gets 2, fewer than the texts in use. The last pass, i = 19,
    // asks for "Label 1" in every run, so the compared images end on the same text.
    for (int i = 0; i < 20; ++i) {
      cache.SetMax(2);
      cache.GetString(p, *out, L"Label " + std::to_wstring(i % 3) + L" 漢字", hit);
    }
  };
  CImage8 a1, b1, a2, b2;
  label(L"DejaVu Sans", 15, &a1);
  label(L"VL Gothic", 19, &b1);
  std::thread ta([&] { label(L"DejaVu Sans", 15, &a2); });
  std::thread tb([&] { label(L"VL Gothic", 19, &b2); });
  ta.join();
  tb.join();
  EXPECT_TRUE(SameImage(a1, a2));
  EXPECT_TRUE(SameImage(b1, b2));
}

TEST(TextThreads, BalloonEdgesSameAtEveryThreadLimit) {
  if (!HaveFont(kDejaVuSans)) return;
  const kelm::CTextBalloon b = EdgeBalloon(L"DejaVu Sans", 1);
  CImage32 serial;
  {
    // The block ends this limit before the loop below sets its own, and the picture made here is
    // the reference for all later ones.
    kelm::testing_threads::ThreadLimit limit(1);
    b.UpdateImage(&serial, 72);
  }
  for (int n : {2, 16}) {
    kelm::testing_threads::ThreadLimit limit(n);
    CImage32 out;
    b.UpdateImage(&out, 72);
    EXPECT_TRUE(out.IsSame(&serial)) << n;
  }
  // And two balloons at once on two threads.
  CImage32 other, o1, o2;
  const kelm::CTextBalloon c = EdgeBalloon(L"VL Gothic", 128);
  c.UpdateImage(&other, 72);
  std::thread t1([&] { b.UpdateImage(&o1, 72); });
  std::thread t2([&] { c.UpdateImage(&o2, 72); });
  t1.join();
  t2.join();
  EXPECT_TRUE(o1.IsSame(&serial));
  EXPECT_TRUE(o2.IsSame(&other));
}

}  // namespace
