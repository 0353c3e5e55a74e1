/*
 * Shows the tool icons as a two-column grid and turns a click on one into a change of the shared
 * tool state at kelm::AM()->tool. A press goes through OnIndex to SetActiveTool, which writes that
 * state, has the neighbouring tool windows refresh and then repaints the active document. Drawing
 * runs the other way: UpdateView asks ToolIndex what the shared state shows, so the frame follows
 * the state and not the last click. FormCreate must run before anything can be drawn, since it
 * loads the icons and makes the surface they are drawn on.
 */
#include "app/windows/form_toolbar.h"

#include <QCursor>
#include <QLabel>
#include <QStatusBar>

#include "app/windows/form_resource.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "app/document/mdi_child.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_type.h"
#include "kelm/ui/dizov_ui.h"
#include "platform/surface_widget.h"

namespace {

// The window's place is both loaded and saved under this key, so a changed spelling would leave a
// stored place unread.
constexpr const char* kToolbarSection = "ToolWindow";

// What each tool index sets on the shared tool state.
void ApplyTool(kelm::CDizovTool* t, int index) {
  // These numbers are positions in the icon grid and must stay paired with ShowsTool and with the
  // order in which FormCreate loads the pictures. Index 12, for example, sets a path here and is
  // found again there by IsPath.
  switch (index) {
    case 0: t->SetBrushPen(); break;
    case 1: t->SetBrushEraser(); break;
    case 2: t->SetBrushDot(); break;
    case 3: t->SetBrushStamp(); break;
    case 4: t->SetBrushLiquify(); break;
    case 5: t->SetFillLasso(); break;
    case 6: t->SetFillRect(); break;
    case 7: t->SetFillEllipse(); break;
    case 8: t->SetFillPolygon(); break;
    case 9: t->SetFillLine(); break;
    case 10: t->SetFillFrame(); break;
    case 11: t->SetFillFrameRect(); break;
    case 12: t->SetPath(); break;
    case 13: t->SetDiv(); break;
    case 14: t->SetFillBucket(); break;
    case 15: t->SetGrad(); break;
    case 16: t->SetText(); break;
    case 17: t->SetMove(); break;
    case 18: t->SetSelectRect(); break;
    case 19: t->SetSelectEllipse(); break;
    case 20: t->SetSelectPolygon(); break;
    case 21: t->SetSelectLasso(); break;
    case 22: t->SetSelectWand(); break;
    case 23: t->SetSelectPen(); break;
    case 24: t->SetViewSpoit(); break;
    case 25: t->SetViewRuler(); break;
    case 26: t->SetViewMove(); break;
    case 27: t->SetViewRot(); break;
    // An index outside 0 to 27 leaves the tool state as it was.
    default: break;
  }
}

// Whether the tool state shows tool index (any variant of the path and move kinds).
bool ShowsTool(const kelm::CDizovTool& t, int index) {
  // The reverse of ApplyTool: a tool added or moved there needs the same number here, or the frame
  // would mark the wrong icon.
  switch (index) {
    case 1: return t.IsBrushEraser();
    case 2: return t.IsBrushDot();
    case 3: return t.IsBrushStamp();
    case 4: return t.IsBrushLiquify();
    case 5: return t.IsFillLasso();
    case 6: return t.IsFillRect();
    case 7: return t.IsFillEllipse();
    case 8: return t.IsFillPolygon();
    case 9: return t.IsFillLine();
    case 10: return t.IsFillFrame();
    case 11: return t.IsFillFrameRect();
    case 12: return t.IsPath();
    case 13: return t.IsDiv();
    case 14: return t.IsFillBucket();
    case 15: return t.IsGrad();
    case 16: return t.IsText();
    case 17: return t.IsMove();
    case 18: return t.IsSelectRect();
    case 19: return t.IsSelectEllipse();
    case 20: return t.IsSelectPolygon();
    case 21: return t.IsSelectLasso();
    case 22: return t.IsSelectWand();
    case 23: return t.IsSelectPen();
    case 24: return t.IsViewSpoit();
    case 25: return t.IsViewRuler();
    case 26: return t.IsViewMove();
    case 27: return t.IsViewRot();
    // Index 0 has no case of its own, so it and unknown indexes test for the pen.
    default: return t.IsBrushPen();
  }
}

// Side of one grid cell in scaled pixels. The hit test, the icon positions and the focus frame
// share it, so they change together.
int CellSize() { return kelm::CDizov::MagInt(24); }

// Null without a main form or an active document; callers test the result before using it.
TMDIChild* ActiveWindow() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// Leaving the selection pen: the mask's uniform tiles painted by the pen become flat cells again
// and its outline is traced anew.
void OptimiseSelection(TMDIChild* window) {
  // Any missing link on the way to the selection ends the work quietly, so a document without one
  // costs nothing here.
  kelm::CDizovEngine* engine = window->ac != nullptr ? window->ac->Core() : nullptr;
  kelm::CDizovSelect* select = engine != nullptr ? engine->CurrentSelect() : nullptr;
  if (select == nullptr) return;
  kelm::CImageTile<kelm::CImage8, 128>* mask = select->GetMask();
  if (mask != nullptr) {
    // Which tiles the pen touched is not known here, so the whole mask is walked.
    for (int r = 0; r < mask->Rows(); ++r) {
      for (int c = 0; c < mask->Columns(); ++c) mask->OptimizeTile(c, r, true);
    }
  }
  // Traced after the tile pass, so the outline is taken from the mask in its final form.
  select->ants.GetRegion(mask);
}

}  // namespace

TFormToolbar* FormToolbar = nullptr;

TFormToolbar::TFormToolbar(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsToolWindow, 0);
  setWindowTitle(QStringLiteral("ツール"));
  // Without tracking, Qt sends moves only while a button is held, and the hover highlight would
  // not follow the pointer.
  setMouseTracking(true);
  View = new velmio::SurfaceWidget(this);
  // The icons answer the window's own mouse handlers.
  View->setAttribute(Qt::WA_TransparentForMouseEvents);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
}

// Screen is a member and dies before the base class deletes the child widgets, so View must let go
// of it first or it would keep a pointer to a freed surface.
TFormToolbar::~TFormToolbar() { View->SetSurface(nullptr); }

void TFormToolbar::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  CursorInside = false;
  Screen = std::make_unique<kelm::CImageViewWin32>();
  IconCount = 0;
  ColumnCount = kColumns;
  HoverIndex = -1;
  CurrentIndex = -1;
  // A missing resource form still gives 28 calls with empty images, which keeps grid positions and
  // tool indexes in step.
  for (int i = 0; i < kTools; ++i) {
    SetToolIcon2(FormResource != nullptr ? *FormResource->ToolPicture(i) : QImage());
  }
  // Comes after the icon loop and the creation of Screen, because it needs the icon count for the
  // rows and resizes Screen to match.
  ResizeCanvas();
  // View receives a bare pointer; ownership stays with Screen.
  View->SetSurface(Screen.get());
  PaintHandler = true;
  LoadPlace(kToolbarSection, false);
}

// Puts the picture into the next free slot, so the order of the calls decides the tool index. A
// null picture also takes its slot, and later icons keep their numbers.
void TFormToolbar::SetToolIcon2(const QImage& picture) {
  if (IconCount >= kTools) return;
  kelm::CImageViewWin32& icon = Icons[size_t(IconCount)];
  icon.Resize(24, 24);
  icon.Fill(kelm::TBpp32{});
  if (!picture.isNull()) velmio::GetDCImage(picture.copy(0, 0, 24, 24), &icon);
  kelm::CDizov::ApplyUIMag(&icon, 1.0);
  // Must run exactly once per icon: a second pass would take alpha from the grey value that the
  // first one wrote into red.
  MakeAlphaImage(icon);
  IconCount++;
}

void TFormToolbar::ResizeCanvas() {
  const int width = kelm::CDizov::MagInt(ColumnCount * 24 + 2);
  // Rounds up so that a half-filled last row still gets its height: 28 icons in 2 columns give 29
  // / 2 = 14 rows, and 27 icons would give 14 as well.
  const int rows = (IconCount + ColumnCount - 1) / ColumnCount;
  const int grid = kelm::CDizov::MagInt(rows * 24 + 2);
  const int status = StatusBar->sizeHint().height();
  setFixedSize(width, grid + status);
  View->setGeometry(0, 0, width, grid);
  StatusBar->setGeometry(0, grid, width, status);
  // Screen does not exist before FormCreate. Once it does, it keeps the same size as View, so the
  // surface fills the widget.
  if (Screen != nullptr) Screen->Resize(width, grid);
}

void TFormToolbar::MakeAlphaImage(kelm::CImage32& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      kelm::TBpp32 p = image.PixelGet(x, y);
      // Red has to be read before it is overwritten. A pixel with red 200, green 40 and blue 7
      // ends with alpha 200 and 40 in the three colours; the old blue and alpha are lost.
      p.a = p.r;
      p.r = p.g;
      p.b = p.g;
      image.PixelSetNC(x, y, p);
    }
  }
}

void TFormToolbar::SetRGB(kelm::CImage32& image, int r, int g, int b) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      kelm::TBpp32 p = image.PixelGet(x, y);
      // The mask keeps the low byte, so 300 becomes 44 and -1 becomes 255.
      p.r = static_cast<uint8_t>(r & 0xFF);
      p.g = static_cast<uint8_t>(g & 0xFF);
      p.b = static_cast<uint8_t>(b & 0xFF);
      image.PixelSetNC(x, y, p);
    }
  }
}

void TFormToolbar::DrawFocus(kelm::CImage32* image, int x, int y) {
  kelm::TBpp32 c;
  c.r = 0x31;
  c.g = 0x6A;
  c.b = 0xC5;
  c.a = 255;
  const int s = CellSize();
  // The straight edges stop two pixels short of the corners: with a cell of 24 they run from x + 2
  // to x + 21.
  for (int i = x + 2; i <= x + s - 3; ++i) {
    image->PixelSet(i, y, c);
    image->PixelSet(i, y + s - 1, c);
  }
  for (int j = y + 2; j <= y + s - 3; ++j) {
    image->PixelSet(x, j, c);
    image->PixelSet(x + s - 1, j, c);
  }
  // Three pixels for each corner, two on the edges and one diagonally inside, drawn with 128 to
  // soften the bend. The outermost corner pixel stays untouched, which makes the frame look
  // rounded.
  const int corners[12][2] = {{x + 1, y},         {x, y + 1},         {x + 1, y + 1},
                              {x + s - 2, y},     {x + s - 1, y + 1}, {x + s - 2, y + 1},
                              {x + 1, y + s - 1}, {x, y + s - 2},     {x + 1, y + s - 2},
                              {x + s - 2, y + s - 1}, {x + s - 1, y + s - 2}, {x + s - 2, y + s - 2}};
  for (const auto& p : corners) image->PixelSet(p[0], p[1], c, 128);
}

int TFormToolbar::OnIndex(int x, int y) {
  const int s = CellSize();
  // With a cell of 24, point (30, 50) lies in column 1 and row 2, which gives index 1 + 2 * 2 = 5.
  const int column = x / s;
  // Without this test a point right of the grid would count as an icon of the next row: x = 50
  // gives column 2, and in row 0 that would be index 2.
  if (column >= kColumns) return -1;
  const int index = column + kColumns * (y / s);
  // Points over the status bar fall out here: y = 340 gives row 14 and so an index of at least 28.
  return index >= 0 && index < kTools ? index : -1;
}

int TFormToolbar::ToolIndex(const kelm::CDizovTool& tool) {
  // Runs from the top down, so the higher index wins if two tests hold. Index 0 is not tested,
  // being the answer when nothing else matches.
  for (int i = kTools - 1; i > 0; --i) {
    if (ShowsTool(tool, i)) return i;
  }
  return 0;
}

int TFormToolbar::ToolIndex() { return ToolIndex(*kelm::AM()->tool); }

int TFormToolbar::CaptionEntry(const kelm::CDizovTool& tool) {
  // Looks a mode up in a short list of pairs. A mode that is not listed, such as fill mode 2,
  // gives -1.
  auto pick = [](int mode, std::initializer_list<std::pair<int, int>> table) {
    for (const auto& [m, entry] : table) {
      if (m == mode) return entry;
    }
    return -1;
  };
  // The results number the name entries and are not tool indexes: fill mode 6 gives entry 12,
  // while tool index 12 is the path. The two must not be mixed.
  switch (tool.kind) {
    case kelm::CDizovTool::KIND_BRUSH: return pick(tool.brushMode, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 26}});
    case kelm::CDizovTool::KIND_FILL:
      return pick(tool.fillMode, {{0, 4}, {1, 5}, {3, 6}, {4, 7}, {7, 8}, {8, 9}, {6, 12}, {10, 27}});
    case kelm::CDizovTool::KIND_PATH: return 10;
    case kelm::CDizovTool::KIND_DIV: return 11;
    case kelm::CDizovTool::KIND_GRAD: return 13;
    case kelm::CDizovTool::KIND_TEXT: return 14;
    case kelm::CDizovTool::KIND_MOVE: return 15;
    case kelm::CDizovTool::KIND_SELECT:
      return pick(tool.selectMode, {{0, 16}, {1, 17}, {3, 18}, {4, 19}, {5, 20}, {6, 21}});
    case kelm::CDizovTool::KIND_VIEW: return pick(tool.viewMode, {{0, 24}, {1, 25}, {2, 22}, {5, 23}});
    default: return -1;
  }
}

std::wstring TFormToolbar::Str(int n) { return ToolbarStr(n); }

void TFormToolbar::Translate() { translation::TranslateTool(); }

void TFormToolbar::UpdateView() {
  if (Screen == nullptr) return;
  const int s = CellSize();
  // Read from the shared state and not from CurrentIndex, so a tool changed elsewhere is framed at
  // the next redraw.
  const int active = ToolIndex();
  // The icons carry alpha, so the ground is refilled first; otherwise the previous icons and frame
  // would show through.
  Screen->Fill(kelm::AM()->system->FormColor());
  for (int i = 0; i < IconCount; ++i) {
    kelm::CBltInfo<kelm::TBpp32> info;
    info.type = kelm::BLT_NORMAL;
    // The hovered icon is drawn at 128 unless it is the active one, which stays at full strength.
    info.opacity = (i == HoverIndex && i != active) ? 128 : 255;
    // With a cell of 24, icon 5 is in column 1 and row 2 and lands at (25, 49). The added pixel
    // leaves a margin at the top and left.
    const int x = s * (i % kColumns) + 1, y = s * (i / kColumns) + 1;
    Screen->Blt(&info, x, y, &Icons[size_t(i)]);
    if (i == active) DrawFocus(Screen.get(), x, y);
  }
  View->update();
}

void TFormToolbar::UpdateCaption() {
  const int entry = CaptionEntry(*kelm::AM()->tool);
  // A state without a name entry clears the label, so the previous tool's name does not linger.
  const QString text = entry < 0 ? QString() : NStr(entry);
  if (FormControl != nullptr && FormControl->LabelTool != nullptr) FormControl->LabelTool->setText(text);
}

void TFormToolbar::UpdateControlToolImage(int index) {
  ToolOptionImage.Resize(kelm::CDizov::MagInt(24), kelm::CDizov::MagInt(22));
  ToolOptionImage.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  // An index without an icon leaves a blank white picture, which still gets its frame below.
  if (index >= 0 && index < IconCount) {
    kelm::CBltInfo<kelm::TBpp32> info;
    info.type = kelm::BLT_NORMAL;
    info.opacity = 255;
    ToolOptionImage.Blt(&info, 0, 0, &Icons[size_t(index)]);
  }
  kelm::CDizovUI::DrawBox(&ToolOptionImage, 0, 0, ToolOptionImage.Width(), ToolOptionImage.Height(), 0,
                          kelm::TBpp32::FromValue(0xFF000000u), 64);
  if (FormControl != nullptr) FormControl->UpdateToolView();
}

void TFormToolbar::SetActiveTool(int index, bool automatic) {
  // The comparison is with the last index recorded here, which starts at -1, so the first valid
  // choice goes through.
  if (index < 0 || index >= IconCount || index == CurrentIndex) return;
  TMDIChild* window = ActiveWindow();
  // A busy document drops the request before anything is recorded, so the same tool can be
  // asked for again once it is idle.
  if (window != nullptr && window->UIDisabled()) return;
  CurrentIndex = index;

  kelm::CorvanManager* manager = kelm::AM();
  kelm::CDizovSystem* system = manager->system;
  // Kept so that the end of the method can tell whether the selection pen was entered or left.
  const bool penBefore = system->selectPenMode;
  system->selectPenMode = false;
  ApplyTool(manager->tool, index);
  if (FormBrush != nullptr) {
    // Tools not named here, the stamp (3) among them, leave the brush list in the view it had.
    if (index == 0 || index == 2 || index == 4 || index == 23) {
      FormBrush->SetBrushView(0);
      FormBrush->FormResize(this);
    } else if (index == 1) {
      FormBrush->SetBrushView(1);
      FormBrush->FormResize(this);
    }
    if (index == 23) {
      FormBrush->SetCurrentBrush();
      system->selectPenMode = true;
    }
  }
  if (MainForm != nullptr) MainForm->EndFloating();
  UpdateControlToolImage(index);
  if (FormBrush != nullptr) {
    FormBrush->ChangeMode();
    // The dot, stamp and liquify tools stroke with brushes of their own: the editing state takes
    // the new tool's brush now, or the liquify tool would paint with the brush list's pen.
    FormBrush->SetCurrentBrush(false);
  }
  if (FormAlign != nullptr) FormAlign->UpdateSnapView(false);
  if (FormControl != nullptr) {
    FormControl->EnableDisable();
    FormControl->UpdatePanel();
    FormControl->UpdateView();
    FormControl->UpdateBrushType();
    FormControl->UpdateSymm(false);
  }
  if (FormBrushControl != nullptr) {
    FormBrushControl->InitBrush();
    FormBrushControl->UpdateView();
    FormBrushControl->UpdateCaption();
  }
  UpdateView();
  UpdateCaption();
  // Copied after the tool windows were refreshed, so whatever they wrote into the state is
  // remembered with it.
  if (!automatic) Remembered.Copy(manager->tool);

  // Looked up again because ending a floating edit and refreshing the windows ran in between; the
  // earlier pointer is not relied on.
  window = ActiveWindow();
  if (window == nullptr) return;
  const bool penAfter = system->selectPenMode;
  if (penAfter == penBefore) {
    window->UpdateView();
  } else if (penBefore) {
    // Leaving the pen tidies the mask first, so that the redraw afterwards shows the newly traced
    // outline. Entering it needs the redraw alone.
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    OptimiseSelection(window);
    kelm::EndWaitCursor(cursor);
    window->UpdateViewDirty();
  } else {
    window->UpdateViewDirty();
  }
}

void TFormToolbar::SetActiveTool() { SetActiveTool(ToolIndex(), false); }

// Does nothing when the state already shows the recorded tool, because SetActiveTool returns on an
// equal index.
void TFormToolbar::SetActiveToolAuto() { SetActiveTool(ToolIndex(), true); }

void TFormToolbar::FormPaint(shim::TObject*) {
  UpdateView();
  UpdateCaption();
}

void TFormToolbar::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // A floating edit has to end before the tool may change; if it refuses, the press is dropped.
  if (MainForm != nullptr && !MainForm->EndFloating()) return;
  if (Button == shim::mbLeft) {
    const int index = OnIndex(X, Y);
    if (index != -1) SetActiveTool(index, false);
  }
  if (FormControl != nullptr) FormControl->EnableDisable();
}

void TFormToolbar::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  // Marks the pointer as inside, so that CheckCursorInside can later notice it leaving.
  CursorInside = true;
  HoverIndex = OnIndex(X, Y);
  UpdateView();
}

void TFormToolbar::enterEvent(QEnterEvent* event) {
  TToolForm::enterEvent(event);
  CheckCursorInside();
}

void TFormToolbar::leaveEvent(QEvent* event) {
  TToolForm::leaveEvent(event);
  CheckCursorInside();
}

void TFormToolbar::CheckCursorInside() {
  // Reads the real pointer position, so enter and leave events can share this one check.
  const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
  // Redraws just on the step from inside to outside; repeated calls while outside cost no
  // painting.
  if (!inside && CursorInside) {
    HoverIndex = -1;
    UpdateView();
  }
  CursorInside = inside;
}

void TFormToolbar::FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  // The wheel over the toolbar acts on the active document. X and Y are handed on unchanged, and
  // without a document Handled keeps its value.
  if (TMDIChild* window = ActiveWindow()) window->FormMouseWheelDown(Sender, Shift, X, Y, Handled);
}

void TFormToolbar::FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) {
  if (TMDIChild* window = ActiveWindow()) window->FormMouseWheelUp(Sender, Shift, X, Y, Handled);
}

void TFormToolbar::InitWindowPos() {
  ShowPlaced();
  // Sits left of the colour window with a gap of 2 pixels and level with its top: a colour window
  // at 500 puts a 50 pixel wide toolbar at 448.
  if (FormColor != nullptr) SetBounds(FormColor->Left() - 2 - Width(), FormColor->Top(), Width(), Height());
}

void TFormToolbar::SaveConfig() { SavePlace(kToolbarSection, false); }
