// The Colour menu's palette file commands on the shown swatch group: import empties the group
// first, export writes it as .vlpal or .aco; neither says anything when the file fails.
#include <QComboBox>

#include <fstream>

#include "dizov/file/palette_file.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using PaletteCommand = OpenSaveFixture;
using PaletteSwatches = std::vector<kelm::CDizovPalette>;

PaletteSwatches PaletteCommandSwatches(int n, int seed) {
  PaletteSwatches out;
  for (int i = 0; i < n; ++i) {
    kelm::CDizovPalette s;
    s.color = kelm::TBpp32{uint8_t(i * 20 + seed), uint8_t(255 - i * 7), uint8_t(seed * 3 + i), 255};
    s.name = L"c" + std::to_wstring(seed) + L"-" + std::to_wstring(i);
    out.push_back(s);
  }
  return out;
}

// Answers the next chooser with path (or a cancel), checking its title and filter.
void PaletteCommandChoose(shim::DialogRequest::Kind kind, const char* title, const char* filter,
                          const std::wstring& path) {
  shim::Dialogs::Push([=](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.title, title);
    EXPECT_EQ(r.filter, filter);
    if (kind == shim::DialogRequest::kSaveFile) {
      EXPECT_TRUE(r.confirmOverwrite);
    }
    r.fileName = QString::fromStdWString(path);
    return path.empty() ? 0 : 1;
  });
}

struct PaletteCommandFormat {
  const char* name;
  void (TMainForm::*import)(TObject*);
  void (TMainForm::*exporter)(TObject*);
  const char* importTitle;
  const char* exportTitle;
  const char* filter;
  const wchar_t* suffix;
  bool (*write)(const std::wstring&, const PaletteSwatches&);
  bool keepsNames;
};

const PaletteCommandFormat kPaletteCommandFormats[] = {
    {"vlpal", &TMainForm::ActionColorImportPalExecute, &TMainForm::ActionColorExportPalExecute,
     "Import (Velmio Palette)", "Export (Velmio Palette)", "Velmio Palette (*.vlpal)", L".vlpal", kelm::SavePalette,
     true},
    {"aco", &TMainForm::ActionColorImportAcoExecute, &TMainForm::ActionColorExportAcoExecute, "Import ACO",
     "Export ACO", "Color Swatch (*.aco)", L".aco", kelm::SaveACO, false},
};

TEST_F(PaletteCommand, ImportReplacesTheShownGroupOnly) {
  for (const PaletteCommandFormat& f : kPaletteCommandFormats) {
    SCOPED_TRACE(f.name);
    FormPalette->Groups[0] = PaletteCommandSwatches(4, 1);
    FormPalette->ComboBox->setCurrentIndex(3);
    FormPalette->Groups[3] = PaletteCommandSwatches(10, 2);
    const PaletteSwatches three = PaletteCommandSwatches(3, 9);
    const std::wstring file = Doc(std::wstring(L"three") + f.suffix);
    ASSERT_TRUE(f.write(file, three));

    // Cancelled: nothing changes, nothing is redrawn.
    StubCalls().clear();
    PaletteCommandChoose(shim::DialogRequest::kOpenFile, f.importTitle, f.filter, L"");
    (MainForm->*f.import)(nullptr);
    EXPECT_EQ(FormPalette->Groups[3].size(), 10u);
    EXPECT_TRUE(StubCalls().empty());

    // Three swatches replace ten, in the shown group alone.
    PaletteCommandChoose(shim::DialogRequest::kOpenFile, f.importTitle, f.filter, file);
    (MainForm->*f.import)(nullptr);
    const PaletteSwatches& group = FormPalette->Groups[3];
    ASSERT_EQ(group.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(group[i].color.Value(), three[i].color.Value()) << i;
      if (f.keepsNames) {
        EXPECT_EQ(group[i].name, three[i].name) << i;
      }
    }
    EXPECT_EQ(FormPalette->Groups[0], PaletteCommandSwatches(4, 1));
    EXPECT_EQ(StubCalls(), std::vector<std::string>{"TFormPalette::UpdateView"});

    // A file that does not open, and one that is not a palette: the group is left empty,
    // redrawn, and no box says why.
    const std::wstring broken = Doc(std::wstring(L"broken") + f.suffix);
    { std::ofstream(QString::fromStdWString(broken).toStdString()) << "\x07\x07 no palette"; }
    for (const std::wstring& bad : {Doc(std::wstring(L"missing") + f.suffix), broken}) {
      FormPalette->Groups[3] = PaletteCommandSwatches(10, 2);
      StubCalls().clear();
      PaletteCommandChoose(shim::DialogRequest::kOpenFile, f.importTitle, f.filter, bad);
      (MainForm->*f.import)(nullptr);
      EXPECT_TRUE(FormPalette->Groups[3].empty());
      EXPECT_EQ(StubCalls(), std::vector<std::string>{"TFormPalette::UpdateView"});
    }
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(PaletteCommand, ExportWritesTheShownGroupWithItsSuffix) {
  FormPalette->ComboBox->setCurrentIndex(5);
  FormPalette->Groups[5] = PaletteCommandSwatches(5, 4);
  FormPalette->Groups[0] = PaletteCommandSwatches(2, 8);
  for (const PaletteCommandFormat& f : kPaletteCommandFormats) {
    SCOPED_TRACE(f.name);
    // Typed without a suffix: the format's is added.
    PaletteCommandChoose(shim::DialogRequest::kSaveFile, f.exportTitle, f.filter, Doc(L"mine"));
    (MainForm->*f.exporter)(nullptr);
    const std::wstring written = Doc(std::wstring(L"mine") + f.suffix);
    ASSERT_TRUE(kelm::IsFileExists(written));
    // Read back into the shown group: the same swatches.
    PaletteCommandChoose(shim::DialogRequest::kOpenFile, f.importTitle, f.filter, written);
    (MainForm->*f.import)(nullptr);
    ASSERT_EQ(FormPalette->Groups[5].size(), 5u);
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(FormPalette->Groups[5][i].color.Value(), PaletteCommandSwatches(5, 4)[i].color.Value());
    // A cancelled chooser writes nothing.
    PaletteCommandChoose(shim::DialogRequest::kSaveFile, f.exportTitle, f.filter, L"");
    (MainForm->*f.exporter)(nullptr);
  }
  EXPECT_EQ(QDir(QString::fromStdWString(Doc(L""))).entryList(QDir::Files).size(), 2);

  // The .aco file read by a small reader of our own in Python: version 1, the count, and each
  // record an RGB space with 16-bit channels.
  const std::string reader =
      "import struct\n"
      "b = open(r'" + QString::fromStdWString(Doc(L"mine.aco")).toStdString() + "', 'rb').read()\n"
      "version, count = struct.unpack('>HH', b[:4])\n"
      "assert version == 1 and len(b) == 4 + 10 * count, (version, count, len(b))\n"
      "for i in range(count):\n"
      "    space, r, g, bl, _ = struct.unpack('>HHHHH', b[4 + 10 * i:14 + 10 * i])\n"
      "    assert space == 0, space\n"
      "    print(r, g, bl)\n";
  std::string read;
  if (!velmio::testing_python::RunPython(reader, &read)) return;
  std::string want;
  for (const kelm::CDizovPalette& s : PaletteCommandSwatches(5, 4))
    want += std::to_string(s.color.r * 257) + " " + std::to_string(s.color.g * 257) + " " +
            std::to_string(s.color.b * 257) + "\n";
  EXPECT_EQ(read, want);
}

}  // namespace
}  // namespace app_test
