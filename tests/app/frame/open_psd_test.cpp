// Opening PSD files from the frame: a layered file into a new window, the box about a read that
// did not end at the end of the file (which still opens), the colour-management box of a CMYK
// file without a profile, and a refused file without a window. The files come from the layered
// reader's fixture writer (struct and zlib, not our writer).
#include <QStringList>

#include "dizov/engine/engine.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using D = kelm::NDialog;

class OpenPsd : public OpenSaveFixture {};

TEST_F(OpenPsd, LayeredFilesOpenWithTheirBoxes) {
  if (!velmio::testing_python::PythonHas({})) return;
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral(VELMIO_SOURCE_DIR "/tests/dizov/file/psd_fixture.py"), docs_.path()});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);

  // The box about an incomplete read is a warning that names the file, as other refusals are.
  const auto incomplete = [this](const wchar_t* file) { return L"Not a valid PSD file\n\n" + Doc(file); };
  struct Case {
    const wchar_t* file;
    bool opens;
    int layers;
    std::vector<std::wstring> boxes;
  };
  const Case cases[] = {
      {L"comp.psd", true, 6, {}},
      {L"flat_rgb5.psd", true, 1, {incomplete(L"flat_rgb5.psd")}},
      // 16 bits a channel, the merged image deflated as one stream for every channel.
      {L"lr16_zip2_one.psd", true, 2, {}},
      {L"flat16_zip3_one.psd", true, 1, {}},
      // Complete, with a merged image that cannot be inflated: a 16-bit file the reader accepted
      // is never called incomplete.
      {L"lr16_zip2_bad.psd", true, 2, {}},
      {L"cmyk_layers.psd", true, 3, {L"Color Management could not be done\n\n- ICC Profile is not embedded\n"}},
      {L"badsig.psd", false, 0, {incomplete(L"badsig.psd"), L"Failed to read the file\n\n" + Doc(L"badsig.psd")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kelm::unicode_to_utf8(c.file));
    shim::Dialogs::ClearLog();
    for (size_t i = 0; i < c.boxes.size(); ++i) shim::Dialogs::PushResult(D::RESULT_OK);
    EXPECT_EQ(MainForm->OpenProject(Doc(c.file), true, false), c.opens);
    EXPECT_EQ(Boxes(), c.boxes);
    for (const shim::DialogRequest& r : shim::Dialogs::Log()) {
      if (r.text.startsWith(QStringLiteral("Not a valid PSD file"))) {
        EXPECT_EQ(r.type, D::TYPE_WARNING);
      }
    }
    ASSERT_EQ(Windows(), c.opens ? 1 : 0);
    if (c.opens) {
      kelm::CDizovEngine* e = MainForm->AC()->ac->Core();
      EXPECT_EQ(e->LayerNum(), c.layers);
      EXPECT_EQ(e->FileName(), Doc(c.file));
      EXPECT_EQ(MainForm->MRUFile.Get(0), Doc(c.file));
    }
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
