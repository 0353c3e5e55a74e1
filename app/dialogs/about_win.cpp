/*
 * Both about boxes share one layout, built by the base constructor; the derived classes pass it
 * their sizes, and TAboutBox3 also takes its title from the main form when shown. The name and
 * version come from constants of CDizovBrushProgram and are turned into wide strings for the label
 * and the status bar. The OK button and the last counted press on the picture both end the box by
 * setting ModalResult to mrOk.
 */
#include "app/dialogs/about_win.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/frame/main_form.h"
#include "dizov/brush/brush_program.h"
#include "platform/control_events.h"

TAboutBox* AboutBox = nullptr;
TAboutBox3* AboutBox3 = nullptr;

namespace {

// The product picture: the name over a sky-to-paper ramp crossed by one brush stroke.
QPixmap AboutPicture(int width, int height) {
  // Lengths are fractions of the picture's size, so one routine serves both boxes: at 300 x 200
  // the pen is 8 pixels wide, the letters are 40 pixels high and the name's band starts at y = 25.
  QPixmap picture(width, height);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0.0, QColor(0x2E, 0x4A, 0x7A));
  sky.setColorAt(1.0, QColor(0xF4, 0xEF, 0xE6));
  // A new QPixmap holds undefined pixels; this fill covers them all before the stroke and then the
  // name go on top.
  p.fillRect(0, 0, width, height, sky);
  QPainterPath stroke;
  stroke.moveTo(width * 0.08, height * 0.78);
  stroke.cubicTo(width * 0.35, height * 0.55, width * 0.6, height * 0.95, width * 0.92, height * 0.62);
  p.setPen(QPen(QColor(0x1B, 0x1B, 0x1B), height / 25.0, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(stroke);
  QFont f = p.font();
  f.setPixelSize(height / 5);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, height / 8, width, height / 3), Qt::AlignCenter, QString::fromLatin1(kelm::CDizovBrushProgram::kAppName));
  return picture;
}

}  // namespace

TAboutBoxBase::TAboutBoxBase(QWidget* owner, int pictureWidth, int pictureHeight, int clientWidth, int clientHeight)
    : FormBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  auto* outer = new QVBoxLayout(this);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setFixedSize(pictureWidth, pictureHeight);
  Image1->setPixmap(AboutPicture(pictureWidth, pictureHeight));
  outer->addWidget(Image1, 0, Qt::AlignHCenter);
  LabelURL = MakeLabel(this, "LabelURL", "");
  LabelURL->setText(QString::fromStdWString(LicenceText()));
  LabelURL->setWordWrap(true);
  outer->addWidget(LabelURL);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  outer->addWidget(BitBtn1, 0, Qt::AlignHCenter);
  StatusBar = MakeStatusBar(this, "StatusBar");
  outer->addWidget(StatusBar);
  FitClient(this, clientWidth, clientHeight);
  QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  shim::OnMouse(Image1, {[this](int, int) { Image1MouseDown(); }, nullptr, nullptr});
}

void TAboutBoxBase::FormCreate(shim::TObject*) {
  presses_ = 0;
  StatusBar->showMessage(QString::fromStdWString(VersionLine()));
}

std::wstring TAboutBoxBase::VersionLine() {
  const std::string version = kelm::CDizovBrushProgram::kAppVersion;
  // Each char becomes one wchar_t, which is right for ASCII text only.
  return L"ver. " + std::wstring(version.begin(), version.end());
}

std::wstring TAboutBoxBase::LicenceText() {
  const std::string version = kelm::CDizovBrushProgram::kAppVersion;
  const std::string name = kelm::CDizovBrushProgram::kAppName;
  return std::wstring(name.begin(), name.end()) + L" " + std::wstring(version.begin(), version.end());
}

void TAboutBoxBase::Image1MouseDown() {
  // Presses 1 to 6 leave at the second test, the seventh goes on, and later ones leave here, so
  // the reveal happens once until FormCreate zeroes the count. Without a main form the seventh
  // press just closes the box.
  if (presses_ >= kRevealPresses) return;
  if (++presses_ < kRevealPresses) return;
  if (MainForm != nullptr) MainForm->RevealDeveloperMenu();
  ModalResult = shim::mrOk;
}

TAboutBox::TAboutBox(QWidget* owner) : TAboutBoxBase(owner, 300, 200, 309, 268) {}

TAboutBox3::TAboutBox3(QWidget* owner) : TAboutBoxBase(owner, 550, 309, 558, 369) {}

void TAboutBox3::FormShow(shim::TObject*) {
  if (MainForm != nullptr) setWindowTitle(MainForm->windowTitle());
}
