/*
 * Checks how a gradient is turned into XML elements and read back, working directly on TinyXML
 * elements without files. The round trip writes a gradient whose working and saved states differ,
 * reads it into a new object and also checks the exact text. The other tests parse small
 * handwritten fragments into a preset that already has a name and two stops, so what a fragment
 * replaces can be told from what it leaves. The last test covers input that makes the reader throw
 * and the partly read state that remains.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/file/grad_xml.h"
#include "kelm/fill/grad_map_preset.h"

namespace {

using kelm::CDizovGradXml;
using kelm::CGradMapMaker;

std::string GradText(const TiXmlElement& e) {
  TiXmlPrinter p;
  // Stream printing leaves out indentation and line breaks, so the expected texts can be written
  // as one unbroken string.
  p.SetStreamPrinting();
  e.Accept(&p);
  return p.Str();
}

TiXmlElement GradParse(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str());
  EXPECT_NE(doc.RootElement(), nullptr) << xml;
  // Returns a copy because the document, and the root it owns, are destroyed on return. If parsing
  // gives no root, the failure is recorded and a placeholder element keeps the caller from using a
  // null pointer.
  return doc.RootElement() != nullptr ? *doc.RootElement() : TiXmlElement("uGrad");
}

CGradMapMaker::Anchor GradStop(double pos, CGradMapMaker::ColorType type, uint32_t rgb, double alpha,
                               CGradMapMaker::Interp interp) {
  CGradMapMaker::Anchor a;
  a.position = pos;
  a.colorType = type;
  // The top byte is forced to opaque, since a stop's transparency is kept apart in alpha.
  a.color = kelm::TBpp32::FromValue(0xFF000000u | rgb);
  a.alpha = alpha;
  a.interp = interp;
  return a;
}

void ExpectSameStops(const std::vector<CGradMapMaker::Anchor>& a,
                     const std::vector<CGradMapMaker::Anchor>& b, const char* what) {
  // Has to be fatal, as the loop indexes b by the size of a.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    // Half a unit of the sixth decimal: 1/3 is written as 0.333333, which is off by about 3.3e-7
    // and still passes.
    EXPECT_NEAR(a[i].position, b[i].position, 5e-7) << what << " " << i;
    EXPECT_NEAR(a[i].alpha, b[i].alpha, 5e-7) << what << " " << i;
    EXPECT_EQ(a[i].interp, b[i].interp) << what << " " << i;
    EXPECT_EQ(a[i].colorType, b[i].colorType) << what << " " << i;
    // Only a stop's own colour is stored, and always opaque.
    const uint32_t want = a[i].colorType == CGradMapMaker::spec ? (a[i].color.Value() | 0xFF000000u) : 0xFF000000u;
    // For example, a spec stop of 0x123456 must return as 0xFF123456, while the bg stop given
    // 0xABCDEF returns as plain opaque black.
    EXPECT_EQ(b[i].color.Value(), want) << what << " " << i;
  }
}

TEST(GradXml, RoundTripsPropertiesStopsAndTheirSavedCopies) {
  CGradMapMaker g = kelm::CGradMapPreset::ForeBG(L"Dusk \U0001F305");
  g.SetType(kelm::GRAD_CONIC);
  g.SetSpread(kelm::GRAD_REFLECT);
  g.SetAA(false);
  g.SetHue(-30);
  g.SetRepeat(4);
  g.Anchors() = {GradStop(0, CGradMapMaker::fore, 0, 1, CGradMapMaker::flat),
                 GradStop(1.0 / 3, CGradMapMaker::spec, 0x80123456, 0.25, CGradMapMaker::quint),
                 GradStop(0.5, CGradMapMaker::bg, 0xABCDEF, 0.5, CGradMapMaker::smooth),
                 GradStop(1, CGradMapMaker::spec, 0x010203, 0.75, CGradMapMaker::cubic)};
  // The saved copy gets its own name, spread and stops, so mixing up the two states in writing or
  // reading would fail the comparisons.
  g.PropSrc().name = L"saved";
  g.PropSrc().spread = kelm::GRAD_REPEAT;
  g.AnchorsSrc() = {GradStop(0, CGradMapMaker::spec, 0xFF0000, 1, CGradMapMaker::smooth50),
                    GradStop(1, CGradMapMaker::fore, 0, 0, CGradMapMaker::linear)};
  g.SetImportFileName(L"imports/dusk.grd");
  TiXmlElement e("Gradient");
  CDizovGradXml::SetGrad(g, e);

  CGradMapMaker back;
  // A leftover name that reading must overwrite.
  back.SetImportFileName(L"old");
  CDizovGradXml::GetGrad(back, &e);
  for (auto [a, b] : {std::pair{&g.Prop(), &back.Prop()}, {&g.PropSrc(), &back.PropSrc()}}) {
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->spread, b->spread);
    EXPECT_EQ(a->aa, b->aa);
    EXPECT_EQ(a->hue, b->hue);
    EXPECT_EQ(a->repeat, b->repeat);
  }
  ExpectSameStops(g.Anchors(), back.Anchors(), "stops");
  ExpectSameStops(g.AnchorsSrc(), back.AnchorsSrc(), "saved stops");
  EXPECT_EQ(back.ImportFileName(), L"imports/dusk.grd");

  // The children in their order, the import name last, 1/3 with six digits.
  const std::string text = GradText(e);
  EXPECT_EQ(text.substr(0, text.find('>') + 1), "<Gradient importFileName=\"imports/dusk.grd\">");
  EXPECT_LT(text.find("<Prop "), text.find("<PropSrc "));
  EXPECT_LT(text.find("<PropSrc "), text.find("<Controls>"));
  EXPECT_LT(text.find("<Controls>"), text.find("<ControlsSrc>"));
  // The colour is written as decimal channels: 0x12, 0x34 and 0x56 become 18, 52 and 86.
  EXPECT_NE(text.find("<Control pos=\"0.333333\" alpha=\"0.25\" interp=\"quint\" colorType=\"spec\" colorR=\"18\" "
                      "colorG=\"52\" colorB=\"86\" />"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<Prop name=\"Dusk \xF0\x9F\x8C\x85\" type=\"conic\" spread=\"reflect\" hue=\"-30\" aa=\"false\" "
                      "repeat=\"4\" />"),
            std::string::npos)
      << text;
}

TEST(GradXml, ReadingEdges) {
  const struct {
    const char* xml;
    std::function<void(const CGradMapMaker&)> check;
  } cases[] = {
      {"<g><Controls><Control pos='0.5' colorType='fore' colorR='9'/></Controls></g>",
       [](const CGradMapMaker& g) {
         ASSERT_EQ(g.AnchorNum(), 1);
         EXPECT_EQ(g.GetAnchor(0)->position, 0.5);  // one stop: Close leaves it
         // A missing alpha reads as 0, fully transparent, not as 1.
         EXPECT_EQ(g.GetAnchor(0)->alpha, 0.0);
         EXPECT_EQ(g.GetAnchor(0)->interp, CGradMapMaker::linear);
         // The channels are read even for a fore stop, and the missing green and blue count as 0.
         EXPECT_EQ(g.GetAnchor(0)->color.Value(), 0xFF090000u);
       }},
      {"<g><Controls><Control pos='0.2' interp='Smooth'/><Control pos='0.7' interp='smooth50'/>"
       "<Control interp='cosine'/><Control interp='power'/></Controls></g>",
       [](const CGradMapMaker& g) {
         ASSERT_EQ(g.AnchorNum(), 4);
         // With several stops the ends are pulled to the limits: the first moves from 0.2 to 0,
         // and the last, which has no position, goes to 1. The inner 0.7 stays.
         EXPECT_EQ(g.GetAnchor(0)->position, 0.0);
         EXPECT_EQ(g.GetAnchor(3)->position, 1.0);
         EXPECT_EQ(g.GetAnchor(1)->position, 0.7);
         // The words are case-sensitive, so "Smooth" is unknown and falls back to linear. "cosine"
         // and "power" are accepted as other words for smooth and cubic.
         EXPECT_EQ(g.GetAnchor(0)->interp, CGradMapMaker::linear);
         EXPECT_EQ(g.GetAnchor(1)->interp, CGradMapMaker::smooth50);
         EXPECT_EQ(g.GetAnchor(2)->interp, CGradMapMaker::smooth);
         EXPECT_EQ(g.GetAnchor(3)->interp, CGradMapMaker::cubic);
       }},
      // The last stop takes the colour of a flat one before it.
      {"<g><Controls><Control pos='0'/><Control pos='0.5' interp='flat' colorType='spec' colorR='1' colorG='2' "
       "colorB='259'/><Control pos='0.9' colorType='spec'/></Controls></g>",
       [](const CGradMapMaker& g) {
         ASSERT_EQ(g.AnchorNum(), 3);
         // Only the low byte of a channel is kept: 259 - 256 = 3, hence the final 03.
         EXPECT_EQ(g.GetAnchor(1)->color.Value(), 0xFF010203u);
         EXPECT_EQ(g.GetAnchor(2)->color.Value(), 0xFF010203u);
       }},
      {"<g><Prop aa='yes' spread='Reflect'/><PropSrc aa='false' type='radial'/></g>",
       [](const CGradMapMaker& g) {
         EXPECT_TRUE(g.Prop().aa);
         EXPECT_EQ(g.Prop().spread, kelm::GRAD_PAD);
         // A Prop that is present replaces every property checked here: the absent repeat becomes
         // 1 and the absent name becomes empty, although the preset had a name.
         EXPECT_EQ(g.Prop().repeat, 1);
         EXPECT_EQ(g.Prop().name, L"");
         EXPECT_FALSE(g.PropSrc().aa);
         EXPECT_EQ(g.PropSrc().type, kelm::GRAD_RADIAL);
         EXPECT_EQ(g.AnchorNum(), 2);  // no "Controls": the stops stay
       }},
      {"<g><Controls/></g>", [](const CGradMapMaker& g) {
         // An empty Controls removes the preset's stops, unlike a missing one, which keeps them.
         // The missing import name likewise clears "before".
         EXPECT_EQ(g.AnchorNum(), 0);
         EXPECT_EQ(g.ImportFileName(), L"");
         EXPECT_EQ(g.GetName(), L"preset");  // no "Prop": the properties stay
       }},
      // A stop that is not finite is read as missing.
      {"<g><Controls><Control pos='nan' alpha='inf'/></Controls></g>", [](const CGradMapMaker& g) {
         EXPECT_EQ(g.GetAnchor(0)->position, 0.0);
         EXPECT_EQ(g.GetAnchor(0)->alpha, 0.0);
       }},
  };
  for (const auto& c : cases) {
    CGradMapMaker g = kelm::CGradMapPreset::ForeBG(L"preset");
    g.SetImportFileName(L"before");
    TiXmlElement e = GradParse(c.xml);
    CDizovGradXml::GetGrad(g, &e);
    SCOPED_TRACE(c.xml);
    c.check(g);
  }
  // Spread 0 is written as "pad"; an unknown kind writes no word.
  CGradMapMaker::Property p;
  // A value outside the known kinds: the type attribute is left out of the text altogether.
  p.type = kelm::TGradType(9);
  TiXmlElement pe("Prop");
  CDizovGradXml::SetPropW(p, pe);
  EXPECT_EQ(GradText(pe), "<Prop name=\"\" spread=\"pad\" hue=\"0\" aa=\"true\" repeat=\"1\" />");
}

// A number that does not convert stops the reading: the stops before it stay.
TEST(GradXml, ABadNumberStopsTheReading) {
  // Properties come before stops, so a bad hue or repeat leaves the preset's two stops in place
  // with the name already changed. Once Controls is reached the old stops are gone, and only those
  // completed before the bad number count: "0,5" in the second stop leaves 1, and "1e" in the
  // third leaves 2.
  const struct {
    const char* xml;
    int stops;
    const wchar_t* name;
  } cases[] = {
      {"<g><Prop name='n' hue='1.5'/></g>", 2, L"n"},
      {"<g><Prop name='n' repeat='x'/></g>", 2, L"n"},
      {"<g><Controls><Control pos='0.25'/><Control pos='0,5'/></Controls></g>", 1, L"preset"},
      {"<g><Controls><Control/><Control/><Control colorG='1e'/></Controls></g>", 2, L"preset"},
  };
  for (const auto& c : cases) {
    CGradMapMaker g = kelm::CGradMapPreset::ForeBG(L"preset");
    TiXmlElement e = GradParse(c.xml);
    EXPECT_ANY_THROW(CDizovGradXml::GetGrad(g, &e)) << c.xml;
    EXPECT_EQ(g.AnchorNum(), c.stops) << c.xml;
    EXPECT_EQ(g.GetName(), c.name) << c.xml;
  }
}

}  // namespace
