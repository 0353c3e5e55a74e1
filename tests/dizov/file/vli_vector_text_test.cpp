// Text-balloon attributes and comic templates: what is written, in which order, and how each
// attribute reads back.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <functional>

#include "dizov/file/vli_vector.h"
#include "dizov/model/vector_prop.h"
#include "kelm/text/text_balloon.h"
#include "kelm/win/font_list.h"
#include "tests/support/requires.h"
#include "vector_xml_fixture.h"

namespace kelm {
namespace {

using velmio_test::Parse;
using velmio_test::Print;

// Puts an attribute on the element before the call, so the printed text also shows that
// SetTextProperty appends after what is already there and leaves it alone.
std::string Written(const CTextBalloon& b) {
  TiXmlElement e("T");
  e.SetAttribute("own", "1");
  CDizovFileVLIVector::SetTextProperty(&e, b);
  return Print(e);
}

// Compares the whole printed element, so a changed order, a changed number format or an extra
// attribute all fail here. The first half pins a fresh balloon, which has no outline attributes
// and no Line children; the second sets every written field.
TEST(VliVectorText, WritesEveryAttributeInOrder) {
  CTextBalloon b;
  EXPECT_EQ(Written(b),
            R"(<T own="1" type="text" font="" unit="pt" cs="10" lm="0" cm="0" column="false" )"
            R"(bold="false" italic="false" strike="false" under="false" align="top" rotRad="0" />)");
  b.font = L"VL Gothic";
  b.unit = 1;
  // Numbers are written with six significant digits: 12.345678 becomes "12.3457" and 1.0 / 3
  // becomes "0.333333".
  b.cs = 12.345678;
  b.lm = 0.5;
  b.cm = -1;
  b.column = b.bold = b.italic = b.strike = b.under = true;
  b.align = 1;
  b.rotRad = 1.0 / 3;
  b.edgePixel = 3;
  // The top byte, alpha, is not written: 0x80FF8000 gives "FF8000". Digits come out in upper case
  // with leading zeros kept, so 0xFF0a0b0c gives "0A0B0C".
  b.edgeColor = TBpp32::FromValue(0x80FF8000u);
  b.edgePixel2 = 1;
  b.edgeColor2 = TBpp32::FromValue(0xFF0a0b0cu);
  b.AddLine(L"first \u3042");
  // An empty line still gets its own Line element, otherwise the lines after it would move up when
  // read back.
  b.AddLine(L"");
  EXPECT_EQ(Written(b),
            R"(<T own="1" type="text" font="VL Gothic" unit="pixel" cs="12.3457" lm="0.5" )"
            R"(cm="-1" column="true" bold="true" italic="true" strike="true" under="true" )"
            R"(align="center" rotRad="0.333333" edgePixel="3" edgeColor="FF8000" )"
            R"(edgePixel2="1" edgeColor2="0A0B0C"><Line text="first )"
            "\xE3\x81\x82"
            R"(" /><Line text="" /></T>)");
  // Values outside the known range fall back instead of failing: a unit other than 1 is written as
  // "pt", and align 7 as "top".
  const struct {
    int unit, align;
    const char *unitText, *alignText;
  } kWords[] = {{2, 2, "pt", "bottom"}, {-1, 7, "pt", "top"}, {0, 0, "pt", "top"}};
  for (const auto& w : kWords) {
    CTextBalloon c;
    c.unit = w.unit;
    c.align = w.align;
    TiXmlElement e("T");
    CDizovFileVLIVector::SetTextProperty(&e, c);
    EXPECT_STREQ(e.Attribute("unit"), w.unitText);
    EXPECT_STREQ(e.Attribute("align"), w.alignText);
  }
  // Outlines of width 0 or less are left out, each pair on its own.
  CTextBalloon d;
  d.edgePixel = 0;
  d.edgePixel2 = 2;
  TiXmlElement e("T");
  CDizovFileVLIVector::SetTextProperty(&e, d);
  EXPECT_EQ(e.Attribute("edgePixel"), nullptr);
  EXPECT_EQ(e.Attribute("edgeColor"), nullptr);
  // The second outline is written although the first is absent, with the colour a fresh balloon
  // holds.
  EXPECT_STREQ(e.Attribute("edgeColor2"), "000000");
}

// Runs before on the balloon ahead of the read, so a row can tell a field the reader set from one
// it left alone. An empty before means a fresh balloon. The font list is null here, so no face can
// be looked up.
CTextBalloon VectorTextRead(const std::string& xml,
                            const std::function<void(CTextBalloon&)>& before) {
  TiXmlDocument doc;
  TiXmlElement* e = Parse(doc, xml);
  CTextBalloon b;
  if (before) before(b);
  CDizovFileVLIVector::GetTextProperty(e, b, nullptr);
  return b;
}

TEST(VliVectorText, ReadingRules) {
  // Each number differs from what the rows put in the XML, so finding 95 in edgePixel can only
  // mean that the reader did not store anything there.
  const auto previous = [](CTextBalloon& b) {
    b.cs = 99;
    b.cm = 98;
    b.lm = 97;
    b.rotRad = 96;
    b.edgePixel = 95;
    b.edgePixel2 = 94;
    b.unit = 1;
    b.align = 1;
    b.charset = 128;
  };
  const struct {
    const char* xml;
    std::function<void(const CTextBalloon&)> check;
  } kRows[] = {
      {R"(<T/>)",
       [](auto& b) {
         // Absent attributes follow two rules: cs and cm drop to 0, while rotRad, edgePixel, unit
         // and align keep their earlier value.
         EXPECT_EQ(b.cs, 0);  // not 10
         EXPECT_EQ(b.cm, 0);
         EXPECT_EQ(b.rotRad, 96);
         EXPECT_EQ(b.edgePixel, 95);
         EXPECT_EQ(b.edgeColor.Value(), 0xFFFFFFFFu);
         EXPECT_EQ(b.edgeColor2.Value(), 0xFF000000u);
         EXPECT_EQ(b.unit, 1);
         EXPECT_EQ(b.align, 1);
         // The earlier 128 does not survive, even though the element names no font.
         EXPECT_EQ(b.charset, 0u);
         EXPECT_EQ(b.LineNum(), 0);
       }},
      {R"(<T cs="abc" lm="1" rotRad="2" edgePixel="3"><Line text="a"/><Line/></T>)",
       [](auto& b) {
         // The first malformed number ends the reading of numbers: after cs="abc" the valid lm,
         // rotRad and edgePixel are ignored too. The Line children are still read, and one without
         // text becomes an empty line.
         EXPECT_EQ(b.cs, 99);
         EXPECT_EQ(b.lm, 97);
         EXPECT_EQ(b.rotRad, 96);
         EXPECT_EQ(b.edgePixel, 95);
         ASSERT_EQ(b.LineNum(), 2);
         EXPECT_EQ(b.Line(0), L"a");
         EXPECT_EQ(b.Line(1), L"");
       }},
      {R"(<T cs="8" cm="1e1" lm="2" rotRad="x" edgePixel="3"/>)",
       [](auto& b) {
         // Numbers ahead of the malformed rotRad are kept, exponent form included, so "1e1" is 10;
         // edgePixel comes after it and stays 95.
         EXPECT_EQ(b.cs, 8);
         EXPECT_EQ(b.cm, 10);
         EXPECT_EQ(b.lm, 2);
         EXPECT_EQ(b.rotRad, 96);
         EXPECT_EQ(b.edgePixel, 95);
       }},
      {R"(<T rotRad="" edgePixel="" edgePixel2="-4"/>)",
       [](auto& b) {
         // An empty string counts as absent, not malformed, so reading goes on and edgePixel2
         // still takes its value, negative or not.
         EXPECT_EQ(b.rotRad, 96);
         EXPECT_EQ(b.edgePixel, 95);
         EXPECT_EQ(b.edgePixel2, -4);
       }},
      {R"(<T edgePixel="2.5" edgePixel2="1"/>)",
       [](auto& b) {
         // Outline widths are whole numbers: "2.5" is malformed and also stops edgePixel2 from
         // being read.
         EXPECT_EQ(b.edgePixel, 95);
         EXPECT_EQ(b.edgePixel2, 94);
       }},
      {R"(<T align="right" unit="pt"/>)",
       [](auto& b) {
         // "right" and "bottom" both read as 2, but 2 is written as "bottom".
         EXPECT_EQ(b.align, 2);
         EXPECT_EQ(b.unit, 0);
       }},
      {R"(<T align="top" unit="px"/>)",
       [](auto& b) {
         // This 1 comes from previous: "top" leaves align unchanged, whereas "pt" in the row above
         // does set unit back to 0.
         EXPECT_EQ(b.align, 1);
         EXPECT_EQ(b.unit, 1);
       }},
      {R"(<T align="bottom" unit="pixel"/>)", [](auto& b) { EXPECT_EQ(b.align, 2); }},
      {R"(<T bold="TRUE" italic="true" column="1" strike="true" under="false"/>)",
       [](auto& b) {
         // Only the exact text "true" counts as true; "TRUE" and "1" give false.
         EXPECT_FALSE(b.bold);
         EXPECT_TRUE(b.italic);
         EXPECT_FALSE(b.column);
         EXPECT_TRUE(b.strike);
         EXPECT_FALSE(b.under);
       }},
      {R"(<T edgeColor="ff8000" edgeColor2=""/>)",
       [](auto& b) {
         // Lower-case digits are accepted and alpha is filled in as FF. An empty colour reads as
         // opaque black.
         EXPECT_EQ(b.edgeColor.Value(), 0xFFFF8000u);
         EXPECT_EQ(b.edgeColor2.Value(), 0xFF000000u);
       }},
      {"<T font=\"\xE3\x81\x82 Gothic\"/>", [](auto& b) { EXPECT_EQ(b.font, L"\u3042 Gothic"); }},
  };
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.xml);
    r.check(VectorTextRead(r.xml, previous));
  }
}

TEST(VliVectorText, RoundTripKeepsColourChannelsAndMakesAlphaOpaque) {
  CTextBalloon b;
  b.font = L"DejaVu Sans";
  b.cs = 14.5;
  b.edgePixel = 3;
  b.edgeColor = TBpp32::FromValue(0x80FF8000u);
  b.edgePixel2 = 2;
  b.edgeColor2 = TBpp32::FromValue(0x00123456u);
  b.color = TBpp32::FromValue(0xFF0000FFu);
  b.AddLine(L"one");
  b.AddLine(L"\U0001F600");
  TiXmlElement e("T");
  CDizovFileVLIVector::SetTextProperty(&e, b);
  CTextBalloon back;
  back.color = TBpp32::FromValue(0xFF00FF00u);  // not an attribute: kept
  CDizovFileVLIVector::GetTextProperty(&e, back, nullptr);
  EXPECT_EQ(back.edgeColor.Value(), 0xFFFF8000u);
  EXPECT_EQ(back.edgeColor2.Value(), 0xFF123456u);
  EXPECT_EQ(back.color.Value(), 0xFF00FF00u);
  EXPECT_EQ(back.cs, 14.5);
  EXPECT_EQ(back.font, L"DejaVu Sans");
  EXPECT_EQ(back.lines, b.lines);
  // The two balloons differ in edge alpha, yet print the same because alpha never reaches the XML.
  EXPECT_EQ(Written(back), Written(b));
}

// A stored face takes the character set the caller's font list gives it: the fontconfig list of
// the test fonts names the Japanese family by its Japanese name too.
TEST(VliVectorText, FaceTakesItsCharsetFromTheFontList) {
  VELMIO_REQUIRE_PACKAGE("fonts-vlgothic",
                         velmio::testing_deps::HaveFile("/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"));
  CFontList fonts;
  fonts.ListUpFonts(true);
  const struct {
    const wchar_t* face;
    bool withList;
    uint32_t charset;
  } cases[] = {
      {L"VL \u30B4\u30B7\u30C3\u30AF", true, 128},  // VL Gothic's Japanese name
      {L"VL Gothic", true, 128},
      {L"DejaVu Sans", true, 0},
      {L"vl gothic", true, 0},  // names compare exactly
      {L"No Such Face", true, 0},
      {L"VL Gothic", false, 0},  // a reader given no list
  };
  for (const auto& c : cases) {
    CTextBalloon b;
    b.font = c.face;
    TiXmlElement e("T");
    CDizovFileVLIVector::SetTextProperty(&e, b);
    CTextBalloon back;
    // No row expects 77, so a charset of 0 proves that the reader stored it, also when it was
    // given no list.
    back.charset = 77;
    CDizovFileVLIVector::GetTextProperty(&e, back, c.withList ? &fonts : nullptr);
    EXPECT_EQ(back.charset, c.charset) << back.font.size() << " " << c.withList;
  }
}

TEST(VliVectorComic, TemplateAttributes) {
  TComicTemplate t;
  t.SetA5();
  t.cutSize = 0.3;
  t.open = true;
  t.openOffset = 1.0 / 7;
  velmio_test::VectorDoc doc;
  CDizovLayerVector objects;
  CDizovVector* v = doc.Add(objects);
  v->SetComic(L"c");
  // Assigned after SetComic, so the saved object carries exactly these values whatever that call
  // set up.
  v->prop.comic = t;
  TiXmlElement parent("L");
  CDizovFileVLIVector::Save(objects, parent, nullptr, "");
  TiXmlElement* s = parent.FirstChildElement("S");
  TComicTemplate back;
  CDizovFileVLIVector::GetComicTemplateInfo(s, back);
  EXPECT_EQ(back.innerWidth, 12.5);
  EXPECT_EQ(back.outerHeight, 21.0);
  EXPECT_EQ(back.cutSize, 0.3);
  EXPECT_TRUE(back.open);
  // Six digits lose about 1.4e-7 of 1/7, hence the tolerance; 0.3 is short enough to come back
  // exactly.
  EXPECT_NEAR(back.openOffset, 1.0 / 7, 1e-6);
  EXPECT_STREQ(s->Attribute("openOffset"), "0.142857");

  const struct {
    const char* xml;
    bool throws;
    std::function<void(const TComicTemplate&)> check;
  } kRows[] = {
      {R"(<S/>)", false,
       [](auto& c) {
         // Missing numbers become 0 and do not keep the B4 sizes that c started with.
         EXPECT_EQ(c.innerWidth, 0);
         EXPECT_EQ(c.outerHeight, 0);
         EXPECT_EQ(c.cutSize, 0);
         EXPECT_FALSE(c.open);
       }},
      {R"(<S open="True" cutSize="0.3"/>)", false,
       [](auto& c) {
         EXPECT_FALSE(c.open);
         EXPECT_EQ(c.cutSize, 0.3);
       }},
      {R"(<S innerWidth="1" innerHeight="2" outerWidth="wide" cutSize="9" open="true"/>)", true,
       [](auto& c) {
         // A malformed number throws here, unlike in GetTextProperty, and leaves the template half
         // read: the two inner sizes are stored, while outerWidth, cutSize and open keep their
         // starting values despite the valid "9" and "true".
         EXPECT_EQ(c.innerWidth, 1);
         EXPECT_EQ(c.innerHeight, 2);
         EXPECT_EQ(c.outerWidth, 25.7);
         EXPECT_EQ(c.cutSize, 0.5);
         EXPECT_FALSE(c.open);
       }},
  };
  for (const auto& r : kRows) {
    TiXmlDocument doc2;
    TiXmlElement* e = Parse(doc2, r.xml);
    // Declared outside the try block so that the fields can still be checked after a throw.
    TComicTemplate c;  // B4 before reading
    bool threw = false;
    try {
      CDizovFileVLIVector::GetComicTemplateInfo(e, c);
    } catch (const boost::bad_lexical_cast&) {
      threw = true;
    }
    EXPECT_EQ(threw, r.throws) << r.xml;
    SCOPED_TRACE(r.xml);
    r.check(c);
  }
}

}  // namespace
}  // namespace kelm
