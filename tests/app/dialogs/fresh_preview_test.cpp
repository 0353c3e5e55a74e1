// Windows whose previews are shown before any document's picture reaches them show the same
// pixels whatever fresh image memory held (tests/support/fresh_pattern.h): each is made anew under
// every pattern and its preview grabbed as the screen would show it.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/dialogs/canvas_size_win.h"
#include "app/dialogs/filter_motion_win.h"
#include "app/dialogs/filter_radial_win.h"
#include "app/dialogs/print_out_win.h"
#include "app/windows/layer/form_layer_property.h"
#include "app/windows/object/form_object_img.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/fresh_pattern.h"

namespace app_test {
namespace {

using FreshPreview = MdiFixture;

std::vector<uint64_t> GrabbedPixels(QWidget* w) {
  const QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  std::vector<uint64_t> out;
  out.reserve(size_t(img.width()) * size_t(img.height()) + 2);
  out.push_back(uint64_t(img.width()));
  out.push_back(uint64_t(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    out.insert(out.end(), row, row + img.width());
  }
  return out;
}

// Makes the window the way the program does, does what its callers do before the first
// document picture, and grabs the preview.
template <class Form>
std::vector<uint64_t> FreshWindowPreview(const std::function<QWidget*(Form*)>& prepare) {
  Form* form = nullptr;
  shim::CreateForm(form);
  const std::vector<uint64_t> pixels = GrabbedPixels(prepare(form));
  delete form;
  return pixels;
}

TEST_F(FreshPreview, PreviewsBeforeTheFirstPictureShowNoFreshMemory) {
  const struct {
    const char* what;
    std::function<std::vector<uint64_t>()> scenario;
  } windows[] = {
      // Its list boxes redraw the preview while they are filled.
      {"print options", [] { return FreshWindowPreview<TFormPrintOut>([](TFormPrintOut* f) { return f->PaintBox; }); }},
      {"layer property",
       [] { return FreshWindowPreview<TFormLayerProperty>([](TFormLayerProperty* f) { return f->PaintBoxPreview; }); }},
      {"layer property colour",
       [] { return FreshWindowPreview<TFormLayerProperty>([](TFormLayerProperty* f) { return f->PaintBox; }); }},
      // The commands set the sizes, which redraws the preview, before the thumbnail is drawn.
      {"canvas size",
       [] {
         return FreshWindowPreview<TFormCanvasSize>([](TFormCanvasSize* f) {
           f->EditWidth->setText(QStringLiteral("300"));
           f->EditHeight->setText(QStringLiteral("200"));
           f->UpdateView();
           return f->PaintBox2;
         });
       }},
      // The panning thumbnail of the filter dialogs, with no document to draw.
      {"motion blur thumbnail",
       [] { return FreshWindowPreview<TFormFilterMotion>([](TFormFilterMotion* f) { return f->Thumb.PaintBox; }); }},
      {"motion blur direction pad",
       [] { return FreshWindowPreview<TFormFilterMotion>([](TFormFilterMotion* f) { return f->PaintBoxDir; }); }},
      {"radial blur view",
       [] { return FreshWindowPreview<TFormFilterRadial>([](TFormFilterRadial* f) { return f->PaintBox; }); }},
      {"image object",
       [] {
         return FreshWindowPreview<TFormObjectImg>([](TFormObjectImg* f) {
           f->UpdateView();
           return f->PaintBoxPreview;
         });
       }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    const std::vector<uint64_t> pixels = kelm::fresh_pattern::SameUnderEveryPattern(w.scenario, w.what);
    ASSERT_GE(pixels.size(), 3u);
    EXPECT_GT(pixels[0] * pixels[1], 100u) << "an empty grab proves nothing";
  }
}

}  // namespace
}  // namespace app_test
