// Packed saves killed at random: a child makes one save of a new version (plain or fast) and is
// killed with SIGKILL somewhere in it. The file under the name is then either the previous one,
// byte for byte, or the whole new version; both open.
#include <gtest/gtest.h>

#include <chrono>

#include "dizov/file/vlp_fast.h"
#include "kill_rounds.h"
#include "vlp_fixture.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLP;

constexpr int kWidth = 512, kHeight = 384;

// Version v: four 32-bit layers painted from v; the first layer's name carries v.
void BuildVersion(Doc& d, uint32_t v) {
  BuildPainted(d, 4, v * 10);
  d.L(0)->SetName(L"v" + std::to_wstring(v));
}

// The file opens and is whole version v, except that its layer 2 is version layer2: a fast save
// keeps the unedited layer of the file it writes over, so only a plain save renews it.
::testing::AssertionResult OpensAsVersion(const std::wstring& path, uint32_t layer2, uint32_t* version) {
  if (!CDizovFileVLP::IsValidStrict(path)) return ::testing::AssertionFailure() << "not whole";
  Doc back;
  kelm::CVLIOpenInfo info;
  if (!CDizovFileVLP::Open(&back.engine, path, nullptr, &info, nullptr)) return ::testing::AssertionFailure() << "does not open";
  if (back.engine.LayerNum() != 4) return ::testing::AssertionFailure() << "layers";
  *version = uint32_t(std::stoul(back.L(0)->Name().substr(1)));
  Doc expected(back.engine.Width(), back.engine.Height());
  BuildVersion(expected, *version);
  Doc kept(back.engine.Width(), back.engine.Height());
  BuildVersion(kept, layer2);
  for (int i = 0; i < 4; ++i) {
    auto same = SamePixels((i == 2 ? kept : expected).L(i)->img32, back.L(i)->img32);
    if (!same) return same << " layer " << i;
  }
  return ::testing::AssertionSuccess();
}

class VlpKill : public VlpFolderTest {
 public:
  VlpKill() : VlpFolderTest("vlp_kill") {}
};

TEST_F(VlpKill, SigkillDuringASaveLeavesThePreviousFileOrTheNewOne) {
  const std::wstring path = dir.Wide("doc.vlp");
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
  };
  const auto start = Clock::now();
  Doc first(kWidth, kHeight);
  BuildVersion(first, 1);
  const auto built = Clock::now();
  kelm::CVLISaveInfo info;
  ASSERT_TRUE(CDizovFileVLP::Save(&first.engine, path, &info));
  // The kills fall from the middle of the child's painting to past the end of its save.
  const int buildMs = ms(start, built), saveMs = ms(built, Clock::now());
  TempFolder::Bytes previous = dir.Read("doc.vlp");
  uint32_t current = 1, layer2 = 1;
  int unchanged = 0;
  KillRounds(
      6, 11, buildMs / 2, buildMs + saveMs + saveMs / 4,
      [&](int round) {
        const uint32_t v = uint32_t(round) + 2;
        Doc d(kWidth, kHeight);
        BuildVersion(d, v);
        if (round % 2 == 0) {
          kelm::CVLISaveInfo plain;
          CDizovFileVLP::Save(&d.engine, path, &plain);
        } else {
          // The fast save over the file: the same creation time, so the layers match by id.
          kelm::CDizovFileVLPFast::SaveInfo fast;
          for (int i = 1; i < 4; ++i) d.L(i)->SetEdited(i != 2);
          kelm::CDizovFileVLPFast::SaveOver(&d.engine, &fast, path);
        }
      },
      [&](int round) {
        const TempFolder::Bytes now = dir.Read("doc.vlp");
        if (now == previous) {
          ++unchanged;
          uint32_t v = 0;
          EXPECT_TRUE(OpensAsVersion(path, layer2, &v)) << "round " << round;
          EXPECT_EQ(v, current);
          return;
        }
        // A plain save (even rounds) writes every layer; a fast one keeps the file's layer 2.
        if (round % 2 == 0) layer2 = uint32_t(round) + 2;
        uint32_t v = 0;
        ASSERT_TRUE(OpensAsVersion(path, layer2, &v)) << "round " << round;
        EXPECT_EQ(v, uint32_t(round) + 2);
        current = v;
        previous = now;
      });
  // Most kills fell inside a save.
  EXPECT_GT(unchanged, 0);
}

}  // namespace
