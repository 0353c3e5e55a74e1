/*
 * Edits the colour management settings of the active document's engine, with each choice taking
 * effect as it is made. FormCreate gathers the installed profiles into Profiles, and SetControl
 * copies the engine's state into the controls. A handler looks the engine up through ActiveCMS,
 * changes it and calls Refresh, which rebuilds the transform and redraws the canvas and the colour
 * window. Profile changes then run SetControl again, so that the labels and boxes match the
 * engine. The profile boxes and the path lists are tied by position, with two fixed entries ahead
 * of the files.
 */
#include "app/windows/form_color_management.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/windows/control_names.h"
#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_color.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/sys.h"
#include "kelm/win/file_enum.h"
#include "platform/dialogs.h"

TFormColorManagement* FormColorManagement = nullptr;

namespace {

// A profile file read whole, refused when empty, unreadable or larger than any profile.
bool ReadProfileFile(const std::wstring& path, kelm::CFileRead& file) {
  // The size is tested before the file is opened, so an oversized file is never read into memory.
  // A size of 0 is refused as well.
  const uint64_t size = kelm::GetFileSize(path);
  if (size == 0 || size > kelm::CColorProfiles::kMaxProfileBytes) return false;
  return file.Open(path);
}

QLabel* CmsBoldLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Profile descriptions come from files: never read as markup.
  label->setTextFormat(Qt::PlainText);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

// Loading alone changes nothing on screen: both callers follow it with Refresh for the transform
// and the views, and SetControl for the profile's name.
void LoadProfile(kelm::CDizovEngineCMS* cms, bool rgb, const kelm::CFileRead& file) {
  if (rgb) {
    cms->OpenProfileRGB(file.Buffer(), file.Length());
  } else {
    cms->OpenProfileCMYK(file.Buffer(), file.Length());
  }
}

QString CmsName(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

// Builds and connects the controls only. The profile boxes stay empty until SetControl runs, and
// the intent box until FormCreate.
TFormColorManagement::TFormColorManagement(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  QFont f = font();
  f.setPixelSize(11);
  setFont(f);
  const bool japanese = kelm::SLocale() == kelm::SLOCALE_JAPANESE;
  // Takes both wordings, Japanese first, and picks one by the system locale, so the language is
  // fixed once the dialog is built.
  const auto text = [japanese](const char* ja, const char* en) {
    return QString::fromUtf8(japanese ? ja : en);
  };
  setWindowTitle(text("\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC\xE3\x83\x9E\xE3\x83\x8D\xE3\x82\xB8\xE3\x83\xA1\xE3\x83\xB3"
                      "\xE3\x83\x88\xE8\xA8\xAD\xE5\xAE\x9A",
                      "Color Management Settings"));
  auto* outer = new QVBoxLayout(this);
  CheckBoxColorProfile = new QCheckBox(text("\xE3\x82\xAB\xE3\x83\xA9\xE3\x83\xBC\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x95"
                                            "\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE9\x81\xA9\xE7\x94\xA8\xE3"
                                            "\x81\x97\xE3\x81\xA6\xE8\xA1\xA8\xE7\xA4\xBA",
                                            "Display with Applying Color Profile"),
                                       this);
  CheckBoxCMYK = new QCheckBox(text("CMYK\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE3\x83\x97\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x95",
                                    "CMYK Soft Proof"),
                               this);
  outer->addWidget(CheckBoxColorProfile);
  outer->addWidget(CheckBoxCMYK);
  // Builds one profile group and hands its label, box and button back through the pointers, so
  // that RGB and CMYK share a layout. It captures the constructor's locals by reference and must
  // not outlive it.
  const auto group = [&](const char* ja, const char* en, QLabel** label, QComboBox** combo, QPushButton** button) {
    auto* box = new QGroupBox(text(ja, en), this);
    auto* v = new QVBoxLayout(box);
    *label = CmsBoldLabel(box);
    v->addWidget(*label);
    *combo = new QComboBox(box);
    (*combo)->setMaxVisibleItems(32);
    v->addWidget(*combo);
    *button = new QPushButton(text("\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8B\xE3\x82\x89\xE8\xAA"
                                   "\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF",
                                   "Import from File"),
                              box);
    FitButtonToCaption(*button);
    v->addWidget(*button, 0, Qt::AlignRight);
    outer->addWidget(box);
    return box;
  };
  GroupBoxRGB = group("RGB\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "RGB Profile",
                      &LabelRGB, &ComboBoxRGB, &ButtonRGB);
  GroupBoxCMYK = group("CMYK\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "CMYK Profile",
                       &LabelCMYK, &ComboBoxCMYK, &ButtonCMYK);
  GroupBoxDisplay = new QGroupBox(text("\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3"
                                       "\x83\x97\xE3\x83\xAD\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB",
                                       "Display Profile"),
                                  this);
  auto* display = new QVBoxLayout(GroupBoxDisplay);
  LabelDisplay = CmsBoldLabel(GroupBoxDisplay);
  CheckBoxMonitor = new QCheckBox(text("\xE3\x83\xA2\xE3\x83\x8B\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x97\xE3\x83\xAD\xE3"
                                       "\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x82\x92\xE4\xBD\xBF\xE7\x94\xA8",
                                       "Use Monitor Profile"),
                                  GroupBoxDisplay);
  display->addWidget(LabelDisplay);
  display->addWidget(CheckBoxMonitor);
  outer->addWidget(GroupBoxDisplay);
  auto* intent = new QHBoxLayout;
  LabelIntent = new QLabel(text("\xE3\x83\xAC\xE3\x83\xB3\xE3\x83\x80\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xB0\xE3\x82\xA4"
                                "\xE3\x83\xB3\xE3\x83\x86\xE3\x83\xB3\xE3\x83\x88",
                                "Rendering Intent"),
                           this);
  LabelIntent->setTextFormat(Qt::PlainText);
  ComboBoxIntent = new QComboBox(this);
  intent->addWidget(LabelIntent);
  intent->addWidget(ComboBoxIntent, 1);
  outer->addLayout(intent);
  CheckBoxBlackPoint = new QCheckBox(text("\xE9\xBB\x92\xE7\x82\xB9\xE3\x81\xAE\xE8\xA3\x9C\xE6\xAD\xA3",
                                          "Black Point Compensation"),
                                     this);
  outer->addWidget(CheckBoxBlackPoint);
  auto* buttons = new QHBoxLayout;
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(text("\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB", "Cancel"), this);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  outer->addLayout(buttons);

  NameControls({{CheckBoxColorProfile, "CheckBoxColorProfile"}, {CheckBoxCMYK, "CheckBoxCMYK"},
                {GroupBoxRGB, "GroupBoxRGB"}, {LabelRGB, "LabelRGB"}, {ComboBoxRGB, "ComboBoxRGB"},
                {ButtonRGB, "ButtonRGB"}, {GroupBoxCMYK, "GroupBoxCMYK"}, {LabelCMYK, "LabelCMYK"},
                {ComboBoxCMYK, "ComboBoxCMYK"}, {ButtonCMYK, "ButtonCMYK"}, {GroupBoxDisplay, "GroupBoxDisplay"},
                {LabelDisplay, "LabelDisplay"}, {CheckBoxMonitor, "CheckBoxMonitor"}, {LabelIntent, "LabelIntent"},
                {ComboBoxIntent, "ComboBoxIntent"}, {CheckBoxBlackPoint, "CheckBoxBlackPoint"},
                {BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});
  // Both buttons only report a result. By then the handlers below have already passed the settings
  // to the engine, so a caller that wants to undo them has to keep the old ones itself.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  // The user's choices only: SetControl fills the boxes with their signals blocked.
  QObject::connect(ComboBoxRGB, &QComboBox::activated, this, [this](int i) { ComboBoxRGBSelect(i); });
  QObject::connect(ComboBoxCMYK, &QComboBox::activated, this, [this](int i) { ComboBoxCMYKSelect(i); });
  QObject::connect(ComboBoxIntent, &QComboBox::activated, this, [this](int i) { ComboBoxIntentSelect(i); });
  QObject::connect(ButtonRGB, &QPushButton::clicked, this, [this] { ButtonRGBClick(); });
  QObject::connect(ButtonCMYK, &QPushButton::clicked, this, [this] { ButtonCMYKClick(); });
  // clicked comes from the user and not from setChecked, so SetControl can set the check boxes
  // without blocking their signals or starting these handlers.
  QObject::connect(CheckBoxBlackPoint, &QCheckBox::clicked, this, [this] { CheckBoxBlackPointClick(); });
  QObject::connect(CheckBoxColorProfile, &QCheckBox::clicked, this, [this] { CheckBoxColorProfileClick(); });
  QObject::connect(CheckBoxCMYK, &QCheckBox::clicked, this, [this] { CheckBoxCMYKClick(); });
  QObject::connect(CheckBoxMonitor, &QCheckBox::clicked, this, [this] { CheckBoxMonitorClick(); });
}

// One index serves both string forms. In this code 0 to 3 are the rendering intents, 10 and 11 the
// first entries of the RGB and CMYK boxes, 12 the entry that clears a profile, 13 and 14 the
// warnings for a profile of the wrong kind, and 15 the warning that no display profile exists.
std::wstring TFormColorManagement::Str(int index) { return ColorManagementStr(index); }
QString TFormColorManagement::NStr(int index) { return QString::fromStdWString(ColorManagementStr(index)); }

void TFormColorManagement::FormCreate(shim::TObject*) {
  ComboBoxIntent->clear();
  // The order must match IntentType: SetControl uses the engine's intent as the index, and
  // ComboBoxIntentSelect casts the index back.
  for (int i = 0; i < 4; ++i) ComboBoxIntent->addItem(NStr(i));
  ICCFolder = kelm::CDizovEngineCMS::GetICCDirectory();
  // The system folder gets its slash here, while MainForm's folder is passed as it stands and must
  // already end the way ListUp expects. Profiles from the second folder are added after those of
  // the first.
  if (!ICCFolder.empty()) AddProfiles(ICCFolder + L"/");
  if (MainForm != nullptr && !MainForm->ICCProfileFolder.empty()) AddProfiles(MainForm->ICCProfileFolder);
}

void TFormColorManagement::AddProfiles(const std::wstring& folder) {
  kelm::CFileEnum files;
  // Both extensions are in common use for ICC profiles.
  files.ExtractAdd(L".icc");
  files.ExtractAdd(L".icm");
  files.ListUp(folder, false);
  // AddProfile skips files larger than any profile before reading them.
  for (const std::wstring& path : files.Files()) Profiles.AddProfile(path);
}

// Gives null when there is no main form, active document, canvas or engine. The handlers ask again
// each time, since the active document can change and a kept pointer could then refer to the wrong
// engine.
kelm::CDizovEngineCMS* TFormColorManagement::ActiveCMS() {
  TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr;
  kelm::CDizovEngine* engine = child != nullptr && child->ac != nullptr ? child->ac->Core() : nullptr;
  return engine != nullptr ? engine->CMS() : nullptr;
}

// The transform is rebuilt first, because the redraws that follow are meant to show it. The colour
// window is included since its picker and swatches pass through ApplyCMS. The argument must not be
// null.
void TFormColorManagement::Refresh(kelm::CDizovEngineCMS* cms) {
  cms->RefreshTransform();
  if (TMDIChild* child = MainForm != nullptr ? MainForm->AC() : nullptr) child->UpdateViewDirty();
  if (FormColor != nullptr) FormColor->UpdateView();
}

void TFormColorManagement::SetControl(kelm::CDizovEngineCMS* cms) {
  // Without an engine the controls keep what they last showed.
  if (cms == nullptr) return;
  filling_ = true;
  // The blockers silence the boxes until the method returns, while filling_ makes SelectProfile
  // ignore any call during the refill. The flag is cleared at the end, so a return added in
  // between would leave profile selection dead.
  const QSignalBlocker b0(ComboBoxRGB), b1(ComboBoxCMYK), b2(ComboBoxIntent);
  CheckBoxColorProfile->setChecked(cms->Enabled());
  CheckBoxColorProfile->setEnabled(cms->CanTransformDisp());
  CheckBoxCMYK->setChecked(cms->CMYKSoftProof());
  // Soft proofing needs a usable CMYK transform and colour management switched on; with either one
  // missing the box is greyed but keeps its check mark.
  CheckBoxCMYK->setEnabled(cms->CanTransformCMYK() && cms->Enabled());
  ComboBoxIntent->setCurrentIndex(cms->Intent());
  CheckBoxBlackPoint->setChecked(cms->BlackPoint());
  const QString none = QStringLiteral("-----");
  LabelRGB->setText(cms->HasProfileRGB() ? CmsName(cms->ProfileNameRGB()) : none);
  LabelCMYK->setText(cms->HasProfileCMYK() ? CmsName(cms->ProfileNameCMYK()) : none);
  ComboBoxRGB->clear();
  // Entry 0 is a caption that does nothing when chosen, and entry 1 clears the profile. The box
  // goes back to entry 0 after each fill; the profile in use is named by the label above it.
  ComboBoxRGB->addItem(NStr(10));
  ComboBoxRGB->addItem(NStr(12));
  // Files start at entry 2 in the order of Profiles. With three names the box has five entries,
  // and entry 4 is the third file. SelectProfile relies on this offset.
  for (const std::string& name : Profiles.rgbNames) ComboBoxRGB->addItem(CmsName(name));
  ComboBoxRGB->setCurrentIndex(0);
  ComboBoxCMYK->clear();
  ComboBoxCMYK->addItem(NStr(11));
  ComboBoxCMYK->addItem(NStr(12));
  for (const std::string& name : Profiles.cmykNames) ComboBoxCMYK->addItem(CmsName(name));
  ComboBoxCMYK->setCurrentIndex(0);
  if (cms->HasProfileDisp()) {
    LabelDisplay->setText(CmsName(cms->ProfileNameDisp()));
    // The monitor switch can be used only if the display profile has data behind it.
    CheckBoxMonitor->setEnabled(!cms->ProfileDataDisp().empty());
    // With no main form to ask, the monitor profile counts as in use.
    CheckBoxMonitor->setChecked(MainForm == nullptr || MainForm->Config().useMonitorProfile);
  } else {
    LabelDisplay->setText(none);
  }
  filling_ = false;
}

void TFormColorManagement::FormShow(shim::TObject*) {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  // The warning needs an engine that lacks a display profile; with no document open nothing is
  // shown.
  if (cms != nullptr && !cms->HasProfileDisp()) {
    kelm::NDialog::Show(this, L"", Str(15), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
  }
}

void TFormColorManagement::SelectProfile(bool rgb, int index) {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  // Index 0 is the caption entry, and a negative index means that nothing is selected.
  if (cms == nullptr || filling_ || index <= 0) return;
  if (index == 1) {
    if (rgb) {
      cms->ClearProfileRGB();
    } else {
      cms->ClearProfileCMYK();
    }
  } else {
    const std::vector<std::wstring>& paths = rgb ? Profiles.rgbPaths : Profiles.cmykPaths;
    // Skips the two fixed entries: index 2 is path 0. The size test below also covers an index
    // past the end of the list.
    const size_t i = size_t(index - 2);
    kelm::CFileRead file;
    // A listed file may be gone or changed since start: the profile in use stays then.
    if (i >= paths.size() || !ReadProfileFile(paths[i], file)) {
      // Nothing was loaded, so there is no transform to refresh; filling the controls again moves
      // the box from the failed entry back to its caption.
      SetControl(cms);
      return;
    }
    LoadProfile(cms, rgb, file);
  }
  Refresh(cms);
  // Comes last, so that the labels and the enabled states are read from the engine after the
  // change.
  SetControl(cms);
}

void TFormColorManagement::ComboBoxRGBSelect(int index) { SelectProfile(true, index); }
void TFormColorManagement::ComboBoxCMYKSelect(int index) { SelectProfile(false, index); }

// Loads a file chosen by the user into the active engine. It is not added to Profiles, so it shows
// in the label but not in the box. Cancelling, or a file that cannot be read or is no valid
// profile, leaves everything unchanged without a message.
void TFormColorManagement::ImportProfile(bool rgb) {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  if (cms == nullptr) return;
  int filterIndex = 1;
  QString chosen;
  if (!shim::Dialogs::OpenFile(this, QString(), QStringLiteral("ICC Profile (*.icc)"), &filterIndex, QString(),
                               &chosen)) {
    return;
  }
  kelm::CFileRead file;
  if (!ReadProfileFile(chosen.toStdWString(), file)) return;
  kelm::CDizovEngineCMS::ColorMode mode = kelm::CDizovEngineCMS::COLOR_RGB;
  std::string name;
  // The kind is read from the file's contents, since the name and extension do not tell RGB from
  // CMYK. The listed files need no such step in SelectProfile, as they come from separate RGB and
  // CMYK lists.
  if (!kelm::CDizovEngineCMS::CheckICCProfile(file.Buffer(), file.Length(), &mode, &name)) return;
  const kelm::CDizovEngineCMS::ColorMode want = rgb ? kelm::CDizovEngineCMS::COLOR_RGB : kelm::CDizovEngineCMS::COLOR_CMYK;
  // A CMYK profile chosen through the RGB button gives mode COLOR_CMYK against COLOR_RGB, so text
  // 13 is shown and the current profile stays. The reverse case shows text 14.
  if (mode != want) {
    kelm::NDialog::Show(this, L"", Str(rgb ? 13 : 14), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
    return;
  }
  LoadProfile(cms, rgb, file);
  Refresh(cms);
  SetControl(cms);
}

void TFormColorManagement::ButtonRGBClick() { ImportProfile(true); }
void TFormColorManagement::ButtonCMYKClick() { ImportProfile(false); }

namespace {

// A switch's work under the wait cursor, then the refresh.
template <class Work>
void CmsSwitch(kelm::CDizovEngineCMS* cms, Work work, void (*refresh)(kelm::CDizovEngineCMS*)) {
  // The null test here covers the handlers' lambdas too: they use cms without a test of their own,
  // and work is not called without an engine.
  if (cms == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  work();
  // Runs after the change and before the cursor is restored, so the wait cursor also covers
  // rebuilding the transform.
  refresh(cms);
  kelm::EndWaitCursor(cursor);
}

}  // namespace

void TFormColorManagement::ComboBoxIntentSelect(int index) {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  // The cast depends on FormCreate having added the intents in enum order.
  CmsSwitch(cms, [&] { cms->SetIntent(static_cast<kelm::CDizovEngineCMS::IntentType>(index)); }, &Refresh);
}

void TFormColorManagement::CheckBoxBlackPointClick() {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  // Qt emits clicked after the box has changed, so isChecked() is already the new state.
  CmsSwitch(cms, [&] { cms->SetBlackPoint(CheckBoxBlackPoint->isChecked()); }, &Refresh);
}

void TFormColorManagement::CheckBoxColorProfileClick() {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  CmsSwitch(cms, [&] { cms->SetEnabled(CheckBoxColorProfile->isChecked()); }, &Refresh);
  if (cms != nullptr) CheckBoxCMYK->setEnabled(cms->Enabled());
}

void TFormColorManagement::CheckBoxCMYKClick() {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  // Only the engine's flag and the views change; the loaded CMYK profile is left in place.
  CmsSwitch(cms, [&] { cms->SetCMYKSoftProof(CheckBoxCMYK->isChecked()); }, &Refresh);
}

void TFormColorManagement::CheckBoxMonitorClick() {
  kelm::CDizovEngineCMS* cms = ActiveCMS();
  CmsSwitch(
      cms,
      [&] {
        cms->SetUseMonitorProfile(CheckBoxMonitor->isChecked());
        // The name is read again after the switch, because the display profile in use may now be
        // another one and the label would go on naming the old one. With no display profile the
        // label is left alone.
        if (cms->HasProfileDisp()) LabelDisplay->setText(CmsName(cms->ProfileNameDisp()));
      },
      &Refresh);
}
