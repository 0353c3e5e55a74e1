/*
 * Checks that single layers and masks become container records which decode to the same pixels.
 * Each test that writes opens a packer in its own temporary folder, passes it to SaveLayerBinary
 * or SaveMaskBinary, and must call Save before GetEntry can read the file. A true result means
 * only that nothing failed, not that a record was written, so the tests look into the container as
 * well. The binType selects the stream format and with it the decoder: 2 pairs with
 * ExtractPackedTile2_Old, 1 with ExtractPackedTile_Old.
 */
#include <gtest/gtest.h>

#include "dizov/file/vli_file.h"
#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_tile_stream.h"
#include "layer_doc.h"
#include "tile_fixture.h"
#include "tile_stream_util.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLI;
using kelm::CDizovLayer;

TEST(VliSaveInfo, DefaultsAndInit) {
  kelm::CVLISaveInfo info(false, nullptr);
  EXPECT_FALSE(info.zlib);
  info.error = 500;
  info.writeBinaries = false;
  info.editedOnly = true;
  kelm::CPackerEncode packer;
  // The packer is a local of the test, so Init may only drop the pointer and must not delete what
  // it points to.
  info.packer = &packer;
  info.Init();
  // True although the constructor was given false: Init restores fixed defaults, not the
  // constructor's arguments.
  EXPECT_TRUE(info.zlib);
  EXPECT_TRUE(info.writeBinaries);
  EXPECT_FALSE(info.editedOnly);
  EXPECT_EQ(info.error, 0);
  EXPECT_EQ(info.packer, nullptr);
  EXPECT_EQ(info.callback, nullptr);
}

// Which kinds get a record for which binType, and the record reads back into the kind's image.
TEST(VliLayerBinary, RecordsPerKindAndBinType) {
  LayerDoc doc;
  struct Row {
    kelm::TLayerType kind;
    int binType;
    bool entry;
    uint32_t storage;
  };
  // Format 2 is stored raw, format 1 goes through the container's zlib. Text layers store their
  // 32-bit image in format 2 only. Where no entry is expected the storage value is a filler that
  // is not compared.
  const Row rows[] = {
      {kelm::LAYER_64BPP, 2, true, kelm::kPackerRaw}, {kelm::LAYER_64BPP, 1, true, kelm::kPackerZlib},
      {kelm::LAYER_32BPP, 2, true, kelm::kPackerRaw}, {kelm::LAYER_32BPP, 1, true, kelm::kPackerZlib},
      {kelm::LAYER_8BPP, 2, true, kelm::kPackerRaw},  {kelm::LAYER_8BPP, 1, true, kelm::kPackerZlib},
      {kelm::LAYER_1BPP, 2, true, kelm::kPackerRaw},  {kelm::LAYER_1BPP, 1, true, kelm::kPackerZlib},
      {kelm::LAYER_TEXT, 2, true, kelm::kPackerRaw},  {kelm::LAYER_TEXT, 1, false, 0},
      {kelm::LAYER_16BPP, 2, false, 0},              {kelm::LAYER_FOLDER, 2, false, 0},
      {kelm::LAYER_32BPP, 3, false, 0},
  };
  for (const Row& r : rows) {
    TempFolder dir("layer_binary");
    CDizovLayer layer;
    layer.Initialize(r.kind, 300, 200, &doc.core);
    // Each image gets its own seed, so a record taken from the wrong one would not match.
    PaintLike(layer.img64, 1);
    PaintLike(layer.img32, 2);
    PaintLike(layer.img8, 3);
    PaintLike(layer.img1, 4);
    PaintLike(layer.img16, 5);
    kelm::CPackerEncode packer;
    ASSERT_TRUE(packer.Open(dir.Wide("b.vlibin")));
    // True is expected in every row, also for kinds and formats that write nothing.
    EXPECT_TRUE(CDizovFileVLI::SaveLayerBinary(packer, r.binType, "layer0img", layer, kelm::CVLISaveInfo()));
    ASSERT_TRUE(packer.Save());
    const ReadEntry e = GetEntry(dir.Wide("b.vlibin"), "layer0img");
    EXPECT_EQ(e.found, r.entry) << r.kind << " binType " << r.binType;
    // Without this a missing record, already reported above, would be decoded as well.
    if (!e.found || !r.entry) continue;
    EXPECT_EQ(e.header.storage, r.storage);
    auto check = [&](auto& source) {
      std::remove_reference_t<decltype(source)> back;
      // The decoder gets an image that already has the source's size.
      ASSERT_TRUE(back.Resize(source.Width(), source.Height()));
      const bool ok = r.binType == 2 ? kelm::ExtractPackedTile2_Old(back, e.bytes.data(), int(e.bytes.size()))
                                     : kelm::ExtractPackedTile_Old(back, e.bytes.data(), int(e.bytes.size()));
      EXPECT_TRUE(ok);
      EXPECT_TRUE(SamePixels(source, back)) << r.kind;
    };
    switch (r.kind) {
      case kelm::LAYER_64BPP: check(layer.img64); break;
      case kelm::LAYER_8BPP: check(layer.img8); break;
      case kelm::LAYER_1BPP: check(layer.img1); break;
      default: check(layer.img32); break;
    }
  }
}

TEST(VliLayerBinary, OptionsThatAskForNothingWriteNothing) {
  LayerDoc doc;
  TempFolder dir("layer_binary_opts");
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  layer.CreateMask();
  PaintLike(layer.img32, 1);
  // Comes after the mask and the painting, so the layer counts as unchanged when the saves run.
  layer.SetEdited(false);  // neither edited nor new
  kelm::CVLISaveInfo editedOnly;
  editedOnly.editedOnly = true;
  kelm::CVLISaveInfo noBinaries;
  noBinaries.writeBinaries = false;
  kelm::CPackerEncode packer;
  ASSERT_TRUE(packer.Open(dir.Wide("b.vlibin")));
  for (const kelm::CVLISaveInfo* info : {&editedOnly, &noBinaries}) {
    EXPECT_TRUE(CDizovFileVLI::SaveLayerBinary(packer, 2, "layer0img", layer, *info));
    EXPECT_TRUE(CDizovFileVLI::SaveMaskBinary(packer, 2, "layer0mask", layer, *info));
  }
  // The mask has only tile streams; a name the container cannot hold fails the record.
  EXPECT_TRUE(CDizovFileVLI::SaveMaskBinary(packer, 1, "layer0mask", layer, kelm::CVLISaveInfo()));
  // Same layer and options as before; the edit alone makes the record appear.
  layer.Edit();
  EXPECT_TRUE(CDizovFileVLI::SaveLayerBinary(packer, 2, "edited", layer, editedOnly));
  EXPECT_FALSE(CDizovFileVLI::SaveLayerBinary(packer, 2, std::string(64, 'n'), layer, kelm::CVLISaveInfo()));
  // The refused name has not spoiled the container: it still finishes and holds the edited record.
  ASSERT_TRUE(packer.Save());
  EXPECT_FALSE(GetEntry(dir.Wide("b.vlibin"), "layer0img").found);
  EXPECT_FALSE(GetEntry(dir.Wide("b.vlibin"), "layer0mask").found);
  EXPECT_TRUE(GetEntry(dir.Wide("b.vlibin"), "edited").found);
}

TEST(VliLayerBinary, MaskIsATileStreamOfSixteenBits) {
  LayerDoc doc;
  TempFolder dir("layer_binary_mask");
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_8BPP, 300, 200, &doc.core);
  // This packer was never opened, so the call has to return before writing to it.
  EXPECT_TRUE(CDizovFileVLI::SaveMaskBinary(*std::make_unique<kelm::CPackerEncode>(), 2, "m", layer,
                                            kelm::CVLISaveInfo()));  // no mask: nothing, true
  kelm::CDizovLayerMask* mask = layer.CreateMask();
  PaintLike(mask->image, 9);
  kelm::CPackerEncode packer;
  ASSERT_TRUE(packer.Open(dir.Wide("b.vlibin")));
  kelm::CVLISaveInfo snappy(false, nullptr);
  ASSERT_TRUE(CDizovFileVLI::SaveMaskBinary(packer, 2, "layer0mask", layer, snappy));
  ASSERT_TRUE(packer.Save());
  const ReadEntry e = GetEntry(dir.Wide("b.vlibin"), "layer0mask");
  ASSERT_TRUE(e.found);
  // Raw concerns the container only; the tiles inside the stream carry their own compression, told
  // by the field at byte 16.
  EXPECT_EQ(e.header.storage, kelm::kPackerRaw);
  EXPECT_EQ(GetLe32(e.bytes.data() + 16), 1u);  // snappy records
  Tile16 back;
  ASSERT_TRUE(back.Resize(mask->image.Width(), mask->image.Height()));
  ASSERT_TRUE(kelm::ExtractPackedTile2_Old(back, e.bytes.data(), int(e.bytes.size())));
  EXPECT_TRUE(SamePixels(mask->image, back));
}

}  // namespace
