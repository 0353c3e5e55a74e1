// Every resource-list saver: the exact text of worked lists, the layout as Python's XML parser
// sees it, the same bytes under a German locale, and write failures that keep the old file.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "../../support/python_oracle.h"
#include "../../support/requires.h"
#include "../../support/temp_folder.h"
#include "brush_xml_fixture.h"
#include "dizov/file/brush_list_file.h"
#include "dizov/file/canvas_styles.h"
#include "dizov/file/grad_list_file.h"
#include "dizov/file/palette_file.h"
#include "kelm/base/file.h"
#include "kelm/fill/grad_map_preset.h"

namespace {

using velmio_test::TempFolder;

// One saver of each kind, writing a worked list to the path.
struct ResSaver {
  // Name inside the temporary folder and also the label printed when a check fails. It must be
  // unique in the table, since the savers of one run share a folder.
  const char* file;
  // Takes the full path and returns whether the save succeeded; the failure test relies on false
  // coming back, not on an exception.
  std::function<bool(const std::wstring&)> save;
};

// Builds the table afresh on each call, and each lambda creates its own input, so repeated saves
// start from equal data and their files can be compared byte for byte.
std::vector<ResSaver> ResSavers() {
  return {
      {"brush.xml",
       [](const std::wstring& p) {
         // The pen carries group 1 and is written with a group attribute, while the unified brush
         // after it has none, which Python reports as ['1', None].
         velmio_test::CBrushInfo pen;
         pen.SetType(kelm::BRUSH_PEN);
         pen.name = L"G-Pen";
         pen.group = 1;
         pen.size = 12.5;
         // The pairs are expand flag and group name, followed by the active index and the scroll
         // position. The emoji lies outside the 16-bit range, so it checks that the name becomes
         // one four-byte UTF-8 sequence, F0 9F 8E A8.
         return kelm::CDizovFileBrush::SaveList(p, {pen, velmio_test::RichUnifiedBrush()},
                                                {{true, L"Tinte"}, {false, L"Farbe \U0001F3A8"}}, 1, -20);
       }},
      {"brush_size.xml",
       [](const std::wstring& p) {
         // The sizes are deliberately unsorted, so the saved order must be the list order. They
         // also cover number formatting: 1500 stays plain, while 0.0000125 becomes 1.25e-05.
         return kelm::CDizovFileBrushSize::SaveList(p.c_str(), {12.5, 1500, 0.0000125, 2.5});
       }},
      {"grad.xml",
       [](const std::wstring& p) {
         std::vector<kelm::CGradMapMaker> list = {kelm::CGradMapPreset::BarberPole(L"pole"),
                                                  kelm::CGradMapPreset::ForeBG(L"fb")};
         list[0].Prop().hue = 12;
         return kelm::CDizovFileGrad::SaveList(p, list);
       }},
      {"one.vlg",
       [](const std::wstring& p) {
         // Exports a single gradient, which sits directly under Root; the list in grad.xml has a
         // Gradients element in between.
         return kelm::CDizovFileGrad::ExportVLG(p, kelm::CGradMapPreset::Stripe(L"s"));
       }},
      {"palette.vlpal",
       [](const std::wstring& p) {
         // Colour values are given as blue, green, red, alpha, so {1, 100, 200, 255} is saved as
         // r=200 g=100 b=1. Alpha is not written: the fully transparent entry comes out as plain
         // black, and its empty name as name="".
         return kelm::SavePalette(p, {{{1, 100, 200, 255}, L"Ziegel"}, {{0, 0, 0, 0}, L""}});
       }},
      {"swatches.aco",
       [](const std::wstring& p) { return kelm::SaveACO(p, {{{1, 100, 200, 255}, L"x"}}); }},
      {"style.xml",
       [](const std::wstring& p) {
         kelm::CDizovStyles s;
         // Fields are width, height, the two units and the dpi. Unit 0 is written as pixel, 1 as
         // cm and 2 as inch; the unknown 7 in the last style falls back to pixel.
         s.Styles() = {{210, 29.7, 1, 1, 350}, {1920, 1080, 0, 0, 72}, {8.5, 11, 2, 7, 600}};
         return s.Save(p.c_str());
       }},
  };
}

// Copies the bytes unchanged, so a different line ending or a byte order mark would show up in the
// comparison.
std::string ResText(const TempFolder& dir, const std::string& name) {
  const std::vector<uint8_t> b = dir.Read(name);
  return std::string(b.begin(), b.end());
}

TEST(ResourceSave, WorkedListsAsExactText) {
  TempFolder dir("res_exact");
  for (const ResSaver& s : ResSavers()) ASSERT_TRUE(s.save(dir.Wide(s.file))) << s.file;
  EXPECT_EQ(ResText(dir, "brush_size.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Root>\n"
            "    <Sizes>\n"
            "        <Size value=\"12.5\" />\n"
            "        <Size value=\"1500\" />\n"
            "        <Size value=\"1.25e-05\" />\n"
            "        <Size value=\"2.5\" />\n"
            "    </Sizes>\n"
            "</Root>\n");
  EXPECT_EQ(ResText(dir, "palette.vlpal"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Palette>\n"
            "    <Color r=\"200\" g=\"100\" b=\"1\" name=\"Ziegel\" />\n"
            "    <Color r=\"0\" g=\"0\" b=\"0\" name=\"\" />\n"
            "</Palette>\n");
  EXPECT_EQ(ResText(dir, "style.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Styles>\n"
            "    <Style width=\"210\" height=\"29.7\" widthUnit=\"cm\" heightUnit=\"cm\" dpi=\"350\" />\n"
            "    <Style width=\"1920\" height=\"1080\" widthUnit=\"pixel\" heightUnit=\"pixel\" dpi=\"72\" />\n"
            "    <Style width=\"8.5\" height=\"11\" widthUnit=\"inch\" heightUnit=\"pixel\" dpi=\"600\" />\n"
            "</Styles>\n");
  // brush.xml is compared at its two ends; the bodies of the brushes between them are left out of
  // the exact text.
  const std::string brush = ResText(dir, "brush.xml");
  const std::string tail =
      "    </Brushes>\n"
      "    <Groups>\n"
      "        <Group name=\"Tinte\" expand=\"true\" />\n"
      "        <Group name=\"Farbe \xF0\x9F\x8E\xA8\" expand=\"false\" />\n"
      "    </Groups>\n"
      "    <Active index=\"1\" scrollPos=\"-20\" />\n"
      "    <Version ver=\"1\" />\n"
      "</Root>\n";
  // Must stop the test when it fails: with a shorter file the unsigned subtraction below would
  // wrap and substr would throw.
  ASSERT_GT(brush.size(), tail.size());
  EXPECT_EQ(brush.substr(brush.size() - tail.size()), tail);
  // rfind with position 0 can match at the very start alone, so this is a prefix check.
  EXPECT_EQ(brush.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root>\n    <Brushes>\n        <Brush ", 0), 0u);
}

// Python's parser walks every XML file: element paths and attribute names in their order.
TEST(ResourceSave, LayoutPerPythonXml) {
  TempFolder dir("res_layout");
  for (const ResSaver& s : ResSavers()) ASSERT_TRUE(s.save(dir.Wide(s.file))) << s.file;
  // Each print gives one line of the expected output below, in the same order. swatches.aco is
  // saved too but not parsed, as it is not XML.
  const std::string script =
      "import xml.etree.ElementTree as ET\n"
      "d = '" + dir.Utf8("") + "/'\n"
      "def kids(e): return [c.tag for c in e]\n"
      "r = ET.parse(d + 'brush.xml').getroot()\n"
      "print(r.tag, kids(r))\n"
      "print(kids(r.find('Brushes')), [b.get('group') for b in r.find('Brushes')], r.find('Brushes')[0].get('name'))\n"
      "print([list(g.attrib.items()) for g in r.find('Groups')])\n"
      "print(list(r.find('Active').attrib.items()), list(r.find('Version').attrib.items()))\n"
      "r = ET.parse(d + 'brush_size.xml').getroot()\n"
      "print(r.tag, kids(r), [s.get('value') for s in r.find('Sizes')])\n"
      "for f in ('grad.xml', 'one.vlg'):\n"
      "    r = ET.parse(d + f).getroot()\n"
      "    g = r.find('Gradients') if f == 'grad.xml' else r\n"
      "    print(r.tag, kids(r), [(x.tag, kids(x), x.find('Prop').get('name'), x.find('PropSrc').get('name'),\n"
      "                          x.get('importFileName')) for x in g])\n"
      "r = ET.parse(d + 'palette.vlpal').getroot()\n"
      "print(r.tag, [list(c.attrib.items()) for c in r])\n"
      "r = ET.parse(d + 'style.xml').getroot()\n"
      "print(r.tag, [list(c.attrib.keys()) == ['width', 'height', 'widthUnit', 'heightUnit', 'dpi'] for c in r])\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  // The four children every gradient must have, in this order, whether it comes from the list or
  // from the single export.
  const std::string grad = "['Prop', 'PropSrc', 'Controls', 'ControlsSrc']";
  // None marks an attribute that is absent, which differs from the empty string of the second
  // palette name.
  EXPECT_EQ(out,
            "Root ['Brushes', 'Groups', 'Active', 'Version']\n"
            "['Brush', 'Brush'] ['1', None] G-Pen\n"
            "[[('name', 'Tinte'), ('expand', 'true')], [('name', 'Farbe \U0001F3A8'), ('expand', 'false')]]\n"
            "[('index', '1'), ('scrollPos', '-20')] [('ver', '1')]\n"
            "Root ['Sizes'] ['12.5', '1500', '1.25e-05', '2.5']\n"
            "Root ['Gradients'] [('Gradient', " + grad + ", 'pole', 'pole', None), ('Gradient', " + grad +
            ", 'fb', 'fb', None)]\n"
            "Root ['Gradient'] [('Gradient', " + grad + ", 's', 's', None)]\n"
            "Palette [[('r', '200'), ('g', '100'), ('b', '1'), ('name', 'Ziegel')], [('r', '0'), ('g', '0'), "
            "('b', '0'), ('name', '')]]\n"
            "Styles [True, True, True]\n");
}

TEST(ResourceSave, GermanLocaleWritesTheSameBytes) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  TempFolder c("res_locale_c"), de("res_locale_de");
  // Copied into a string because the returned pointer may be invalidated by the next setlocale
  // call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const ResSaver& s : ResSavers()) ASSERT_TRUE(s.save(c.Wide(s.file))) << s.file;
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  bool ok = true;
  // The save stands before && so that it runs even after an earlier failure. Results are gathered
  // instead of asserted, because an ASSERT would leave the test with the German locale still set
  // for the whole process.
  for (const ResSaver& s : ResSavers()) ok = s.save(de.Wide(s.file)) && ok;
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(ok);
  for (const ResSaver& s : ResSavers()) EXPECT_EQ(c.Read(s.file), de.Read(s.file)) << s.file;
}

// A full disk at any write or a failed rename: false, the old file stays, no temporary is left.
TEST(ResourceSave, FailedWritesKeepTheOldFile) {
  // Static so that the lambda below can read it without a capture; it holds the step that is to
  // fail in the current round.
  static kelm::TFileStep failing;
  const kelm::TFileStep steps[] = {kelm::TFileStep::kWrite, kelm::TFileStep::kSync, kelm::TFileStep::kRename};
  TempFolder dir("res_fail");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const kelm::TFileStep step : steps) {
    failing = step;
    for (const ResSaver& s : ResSavers()) {
      // Restores the old content before each save, so every saver has an existing file to preserve
      // at every step.
      dir.Write(s.file, old);
      // The hook answers false at the chosen step, which makes that step fail, and true at the
      // others. The previous hook is kept for putting back.
      const kelm::TFileHook prev =
          kelm::NSetFileHook([](kelm::TFileStep at, int64_t) { return at != failing; });
      const bool result = s.save(dir.Wide(s.file));
      // Put back before the checks, so the failure is confined to this one save.
      kelm::NSetFileHook(prev);
      EXPECT_FALSE(result) << s.file << " step " << int(step);
      EXPECT_EQ(dir.Read(s.file), old) << s.file << " step " << int(step);
    }
    // The folder should hold one file per saver; later rounds overwrite the same names, so a
    // higher count means a leftover temporary.
    EXPECT_EQ(dir.List().size(), ResSavers().size()) << "temporaries left at step " << int(step);
  }
  // With no failing hook installed, a missing parent folder must also give false, so the savers
  // are not expected to create it.
  for (const ResSaver& s : ResSavers()) {
    EXPECT_FALSE(s.save(dir.Wide(std::string("no/such/folder/") + s.file))) << s.file;
  }
}

}  // namespace
