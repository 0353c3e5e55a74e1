/*
 * Takes the texture held by FormTextureProperty to the drawing side: one function points the
 * control's stamp at the image of the current bit depth, the other tiles that image over a
 * preview.
 */
#include "app/pattern_stamp.h"

#include "app/form_brush.h"
#include "app/form_texture_property.h"
#include "dizov/model/dizov_control.h"

void PointStampAtPattern(kelm::CDizovControl* control) {
  if (control == nullptr) return;
  if (FormBrush != nullptr) FormBrush->UpdateCurrentTexture();
  // All three are cleared before the null check, so a stamp of an earlier depth cannot stay set
  // beside the new one. The control only borrows the addresses of the form's images.
  control->stampImage32 = nullptr;
  control->stampImage8 = nullptr;
  control->stampImage1 = nullptr;
  TFormTextureProperty* d = FormTextureProperty;
  if (d == nullptr) return;
  if (d->TextureBpp == 32) control->stampImage32 = &d->Texture32;
  if (d->TextureBpp == 8) control->stampImage8 = &d->Texture8;
  if (d->TextureBpp == 1) control->stampImage1 = &d->Texture1;
}

void DrawPatternStampPreview(kelm::CImage32& preview) {
  const TFormTextureProperty* d = FormTextureProperty;
  if (d == nullptr) return;
  auto put = [&](auto colourAt, int w, int h) {
    // An empty image would make the modulo below divide by zero.
    if (w < 1 || h < 1) return;
    for (int y = 0; y < preview.Height(); ++y) {
      for (int x = 0; x < preview.Width(); ++x) preview.PixelSetDA(x, y, colourAt(x % w, y % h), 255);
    }
  };
  if (d->TextureBpp == 1) {
    put([&](int x, int y) { return kelm::TBpp32::FromValue(d->Texture1.PixelGet(x, y).v != 0 ? 0xFF000000u : 0xFFFFFFFFu); },
        d->Texture1.Width(), d->Texture1.Height());
  } else if (d->TextureBpp == 8) {
    // Grey is inverted: a stored 200 gives g = 55, drawn as 0xFF373737.
    put([&](int x, int y) {
          const uint32_t g = 255u - d->Texture8.PixelGet(x, y).v;
          return kelm::TBpp32::FromValue(0xFF000000u | g << 16 | g << 8 | g);
        },
        d->Texture8.Width(), d->Texture8.Height());
  } else if (d->TextureBpp == 32) {
    put([&](int x, int y) { return d->Texture32.PixelGet(x, y); }, d->Texture32.Width(), d->Texture32.Height());
  }
}
