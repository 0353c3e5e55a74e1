// Copy, cut and paste through the in-process clipboard: the selection's box and masking, the
// copy position per document, each depth, the mask as edit target, one undo step per cut and
// paste with undo restoring every pixel, and the opacity question on other programs' images.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dizov/command/command_clipboard.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo_act.h"
#include "kelm/base/sys.h"
#include "kelm/win/util_clipboard.h"
#include "tests/dizov/command/command_doc.h"

namespace kelm {
namespace {

using namespace command_test;
using engine_test::LayerPlan;

// Sends pictures through EventCopy, EventCut and EventPaste with a clipboard held in memory. Copy
// and cut put the image on the clipboard and note the owning document and the position in
// CDizovSystem; paste reads both and uses the position only if the owner is the document pasted
// into, else the origin. Documents that share a CDizovSystem therefore share the copy position.
// Checks read the clipboard back with ClipRead, look at single layer pixels and run undo through
// CDizovUndoAct.
constexpr int kClipW = 300, kClipH = 200;

// Each test starts on an empty clipboard of its own and gives the real one back.
class ClipCommand : public ::testing::Test {
 protected:
  // Swaps in memory_ and keeps the old backend. GoogleTest makes a new fixture for each test, so
  // memory_ starts empty every time.
  void SetUp() override { previous_ = SetClipboardBackend(&memory_); }
  // Has to run before the fixture goes away, as the backend is a pointer to its member memory_.
  void TearDown() override { SetClipboardBackend(previous_); }
  CClipboardMemory memory_;
  IClipboard* previous_ = nullptr;
};

// A failed read is recorded but does not stop the test, because ASSERT cannot be used in a
// function that returns a value. Callers check kind next, which catches an image that was not
// filled in.
CClipImage ClipRead() {
  CClipImage image;
  EXPECT_TRUE(GetClipImage(image));
  return image;
}

int CountLayers(CDizovEngine& e) { return e.LayerNum(); }

TEST_F(ClipCommand, CopyOfTheSelectionBoxMasksItAndPastesBackInPlace) {
  CommandDoc d(kClipW, kClipH, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  Paint(l->img32, NRECT(0, 0, kClipW, kClipH), C32(0xFF102030u));
  T8& sel = d.engine.CurrentSelect()->mask;
  // Four single pixels are then overwritten: half selected, unselected in the top row, unselected
  // in the bottom right corner and barely selected in the bottom left. The box is still (10, 20,
  // 30, 40), since its outer rows and columns keep other selected pixels.
  Paint(sel, NRECT(10, 20, 30, 40), TBpp8{255});
  Paint(sel, NRECT(10, 20, 1, 1), TBpp8{128});
  Paint(sel, NRECT(11, 20, 1, 1), TBpp8{0});
  Paint(sel, NRECT(39, 59, 1, 1), TBpp8{0});  // inside the box, unselected; box stays whole
  Paint(sel, NRECT(10, 59, 1, 1), TBpp8{1});

  EXPECT_EQ(command::EventCopy(&d.ev), 0);
  EXPECT_EQ(d.undo.count, 0) << "copy records nothing";
  const CClipImage got = ClipRead();
  ASSERT_EQ(got.kind, 32);
  ASSERT_EQ(got.image32.Width(), 30);
  ASSERT_EQ(got.image32.Height(), 40);
  // Clipboard pixels count from the box's corner, so (0, 0) is canvas (10, 20). Opaque alpha
  // through a selection of 128 gives 128, and a selection of 1 gives 1.
  EXPECT_EQ(got.image32.PixelGet(0, 0).a, 128);
  // Unselected pixels are cleared altogether, colour included, so no hidden colour travels with
  // the image.
  EXPECT_EQ(got.image32.PixelGet(1, 0), (TBpp32{}));
  EXPECT_EQ(got.image32.PixelGet(29, 39), (TBpp32{}));
  EXPECT_EQ(got.image32.PixelGet(0, 39).a, 1);
  EXPECT_EQ(got.image32.PixelGet(5, 5), C32(0xFF102030u));
  EXPECT_TRUE(IsLocalClippedBitmap());
  EXPECT_EQ(d.engine.system->copyDpi.load(), d.engine.Dpi());

  // Pasted into the same document at the box's corner, into another at the origin.
  EXPECT_EQ(command::EventPaste(&d.ev), 0x9A0);
  ASSERT_EQ(CountLayers(d.engine), 2);
  ASSERT_NE(d.Active(), l);
  EXPECT_EQ(d.Active()->img32.PixelGet(10, 20).a, 128);
  EXPECT_EQ(d.Active()->img32.PixelGet(15, 25), C32(0xFF102030u));
  // One column left of the box, which shows that the paste did not start too early.
  EXPECT_EQ(d.Active()->img32.PixelGet(9, 20).a, 0);
  ASSERT_EQ(d.undo.count, 1);
  EXPECT_EQ(d.undo.NextUndo()->name, "Paste (32bpp)");
  CommandDoc other(kClipW, kClipH, {{LAYER_32BPP}});
  // Sharing the system lets the second document see the copy position. It must still not use it,
  // because it is not the owner.
  other.engine.system = d.engine.system;
  EXPECT_EQ(command::EventPaste(&other.ev), 0x9A0);
  EXPECT_EQ(other.Active()->img32.PixelGet(0, 0).a, 128);
  // The 30 x 40 image at the origin ends before (35, 45). Pasted at the box's corner it would have
  // covered that pixel, so this tells the two places apart.
  EXPECT_EQ(other.Active()->img32.PixelGet(35, 45).a, 0);

  // Undo takes the pasted layer away.
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_EQ(CountLayers(d.engine), 1);
}

TEST_F(ClipCommand, ClosingTheSourceDocumentForgetsTheCopyPosition) {
  CommandDoc keeper(kClipW, kClipH, {{LAYER_32BPP}});
  // The keeper's system outlives the source document, so copyOwner can still be read after the
  // source is gone.
  CDizovSystem* system = keeper.engine.system;
  uint64_t closed = 0;
  {
    auto source = std::make_unique<CommandDoc>(kClipW, kClipH, std::vector<LayerPlan>{{LAYER_32BPP}});
    source->engine.system = system;
    Paint(source->Active()->img32, NRECT(40, 50, 5, 5), C32(0xFF405060u));
    Paint(source->engine.CurrentSelect()->mask, NRECT(40, 50, 5, 5), TBpp8{255});
    command::EventCopy(&source->ev);
    // Saved now, as the engine is destroyed at the end of this block.
    closed = source->engine.Serial();
    EXPECT_EQ(system->copyOwner.load(), closed);
    EXPECT_NE(closed, keeper.engine.Serial());
  }
  // Closing the owner sets copyOwner to 0. A remembered serial could otherwise stay in the system
  // with no document behind it.
  EXPECT_EQ(system->copyOwner.load(), 0u);
  // A document opened afterwards, wherever it lies in memory, pastes at the origin.
  auto later = std::make_unique<CommandDoc>(kClipW, kClipH, std::vector<LayerPlan>{{LAYER_32BPP}});
  later->engine.system = system;
  EXPECT_NE(later->engine.Serial(), closed);
  ASSERT_EQ(command::EventPaste(&later->ev), 0x9A0);
  // The 5 x 5 image starts at (0, 0) and leaves its old place at (40, 50) empty.
  EXPECT_EQ(later->Active()->img32.PixelGet(0, 0), C32(0xFF405060u));
  EXPECT_EQ(later->Active()->img32.PixelGet(40, 50).a, 0);
}

// Above a vector layer the pasted image becomes an image object of that layer, at the copy
// position, one undo step that takes it away again.
TEST_F(ClipCommand, PasteOnAVectorLayerAddsAnImageObject) {
  CommandDoc d(kClipW, kClipH, {{LAYER_32BPP}, {LAYER_VECTOR}});
  T32 image;
  ASSERT_TRUE(image.Resize(3, 2));
  Paint(image, NRECT(0, 0, 3, 2), C32(0xFF112233u));
  ASSERT_TRUE(SetClipboard(&image));
  // Stands in for a copy made in this document. Without a matching owner the paste would ignore
  // copyX and copyY and go to the origin.
  d.engine.system->copyOwner = d.engine.Serial();
  d.engine.system->copyX = 7;
  d.engine.system->copyY = 9;
  CDizovLayer* vector = d.Active();
  ASSERT_EQ(command::EventPaste(&d.ev), 0x9A0);
  EXPECT_EQ(CountLayers(d.engine), 2) << "no layer added";
  EXPECT_EQ(d.Active(), vector);
  // Asserted because Object(0) is read next.
  ASSERT_EQ(vector->Vector().Num(), 1);
  const CDizovVector* v = vector->Vector().Object(0);
  EXPECT_EQ(v->prop.type, VECTOR_IMAGE);
  EXPECT_EQ(v->rect.x, 7);
  EXPECT_EQ(v->rect.y, 9);
  ASSERT_EQ(d.undo.count, 1);
  EXPECT_EQ(d.undo.NextUndo()->name, "Paste (32bpp)");
  // The picture shows the object at once, as the canvas, the navigator and the layer's thumbnail
  // draw it, not only once the object is next changed.
  T32 flat;
  ASSERT_TRUE(flat.Resize(kClipW, kClipH));
  CRasterizeOption option;
  option.SetBGColor(&d.engine);
  d.engine.Raster()->Rasterize(&flat, &option);
  // The object covers x 7 to 9 and y 9 to 10, so (8, 10) is inside and must have the picture's
  // exact colour.
  EXPECT_EQ(flat.PixelGet(8, 10).Value(), 0xFF112233u);
  // Looks for an exact entry in the list of calls the view has recorded, wherever in the list it
  // stands.
  const auto called = [&d](const std::string& call) {
    return std::find(d.view.calls.begin(), d.view.calls.end(), call) != d.view.calls.end();
  };
  EXPECT_TRUE(called("UpdateVectorCache 1")) << "the canvas keeps its old picture of the layer";
  EXPECT_TRUE(called("AddDirty"));
  EXPECT_TRUE(d.engine.IsEdit());
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_EQ(vector->Vector().Num(), 0);
}

TEST_F(ClipCommand, EachDepthCopiesAndPastesWithItsKind) {
  struct Case {
    TLayerType kind;
    int clipKind;
    const char* caption;
  };
  // 64 and 16 bits reduce to 32 and 8 as cut does (a lone deep layer used to copy nothing).
  const Case cases[] = {
      {LAYER_32BPP, 32, "Paste (32bpp)"}, {LAYER_8BPP, 8, "Paste (8bpp)"},
      {LAYER_1BPP, 1, "Paste (1bpp)"},    {LAYER_64BPP, 32, "Paste (32bpp)"},
      {LAYER_16BPP, 8, "Paste (8bpp)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // Empties the clipboard between cases, so an image left by the previous depth cannot pass for
    // this one.
    SetClipboardEmpty();
    CommandDoc d(kClipW, kClipH, {{c.kind}});
    CDizovLayer* l = d.Active();
    const NRECT r(130, 5, 40, 7);
    // All five images are painted and only the one of the layer's own kind should be read. Their
    // values differ, so copying from a wrong depth shows in the checks below.
    Paint(l->img64, r, TBpp64{0x1234, 0x5678, 0x9ABC, 0xFFFF});
    Paint(l->img32, r, C32(0xFF563412u));
    Paint(l->img16, r, TBpp16{0x7BFF});
    Paint(l->img8, r, TBpp8{123});
    Paint(l->img1, r, TBpp1{1});
    command::EventCopy(&d.ev);
    const CClipImage got = ClipRead();
    ASSERT_EQ(got.kind, c.clipKind);
    ASSERT_EQ(command::EventPaste(&d.ev), 0x9A0);
    EXPECT_EQ(d.undo.NextUndo()->name, c.caption);
    CDizovLayer* p = d.Active();
    ASSERT_NE(p, l);
    if (c.clipKind == 32) {
      // From 64 bits, the high byte of each channel.
      EXPECT_EQ(p->img32.PixelGet(131, 6),
                C32(c.kind == LAYER_64BPP ? 0xFF9A5612u : 0xFF563412u));
    } else if (c.clipKind == 8) {
      // The low byte is dropped without rounding: 0x7BFF becomes 0x7B, that is 123, while scaling
      // to the nearest value would give 124.
      EXPECT_EQ(p->img8.PixelGet(131, 6).v, c.kind == LAYER_8BPP ? 123 : 0x7B);
    } else {
      EXPECT_EQ(p->img1.PixelGet(131, 6).v, 1);
      // Just left of the painted box, which begins at x 130. Nothing is selected, so the copy
      // takes the whole layer and coordinates stay the same.
      EXPECT_EQ(p->img1.PixelGet(129, 6).v, 0);
    }
  }
}

TEST_F(ClipCommand, SeveralSelectedLayersCopyAsOneCanvasImage) {
  CommandDoc d(kClipW, kClipH, {{LAYER_8BPP}, {LAYER_32BPP}});
  Paint(d.L(0)->img8, NRECT(0, 0, 10, 10), TBpp8{255});
  // An 8-bit layer holds coverage only, so its colour has to be worked into the 32-bit composite.
  d.L(0)->SetColor(C32(0xFF0000FFu));
  Paint(d.L(1)->img32, NRECT(5, 5, 10, 10), C32(0xFF00FF00u));
  d.engine.SetActiveSelected({0, 1});
  // Two or more selected layers lead to the composite; with one the copy would take that layer's
  // own depth.
  ASSERT_GE(d.engine.SelectedCount(), 2);
  command::EventCopy(&d.ev);
  const CClipImage got = ClipRead();
  ASSERT_EQ(got.kind, 32);
  // Without a selection the composite has the size of the canvas, not of the painted parts.
  EXPECT_EQ(got.image32.Width(), kClipW);
  EXPECT_EQ(got.image32.Height(), kClipH);
  // Here only the lower layer is painted. At (7, 7) both are, and the upper one must win.
  EXPECT_EQ(got.image32.PixelGet(1, 1), C32(0xFF0000FFu));
  EXPECT_EQ(got.image32.PixelGet(7, 7), C32(0xFF00FF00u));
  EXPECT_EQ(got.image32.PixelGet(20, 20).a, 0);
}

// Folders, text and vector layers add what they draw; a 16-bit layer adds nothing.
TEST_F(ClipCommand, SeveralSelectedLayersIncludeFoldersTextAndObjects) {
  CommandDoc d(kClipW, kClipH,
               {{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_TEXT}, {LAYER_VECTOR}, {LAYER_16BPP}});
  Paint(d.L(0)->img32, NRECT(1, 2, 3, 3), C32(0xFF0000FFu));
  CDizovLayer* text = d.L(2);
  // Sets the text layer's picture by hand. With the offset below it covers x 50 to 53 and y 60 to
  // 62, so (53, 62) is its last pixel and (54, 62) is just outside.
  ASSERT_TRUE(text->img32.Resize(4, 3));
  Paint(text->img32, NRECT(0, 0, 4, 3), C32(0xFF00FF00u));
  text->Text().SetOffset(50, 60);
  d.engine.AddVector(d.L(3), 0)->SetRect(100, 10, 5, 4);
  Paint(d.L(4)->img16, NRECT(0, 0, kClipW, kClipH), TBpp16{0x7FFF});
  // Layer 0 is left out on purpose: its pixels can reach the clipboard only by way of folder 1,
  // its parent.
  d.engine.SetActiveSelected({1, 2, 3, 4});
  command::EventCopy(&d.ev);
  const CClipImage got = ClipRead();
  ASSERT_EQ(got.kind, 32);
  ASSERT_EQ(got.image32.Width(), kClipW);
  EXPECT_EQ(got.image32.PixelGet(2, 3), C32(0xFF0000FFu)) << "the folder's layer";
  EXPECT_EQ(got.image32.PixelGet(53, 62), C32(0xFF00FF00u)) << "the text at its offset";
  EXPECT_EQ(got.image32.PixelGet(54, 62).a, 0);
  EXPECT_EQ(got.image32.PixelGet(102, 12), C32(0xFF000000u)) << "the object";
  EXPECT_EQ(got.image32.PixelGet(200, 150).a, 0) << "nothing from the 16-bit layer";

  // Through the selection's box: the folder and the text still in the composite.
  Paint(d.engine.CurrentSelect()->mask, NRECT(0, 0, 60, 70), TBpp8{255});
  command::EventCopy(&d.ev);
  const CClipImage part = ClipRead();
  ASSERT_EQ(part.image32.Width(), 60);
  EXPECT_EQ(part.image32.PixelGet(2, 3), C32(0xFF0000FFu));
  EXPECT_EQ(part.image32.PixelGet(50, 60), C32(0xFF00FF00u));
}

// A text layer alone goes whole, its selection ignored; a folder alone is drawn, through the box.
TEST_F(ClipCommand, ATextLayerOrAFolderAloneCopiesWhatItDraws) {
  CommandDoc d(kClipW, kClipH, {{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_TEXT}});
  Paint(d.L(0)->img32, NRECT(20, 30, 10, 10), C32(0xFF0000FFu));
  CDizovLayer* text = d.L(2);
  ASSERT_TRUE(text->img32.Resize(4, 3));
  Paint(text->img32, NRECT(0, 0, 4, 3), C32(0x8000FF00u));
  text->Text().SetOffset(50, 60);
  // Overlaps the painted layer in x 25 to 29 and y 35 to 39 only, and does not touch the text at
  // all, so a text copy that obeyed it could not give the picture.
  Paint(d.engine.CurrentSelect()->mask, NRECT(25, 35, 10, 10), TBpp8{255});

  d.engine.SetActive(2);
  command::EventCopy(&d.ev);
  const CClipImage got = ClipRead();
  ASSERT_EQ(got.kind, 32);
  EXPECT_EQ(got.image32.Width(), 4);
  EXPECT_EQ(got.image32.Height(), 3);
  EXPECT_EQ(got.image32.PixelGet(3, 2), C32(0x8000FF00u));
  // The text goes without its position: the selection begins at x 25, but the copy position stays
  // 0.
  EXPECT_EQ(d.engine.system->copyX.load(), 0);

  d.engine.SetActive(1);
  command::EventCopy(&d.ev);
  const CClipImage folder = ClipRead();
  ASSERT_EQ(folder.kind, 32);
  ASSERT_EQ(folder.image32.Width(), 10);
  EXPECT_EQ(folder.image32.PixelGet(0, 0), C32(0xFF0000FFu));
  // (5, 5) of the clip is canvas (30, 40), inside the selection but one pixel past the painted
  // layer.
  EXPECT_EQ(folder.image32.PixelGet(5, 5).a, 0);
  EXPECT_EQ(d.engine.system->copyX.load(), 25);
  EXPECT_EQ(d.engine.system->copyY.load(), 35);
}

TEST_F(ClipCommand, CutRemovesThroughTheSelectionAsOneUndoStep) {
  for (const TLayerType kind : {LAYER_64BPP, LAYER_32BPP, LAYER_8BPP, LAYER_1BPP}) {
    SCOPED_TRACE(int(kind));
    CommandDoc d(kClipW, kClipH, {{kind}});
    CDizovLayer* l = d.Active();
    const NRECT all(0, 0, kClipW, kClipH);
    // Paints the images of all four depths and copies them, so the comparison after undo also
    // notices a cut that touched a depth the layer does not use.
    Paint(l->img64, all, TBpp64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    Paint(l->img32, all, C32(0xFFFFFFFFu));
    Paint(l->img8, all, TBpp8{200});
    Paint(l->img1, all, TBpp1{1});
    const T64 b64(&l->img64);
    const T32 b32(&l->img32);
    const T8 b8(&l->img8);
    const T1 b1(&l->img1);
    T8& sel = d.engine.CurrentSelect()->mask;
    Paint(sel, NRECT(140, 50, 20, 10), TBpp8{255});
    // One half-selected corner pixel, to show how a partial selection divides between what is
    // taken and what stays.
    Paint(sel, NRECT(140, 50, 1, 1), TBpp8{128});

    EXPECT_EQ(command::EventCut(&d.ev), 0x121);
    ASSERT_EQ(d.undo.count, 1);
    EXPECT_EQ(d.undo.NextUndo()->name, "Cut");
    EXPECT_EQ(d.engine.system->copyX.load(), 140);
    EXPECT_EQ(d.engine.system->copyY.load(), 50);
    const CClipImage got = ClipRead();
    EXPECT_EQ(got.kind, kind == LAYER_8BPP ? 8 : kind == LAYER_1BPP ? 1 : 32);
    if (kind == LAYER_32BPP) {
      // The two parts add up: a selection of 128 takes alpha 128 and leaves 255 - 128 = 127.
      EXPECT_EQ(l->img32.PixelGet(140, 50).a, 127);
      EXPECT_EQ(got.image32.PixelGet(0, 0).a, 128);
      EXPECT_EQ(l->img32.PixelGet(141, 50).a, 0);
      // x 160 is the first column past the selection, which ends at 159.
      EXPECT_EQ(l->img32.PixelGet(160, 50).a, 255);
    } else if (kind == LAYER_8BPP) {
      // The selection value is subtracted from the coverage, leaving 72; a full 255 takes the 200
      // down to 0 and not below.
      EXPECT_EQ(l->img8.PixelGet(140, 50).v, 200 - 128);
      EXPECT_EQ(l->img8.PixelGet(141, 50).v, 0);
      EXPECT_EQ(got.image8.PixelGet(1, 0).v, 200);
    } else if (kind == LAYER_1BPP) {
      // One bit cannot be half removed: a selection of 128 clears it entirely.
      EXPECT_EQ(l->img1.PixelGet(140, 50).v, 0);
      EXPECT_EQ(l->img1.PixelGet(139, 50).v, 1);
    } else {
      EXPECT_EQ(got.image32.PixelGet(1, 0), C32(0xFFFFFFFFu)) << "the high byte of each channel";
      EXPECT_EQ(l->img64.PixelGet(141, 50).a, 0);
    }
    int undoKind = 0;
    CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &undoKind);
    // All four copies must match, the half-selected pixel included, which undo can only restore
    // from saved pixels.
    EXPECT_TRUE(Same(b64, l->img64) && Same(b32, l->img32) && Same(b8, l->img8) && Same(b1, l->img1));
  }
}

// Select all leaves the mask as flat cells of 255 with no pixels stored: the cut takes the whole
// picture and leaves the layer empty.
TEST_F(ClipCommand, CutThroughTheWholeSelectionTakesEverything) {
  for (const TLayerType kind : {LAYER_32BPP, LAYER_8BPP}) {
    SCOPED_TRACE(int(kind));
    CommandDoc d(kClipW, kClipH, {{kind}});
    CDizovLayer* l = d.Active();
    Paint(l->img32, NRECT(3, 4, 200, 100), C32(0xFF112233u));
    Paint(l->img8, NRECT(3, 4, 200, 100), TBpp8{90});
    T8& sel = d.engine.CurrentSelect()->mask;
    for (int r = 0; r < sel.Rows(); ++r) {
      // Sets the colour of whole cells instead of writing pixels. A cut that looked only at cells
      // with stored pixels would find nothing selected.
      for (int c = 0; c < sel.Columns(); ++c) sel.SetTileColor(c, r, TBpp8{255});
    }
    // The mask must still report the canvas width, and its last pixel must count as selected.
    ASSERT_EQ(sel.Width(), kClipW);
    ASSERT_EQ(sel.PixelGet(kClipW - 1, kClipH - 1).v, 255);
    EXPECT_EQ(command::EventCut(&d.ev), 0x121);
    ASSERT_EQ(d.undo.count, 1);
    const CClipImage got = ClipRead();
    if (kind == LAYER_32BPP) {
      // A coloured box of width 0 means that no painted pixel is left.
      EXPECT_EQ(l->img32.ColoredRectDetail().width, 0);
      EXPECT_EQ(got.image32.PixelGet(3, 4), C32(0xFF112233u));
    } else {
      EXPECT_EQ(l->img8.ColoredRectDetail().width, 0);
      EXPECT_EQ(got.image8.PixelGet(3, 4).v, 90);
    }
  }
}

TEST_F(ClipCommand, CutWithoutSelectionNeedsTheWholeLayerFlag) {
  CommandDoc d(kClipW, kClipH, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  Paint(l->img32, NRECT(3, 4, 200, 100), C32(0x80112233u));
  const T32 before(&l->img32);
  // Without a selection and without the flag the cut is refused: no step, no change and no image
  // on the clipboard, which SetUp had left empty.
  EXPECT_EQ(command::EventCut(&d.ev), 0);
  EXPECT_EQ(d.undo.count, 0);
  EXPECT_FALSE(ClipboardIsImage());
  EXPECT_TRUE(Same(before, l->img32));

  // The second argument allows the whole layer to be cut when nothing is selected. Partial alpha
  // goes to the clipboard unchanged.
  EXPECT_EQ(command::EventCut(&d.ev, true), 0x121);
  ASSERT_EQ(d.undo.count, 1);
  EXPECT_EQ(l->img32.ColoredRectDetail().width, 0);
  EXPECT_EQ(ClipRead().image32.PixelGet(3, 4), C32(0x80112233u));
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_TRUE(Same(before, d.Active()->img32)) << "the undo step restores the layer whole";
}

TEST_F(ClipCommand, CutWhileTheMaskIsEditedCutsTheMask) {
  CommandDoc d(kClipW, kClipH, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  Paint(l->img32, NRECT(0, 0, kClipW, kClipH), C32(0xFFFFFFFFu));
  ASSERT_NE(l->CreateMask(), nullptr);
  // With the mask as edit target the cut has to read and change the mask, not the 32-bit pixels.
  ASSERT_TRUE(l->OpMask());
  T16& mask = l->Mask()->image;
  Paint(mask, NRECT(0, 0, kClipW, kClipH), TBpp16{65535});
  const T16 maskBefore(&mask);
  const T32 pixels(&l->img32);
  Paint(d.engine.CurrentSelect()->mask, NRECT(20, 20, 10, 10), TBpp8{255});

  EXPECT_EQ(command::EventCut(&d.ev), 0x121);
  EXPECT_TRUE(Same(pixels, l->img32)) << "the pixels stay";
  EXPECT_EQ(mask.PixelGet(25, 25).v, 0);
  // Right of the selection, which ends at x 29, the mask keeps its full value.
  EXPECT_EQ(mask.PixelGet(35, 25).v, 65535);
  // The 16-bit mask reaches the clipboard as an 8-bit image.
  EXPECT_EQ(ClipRead().kind, 8);
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_TRUE(Same(maskBefore, d.Active()->Mask()->image));
}

// Answers the opacity question as a test sets it, and counts the questions.
int gClipAnswer = NDialog::RESULT_NO;
int gClipAsked = 0;
// Takes the place of the system's message box and reaches the test through the two globals. It
// checks the text and the buttons whenever it is called, so a different question fails too.
int ClipAnswerBox(void*, const std::wstring&, const std::wstring& text, NDialog::Type,
                  NDialog::Button button) {
  ++gClipAsked;
  EXPECT_EQ(text, L"Keep the opacity?");
  EXPECT_EQ(button, NDialog::BUTTON_YES_NO);
  return gClipAnswer;
}

TEST_F(ClipCommand, OtherProgramsImagesAskWhetherToKeepTheOpacity) {
  struct Case {
    int bits;
    uint8_t alpha;
    int answer;
    uint8_t pasted;
    int asked;
  };
  // Only Yes on a 32-bit image keeps the stored alpha; No and Cancel both make the pixel opaque.
  // The question also comes up for 24 bits, but there is no alpha to keep there, so either answer
  // gives 255.
  const Case cases[] = {
      {32, 0, NDialog::RESULT_NO, 255, 1},   {32, 0, NDialog::RESULT_YES, 0, 1},
      {32, 90, NDialog::RESULT_YES, 90, 1},  {24, 0, NDialog::RESULT_YES, 255, 1},
      {24, 0, NDialog::RESULT_NO, 255, 1},   {32, 90, NDialog::RESULT_CANCEL, 255, 1},
  };
  // The hooks are global, so the whole set is saved, only messageBox is replaced in a copy, and
  // the set is put back near the end.
  const TSysHooks saved = GetSysHooks();
  TSysHooks hooks = saved;
  hooks.messageBox = ClipAnswerBox;
  SetSysHooks(hooks);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, answer " << c.answer);
    // A 1 x 1 bitmap as another program writes it: no own block beside it.
    std::vector<uint8_t> dib(40 + 4, 0);
    // Fills a BITMAPINFOHEADER byte by byte: size 40, width 1, height 1, one plane, then the bits
    // per pixel. The values are small, so the low byte of each little-endian field is enough. The
    // pixel follows as blue, green, red and a fourth byte, which is alpha at 32 bits and row
    // padding at 24.
    dib[0] = 40;
    dib[4] = 1;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = uint8_t(c.bits);
    dib[40] = 1, dib[41] = 2, dib[42] = 3, dib[43] = c.alpha;
    TClipContents contents;
    // The DIB is the only block present, and that is how paste can tell the image did not come
    // from its own copy.
    contents.block[CLIP_DIB] = dib;
    ASSERT_TRUE(ClipboardBackend().Replace(contents));
    gClipAnswer = c.answer;
    // Reset for each case, so the count is that of a single paste.
    gClipAsked = 0;
    CommandDoc d(kClipW, kClipH, {{LAYER_32BPP}});
    ASSERT_EQ(command::EventPaste(&d.ev), 0x9A0);
    EXPECT_EQ(gClipAsked, c.asked);
    // The new layer takes the image through the normal blend: a pixel kept fully transparent
    // keeps no colour.
    EXPECT_EQ(d.Active()->img32.PixelGet(0, 0), (c.pasted == 0 ? TBpp32{} : TBpp32{1, 2, 3, c.pasted}));
  }
  // Our own image is pasted as it is, without a question.
  CommandDoc own(kClipW, kClipH, {{LAYER_32BPP}});
  // An alpha of 0x40 would have to raise the question if the image were taken for another
  // program's, and must come back exactly.
  Paint(own.Active()->img32, NRECT(0, 0, 1, 1), C32(0x40010203u));
  command::EventCopy(&own.ev);
  gClipAsked = 0;
  ASSERT_EQ(command::EventPaste(&own.ev), 0x9A0);
  EXPECT_EQ(gClipAsked, 0);
  EXPECT_EQ(own.Active()->img32.PixelGet(0, 0), C32(0x40010203u));
  SetSysHooks(saved);
  // Nothing on the clipboard: nothing pasted.
  SetClipboardEmpty();
  // An empty clipboard makes paste return 0 in place of 0x9A0.
  EXPECT_EQ(command::EventPaste(&own.ev), 0);
}

}  // namespace
}  // namespace kelm
