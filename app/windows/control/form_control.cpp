/*
 * Builds the tool options window and shows the panel that suits the current tool. The constructor
 * creates the controls up front, parented to panels that start hidden and disabled; FormCreate
 * then fills the lists, attaches the sliders and preview images, loads the settings and binds the
 * handlers, in that order. After that, UpdatePanel asks CurrentPanel which panel the shared tool
 * state calls for and fits the window to it, while painting refreshes the bars, the previews and
 * the tool picture. Paint boxes only point at images and bars that are members of the form, so the
 * destructor detaches them first.
 */
#include "app/windows/control/form_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "app/translation/translate_untabled.h"
#include "app/windows/form_align.h"
#include "app/windows/form_resource.h"
#include "app/windows/form_toolbar.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "platform/surface_widget.h"

// Starts null, and neither the constructor nor the destructor here changes it.
TFormControl* FormControl = nullptr;

namespace {

// The panel starts disabled as well as hidden because UpdatePanel reads the enabled flag as the
// mark of a panel on show. The height is more than decoration: UpdatePanel adds it to the window
// height, so it must cover the lowest control placed in the panel.
QFrame* MakePanel(QWidget* parent, int height, bool bevel) {
  auto* panel = new QFrame(parent);
  panel->setFrameShape(bevel ? QFrame::Panel : QFrame::NoFrame);
  panel->setFrameShadow(QFrame::Raised);
  panel->resize(185, height);
  panel->setEnabled(false);
  panel->hide();
  return panel;
}

// Returns the pointer with its own type, so a control can be created, placed and stored in its
// member in one expression.
template <class W>
W* Place(W* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

QCheckBox* Check(QWidget* panel, const char* text, int x, int y, int w, int h, bool on) {
  auto* box = Place(new QCheckBox(QString::fromUtf8(text), panel), x, y, w, h);
  box->setChecked(on);
  return box;
}

// The plain text format keeps a translated caption with angle brackets from being read as markup.
// For a non-empty text the width and height given here are soon replaced by adjustSize; only an
// empty value label, such as the 18 by 13 one beside a tolerance bar, keeps them.
QLabel* Label(QWidget* panel, const QString& text, int x, int y, int w, int h) {
  auto* label = Place(new QLabel(text, panel), x, y, w, h);
  label->setTextFormat(Qt::PlainText);
  // Captions size themselves to their text, as the design's labels do; value labels keep their
  // place for the numbers written later.
  if (!text.isEmpty()) label->adjustSize();
  return label;
}

QLabel* Label(QWidget* panel, const char* text, int x, int y, int w, int h) {
  return Label(panel, QString::fromUtf8(text), x, y, w, h);
}

// The rows argument is how many entries the opened list shows before it scrolls. The symmetry
// boxes pass 30 for at most 15 entries and the stabilization box 41 for its entries 0 to 40, so
// these open in full.
QComboBox* List(QWidget* panel, int x, int y, int w, int h, int rows = 8) {
  auto* box = Place(new QComboBox(panel), x, y, w, h);
  box->setMaxVisibleItems(rows);
  return box;
}

// An editable combo box without completion, for the roundness ratios.
QComboBox* EditList(QWidget* panel, int x, int y, int w, int h) {
  auto* box = List(panel, x, y, w, h);
  box->setEditable(true);
  // A typed ratio such as 75 stays in the edit field and is not added to the list. Without the
  // completer, typing 8 is not extended to 80.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  for (const char* item : {"100", "80", "60", "40", "20"}) box->addItem(QString::fromLatin1(item));
  box->setEditText(QStringLiteral("100"));
  return box;
}

QLineEdit* Edit(QWidget* panel, const char* text, int x, int y, int w, int h) {
  return Place(new QLineEdit(QString::fromLatin1(text), panel), x, y, w, h);
}

// The range goes in before the position, so the start value is set when its own bounds are already
// in place. Callers that associate an edit give it the same start text as the position, for
// example "4" and 4, so the two agree from the beginning.
shim::TUpDown* UpDown(QWidget* panel, int x, int y, int w, int h, int min, int max, int position) {
  auto* ud = Place(new shim::TUpDown(panel), x, y, w, h);
  ud->SetRange(min, max);
  ud->SetPosition(position);
  return ud;
}

// The box starts with no surface. FormCreate or UpdateToolView attaches one later, and the box
// does not own it.
velmio::SurfaceWidget* PaintBox(QWidget* panel, int x, int y, int w, int h) {
  return Place(new velmio::SurfaceWidget(panel), x, y, w, h);
}

// Qt makes radio buttons with the same parent exclude each other, so the buttons of one panel form
// a group without further setup. Each group passes true for just one button.
QRadioButton* Radio(QWidget* panel, const char* text, int x, int y, int w, int h, bool on) {
  auto* button = Place(new QRadioButton(QString::fromUtf8(text), panel), x, y, w, h);
  button->setChecked(on);
  return button;
}

// Without a focus policy, a click on the button leaves the keyboard focus where it was.
QToolButton* SpeedButton(QWidget* panel, int x, int y) {
  auto* button = Place(new QToolButton(panel), x, y, 23, 22);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// An arrow of the move buttons, pointing left (0), up (1), down (2) or right (3).
QImage ArrowPicture(int size, int direction) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  // The triangle spans the middle half of the picture. At size 16, a is 4, b is 12 and m is 8, so
  // the left arrow has its tip at (4, 8) and its base from (12, 4) to (12, 12).
  const double s = size, a = s * 0.25, b = s * 0.75, m = s * 0.5;
  QPolygonF shape;
  switch (direction) {
    case 0: shape << QPointF(a, m) << QPointF(b, a) << QPointF(b, b); break;
    case 1: shape << QPointF(m, a) << QPointF(b, b) << QPointF(a, b); break;
    case 2: shape << QPointF(m, b) << QPointF(a, a) << QPointF(b, a); break;
    default: shape << QPointF(b, m) << QPointF(a, a) << QPointF(a, b); break;
  }
  p.drawPolygon(shape);
  return image;
}

}  // namespace

// The numbers in InitLists are entry numbers for this lookup, not positions in a combo box. NStr
// wraps the result as a QString.
std::wstring TFormControl::Str(int n) { return ControlStr(n); }

TFormControl::TFormControl(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, 0);
  setWindowTitle(QString::fromWCharArray(L"ツールオプション"));
  // The font must be set before BuildPanels: the child controls inherit it, and Label measures its
  // captions with it at once.
  QFont font = this->font();
  font.setPixelSize(11);
  setFont(font);
  TimerUpdate = new QTimer(this);
  // The interval and the slot are prepared here, but the constructor does not start the timer. The
  // timer is a child of the form, so it goes away with it.
  TimerUpdate->setInterval(250);
  QObject::connect(TimerUpdate, &QTimer::timeout, this, [this] { UpdateTimer(); });
  PaintBoxTool = Place(new velmio::SurfaceWidget(this), 6, 4, 24, 22);
  PaintBoxTool->hide();
  LabelTool = Label(this, "", 36, 8, 145, 13);
  // Each list receives its pictures in the direction order 0 to 3, which FormCreate relies on when
  // it pairs them with the four move buttons.
  for (int size : {16, 32}) {
    for (int d = 0; d < 4; ++d) (size == 16 ? ImageList100 : ImageList200).push_back(ArrowPicture(size, d));
  }
  BuildPanels();
}

TFormControl::~TFormControl() {
  // The hooks point at this form and its controls, so they are cleared while both still exist, in
  // the reverse of the order in which FormCreate set them.
  for (auto it = Hooks.rbegin(); it != Hooks.rend(); ++it) it->Set(nullptr, nullptr, 0);
  // The bars and images are members and are destroyed right after this body, whereas the paint
  // boxes are child widgets that QWidget's destructor deletes later. Detaching them here keeps a
  // box from holding a pointer to a surface that is already gone. A new paint box with a member
  // surface belongs in this list too.
  for (velmio::SurfaceWidget* box : {PaintBoxStamp, PaintBoxStamp2, PaintBoxGrad, PaintBoxFillAlpha,
                                     PaintBoxBucketTole, PaintBoxWandTole, PaintBoxLiquifyStrength,
                                     PaintBoxFillLassoTole, PaintBoxFillLassoDensity, PaintBoxTool}) {
    box->SetSurface(nullptr);
  }
}

// Coordinates are relative to the panel that p currently points at, and that panel owns the
// controls made with it. Qt's default tab order follows creation order, so moving a line here can
// also change how the Tab key travels through a panel.
void TFormControl::BuildPanels() {
  QFrame* p = PanelBrushType = MakePanel(this, 48, false);
  // The lists start past the room the boxes' English captions take.
  CheckBoxBrushShape = Check(p, "Shape", 8, 4, 78, 17, false);
  ComboBoxBrushType = List(p, 88, 2, 93, 21);
  // Starts disabled to match its unchecked check box. The symmetry lists and the three gap-closing
  // lists follow the same pattern.
  ComboBoxBrushType->setEnabled(false);
  CheckBoxBrushSymm = Check(p, "Symmetry", 8, 28, 80, 17, false);
  ComboBoxBrushSymm = List(p, 88, 25, 93, 21, 30);
  ComboBoxBrushSymm->setEnabled(false);

  // Curve interpolation and pen pressure take a row each: their captions together pass the panel.
  p = PanelBrush = MakePanel(this, 105, false);
  LabelLatency = Label(p, "Stabilization", 8, 9, 57, 13);
  ComboBoxBrushBuffer = List(p, 80, 6, 61, 21, 41);
  CheckBoxBrushBezier = Check(p, "Curve Interp", 8, 33, 137, 17, true);
  CheckBoxBrushPress = Check(p, "Pen Pressure", 8, 56, 137, 17, true);
  CheckBoxBrushAA = Check(p, "Anti-aliasing", 8, 79, 121, 17, true);
  CheckBoxBrushDither = Check(p, "Dither", 124, 79, 55, 17, false);
  CheckBoxBrushDither->hide();

  p = PanelErase = MakePanel(this, 27, false);
  CheckBoxEraseDither = Check(p, "Dither", 8, 4, 137, 17, false);

  p = PanelDot = MakePanel(this, 57, false);
  EditDot = Edit(p, "1", 8, 8, 33, 21);
  UpDownDot = UpDown(p, 41, 8, 16, 21, 1, 3, 1);
  UpDownDot->SetAssociate(EditDot);
  Label1 = Label(p, "pixel", 64, 12, 22, 13);
  CheckBoxDotAA = Check(p, "Anti-aliasing", 8, 35, 121, 17, false);

  p = PanelStamp = MakePanel(this, 117, false);
  LabelStampMode = Label(p, "Mode", 8, 8, 28, 13);
  ComboBoxStampMode = List(p, 48, 6, 113, 21);
  LabelStampType = Label(p, "Type", 8, 32, 26, 13);
  ComboBoxStampType = List(p, 48, 30, 113, 21);
  PaintBoxStamp = PaintBox(p, 48, 58, 50, 50);
  PaintBoxStamp2 = PaintBox(p, 104, 58, 50, 50);

  p = PanelLiquify = MakePanel(this, 68, true);
  LabelLiquifyType = Label(p, QString::fromWCharArray(L"歪みタイプ"), 8, 12, 49, 13);
  ComboBoxLiquifyType = List(p, 72, 8, 104, 21);
  LabelLiquifyStrength = Label(p, QString::fromWCharArray(L"強さ"), 8, 41, 20, 13);
  PaintBoxLiquifyStrength = PaintBox(p, 72, 38, 81, 18);
  LabelLiquifyStrengthValue = Label(p, "", 159, 40, 18, 13);

  p = PanelFill = MakePanel(this, 156, true);
  LabelFillOpacity = Label(p, "Opacity", 8, 10, 24, 13);
  PaintBoxFillAlpha = PaintBox(p, 55, 8, 62, 18);
  EditFillAlpha = Edit(p, "100", 124, 7, 29, 21);
  UpDownFillAlpha = UpDown(p, 153, 7, 16, 21, 1, 100, 100);
  UpDownFillAlpha->SetAssociate(EditFillAlpha);
  Label2 = Label(p, "%", 170, 12, 11, 13);
  // The right-hand boxes of these rows sit as far left as their neighbours' captions allow.
  CheckBoxFillAA = Check(p, "Anti-aliasing", 8, 32, 110, 17, true);
  CheckBoxFillCenter = Check(p, "Center", 120, 32, 62, 17, false);
  CheckBoxFillOddEven = Check(p, "Odd/Even", 8, 54, 80, 17, false);
  CheckBoxFillAspect = Check(p, "Keep Square", 89, 54, 94, 17, false);
  CheckBoxFillRound = Check(p, "Round", 8, 76, 57, 17, false);
  LabelFillRoundRate = Label(p, "Ratio", 72, 78, 24, 13);
  ComboBoxFillRound = EditList(p, 106, 75, 45, 21);
  UpDownFillRound = UpDown(p, 151, 75, 16, 21, 0, 100, 100);
  // One click moves the ratio by five, so from 100 the first step down gives 95. Values between
  // the steps can still be typed into the box.
  UpDownFillRound->SetIncrement(5);
  UpDownFillRound->SetAssociate(ComboBoxFillRound);
  LabelFillRoundRatePercent = Label(p, "%", 170, 78, 11, 13);
  LabelFillWidth = Label(p, "Width", 8, 104, 24, 13);
  EditFillWidth = Edit(p, "15", 44, 100, 46, 21);
  // Unlike the other up-downs, this one is not associated with its edit, so its position is not
  // the width. It starts halfway through 0 to 10000, which leaves room for clicks in both
  // directions; the width itself is handled by FillWidth.
  UpDownFillWidth = UpDown(p, 91, 100, 17, 21, 0, 10000, 5000);
  ComboBoxFillWidth = List(p, 116, 100, 61, 21);
  for (const char* item : {"pixel", "cm", "inch"}) ComboBoxFillWidth->addItem(QString::fromLatin1(item));
  CheckBoxFillSymm = Check(p, "Symmetry", 7, 130, 80, 17, false);
  ComboBoxFillSymm = List(p, 88, 127, 93, 21, 30);
  ComboBoxFillSymm->setEnabled(false);

  p = PanelBucket = MakePanel(this, 162, true);
  LabelRefBucket = Label(p, "Refer", 8, 12, 24, 13);
  ComboBoxBucketType = List(p, 64, 8, 109, 21);
  LabelBucketExpand = Label(p, "Expand", 8, 39, 24, 13);
  EditBucketExtend = Edit(p, "0", 64, 35, 37, 21);
  UpDownBucketExtend = UpDown(p, 101, 35, 16, 21, -32, 32, 0);
  UpDownBucketExtend->SetAssociate(EditBucketExtend);
  Label3 = Label(p, "px", 122, 38, 12, 13);
  CheckBoxBucketAA = Check(p, "Anti-aliasing", 8, 62, 113, 17, false);
  CheckBoxBucketProtect = Check(p, "Protect Lineart", 8, 85, 113, 17, true);
  CheckBoxBucketLeak = Check(p, "Close the gap", 8, 107, 100, 17, false);
  ComboBoxBucketLeak = List(p, 110, 106, 68, 21);
  ComboBoxBucketLeak->setEnabled(false);
  LabelBucketTole = Label(p, "Tolerance", 8, 138, 36, 13);
  PaintBoxBucketTole = PaintBox(p, 63, 136, 90, 18);
  LabelBucketToleValue = Label(p, "", 159, 138, 18, 13);

  p = PanelFillLasso = MakePanel(this, 220, true);
  CheckBoxClosed = Check(p, "Closed Area", 10, 8, 97, 17, false);
  ComboBoxClosedType = List(p, 10, 31, 162, 21);
  LabelFillLassoRef = Label(p, "Refer", 10, 62, 24, 13);
  ComboBoxFillLassoRef = List(p, 64, 58, 109, 21);
  LabelFillLassoTole = Label(p, "Tolerance", 10, 88, 36, 13);
  PaintBoxFillLassoTole = PaintBox(p, 63, 86, 90, 18);
  LabelFillLassoToleValue = Label(p, "", 159, 88, 18, 13);
  CheckBoxFillLassoAA = Check(p, "Anti-aliasing", 8, 112, 113, 17, true);
  LabelFillLassoExtend = Label(p, "Expand", 8, 138, 24, 13);
  EditFillLassoExtend = Edit(p, "0", 64, 135, 37, 21);
  UpDownFillLassoExtend = UpDown(p, 101, 135, 16, 21, -32, 32, 0);
  UpDownFillLassoExtend->SetAssociate(EditFillLassoExtend);
  LabelFillLassoExtendPx = Label(p, "px", 122, 138, 12, 13);
  LabelFillLassoDensity = Label(p, "Opacity", 8, 166, 24, 13);
  PaintBoxFillLassoDensity = PaintBox(p, 55, 164, 62, 18);
  EditFillLassoDensity = Edit(p, "100", 124, 163, 29, 21);
  UpDownFillLassoDensity = UpDown(p, 153, 163, 16, 21, 1, 100, 100);
  UpDownFillLassoDensity->SetAssociate(EditFillLassoDensity);
  LabelFillLassoDensityPer = Label(p, "%", 170, 166, 11, 13);
  CheckBoxLassoLeak = Check(p, "Close the gap", 8, 192, 100, 17, false);
  ComboBoxLassoLeak = List(p, 110, 190, 68, 21);
  ComboBoxLassoLeak->setEnabled(false);

  p = PanelGrad = MakePanel(this, 130, true);
  LabelGradColor = Label(p, "Color", 8, 12, 12, 13);
  ComboBoxGradColor = List(p, 55, 8, 122, 21);
  LabelGradType = Label(p, "Type", 8, 36, 24, 13);
  ComboBoxGradType = List(p, 55, 32, 122, 21);
  LabelGradSpread = Label(p, "Spread", 8, 60, 30, 13);
  ComboBoxGradSpread = List(p, 55, 56, 122, 21);
  PaintBoxGrad = PaintBox(p, 8, 83, 168, 40);

  p = PanelSelect = MakePanel(this, 81, true);
  CheckBoxSelectAA = Check(p, "Anti-aliasing", 8, 8, 110, 17, true);
  CheckBoxSelectCenter = Check(p, "Center", 120, 8, 62, 17, false);
  CheckBoxSelectOddEven = Check(p, "Odd/Even", 8, 30, 80, 17, false);
  CheckBoxSelectAspect = Check(p, "Keep Square", 89, 30, 94, 17, false);
  CheckBoxSelectRound = Check(p, "Round", 8, 53, 57, 17, false);
  LabelSelectRoundRatio = Label(p, "Ratio", 72, 55, 24, 13);
  ComboBoxSelectRound = EditList(p, 106, 52, 45, 21);
  UpDownSelectRound = UpDown(p, 151, 52, 16, 21, 0, 100, 100);
  UpDownSelectRound->SetIncrement(5);
  UpDownSelectRound->SetAssociate(ComboBoxSelectRound);
  Label4 = Label(p, "%", 170, 55, 11, 13);

  p = PanelWand = MakePanel(this, 162, true);
  LabelRefWand = Label(p, "Refer", 8, 12, 24, 13);
  ComboBoxWandType = List(p, 48, 8, 125, 21);
  LabelWandExpand = Label(p, "Expand", 8, 38, 24, 13);
  EditWandExtend = Edit(p, "0", 48, 35, 37, 21);
  UpDownWandExtend = UpDown(p, 85, 35, 16, 21, -32, 32, 0);
  UpDownWandExtend->SetAssociate(EditWandExtend);
  Label6 = Label(p, "px", 106, 37, 12, 13);
  CheckBoxWandAA = Check(p, "Anti-aliasing", 8, 62, 121, 17, false);
  CheckBoxWandRef = Check(p, "Refer to Selection too", 8, 85, 160, 17, true);
  CheckBoxWandLeak = Check(p, "Close the gap", 8, 108, 100, 17, false);
  ComboBoxWandLeak = List(p, 110, 106, 68, 21);
  ComboBoxWandLeak->setEnabled(false);
  LabelWandTole = Label(p, "Tolerance", 8, 138, 36, 13);
  PaintBoxWandTole = PaintBox(p, 63, 136, 90, 18);
  LabelWandToleValue = Label(p, "", 159, 138, 18, 13);

  p = PanelSelectPen = MakePanel(this, 79, true);
  RadioButtonSelectPen = Radio(p, "Pen", 8, 8, 113, 17, true);
  RadioButtonSelectErase = Radio(p, "Eraser", 8, 28, 113, 17, false);
  CheckBoxSelectPenAA = Check(p, "Anti-aliasing", 8, 52, 113, 17, true);

  p = PanelPath = MakePanel(this, 94, true);
  RadioButtonVertex = Radio(p, "Select/Operation", 8, 8, 121, 17, true);
  RadioButtonVertexAdd = Radio(p, "(+)Add Vertex", 8, 28, 121, 17, false);
  RadioButtonVertexDelete = Radio(p, "(-)Delete Vertex", 8, 48, 113, 17, false);
  RadioButtonVertexPick = Radio(p, "Transform", 8, 68, 113, 17, false);

  p = PanelSpoit = MakePanel(this, 158, true);
  LabelRefSpoit = Label(p, QString::fromWCharArray(L"参照"), 8, 12, 24, 13);
  ComboBoxSpoitType = List(p, 64, 7, 109, 21);
  CheckBoxSpoitIgnore = Check(p, "Ignore Layer Color", 8, 34, 141, 17, false);
  CheckBoxSpoitDraft = Check(p, "Ignore Draft Layer", 8, 57, 157, 17, false);
  CheckBoxSpoitTrans = Check(p, "Get Transparent Color", 8, 80, 160, 17, false);
  LabelSpoitAve = Label(p, "Averaging", 8, 107, 36, 13);
  ComboBoxSpoitAve = List(p, 64, 103, 109, 21);
  LabelSpoit = Label(p, "HSV (---) HLS (---)", 8, 130, 170, 13);

  p = PanelMove = MakePanel(this, 120, true);
  CheckBoxMoveActive = Check(p, "Select Clicked Layer", 8, 8, 169, 17, false);
  CheckBoxMoveUndo = Check(p, "Determine by Each Drag", 8, 32, 161, 17, false);
  ButtonLayerDone = Place(new QPushButton(QStringLiteral("Determine Position"), p), 8, 55, 167, 28);
  ButtonLayerDone->setEnabled(false);
  LabelMove = Label(p, "Move 1px", 10, 92, 55, 13);
  SpeedButtonMoveLeft = SpeedButton(p, 68, 89);
  SpeedButtonMoveUp = SpeedButton(p, 95, 89);
  SpeedButtonMoveDown = SpeedButton(p, 122, 89);
  SpeedButtonMoveRight = SpeedButton(p, 149, 89);

  p = PanelDiv = MakePanel(this, 94, true);
  CheckBoxEnvDiv = Check(p, "Use Environment Settings", 8, 8, 172, 17, true);
  LabelDivWidth = Label(p, "Kerning", 8, 38, 58, 13);
  EditDivWidth = Edit(p, "4", 76, 34, 37, 21);
  UpDownDivWidth = UpDown(p, 113, 34, 16, 21, 1, 1000, 4);
  UpDownDivWidth->SetAssociate(EditDivWidth);
  ComboBoxDivWidthUnit = List(p, 132, 34, 45, 21);
  LabelDivHeight = Label(p, "Leading", 8, 64, 58, 13);
  EditDivHeight = Edit(p, "4", 76, 61, 37, 21);
  UpDownDivHeight = UpDown(p, 113, 61, 16, 21, 1, 1000, 4);
  UpDownDivHeight->SetAssociate(EditDivHeight);
  ComboBoxDivHeightUnit = List(p, 132, 61, 45, 21);
  // These unit names are the same in each language, so they are filled here rather than from the
  // text entries in InitLists. FormCreate selects the first.
  for (QComboBox* box : {ComboBoxDivWidthUnit, ComboBoxDivHeightUnit}) {
    box->addItem(QStringLiteral("px"));
    box->addItem(QStringLiteral("mm"));
  }

  p = PanelText = MakePanel(this, 36, true);
  CheckBoxTextAA = Check(p, "Anti-aliasing", 8, 8, 121, 17, false);

  p = PanelNone = MakePanel(this, 33, true);
  LabelNoToolOption = Label(p, "No Tool Settings", 12, 10, 110, 13);
}

// UpdatePanel hides only what is listed here. A panel left out would stay visible after the tool
// changes, so a new one must be added here, in PlacePanels and in CurrentPanel.
std::vector<QFrame*> TFormControl::Panels() const {
  return {PanelBrushType, PanelBrush, PanelFill,   PanelGrad,      PanelSelect, PanelWand, PanelBucket,
          PanelStamp,     PanelNone,  PanelDot,    PanelPath,      PanelErase,  PanelSpoit, PanelSelectPen,
          PanelMove,      PanelDiv,   PanelText,   PanelLiquify,   PanelFillLasso};
}

// The position in this list is the index in Hooks. It has 61 entries for an array of 63, and
// FormCreate indexes the array by this list's length, so the list may not outgrow kHooks. Controls
// that are absent, such as ComboBoxBrushBuffer, get no hook from it.
std::vector<QWidget*> TFormControl::HookedControls() const {
  return {CheckBoxBrushShape,    ComboBoxBrushType,      CheckBoxBrushPress,     CheckBoxBrushAA,
          CheckBoxBrushDither,   CheckBoxBrushBezier,    CheckBoxBrushSymm,      ComboBoxBrushSymm,
          ComboBoxLiquifyType,   CheckBoxEraseDither,    EditDot,                UpDownDot,
          CheckBoxDotAA,         CheckBoxSelectAA,       CheckBoxSelectOddEven,  CheckBoxSelectCenter,
          CheckBoxSelectAspect,  CheckBoxSelectRound,    CheckBoxWandRef,        CheckBoxWandAA,
          CheckBoxWandLeak,      ComboBoxWandLeak,       CheckBoxFillAA,         CheckBoxFillOddEven,
          CheckBoxFillCenter,    CheckBoxFillAspect,     CheckBoxFillRound,      CheckBoxBucketAA,
          CheckBoxBucketProtect, CheckBoxBucketLeak,     ComboBoxBucketLeak,     CheckBoxFillSymm,
          ComboBoxFillSymm,      CheckBoxClosed,         ComboBoxClosedType,     ComboBoxFillLassoRef,
          CheckBoxFillLassoAA,   EditFillLassoExtend,    EditFillLassoDensity,   CheckBoxLassoLeak,
          ComboBoxLassoLeak,     ComboBoxSpoitType,      CheckBoxSpoitIgnore,    CheckBoxSpoitDraft,
          CheckBoxSpoitTrans,    RadioButtonVertex,      RadioButtonVertexAdd,   RadioButtonVertexDelete,
          RadioButtonVertexPick, CheckBoxMoveActive,     ButtonLayerDone,        CheckBoxMoveUndo,
          RadioButtonSelectPen,  RadioButtonSelectErase, CheckBoxSelectPenAA,    CheckBoxEnvDiv,
          EditDivWidth,          EditDivHeight,          ComboBoxDivWidthUnit,   ComboBoxDivHeightUnit,
          CheckBoxTextAA};
}

void TFormControl::InitLeakCombo(QComboBox* box) {
  box->clear();
  for (const char* item : {"+", "++", "+++", "++++", "+++++"}) box->addItem(QString::fromLatin1(item));
  // The five strengths start at the second one, "++".
  box->setCurrentIndex(1);
}

// Clearing a box also drops its selection, so this must run before FormCreate picks start values
// and before ReadConfig. It is meant to run once per form: ComboBoxFillLassoRef is not cleared and
// would gain its two entries again.
void TFormControl::InitLists() {
  auto fill = [](QComboBox* box, std::initializer_list<int> entries) {
    box->clear();
    for (int n : entries) box->addItem(NStr(n));
  };
  fill(ComboBoxBrushType, {21, 22, 23, 24, 25, 26});
  ComboBoxBrushType->setCurrentIndex(0);
  // Rotations as entry 32 with the count, mirrored twins with entry 33; tiles as entry 34 with
  // the size; the half-drop tiles put the size first.
  std::vector<QString> symm = {NStr(30), NStr(31)};
  // Each count n adds a plain entry at index 2n - 2 and a mirrored one at 2n - 1, so n = 3 fills 4
  // and 5. InitSymmetry stores its presets at the same indices; the two must change together, or a
  // label would stand beside another preset.
  for (int n = 2; n <= 5; ++n) {
    const QString rotate = NStr(32) + QStringLiteral(" %1").arg(n);
    symm.push_back(rotate);
    symm.push_back(rotate + NStr(33));
  }
  for (const char* size : {" 2x2", " 3x3", " 4x4"}) symm.push_back(NStr(34) + QString::fromLatin1(size));
  for (const char* size : {"2x2", "4x4"}) symm.push_back(QString::fromLatin1(size) + NStr(35));
  ComboBoxBrushSymm->clear();
  for (const QString& s : symm) ComboBoxBrushSymm->addItem(s);
  ComboBoxBrushSymm->setCurrentIndex(0);
  ComboBoxFillSymm->clear();
  // Takes the first ten labels, the two lines and the eight rotations, and stops before the tiles,
  // because FillSymm has no presets for those.
  for (int i = 0; i < kFillSymmItems; ++i) ComboBoxFillSymm->addItem(symm[size_t(i)]);
  ComboBoxFillSymm->setCurrentIndex(0);
  ComboBoxBrushBuffer->clear();
  // The index equals the number shown, so selecting index 2 in FormCreate means the value 2.
  for (int i = 0; i <= 40; ++i) ComboBoxBrushBuffer->addItem(QString::number(i));
  fill(ComboBoxStampMode, {0, 1});
  fill(ComboBoxStampType, {2, 3, 4});
  fill(ComboBoxBucketType, {5, 6});
  InitLeakCombo(ComboBoxBucketLeak);
  InitLeakCombo(ComboBoxWandLeak);
  fill(ComboBoxWandType, {5, 6});
  fill(ComboBoxSpoitType, {5, 6});
  fill(ComboBoxSpoitAve, {40, 41, 42});
  ComboBoxSpoitAve->setCurrentIndex(0);
  fill(ComboBoxGradColor, {13, 14, 15, 16});
  PaintBoxGrad->setCursor(Qt::PointingHandCursor);
  fill(ComboBoxGradType, {7, 8});
  fill(ComboBoxGradSpread, {10, 11, 12});
  fill(ComboBoxLiquifyType, {50, 51, 52, 53, 54});
  ComboBoxLiquifyType->setCurrentIndex(0);
  fill(ComboBoxClosedType, {60, 61, 62, 63});
  ComboBoxClosedType->setCurrentIndex(0);
  // Added to the (empty) design list without clearing it.
  for (int n : {5, 6}) ComboBoxFillLassoRef->addItem(NStr(n));
  ComboBoxFillLassoRef->setCurrentIndex(0);
  InitLeakCombo(ComboBoxLassoLeak);
}

void TFormControl::InitSymmetry() {
  auto rotation = [](kelm::CDizovBrushSymmetry& s, int copies, bool mirror) {
    s.SetType(kelm::CDizovBrushSymmetry::TYPE_ROTATE);
    s.RotateType() = 0;
    s.RotateNum() = copies;
    s.RotateMirror() = mirror;
  };
  auto tile = [](kelm::CDizovBrushSymmetry& s, int n, bool halfDrop) {
    s.SetType(kelm::CDizovBrushSymmetry::TYPE_TILE);
    s.SetTileNum(n, n);
    s.SetHalfDrop(halfDrop);
  };
  // The arrays differ in length, so the loop works on a pointer to the first element of each and
  // touches only indices 0 to 9, the highest being 2 * 5 - 1. Both arrays must therefore keep at
  // least ten entries.
  for (auto* presets : {&BrushSymm[0], &FillSymm[0]}) {
    presets[0].SetType(kelm::CDizovBrushSymmetry::TYPE_LINE);
    presets[0].LineType() = 0;
    presets[1].SetType(kelm::CDizovBrushSymmetry::TYPE_LINE);
    presets[1].LineType() = 1;
    for (int n = 2; n <= 5; ++n) {
      rotation(presets[2 * n - 2], n, false);
      rotation(presets[2 * n - 1], n, true);
    }
  }
  // Tiles exist only for brushes, at indices 10 to 14: three plain grids, then two with half drop,
  // in the order of the labels in InitLists.
  tile(BrushSymm[10], 2, false);
  tile(BrushSymm[11], 3, false);
  tile(BrushSymm[12], 4, false);
  tile(BrushSymm[13], 2, true);
  tile(BrushSymm[14], 4, true);
}

void TFormControl::FormCreate(shim::TObject*) {
  // A magnification of 2 or more takes the 32 pixel arrows; 1.5 still uses the 16 pixel ones.
  const std::vector<QImage>& arrows = kelm::CDizov::UIMag() >= 2.0 ? ImageList200 : ImageList100;
  QToolButton* move[4] = {SpeedButtonMoveLeft, SpeedButtonMoveUp, SpeedButtonMoveDown, SpeedButtonMoveRight};
  for (int i = 0; i < 4; ++i) {
    move[i]->setIcon(QIcon(QPixmap::fromImage(arrows[size_t(i)])));
    move[i]->setIconSize(arrows[size_t(i)].size());
  }
  InitLists();
  // The gear at the gradient preview's right end: its red channel as alpha, painted grey.
  GearIcon.Resize(18, 18);
  // Without the resource form or its gear picture, the icon keeps this fill and still passes
  // through the steps below.
  GearIcon.Fill(kelm::TBpp32{});
  if (FormResource != nullptr && !FormResource->ImageGear18.isNull()) {
    velmio::GetDCImage(FormResource->ImageGear18.copy(0, 0, 18, 18), &GearIcon);
  }
  // The alpha must be taken before SetRGB, which overwrites the red channel it comes from. Scaling
  // comes last, on the finished icon.
  TFormToolbar::MakeAlphaImage(GearIcon);
  TFormToolbar::SetRGB(GearIcon, 128, 128, 128);
  kelm::CDizov::ApplyUIMag(&GearIcon, 1.0);
  const std::vector<QWidget*> hooked = HookedControls();
  for (size_t i = 0; i < hooked.size(); ++i) {
    Hooks[i].Set(this, hooked[i], shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);
  }
  setAttribute(Qt::WA_InputMethodEnabled, false);
  for (QWidget* w : {static_cast<QWidget*>(ComboBoxBrushBuffer), static_cast<QWidget*>(ComboBoxStampMode),
                     static_cast<QWidget*>(ComboBoxStampType)}) {
    w->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  CheckBoxBrushBezier->setChecked(true);
  // These start values need the lists filled by InitLists and BuildPanels, and they come before
  // ReadConfig so that whatever it loads replaces them.
  for (QComboBox* box : {ComboBoxGradColor, ComboBoxGradType, ComboBoxGradSpread, ComboBoxWandType,
                         ComboBoxBucketType, ComboBoxSpoitType, ComboBoxDivWidthUnit, ComboBoxDivHeightUnit}) {
    box->setCurrentIndex(0);
  }
  ComboBoxStampMode->setCurrentIndex(1);
  ComboBoxStampType->setCurrentIndex(1);
  ComboBoxBrushBuffer->setCurrentIndex(2);
  // FillWidth receives raw pointers to these adapters while the form owns them, so they must stay
  // alive for as long as FillWidth is used.
  fillWidthEdit_ = std::make_unique<shim::CEditBoxQt>(EditFillWidth);
  fillWidthUnit_ = std::make_unique<shim::CComboBoxQt>(ComboBoxFillWidth);
  FillWidth.Init(fillWidthEdit_.get(), fillWidthUnit_.get(), nullptr, nullptr);
  FillWidth.Set(0, 0, 15.0, 1.0, 600);
  struct Slider {
    kelm::CMultiTrackBar* bar;
    velmio::SurfaceWidget* box;
    double min, max, start;
  };
  // Ties each bar to the box that displays it, with its range and start value; liquify strength,
  // for example, runs from 1 to 100 and starts at 30. The bar takes its size from the box, so the
  // boxes must have their geometry by now.
  const Slider sliders[] = {{&BarFillAlpha, PaintBoxFillAlpha, 0, 100, 100},
                            {&BarWandTole, PaintBoxWandTole, 1, 254, 1},
                            {&BarBucketTole, PaintBoxBucketTole, 1, 254, 1},
                            {&BarLiquify, PaintBoxLiquifyStrength, 1, 100, 30},
                            {&BarFillLassoTole, PaintBoxFillLassoTole, 1, 255, 1},
                            {&BarFillLassoDensity, PaintBoxFillLassoDensity, 1, 100, 100}};
  for (const Slider& s : sliders) {
    s.bar->InitPos(0, 0, s.box->width(), s.box->height());
    s.bar->InitRange(s.min, s.max, s.max);
    s.bar->AddPos(s.start);
    s.box->SetSurface(s.bar);
  }
  InitSymmetry();
  resize(PanelBrush->width(), PanelBrush->height());
  ReadConfig();
  // Each image gets the size of its box before it is attached, so a preview fills the box exactly.
  ImageStamp.Resize(PaintBoxStamp->width(), PaintBoxStamp->height());
  ImageStamp2.Resize(PaintBoxStamp2->width(), PaintBoxStamp2->height());
  ImageGrad.Resize(PaintBoxGrad->width(), PaintBoxGrad->height());
  PaintBoxStamp->SetSurface(&ImageStamp);
  PaintBoxStamp2->SetSurface(&ImageStamp2);
  PaintBoxGrad->SetSurface(&ImageGrad);
  PlacePanels();
  UpdatePanel();
  UpdateToolView();
  UpdateDivControl();
  UpdateGradControl();
  ApplyWandTole();
  ApplyBucketTole();
  ApplyLiquify();
  ApplyFillLassoTole();
  // Bound after the lists, start values and settings are in place, so that filling the controls
  // above does not set off the handlers meant for the user's touch.
  BindHandlers();
  PaintHandler = true;
}

// Brush panels go below PanelBrushType, the others directly below the header. The offsets must
// match the sum in UpdatePanel, or the window would cut off a panel or leave a gap. Heights are
// read from the widgets, not repeated as numbers.
void TFormControl::PlacePanels() {
  const int top = kelm::CDizov::MagInt(32);
  PanelBrushType->move(0, top);
  for (QFrame* p : {PanelBrush, PanelErase, PanelDot, PanelStamp, PanelLiquify}) {
    p->move(0, top + PanelBrushType->height());
  }
  for (QFrame* p : {PanelFillLasso, PanelFill, PanelGrad, PanelSelect, PanelWand, PanelBucket, PanelNone, PanelPath,
                    PanelSpoit, PanelSelectPen, PanelMove, PanelDiv, PanelText}) {
    p->move(0, top);
  }
}

// Narrow tests come before broad ones: bucket and lasso before IsFill, wand and selection pen
// before IsSelect. A broad test placed first could claim a tool that has its own panel. The shared
// tool pointer is used without a check, so it must be set before FormCreate runs.
QFrame* TFormControl::CurrentPanel() const {
  const kelm::CDizovTool* t = kelm::AM()->tool;
  if (t->IsBrush()) {
    if (t->IsBrushStamp()) return PanelStamp;
    if (t->IsBrushEraser()) return PanelErase;
    if (t->IsBrushDot()) return PanelDot;
    if (t->IsBrushLiquify()) return PanelLiquify;
    return PanelBrush;
  }
  if (t->IsFillBucket()) return PanelBucket;
  if (t->IsFillLasso()) return PanelFillLasso;
  if (t->IsFill()) return PanelFill;
  if (t->IsGrad()) return PanelGrad;
  if (t->IsSelectWand()) return PanelWand;
  if (t->IsSelectPen()) return PanelSelectPen;
  if (t->IsSelect()) return PanelSelect;
  if (t->IsPath()) return PanelPath;
  if (t->IsViewSpoit()) return PanelSpoit;
  if (t->IsMove()) return PanelMove;
  if (t->IsDiv()) return PanelDiv;
  if (t->IsText()) return PanelText;
  return PanelNone;
}

// Hides first and shows afterwards, so a panel that stays current is switched off and on again.
// With unscaled sizes, a plain brush gives a height of 32 + 48 + 105 = 185 and a fill tool 32 +
// 156 = 188. Other code must not toggle a panel's enabled flag, since a visible panel marked
// disabled would be skipped by the hiding loop.
void TFormControl::UpdatePanel() {
  for (QFrame* p : Panels()) {
    if (p->isEnabled()) {
      p->setEnabled(false);
      p->hide();
    }
  }
  int top = kelm::CDizov::MagInt(32);
  if (kelm::AM()->tool->IsBrush()) {
    PanelBrushType->setEnabled(true);
    PanelBrushType->show();
    top += PanelBrushType->height();
  }
  QFrame* panel = CurrentPanel();
  resize(panel->width(), top + panel->height());
  panel->setEnabled(true);
  panel->show();
}

// Without a toolbar the last picture stays as it is. With a toolbar whose picture is empty, the
// copy is freed and the box is hidden.
void TFormControl::UpdateToolView() {
  if (FormToolbar == nullptr) return;
  // A copy: the toolbar may be made again while this window lives.
  const kelm::CImageViewWin32& picture = FormToolbar->ToolOptionImage;
  if (picture.Width() > 0) {
    ToolImage.Copy(picture);
  } else {
    ToolImage.Free();
  }
  PaintBoxTool->SetSurface(&ToolImage);
  PaintBoxTool->setGeometry(PaintBoxTool->x(), PaintBoxTool->y(), ToolImage.Width(), ToolImage.Height());
  PaintBoxTool->setVisible(ToolImage.Width() > 0);
  // The surface is the same object on each call and only its pixels change, so the repaint is
  // requested explicitly.
  PaintBoxTool->update();
}

void TFormControl::FormPaint(shim::TObject*) {
  UpdateView();
  UpdateToolView();
}

// The untabled pass runs second, so for a text that both passes set, its result is the one that
// remains.
void TFormControl::Translate() {
  translation::TranslateControl();
  translation::TranslateUntabled("FormControl");
}
