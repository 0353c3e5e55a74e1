// The whole-canvas commands: where a marked pixel lands after each turn, trim and resize, the
// canvas and resolution they leave, one step each with its caption that undo and redo replay,
// the refusals, and a pending liquify edit ended before the whole-document record.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dizov/command/canvas_commands.h"
#include "dizov/command/command_install.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/command_table.h"
#include "dizov/model/comic_guide.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "kelm/base/sys.h"
#include "tests/dizov/command/magick_oracle.h"
#include "tests/dizov/command/panel_doc.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
using panel_test::PanelState;
using panel_test::TakePanels;
namespace cmd = command;

// Runs the canvas commands on a small PanelDoc and checks the document they leave. RunCanvasCase
// drives the table of turns, trims and resizes: it takes a TakePanels snapshot, runs the command,
// checks step, caption, size and the place of one marked pixel, then undoes and redoes against the
// snapshots. The turns are checked a second time as whole pictures, with CompositeBytes flattening
// the document and ImageMagick turning the same bytes. The other tests call their command directly
// and look at the properties it changes.
constexpr TBpp32 kCanvasMark{1, 2, 250, 255};

// The canvas position of the only marked pixel of the active 32-bit layer; (-1, -1) if none.
std::pair<int, int> MarkAt(PanelDoc& d) {
  // Scans canvas positions and takes the layer's offset off before reading, so the answer is the
  // same whether a command moved the pixels or only the offset. A mark that was cut off or lies
  // outside the canvas gives (-1, -1).
  CDizovLayer& l = *d.Active();
  for (int y = 0; y < d.e->Height(); ++y)
    for (int x = 0; x < d.e->Width(); ++x)
      if (l.img32.PixelGet(x - l.OfsX(), y - l.OfsY()).Value() == kCanvasMark.Value()) return {x, y};
  return {-1, -1};
}

// One row of the table. setup may be null, and run may hold checks of its own on the command's
// result. With an empty caption width, height and mark are not read, so those rows just repeat the
// starting values.
struct CanvasCase {
  std::string what;
  std::function<void(PanelDoc&)> setup;
  std::function<void(PanelDoc&)> run;
  std::string caption;  // empty: no step and no change
  int width, height;    // the canvas after the command
  std::pair<int, int> mark;  // where the pixel marked at (2, 3) lands
};

// A 30 x 20 canvas with a 32-bit layer marked at (2, 3).
void RunCanvasCase(const CanvasCase& c) {
  SCOPED_TRACE(c.what);
  PanelDoc d(30, 20, {{LAYER_32BPP}, {LAYER_32BPP}});
  d.Active()->img32.PixelSet(2, 3, kCanvasMark);
  d.e->UpdateCopy();
  // Calling an empty std::function throws, hence the test. The snapshot and the step count come
  // after setup, so a selection made there belongs to the state that undo has to return to.
  if (c.setup) c.setup(d);
  const PanelState before = TakePanels(*d.e);
  const int steps = d.Steps();
  c.run(d);
  // A refused command has to leave both the step count and the document as they were.
  if (c.caption.empty()) {
    EXPECT_EQ(d.Steps(), steps);
    EXPECT_TRUE(TakePanels(*d.e) == before);
    return;
  }
  // Without a new step the undo below would act on nothing or on something else, so the case stops
  // here.
  ASSERT_EQ(d.Steps(), steps + 1);
  EXPECT_EQ(d.LastCaption(), c.caption);
  EXPECT_EQ(std::make_pair(d.e->Width(), d.e->Height()), std::make_pair(c.width, c.height));
  EXPECT_EQ(MarkAt(d), c.mark);
  EXPECT_TRUE(d.e->IsEdit());
  // Taken before the undo, as this is the state redo has to reproduce.
  const PanelState after = TakePanels(*d.e);
  d.UndoStep();
  EXPECT_TRUE(TakePanels(*d.e) == before) << "undo";
  d.RedoStep();
  EXPECT_TRUE(TakePanels(*d.e) == after) << "redo";
}

// Writes the mask directly, so no undo step arises. r has to lie within the canvas. The type
// matters to trim: TYPE_RECT is cleared by it, TYPE_SHAPE is kept and moved.
void SelectBox(PanelDoc& d, const NRECT& r, CDizovSelect::TType type) {
  CDizovSelect* s = d.e->CurrentSelect();
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) s->mask.PixelSet(x, y, TBpp8{255});
  s->type = type;
}

// On 30 x 20 the mark (2, 3) turns right to (20 - 1 - 3, 2) = (16, 2), left to (3, 30 - 1 - 2) =
// (3, 27) and by half to (27, 16). The mirror changes only x, 29 - 2 = 27, and upside down only y,
// 19 - 3 = 16.
TEST(CanvasCommands, TurnsTrimsAndResizes) {
  // k is captured by value because the returned lambda runs long after this call has ended.
  auto rotate = [](cmd::TCanvasRotateType k) { return [k](PanelDoc& d) { cmd::EventRotate(d.ev, k, nullptr); }; };
  // Trim moves the mark by the selection's corner: (2 - 1, 3 - 2) = (1, 1). Anchor 8 adds the
  // growth at the left and top: 40 - 30 = 10 and 25 - 20 = 5, so (12, 8). Anchor 4 down to 11 x 9
  // starts at (15 - 5, 10 - 4) = (10, 6), past the mark, which is therefore lost.
  const CanvasCase cases[] = {
      {"right", nullptr, rotate(cmd::CANVAS_ROTATE_RIGHT), "Rotate (Right)", 20, 30, {16, 2}},
      {"left", nullptr, rotate(cmd::CANVAS_ROTATE_LEFT), "Rotate (Left)", 20, 30, {3, 27}},
      {"half turn", nullptr, rotate(cmd::CANVAS_ROTATE_180), "Rotate (180deg)", 30, 20, {27, 16}},
      {"mirror", nullptr, rotate(cmd::CANVAS_ROTATE_MIRROR), "Rotate (Mirror)", 30, 20, {27, 3}},
      {"upside down", nullptr, rotate(cmd::CANVAS_ROTATE_UPSIDE_DOWN), "Rotate (Upside Down)", 30, 20, {2, 16}},
      {"an unknown turn", nullptr, rotate(cmd::TCanvasRotateType(5)), "", 30, 20, {2, 3}},
      {"trim to a rectangle selection clears it",
       [](PanelDoc& d) { SelectBox(d, NRECT(1, 2, 10, 5), CDizovSelect::TYPE_RECT); },
       [](PanelDoc& d) {
         EXPECT_TRUE(cmd::EventTrim(d.ev, true, nullptr));
         // A rectangle selection would cover the whole new canvas after the trim, and it is
         // dropped instead.
         EXPECT_TRUE(d.e->CurrentSelect()->mask.ColoredRectDetail().IsNull());
         EXPECT_FALSE(d.ev->busy);
       },
       "Trimming", 10, 5, {1, 1}},
      {"trim keeps a freehand selection, moved",
       [](PanelDoc& d) { SelectBox(d, NRECT(1, 2, 10, 5), CDizovSelect::TYPE_SHAPE); },
       [](PanelDoc& d) {
         EXPECT_TRUE(cmd::EventTrim(d.ev, true, nullptr));
         // The selection moves with the picture: its corner (1, 2) becomes (0, 0), and the size
         // stays.
         EXPECT_EQ(d.e->CurrentSelect()->mask.ColoredRectDetail(), NRECT(0, 0, 10, 5));
       },
       "Trimming", 10, 5, {1, 1}},
      {"trim without a selection is refused", nullptr,
       [](PanelDoc& d) {
         EXPECT_FALSE(cmd::EventTrim(d.ev, true, nullptr));
         // The refusal must also leave busy unset, or later commands that look at the flag would
         // be turned away.
         EXPECT_FALSE(d.ev->busy);
       },
       "", 30, 20, {2, 3}},
      {"trim while another runs", [](PanelDoc& d) { SelectBox(d, NRECT(1, 2, 10, 5), CDizovSelect::TYPE_RECT); },
       [](PanelDoc& d) {
         // Setting busy by hand stands for another command still at work. The selection is valid,
         // so the flag is the only reason to refuse. The test sets it back itself.
         d.ev->busy = true;
         EXPECT_FALSE(cmd::EventTrim(d.ev, true, nullptr));
         d.ev->busy = false;
       },
       "", 30, 20, {2, 3}},
      {"resize about the centre", nullptr,
       [](PanelDoc& d) { EXPECT_TRUE(cmd::EventCanvasResize(d.ev, 4, 11, 9, true, nullptr)); }, "Resize", 11, 9,
       {-1, -1}},
      {"resize about the bottom right", nullptr,
       [](PanelDoc& d) { EXPECT_TRUE(cmd::EventCanvasResize(d.ev, 8, 40, 25, true, nullptr)); }, "Resize", 40, 25,
       {12, 8}},
      {"an unknown anchor is the top left", nullptr,
       [](PanelDoc& d) { EXPECT_TRUE(cmd::EventCanvasResize(d.ev, 11, 40, 25, true, nullptr)); }, "Resize", 40, 25,
       {2, 3}},
      {"resize to a rectangle", nullptr,
       [](PanelDoc& d) {
         // The rectangle is in old canvas coordinates and may begin outside: x -5 adds five
         // columns on the left and y 1 drops a row, so (2, 3) lands at (2 + 5, 3 - 1) = (7, 2).
         const NRECT r(-5, 1, 20, 10);
         EXPECT_TRUE(cmd::EventCanvasResize(d.ev, &r, true, nullptr));
       },
       "Resize", 20, 10, {7, 2}},
  };
  for (const CanvasCase& c : cases) RunCanvasCase(c);
}

// The document's composite over its paper, as bytes in blue, green, red, alpha order.
std::string CompositeBytes(PanelDoc& d) {
  CImage32 flat(d.e->Width(), d.e->Height());
  CRasterizeOption option;
  // The paper colour comes from the document, so see-through parts are blended over it and a lost
  // alpha shows up in the bytes.
  option.SetBGColor(d.e);
  d.e->Raster()->Rasterize(&flat, &option, nullptr);
  std::string bytes;
  for (int y = 0; y < flat.Height(); ++y)
    for (int x = 0; x < flat.Width(); ++x) {
      const TBpp32 p = flat.PixelGet(x, y);
      // Appends the pixel's four bytes as they lie in memory. Rows follow each other without
      // padding, which is the raw layout handed to ImageMagick as "bgra".
      bytes.append(reinterpret_cast<const char*>(&p), 4);
    }
  return bytes;
}

// Every turn of a two-layer document of odd sides (a half-transparent layer at an offset over an
// opaque one) equals ImageMagick's turn of the composite before it, pixel for pixel.
TEST(CanvasCommands, TurnsEqualImageMagicksOfTheComposite) {
  // Without ImageMagick there is nothing to compare with, and the test ends without a failure.
  if (!command_test::HaveMagick()) return;
  struct Case {
    cmd::TCanvasRotateType kind;
    const char* magick;
  };
  // ImageMagick turns clockwise for positive angles; -flop swaps left and right, -flip top and
  // bottom.
  const Case cases[] = {
      {cmd::CANVAS_ROTATE_RIGHT, "-rotate 90"},  {cmd::CANVAS_ROTATE_LEFT, "-rotate -90"},
      {cmd::CANVAS_ROTATE_180, "-rotate 180"},   {cmd::CANVAS_ROTATE_MIRROR, "-flop"},
      {cmd::CANVAS_ROTATE_UPSIDE_DOWN, "-flip"},
  };
  constexpr int kW = 23, kH = 17;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magick);
    PanelDoc d(kW, kH, {{LAYER_32BPP}, {LAYER_32BPP}});
    // The fixed seed is set anew for each case, so every turn starts from the same picture and a
    // failure can be repeated.
    std::mt19937 rng(7);
    CDizovLayer& bottom = *d.e->LayerAt(0);
    CDizovLayer& top = *d.e->LayerAt(1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The bottom layer gets full alpha. The top one gets alpha 0 to 199, so the blend of the
        // two is part of what is compared.
        bottom.img32.PixelSet(x, y, TBpp32::FromValue(rng() | 0xFF000000u));
        top.img32.PixelSet(x, y, TBpp32::FromValue((rng() & 0x00FFFFFFu) | ((rng() % 200) << 24)));
      }
    // The offset pushes the top layer partly off the canvas. A turn that moved the pixels but left
    // the offset alone would show here.
    top.SetOffset(3, -2);
    d.e->UpdateCopy();
    const std::string before = CompositeBytes(d);
    cmd::EventRotate(d.ev, c.kind, nullptr);
    const std::string after = CompositeBytes(d);
    const std::string expected = command_test::MagickApply(before, kW, kH, "bgra", c.magick);
    // A quarter turn makes 23 x 17 into 17 x 23, yet both are 23 * 17 * 4 = 1564 bytes, so one
    // size check serves all turns.
    ASSERT_EQ(expected.size(), after.size());
    EXPECT_EQ(command_test::MagickDiffer(expected, after), 0u);
  }
}

// Anchor 4 from 100 x 100 to 51 x 51 starts at (25, 25) of the old canvas; anchor 8 at (49, 49).
TEST(CanvasCommands, ResizeAnchorsTruncateTheirHalves) {
  // Each side is halved on its own: 100 / 2 - 51 / 2 = 50 - 25 = 25, where (100 - 51) / 2 would
  // give 24. Anchor 8 takes the full difference, 100 - 51 = 49. The mark is put at the expected
  // origin, so it must land at (0, 0).
  for (const auto& [anchor, origin] : {std::pair{4, 25}, std::pair{8, 49}, std::pair{0, 0}}) {
    SCOPED_TRACE(anchor);
    PanelDoc d(100, 100, {{LAYER_32BPP}});
    d.Active()->img32.PixelSet(origin, origin, kCanvasMark);
    EXPECT_TRUE(cmd::EventCanvasResize(d.ev, anchor, 51, 51, true, nullptr));
    EXPECT_EQ(MarkAt(d), std::make_pair(0, 0));
  }
}

// Without the crop flag the pixels outside stay with the layer and come back with a larger canvas.
TEST(CanvasCommands, TrimWithoutCropKeepsThePixels) {
  PanelDoc d(30, 20, {{LAYER_32BPP}});
  d.Active()->img32.PixelSet(2, 3, kCanvasMark);
  SelectBox(d, NRECT(10, 10, 10, 5), CDizovSelect::TYPE_RECT);
  // The second argument is the crop flag. The mark (2, 3) lies outside the selection, so it leaves
  // the canvas but not the layer.
  ASSERT_TRUE(cmd::EventTrim(d.ev, false, nullptr));
  EXPECT_EQ(MarkAt(d), std::make_pair(-1, -1));
  // Seen from the trimmed canvas, whose origin was (10, 10), this is the old canvas. The mark sits
  // at (-8, -7) there and returns to (2, 3).
  const NRECT back(-10, -10, 30, 20);
  ASSERT_TRUE(cmd::EventCanvasResize(d.ev, &back, true, nullptr));
  EXPECT_EQ(MarkAt(d), std::make_pair(2, 3));
}

TEST(CanvasCommands, TrimRowIsInstalled) {
  InstallDizovCommands();
  // This is the entry in the command table, not cmd::EventTrim; it has to be installed before it
  // can be called.
  ASSERT_TRUE(kelm::EventTrim.Installed());
  PanelDoc d(30, 20, {{LAYER_32BPP}});
  // The table entry answers with 0 or 1 instead of a bool. Without a selection the trim is
  // refused.
  EXPECT_EQ(kelm::EventTrim(d.ev, true, nullptr), 0);
  SelectBox(d, NRECT(1, 2, 10, 5), CDizovSelect::TYPE_RECT);
  EXPECT_EQ(kelm::EventTrim(d.ev, true, nullptr), 1);
  EXPECT_EQ(d.e->Width(), 10);
}

TEST(CanvasCommands, RightThenLeftRestores) {
  PanelDoc d(30, 20, {{LAYER_32BPP}, {LAYER_8BPP}});
  d.Active()->img8.PixelSet(4, 5, TBpp8{99});
  const PanelState before = TakePanels(*d.e);
  cmd::EventRotate(d.ev, cmd::CANVAS_ROTATE_RIGHT, nullptr);
  cmd::EventRotate(d.ev, cmd::CANVAS_ROTATE_LEFT, nullptr);
  // The two turns stay separate steps even though the second cancels the first.
  EXPECT_EQ(d.Steps(), 2);
  EXPECT_TRUE(TakePanels(*d.e) == before);
}

TEST(CanvasCommands, ResampleSizeResolutionAndTimings) {
  // The clock stands still: both figures are 0 exactly, whatever the machine's load, and the
  // 99999 they start at shows one that was not written.
  const TTickSource savedTick = SetTickSource([]() -> uint64_t { return 700; });
  // A resolution of 300 is taken over, while a request for 0 must end at 600 and not at 0.
  for (const auto& [dpi, want] : {std::pair{300, 300}, std::pair{0, 600}}) {
    PanelDoc d(40, 30, {{LAYER_32BPP}});
    unsigned long long undoMs = 99999, resampleMs = 99999;
    EXPECT_TRUE(cmd::EventCanvasResample(d.ev, 20, 15, dpi, RESAMPLE_AREA, undoMs, resampleMs, nullptr));
    EXPECT_EQ(d.LastCaption(), "Resolution");
    EXPECT_EQ(std::make_pair(d.e->Width(), d.e->Height()), std::make_pair(20, 15));
    EXPECT_EQ(d.e->Dpi(), want);
    EXPECT_EQ(undoMs, 0u);
    EXPECT_EQ(resampleMs, 0u);
    d.UndoStep();
    EXPECT_EQ(std::make_pair(d.e->Width(), d.e->Height()), std::make_pair(40, 30));
  }
  // The tick source belongs to the whole process, so later tests would see the still clock. The
  // loop above uses EXPECT only, because an ASSERT would return before reaching this line.
  SetTickSource(savedTick);
}

TEST(CanvasCommands, ChannelDepth) {
  PanelDoc d(40, 30, {{LAYER_32BPP}});
  ASSERT_EQ(d.e->LC(), LAYER_CHANNEL_8);
  // Asking for the depth the canvas already has succeeds without a step.
  EXPECT_TRUE(cmd::EventCanvasLC(d.ev, LAYER_CHANNEL_8, true));
  EXPECT_EQ(d.Steps(), 0);
  // With the last argument false only the canvas's depth changes and the layer keeps its 32 bits;
  // with true, further down, the layer itself becomes 64-bit.
  EXPECT_TRUE(cmd::EventCanvasLC(d.ev, LAYER_CHANNEL_16, false));
  EXPECT_EQ(d.LastCaption(), "Canvas LC");
  EXPECT_EQ(d.e->LC(), LAYER_CHANNEL_16);
  EXPECT_TRUE(d.Active()->Is32Bpp());
  // Brings the canvas back to 8 bits a channel. Otherwise the next request for 16 would be for the
  // current depth and do nothing.
  d.UndoStep();
  EXPECT_EQ(d.e->LC(), LAYER_CHANNEL_8);
  EXPECT_TRUE(cmd::EventCanvasLC(d.ev, LAYER_CHANNEL_16, true));
  EXPECT_EQ(d.LastCaption(), "Canvas LC (convert)");
  EXPECT_TRUE(d.e->LayerAt(0)->Is64Bpp());
  d.UndoStep();
  EXPECT_TRUE(d.e->LayerAt(0)->Is32Bpp());
}

TEST(CanvasCommands, Guides) {
  PanelDoc d(40, 30, {{LAYER_32BPP}});
  CDizovGuideData g;
  g.dir = 1;
  g.pos = 12.5;
  cmd::EventGuideAdd(d.ev, g);
  // The same guide once more: duplicates are kept, not merged.
  cmd::EventGuideAdd(d.ev, g);
  ASSERT_EQ(d.e->guides.size(), 2u);
  EXPECT_EQ(d.LastCaption(), "Guide Add");
  cmd::EventGuideClear(d.ev);
  EXPECT_TRUE(d.e->guides.empty());
  EXPECT_EQ(d.LastCaption(), "Guide Clear");
  d.UndoStep();
  EXPECT_EQ(d.e->guides.size(), 2u);
  // Two adds and one clear. The undone clear is still counted, as it stays available for redo.
  EXPECT_EQ(d.Steps(), 3);
}

// Layers: 0 plain, 1 inside the draft folder 2, 3 plain, 4 draft; the top one ends active.
TEST(CanvasCommands, DraftsDeleted) {
  // The second value of a plan is the index of its parent, so layer 1 lies in folder 2 and has to
  // go with it although it is not marked as a draft itself.
  PanelDoc d(40, 30, {{LAYER_32BPP}, {LAYER_32BPP, 2}, {LAYER_FOLDER}, {LAYER_32BPP}, {LAYER_8BPP}});
  d.e->LayerAt(2)->SetDraft(true);
  d.e->LayerAt(4)->SetDraft(true);
  EXPECT_TRUE(cmd::CanEventDraftDelete(d.ev));
  // Makes the bottom layer active, so that the active index 1 expected below shows the command
  // moving it.
  d.e->SetActive(0);
  const PanelState before = TakePanels(*d.e);
  cmd::EventDraftDelete(d.ev);
  EXPECT_EQ(d.LastCaption(), "Delete Draft");
  std::vector<int> ids;
  for (int i = 0; i < d.e->LayerNum(); ++i) ids.push_back(d.e->LayerAt(i)->ID());
  // IDs start at 10 for layer 0, so 10 and 13 are the plain layers 0 and 3.
  EXPECT_EQ(ids, (std::vector<int>{10, 13}));
  EXPECT_EQ(d.e->ActiveIndex(), 1);
  EXPECT_FALSE(cmd::CanEventDraftDelete(d.ev));
  d.UndoStep();
  EXPECT_TRUE(TakePanels(*d.e) == before);
  // With every layer a draft the command is not offered, since deleting them all would leave no
  // layer.
  for (int i = 0; i < d.e->LayerNum(); ++i) d.e->LayerAt(i)->SetDraft(true);
  EXPECT_FALSE(cmd::CanEventDraftDelete(d.ev));
}

TEST(CanvasCommands, LayerRelationsRemoved) {
  PanelDoc d(40, 30, {{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_32BPP}});
  // Cleared by hand to show that this command leaves the edit flag alone, unlike those run by
  // RunCanvasCase.
  d.e->edit = false;
  EXPECT_EQ(cmd::EventRemoveLayerRelation(d.ev), 0x910);
  EXPECT_EQ(d.LastCaption(), "Remove Layer Relation");
  for (int i = 0; i < d.e->LayerNum(); ++i) EXPECT_EQ(d.e->LayerAt(i)->ParentID(), -1);
  EXPECT_TRUE(d.e->LayerAt(1)->IsFolder());
  EXPECT_FALSE(d.e->IsEdit());
  d.UndoStep();
  // ID 11 is the folder at index 1, so undo has put the layer back into it.
  EXPECT_EQ(d.e->LayerAt(0)->ParentID(), 11);
}

// A pending liquify edit gets its own step before the whole-document record of the commands
// that change the geometry.
TEST(CanvasCommands, PendingLiquifyEndsFirst) {
  // Pairs the expected caption with the command. The captions repeat because both forms of the
  // resize, by anchor and by rectangle, have to end the liquify edit.
  const std::vector<std::pair<std::string, std::function<void(PanelDoc&)>>> commands = {
      {"Resolution", [](PanelDoc& d) { cmd::EventCanvasResample(d.ev, 20, 15, 72, RESAMPLE_AREA, nullptr); }},
      {"Resize", [](PanelDoc& d) { cmd::EventCanvasResize(d.ev, 0, 20, 15, true, nullptr); }},
      {"Resize", [](PanelDoc& d) {
         const NRECT r(1, 1, 20, 15);
         cmd::EventCanvasResize(d.ev, &r, true, nullptr);
       }},
      {"Canvas LC (convert)", [](PanelDoc& d) { cmd::EventCanvasLC(d.ev, LAYER_CHANNEL_16, true); }},
  };
  for (const auto& [caption, run] : commands) {
    SCOPED_TRACE(caption);
    PanelDoc d(40, 30, {{LAYER_32BPP}});
    // 2u << 16 puts a 2 into the second 16-bit field of the pixel, so the field is no longer empty
    // and the edit is pending.
    d.e->density.liquify[0].PixelSet(5, 5, TBpp64::FromValue(uint64_t(2u << 16)));
    run(d);
    ASSERT_EQ(d.Steps(), 2);
    // Entry 0 is the older step. The order matters: undoing the command first brings back the old
    // geometry, for which the liquify step was recorded.
    EXPECT_EQ(d.ev->undo->DataUndo(0)->type, UNDO_LAYER_LIQUIFY_DONE);
    EXPECT_EQ(d.LastCaption(), caption);
  }
}

}  // namespace
}  // namespace kelm
