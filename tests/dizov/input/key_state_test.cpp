// The modifier rules over held-key sets, with the tool's selection operation and the
// Alt-subtraction switch both ways, as one table.
#include "dizov/input/key_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dizov/model/dizov_tool.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/win/key_sequence.h"

namespace kelm {
namespace {

using Rule = bool (*)(const CDizovKeyState&, const CDizovTool*);
struct Named {
  // The name links a rule to the table rows: the test looks it up in each row's trueRules, so the
  // two spellings must match exactly.
  const char* name;
  // A plain function pointer, so the lambdas below must capture nothing. Rules that don't depend
  // on a tool still take the second parameter and ignore it, which lets one loop call them all.
  Rule rule;
};

const Named kRules[] = {
    {"Selectable", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnSelectable(t); }},
    {"Add", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnSelectAdd(t); }},
    {"Sub", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnSelectSub(t); }},
    {"And", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnSelectAnd(t); }},
    {"New", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnSelectNew(t); }},
    {"Movable", [](const CDizovKeyState& k, const CDizovTool* t) { return k.OnMovable(t); }},
    {"HandMove", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnHandMove(); }},
    {"HandRot", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnHandRot(); }},
    {"Spoit", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnSpoit(); }},
    {"SpoitShift", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnSpoitShift(); }},
    {"StampGet", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnStampGet(); }},
    {"ZoomIn", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnZoomIn(); }},
    {"ZoomOut", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnZoomOut(); }},
    {"Straight", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnBrushStraight(); }},
    {"Eraser", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnBrushEraser(); }},
    {"Size", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnBrushSize(); }},
    {"Edge", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnBrushEdge(); }},
    {"Active", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnActive(); }},
    {"Path", [](const CDizovKeyState& k, const CDizovTool*) { return k.OnPath(); }},
    {"CanSpoit", [](const CDizovKeyState& k, const CDizovTool*) { return k.CanToolSpoit(); }},
};

// One held set and the complete answer for it. A rule missing from trueRules is expected to be
// false, so a new entry in kRules has to be considered for every row.
struct Case {
  std::vector<uint16_t> pressed;  // in press order
  bool subAlt;
  // Goes into the tool's reserved2. With no keys held, 1 gives Add, 2 Sub and 3 And, while 0 and 7
  // both give New. Held keys can override it: Shift (16) with op 0 gives Add.
  int toolOp;
  // Only names found in kRules are looked up, so a name here that matches no rule is never checked
  // by itself.
  std::set<std::string> trueRules;
};

TEST(KeyRules, ExactHeldSetsAgainstEveryRule) {
  const Case cases[] = {
      {{}, false, 0, {"Selectable", "New", "Movable", "CanSpoit"}},
      {{}, false, 7, {"Selectable", "New", "Movable", "CanSpoit"}},
      {{}, false, 3, {"Selectable", "And", "Movable", "CanSpoit"}},
      {{}, false, 2, {"Selectable", "Sub", "Movable", "CanSpoit"}},
      {{}, false, 1, {"Selectable", "Add", "Movable", "CanSpoit"}},
      {{16}, false, 0, {"Selectable", "Add", "Movable", "Straight", "CanSpoit"}},
      {{16, 17}, false, 0, {"Selectable", "And", "Movable"}},
      {{17, 16}, false, 1, {"Selectable", "Add", "And", "Movable"}},
      {{16, 17}, true, 0, {"New", "Movable"}},  // Shift+Ctrl still moves, no longer intersects
      {{18}, true, 0, {"Selectable", "Sub", "Movable", "Spoit", "StampGet"}},
      {{18}, false, 0, {"New", "Spoit", "StampGet"}},
      {{16, 18}, true, 0, {"Selectable", "And", "SpoitShift"}},
      {{18, 16}, false, 0, {"New", "SpoitShift"}},
      {{17}, true, 0, {"New", "Edge", "Path"}},
      {{17}, false, 0, {"Selectable", "Sub", "Movable", "Edge", "Path"}},
      {{32}, false, 0, {"New", "HandMove"}},
      {{32, 16}, false, 0, {"New", "HandRot"}},
      {{32, 18}, false, 0, {"New", "HandRot"}},
      {{29}, false, 0, {"New", "HandRot"}},
      {{32, 17}, false, 0, {"New", "ZoomIn"}},
      {{32, 17, 18}, false, 0, {"New", "ZoomOut"}},
      {{18, 32, 17}, true, 0, {"New", "ZoomOut"}},
      {{90}, false, 0, {"New", "Eraser"}},
      {{18, 17}, false, 0, {"New", "Size"}},
      {{65}, false, 0, {"New", "Active"}},
      {{16, 65}, false, 0, {"New"}},
      {{16, 65}, false, 2, {"Selectable", "Sub", "Movable"}},
  };
  CDizovTool tool;
  for (const Case& c : cases) {
    // The switch is static and shared by all key states, so it is set again for every row. With
    // {18} held, true yields Sub and false yields New; with {17} it is the other way round.
    CDizov::SetSelectSubAlt(c.subAlt);
    tool.reserved2 = c.toolOp;
    // A fresh sequence for each row, so no key stays held from the row before.
    CKeySequence keys;
    for (uint16_t k : c.pressed) keys.OnKeyDown(k);
    const CDizovKeyState state(&keys);
    std::string held;
    for (uint16_t k : c.pressed) held += std::to_string(k) + " ";
    for (const Named& r : kRules) {
      // Compares in both directions: a listed rule must hold and an unlisted one must not. EXPECT
      // lets the loop go on, so one run reports every mismatch with its keys, switch and
      // operation.
      EXPECT_EQ(r.rule(state, &tool), c.trueRules.count(r.name) != 0)
          << r.name << " held {" << held << "} subAlt " << c.subAlt << " op " << c.toolOp;
    }
  }
  // Leaves the shared switch at false for tests that run later in the same process.
  CDizov::SetSelectSubAlt(false);
}

TEST(KeyRules, SubtractKeyFollowsTheSwitchAndReleasesCount) {
  // The subtract key is worked out from the switch at each call, so changing the switch takes
  // effect at once: 18 (Alt) when true, 17 (Ctrl) when false.
  CDizov::SetSelectSubAlt(true);
  EXPECT_EQ(CDizovKeyState::SelectSubKey(), 18);
  CDizov::SetSelectSubAlt(false);
  EXPECT_EQ(CDizovKeyState::SelectSubKey(), 17);
  EXPECT_EQ(CDizovKeyState::SelectAddKey(), 16);
  // Space then Shift, then Shift released: back to the hand alone.
  CKeySequence keys;
  // Built before any key is pressed. The state reads the sequence through its pointer when a rule
  // is asked, so later presses and releases show up without making a new state.
  const CDizovKeyState state(&keys);
  keys.OnKeyDown(32);
  keys.OnKeyDown(16);
  EXPECT_FALSE(state.OnHandMove());
  keys.OnKeyUp(16);
  EXPECT_TRUE(state.OnHandMove());
  // These two selection rules accept a null tool, and with Space held they answer as the table's
  // {32} row does for operation 0.
  EXPECT_TRUE(state.OnSelectNew(nullptr));
  EXPECT_FALSE(state.OnSelectable(nullptr));
}

// The fake hook receives nothing but a key code, so the test passes the wanted answer through this
// variable.
bool gEscDown = false;
bool KeyStateFakeKeys(uint16_t vk) { return vk == 27 && gEscDown; }

TEST(KeyRules, ClearPointsAsksTheLiveKeyboard) {
  const TSysHooks saved = GetSysHooks();
  // Starts from the current hooks and replaces only the key query, leaving the others as they
  // were.
  TSysHooks h = saved;
  h.isKeyDown = KeyStateFakeKeys;
  SetSysHooks(h);
  CKeySequence keys;
  // Escape is pressed and cleared in a sequence that AtClearPoints, being static, is never given.
  // The answers below therefore follow gEscDown alone.
  keys.OnKeyDown(27);
  keys.Clear();
  gEscDown = true;
  EXPECT_TRUE(CDizovKeyState::AtClearPoints());
  gEscDown = false;
  EXPECT_FALSE(CDizovKeyState::AtClearPoints());
  // The hooks are global, so they must go back before other tests run. The checks above are EXPECT
  // rather than ASSERT, so a failed one still reaches this line.
  SetSysHooks(saved);
}

}  // namespace
}  // namespace kelm
