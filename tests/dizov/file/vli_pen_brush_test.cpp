// Pen layers of native documents keep the brush of every stroke.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../../support/temp_folder.h"
#include "brush_xml_fixture.h"
#include "dizov/file/vli_file.h"
#include "doc_fixture.h"

namespace {

using namespace velmio_test;

// Adds one stroke of three points, 10 apart in x and 1 in y: from x = 5 they are (5, 20), (15, 21)
// and (25, 22). The stroke and the update get the address of the local copy `info`, which is
// declared before both and so outlives them.
void AddPenStroke(kelm::CDizovLayer& layer, const CBrushInfo& brush, double x) {
  CBrushInfo info = brush;
  kelm::CBrushStroke stroke;
  stroke.SetInfo(&info);
  for (int i = 0; i < 3; ++i) {
    kelm::CStrokePoint p;
    p.x = x + 10 * i;
    p.y = 20 + i;
    p.pressure = 0.5;
    stroke.points.push_back(p);
  }
  kelm::CDizovBrushUpdateInfo update(&info);
  layer.Pen().Add(stroke, nullptr, update);
}

TEST(VliPenBrush, SavedDocumentsKeepEveryStrokesBrush) {
  TempFolder dir("vli_pen_brush");
  CBrushInfo air;
  air.SetType(kelm::BRUSH_AIR);
  // The two values of the flag get different sizes, so one cannot pass for the other.
  air.SetSize(7.25, true);
  air.SetSize(6.5, false);
  air.opacity = 0.4;
  air.sizeMin = 0.2;
  air.control = 1.75;
  air.correction = 4;
  air.postProcess.enabled = true;
  air.postProcess.fadeInLen = 0.3;
  air.unified.stroke[0].drawColor = kelm::CBrushUnifiedTip::COLOR_BG;
  air.unified.stroke[0].aa = kelm::CBrushUnifiedStroke::AA_OFF;
  const CBrushInfo unified = RichUnifiedBrush();
  // Three different brushes with the default one last, so a stroke that took over its neighbour's
  // brush would not match.
  const std::vector<CBrushInfo> brushes = {air, unified, CBrushInfo()};

  Doc a;
  kelm::CDizovLayer* pen = a.Add(kelm::LAYER_PEN, 3, L"Pen");
  for (size_t i = 0; i < brushes.size(); ++i) AddPenStroke(*pen, brushes[i], 5.0 * double(i));
  const Saved s = SaveDoc(a.engine, dir.Wide("pen.vli"));
  Doc b;
  kelm::CVLIOpenInfo info;
  ASSERT_TRUE(OpenDoc(b.engine, s, info));
  // The layer is looked up by its type, so the test does not depend on its index in the opened
  // document.
  kelm::CDizovLayer* back = nullptr;
  for (int i = 0; i < b.engine.LayerNum(); ++i) {
    if (b.L(i)->Type() == kelm::LAYER_PEN) back = b.L(i);
  }
  ASSERT_NE(back, nullptr);
  // The counts must agree first, since the loop below uses the saved index on the opened strokes.
  ASSERT_EQ(back->Pen().objects.size(), brushes.size());
  for (size_t i = 0; i < brushes.size(); ++i) {
    CBrushInfo want = brushes[i];
    want.name.clear();  // pen layers store no name
    ExpectSameBrush(want, back->Pen().objects[i].brushInfo, false, "stroke " + std::to_string(i));
  }
}

// Files of earlier versions hold an empty "Info": the stroke's width gives its size. A brush
// that does not read refuses the layer.
TEST(VliPenBrush, EmptyAndDamagedBrushElements) {
  Doc d;
  const struct {
    const char* xml;
    bool ok;
    // `size` and `type` are compared just where `ok` is true, so their values in the last row play
    // no part.
    double size;
    kelm::TBrushType type;
  } cases[] = {
      {"<Layer><Pen><Obj width='4'><Info/><V x='1' y='2'/></Obj></Pen></Layer>", true, 4, kelm::BRUSH_PEN},
      {"<Layer><Pen><Obj width='4'><Info type='air' R='9'/></Obj></Pen></Layer>", true, 9, kelm::BRUSH_AIR},
      {"<Layer><Pen><Obj width='4'><Info type='air' R='9' alpha='x'/></Obj></Pen></Layer>", false, 0,
       kelm::BRUSH_PEN},
  };
  // The stroke's width is 4 in each row: the empty element takes it over, R='9' goes before it,
  // and an alpha that is not a number refuses the layer.
  for (const auto& c : cases) {
    kelm::CDizovLayer layer;
    layer.Initialize(kelm::LAYER_PEN, 300, 200, &d.engine);
    TiXmlDocument doc;
    doc.Parse(c.xml);
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_EQ(kelm::CDizovFileVLI::OpenLayerPen(layer, doc.RootElement()), c.ok) << c.xml;
    if (!c.ok) {
      // The stroke whose brush failed must not stay behind in the layer.
      EXPECT_TRUE(layer.Pen().objects.empty()) << c.xml;
      continue;
    }
    ASSERT_EQ(layer.Pen().objects.size(), 1u);
    EXPECT_EQ(layer.Pen().objects[0].brushInfo.Size(), c.size) << c.xml;
    EXPECT_EQ(layer.Pen().objects[0].brushInfo.type, c.type) << c.xml;
  }
}

}  // namespace
