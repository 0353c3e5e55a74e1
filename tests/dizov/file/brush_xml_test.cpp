/*
 * Checks the brush element in both directions: brushes are written and read back, written text is
 * compared with literals, and hand-written elements show what the reader makes of missing,
 * unknown, out-of-range and malformed values. The round-trip cases start from brushes built in
 * code and go through the fixture's comparison, which knows the losses of the format. The edge
 * cases start from XML and check single fields after the read. Most reads go into a new brush,
 * because the reader leaves some old values in place; a separate test pins down which. Two further
 * tests check the number format from outside, under a German locale and with a Python script.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "brush_xml_fixture.h"
#include "kelm/base/xml.h"
#include "kelm/pixel/blend_mode.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLB;
using kelm::TiChildNum;
using Tip = kelm::CBrushUnifiedTip;
using UStroke = kelm::CBrushUnifiedStroke;

// Returns a copy of the root, because the document that owns it ends with this function. If the
// text has no root, the failure is recorded and an empty Brush element is returned, so callers
// need no null check. EXPECT is used since ASSERT cannot return from a function with a result.
TiXmlElement ParseBrushXml(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  EXPECT_NE(doc.RootElement(), nullptr) << xml;
  return doc.RootElement() != nullptr ? *doc.RootElement() : TiXmlElement("Brush");
}

// One brush of the round trip: a name for the failure messages and a function that builds the
// brush when the test asks for it.
struct BrushCase {
  const char* what;
  std::function<CBrushInfo()> make;
};

CBrushInfo KindBrush(kelm::TBrushType t) {
  CBrushInfo b;
  b.SetType(t);
  return b;
}

// Built at the first call and then shared. A new case added here is picked up by the round trip
// without further code.
const std::vector<BrushCase>& BrushCases() {
  static const std::vector<BrushCase> cases = {
      {"pen with every shared setting",
       [] {
         CBrushInfo b;
         b.name = L"G-pen \U0001F58B";
         b.group = 4;
         b.blend = kelm::StringMode("multiply");
         // 1234.5678 is stored as 1234.57, within the tolerance, while the current size of 12.5 is
         // exact. The two differ so that R and curR cannot be mixed up unnoticed.
         b.SetSize(1234.5678, true);
         b.SetSize(12.5, false);
         b.sizeMin = 0.25;
         b.opacity = 0.333333333;
         b.control = 2.5;
         b.correction = 7;
         b.postProcess.enabled = true;
         b.postProcess.stylusMul = 1.5;
         b.postProcess.fingerMul = 0.5;
         b.postProcess.fadeInLen = 0.125;
         b.postProcess.fadeOutLen = 0.375;
         b.postProcess.fadeFunc = kelm::CStrokePP::FADE_LINEAR;
         b.postProcess.inkPoolInLen = 0.1;
         b.postProcess.inkPoolOutLen = 0.2;
         b.postProcess.inkPoolInAdd = 0.3;
         b.postProcess.inkPoolOutAdd = 0.4;
         b.postProcess.inkFunc = kelm::CStrokePP::INK_LINEAR;
         UStroke& s = b.unified.stroke[0];
         // Pressure is on in a new brush, so off is the value that proves pressWidth is both
         // written and read.
         s.sizeControl.enabled[0] = false;
         s.textureFile = L"canvas.vlp";
         // 0 is written as "mul". A missing or unknown word reads as 1, so a lost attribute would
         // show.
         s.textureOp = 0;
         s.textureEffect = 0.8;
         s.textureRandomOfs = true;
         s.drawColor = Tip::COLOR_SPEC;
         s.strokeColorSpec = kelm::TBpp32{200, 100, 50, 7};
         s.aa = UStroke::AA_ON;
         return b;
       }},
      {"bitmap with rows, tip and texture",
       [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_BITMAP);
         for (int i = 0; i < b.property.num; ++i) {
           // Even rows take their maximum and odd rows one less: the top of the range must survive
           // the reader's clamping, and neighbouring rows swapped by mistake have a better chance
           // to show.
           b.property.value[size_t(i)] = b.property.maximum[size_t(i)] - i % 2;
         }
         b.unified.stroke[0].tips[0].file = L"leaf \U0001F343.png";
         b.unified.stroke[0].textureFile = L"grain.png";
         b.unified.stroke[0].drawColor = Tip::COLOR_BG;
         b.unified.stroke[0].aa = UStroke::AA_OFF;
         return b;
       }},
      {"watercolour without soft edge, transparent",
       [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_WC);
         // A "wc" element without a softEdge attribute reads as soft, so the off state has to be
         // written out to survive.
         b.unified.stroke[0].tips[0].softEdge = false;
         // Transparent has a word for these kinds and is kept, while a unified sub-stroke would
         // come back with COLOR_FORE.
         b.unified.stroke[0].drawColor = Tip::COLOR_TRANS;
         b.unified.stroke[0].opacityControl.enabled[0] = true;
         return b;
       }},
      {"pattern with soft edge", [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_PATTERN);
         b.unified.stroke[0].tips[0].softEdge = true;
         b.unified.stroke[0].tips[0].file = L"dots.png";
         return b;
       }},
      {"script", [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_PROGRAM);
         // A bare file name, since the reader strips folders from a script's path and a longer one
         // would not compare equal.
         b.property.scriptFile = L"wobble.lua";
         return b;
       }},
      {"unified, rich", [] { return RichUnifiedBrush(); }},
      {"unified, reset", [] { return KindBrush(kelm::BRUSH_UNIFIED); }},
      {"unified, all three sub-strokes",
       [] {
         // With all three enabled nothing moves: each sub-stroke reads back at its own index.
         CBrushInfo b = RichUnifiedBrush();
         b.unified.stroke[1].enabled = true;
         b.unified.stroke[1].merge = UStroke::MERGE_MASK;
         b.unified.stroke[1].colorJitter.colorSpace = 1;
         b.unified.stroke[0].merge = UStroke::MERGE_CLIPPING;  // the first merges normally
         return b;
       }},
      {"unified eraser through folders",
       [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_UNIFIED);
         b.unified.eraser = true;
         b.unified.eraseThrough = true;
         b.unified.eraseThroughType = kelm::CBrushUnified::ERASE_FOLDER;
         // In a unified brush the material colour has a word and must come back unchanged, in
         // contrast to the airbrush case at the end of the list.
         b.unified.stroke[0].drawColor = Tip::COLOR_MAT;
         b.unified.stroke[0].mixColor = UStroke::MIX_BLUR;
         return b;
       }},
      {"liquify is stored as a pen", [] { return KindBrush(kelm::BRUSH_LIQUIFY); }},
      {"material draw colour is stored as fore", [] {
         CBrushInfo b = KindBrush(kelm::BRUSH_AIR);
         b.unified.stroke[0].drawColor = Tip::COLOR_MAT;
         return b;
       }},
  };
  return cases;
}

// read(write(b)) holds b's settings, and writing what was read gives the same text.
TEST(BrushElement, RoundTripsEverySetting) {
  // The third argument of GetElement lets the group attribute be read and the fourth is the format
  // version, where 1 is the one that needs no conversion of old rows.
  for (const BrushCase& c : BrushCases()) {
    const CBrushInfo a = c.make();
    TiXmlElement e = BrushXmlElement(a);
    CBrushInfo b;
    std::string error;
    // Fatal, because a brush that was refused is only partly filled and comparing it would bury
    // the reader's own message.
    ASSERT_TRUE(CDizovFileVLB::GetElement(&e, b, true, 1, &error)) << c.what << ": " << error;
    ExpectSameBrush(a, b, true, c.what);
    // What was read is written and read again without change.
    TiXmlElement e2 = BrushXmlElement(b);
    // The first reading has already taken every loss and rounding, so one more pass must change
    // nothing: 0.123457 prints as 0.123457 again. The texts compared are those of b and b2, not
    // that of the original a.
    CBrushInfo b2;
    ASSERT_TRUE(CDizovFileVLB::GetElement(&e2, b2, true, 1)) << c.what;
    EXPECT_EQ(BrushXmlText(BrushXmlElement(b2)), BrushXmlText(e2)) << c.what;
  }
}

TEST(BrushElement, EveryKindKeepsItsWordAndRows) {
  // Walks the enum by number from 0 up to BRUSH_LIQUIFY, so the kinds without a word are included.
  for (int t = 0; t <= kelm::BRUSH_LIQUIFY; ++t) {
    const CBrushInfo a = KindBrush(kelm::TBrushType(t));
    // Name and group are left out of the element, which is why the checks below expect the empty
    // name and -1.
    TiXmlElement e = BrushXmlElement(a, false, false);
    CBrushInfo b;
    ASSERT_TRUE(CDizovFileVLB::GetElement(&e, b, false, 1)) << t;
    EXPECT_EQ(b.type, StoredBrushType(a.type)) << t;
    EXPECT_EQ(b.name, L"") << t;
    EXPECT_EQ(b.group, -1) << t;
    // The expected row count comes from the kind that was read: a stamp read as a pen must have
    // the pen's rows.
    ASSERT_EQ(b.property.num, KindBrush(b.type).property.num) << t;
    for (int i = 0; i < b.property.num; ++i) {
      EXPECT_EQ(b.property.value[size_t(i)], a.property.value[size_t(i)]) << t << " row " << i;
    }
  }
}

TEST(BrushElement, WordTables) {
  EXPECT_EQ(CDizovFileVLB::TypeToString(kelm::BRUSH_SCATTER_MIX), "scattermix");
  EXPECT_EQ(CDizovFileVLB::TypeToString(kelm::BRUSH_STAMP), "pen");
  // A number outside the enum falls back to the same word as the kinds that have none.
  EXPECT_EQ(CDizovFileVLB::TypeToString(kelm::TBrushType(77)), "pen");
  EXPECT_EQ(CDizovFileVLB::StringToType("bitmapwc"), kelm::BRUSH_BITMAP_WC);
  // Words are matched with their case: "Unified" is unknown, and unknown words read as a pen.
  EXPECT_EQ(CDizovFileVLB::StringToType("Unified"), kelm::BRUSH_PEN);
  EXPECT_EQ(CDizovFileVLB::StringToType(""), kelm::BRUSH_PEN);
  // Each row gives the number written, its word and the number read back. Numbers without a word
  // write an empty string, which reads as 1, so 3 and -1 do not survive the trip.
  const struct {
    int op;
    const char* word;
    int back;
  } ops[] = {{0, "mul", 0}, {1, "sub", 1}, {2, "mul2", 2}, {3, "", 1}, {-1, "", 1}};
  for (const auto& o : ops) {
    EXPECT_EQ(CDizovFileVLB::TextureOpToString(o.op), o.word);
    EXPECT_EQ(CDizovFileVLB::StringToTextureOp(o.word), o.back);
  }
  EXPECT_EQ(CDizovFileVLB::StringToTextureOp("add"), 1);
  EXPECT_EQ(CDizovFileVLB::ColorSpaceToString(1), "HSL");
  EXPECT_EQ(CDizovFileVLB::ColorSpaceToString(0), "HCL");
  // 1 is the number that gives "HSL"; 0 and the out-of-range 9 both give "HCL". Reading mirrors
  // this: anything but the exact word "HSL" gives 0.
  EXPECT_EQ(CDizovFileVLB::ColorSpaceToString(9), "HCL");
  EXPECT_EQ(CDizovFileVLB::StringToColorSpace("HSL"), 1);
  EXPECT_EQ(CDizovFileVLB::StringToColorSpace("hsl"), 0);
  EXPECT_EQ(CDizovFileVLB::StringToColorSpace(""), 0);
}

// The exact text of a worked brush: the attributes, their order and the number formats.
TEST(BrushElement, WorkedBrushText) {
  CBrushInfo pen;
  pen.name = L"Ink";
  pen.SetSize(1234567, true);
  pen.SetSize(2000, true);
  // Rounded to six digits this is written as 12.3457 in curR, next to the base size in R.
  pen.SetSize(12.3456789, false);
  pen.opacity = 0.5;
  pen.unified.stroke[0].opacityControl.enabled[0] = false;
  // Settings at their reset values, such as the blend mode, the group and the control value, are
  // left out, while the two pressure flags are written either way. Attribute order is part of the
  // comparison.
  EXPECT_EQ(BrushXmlText(BrushXmlElement(pen)),
            "<Brush type=\"pen\" name=\"Ink\" R=\"2000\" curR=\"12.3457\" alpha=\"0.5\" "
            "pressWidth=\"true\" pressTrans=\"false\" />");

  CBrushInfo u;
  u.SetType(kelm::BRUSH_UNIFIED);
  u.unified.stroke[1].enabled = true;
  const std::string text = BrushXmlText(BrushXmlElement(u, false, false));
  // Compares the text up to the first sub-stroke. curR is absent because the current size equals
  // the base size, and there is no name because the call above switched it off.
  EXPECT_EQ(text.substr(0, text.find("<uStroke")),
            "<Brush type=\"unified\" R=\"10\" alpha=\"1\">"
            "<uUnified uDest=\"color\" uTriLinear=\"true\" />");
  // Sub-strokes 0 and 1, in order.
  EXPECT_EQ(text.find("<uStroke", text.find("<uStroke") + 1) != std::string::npos, true);

  // A reset sub-stroke, switched on.
  UStroke s;
  // Switched on by hand: here the sub-stroke goes straight to SetUnifiedStroke, without the brush
  // writer that picks the enabled ones.
  s.enabled = true;
  TiXmlElement se("uStroke");
  CDizovFileVLB::SetUnifiedStroke(s, se);
  // An identity curve is written as an input without points. The texture element appears although
  // its file name is empty, since it is the presence of the texture that counts as switched on
  // when read.
  EXPECT_EQ(BrushXmlText(se),
            "<uStroke uEnabled=\"true\" uMerge=\"normal\" uDraw=\"normal\" uInterval=\"0.1\" "
            "uOpacityByInterval=\"false\">"
            "<uSizeControl><uInput uType=\"pressure\" /></uSizeControl>"
            "<uOpacityControl><uInput uType=\"pressure\" /></uOpacityControl>"
            "<uTexture uEnabled=\"true\" uTarget=\"0\" uFile=\"\" uOp=\"1\" uEffect=\"0.5\" />"
            "<uTipIndexControl><uInput uType=\"pressure\" /></uTipIndexControl>"
            "<uTips uIndex=\"repeat\" uOrder=\"ascend\">"
            "<uTip uType=\"circle\" uWeight=\"10\" uStrokeColor=\"true\" uColor=\"fore\" />"
            "</uTips></uStroke>");
  // Read into a reset sub-stroke, that element changes nothing.
  UStroke back;
  CDizovFileVLB::GetUnifiedStroke(back, &se);
  ExpectSameStroke(s, back, "reset sub-stroke");
  // No uEffectControl was written, so the reader leaves the effect curves alone: input 0 still
  // starts at y = 1 as in a reset sub-stroke.
  EXPECT_TRUE(back.effectControl.curve[0].ControlPoints()[0].y == 1) << "the reset's falling curves stay";

  // A curve of points, six significant digits.
  kelm::CBrushInputControl c;
  // Points are written as x and y in turn, separated by single blanks: (0, 0.1234567) and (1, 0.5)
  // become "0 0.123457 1 0.5".
  c.enabled[1] = true;
  c.curve[1].Clear({{0, 0.1234567}, {1, 0.5}});
  TiXmlElement ce("uSizeControl");
  EXPECT_TRUE(CDizovFileVLB::SetBrushInput(c, ce));
  EXPECT_EQ(BrushXmlText(ce),
            "<uSizeControl><uInput uType=\"speed\" uPoints=\"0 0.123457 1 0.5\" /></uSizeControl>");
  kelm::CBrushInputControl none;
  // The curve has points of its own but its input stays off. SetBrushInput then adds no child and
  // returns false, which tells the caller that the control has nothing to store.
  none.curve[2].Clear({{0, 1}, {1, 0}});
  TiXmlElement ne("uSizeControl");
  EXPECT_FALSE(CDizovFileVLB::SetBrushInput(none, ne));
  EXPECT_EQ(ne.FirstChild(), nullptr);
}

// What reading an element gives, for the rules of the format's edges.
struct EdgeCase {
  const char* xml;
  // The format version handed to the reader. 0 stands for elements whose bitmap rows still have to
  // be converted.
  int version;
  // Receives the brush after the read and checks the few fields the case is about.
  std::function<void(const CBrushInfo&)> check;
};

const UStroke& FirstStroke(const CBrushInfo& b) { return b.unified.stroke[0]; }

TEST(BrushElement, ReadingEdges) {
  using P = kelm::CBrushInputControl;
  const std::vector<EdgeCase> cases = {
      // The shared attributes.
      {"<Brush type='pen' R='20'/>", 1, [](const CBrushInfo& b) {
         // Without curR the current size follows R.
         EXPECT_EQ(b.baseSize, 20);
         EXPECT_EQ(b.size, 20);
         EXPECT_EQ(b.name, L"");
       }},
      {"<Brush type='pen'/>", 1, [](const CBrushInfo& b) {
         // A missing R reads as the lower bound 0.1, not as the 10 of a new brush. An R that
         // cannot be parsed is a different case: it is refused and leaves the 10 in place.
         EXPECT_EQ(b.baseSize, 0.1);
         EXPECT_EQ(b.size, 0.1);
         EXPECT_EQ(b.opacity, 1.0);
       }},
      {"<Brush R='5000' curR='0.01'/>", 1, [](const CBrushInfo& b) {
         // Both sizes are clamped into 0.1 to 2000, each on its own. The control cases that follow
         // behave differently: a value outside 0.01 to 4 is replaced by 1 instead of being moved
         // to the nearest bound.
         EXPECT_EQ(b.baseSize, 2000);
         EXPECT_EQ(b.size, 0.1);
       }},
      {"<Brush control='0.005'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.control, 1); }},
      {"<Brush control='4.5'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.control, 1); }},
      {"<Brush control='0.01'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.control, 0.01); }},
      {"<Brush control='4'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.control, 4); }},
      {"<Brush correction='-7'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.correction, -1); }},
      {"<Brush correction='99'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.correction, 99); }},
      {"<Brush minR='2' alpha='-0.5'/>", 1, [](const CBrushInfo& b) {
         EXPECT_EQ(b.sizeMin, 1);
         EXPECT_EQ(b.opacity, 0);
       }},
      // "nan" passes no comparison: it takes the lower bound, and the reset value of control.
      {"<Brush R='nan' minR='nan' alpha='nan' control='nan' texFile='t' texEffect='nan'/>", 1,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.baseSize, 0.1);
         EXPECT_EQ(b.sizeMin, 0);
         EXPECT_EQ(b.opacity, 0);
         EXPECT_EQ(b.control, 1);
         EXPECT_EQ(FirstStroke(b).textureEffect, 0.5);
       }},
      {"<Brush R='inf' alpha='-inf'/>", 1, [](const CBrushInfo& b) {
         // The word "inf" is accepted and clamped like any large number, whereas "1e400", which
         // overflows, is refused in MalformedElementsAreRefused.
         EXPECT_EQ(b.baseSize, 2000);
         EXPECT_EQ(b.opacity, 0);
       }},
      {"<Brush type='stamp'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.type, kelm::BRUSH_PEN); }},
      {"<Brush type='Pen' blend='nonsense'/>", 1, [](const CBrushInfo& b) {
         EXPECT_EQ(b.type, kelm::BRUSH_PEN);
         EXPECT_EQ(b.blend, kelm::StringMode("normal"));
       }},
      {"<Brush group='3'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.group, -1); }},
      // The texture's attributes are read only with a file.
      {"<Brush type='air' texFile='t.png' texOp='add'/>", 1, [](const CBrushInfo& b) {
         // The unknown word "add" gives operation 1, and the attributes that are missing leave the
         // reset values 0.5 and false.
         EXPECT_EQ(FirstStroke(b).textureOp, 1);
         EXPECT_EQ(FirstStroke(b).textureEffect, 0.5);
         EXPECT_FALSE(FirstStroke(b).textureRandomOfs);
       }},
      {"<Brush type='air' texFile='' texOp='mul' texEffect='x' texRandom='true'/>", 1,
       [](const CBrushInfo& b) {
         // With an empty file name the other texture attributes are not even parsed: "mul" would
         // have given 0, and the "x" in texEffect would have made the read fail.
         EXPECT_EQ(FirstStroke(b).textureOp, 1);
         EXPECT_FALSE(FirstStroke(b).textureRandomOfs);
       }},
      {"<Brush type='air' texFile='t.png' texOp='mul2' texEffect='7' texRandom='true'/>", 1,
       [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).textureFile, L"t.png");
         EXPECT_EQ(FirstStroke(b).textureOp, 2);
         // The effect is not clamped to 1 here: 7 comes through as it stands.
         EXPECT_EQ(FirstStroke(b).textureEffect, 7);
         EXPECT_TRUE(FirstStroke(b).textureRandomOfs);
       }},
      {"<Brush drawColor='grad'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(FirstStroke(b).drawColor, Tip::COLOR_GRAD); }},
      {"<Brush drawColor='spec' drawColorFixedR='300' drawColorFixedB='7'/>", 1, [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).drawColor, Tip::COLOR_SPEC);
         // Channels are cut to a byte, not clamped: 300 - 256 leaves 44 for red. The missing green
         // reads as 0. The initializer shows the member order of TBpp32, which is blue, green,
         // red, alpha.
         EXPECT_EQ(FirstStroke(b).strokeColorSpec, (kelm::TBpp32{7, 0, 44, 255}));
       }},
      {"<Brush iriNuki='true'/>", 1, [](const CBrushInfo& b) { EXPECT_FALSE(b.postProcess.enabled); }},
      {"<Brush pp='true'/>", 1, [](const CBrushInfo& b) {
         // The bare switch is enough to turn post-correction on; the settings without an attribute
         // get the values checked here.
         EXPECT_TRUE(b.postProcess.enabled);
         EXPECT_EQ(b.postProcess.fadeFunc, kelm::CStrokePP::FADE_LINEAR);
         EXPECT_EQ(b.postProcess.fadeInLen, 0.5);
       }},
      {"<Brush type='wc'/>", 1, [](const CBrushInfo& b) { EXPECT_TRUE(FirstStroke(b).tips[0].softEdge); }},
      {"<Brush type='erase' softEdge='yes'/>", 1, [](const CBrushInfo& b) { EXPECT_FALSE(FirstStroke(b).tips[0].softEdge); }},
      {"<Brush type='program' file='C:\\scripts\\swirl.lua'/>", 1, [](const CBrushInfo& b) {
         // The folder is dropped for a script, with backslashes as separators too. The bitmap file
         // in the next case keeps its folder.
         EXPECT_EQ(b.property.scriptFile, L"swirl.lua");
       }},
      {"<Brush type='scattermix' file='a/b.png'/>", 1, [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).tips[0].file, L"a/b.png");
       }},
      // Rows: clamped into their ranges, only slots 0 to 9.
      {"<Brush type='scatter' option0='-5' option3='7' option10='1'/>", 1, [](const CBrushInfo& b) {
         // -5 is raised to the minimum of its row. The expected value for row 3 is computed from
         // its maximum, so the test holds whether or not 7 is in range. option10 lies past the
         // last slot and has no effect.
         EXPECT_EQ(b.property.value[0], b.property.minimum[0]);
         EXPECT_EQ(b.property.value[3], std::min(7, b.property.maximum[3]));
       }},
      // Version 0 converts old bitmap rows; version 1 keeps them.
      {"<Brush type='bitmap' option2='3'/>", 0, [](const CBrushInfo& b) {
         // Version 0 turns the old 3 in option2 into 50 in row 2 and 300 in row 3. The two cases
         // after this one show that both conditions matter: at version 1, or for a scattermix
         // brush at version 0, the 3 stays.
         EXPECT_EQ(b.property.value[2], 50);
         EXPECT_EQ(b.property.value[3], 300);
       }},
      {"<Brush type='bitmap' option2='3'/>", 1, [](const CBrushInfo& b) { EXPECT_EQ(b.property.value[2], 3); }},
      {"<Brush type='scattermix' option2='3'/>", 0, [](const CBrushInfo& b) { EXPECT_EQ(b.property.value[2], 3); }},
      // The unified settings.
      {"<Brush type='unified'><uUnified uDest='paper' uOrder='up' uEraseThrough='true' "
       "uEraseThroughType='folder' uUpdateDeltaMinPx='nan'/></Brush>",
       1, [](const CBrushInfo& b) {
         // Unknown words fall back to the colour destination and the order above, without an
         // error.
         EXPECT_EQ(b.unified.dest, kelm::CBrushUnified::DEST_COLOR);
         EXPECT_EQ(b.unified.order, kelm::CBrushUnified::ORDER_ABOVE);
         EXPECT_TRUE(b.unified.eraseThrough);  // read although the eraser is off
         EXPECT_EQ(b.unified.eraseThroughType, kelm::CBrushUnified::ERASE_FOLDER);
         // A uUnified element without uTriLinear switches it off. If the whole uUnified element is
         // missing, as in the next case, the reset value true remains.
         EXPECT_FALSE(b.unified.triLinear);
         EXPECT_EQ(b.unified.updateDeltaMinPx, 0.01);
       }},
      {"<Brush type='unified'><uStroke uEnabled='true' uInterval='0.5' uMerge='mask'/></Brush>", 1,
       [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).interval, 0.5);
         // The word "mask" is valid, but the first sub-stroke has nothing to merge with in this
         // format and reads as normal.
         EXPECT_EQ(FirstStroke(b).merge, UStroke::MERGE_NORMAL);
         EXPECT_TRUE(b.unified.triLinear);
       }},
      // A fourth sub-stroke of a damaged element is ignored.
      {"<Brush type='unified'><uStroke uInterval='1'/><uStroke uInterval='2'/><uStroke uInterval='3'/>"
       "<uStroke uInterval='4'/></Brush>",
       1, [](const CBrushInfo& b) {
         // The third child fills the last slot and the fourth is dropped. Without uEnabled a
         // sub-stroke reads as off, although the first one of a reset unified brush is on.
         EXPECT_EQ(b.unified.stroke[2].interval, 3);
         EXPECT_FALSE(b.unified.stroke[0].enabled);
       }},
      // Sub-stroke attributes and children.
      {"<Brush type='unified'><uStroke uInterval='25'/><uStroke uInterval='0.001'/><uStroke/></Brush>", 1,
       [](const CBrushInfo& b) {
         // Intervals are clamped into 0.01 to 10, so 25 becomes 10 and 0.001 becomes 0.01. A
         // missing one gives the reset 0.1.
         EXPECT_EQ(b.unified.stroke[0].interval, 10);
         EXPECT_EQ(b.unified.stroke[1].interval, 0.01);
         EXPECT_EQ(b.unified.stroke[2].interval, 0.1);
         // No control children: no input on, although a reset sub-stroke listens to pressure.
         EXPECT_FALSE(b.unified.stroke[2].sizeControl.enabled[P::INPUT_PRESSURE]);
         EXPECT_FALSE(b.unified.stroke[2].opacityControl.enabled[P::INPUT_PRESSURE]);
         EXPECT_FALSE(b.unified.stroke[2].tipIndexControl.enabled[P::INPUT_PRESSURE]);
         // No texture keys: switched off, although a reset sub-stroke has it on.
         EXPECT_FALSE(b.unified.stroke[2].textureEnabled);
       }},
      {"<Brush type='unified'><uStroke uAA='global' uStrokeColor='spec'/><uStroke uAA='ON' "
       "uStrokeColor='trans' uStrokeMix='smudge' uWcMix='10'/></Brush>",
       1, [](const CBrushInfo& b) {
         // "global" and, in the second sub-stroke, the upper-case "ON" are not words of uAA. A
         // fixed colour without its value reads as opaque black.
         EXPECT_EQ(b.unified.stroke[0].aa, UStroke::AA_TOOL);
         EXPECT_EQ(b.unified.stroke[0].strokeColorSpec, (kelm::TBpp32{0, 0, 0, 255}));
         EXPECT_EQ(b.unified.stroke[1].drawColor, Tip::COLOR_FORE);
         // The watercolour amounts are read when the mix mode is watercolour. Under "smudge"
         // uWcMix is passed over and the reset 70 stays.
         EXPECT_EQ(b.unified.stroke[1].wcMix, 70);
       }},
      {"<Brush type='unified'><uStroke uStrokeColor='grad'><uGradControl><uInput uType='speed'/>"
       "</uGradControl></uStroke><uStroke uStrokeColor='grad'/></Brush>",
       1, [](const CBrushInfo& b) {
         const P& c = b.unified.stroke[0].gradControl;
         // The children replace the whole set of inputs: speed is on and the pressure input of a
         // reset sub-stroke is off. The second sub-stroke has no control element and ends with
         // pressure off as well.
         EXPECT_TRUE(!c.enabled[0] && c.enabled[1] && !c.enabled[2] && !c.enabled[3]);
         EXPECT_FALSE(b.unified.stroke[1].gradControl.enabled[P::INPUT_PRESSURE]);
       }},
      {"<Brush type='unified'><uStroke uStrokeMix='wc' uWcAround='60'/></Brush>", 1, [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).wcAround, 60);
         EXPECT_FALSE(FirstStroke(b).wcAroundEnabled);
         EXPECT_EQ(FirstStroke(b).wcMix, 70);
         EXPECT_FALSE(FirstStroke(b).wcMixControl.enabled[0]);
       }},
      {"<Brush type='unified'><uStroke><uTexture uEnabled='false' uFile='t.png'/></uStroke></Brush>", 1,
       [](const CBrushInfo& b) {
         // The uTexture child itself switches the texture on; the "false" in its uEnabled does not
         // count.
         EXPECT_TRUE(FirstStroke(b).textureEnabled);
         EXPECT_EQ(FirstStroke(b).textureFile, L"t.png");
       }},
      {"<Brush type='unified'><uStroke uTextureEnabled='true' uTextureBrightness='12.7' "
       "uTextureContrast='-3.9'/></Brush>",
       1, [](const CBrushInfo& b) {
         // Fractions are cut towards zero, not rounded: 12.7 gives 12 and -3.9 gives -3.
         EXPECT_EQ(FirstStroke(b).textureBrightness, 12);
         EXPECT_EQ(FirstStroke(b).textureContrast, -3);
         // The legacy texture keys start the effect control from falling curves.
         EXPECT_EQ(FirstStroke(b).effectControl.curve[0].ControlPoints()[0].y, 1);
       }},
      {"<Brush type='unified'><uStroke uScatterEnabled='true' uScatterTimes='5'><uScatter uEnabled='true' "
       "uTimes='7'/></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         // The child element wins over the older attribute: 7 instead of 5. The case after this
         // one shows that the attribute still counts when there is no child.
         EXPECT_EQ(FirstStroke(b).scatterTimes, 7);
         EXPECT_EQ(FirstStroke(b).scatterSizePer, 50);
       }},
      {"<Brush type='unified'><uStroke uScatterEnabled='true' uScatterTimes='5'/></Brush>", 1,
       [](const CBrushInfo& b) { EXPECT_EQ(FirstStroke(b).scatterTimes, 5); }},
      {"<Brush type='unified'><uStroke uColorOfsHue='5' uColorJitterCS='HSL' uColorJitterAlpha='9'>"
       "<uColorOfs uHue='30'/><uColorJitter uCS='hsl'/></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).colorOfs.hue, 30);
         // The child's "hsl" is an unknown word and reads as 0, which replaces the 1 from the
         // older attribute. The alpha is missing in the child, so the 9 of the older attribute
         // stays.
         EXPECT_EQ(FirstStroke(b).colorJitter.colorSpace, 0);
         EXPECT_EQ(FirstStroke(b).colorJitter.alpha, 9);
       }},
      // Old texture-effect curves without points read falling, as they always did.
      {"<Brush type='unified'><uStroke><uTexture uEnabled='true'><uEffectControl><uInput "
       "uType='speed'/></uEffectControl></uTexture></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         const auto& pts = FirstStroke(b).effectControl.curve[1].ControlPoints();
         // Leaves the check before pts[0] and pts[1] are touched if the curve has another length.
         ASSERT_EQ(pts.size(), 2u);
         EXPECT_EQ(pts[0].y, 1);
         EXPECT_EQ(pts[1].y, 0);
       }},
      // Input curves.
      {"<Brush type='unified'><uStroke><uSizeControl><uInput uType='speed' uPoints='0 1'/>"
       "<uInput uType='Pressure' uPoints='0 0 0.5 1.5 1 1'/><uInput uType='azimuth' uPoints='0 0.5 1 0.25 9'/>"
       "<uInput uType='altitude' uPoints='0  1 1 '/></uSizeControl></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         const P& c = FirstStroke(b).sizeControl;
         // One point is too few for a curve, so the speed input keeps the identity line but is
         // still switched on.
         EXPECT_TRUE(c.curve[1].IsIdentity());
         // "Pressure" with a capital is unknown and falls back to input 0, the pressure input. Its
         // middle point (0.5, 1.5) is clamped to y = 1.
         ASSERT_EQ(c.curve[0].Count(), 3);
         EXPECT_EQ(c.curve[0].ControlPoints()[1].y, 1);
         // Five numbers make two points; the 9 without a partner is dropped.
         ASSERT_EQ(c.curve[3].Count(), 2);
         EXPECT_EQ(c.curve[3].ControlPoints()[1].y, 0.25);
         // Two blanks make an empty piece, which reads as 0: (0, 0), (1, 1).
         EXPECT_TRUE(c.curve[2].IsIdentity());
         EXPECT_TRUE(c.enabled[0] && c.enabled[1] && c.enabled[2] && c.enabled[3]);
       }},
      {"<Brush type='unified'><uStroke><uOfsControl><uInput uType='speed' uPoints='0 1 1 0'/>"
       "<uInput uType='speed' uPoints='0 0.5 1 0.5'/></uOfsControl></uStroke></Brush>",
       1, [](const CBrushInfo& b) { EXPECT_EQ(FirstStroke(b).ofsControl.curve[1].ControlPoints()[0].y, 0.5); }},
      // Tips.
      {"<Brush type='unified'><uStroke><uTips uIndex='sideways' uDrawCount='3'><uTip uType='bmp'/>"
       "<uTip uType='bmp' uRotAlong='true' uColor='spec' uMul=''/><uTip uType='circle' uRotType='none'/>"
       "</uTips></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         ASSERT_EQ(FirstStroke(b).TipNum(), 3);
         // The unknown index word reads as repeat.
         EXPECT_EQ(FirstStroke(b).tipIndex, UStroke::TIP_REPEAT);
         EXPECT_EQ(FirstStroke(b).tipDrawCount, 3);
         // A bitmap tip without uRotType does not rotate, while the older uRotAlong on the second
         // tip turns it along the stroke. The circle ignores the "none" in its attribute and keeps
         // the reset rotation.
         EXPECT_EQ(FirstStroke(b).tips[0].rotType, Tip::ROT_NONE);
         EXPECT_EQ(FirstStroke(b).tips[1].rotType, Tip::ROT_ALONG);
         EXPECT_EQ(FirstStroke(b).tips[1].colorSpec, (kelm::TBpp32{0, 0, 0, 255}));
         // An empty uMul counts as missing and gives 100 rather than an error.
         EXPECT_EQ(FirstStroke(b).tips[1].mul, 100);
         EXPECT_EQ(FirstStroke(b).tips[2].rotType, Tip::ROT_ALONG);
       }},
      {"<Brush type='unified'><uStroke uTipIndex='random' uTipOrder='descend' uTipDrawCount='2'>"
       "<uTips uIndex='pad'/></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         // uIndex on the uTips element replaces the older uTipIndex on the sub-stroke. Order and
         // draw count have no newer attribute here, so the older ones apply. A uTips without
         // children leaves the single reset tip.
         EXPECT_EQ(FirstStroke(b).tipIndex, UStroke::TIP_PAD);
         EXPECT_EQ(FirstStroke(b).tipOrder, UStroke::ORDER_DESCEND);
         EXPECT_EQ(FirstStroke(b).tipDrawCount, 2);
         EXPECT_EQ(FirstStroke(b).TipNum(), 1);
       }},
      {"<Brush type='unified'><uStroke><uTips><uTip uType='path' uPath='M0 0L1 0L1 1Z' uPathRule='odd'/>"
       "</uTips></uStroke></Brush>",
       1, [](const CBrushInfo& b) {
         EXPECT_EQ(FirstStroke(b).tips[0].path.SVGPath(), "M0 0L1 0L1 1Z");
         EXPECT_EQ(FirstStroke(b).tips[0].path.Rule(), kelm::CPolygonInfo::RULE_EVEN_ODD);
       }},
  };
  for (const EdgeCase& c : cases) {
    TiXmlElement e = ParseBrushXml(c.xml);
    CBrushInfo b;
    std::string error;
    EXPECT_TRUE(CDizovFileVLB::GetElement(&e, b, false, c.version, &error)) << c.xml << ": " << error;
    // The checks sit in lambdas far from this loop; the trace adds the element's text to a failure
    // inside them.
    SCOPED_TRACE(c.xml);
    c.check(b);
  }
}

// The reader resets the brush first, but what the element does not carry keeps its value.
TEST(BrushElement, ReadingResetsOnlyWhatInitializeResets) {
  // Starts from a brush full of unusual values, so that anything the reader leaves alone can be
  // told from a reset value.
  CBrushInfo b = RichUnifiedBrush();
  b.SetType(kelm::BRUSH_PEN);
  b.opacity = 0.25;
  b.unified.stroke[0].textureFile = L"kept.png";
  TiXmlElement e = ParseBrushXml("<Brush type='pen' R='3'/>");
  ASSERT_TRUE(CDizovFileVLB::GetElement(&e, b, true, 1));
  // Neither alpha nor name is in the element, yet both are reset. The texture file, the four tips
  // and the unified destination below are not, so a caller that wants exactly the stored brush has
  // to read into a new one.
  EXPECT_EQ(b.opacity, 1);
  EXPECT_EQ(b.name, L"");
  EXPECT_EQ(b.unified.stroke[0].textureFile, L"kept.png");
  EXPECT_EQ(b.unified.stroke[0].TipNum(), 4);
  EXPECT_EQ(b.unified.dest, kelm::CBrushUnified::DEST_LAYER);
}

// Damaged elements: refused with the attribute named, the values before it kept.
TEST(BrushElement, MalformedElementsAreRefused) {
  // The three long elements each go one past a limit, hence the <= in their loops: kMaxTips + 1
  // tips, kMaxCurvePoints + 1 points and 4097 gradient stops.
  std::string manyTips = "<Brush type='unified'><uStroke><uTips>";
  for (int i = 0; i <= UStroke::kMaxTips; ++i) manyTips += "<uTip/>";
  manyTips += "</uTips></uStroke></Brush>";
  std::string manyPoints = "<Brush type='unified'><uStroke><uSizeControl><uInput uPoints='";
  for (int i = 0; i <= CDizovFileVLB::kMaxCurvePoints; ++i) manyPoints += "0.5 0.5 ";
  manyPoints += "'/></uSizeControl></uStroke></Brush>";
  std::string manyStops = "<Brush type='unified'><uStroke uStrokeColor='grad'><uGrad><Controls>";
  for (int i = 0; i <= 4096; ++i) manyStops += "<Control/>";
  manyStops += "</Controls></uGrad></uStroke></Brush>";
  // Attribute names are given with their quotes, so that "R" matches the quoted name and not a
  // letter elsewhere in the message.
  const struct {
    std::string xml;
    const char* error;  // a part of the message
    std::function<void(const CBrushInfo&)> check;
  } cases[] = {
      {"<Brush type='air' name='n' blend='screen' R='abc' group='2' alpha='0.5'/>", "\"R\"",
       [](const CBrushInfo& b) {
         // The reader goes by its own order, not by that of the text. The group stands after R in
         // the element but is read before it and kept, while alpha comes later and stays at 1. The
         // size was not assigned, so it is still 10.
         EXPECT_EQ(b.type, kelm::BRUSH_AIR);
         EXPECT_EQ(b.name, L"n");
         EXPECT_EQ(b.group, 2);
         EXPECT_EQ(b.blend, kelm::StringMode("screen"));
         EXPECT_EQ(b.baseSize, 10);
         EXPECT_EQ(b.opacity, 1);
       }},
      {"<Brush R=' 1'/>", "\"R\"", nullptr},
      {"<Brush R='1e400'/>", "\"R\"", nullptr},
      {"<Brush correction='1.5'/>", "\"correction\"", nullptr},
      {"<Brush correction='99999999999'/>", "\"correction\"", nullptr},
      {"<Brush type='bitmap' option1='0x10'/>", "\"option1\"", nullptr},
      {"<Brush pp='true' ppFadeInLen='0,5'/>", "\"ppFadeInLen\"", nullptr},
      {"<Brush drawColor='spec' drawColorFixedG='g'/>", "\"drawColorFixedG\"", nullptr},
      {"<Brush type='unified'><uStroke uEnabled='true' uInterval='0,5' uSizeMul='3'/></Brush>",
       "\"uInterval\"", [](const CBrushInfo& b) {
         // The sub-stroke was filled up to the interval that failed: enabled has been set,
         // uSizeMul has not been reached.
         EXPECT_TRUE(FirstStroke(b).enabled);
         EXPECT_EQ(FirstStroke(b).sizeMul, 1);
       }},
      {"<Brush type='unified'><uStroke><uSizeControl><uInput uPoints='0 0 x 1'/></uSizeControl></uStroke></Brush>",
       "\"uPoints\"", nullptr},
      {"<Brush type='unified'><uStroke><uTips><uTip uWeight='1e'/></uTips></uStroke></Brush>", "\"uWeight\"",
       nullptr},
      {"<Brush type='unified'><uStroke><uTexture uEnabled='true' uBrightness='-'/></uStroke></Brush>",
       "\"uBrightness\"", nullptr},
      {"<Brush type='unified'><uStroke uStrokeColor='grad'><uGrad><Prop hue='+'/></uGrad></uStroke></Brush>",
       "\"hue\"", nullptr},
      {"<Brush type='unified'><uUnified uUpdateDeltaMinPx='0.1.2'/></Brush>", "\"uUpdateDeltaMinPx\"", nullptr},
      {manyTips, "tips", [](const CBrushInfo& b) { EXPECT_EQ(FirstStroke(b).TipNum(), UStroke::kMaxTips); }},
      {manyPoints, "curve points", nullptr},
      {manyStops, "gradient stops", nullptr},
  };
  // Each case gets its own brush, since a refused read leaves it partly filled.
  for (const auto& c : cases) {
    TiXmlElement e = ParseBrushXml(c.xml);
    CBrushInfo b;
    std::string error;
    // The text is cut to 120 characters because the generated elements are very long.
    EXPECT_FALSE(CDizovFileVLB::GetElement(&e, b, true, 1, &error)) << c.xml.substr(0, 120);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The error cases without a check of their own have a null function here.
    if (c.check) c.check(b);
  }
  // The limits themselves are read.
  std::string points = "<Brush type='unified'><uStroke><uSizeControl><uInput uPoints='";
  // The counterpart of manyPoints with < instead of <=, so exactly kMaxCurvePoints points. The
  // blank after the last number must not count as another point.
  for (int i = 0; i < CDizovFileVLB::kMaxCurvePoints; ++i) points += "0.5 0.5 ";
  points += "'/></uSizeControl></uStroke></Brush>";
  TiXmlElement e = ParseBrushXml(points);
  CBrushInfo b;
  EXPECT_TRUE(CDizovFileVLB::GetElement(&e, b, true, 1));
  EXPECT_EQ(b.unified.stroke[0].sizeControl.curve[0].Count(), CDizovFileVLB::kMaxCurvePoints);
  // A null element is refused by the return value.
  EXPECT_FALSE(CDizovFileVLB::GetElement(nullptr, b, true, 1));
}

// Under a German locale numbers are still written and read with a point.
TEST(BrushElement, NumbersIgnoreTheLocale) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // Copied into a string because setlocale returns a pointer to storage that the next call may
  // overwrite, and the name is needed to restore the locale.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const CBrushInfo a = RichUnifiedBrush();
  TiXmlElement e = BrushXmlElement(a);
  CBrushInfo b;
  // The result is kept instead of asserted at once: a fatal check here would leave the test with
  // the German locale still set for the tests that follow.
  const bool read = CDizovFileVLB::GetElement(&e, b, true, 1);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(read);
  // 0.123456789 rounded to six digits, with a point. Under a German locale the plain C functions
  // would print and expect a comma.
  EXPECT_EQ(e.FirstChildElement("uStroke")->Attribute("uInterval"), std::string("0.123457"));
  ExpectSameBrush(a, b, true, "German locale");
}

// Python's XML parser checks every element's attributes against the names the format has, and
// every number against Python's "%g".
TEST(BrushElement, AttributeNamesAndNumbersPerPython) {
  velmio_test::TempFolder dir("brush_xml_py");
  CBrushInfo rich = RichUnifiedBrush();
  // All three sub-strokes are on, so none is left out and the script sees as many attributes as
  // possible.
  rich.unified.stroke[1].enabled = true;
  CBrushInfo pen;
  // The second brush covers the attributes that the unified kind does not use. A bitmap brush has
  // option rows, and each setting below is moved off its reset value so that it is written.
  pen.SetType(kelm::BRUSH_BITMAP);
  pen.name = L"p";
  pen.group = 2;
  pen.blend = kelm::StringMode("screen");
  pen.SetSize(3.14159265, false);
  pen.sizeMin = 0.1;
  pen.control = 0.7;
  pen.correction = 3;
  pen.postProcess.enabled = true;
  pen.unified.stroke[0].textureFile = L"t.png";
  pen.unified.stroke[0].textureRandomOfs = true;
  pen.unified.stroke[0].drawColor = Tip::COLOR_SPEC;
  pen.unified.stroke[0].aa = UStroke::AA_ON;
  TiXmlDocument doc;
  TiXmlElement root("Brushes");
  // InsertEndChild stores a copy, so the temporary element may end with the statement.
  root.InsertEndChild(BrushXmlElement(rich));
  root.InsertEndChild(BrushXmlElement(pen));
  doc.InsertEndChild(root);
  ASSERT_TRUE(doc.SaveFile(dir.Utf8("b.xml")));
  // The script walks every element. An unknown tag fails at the names table, an unknown attribute
  // at the assert, and control elements must have no attributes at all. uPoints is split at
  // blanks. Values that are not numbers, words and colours beginning with # are skipped; each
  // remaining piece must equal its own value printed with "%g" or as an integer. The count of
  // pieces checked is printed for the test.
  const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
names = {
 'Brush': 'type name blend group R curR minR alpha control correction pressWidth pressTrans file texFile '
          'texOp texEffect texRandom softEdge drawColor drawColorFixedR drawColorFixedG drawColorFixedB aa '
          'option0 option1 option2 option3 option4 option5 option6 option7 option8 option9 iriNuki pp '
          'ppStylusMul ppFingerMul ppFadeInLen ppFadeOutLen ppFadeFunc ppInkPoolInLen ppInkPoolOutLen '
          'ppInkPoolInAdd ppInkPoolOutAdd ppInkFunc',
 'uUnified': 'uDest uOrder uEraser uEraseThrough uEraseThroughType uTriLinear uOldTextureApply uUpdateDeltaMinPx',
 'uStroke': 'uEnabled uMerge uDraw uInterval uSizeMul uOpacity uOpacityByInterval uAA uAASoftness uPrioritizeAA '
            'uStrokeColor uStrokeColorSpec uStrokeMix uWcAround uWcBrush uWcMix uWcWater uWcExt uOfsXPer uOfsYPer',
 'uInput': 'uType uPoints',
 'uScatter': 'uEnabled uTimes uSizePer uRandomPer uSpread uPoint uPointDensityPer',
 'uColorOfs': 'uCS uHue uSat uLight',
 'uColorJitter': 'uCS uHue uSat uLight uAlpha',
 'uTexture': 'uEnabled uTarget uFile uOp uEffect uSizeMul uBrightness uContrast uInvert uInvertErasing uRandomOfs',
 'uTips': 'uIndex uOrder uDrawCount',
 'uTip': 'uType uFile uLayerIndex uPath uPathRule uRotType uRotDeg uRotRandomPer uRotStrokeRandomPer uMul '
         'uTransformX uTransformY uWeight uStrokeColor uColor uColorSpec uOpacity uColorJitterCS uColorJitterHue '
         'uColorJitterSat uColorJitterLight uColorJitterAlpha uSoftEdge uSoftEdgeHardness',
 'uGrad': 'importFileName', 'Prop': 'name type spread hue aa repeat', 'PropSrc': 'name type spread hue aa repeat',
 'Control': 'pos alpha interp colorType colorR colorG colorB',
}
controls = ['uSizeControl', 'uOpacityControl', 'uGradControl', 'uWcMixControl', 'uWcWaterControl',
            'uWcExtControl', 'uOfsControl', 'uEffectControl', 'uTipIndexControl', 'Controls', 'ControlsSrc']
words = set('uPath name file uFile texFile uType'.split())
seen = 0
for e in ET.parse(sys.argv[1]).getroot().iter():
    if e.tag in controls or e.tag == 'Brushes':
        assert not e.attrib, e.tag
        continue
    allowed = names[e.tag].split()
    for k, v in e.attrib.items():
        assert k in allowed, (e.tag, k)
        pieces = v.split(' ') if k == 'uPoints' else [v]
        for p in pieces:
            try:
                f = float(p)
            except ValueError:
                continue
            if k in words or p.startswith('#'):
                continue
            assert p == '%g' % f or p == '%d' % int(f), (e.tag, k, p)
            seen += 1
print(seen)
)PY";
  // The temporary stream closes at the end of this statement, so the script is completely on disk
  // before Python starts.
  std::ofstream(dir.Utf8("check.py")) << script;
  std::string out;
  // runpy runs the script from its file, and sys.argv is set first so that it finds the XML path
  // as its first argument. The r'' strings keep backslashes in the paths as they are.
  if (!velmio::testing_python::RunPython("import runpy, sys\nsys.argv = ['', r'" + dir.Utf8("b.xml") +
                                             "']\nrunpy.run_path(r'" + dir.Utf8("check.py") + "')\n",
                                         &out)) {
    return;
  }
  // Guards against a check that passes because it saw nothing: more than 100 numbers must have
  // been compared. stoi stops at the line break that print adds.
  EXPECT_GT(std::stoi(out), 100) << out;
}

// Lists the names in the order they were written, so the tests below check order as well as
// presence. A null element gives an empty list.
std::vector<std::string> BrushAttrNames(const TiXmlElement* e) {
  std::vector<std::string> out;
  for (const TiXmlAttribute* a = e != nullptr ? e->FirstAttribute() : nullptr; a != nullptr; a = a->Next()) {
    out.push_back(a->Name());
  }
  return out;
}

// Which attributes a tip or a colour offset writes, and what a circle tip reads back.
TEST(BrushElement, TipAndOffsetAttributes) {
  using Names = std::vector<std::string>;
  UStroke s;
  s.tips[0].rotType = Tip::ROT_NONE;  // a circle writes no rotation
  Tip& bmp = *s.TipAdd();
  bmp.type = Tip::TYPE_BMP;
  // Layer 0 is the value that is not written, so uLayerIndex must be missing from the names
  // expected below.
  bmp.layerIndex = 0;
  bmp.drawColor = Tip::COLOR_TRANS;
  Tip& path = *s.TipAdd();
  path.type = Tip::TYPE_PATH;
  path.path.Set("");
  // 7 is no rotation type and has no word. The attribute is left out, and the reader then gives
  // ROT_NONE for a path.
  path.rotType = Tip::TRot(7);
  s.colorOfs.hue = 30;
  TiXmlElement e("uStroke");
  CDizovFileVLB::SetUnifiedStroke(s, e);
  const TiXmlElement* tip = e.FirstChildElement("uTips")->FirstChildElement("uTip");
  EXPECT_EQ(BrushAttrNames(tip), (Names{"uType", "uWeight", "uStrokeColor", "uColor"}));
  tip = tip->NextSiblingElement("uTip");
  // The bitmap keeps uFile although it is empty, but has no uColor, since transparent has no word
  // in a tip.
  EXPECT_EQ(BrushAttrNames(tip), (Names{"uType", "uFile", "uRotType", "uWeight", "uStrokeColor"}));
  tip = tip->NextSiblingElement("uTip");
  EXPECT_EQ(BrushAttrNames(tip), (Names{"uType", "uPath", "uPathRule", "uWeight", "uStrokeColor", "uColor"}));
  // An empty outline is still written as an empty attribute.
  EXPECT_EQ(std::string(tip->Attribute("uPath")), "");
  // The colour space, saturation and lightness are at zero and left out; the hue alone is enough
  // to create the element.
  EXPECT_EQ(BrushXmlText(*e.FirstChildElement("uColorOfs")), "<uColorOfs uHue=\"30\" />");

  // Read into a sub-stroke holding one tip: three tips, the circle's rotation the reset one.
  UStroke back;
  CDizovFileVLB::GetUnifiedStroke(back, &e);
  // Three and not four: the first uTip goes into the tip that a new sub-stroke already has, and
  // the others are added after it.
  ASSERT_EQ(back.TipNum(), 3);
  EXPECT_EQ(back.tips[0].rotType, Tip::ROT_ALONG);
  EXPECT_EQ(back.tips[1].drawColor, Tip::COLOR_FORE);
  EXPECT_EQ(back.tips[2].rotType, Tip::ROT_NONE);
  EXPECT_EQ(back.colorOfs.hue, 30);

  // Sub-strokes 0 and 2 switched on: two children, read into the first two.
  CBrushInfo u;
  u.SetType(kelm::BRUSH_UNIFIED);
  u.unified.stroke[2].enabled = true;
  u.unified.stroke[2].interval = 0.5;
  TiXmlElement ue = BrushXmlElement(u);
  EXPECT_EQ(TiChildNum(&ue, "uStroke"), 2);
  CBrushInfo read;
  read.SetType(kelm::BRUSH_UNIFIED);
  // A marker in the third slot. The element has two sub-strokes, so a reader that used the
  // original index would overwrite it with 0.5.
  read.unified.stroke[2].interval = 0.75;
  ASSERT_TRUE(CDizovFileVLB::GetElement(&ue, read, true, 1));
  EXPECT_EQ(read.unified.stroke[1].interval, 0.5);
  EXPECT_TRUE(read.unified.stroke[1].enabled);
  // The slot without a child keeps its old interval, but it is switched off, so it does not draw
  // along with the two that were read.
  EXPECT_EQ(read.unified.stroke[2].interval, 0.75);
  EXPECT_FALSE(read.unified.stroke[2].enabled);
}

}  // namespace
