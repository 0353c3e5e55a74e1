// The frame's own keys: place, size and state through a fake frame whose outer frame differs
// from its client area, and the other keys with their targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/frame_settings.h"
#include "app/frame/main_config.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/config_file.h"
#include "kelm/stroke/tablet.h"
#include "tests/app/config_support.h"

namespace {

using velmio_config_test::Section;
using velmio_config_test::TWritten;

// A decorated frame: the seam speaks of the outer frame, the fake keeps the client area, so a
// mix-up of the two shows as a shift by the decoration.
class CFakeFrame : public CFrameGeometry {
 public:
  // The border is 8 on the left, right and bottom and the title strip is 31 on top, so the outer
  // frame is 16 wider and 39 higher than the client area.
  static constexpr int kSide = 8, kTitle = 31;

  // The getters add the decoration to the client values: a clientX of 201 reads as an outer left
  // of 193.
  int Left() const override { return clientX - kSide; }
  int Top() const override { return clientY - kTitle; }
  int Width() const override { return clientW + 2 * kSide; }
  int Height() const override { return clientH + kTitle + kSide; }
  // Each setter is the exact inverse of its getter, so a value set through the seam reads back
  // unchanged: SetWidth(1000) stores a clientW of 984 and Width() gives 1000 again.
  void SetLeft(int left) override { clientX = left + kSide; }
  void SetTop(int top) override { clientY = top + kTitle; }
  void SetWidth(int width) override { clientW = width - 2 * kSide; }
  void SetHeight(int height) override { clientH = height - kTitle - kSide; }
  TState State() const override { return state; }
  // Only the state is recorded; place and size stay as they were. A test can therefore tell
  // whether loading a maximised state also touched the size.
  void SetState(TState s) override { state = s; }
  void FullScreenSize(int* width, int* height) const override {
    *width = 1920;
    *height = 1040;
  }

  // The form's design place and client size.
  int clientX = 193 + kSide, clientY = 114 + kTitle, clientW = 620, clientH = 376;
  // Public like the client fields, so a test can put the frame into a closing state without going
  // through the seam.
  TState state = kNormal;
};

// A snapshot in outer coordinates, compared as a whole. The case tables fill it by position, so
// the field order left, top, width, height, state must not change.
struct TOuter {
  int left, top, width, height;
  CFrameGeometry::TState state;
  bool operator==(const TOuter& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height &&
           state == o.state;
  }
};

// It has to stay in the same namespace as TOuter, because gtest finds it by argument-dependent
// lookup when it prints a failed comparison.
std::ostream& operator<<(std::ostream& os, const TOuter& o) {
  return os << o.left << "," << o.top << " " << o.width << "x" << o.height << " state "
            << int(o.state);
}

// Reads through the interface rather than the client fields, so the decoration is included in what
// gets compared.
TOuter Outer(const CFrameGeometry& f) {
  return {f.Left(), f.Top(), f.Width(), f.Height(), f.State()};
}

// Stores each pair as a number in the section. A key left out of the list is really absent from
// the file, which is how the cases express a missing setting.
kelm::CConfigFile Keys(const std::vector<std::pair<const char*, int>>& nums) {
  kelm::CConfigFile file;
  for (const auto& [key, value] : nums) kelm::ConfigSetNum(file, "MainWindow", key, value);
  return file;
}

// The design client size seen from outside: 620 + 16 = 636 wide and 376 + 39 = 415 high. Cases
// that must leave the size alone expect these.
constexpr int kDesignW = 620 + 2 * CFakeFrame::kSide;
constexpr int kDesignH = 376 + CFakeFrame::kTitle + CFakeFrame::kSide;

// The missing WindowState, not a missing size, is what makes a first run: the first case has a
// width but no state and still gets the full screen, while the third has a state but no size and
// keeps the design size.
TEST(FrameSettingsTest, PlaceSizeAndStateAsLoaded) {
  const auto N = CFrameGeometry::kNormal;
  const auto M = CFrameGeometry::kMaximized;
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> keys;
    TOuter expected;
  } cases[] = {
      {"first run: the whole screen whatever the place says",
       {{"Left", 50}, {"Top", 60}, {"Width", 300}},
       {0, 0, 1920, 1040, N}},
      {"normal", {{"Left", 50}, {"Top", 60}, {"WindowState", 0}, {"Width", 700}, {"Height", 500}},
       {50, 60, 700, 500, N}},
      {"normal without a size keeps the design size",
       {{"WindowState", 0}, {"Top", -20}},
       {193, -20, kDesignW, kDesignH, N}},
      {"maximised ignores the size",
       {{"Left", 5}, {"Top", 6}, {"WindowState", 1}, {"Width", 100}, {"Height", 100}},
       {5, 6, kDesignW, kDesignH, M}},
      {"an unknown state applies only the place",
       {{"Left", 5}, {"Top", 6}, {"WindowState", 2}, {"Width", 100}},
       {5, 6, kDesignW, kDesignH, N}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new frame for each case starts from the design place, so a key that is not stored shows up
    // as the untouched value, such as the left of 193 in the third case.
    CFakeFrame frame;
    TFrameSettingsTargets targets;
    targets.frame = &frame;
    LoadFrameSettings(Keys(c.keys), targets);
    EXPECT_EQ(Outer(frame), c.expected);
  }
}

TEST(FrameSettingsTest, ClosingWritesTheOuterFrameAndKeepsAMinimisedRunsSize) {
  const auto N = CFrameGeometry::kNormal;
  const auto M = CFrameGeometry::kMaximized;
  const auto I = CFrameGeometry::kMinimized;
  const struct {
    const char* name;
    TOuter closing;
    // Kind and text of each stored value, so a number written as another kind fails as well.
    std::vector<std::pair<std::string, TWritten>> written;
    TOuter nextStart;
  } cases[] = {
      {"normal",
       {40, 30, 800, 600, N},
       {{"Left", {"num", "40"}},
        {"Top", {"num", "30"}},
        {"WindowState", {"num", "0"}},
        {"Width", {"num", "800"}},
        {"Height", {"num", "600"}}},
       {40, 30, 800, 600, N}},
      {"maximised",
       {-8, -8, 1936, 1056, M},
       {{"Left", {"num", "-8"}},
        {"Top", {"num", "-8"}},
        {"WindowState", {"num", "1"}},
        {"Width", {"num", "1936"}},
        {"Height", {"num", "1056"}}},
       {-8, -8, 1000, 700, M}},
      {"minimised: place only, the previous run's size and state stay",
       {70, 80, 160, 40, I},
       {{"Left", {"num", "70"}},
        {"Top", {"num", "80"}},
        {"WindowState", {"num", "0"}},
        {"Width", {"num", "1000"}},
        {"Height", {"num", "700"}}},
       {70, 80, 1000, 700, N}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous run closed normal at 1000 x 700.
    kelm::CConfigFile file =
        Keys({{"Left", 1}, {"Top", 2}, {"WindowState", 0}, {"Width", 1000}, {"Height", 700}});
    // The frame as it stands when the program closes, set up in outer coordinates. For the
    // minimised case that is 160 x 40, a size that must not reach the file.
    CFakeFrame closing;
    closing.SetLeft(c.closing.left);
    closing.SetTop(c.closing.top);
    closing.SetWidth(c.closing.width);
    closing.SetHeight(c.closing.height);
    closing.state = c.closing.state;
    TFrameSettingsTargets targets;
    targets.frame = &closing;
    SaveFrameSettings(file, targets);
    // Looked up by key, so the order of writing plays no part here. In the minimised case
    // WindowState 0, 1000 and 700 are the values seeded above, left over because saving wrote only
    // the place.
    const auto map = velmio_config_test::SectionMap(file, "MainWindow");
    for (const auto& [key, value] : c.written) EXPECT_EQ(map.at(key), value) << key;

    CFakeFrame next;
    next.SetWidth(1000);  // a maximised start keeps the size it had; make it known
    next.SetHeight(700);
    targets.frame = &next;
    // The maximised case has 1936 x 1056 in the file, yet the frame must stay at 1000 x 700; the
    // normal case must replace that size with 800 x 600.
    LoadFrameSettings(file, targets);
    EXPECT_EQ(Outer(next), c.nextStart);
  }
}

// Saved and loaded again and again, the frame stays where it is.
TEST(FrameSettingsTest, RepeatedRunsDoNotCreep) {
  // The file is all that passes from one run to the next, as the frame is built anew each time.
  // Saving the client width by mistake would shrink 900 to 884 after one run and to 868 after two.
  kelm::CConfigFile file = Keys({{"WindowState", 0}, {"Left", 100}, {"Top", 50},
                                 {"Width", 900}, {"Height", 650}});
  for (int run = 0; run < 5; ++run) {
    CFakeFrame frame;
    TFrameSettingsTargets targets;
    targets.frame = &frame;
    LoadFrameSettings(file, targets);
    EXPECT_EQ(Outer(frame), (TOuter{100, 50, 900, 650, CFrameGeometry::kNormal})) << run;
    // Checks the other side of the decoration: the stored 900 must arrive as a client width of
    // 884.
    EXPECT_EQ(frame.clientW, 900 - 2 * CFakeFrame::kSide);
    SaveFrameSettings(file, targets);
  }
}

// The other keys, their targets, the start-up steps between them and their order in the file.
TEST(FrameSettingsTest, OtherKeysAndStartUpSteps) {
  // Static storage lets the query lambda below name the device without capturing it.
  static kelm::TTabletDevice device;
  device.present = true;
  device.pressureMax = 1023;
  device.defaultContext.inExtX = device.defaultContext.inExtY = 10000;
  device.defaultContext.sysExtX = device.defaultContext.sysExtY = 1000;
  // The query is replaced for the whole class, not for one tablet, so the previous one is kept and
  // put back at the end of the test.
  const auto oldQuery = kelm::CTablet::SetDeviceQuery([](kelm::TTabletDevice* d) {
    *d = device;
    return true;
  });
  const struct {
    const char* name;
    kelm::CConfigFile file;
    bool mouse, lock;
    std::wstring user;
    bool fast;
  } cases[] = {
      {"nothing stored keeps the targets' values", {}, false, false, L"UserName", true},
      {"stored values", [] {
         kelm::CConfigFile f;
         kelm::ConfigSetBool(f, "MainWindow", "MouseCoordinates", true);
         kelm::ConfigSetBool(f, "MainWindow", "FileLock", true);
         kelm::ConfigSetStrN(f, "MainWindow", "FileLockUser", L"\u5C71\u7530");
         kelm::ConfigSetBool(f, "MainWindow", "SaveVLPFast", false);
         return f;
       }(), true, true, L"\u5C71\u7530", false},
      {"wrong kinds count as missing", [] {
         // A number for a switch, the string "true" for a switch and a number for a name must all
         // leave the targets at their starting values. SaveVLPFast is not stored at all and keeps
         // its true.
         kelm::CConfigFile f;
         kelm::ConfigSetNum(f, "MainWindow", "MouseCoordinates", 1);
         kelm::ConfigSetStr(f, "MainWindow", "FileLock", "true");
         kelm::ConfigSetNum(f, "MainWindow", "FileLockUser", 3);
         return f;
       }(), false, false, L"UserName", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CDizovControl control;
    kelm::CTablet tablet;
    ASSERT_TRUE(tablet.Initialize(nullptr, 0, true));
    CMainConfig config;
    // These two values must turn up in the tablet after loading, as the checks on Mode() and
    // HighResolution() expect.
    config.tabletMode = 1;
    config.tabletHQ = false;
    // The eraser switch starts as true so that the false expected in every case proves that
    // loading wrote it.
    bool lock = false, fast = true, eraser = true;
    std::wstring user = L"UserName";
    std::vector<std::string> steps;
    TFrameSettingsTargets t;
    t.control = &control;
    t.fileLock = &lock;
    t.fileLockUser = &user;
    t.saveVLPFast = &fast;
    t.autoEraser = &eraser;
    t.tablet = &tablet;
    t.mainConfig = &config;
    // The locks go before the shortcuts are read, and the lock switch is known by then.
    t.releaseLocks = [&] { steps.push_back(std::string("release, lock ") + (lock ? "on" : "off")); };
    t.loadShortcuts = [&] { steps.push_back("shortcuts"); };
    t.saveShortcuts = [&] { steps.push_back("save shortcuts"); };
    kelm::CConfigFile file = c.file;
    LoadFrameSettings(file, t);
    EXPECT_EQ(control.tabletMouse, c.mouse);
    EXPECT_EQ(lock, c.lock);
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(fast, c.fast);
    EXPECT_FALSE(eraser);
    EXPECT_EQ(tablet.Mode(), 1);
    EXPECT_FALSE(tablet.HighResolution());
    // The lambda reads the lock switch at the moment it is called. With FileLock stored as true
    // the text must be "release, lock on", although the variable started as false.
    EXPECT_EQ(steps, (std::vector<std::string>{std::string("release, lock ") +
                                                   (c.lock ? "on" : "off"),
                                               "shortcuts"}));

    kelm::CConfigFile out;
    // No frame is set in these targets, so the section must hold just the four other keys and none
    // for place, size or state. The vectors are compared element by element, which fixes the order
    // too.
    SaveFrameSettings(out, t);
    const auto written = Section(out, "MainWindow");
    const std::vector<std::pair<std::string, TWritten>> expected = {
        {"MouseCoordinates", {"bool", c.mouse ? "true" : "false"}},
        {"FileLock", {"bool", c.lock ? "true" : "false"}},
        {"FileLockUser", {"str", kelm::unicode_to_utf8(c.user)}},
        {"SaveVLPFast", {"bool", c.fast ? "true" : "false"}}};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(steps.back(), "save shortcuts");
  }
  kelm::CTablet::SetDeviceQuery(oldQuery);
}

// The frame's keys and the main configuration's share one section without disturbing each
// other, in the order the frame's close writes them.
TEST(FrameSettingsTest, SharesTheSectionWithTheMainConfiguration) {
  velmio_config_test::ConfigStateTest::ResetGlobals();
  kelm::CDizovSystem system;
  CMainConfig config;
  config.LoadConfig(&system);
  CFakeFrame frame;
  TFrameSettingsTargets targets;
  targets.frame = &frame;
  // Nothing is stored yet, so this is a first run: the frame takes 0,0 and 1920 x 1040, and the
  // save that follows writes those values with the normal state.
  LoadFrameSettings(config.config, targets);
  SaveFrameSettings(config.config, targets);
  config.SaveConfig(&system);
  const auto keys = Section(config.config, "MainWindow");
  // Asserted rather than expected because the lines below index into the vector. The five frame
  // keys come first as they are saved before the main configuration adds its own.
  ASSERT_EQ(keys.size(), 5u + 106u);
  EXPECT_EQ(keys[0].first, "Left");
  EXPECT_EQ(keys[4].first, "WindowState");
  EXPECT_EQ(keys[5].first, "ChildLeft");

  CMainConfig next;
  next.config = config.config;
  kelm::CDizovSystem system2;
  next.LoadConfig(&system2);
  CFakeFrame again;
  targets.frame = &again;
  LoadFrameSettings(next.config, targets);
  // This start finds a stored state and so takes the normal path. The full-screen size now comes
  // from the saved keys, which shows that the main configuration's save left them intact.
  EXPECT_EQ(Outer(again), (TOuter{0, 0, 1920, 1040, CFrameGeometry::kNormal}));
  velmio_config_test::ConfigStateTest::ResetGlobals();
}

}  // namespace
