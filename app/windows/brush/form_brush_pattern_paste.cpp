// Pasting the active pattern: loading it into the paste dialog at its own depth with its repeat
// image and mipmap chain, the live preview on the canvas while the dialog is open, and the fill
// itself as one undo step.
//
// The preview renders the mip level that matches the view's zoom into the filter preview's
// reduced work images, so no drag in the dialog touches full-resolution layer data; the paste
// likewise samples a pre-halved level when the pattern is shrunk to half or less.
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QStatusBar>

#include <chrono>
#include <cmath>
#include <numbers>

#include "app/dialogs/filter_entry.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_texture_property.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/command/layer_texture.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/texture_fill.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/ui/texture_list_view.h"
#include "kelm/ui/texture_paste_values.h"

namespace {

namespace tp = kelm::texture_paste;

// Pastes of this many pixels or more ask first (2048 x 2048).
constexpr int64_t kLargePaste = 4194304;

// Milliseconds from a steady clock, so a change of the system time cannot distort the spans. Only
// the difference between two readings means anything.
uint64_t PasteTicks() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// Null unless the active child has a document with both an engine and a view, so callers test one
// pointer and can then go through ac->Core() and ac->View() without further checks.
TMDIChild* PasteChild() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr && w->ac->Core() != nullptr && w->ac->View() != nullptr ? w : nullptr;
}

// The selection's coloured rectangle, null when it selects nothing.
kelm::NRECT PasteSelectRect(const kelm::CDizovEngine* e) {
  const kelm::CDizovSelect* s = e != nullptr ? e->CurrentSelect() : nullptr;
  return s != nullptr ? s->mask.ColoredRect() : kelm::NRECT();
}

// A rectangle without width or height counts as no selection too. The preview is then centred on
// the view instead, and the size check before a paste uses the whole layer.
bool PasteHasSelection(const kelm::CDizovEngine* e) {
  const kelm::NRECT r = PasteSelectRect(e);
  return !r.IsNull() && r.width > 0 && r.height > 0;
}

// A level of a tiled pattern as a plain picture, 8-bit values drawn as black at their coverage.
void PastePlain(const kelm::CImageTile<kelm::CImage32, 128>& level, kelm::CImage32& out) { level.Export(&out); }
void PastePlain(const kelm::CImageTile<kelm::CImage8, 128>& level, kelm::CImage32& out) {
  kelm::CImage8 values;
  level.Export(&values);
  out.Resize(values.Width(), values.Height());
  for (int y = 0; y < values.Height(); ++y) {
    for (int x = 0; x < values.Width(); ++x) {
      // The value lands in the top byte and the colour bytes stay zero: 128 becomes 0x80000000,
      // black at about half coverage.
      out.PixelSet(x, y, kelm::TBpp32::FromValue(uint32_t(values.PixelGet(x, y).v) << 24));
    }
  }
}

// The dialog's picture of the loaded pattern: the whole pattern tiled when it is small for the
// box, else the quarter-size level drawn once.
template <class Pattern, class Level>
void PasteDialogPicture(TFormTextureProperty* d, const Pattern& pattern, Level* quarter) {
  kelm::CImageViewWin32& view = d->TextureView;
  // One short side is enough for tiling. In a 100 x 100 box a 300 x 900 pattern is tiled, because
  // its quarter would be only 75 wide; a 400 x 500 one is drawn once from its 100 x 125 level,
  // which still covers the box.
  if (pattern.Width() < 4 * view.Width() || pattern.Height() < 4 * view.Height() || quarter == nullptr) {
    kelm::CDizovTextureView::GetLoopImg(view, pattern);
    return;
  }
  kelm::CImage32 picture;
  PastePlain(*quarter, picture);
  kelm::CBltInfo<kelm::TBpp32> rec;
  rec.type = kelm::BLT_NORMAL;
  rec.opacity = 255;
  view.Blt(&rec, 0, 0, &picture);
}

}  // namespace

namespace {

// A depth not in use keeps a 1 x 1 pattern, no repeat tiles and an empty chain.
template <class Texture, class Loop, class Mip>
void PasteClearDepth(Texture& texture, Loop& loop, Mip& mip) {
  texture.Resize(1, 1);
  loop.Free();
  mip.Clear();
}

}  // namespace

// Expects FormTextureProperty to exist, which UpdateCurrentTexture has tested before it calls
// this. The 8-bit and 32-bit versions expect the same.
void TFormBrush::ClearTexture1() {
  TFormTextureProperty* d = FormTextureProperty;
  PasteClearDepth(d->Texture1, d->Loop1, d->Mip1);
}

void TFormBrush::ClearTexture8() {
  TFormTextureProperty* d = FormTextureProperty;
  PasteClearDepth(d->Texture8, d->Loop8, d->Mip8);
}

void TFormBrush::ClearTexture32() {
  TFormTextureProperty* d = FormTextureProperty;
  PasteClearDepth(d->Texture32, d->Loop32, d->Mip32);
}

// Loads the list's active pattern into the dialog unless it is already there. CheckTextureBpp
// comes first and is handed the 1-bit and 8-bit images; any answer other than 8 or 1 sends the
// path to OpenImage as a 32-bit picture, and only when that fails too does the pattern count as
// unreadable.
void TFormBrush::UpdateCurrentTexture() {
  TFormTextureProperty* d = FormTextureProperty;
  const int active = textureView != nullptr ? textureView->ActiveIndex() : -1;
  if (d == nullptr || active < 0 || active >= int(textures.size())) return;
  const std::wstring path = textures[size_t(active)].path;
  // A file that could not be read is not read again on every tick of the stamp's update.
  if (path == d->TextureFile || path == unreadablePattern_) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const int depth = CheckTextureBpp(path, &d->Texture1, &d->Texture8);
  // Laid down before the pattern's picture goes on top. After a failed load nothing in this
  // function draws over it.
  d->TextureView.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE8E8E8u), 10);
  bool loaded = true;
  if (depth == 8) {
    d->TextureBpp = 8;
    d->CheckBoxTone->setEnabled(false);
    // Only one depth holds a pattern at a time. The other two are emptied once this depth is
    // known, which leaves the image just read untouched.
    ClearTexture1();
    ClearTexture32();
    d->UpdateTextureT(8);
    // The chain is built from the repeat image, so the source has to be set before Update builds
    // the levels.
    d->Mip8.source = &d->Loop8;
    kelm::CMipmapBoost::Update(d->Mip8);
    PasteDialogPicture(d, d->Texture8, d->Mip8.Level(2));
  } else if (depth == 1) {
    d->TextureBpp = 1;
    d->CheckBoxTone->setEnabled(false);
    ClearTexture8();
    ClearTexture32();
    d->UpdateTextureT(1);
    d->Mip1.source = &d->Loop1;
    kelm::CMipmapBoost::Update(d->Mip1);
    PasteDialogPicture(d, d->Texture1, d->Mip1.Level(2));
  } else if (OpenImage(&d->Texture32, path)) {
    d->TextureBpp = 32;
    d->CheckBoxTone->setEnabled(true);
    ClearTexture1();
    ClearTexture8();
    d->UpdateTextureT(32);
    d->Mip32.source = &d->Loop32;
    d->Mip32.Resize();
    // Each level is made from the one before it, so the steps must run upwards: k = 0 makes level
    // 1 from level 0, and k = 9 makes level 10.
    for (int k = 0; k < 10; ++k) kelm::CMipmapTileLoop32::CreateMipmap(d->Mip32.Level(k + 1), d->Mip32.Level(k));
    PasteDialogPicture(d, d->Texture32, d->Mip32.Level(2));
  } else {
    loaded = false;
  }
  // An unreadable pattern must not be pasted as the one loaded before it under its name: the
  // path stays empty, so the dialog says so and the next opening tries the file again.
  d->TextureFile = loaded ? path : std::wstring();
  unreadablePattern_ = loaded ? std::wstring() : path;
  d->Initialize();
  kelm::EndWaitCursor(cursor);
}

// Draws the pattern into the active layer's work image with the dialog's current settings, then
// repaints the canvas. With interactive set, smoothing is off. With recentre set, a new
// patternOrigin is chosen; otherwise the last one stays, so the pattern does not jump when only a
// setting changes.
void TFormBrush::UpdateChildTexture(bool interactive, bool recentre) {
  TFormTextureProperty* d = FormTextureProperty;
  TMDIChild* w = PasteChild();
  if (d == nullptr || w == nullptr) return;
  kelm::CDizovView* view = w->ac->View();
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  const uint64_t t0 = PasteTicks();
  kelm::CDizovViewFilter* filter = view->Filter();
  filter->WorkUpdate(kFilterWorkMargin);
  const uint64_t t1 = PasteTicks();

  kelm::CFilterInfo shown;
  kelm::SetFilterInfoPreview(view, layer, &shown);
  const bool selection = PasteHasSelection(e);
  // A null mask leaves the fill unrestricted. That happens when nothing is selected and also when
  // the dialog's check box is off.
  const kelm::CImageTile<kelm::CImage8, 128>* mask =
      selection && d->CheckBoxSelect->isChecked() ? shown.mask : nullptr;

  const double z = view->Info()->Zoom();
  const int level = tp::PreviewLevel(z);
  const double s = tp::PreviewScale(level);

  kelm::CFilterTextureInfo info;
  info.density = d->Alpha();
  info.hue = d->ColorBar.Pos(0);
  info.scale = s;
  // The layer's offset is brought to the work image's scale and truncated: an offset of 101 at a
  // scale of 0.5 gives 50.
  info.ofsX = int(layer->OfsX() * s);
  info.ofsY = int(layer->OfsY() * s);
  info.shiftX = int(d->OffsetX);
  info.shiftY = int(d->OffsetY);
  info.zoom = d->Zoom();
  // Degrees to radians: 90 gives pi / 2.
  info.angle = d->Degree / 360.0 * 2 * std::numbers::pi;
  info.smooth = !interactive;
  info.repeat = true;
  info.protectAlpha = layer->ProtectAlpha();
  info.lumToAlpha = d->CheckBoxTone->isChecked();
  if (recentre) {
    // The view's centre is the default and a selection overrides it. The halves are whole numbers:
    // a selection at x 10 with width 5 is centred on 12.
    double cx = 0, cy = 0;
    view->GetViewCenter(&cx, &cy);
    if (selection) {
      const kelm::NRECT r = PasteSelectRect(e);
      cx = r.x + r.width / 2;
      cy = r.y + r.height / 2;
    }
    patternOrigin[0] = int(cx);
    patternOrigin[1] = int(cy);
  }
  info.centerX = patternOrigin[0];
  info.centerY = patternOrigin[1];

  kelm::CDizovViewFilter::Data* work = filter->Entry(filter->WorkIndex(e->ActiveIndex()));
  if (work != nullptr) {
    // The fills take one target pointer for each depth. The pointer that fits the layer's depth is
    // set here and the others stay null.
    const bool layer32 = layer->Is32Bpp(), layer8 = layer->Is8Bpp(), layer1 = layer->Is1Bpp();
    // A 1-bit layer shows its 8-bit mip below full size.
    auto* to32 = layer32 ? work->work32.get() : nullptr;
    auto* to8 = layer8 || (layer1 && work->work1 == nullptr) ? work->work8.get() : nullptr;
    auto* to1 = layer1 && work->work1 != nullptr ? work->work1.get() : nullptr;
    const kelm::CDither& dither = e->system->dither;
    const kelm::NRECT& rect = shown.rect;
    // From here the pattern's depth picks the fill, independent of the layer's depth. A 32-bit or
    // 8-bit pattern draws nothing when the level is negative.
    if (d->TextureBpp == 32 && level >= 0) {
      auto* source = d->Mip32.Level(level);
      const bool slow = kelm::IsFillTextureSlow(source, &info);
      const kelm::TCursorHandle cursor = slow ? kelm::BeginWaitCursor() : nullptr;
      // The repeat size is worked out from the full-size repeat image, not read from the level. A
      // width of 101 at a scale of 0.25 is 25.25, which a level's whole pixel width cannot
      // express.
      kelm::FilterTexture32(to32, to8, to1, rect, mask, source, d->Loop32.Width() * s, d->Loop32.Height() * s,
                            &info, dither);
      if (slow) kelm::EndWaitCursor(cursor);
    } else if (d->TextureBpp == 8 && level >= 0) {
      kelm::FilterTexture8(to32, to8, to1, rect, mask, d->Mip8.Level(level), &info, dither);
    } else if (d->TextureBpp == 1 && level >= 1) {
      // The reduced levels of a 1-bit pattern go through the 8-bit fill, because the averages
      // between set and clear pixels do not fit in one bit. At level 0 or below, the 1-bit repeat
      // image itself is used.
      kelm::FilterTexture8(to32, to8, to1, rect, mask, d->Mip1.Level(level), &info, dither);
    } else if (d->TextureBpp == 1) {
      kelm::FilterTexture1(to32, to8, to1, rect, mask, &d->Loop1, &info, dither);
    }
  }
  const uint64_t t2 = PasteTicks();
  w->UpdateViewDirty();
  const uint64_t t3 = PasteTicks();
  // The three spans are the refresh of the work images, the setup with the fill, and the repaint.
  if (FormDebugLog != nullptr) FormDebugLog->FilterPreviewLog(t1 - t0, t2 - t1, t3 - t2);
}

// Runs the whole paste: loads the pattern, draws a first preview, waits for the dialog, and on OK
// fills the layer from the same settings the preview used. The work images are cleared at the end
// on each path that got past the opening checks.
void TFormBrush::PropPopupTexture() {
  TFormTextureProperty* d = FormTextureProperty;
  const int active = textureView != nullptr ? textureView->ActiveIndex() : -1;
  if (d == nullptr || active < 0 || active >= int(textures.size())) return;
  UpdateCurrentTexture();
  // A failed load leaves TextureFile empty, so it no longer matches the list's path. This keeps OK
  // disabled and puts a message in the status bar in place of the size.
  const bool readable = d->TextureFile == textures[size_t(active)].path;
  kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TMDIChild* w = PasteChild();
  // Called with recentre, so this sets the patternOrigin that the paste reads again below. Without
  // it the fill would be anchored at an origin left from an earlier opening.
  UpdateChildTexture(false, true);

  const kelm::CDizovLayer* layer = w != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  // Vector layers, folders, and hidden or locked layers can still be looked at with the dialog
  // open, but OK stays disabled for them.
  const bool pasteable = layer != nullptr && !layer->IsVector() && !layer->IsFolder() && layer->Visible() &&
                         !layer->Locked();
  d->BitBtnOk->setEnabled(pasteable && readable);
  d->LabelHue->setEnabled(d->TextureBpp == 32);
  if (readable) {
    const int width = d->TextureBpp == 32 ? d->Texture32.Width()
                      : d->TextureBpp == 8 ? d->Texture8.Width()
                                           : d->Texture1.Width();
    const int height = d->TextureBpp == 32 ? d->Texture32.Height()
                       : d->TextureBpp == 8 ? d->Texture8.Height()
                                            : d->Texture1.Height();
    const char* depth = d->TextureBpp == 32 ? " pixel (32bpp)" : d->TextureBpp == 8 ? " pixel (8bpp)" : " pixel (1bpp)";
    d->StatusBar->showMessage(QStringLiteral("%1 * %2%3").arg(width).arg(height).arg(QString::fromLatin1(depth)));
  } else {
    d->StatusBar->showMessage(QString::fromStdWString(BrushStr(20)));
  }
  d->UpdateCaption();
  // Ended before ShowModal, or the wait cursor would stay up while the dialog is in use.
  kelm::EndWaitCursor(cursor);

  if (d->ShowModal() == shim::mrOk && w != nullptr && layer != nullptr) {
    kelm::CDizovEngine* e = w->ac->Core();
    // Held in 64 bits so that the product below cannot overflow: 60000 x 60000 is 3,600,000,000,
    // more than a 32-bit int holds.
    int64_t width = layer->Width(), height = layer->Height();
    if (PasteHasSelection(e)) {
      const kelm::NRECT r = PasteSelectRect(e);
      width = r.width;
      height = r.height;
    }
    bool go = true;
    // 2048 x 2048 asks and 2048 x 2047 does not. Cancel skips the fill but still runs the clean-up
    // at the end.
    if (width * height >= kLargePaste) {
      const std::wstring text =
          BrushStr(9) + L"\n\n" + std::to_wstring(width) + L" * " + std::to_wstring(height) + L" pixel";
      go = kelm::NDialog::Show(this, text, kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK_CANCEL) ==
           kelm::NDialog::RESULT_OK;
    }
    if (go) {
      kelm::BeforeProgress(false);
      kelm::CFilterTextureInfo info;
      info.density = d->Alpha();
      info.hue = d->ColorBar.Pos(0);
      info.angle = d->Degree / 360.0 * 2 * std::numbers::pi;
      info.repeat = true;
      // The same origin as the preview's, so the pattern lands where it was shown.
      info.centerX = patternOrigin[0];
      info.centerY = patternOrigin[1];
      info.protectAlpha = layer->ProtectAlpha();
      info.lumToAlpha = d->CheckBoxTone->isChecked();
      info.callback = kelm::DizovCallback();
      const double z = d->Zoom();
      if (d->TextureBpp == 32 || d->TextureBpp == 8) {
        // Shrunk to half or less, the pattern is read from a pre-halved level.
        const int level = std::max(0, tp::PreviewLevel(z));
        const double s = tp::PreviewScale(level);
        // The level has already done part of the shrinking and only the rest is left for the fill:
        // a zoom of 0.3 read from a level at scale 0.5 leaves 0.6. The shifts are scaled to the
        // level as well, so 100 becomes 50.
        info.zoom = z / s;
        info.shiftX = int(d->OffsetX * s);
        info.shiftY = int(d->OffsetY * s);
        // With no zoom left and no rotation, pattern pixels map one to one and smoothing would
        // have nothing to blend.
        info.smooth = info.zoom != 1.0 || info.angle != 0;
        if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
        if (d->TextureBpp == 32) {
          // One of the three source pointers is set, by the pattern's depth, and the other two are
          // null.
          kelm::command::EventFillTexture(w->ac->Event(), d->Mip32.Level(level), nullptr, nullptr, &info);
          if (FormDebugLog != nullptr) FormDebugLog->EndProc("Texture (Src 32): ");
        } else {
          kelm::command::EventFillTexture(w->ac->Event(), nullptr, d->Mip8.Level(level), nullptr, &info);
          if (FormDebugLog != nullptr) FormDebugLog->EndProc("Texture (Src 8): ");
        }
      } else {
        // A 1-bit pattern is read from its full-size repeat image at any zoom, so zoom and shifts
        // go in unscaled and smoothing is off.
        info.zoom = z;
        info.shiftX = int(d->OffsetX);
        info.shiftY = int(d->OffsetY);
        info.smooth = false;
        if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
        kelm::command::EventFillTexture(w->ac->Event(), nullptr, nullptr, &d->Loop1, &info);
        if (FormDebugLog != nullptr) FormDebugLog->EndProc("Texture (Src 1): ");
      }
      w->FormResize(this);
      if (FormNavi != nullptr) FormNavi->DoResize(true);
      if (FormUndo != nullptr) FormUndo->UpdateControl();
      kelm::AfterProgress();
    }
  }
  // The canvas preview ends whatever the dialog's answer.
  if (TMDIChild* now = PasteChild(); now != nullptr) {
    now->ac->View()->Filter()->WorkClear();
    now->UpdateViewDirty();
  }
  if (textureView != nullptr) textureView->UpdateTexturePreview();
  UpdateView();
}

// Kind 1 refreshes the pattern list and the controls, kind 2 opens the paste dialog, and other
// values do nothing.
void TFormBrush::FormUpdate2(int kind) {
  if (kind == 1) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    if (textureView != nullptr) textureView->UpdateTexturePreview();
    UpdateView();
    UpdateControl();
    kelm::EndWaitCursor(cursor);
  } else if (kind == 2) {
    PropPopupTexture();
  }
}
