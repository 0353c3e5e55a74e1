/*
 * Tests the CDizovFileVLI functions that turn the parts of a layer and the comic guide into XML
 * elements and back. The round-trip tests follow one path: build a layer in memory, save it into a
 * TiXmlElement with image data going to a packer file, check the exact attribute names, then open
 * the same element into a new layer and compare. Other tests feed hand-written XML to the readers
 * through tables of rows, pinning defaults, limits and how much survives a malformed value. The
 * packer must be saved before its file is read back. The fixture supplies the shared document core
 * and the temporary folder.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "dizov/file/vli_file.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/comic_guide.h"
#include "layer_doc.h"
#include "tests/support/fresh_pattern.h"
#include "tests/support/requires.h"
#include "tile_fixture.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLI;
using kelm::CDizovLayer;

std::string Attr(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v != nullptr ? v : "<absent>";
}

// The attribute names of an element, in order.
std::vector<std::string> Names(const TiXmlElement* e) {
  std::vector<std::string> out;
  for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) out.push_back(a->Name());
  return out;
}

// Returns a copy of the root element, because the document that owns the parsed nodes dies at the
// end of the function. TinyXML's copy clones the attributes and children too, so the result stands
// alone. The text must hold a root element: EXPECT_NE only records a failure and the dereference
// follows regardless.
TiXmlElement LayerElementsParse(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  EXPECT_NE(doc.RootElement(), nullptr) << xml;
  return *doc.RootElement();
}

// Googletest builds a new fixture for each test, so tests share neither the document nor the
// folder object. Layers are initialised with the address of doc.core, and the packer files and the
// XML file are created under dir.
class VliElements : public ::testing::Test {
 protected:
  VliElements() : dir("vli_elements") {}
  LayerDoc doc;
  TempFolder dir;
};

// A frame, a bitmap and a frame: the bitmap's pixels under base + 1, its position truncated.
TEST_F(VliElements, MaterialsRoundTrip) {
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  kelm::CDizovLayerOverlayProp rect;
  rect.SetFrameRect(1.5, 2.25, 80, 90.125, 3);
  rect.color = kelm::TBpp32{10, 20, 30, 255};
  layer.Overlay().AddFrame(rect, true, false);
  Tile32 picture;
  ASSERT_TRUE(picture.Resize(150, 70));
  PaintLike(picture, 3);
  kelm::CDizovLayerOverlayProp place;
  // The position has fractions on purpose. Saving cuts them toward zero, so 12.7 becomes 12 and
  // -3.2 becomes -3; rounding down would give -4. The scale and rotation keep their fractions.
  place.SetImg(12.7, -3.2, 0.5, 2, 0.25);
  layer.Overlay().AddImg(picture, place, false);
  kelm::CDizovLayerOverlayProp poly;
  poly.SetFramePoly({{0, 0}, {10.5, 0}, {5, 7}}, 2);
  poly.color = kelm::TBpp32{200, 100, 50, 255};
  layer.Overlay().AddFrame(poly, false, false);

  // The element stays in memory and serves both the save and the two opens below; only the pixels
  // travel through a file.
  TiXmlElement element("Layer");
  kelm::CPackerEncode packer;
  ASSERT_TRUE(packer.Open(dir.Wide("b")));
  CDizovFileVLI::SaveLayerOverlay(layer, element, packer, "layer0overlay");
  // Save comes before both GetEntry and the reader, which look at the file by its path.
  ASSERT_TRUE(packer.Save());

  const TiXmlElement* m = element.FirstChildElement("Material");
  ASSERT_NE(m, nullptr);
  // The vectors are compared whole, so an added, missing or reordered attribute fails the test. No
  // alpha is written for a frame, yet its colour reads back with alpha 255.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"type", "x0", "y0", "x1", "y1", "fw", "red", "green", "blue"}));
  EXPECT_EQ(Attr(m, "y1"), "90.125");
  // TBpp32 lists blue first: the colour {10, 20, 30, 255} has its red in the third place, hence
  // "30".
  EXPECT_EQ(Attr(m, "red"), "30");
  m = m->NextSiblingElement("Material");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"type", "width", "height", "bpp", "x", "y", "mulx", "muly", "rot", "bin"}));
  EXPECT_EQ(Attr(m, "x"), "12");
  EXPECT_EQ(Attr(m, "y"), "-3");
  EXPECT_EQ(Attr(m, "bin"), "layer0overlay1");
  m = m->NextSiblingElement("Material");
  EXPECT_EQ(Names(m), (std::vector<std::string>{"type", "num", "x0", "y0", "x1", "y1", "x2", "y2", "fw", "red", "green", "blue"}));
  EXPECT_EQ(Attr(m, "x1"), "10.5");
  // The number after the base name is the material's index among all materials, not among bitmaps.
  // The frame at index 0 therefore uses up a number without having an entry, and the only bitmap
  // gets 1.
  EXPECT_FALSE(GetEntry(dir.Wide("b"), "layer0overlay0").found);
  EXPECT_TRUE(GetEntry(dir.Wide("b"), "layer0overlay1").found);

  CDizovLayer back;
  back.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  kelm::CPackerDecode reader;
  ASSERT_TRUE(reader.Open(dir.Wide("b")));
  ASSERT_TRUE(CDizovFileVLI::OpenLayerOverlay(back, &element, &reader, "layer0overlay"));
  ASSERT_EQ(back.Overlay().Count(), 3);
  const auto* r0 = back.Overlay().Material(0);
  EXPECT_EQ(r0->type, kelm::CDizovLayerOverlayData::TYPE_FRAME_RECT);
  // Exact comparison of doubles works here because 90.125 is a binary fraction and short enough to
  // be written in full.
  EXPECT_EQ(r0->y1, 90.125);
  EXPECT_EQ(r0->fw, 3);
  EXPECT_EQ(r0->color, (kelm::TBpp32{10, 20, 30, 255}));
  const auto* r1 = back.Overlay().Material(1);
  EXPECT_EQ(r1->type, kelm::CDizovLayerOverlayData::TYPE_IMAGE);
  EXPECT_EQ(r1->x, 12);
  EXPECT_EQ(r1->y, -3);
  EXPECT_EQ(r1->muly, 2);
  EXPECT_EQ(r1->rot, 0.25);
  EXPECT_TRUE(SamePixels(layer.Overlay().Material(1)->image, r1->image));
  const auto* r2 = back.Overlay().Material(2);
  ASSERT_EQ(r2->points.size(), 3u);
  EXPECT_EQ(r2->points[1].x, 10.5);
  EXPECT_EQ(r2->points[2].y, 7);
  EXPECT_EQ(r2->color, (kelm::TBpp32{200, 100, 50, 255}));

  // Without a reader the bitmap comes with its size and no pixels.
  CDizovLayer bare;
  bare.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  // A null reader is accepted and does not count as a failure: all three materials arrive, and
  // only the pixel data is left out.
  ASSERT_TRUE(CDizovFileVLI::OpenLayerOverlay(bare, &element, nullptr, "layer0overlay"));
  ASSERT_EQ(bare.Overlay().Count(), 3);
  EXPECT_EQ(bare.Overlay().Material(1)->image.Width(), 150);
  EXPECT_EQ(bare.Overlay().Material(1)->image.PixelGet(0, 0), kelm::TBpp32{});
}

// A bitmap whose pixels the file does not hold (no entry, or a size a material cannot have, which
// leaves it the smallest image there is) is transparent, whatever fresh image memory held.
TEST_F(VliElements, BitmapWithoutPixelsIsTransparent) {
  // width is what the image must measure after opening, not what the XML states: 99999999 and 0
  // both end as 1.
  struct Row {
    const char* xml;
    int width;
  };
  const Row rows[] = {
      {"<Layer><Material type='bitmap' width='20' height='9' x='0' y='0' mulx='1' muly='1' rot='0'/></Layer>", 20},
      {"<Layer><Material type='bitmap' width='99999999' height='1' x='0' y='0' mulx='1' muly='1' rot='0'/></Layer>", 1},
      {"<Layer><Material type='bitmap' width='0' height='0' x='0' y='0' mulx='1' muly='1' rot='0'/></Layer>", 1},
  };
  for (const Row& r : rows) {
    // The layer is built inside the lambda so that its image is allocated anew on each run, under
    // the memory pattern of that run.
    const std::vector<uint64_t> pixels = kelm::fresh_pattern::SameUnderEveryPattern(
        [&] {
          CDizovLayer layer;
          layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
          const TiXmlElement e = LayerElementsParse(r.xml);
          EXPECT_TRUE(CDizovFileVLI::OpenLayerOverlay(layer, &e, nullptr, "o")) << r.xml;
          EXPECT_EQ(layer.Overlay().Count(), 1) << r.xml;
          // An ASSERT macro cannot be used in a lambda that returns a value, since it expands to a
          // plain return. The empty vector takes its place: the check after the call sees it and
          // ends the test.
          if (layer.Overlay().Count() != 1) return std::vector<uint64_t>{};
          EXPECT_EQ(layer.Overlay().Material(0)->image.Width(), r.width) << r.xml;
          return kelm::fresh_pattern::Pixels(layer.Overlay().Material(0)->image);
        },
        r.xml);
    ASSERT_FALSE(pixels.empty()) << r.xml;
    // Every value must be zero. std::count returns a signed difference, so the unsigned size is
    // cast to match it.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), std::ptrdiff_t(pixels.size())) << r.xml;
  }
}

// ok and count are checked separately because the reader can succeed without adding a material,
// and can fail after adding some. Each row opens without a reader, so only the XML decides the
// result.
TEST_F(VliElements, MaterialReaderRowsAndDefaults) {
  struct Row {
    const char* xml;
    bool ok;
    int count;
    int points;  // of the last material, -1 when not a polygon
  };
  // Two kinds of bad input are told apart. An unknown type such as 'circle' or a polygon without
  // points is passed over and the open still succeeds. A malformed number, such as '1,5', 'nan' or
  // a fractional fw, makes it fail and ends the reading: in the last row the first frame stays,
  // while the bitmap and the frame after it are not added.
  const Row rows[] = {
      {"<Layer><Material type='framePoly' num='3' x0='0' y0='0' x1='5' y1='0' x2='2' y2='4'/></Layer>", true, 1, 3},
      {"<Layer><Material type='framePoly' num='0'/></Layer>", true, 0, -1},
      {"<Layer><Material type='framePoly'/></Layer>", true, 0, -1},
      // A count that lies stops at the first missing point.
      {"<Layer><Material type='framePoly' num='2000000000' x0='1' y0='1' x1='2' y1='2'/></Layer>", true, 1, 2},
      {"<Layer><Material type='frameRect'/><Material type='circle'/></Layer>", true, 1, -1},
      {"<Layer><Material type='frameRect' fw='4.5'/></Layer>", false, 0, -1},
      {"<Layer><Material type='frameRect' x0='1,5'/></Layer>", false, 0, -1},
      {"<Layer><Material type='framePoly' num='2' x0='1' y0='x'/></Layer>", false, 0, -1},
      {"<Layer><Material type='bitmap' width='99999999' height='1'/></Layer>", true, 1, -1},
      {"<Layer><Material type='frameRect'/><Material type='bitmap' x='nan'/><Material type='frameRect'/></Layer>", false, 1, -1},
  };
  for (const Row& r : rows) {
    CDizovLayer layer;
    layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
    const TiXmlElement e = LayerElementsParse(r.xml);
    EXPECT_EQ(CDizovFileVLI::OpenLayerOverlay(layer, &e, nullptr, "o"), r.ok) << r.xml;
    // This has to be an ASSERT, because the polygon check below indexes the last material with
    // count - 1.
    ASSERT_EQ(layer.Overlay().Count(), r.count) << r.xml;
    if (r.points >= 0) {
      EXPECT_EQ(int(layer.Overlay().Material(r.count - 1)->points.size()), r.points) << r.xml;
    }
  }
  // Defaults of a rectangle frame.
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  const TiXmlElement e = LayerElementsParse("<Layer><Material type='frameRect'/></Layer>");
  ASSERT_TRUE(CDizovFileVLI::OpenLayerOverlay(layer, &e, nullptr, "o"));
  const auto* m = layer.Overlay().Material(0);
  // Attributes that are absent give a rectangle reaching to 100, 100 with a frame width of 4 in
  // opaque black.
  EXPECT_EQ(m->x1, 100.0);
  EXPECT_EQ(m->y1, 100.0);
  EXPECT_EQ(m->fw, 4);
  EXPECT_EQ(m->color, (kelm::TBpp32{0, 0, 0, 255}));
}

// Offsets of 0, a linked mask and an enabled mask are the defaults, and each is left out on its
// own. The third row shows this: ofsx is 0 and the link is on, so just ofsy and enabled appear
// between the size and the bin attributes.
TEST_F(VliElements, MaskAttributesWrittenOnlyWhenNotDefault) {
  struct Row {
    int ofsx, ofsy;
    bool linked, enabled;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {0, 0, true, true, {"width", "height", "binType", "bin"}},
      {5, -7, false, false, {"width", "height", "ofsx", "ofsy", "link", "enabled", "binType", "bin"}},
      {0, 3, true, false, {"width", "height", "ofsy", "enabled", "binType", "bin"}},
  };
  for (const Row& r : rows) {
    CDizovLayer layer;
    layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
    kelm::CDizovLayerMask* mask = layer.CreateMask();
    PaintLike(mask->image, 4);
    mask->SetOffset(r.ofsx, r.ofsy);
    mask->SetEnabled(r.enabled);
    // The link flag is kept in the layer's properties, not in the mask, so it is set and compared
    // through Prop().
    layer.Prop().maskLinked = r.linked;
    TiXmlElement element("Layer");
    kelm::CPackerEncode packer;
    ASSERT_TRUE(packer.Open(dir.Wide("m")));
    CDizovFileVLI::SaveLayerMask(layer, element, packer, "layer0mask", kelm::CVLISaveInfo());
    ASSERT_TRUE(packer.Save());
    const TiXmlElement* m = element.FirstChildElement("LayerMask");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Names(m), r.names);
    EXPECT_EQ(Attr(m, "binType"), "2");

    CDizovLayer back;
    back.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
    kelm::CPackerDecode reader;
    ASSERT_TRUE(reader.Open(dir.Wide("m")));
    // The name passed here matches no entry. The pixels still come back because the element's own
    // bin attribute says where they are.
    ASSERT_TRUE(CDizovFileVLI::OpenLayerMask(back, &element, &reader, "unused"));
    ASSERT_NE(back.Mask(), nullptr);
    EXPECT_TRUE(SamePixels(mask->image, back.Mask()->image));
    EXPECT_EQ(back.Mask()->OfsX(), r.ofsx);
    EXPECT_EQ(back.Mask()->OfsY(), r.ofsy);
    EXPECT_EQ(back.Mask()->Enabled(), r.enabled);
    EXPECT_EQ(back.Prop().maskLinked, r.linked);
  }
  // No mask, no element.
  CDizovLayer plain;
  plain.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  TiXmlElement element("Layer");
  kelm::CPackerEncode packer;
  // The packer was never opened: a layer without a mask has nothing to store in it.
  CDizovFileVLI::SaveLayerMask(plain, element, packer, "x", kelm::CVLISaveInfo());
  EXPECT_EQ(element.FirstChildElement(), nullptr);
}

// The outcome has three forms: no LayerMask element succeeds without a mask, a usable element
// creates one, and a refused element fails and leaves the layer without one.
TEST_F(VliElements, MaskReaderRefusesSizesAndMalformedNumbers) {
  struct Row {
    const char* xml;
    bool ok, mask;
    int w, h;
  };
  // A missing width or height counts as 1, but a stated 0 or negative size is refused. 32760 is
  // the largest width accepted, as 32761 fails. '3e2' is not read as 300, since sizes must be
  // plain integers. The last row has a valid size, yet its malformed offset still prevents the
  // mask. Missing pixel data is no reason to refuse.
  const Row rows[] = {
      {"<Layer/>", true, false, 0, 0},
      {"<Layer><LayerMask/></Layer>", true, true, 1, 1},
      {"<Layer><LayerMask width='300' height='200' bin='missing' binType='2'/></Layer>", true, true, 300, 200},
      {"<Layer><LayerMask width='0' height='200'/></Layer>", false, false, 0, 0},
      {"<Layer><LayerMask width='-4' height='200'/></Layer>", false, false, 0, 0},
      {"<Layer><LayerMask width='32761' height='2'/></Layer>", false, false, 0, 0},
      {"<Layer><LayerMask width='32760' height='1'/></Layer>", true, true, 32760, 1},
      {"<Layer><LayerMask width='3e2' height='2'/></Layer>", false, false, 0, 0},
      {"<Layer><LayerMask width='30' height='20' ofsx='x'/></Layer>", false, false, 0, 0},
  };
  for (const Row& r : rows) {
    CDizovLayer layer;
    layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
    const TiXmlElement e = LayerElementsParse(r.xml);
    EXPECT_EQ(CDizovFileVLI::OpenLayerMask(layer, &e, nullptr, ""), r.ok) << r.xml;
    ASSERT_EQ(layer.Mask() != nullptr, r.mask) << r.xml;
    if (r.mask) {
      EXPECT_EQ(layer.Mask()->Width(), r.w) << r.xml;
      EXPECT_EQ(layer.Mask()->Height(), r.h) << r.xml;
    }
  }
}

// The two strokes take opposite flags, the first anti-aliased and the second erasing, so a reader
// that mixed up objects or ignored a flag would be noticed.
TEST_F(VliElements, PenStrokesRoundTrip) {
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_PEN, 300, 200, &doc.core);
  for (int k = 0; k < 2; ++k) {
    kelm::CBrushInfo info;
    info.SetSize(3.5 + k, true);
    kelm::CBrushStroke stroke;
    stroke.SetInfo(&info);
    for (int i = 0; i < 4; ++i) {
      kelm::CStrokePoint p;
      p.x = 10.25 * i + k;
      p.y = 3 - i;
      // The pressures are 1, 0.125, 0.25 and 0.375, all exact in binary, so they can be compared
      // with == after passing through text. The first is the default, which the writer omits.
      p.pressure = i == 0 ? 1.0 : 0.125 * i;
      stroke.points.push_back(p);
    }
    kelm::CDizovBrushUpdateInfo update(&info);
    update.colorFore = kelm::TBpp32{uint8_t(7 + k), 8, 9, 255};
    update.antiAlias = k == 0;
    update.tmpEraser = k == 1;
    layer.Pen().Add(stroke, nullptr, update);
  }
  TiXmlElement element("Layer");
  TiXmlElement pen("Pen");
  CDizovFileVLI::SaveLayerPen(layer, pen);
  // InsertEndChild stores a copy, so pen has to be filled before it is inserted. The writer takes
  // the Pen element itself, while the reader below takes the layer element that contains it.
  element.InsertEndChild(pen);
  const TiXmlElement* obj = element.FirstChildElement("Pen")->FirstChildElement("Obj");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(Names(obj), (std::vector<std::string>{"width", "aa", "r", "g", "b"}));
  EXPECT_NE(obj->FirstChildElement("Info"), nullptr);
  const TiXmlElement* v = obj->FirstChildElement("V");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"x", "y"}));  // pressure 1 is not written
  EXPECT_EQ(Attr(v->NextSiblingElement("V"), "p"), "0.125");
  // eraser is written only when on, whereas aa is written for both strokes, also when it is off.
  EXPECT_EQ(Names(obj->NextSiblingElement("Obj")), (std::vector<std::string>{"width", "aa", "r", "g", "b", "eraser"}));

  CDizovLayer back;
  back.Initialize(kelm::LAYER_PEN, 300, 200, &doc.core);
  ASSERT_TRUE(CDizovFileVLI::OpenLayerPen(back, &element));
  ASSERT_EQ(back.Pen().objects.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const kelm::CPenObject& a = layer.Pen().objects[k];
    const kelm::CPenObject& b = back.Pen().objects[k];
    EXPECT_EQ(b.brushInfo.Size(), a.brushInfo.Size());
    EXPECT_EQ(b.updateInfo.colorFore, a.updateInfo.colorFore);
    EXPECT_EQ(b.updateInfo.antiAlias, a.updateInfo.antiAlias);
    EXPECT_EQ(b.updateInfo.tmpEraser, a.updateInfo.tmpEraser);
    ASSERT_EQ(b.stroke.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(b.stroke.points[i].x, a.stroke.points[i].x);
      EXPECT_EQ(b.stroke.points[i].y, a.stroke.points[i].y);
      EXPECT_EQ(b.stroke.points[i].pressure, a.stroke.points[i].pressure);
    }
  }
  // "yes" is no boolean: anti-aliasing keeps its default (on), erasing its default (off).
  CDizovLayer yes;
  yes.Initialize(kelm::LAYER_PEN, 300, 200, &doc.core);
  const TiXmlElement e =
      LayerElementsParse("<Layer><Pen><Obj aa='yes' eraser='yes'><V/></Obj></Pen></Layer>");
  ASSERT_TRUE(CDizovFileVLI::OpenLayerPen(yes, &e));
  ASSERT_EQ(yes.Pen().objects.size(), 1u);
  EXPECT_TRUE(yes.Pen().objects[0].updateInfo.antiAlias);
  EXPECT_FALSE(yes.Pen().objects[0].updateInfo.tmpEraser);
  // A V without p reads as full pressure, the counterpart of the writer leaving out a pressure of
  // 1.
  EXPECT_EQ(yes.Pen().objects[0].stroke.points[0].pressure, 1.0);
  // A malformed number drops the rest of the element.
  CDizovLayer bad;
  bad.Initialize(kelm::LAYER_PEN, 300, 200, &doc.core);
  const TiXmlElement b2 =
      LayerElementsParse("<Layer><Pen><Obj/><Obj><V x='1' p='0,5'/></Obj><Obj/></Pen></Layer>");
  // Objects read before the error stay. The second object is not added because its point has '0,5'
  // for a pressure, and the third is never reached, so one remains.
  EXPECT_FALSE(CDizovFileVLI::OpenLayerPen(bad, &b2));
  EXPECT_EQ(bad.Pen().objects.size(), 1u);
}

// Units are stored as words such as "inch" and not as numbers. OpenComicGuide gives no result to
// check, so whatever it could not use shows only in the values of the fields.
TEST_F(VliElements, ComicGuideRoundTripAndDefaultsOfAPresentElement) {
  kelm::CDizovComicGuide guide;
  guide.visible = true;
  guide.dpi = 350;
  guide.spread = true;
  guide.nuritashi = 0.5;
  guide.spineWidth = 1.25;
  guide.outerWidth = 18.2;
  guide.innerWidthUnit = kelm::CDizovComicGuide::UNIT_INCH;
  guide.outerHeightUnit = kelm::CDizovComicGuide::UNIT_PX;
  TiXmlElement e("ComicGuide");
  CDizovFileVLI::SaveComicGuide(guide, e);
  EXPECT_EQ(Names(&e), (std::vector<std::string>{"visible", "dpi", "spread", "nuritashi", "spineWidth", "outerWidth",
                                                 "outerHeight", "innerWidth", "innerHeight", "outerWidthUnit",
                                                 "outerHeightUnit", "innerWidthUnit", "innerHeightUnit"}));
  EXPECT_EQ(Attr(&e, "outerWidth"), "18.2");
  EXPECT_EQ(Attr(&e, "innerWidthUnit"), "inch");
  kelm::CDizovComicGuide back;
  CDizovFileVLI::OpenComicGuide(back, &e);
  EXPECT_EQ(back.visible, true);
  EXPECT_EQ(back.dpi, 350);
  EXPECT_EQ(back.spread, true);
  EXPECT_EQ(back.nuritashi, 0.5);
  EXPECT_EQ(back.spineWidth, 1.25);
  EXPECT_EQ(back.outerWidth, 18.2);
  EXPECT_EQ(back.outerHeight, guide.outerHeight);
  EXPECT_EQ(back.innerWidthUnit, int(kelm::CDizovComicGuide::UNIT_INCH));
  EXPECT_EQ(back.outerHeightUnit, int(kelm::CDizovComicGuide::UNIT_PX));
  EXPECT_EQ(back.outerWidthUnit, guide.outerWidthUnit);

  // Only visible: the element's own defaults, not those of a new guide; a malformed number
  // takes its default too.
  const TiXmlElement only =
      LayerElementsParse("<ComicGuide visible='true' nuritashi='0.3.1' innerWidthUnit='CM'/>");
  // g starts with the values of a new guide, and the reader must overwrite them: absent attributes
  // become dpi 0, outer sizes 2 and inner sizes 1. The unit 'CM' is not accepted in capitals and
  // ends as pixels, like the units that are absent.
  kelm::CDizovComicGuide g;
  CDizovFileVLI::OpenComicGuide(g, &only);
  EXPECT_TRUE(g.visible);
  EXPECT_EQ(g.dpi, 0);
  EXPECT_EQ(g.nuritashi, 0.3);
  EXPECT_EQ(g.outerWidth, 2.0);
  EXPECT_EQ(g.outerHeight, 2.0);
  EXPECT_EQ(g.innerWidth, 1.0);
  EXPECT_EQ(g.innerHeight, 1.0);
  EXPECT_EQ(g.innerWidthUnit, int(kelm::CDizovComicGuide::UNIT_PX));
  EXPECT_EQ(g.outerHeightUnit, int(kelm::CDizovComicGuide::UNIT_PX));
}

// A layer without an effect gets no attributes at all. Once the type is set, the edge settings are
// written along with it.
TEST_F(VliElements, WatercolourEdgeAttributes) {
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
  TiXmlElement none("Layer");
  CDizovFileVLI::SaveLayerEffect(layer, none);
  EXPECT_EQ(none.FirstAttribute(), nullptr);
  layer.Effect().SetType(kelm::CDizovLayerEffect::EFFECT_WC_EDGE2);
  layer.Effect().SetWcPixel(7);
  layer.Effect().SetWcAlpha(128);
  layer.Effect().SetWcIgnoreEdge(true);
  TiXmlElement e("Layer");
  CDizovFileVLI::SaveLayerEffect(layer, e);
  EXPECT_EQ(Names(&e), (std::vector<std::string>{"effect", "wcEdgePx", "wcEdgeAlpha", "wcEdgeIgnore"}));
  EXPECT_EQ(Attr(&e, "effect"), "wcEdge2");

  struct Row {
    const char* xml;
    bool refresh;
    int type, px, alpha;
    bool ignore;
  };
  const int px0 = kelm::CDizovLayerEffect::INITIAL_WC_PIXEL;
  // Reading goes in the order type, pixel, alpha, ignore, and stops at the first malformed number
  // while keeping what came before. With wcEdgePx='x' the valid alpha 9 is not taken and stays
  // 255; with wcEdgePx='5' and alpha '9.5' the 5 is kept but the ignore flag stays off. Refresh is
  // still reported, as the type was already applied. An unknown effect name applies nothing, so
  // its wcEdgePx='7' is ignored and no refresh is asked for.
  const Row rows[] = {
      {"<Layer effect='wcEdge2' wcEdgePx='7' wcEdgeAlpha='128' wcEdgeIgnore='true'/>", true, 2, 7, 128, true},
      {"<Layer effect='wcEdge'/>", true, 1, px0, 255, false},
      {"<Layer effect='wcEdge3' wcEdgePx='7'/>", false, 0, px0, 255, false},
      {"<Layer effect='wcEdge' wcEdgePx='x' wcEdgeAlpha='9'/>", true, 1, px0, 255, false},
      {"<Layer effect='wcEdge' wcEdgePx='5' wcEdgeAlpha='9.5' wcEdgeIgnore='true'/>", true, 1, 5, 255, false},
      {"<Layer effect='wcEdge' wcEdgeIgnore='yes'/>", true, 1, px0, 255, false},
  };
  for (const Row& r : rows) {
    CDizovLayer l;
    l.Initialize(kelm::LAYER_32BPP, 300, 200, &doc.core);
    const TiXmlElement x = LayerElementsParse(r.xml);
    bool refresh = false;
    CDizovFileVLI::LoadLayerEffect(&x, l, &refresh);
    EXPECT_EQ(refresh, r.refresh) << r.xml;
    EXPECT_EQ(int(l.Effect().Type()), r.type) << r.xml;
    EXPECT_EQ(l.Effect().WcPixel(), r.px) << r.xml;
    EXPECT_EQ(l.Effect().WcAlpha(), r.alpha) << r.xml;
    EXPECT_EQ(l.Effect().WcIgnoreEdge(), r.ignore) << r.xml;
  }
}

// Reals are written the same under a German locale, and xmllint reads the attributes back.
TEST_F(VliElements, ValuesIgnoreTheLocaleAndXmllintAgrees) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name is copied because the pointer from setlocale may be overwritten by the next call.
  const std::string saved = old != nullptr ? old : "C";
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // The German locale uses a decimal comma, so a writer that followed it would produce "0,5".
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  kelm::CDizovComicGuide guide;
  guide.nuritashi = 0.5;
  guide.outerWidth = 1234567.0;
  TiXmlElement e("ComicGuide");
  CDizovFileVLI::SaveComicGuide(guide, e);
  // The locale belongs to the whole process, so it is restored before any check that could end the
  // test early and leave it changed for later tests.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(Attr(&e, "nuritashi"), "0.5");
  // Reals are written with six significant digits: 1234567 turns into 1.23457e+06, which reads
  // back as 1234570. Larger or longer values are thus rounded by a save.
  EXPECT_EQ(Attr(&e, "outerWidth"), "1.23457e+06");
  // This local document hides the fixture's member of the same name.
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  doc.InsertEndChild(e);
  ASSERT_TRUE(doc.SaveFile(dir.Utf8("g.xml").c_str()));
  const std::string out = dir.Utf8("xpath");
  const std::string cmd = "xmllint --xpath 'string(/ComicGuide/@nuritashi)' '" + dir.Utf8("g.xml") + "' > '" + out + "'";
  // The requirement for xmllint stands after the attribute checks, so these run whether or not the
  // tool is installed.
  VELMIO_REQUIRE_PACKAGE("libxml2-utils", velmio::testing_deps::HaveProgram("xmllint"));
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(out);
  std::string value;
  // Reading one word leaves out any line break that xmllint prints after the value.
  f >> value;
  EXPECT_EQ(value, "0.5");
}

}  // namespace
