// The colour management dialog over real profile files in a temporary "icc_profile" folder:
// what each chooser lists (with Little CMS's own descriptions), choosing, removing and importing
// profiles, the warnings, the switches acting on the document at once, Cancel by the frame's
// protocol, and a listed file that disappeared.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows/form_color_management.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "kelm/base/charcode.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCmsSRGB = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kCmsAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
constexpr const char* kCmsCMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Little CMS's description of a profile file.
std::string CmsDescription(const char* path) {
  cmsHPROFILE h = cmsOpenProfileFromFile(path, "r");
  if (h == nullptr) return "(unreadable)";
  char text[256] = {};
  cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
  cmsCloseProfile(h);
  return text;
}

std::vector<std::string> CmsItems(const QComboBox* box) {
  std::vector<std::string> v;
  for (int i = 0; i < box->count(); ++i) v.push_back(box->itemText(i).toStdString());
  return v;
}

// A click on a check box's indicator (a click right of a short caption misses the box).
void CmsTick(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2)); }

std::string CmsText(int i) { return QString::fromStdWString(ColorManagementStr(i)).toStdString(); }

class ColorManagement : public MdiFixture {
 protected:
  void SetUp() override {
    // The system's profile folder: an empty one of our own, so that only ours are listed.
    savedData_ = qgetenv("XDG_DATA_HOME");
    MdiFixture::SetUp();
    if (!velmio::testing_deps::Have("icc-profiles-free", velmio::testing_deps::HaveFile(kCmsSRGB))) return;
    if (!velmio::testing_deps::Have("libgs-common", velmio::testing_deps::HaveFile(kCmsCMYK))) return;
    ready_ = true;
    const fs::path data = fs::path(xdg_->Root().toStdString()) / "data";
    fs::create_directories(data / "icc");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    folder_ = fs::path(kelm::unicode_to_utf8(MainForm->ICCProfileFolder));
    fs::create_directories(folder_);
    fs::copy_file(kCmsSRGB, folder_ / "sRGB.icc");
    fs::copy_file(kCmsAdobe, folder_ / "adobe.icm");
    fs::copy_file(kCmsCMYK, folder_ / "default_cmyk.icc");
    {
      std::ifstream in(kCmsSRGB, std::ios::binary);
      std::vector<char> head(200);
      in.read(head.data(), std::streamsize(head.size()));
      std::ofstream(folder_ / "truncated.icc", std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    std::ofstream(folder_ / "notes.icc") << "not a profile\n";
    fs::copy_file(kCmsSRGB, folder_ / "srgb_copy.txt");
    // Far larger than any profile: skipped without being read (the file is sparse).
    { std::ofstream(folder_ / "huge.icc"); }
    fs::resize_file(folder_ / "huge.icc", 200ull << 20);
    FormColorManagement->Profiles = kelm::CColorProfiles();
    FormColorManagement->FormCreate(FormColorManagement);
    doc_ = NewDoc(64, 48);
    QCoreApplication::processEvents();
    cms_ = doc_ != nullptr ? doc_->ac->Core()->CMS() : nullptr;
  }
  void TearDown() override {
    MdiFixture::TearDown();
    if (savedData_.isNull()) {
      qunsetenv("XDG_DATA_HOME");
    } else {
      qputenv("XDG_DATA_HOME", savedData_);
    }
  }

  // Chooses a line of a chooser as the user does.
  static void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    box->activated(index);
  }

  bool ready_ = false;
  QByteArray savedData_;
  fs::path folder_;
  TMDIChild* doc_ = nullptr;
  kelm::CDizovEngineCMS* cms_ = nullptr;
};

TEST_F(ColorManagement, ChoosersListEachSpaceWithItsDescription) {
  if (!ready_) return;
  ASSERT_NE(cms_, nullptr);
  FormColorManagement->SetControl(cms_);
  std::vector<std::string> rgb = CmsItems(FormColorManagement->ComboBoxRGB);
  ASSERT_EQ(rgb.size(), 4u);
  EXPECT_EQ(rgb[0], CmsText(10));
  EXPECT_EQ(rgb[1], CmsText(12));
  std::vector<std::string> names(rgb.begin() + 2, rgb.end());
  std::sort(names.begin(), names.end());
  std::vector<std::string> want = {CmsDescription(kCmsSRGB), CmsDescription(kCmsAdobe)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
  EXPECT_EQ(CmsItems(FormColorManagement->ComboBoxCMYK),
            (std::vector<std::string>{CmsText(11), CmsText(12), CmsDescription(kCmsCMYK)}));
  EXPECT_EQ(FormColorManagement->Profiles.rgbPaths.size(), 2u);
  // Descriptions never read as markup.
  EXPECT_EQ(FormColorManagement->LabelRGB->textFormat(), Qt::PlainText);
  EXPECT_EQ(FormColorManagement->LabelCMYK->textFormat(), Qt::PlainText);
  EXPECT_EQ(FormColorManagement->LabelDisplay->textFormat(), Qt::PlainText);
  EXPECT_EQ(CmsItems(FormColorManagement->ComboBoxIntent),
            (std::vector<std::string>{CmsText(0), CmsText(1), CmsText(2), CmsText(3)}));
}

TEST_F(ColorManagement, ChooseRemoveImportAndSwitches) {
  if (!ready_) return;
  ASSERT_NE(cms_, nullptr);
  TFormColorManagement* f = FormColorManagement;
  f->SetControl(cms_);
  const auto& rgbPaths = f->Profiles.rgbPaths;
  const int srgb = int(std::find(rgbPaths.begin(), rgbPaths.end(), kelm::utf8_to_unicode((folder_ / "sRGB.icc").string())) -
                       rgbPaths.begin());
  ASSERT_LT(srgb, 2);
  f->show();
  QCoreApplication::processEvents();
  Choose(f->ComboBoxRGB, 2 + srgb);
  EXPECT_EQ(f->LabelRGB->text().toStdString(), CmsDescription(kCmsSRGB));
  EXPECT_EQ(f->ComboBoxRGB->currentIndex(), 0);
  EXPECT_TRUE(cms_->HasProfileRGB());
  EXPECT_TRUE(f->CheckBoxColorProfile->isEnabled());
  Choose(f->ComboBoxCMYK, 2);
  EXPECT_EQ(f->LabelCMYK->text().toStdString(), CmsDescription(kCmsCMYK));

  // The switches act on the document's object at once.
  CmsTick(f->CheckBoxColorProfile);
  EXPECT_TRUE(cms_->Enabled());
  EXPECT_TRUE(f->CheckBoxCMYK->isEnabled());
  CmsTick(f->CheckBoxCMYK);
  EXPECT_TRUE(cms_->CMYKSoftProof());
  const bool black = cms_->BlackPoint();
  CmsTick(f->CheckBoxBlackPoint);
  EXPECT_EQ(cms_->BlackPoint(), !black);
  Choose(f->ComboBoxIntent, 3);
  EXPECT_EQ(cms_->Intent(), kelm::CDizovEngineCMS::INTENTTYPE_ABSOLUTE);
  CmsTick(f->CheckBoxColorProfile);
  EXPECT_FALSE(cms_->Enabled());
  EXPECT_FALSE(f->CheckBoxCMYK->isEnabled());
  CmsTick(f->CheckBoxColorProfile);

  // Removing the RGB profile: "-----", and no soft proof without it.
  Choose(f->ComboBoxRGB, 1);
  EXPECT_EQ(f->LabelRGB->text().toStdString(), "-----");
  EXPECT_FALSE(cms_->HasProfileRGB());
  EXPECT_FALSE(f->CheckBoxCMYK->isEnabled());

  // A CMYK profile through the RGB button: text 13, nothing changes.
  shim::Dialogs::ClearLog();
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    r.fileName = QString::fromUtf8(kCmsCMYK);
    return 1;
  });
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  QTest::mouseClick(f->ButtonRGB, Qt::LeftButton);
  ASSERT_EQ(shim::Dialogs::Log().size(), 2u);
  EXPECT_EQ(shim::Dialogs::Log()[1].text.toStdString(), CmsText(13));
  EXPECT_FALSE(cms_->HasProfileRGB());
  // The right space loads, though the file is in no list.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    r.fileName = QString::fromUtf8(kCmsAdobe);
    return 1;
  });
  QTest::mouseClick(f->ButtonRGB, Qt::LeftButton);
  EXPECT_EQ(f->LabelRGB->text().toStdString(), CmsDescription(kCmsAdobe));
  // A file that is no profile is ignored without a word.
  shim::Dialogs::ClearLog();
  shim::Dialogs::Push([this](shim::DialogRequest& r) {
    r.fileName = QString::fromStdString((folder_ / "notes.icc").string());
    return 1;
  });
  QTest::mouseClick(f->ButtonCMYK, Qt::LeftButton);
  EXPECT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(f->LabelCMYK->text().toStdString(), CmsDescription(kCmsCMYK));
  f->hide();
}

TEST_F(ColorManagement, CancelBringsBackIntentAndProfile) {
  if (!ready_) return;
  ASSERT_NE(cms_, nullptr);
  TFormColorManagement* f = FormColorManagement;
  // The frame's protocol: a copy kept, the dialog filled and shown.
  kelm::CFileRead adobe;
  ASSERT_TRUE(adobe.Open(kelm::utf8_to_unicode(kCmsAdobe)));
  cms_->OpenProfileRGB(adobe.Buffer(), adobe.Length());
  cms_->SetIntent(kelm::CDizovEngineCMS::INTENTTYPE_SATURATION);
  cms_->RefreshTransform();
  kelm::CDizovEngineCMS backup;
  backup.Copy(*cms_);
  f->SetControl(cms_);
  EXPECT_EQ(f->ComboBoxIntent->currentIndex(), 1);
  Choose(f->ComboBoxIntent, 2);
  Choose(f->ComboBoxRGB, 2);
  Choose(f->ComboBoxRGB, 3);
  ASSERT_EQ(cms_->Intent(), kelm::CDizovEngineCMS::INTENTTYPE_RELATIVE);
  // Cancel.
  cms_->Copy(backup);
  doc_->UpdateViewDirty();
  EXPECT_EQ(cms_->Intent(), kelm::CDizovEngineCMS::INTENTTYPE_SATURATION);
  EXPECT_EQ(cms_->ProfileNameRGB(), CmsDescription(kCmsAdobe));
  EXPECT_EQ(cms_->ProfileDataRGB().size(), size_t(adobe.Length()));
}

// A listed profile whose file went away after start: the profile in use stays and the dialog
// is filled again.
TEST_F(ColorManagement, AListedFileThatIsGoneKeepsTheProfile) {
  if (!ready_) return;
  ASSERT_NE(cms_, nullptr);
  TFormColorManagement* f = FormColorManagement;
  kelm::CFileRead adobe;
  ASSERT_TRUE(adobe.Open(kelm::utf8_to_unicode(kCmsAdobe)));
  cms_->OpenProfileRGB(adobe.Buffer(), adobe.Length());
  cms_->RefreshTransform();
  f->SetControl(cms_);
  const auto& rgbPaths = f->Profiles.rgbPaths;
  const int srgb = int(std::find(rgbPaths.begin(), rgbPaths.end(), kelm::utf8_to_unicode((folder_ / "sRGB.icc").string())) -
                       rgbPaths.begin());
  ASSERT_LT(srgb, 2);
  fs::remove(folder_ / "sRGB.icc");
  f->ComboBoxRGB->setCurrentIndex(2 + srgb);
  f->ComboBoxRGB->activated(2 + srgb);
  EXPECT_TRUE(cms_->HasProfileRGB());
  EXPECT_EQ(cms_->ProfileNameRGB(), CmsDescription(kCmsAdobe));
  EXPECT_EQ(f->LabelRGB->text().toStdString(), CmsDescription(kCmsAdobe));
  EXPECT_EQ(f->ComboBoxRGB->currentIndex(), 0);
}

TEST_F(ColorManagement, WarningAtShowWithoutADisplayProfile) {
  if (!ready_) return;
  ASSERT_NE(cms_, nullptr);
  TFormColorManagement* f = FormColorManagement;
  shim::Dialogs::ClearLog();
  f->show();
  f->hide();
  EXPECT_TRUE(shim::Dialogs::Log().empty());
  cms_->ClearProfile(kelm::CDizovEngineCMS::PROFILE_SRGB);
  ASSERT_FALSE(cms_->HasProfileDisp());
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  f->SetControl(cms_);
  f->show();
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdString(), CmsText(15));
  EXPECT_EQ(shim::Dialogs::Log()[0].type, int(kelm::NDialog::TYPE_WARNING));
  EXPECT_EQ(f->LabelDisplay->text().toStdString(), "-----");
  f->hide();
}

}  // namespace
}  // namespace app_test
