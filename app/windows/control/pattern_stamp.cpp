#include "app/windows/control/pattern_stamp.h"

#include "app/windows/brush/form_brush.h"
#include "app/windows/form_texture_property.h"
#include "app/frame/main_form.h"
#include "dizov/model/dizov_control.h"

void PointStampAtPattern(kelm::CDizovControl* control) {
  if (control == nullptr) return;
  // A stroke that draws reads the loaded pattern and these pointers: loading another pattern
  // now would change its pixels under it. The next tick catches up.
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  if (FormBrush != nullptr) FormBrush->UpdateCurrentTexture();
  TFormTextureProperty* d = FormTextureProperty;
  const int depth = d != nullptr ? d->TextureBpp : 0;
  kelm::CImage32* image32 = depth == 32 ? &d->Texture32 : nullptr;
  kelm::CImage8* image8 = depth == 8 ? &d->Texture8 : nullptr;
  kelm::CImage1* image1 = depth == 1 ? &d->Texture1 : nullptr;
  // Each pointer is stored only when it changes, so a stroke starting meanwhile never finds the
  // pattern gone in passing.
  if (control->stampImage32.load() != image32) control->stampImage32 = image32;
  if (control->stampImage8.load() != image8) control->stampImage8 = image8;
  if (control->stampImage1.load() != image1) control->stampImage1 = image1;
}

void DrawPatternStampPreview(kelm::CImage32& preview) {
  const TFormTextureProperty* d = FormTextureProperty;
  if (d == nullptr) return;
  auto put = [&](auto colourAt, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int y = 0; y < preview.Height(); ++y) {
      for (int x = 0; x < preview.Width(); ++x) preview.PixelSetDA(x, y, colourAt(x % w, y % h), 255);
    }
  };
  if (d->TextureBpp == 1) {
    put([&](int x, int y) { return kelm::TBpp32::FromValue(d->Texture1.PixelGet(x, y).v != 0 ? 0xFF000000u : 0xFFFFFFFFu); },
        d->Texture1.Width(), d->Texture1.Height());
  } else if (d->TextureBpp == 8) {
    put([&](int x, int y) {
          const uint32_t g = 255u - d->Texture8.PixelGet(x, y).v;
          return kelm::TBpp32::FromValue(0xFF000000u | g << 16 | g << 8 | g);
        },
        d->Texture8.Width(), d->Texture8.Height());
  } else if (d->TextureBpp == 32) {
    put([&](int x, int y) { return d->Texture32.PixelGet(x, y); }, d->Texture32.Width(), d->Texture32.Height());
  }
}
