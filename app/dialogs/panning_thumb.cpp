/*
 * Composes a thumbnail in an off-screen image, always in the order checker, layer, frame, and has
 * a paint box show it. Mouse moves with the left button held shift the layer offset and redraw the
 * plain layer, which spares the filter run; a release redraws through the kernel. The offset is
 * the state that dragging, centring and drawing share. The layer itself is never filtered, only a
 * copy the size of the thumbnail.
 */
#include "app/dialogs/panning_thumb.h"

#include <QMouseEvent>

#include "app/document/canvas_commands.h"
#include "app/dialogs/filter_dialog.h"
#include "app/document/mdi_child.h"
#include "dizov/command/filter_frame.h"
#include "kelm/fill/draw_line.h"
#include "kelm/pixel/blt_rect.h"

namespace {

constexpr uint32_t kCheckerLight = 0xFFFFFFFFu, kCheckerDark = 0xFFE8E8E8u;
constexpr int kCheckerCell = 5;
constexpr uint8_t kFrameOpacity = 128;

template <class I>
void DrawOnThumbAny(kelm::CImageViewWin32& view, int x, int y, I& image) {
  kelm::CBltInfo<kelm::TBpp32> ink;
  ink.type = kelm::BLT_NORMAL;
  ink.opacity = 255;
  ink.color = kelm::TBpp32::FromValue(0xFF000000u);
  kelm::BltRect(&ink, view, x, y, image, 0, 0, image.Width(), image.Height());
}

}  // namespace

TThumbBox::TThumbBox(QWidget* parent, const char* name, kelm::CImageViewWin32* surface, int width, int height)
    : SurfaceWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  setFixedSize(width, height);
  setCursor(Qt::PointingHandCursor);
  // Moves without a button set the point a drag starts from.
  setMouseTracking(true);
  SetSurface(surface);
}

void TThumbBox::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnDown) OnDown(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void TThumbBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (OnMove) OnMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void TThumbBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Qt leaves the button that just went up out of buttons(), so letting go of the left button
  // arrives here with left = false.
  if (OnUp) OnUp(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void DrawThumbChecker(kelm::CImageViewWin32& view) {
  // Square by square: the image's own checkerboard has power-of-two periods only.
  for (int y = 0; y < view.Height(); y += kCheckerCell) {
    for (int x = 0; x < view.Width(); x += kCheckerCell) {
      // The sum of the column and row numbers decides: the square at (5, 0) has sum 1 and is dark,
      // the one at (5, 5) has sum 2 and is light.
      const bool light = (x / kCheckerCell + y / kCheckerCell) % 2 == 0;
      view.Fill(x, y, kCheckerCell, kCheckerCell, kelm::TBpp32::FromValue(light ? kCheckerLight : kCheckerDark));
    }
  }
}

void DrawThumbFrame(kelm::CImageViewWin32& view) {
  // A view under two pixels wide or high still gets its far line at 1, so that it does not fall on
  // the near line and blend twice.
  const double xr = view.Width() < 2 ? 1 : view.Width() - 1;
  const double yb = view.Height() < 2 ? 1 : view.Height() - 1;
  const kelm::TBpp32 black = kelm::TBpp32::FromValue(0xFF000000u);
  kelm::DrawLine(&view, 0, 0, xr, 0, black, kFrameOpacity);
  kelm::DrawLine(&view, 0, yb, xr, yb, black, kFrameOpacity);
  // The side lines leave out the corner rows, which the horizontal lines have drawn: at a height
  // of 150 they run from 1 to 148. A second half-opaque pass would make the corners darker.
  kelm::DrawLine(&view, 0, 1, 0, yb - 1, black, kFrameOpacity);
  kelm::DrawLine(&view, xr, 1, xr, yb - 1, black, kFrameOpacity);
}

void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage32, 128>& image) {
  DrawOnThumbAny(view, x, y, image);
}
void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage8, 128>& image) {
  DrawOnThumbAny(view, x, y, image);
}
void DrawOnThumb(kelm::CImageViewWin32& view, int x, int y, kelm::CImageTile<kelm::CImage1, 128>& image) {
  DrawOnThumbAny(view, x, y, image);
}

TPanningThumb::TPanningThumb(QWidget* parent, Kernels kernels) : kernels_(std::move(kernels)) {
  // The overload with explicit sizes is needed here, since the other one reads the size from
  // PaintBox, which does not exist yet. The box keeps a pointer to Image, so this object must stay
  // in place while the box is in use.
  Resize(150, 150);
  PaintBox = new TThumbBox(parent, "PaintBox", &Image, 150, 150);
  // No press handler: a drag pans by the moves made with the left button held; the release
  // shows the filter again.
  PaintBox->OnMove = [this](int x, int y, bool left) {
    if (left) {
      // The layer moves by the distance since the last move: from (40, 40) to (47, 38) adds 7 to
      // OfsX and takes 2 from OfsY.
      OfsX += x - lastX_;
      OfsY += y - lastY_;
      UpdateView(false);
    }
    // Stored on moves without a button too; otherwise the first step of a drag would jump by the
    // whole distance from where the last one ended.
    lastX_ = x;
    lastY_ = y;
  };
  PaintBox->OnUp = [this](int, int, bool) { UpdateView(true); };
}

void TPanningThumb::Resize() { Resize(PaintBox->width(), PaintBox->height()); }

void TPanningThumb::Resize(int w, int h) {
  Image.Resize(w, h);
  // Shown before any document is drawn into it (and with none at all): the empty framed checker,
  // never the block's old bytes.
  DrawThumbChecker(Image);
  DrawThumbFrame(Image);
}

// Without an active window or a resolvable document the offset stays as it was.
void TPanningThumb::Initialize() {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  ff::InputHold hold;
  kelm::CDizovLayer* l = d.engine->ActiveLayer();
  int x = 0, y = 0;
  GetTopLeftPos(l, &x, &y);
  kelm::CDizovSelect* sel = d.engine->CurrentSelect();
  if (sel != nullptr && kelm::HasAllocatedTile(sel->mask)) {
    // The mask's rectangle is in document coordinates, so the layer's own offset is taken off to
    // get a layer pixel. A selection at x = 300, 100 wide, on a layer offset by 20 gives 300 + 50
    // - 20 = 330.
    const kelm::NRECT r = sel->mask.ColoredRectDetail();
    x = r.x + r.width / 2 - (l != nullptr ? l->OfsX() : 0);
    y = r.y + r.height / 2 - (l != nullptr ? l->OfsY() : 0);
  }
  // Puts the chosen layer pixel in the middle: for x = 330 in an image 150 wide, OfsX is 75 - 330
  // = -255.
  OfsX = Image.Width() / 2 - x;
  OfsY = Image.Height() / 2 - y;
}

template <class I>
void TPanningThumb::DrawLayer(I& layer, const TThumbKernel<I>& kernel, bool filtered) {
  if (!filtered) {
    DrawOnThumb(Image, OfsX, OfsY, layer);
    return;
  }
  // Only the pixels in view are copied and filtered.
  I part, spare;
  // The copy is in thumbnail coordinates: layer pixel (0, 0) lands at (OfsX, OfsY). That is why
  // the filter rectangle starts at (0, 0) and the result is drawn there, without adding the offset
  // again.
  part.Resize(Image.Width(), Image.Height());
  kelm::CBltInfo<kelm::TImagePixel<I>> copy;
  copy.type = kelm::BLT_COPY;
  kelm::BltRect(&copy, part, OfsX, OfsY, layer, 0, 0, layer.Width(), layer.Height());
  kelm::CFilterInfo info;
  info.rect = kelm::NRECT(0, 0, Image.Width(), Image.Height());
  // The kernel may answer either part or spare, so both have to live until this drawing is done.
  DrawOnThumb(Image, 0, 0, kernel(&info, part, spare));
}

void TPanningThumb::UpdateView(bool filtered) {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  // Reached only with a document; without one the early return leaves the previous picture
  // standing.
  DrawThumbChecker(Image);
  {
    ff::InputHold hold;
    if (kelm::CDizovLayer* l = d.engine->ActiveLayer()) {
      // An empty kernel also skips the unfiltered drawing, so a layer kind the dialog does not
      // handle shows as bare checker. Calling an empty std::function would throw.
      if (l->Is32Bpp() && kernels_.k32) DrawLayer(l->img32, kernels_.k32, filtered);
      if (l->Is8Bpp() && kernels_.k8) DrawLayer(l->img8, kernels_.k8, filtered);
      if (l->Is1Bpp() && kernels_.k1) DrawLayer(l->img1, kernels_.k1, filtered);
    }
  }
  // The hold has ended with the block above, as the rest touches only the thumbnail. The frame
  // comes last so that the layer cannot cover it.
  DrawThumbFrame(Image);
  PaintBox->update();
}
