// The key history: repeats and stray releases are not recorded, exact combinations, lone taps
// timed on the injectable clock, the 64-slot ring, and the live-keyboard test.
#include "kelm/win/key_sequence.h"

#include <gtest/gtest.h>

#include <set>

#include "kelm/base/sys.h"
#include "kelm/win/key_name.h"

namespace kelm {
namespace {

// The time every recorded event gets in the fixture's tests. They set it by hand, so tick values
// and tap lengths can be compared exactly.
uint64_t gNow = 0;
uint64_t FakeTick() { return gNow; }

// Gives each test a fresh history on the fake clock. SetTickSource hands back the source it
// replaces, and TearDown reinstalls that one so gNow does not drive later tests.
class KeySequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 100000;
    saved_ = SetTickSource(FakeTick);
  }
  void TearDown() override { SetTickSource(saved_); }
  TTickSource saved_ = nullptr;
  CKeySequence seq;
};

TEST_F(KeySequenceTest, RepeatsAndStrayReleasesRecordNothing) {
  EXPECT_TRUE(seq.NoKeydown());
  EXPECT_FALSE(seq.OnKeyUp(65));  // nothing held
  EXPECT_TRUE(seq.OnKeyDown(65));
  EXPECT_FALSE(seq.OnKeyDown(65));  // keyboard repeat
  // Index(0) is the slot of the newest event. It is still 0, the slot of the first press, so the
  // repeat took no slot.
  EXPECT_EQ(seq.Index(0), 0);
  EXPECT_FALSE(seq.OnKeyUp(66));
  EXPECT_EQ(seq.KeyDownNum(), 1);
  EXPECT_TRUE(seq.OnKeyUp(65));
  EXPECT_TRUE(seq.NoKeydown());
  uint16_t key = 0;
  bool down = true;
  uint64_t tick = 0;
  seq.GetKey(&key, &down, &tick, 0);
  EXPECT_EQ(key, 65);
  EXPECT_FALSE(down);
  // The last argument counts back from the newest event: 0 was the release, 1 is the press before
  // it.
  seq.GetKey(&key, &down, &tick, 1);
  EXPECT_TRUE(down);
  EXPECT_EQ(tick, 100000u);
}

TEST_F(KeySequenceTest, ExactCombinationsIgnoreOrderButNotExtraKeys) {
  seq.OnKeyDown(65);
  seq.OnKeyDown(16);
  EXPECT_TRUE(seq.JustKeydown({16, 65}));
  EXPECT_TRUE(seq.JustKeydown({65, 16}));
  EXPECT_FALSE(seq.JustKeydown(65));
  EXPECT_FALSE(seq.JustKeydown({16, 65, 17}));
  EXPECT_FALSE(seq.JustKeydown({16, 17}));
  seq.OnKeyUp(65);
  EXPECT_TRUE(seq.JustKeydown(16));
  EXPECT_TRUE(seq.JustKeydown({16}));
  // The remaining keys keep their order after a release.
  seq.OnKeyDown(17);
  seq.OnKeyDown(18);
  seq.OnKeyUp(17);
  // Held here were 16, 17 and 18 in press order, and taking 17 out of the middle leaves 16 before
  // 18. TKeyList is compared in order, unlike the JustKeydown lists.
  EXPECT_EQ(seq.KeyState(0), (CKeySequence::TKeyList{16, 18}));
}

TEST_F(KeySequenceTest, LoneTapReportsItsLength) {
  gNow = 1000;
  seq.OnKeyDown(32);
  gNow = 1180;
  seq.OnKeyUp(32);
  // A marker value: a refused call must leave it alone, while the accepted one replaces it with
  // 1180 - 1000 = 180.
  uint64_t interval = 7;
  EXPECT_TRUE(seq.UniqueDownUp(32, &interval));
  EXPECT_EQ(interval, 180u);
  EXPECT_FALSE(seq.UniqueDownUp(65, &interval));

  seq.OnKeyDown(32);
  seq.OnKeyDown(88);  // X in between
  seq.OnKeyUp(32);
  interval = 7;
  EXPECT_FALSE(seq.UniqueDownUp(32, &interval));
  EXPECT_EQ(interval, 7u);  // untouched
  // With no events recorded, even key 0 must not pass for a tap.
  CKeySequence empty;
  EXPECT_FALSE(empty.UniqueDownUp(0, &interval));
}

TEST_F(KeySequenceTest, RingOverwritesTheOldestAndClearEmptiesHeldSets) {
  // 65 events: the 65th lands in slot 0 again.
  for (int i = 0; i < 32; ++i) {
    gNow = 1000 + uint64_t(i);
    // Each turn adds two events, so 32 turns fill slots 0 to 63. The codes run from 65 to 90 and
    // start again, and each key is released before the next press, so no press counts as a repeat.
    ASSERT_TRUE(seq.OnKeyDown(uint16_t(65 + i % 26)));
    ASSERT_TRUE(seq.OnKeyUp(uint16_t(65 + i % 26)));
  }
  EXPECT_EQ(seq.Index(0), 63);
  gNow = 5000;
  ASSERT_TRUE(seq.OnKeyDown(90));
  EXPECT_EQ(seq.Index(0), 0);
  // Counting back 64 events goes once round the ring and ends on the newest slot again.
  EXPECT_EQ(seq.Index(64), 0);
  EXPECT_TRUE(seq.JustKeydown(90));
  uint16_t key = 0;
  bool down = false;
  uint64_t tick = 0;
  seq.GetKey(&key, &down, &tick, 0);
  EXPECT_EQ(key, 90);
  EXPECT_EQ(tick, 5000u);
  seq.GetKey(&key, &down, &tick, 1);  // the last release of the loop
  // The last turn has i = 31, and 31 % 26 = 5, so the key is 70.
  EXPECT_EQ(key, 65 + 31 % 26);
  EXPECT_FALSE(down);

  seq.Clear();
  // Clear sets the newest position to the last slot, so the next event goes into slot 0.
  EXPECT_EQ(seq.Index(0), 63);
  EXPECT_TRUE(seq.NoKeydown());
  EXPECT_FALSE(seq.OnKeyUp(90));  // the first press after a clear compares with nothing held
  EXPECT_TRUE(seq.OnKeyDown(90));
  EXPECT_EQ(seq.Index(0), 0);
}

// The keys FakeKeyDown reports as held. The hook receives only a key code, so the set has to live
// outside the test.
std::set<uint16_t> gHeldLive;
bool FakeKeyDown(uint16_t vk) { return gHeldLive.count(vk) != 0; }

TEST(KeySequenceLive, NoKeydownRTAsksItsListOnly) {
  const TSysHooks saved = GetSysHooks();
  TSysHooks h = saved;
  h.isKeyDown = FakeKeyDown;
  SetSysHooks(h);
  struct Case {
    std::set<uint16_t> held;
    bool none;
  };
  // Each case holds one key or none. Where a key is held and the answer is still true, as for
  // 0x7A, that key is not among those NoKeydownRT asks about.
  const Case cases[] = {
      {{}, true},          {{0x74}, false} /* F5 */, {{0x7A}, true} /* F11 */,
      {{0x41}, false},     {{0x5A}, false},         {{0x30}, false},
      {{0x39}, false},     {{0x1D}, false},         {{0x6B}, false},
      {{0x6D}, false},     {{0x0C}, false},         {{0x22}, false},
      {{0x23}, true} /* End */, {{0x24}, true} /* Home */, {{0x60}, true} /* Num0 */,
      {{0x79}, false} /* F10 */,
  };
  for (const Case& c : cases) {
    gHeldLive = c.held;
    EXPECT_EQ(CKeySequence::NoKeydownRT(), c.none) << (c.held.empty() ? 0 : *c.held.begin());
  }
  // The checks above are EXPECTs, which do not leave the test, so the hooks are put back even
  // after a mismatch.
  gHeldLive.clear();
  SetSysHooks(saved);
}

TEST(KeyName, NamesOfKeyCodes) {
  struct Case {
    uint16_t vk;
    const wchar_t* name;
  };
  // The empty names include the neighbours of named codes: 95 before Num0, 106 and 108 around the
  // plus key, and 136 after F24.
  const Case cases[] = {
      {8, L"BackSpace"}, {9, L"Tab"},      {13, L"Enter"},   {16, L"Shift"},    {17, L"Ctrl"},
      {18, L"Alt"},      {27, L"Esc"},     {29, L"\u7121\u5909\u63DB"},         {32, L"Space"},
      {33, L"PageUp"},   {34, L"PageDown"}, {35, L"End"},    {36, L"Gine"},     {37, L"Left"},
      {38, L"Up"},       {39, L"Right"},   {40, L"Down"},    {45, L"Insert"},   {46, L"Delete"},
      {96, L"Num0"},     {105, L"Num9"},   {107, L"+"},      {109, L"-"},       {112, L"F1"},
      {130, L"F19"},     {135, L"F24"},    {65, L""},        {12, L""},         {48, L""},
      {95, L""},         {106, L""},       {108, L""},       {111, L""},        {136, L""},
      {0, L""},          {0xFFFF, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(NKString(c.vk), c.name) << c.vk;
}

}  // namespace
}  // namespace kelm
