// The banded, threaded view cache equals the single drawing at every thread limit.
#include <gtest/gtest.h>

#include "tests/dizov/view/view_mipmap_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm::mipmap_test {
namespace {

// One DrawMipmap picture per zoom is the reference, and DrawMipmapViewCacheMT must reproduce it
// pixel for pixel with the thread limit at 1, 2 and 16. Both calls share the document, zoom and
// parameters.
TEST(ViewMipmapThreads, BandsEqualTheSingleDrawing) {
  MipDoc d(384, 266);
  d.BuildBusy(8);
  CDizovViewMisc::MipmapParam p;
  p.bgColor = Px(0xFFFFFFFFu);
  for (const double z : {1.0, 0.5, 0.25}) {
    const int w = int(384 * z), h = int(266 * z);
    CImage32 single(w, h);
    CDizovViewMisc::DrawMipmap(&d.view, &single, z, p);
    for (const int limit : {1, 2, 16}) {
      testing_threads::ThreadLimit scope(limit);
      CImage32 banded(w, h);
      // The green ground makes a pixel that no band writes show up as a difference.
      banded.Fill(Px(0xFF00FF00u));
      CDizovViewMisc::DrawMipmapViewCacheMT(&d.view, &banded, z, p);
      SCOPED_TRACE(testing::Message() << "zoom " << z << " limit " << limit);
      EXPECT_EQ(FirstDiff(banded, single, w, h), "equal");
    }
  }
}

}  // namespace
}  // namespace kelm::mipmap_test
