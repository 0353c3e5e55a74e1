// The "S" elements of a vector layer: exact attributes per kind, the round trip of every kind,
// the reading rules and the short number form.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <numbers>

#include "dizov/file/vli_vector.h"
#include "kelm/threed/objects3d_list.h"
#include "tests/support/requires.h"
#include "vector_xml_fixture.h"

namespace kelm {
namespace {

using velmio_test::Parse;
using velmio_test::Print;
using velmio_test::SaveXml;
using velmio_test::VectorDoc;

// Checks how vector objects become "S" elements and what reading makes of them. KindCases pairs a
// function that builds an object with the exact XML expected, and the save, round-trip and locale
// tests share this table. Read parses a fragment and returns the result flag, the error and the
// list, for the tests of defaults, odd values and bad numbers. The remaining tests cover number
// text, the layer's capacity and a locale with a decimal comma. Objects receive the core of a
// VectorDoc, so that has to outlive them.
TEST(VliVectorNumbers, ShortRealForms) {
  // Expected forms: at most three decimals, rounded, with trailing zeros removed, so 2.00004
  // becomes "2" and 1/3 becomes "0.333"; a value that rounds to zero loses its minus sign. Whole
  // numbers within the 32-bit range have no decimals. Just past it, at 2147483648, the zeros stay.
  const struct {
    double x;
    const char* text;
  } kRows[] = {
      {12.5, "12.5"},      {0.125, "0.125"},          {1.0 / 3.0, "0.333"},
      {2.00004, "2"},      {-0.00001, "0"},           {7.0, "7"},
      {-1.5, "-1.5"},      {0.25, "0.25"},            {-7.0, "-7"},
      {2.675, "2.675"},    {3000000000.0, "3000000000.000"},
      {2147483648.0, "2147483648.000"},               {-2147483649.0, "-2147483649.000"},
      {-2147483648.0, "-2147483648"},                 {2147483647.0, "2147483647"},
      {0.0, "0"},          {100.1, "100.1"},          {1e-300, "0"},
  };
  for (const auto& r : kRows) EXPECT_EQ(CDizovFileVLIVector::ToString(r.x), r.text) << r.x;
}

TEST(VliVectorNumbers, PrecisionLimitsTruncateTowardZero) {
  // The three functions keep multiples of 1/8, 1/128 and 1/1024. 1.2 * 8 = 9.6 is cut to 9, giving
  // 1.125, and -1.2 gives -1.125 rather than -1.25. 0.1 * 1024 = 102.4 leaves 102. The scaled
  // value is held to the int range, so 1e300 ends at 2147483647 / 8.
  const struct {
    double in;
    double (*f)(double&);
    double out;
  } kRows[] = {
      {1.2, CDizovFileVLIVector::PrecLimit1, 1.125},
      {-1.2, CDizovFileVLIVector::PrecLimit1, -1.125},
      {0.1, CDizovFileVLIVector::PrecLimit2, 12.0 / 128},
      {0.1, CDizovFileVLIVector::PrecLimit3, 102.0 / 1024},
      {-0.0009, CDizovFileVLIVector::PrecLimit3, 0},
      {1e300, CDizovFileVLIVector::PrecLimit1, 2147483647.0 / 8},
  };
  for (const auto& r : kRows) {
    // The functions change their argument and also return it, so a copy of the row's value is
    // passed and both are checked.
    double v = r.in;
    EXPECT_EQ(r.f(v), r.out) << r.in;
    EXPECT_EQ(v, r.out) << r.in;
  }
}

// One object of each kind with the values that decide what is written.
struct KindCase {
  const char* what;
  std::function<void(CDizovVector&)> make;
  const char* xml;
};

// Built once and kept for the whole run. The order is fixed by the tests that use indexes: 4 is
// the ellipse, 8 the line, 10 kind 0 and 11 the image, so a new case belongs at the end.
const std::vector<KindCase>& KindCases() {
  static const std::vector<KindCase> cases = {
      {"stroke",
       [](CDizovVector& v) {
         // Each point gives x, y and p, so two points make six numbers in "p". The secondary value
         // 0.5 becomes "m"; the next case passes 0 there and has neither "m" nor "a".
         v.SetStroke({{1.5, 2, 0.25}, {3, 4.125, 1}}, 3, 0.5, true);
         v.prop.color = TBpp32::FromValue(0xFFABCDEFu);
         v.prop.alpha = 128;
         // A value with a double quote is put in single quotes by TinyXML, with the special
         // characters still escaped.
         v.prop.name = L"a\"<&>";
       },
       R"(<S c="abcdef" aa="false" name='a&quot;&lt;&amp;&gt;' visible="true" alpha="128" r="3" m="0.5" a="128" p="1.5,2,0.25,3,4.125,1" />)"},
      {"stroke without secondary value",
       [](CDizovVector& v) { v.SetStroke({}, 2, 0, true); },
       R"(<S aa="false" name="" visible="true" alpha="255" r="2" p="" />)"},
      {"rect",
       [](CDizovVector& v) {
         v.SetRect(10, 20, 30, 40);
         v.prop.round = true;
         v.prop.roundRate = 0.5;
       },
       R"(<S aa="false" name="" visible="true" alpha="255" type="rect" x="10" y="20" w="30" h="40" round="true" roundRate="0.5" />)"},
      {"rect square",
       [](CDizovVector& v) { v.SetRect(-1, 0, 5, 6); },
       R"(<S aa="false" name="" visible="true" alpha="255" type="rect" x="-1" y="0" w="5" h="6" />)"},
      {"ellipse",
       [](CDizovVector& v) {
         v.SetEllipse(1, 2, 3, 4);
         v.prop.round = true;  // never written for an ellipse
         v.prop.visible = false;
         v.prop.aa = true;
       },
       R"(<S aa="true" name="" visible="false" alpha="255" type="ellipse" x="1" y="2" w="3" h="4" />)"},
      {"frect",
       [](CDizovVector& v) { v.SetFrameRect(5, 6, 70, 80, 4); },
       R"(<S aa="false" name="" visible="true" alpha="255" type="frect" r="4" x="5" y="6" w="70" h="80" />)"},
      {"poly",
       [](CDizovVector& v) {
         v.SetPolygon({{0, 0}, {10.5, 0}, {5, 1.0 / 3}}, true, 1.0);
         v.prop.oddEven = true;
       },
       R"(<S aa="false" name="" visible="true" alpha="255" type="poly" round="true" roundRate="1" oddEven="true" p="0,0,10.5,0,5,0.333" />)"},
      {"frame",
       [](CDizovVector& v) { v.SetFrame({{1, 2}, {3, 4}, {5, 6}}, 2); },
       R"(<S aa="false" name="" visible="true" alpha="255" type="frame" r="2" p="1,2,3,4,5,6" />)"},
      {"line",
       [](CDizovVector& v) { v.SetLine({{1, 2}, {3, 4}}, true, 0.8, 3); },
       R"(<S aa="false" name="" visible="true" alpha="255" type="line" r="3" p="1,2,3,4" />)"},
      {"comic",
       [](CDizovVector& v) {
         v.SetComic(L"page");
         v.prop.comic.SetA4();
         v.prop.comic.open = true;
         v.prop.comic.openOffset = 1.5;
       },
       R"(<S aa="false" name="page" visible="true" alpha="255" type="comic" innerWidth="18" innerHeight="26.8" outerWidth="21" outerHeight="29.7" cutSize="0.5" open="true" openOffset="1.5" />)"},
      {"kind 0",
       [](CDizovVector& v) { v.prop.name = L"n\u00e9\U0001F600"; },
       "<S aa=\"false\" name=\"n\xC3\xA9\xF0\x9F\x98\x80\" visible=\"true\" alpha=\"255\" />"},
      {"image without a packer",
       [](CDizovVector& v) {
         // The size and depth are written even though no pixels can be; "bin" is absent without a
         // packer.
         CImage32 pic;
         pic.Resize(3, 2);
         pic.Fill(TBpp32{40, 80, 120, 255});
         v.SetImg32(&pic, VECTOR_IMAGE);
         v.SetOffset(7, -8);
         v.prop.dpi = 300;
         v.prop.zoomx = 0.5;
         v.prop.zoomy = 2;
         v.prop.repeatx = 2;
       },
       R"(<S aa="false" name="" visible="true" alpha="255" type="img" x="7" y="-8" width="3" height="2" bpp="32" dpi="300" zoomx="0.5" zoomy="2" repeatx="2" repeaty="1" />)"},
  };
  return cases;
}

TEST(VliVectorSave, EachKindWritesItsAttributesInOrder) {
  VectorDoc doc;
  for (const KindCase& c : KindCases()) {
    CDizovLayerVector objects;
    c.make(*doc.Add(objects));
    EXPECT_EQ(SaveXml(objects), std::string("<L>") + c.xml + "</L>") << c.what;
  }
  CDizovLayerVector none;
  EXPECT_EQ(SaveXml(none), "<L />");
}

TEST(VliVectorOpen, EveryKindReadsBackAndWritesTheSame) {
  VectorDoc doc;
  CDizovLayerVector objects;
  for (const KindCase& c : KindCases()) c.make(*doc.Add(objects));
  const std::string first = SaveXml(objects);
  TiXmlDocument xml;
  TiXmlElement* parent = Parse(xml, first);
  CDizovLayerVector back;
  std::string error;
  ASSERT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, parent, nullptr, "", nullptr, nullptr,
                                        &error));
  ASSERT_EQ(back.Num(), objects.Num());
  for (int i = 0; i < back.Num(); ++i) {
    EXPECT_EQ(back.Object(i)->core, &doc.core);
    // Each object's thumbnail is made as it is read.
    EXPECT_GT(back.Object(i)->thumb32.Width(), 1) << i;
  }

  // What the reading rules change: a line reads rounding off at rate 0.5, an image without its
  // pixels is of kind 0 (written with the common attributes only), kind 0 reads as a stroke.
  const CDizovVector& line = *back.Object(8);
  EXPECT_EQ(line.prop.type, VECTOR_LINE);
  EXPECT_FALSE(line.prop.round);
  EXPECT_EQ(line.prop.roundRate, 0.5);
  EXPECT_EQ(back.Object(10)->prop.type, VECTOR_STROKE);
  EXPECT_EQ(back.Object(10)->prop.lineWidth, 0);
  EXPECT_EQ(back.Object(11)->prop.type, VECTOR_NONE);

  const CDizovVector& stroke = *back.Object(0);
  ASSERT_EQ(stroke.strokePoints.size(), 2u);
  EXPECT_EQ(stroke.strokePoints[1].y, 4.125);
  EXPECT_EQ(stroke.strokePoints[0].p, 0.25);
  EXPECT_EQ(stroke.prop.strokeParam, 0.5);
  EXPECT_EQ(stroke.prop.alpha, 128);
  // The file has no opacity in "c"; the top byte FF is put back on reading.
  EXPECT_EQ(stroke.prop.color.Value(), 0xFFABCDEFu);
  EXPECT_EQ(stroke.prop.name, L"a\"<&>");
  EXPECT_EQ(back.Object(10)->prop.name, L"n\u00e9\U0001F600");
  const CDizovVector& poly = *back.Object(6);
  EXPECT_TRUE(poly.prop.round);
  EXPECT_TRUE(poly.prop.oddEven);
  // The third was rounded when first written, so 0.333 is what comes back, and writing it again
  // gives the same text.
  EXPECT_EQ(poly.points[2].y, 0.333);
  EXPECT_FALSE(back.Object(4)->prop.visible);
  EXPECT_TRUE(back.Object(4)->prop.aa);
  EXPECT_EQ(back.Object(5)->rect, NRECT(5, 6, 70, 80));
  const TComicTemplate& comic = back.Object(9)->prop.comic;
  EXPECT_EQ(back.Object(9)->prop.type, VECTOR_COMIC);
  EXPECT_EQ(back.Object(9)->prop.name, L"page");
  EXPECT_EQ(comic.innerHeight, 26.8);
  EXPECT_EQ(comic.outerWidth, 21.0);
  EXPECT_TRUE(comic.open);
  EXPECT_EQ(comic.openOffset, 1.5);
  // Losing the pixels does not lose the other attributes: resolution, zoom and repeat are kept on
  // kind 0.
  EXPECT_EQ(back.Object(11)->prop.dpi, 300);
  EXPECT_EQ(back.Object(11)->prop.zoomx, 0.5);
  EXPECT_EQ(back.Object(11)->prop.repeatx, 2);
  EXPECT_EQ(back.Object(11)->prop.repeaty, 1);

  // Written again, everything but the changed objects is the same text.
  std::string second = SaveXml(back);
  TiXmlDocument again;
  TiXmlElement* a = Parse(again, second);
  TiXmlElement* b = xml.RootElement();
  int i = 0;
  for (TiXmlElement *x = a->FirstChildElement("S"), *y = b->FirstChildElement("S");
       x != nullptr && y != nullptr;
       x = x->NextSiblingElement("S"), y = y->NextSiblingElement("S"), ++i) {
    // Skipping still runs the loop's step, so both elements and i move on together and the pairs
    // stay aligned.
    if (i == 8 || i == 10 || i == 11) continue;
    EXPECT_EQ(Print(*x), Print(*y)) << KindCases()[size_t(i)].what;
  }
  // The loop stops at the shorter list; this shows that it went through all the objects.
  EXPECT_EQ(i, objects.Num());
}

// Reads one parent element's "S" children into a fresh list.
struct ReadResult {
  bool ok = false;
  std::string error;
  // Held by pointer, so the result can be returned by value without moving the list.
  std::unique_ptr<CDizovLayerVector> objects = std::make_unique<CDizovLayerVector>();
  const CDizovVector& at(int i) const { return *objects->Object(i); }
};

ReadResult Read(VectorDoc& doc, const std::string& xml) {
  TiXmlDocument d;
  TiXmlElement* parent = Parse(d, "<L>" + xml + "</L>");
  ReadResult r;
  r.ok = CDizovFileVLIVector::Open(*r.objects, &doc.core, parent, nullptr, "", nullptr, nullptr,
                                   &r.error);
  return r;
}

TEST(VliVectorOpen, ReadingRules) {
  VectorDoc doc;
  // A null check marks a row whose read must fail; its object still lands in the list. The first
  // rows show that "alpha" does not fail: 300 keeps its low 8 bits, 300 - 256 = 44, -1 becomes
  // 255, text that is no number gives 255 and an empty value 0.
  const struct {
    const char* xml;
    std::function<void(const CDizovVector&)> check;
  } kRows[] = {
      {R"(<S alpha="300"/>)", [](auto& v) { EXPECT_EQ(v.prop.alpha, 44); }},
      {R"(<S alpha="-1"/>)", [](auto& v) { EXPECT_EQ(v.prop.alpha, 255); }},
      {R"(<S alpha="half"/>)", [](auto& v) { EXPECT_EQ(v.prop.alpha, 255); }},
      {R"(<S alpha=""/>)", [](auto& v) { EXPECT_EQ(v.prop.alpha, 0); }},
      {R"(<S c="ABCDEF"/>)", [](auto& v) { EXPECT_EQ(v.prop.color.Value(), 0xFFABCDEFu); }},
      {R"(<S c="00abcdef"/>)", [](auto& v) { EXPECT_EQ(v.prop.color.Value(), 0xFFABCDEFu); }},
      {R"(<S/>)",
       [](auto& v) {
         EXPECT_EQ(v.prop.color.Value(), 0xFF000000u);
         EXPECT_TRUE(v.prop.visible);
         EXPECT_FALSE(v.prop.aa);
         EXPECT_EQ(v.prop.type, VECTOR_STROKE);
         EXPECT_TRUE(v.strokePoints.empty());
         EXPECT_EQ(v.prop.lineWidth, 0);
         EXPECT_TRUE(v.prop.strokeFlag);
       }},
      {R"(<S visible="TRUE" aa="True"/>)",
       [](auto& v) {
         // Case matters: "TRUE" is read as false and hides the object, although a missing
         // attribute leaves it visible.
         EXPECT_FALSE(v.prop.visible);
         EXPECT_FALSE(v.prop.aa);
       }},
      {R"(<S p="1,2,3,4,5" r="2.9" m="-1.25" a="7"/>)",
       [](auto& v) {
         // Five numbers fill (1, 2, 3) and (4, 5, 0): an incomplete last triple is filled up with
         // zero. The width 2.9 is cut to 2.
         ASSERT_EQ(v.strokePoints.size(), 2u);
         EXPECT_EQ(v.strokePoints[1].x, 4);
         EXPECT_EQ(v.strokePoints[1].y, 5);
         EXPECT_EQ(v.strokePoints[1].p, 0);
         EXPECT_EQ(v.prop.lineWidth, 2);
         EXPECT_EQ(v.prop.strokeParam, -1.25);
         EXPECT_EQ(v.prop.alpha, 255);  // "a" is not read
       }},
      {R"(<S p="1,,2,3"/>)",
       [](auto& v) {
         // Empty items are skipped, not read as 0, so 1, 2 and 3 form one point.
         ASSERT_EQ(v.strokePoints.size(), 1u);
         EXPECT_EQ(v.strokePoints[0].y, 2);
         EXPECT_EQ(v.strokePoints[0].p, 3);
       }},
      {R"(<S p=",,"/>)", [](auto& v) { EXPECT_TRUE(v.strokePoints.empty()); }},
      {R"(<S type="poly" p="1,2,3"/>)",
       [](auto& v) {
         // A polygon takes pairs: (1, 2), then (3, 0).
         ASSERT_EQ(v.points.size(), 2u);
         EXPECT_EQ(v.points[1], CVector2<double>(3, 0));
         EXPECT_FALSE(v.prop.round);
         EXPECT_EQ(v.prop.roundRate, 1.0);
       }},
      {R"(<S type="frect" x="100" y="10" w="-20" h="5" r="3"/>)",
       [](auto& v) {
         // A frame rectangle with a negative width is turned round: x = 100 - 20 = 80 and width
         // 20. A plain rectangle keeps its negative height, as a later row shows.
         EXPECT_EQ(v.rect, NRECT(80, 10, 20, 5));
         EXPECT_EQ(v.prop.lineWidth, 3);
       }},
      {R"(<S type="ellipse" round="true" roundRate="0.25"/>)",
       [](auto& v) {
         EXPECT_EQ(v.prop.type, VECTOR_ELLIPSE);
         EXPECT_TRUE(v.prop.round);
         EXPECT_EQ(v.prop.roundRate, 0.25);
       }},
      {R"(<S type="line" round="true" roundRate="0.9" r="4" p="0,0,9,9"/>)",
       [](auto& v) {
         // Both rounding attributes are ignored for a line: round is false and the rate 0.5,
         // although the element says otherwise.
         EXPECT_EQ(v.prop.type, VECTOR_LINE);
         EXPECT_FALSE(v.prop.round);
         EXPECT_EQ(v.prop.roundRate, 0.5);
         EXPECT_EQ(v.prop.lineWidth, 4);
       }},
      {R"(<S type="Rect" x="1"/>)", [](auto& v) { EXPECT_EQ(v.prop.type, VECTOR_NONE); }},
      {R"(<S type="rect" x="1e3" y="2a" w="" h="-3.9"/>)", nullptr},
      {R"(<S type="rect" x="1e3" y="+2" w="" h="-3.9" rot="0.5"/>)",
       [](auto& v) {
         // 1e3 is a valid number, a plus sign is allowed, an empty value is 0, and -3.9 is cut
         // toward zero to -3. The row before fails over "2a", where a character follows the
         // number.
         EXPECT_EQ(v.rect, NRECT(1000, 2, 0, -3));
         EXPECT_EQ(v.rot, 0.5);
       }},
      {R"(<S type="rect" rot=""/>)", [](auto& v) { EXPECT_EQ(v.rot, 0); }},
      {R"(<S type="rect" x="1e300" y="-1e300"/>)",
       [](auto& v) {
         EXPECT_EQ(v.rect.x, INT32_MAX);
         EXPECT_EQ(v.rect.y, INT32_MIN);
       }},
      {R"(<S type="img" x="5" y="6" zoomx="2" dpi="300" repeatx="3" bpp="32"/>)",
       [](auto& v) {
         EXPECT_EQ(v.prop.type, VECTOR_NONE);
         EXPECT_EQ(v.prop.zoomx, 2);
         // A missing "zoomy" reads as 0 while a missing "repeaty" reads as 1.
         EXPECT_EQ(v.prop.zoomy, 0);
         EXPECT_EQ(v.prop.dpi, 300);
         EXPECT_EQ(v.prop.repeatx, 3);
         EXPECT_EQ(v.prop.repeaty, 1);
       }},
      {R"(<S type="comic" name="p" innerWidth="1"/>)",
       [](auto& v) {
         EXPECT_EQ(v.prop.type, VECTOR_COMIC);
         EXPECT_EQ(v.prop.name, L"p");
         EXPECT_EQ(v.prop.comic.innerWidth, 1);
         EXPECT_EQ(v.prop.comic.outerHeight, 0);  // not the B4 preset
       }},
  };
  for (const auto& r : kRows) {
    ReadResult got = Read(doc, r.xml);
    ASSERT_EQ(got.objects->Num(), 1) << r.xml;
    EXPECT_EQ(got.ok, r.check != nullptr) << r.xml;
    if (r.check) {
      SCOPED_TRACE(r.xml);
      r.check(got.at(0));
    }
  }
}

TEST(VliVectorOpen, ABadNumberFailsTheReadAndKeepsWhatWasRead) {
  VectorDoc doc;
  // The count includes the object with the bad number: in the first row the second element fails,
  // so 2 are kept and the third is not read. Integer attributes are strict: "1.5" for dpi and
  // "0x3" for repeaty fail, whereas a stroke's r="2.9" is accepted and cut.
  const struct {
    const char* xml;
    int objects;
    const char* attribute;
  } kRows[] = {
      {R"(<S type="rect" x="1"/><S type="rect" x="12px"/><S/>)", 2, "\"x\" holds \"12px\""},
      {R"(<S p="1,2,x"/>)", 1, "\"p\" holds \"x\""},
      {R"(<S type="rect" roundRate="r"/>)", 1, "roundRate"},
      {R"(<S rot="a"/>)", 1, "rot"},
      {R"(<S type="img" dpi="1.5"/>)", 1, "dpi"},
      {R"(<S type="img" repeaty="0x3"/>)", 1, "repeaty"},
      {R"(<S type="comic" innerWidth="1" outerWidth="wide"/>)", 1, "outerWidth"},
      {R"(<S type="3d" w="nan3"/>)", 1, "\"w\""},
  };
  for (const auto& r : kRows) {
    ReadResult got = Read(doc, r.xml);
    EXPECT_FALSE(got.ok) << r.xml;
    EXPECT_EQ(got.objects->Num(), r.objects) << r.xml;
    EXPECT_NE(got.error.find(r.attribute), std::string::npos) << got.error;
  }
  // The object being read keeps what it received before the bad number.
  ReadResult comic = Read(doc, R"(<S type="comic" innerWidth="1" outerWidth="wide"/>)");
  EXPECT_EQ(comic.at(0).prop.comic.innerWidth, 1);
  // 25.7 is what the object held before: a value that fails to convert leaves its field as it was.
  // By contrast, a missing size reads as 0 in the rules above.
  EXPECT_EQ(comic.at(0).prop.comic.outerWidth, 25.7);
  // A text position that does not convert is passed over.
  ReadResult text = Read(doc, R"(<S type="text" ofsx="1" ofsy="y"><Line text="A"/></S>)");
  EXPECT_TRUE(text.ok);
  EXPECT_EQ(text.at(0).prop.type, VECTOR_TEXT);
}

TEST(VliVectorOpen, AppendsUpToTheLayerCapacity) {
  VectorDoc doc;
  CDizovLayerVector objects;
  for (int i = 0; i < 1000; ++i) doc.Add(objects)->prop.name = L"old";
  std::string xml = "<L>";
  // 1000 objects leave room for 24 of these 30, as the layer holds 1024; names "0" to "23" go in,
  // the other 6 are dropped and the read still succeeds.
  for (int i = 0; i < 30; ++i) xml += "<S name=\"" + std::to_string(i) + "\"/>";
  TiXmlDocument d;
  TiXmlElement* parent = Parse(d, xml + "</L>");
  int reports = 0;
  // The lambda captures nothing, so it reaches the local counter through a static pointer, set
  // again on each run.
  static int* counter;
  counter = &reports;
  const TProgressCallback progress = [](CCallbackInfo) {
    ++*counter;
    return false;  // the answer is not used: reading goes on
  };
  // Clears the throttle, which is shared state, so that a report from an earlier test cannot hold
  // back the first one here.
  CCallbackInfo::gLastCallbacked = 0;
  EXPECT_TRUE(CDizovFileVLIVector::Open(objects, &doc.core, parent, nullptr, "", nullptr,
                                        progress));
  ASSERT_EQ(objects.Num(), 1024);
  EXPECT_EQ(objects.Object(999)->prop.name, L"old");
  EXPECT_EQ(objects.Object(1000)->prop.name, L"0");
  EXPECT_EQ(objects.Object(1023)->prop.name, L"23");
  EXPECT_GE(reports, 1);  // the throttle lets the first report through
  EXPECT_LE(reports, 24);

  CDizovLayerVector empty;
  // No "S" child and no parent at all both count as nothing to read, not as a failure.
  TiXmlElement none("L");
  none.LinkEndChild(new TiXmlElement("Other"));
  EXPECT_TRUE(CDizovFileVLIVector::Open(empty, &doc.core, &none, nullptr, "", nullptr, nullptr));
  EXPECT_TRUE(CDizovFileVLIVector::Open(empty, &doc.core, nullptr, nullptr, "", nullptr, nullptr));
  EXPECT_EQ(empty.Num(), 0);
}

// Builds a layer with numbers that have fractions, writes it in the current locale.
std::string LocaleSample() {
  VectorDoc doc;
  CDizovLayerVector objects;
  // The table supplies fractions in points, rates and comic sizes; the text and the 3D box add the
  // numbers of their own attributes.
  for (const KindCase& c : KindCases()) c.make(*doc.Add(objects));
  CDizovVector* v = doc.Add(objects);
  v->SetText(L"");
  v->text.AddLine(L"x");
  v->text.cs = 10.5;
  v->text.rotRad = 0.25;
  CDizovVector* s = doc.Add(objects);
  s->Set3D(L"3d");
  s->objects->Add()->SetBox(1.5, 2.25, 1e-7);
  std::string xml = SaveXml(objects);
  // And read back in the same locale: the numbers must convert the same.
  TiXmlDocument d;
  TiXmlElement* parent = Parse(d, xml);
  CDizovLayerVector back;
  EXPECT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, parent, nullptr, "", nullptr, nullptr));
  EXPECT_EQ(back.Object(int(KindCases().size()))->text.cs, 10.5);
  EXPECT_EQ(back.Object(0)->strokePoints[0].x, 1.5);
  // Both texts are returned, so comparing two results covers writing and reading alike.
  return xml + SaveXml(back);
}

TEST(VliVectorLocale, GermanLocaleWritesAndReadsTheSameBytes) {
  const std::string plain = LocaleSample();
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = old != nullptr ? old : "C";
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char buf[16];
  // A plain printf call has to show the comma; otherwise the comparison would prove nothing.
  std::snprintf(buf, sizeof buf, "%g", 0.5);
  EXPECT_STREQ(buf, "0,5");  // the locale is in force
  const std::string german = LocaleSample();
  // Restored before the comparison. From the switch to this point the test uses EXPECT, so a
  // failed check still gets here.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(german, plain);
  EXPECT_NE(plain.find("cs=\"10.5\""), std::string::npos);
}

}  // namespace
}  // namespace kelm
