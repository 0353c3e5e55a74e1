// A document with a stack the mipmap drawings must composite like the display does: normal and
// multiply layers, a clipping group, a masked layer, a pass-through folder with a mask, a normal
// folder, 8-bit, 1-bit and 64-bit layers. Layers bottom to top with IDs 10, 11, ...
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_mipmap.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm::mipmap_test {

inline TBpp32 Px(uint32_t v) { return TBpp32::FromValue(v); }

struct MipDoc : engine_test::Doc {
  MipDoc(int w, int h) : engine_test::Doc(w, h) { engine.checkerBG = false; }

  void Update() {
    for (int i = 0; i < engine.LayerNum(); ++i) {
      L(i)->OnUpdate(false);
      if (L(i)->HasMask()) {
        L(i)->Mask()->mip.Update(0, 0, L(i)->Mask()->Width(), L(i)->Mask()->Height(), 10);
      }
    }
    engine.SetActive(engine.ActiveIndex());
  }

  static uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
  }

  // Blocks of pseudo-random colours, so that averaged levels keep structure worth comparing.
  void Paint(int block) {
    const int w = engine.Width(), h = engine.Height();
    for (int i = 0; i < engine.LayerNum(); ++i) {
      CDizovLayer* l = L(i);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint32_t v = Hash(uint32_t(x / block), uint32_t(y / block), uint32_t(i));
          if (l->Type32()) {
            const uint32_t a = (v >> 24) < 60 ? 0 : (v >> 24);
            l->img32.PixelSet(x, y, Px((a << 24) | (v & 0xFFFFFFu)));
          } else if (l->Is8Bpp()) {
            l->img8.PixelSet(x, y, TBpp8{uint8_t(v)});
          } else if (l->Is1Bpp()) {
            l->img1.PixelSet(x, y, TBpp1{uint8_t((v >> 7) & 1)});
          } else if (l->Type64()) {
            l->img64.PixelSet(x, y, TBpp64::FromValue((uint64_t(v & 0xFFFF) << 48) | (uint64_t(v) << 8)));
          }
        }
    }
  }

  // 0 normal, 1 multiply, 2 clipped screen, 3 8-bit, 4 masked, 5 pass-through folder (mask)
  // holding 4, 6 1-bit in 7, 7 normal folder, 8 64-bit, 9 32-bit at an offset.
  void BuildBusy(int block) {
    Build({{LAYER_32BPP},    {LAYER_32BPP}, {LAYER_32BPP},    {LAYER_8BPP},  {LAYER_32BPP, 5},
           {LAYER_FOLDER},   {LAYER_1BPP, 7}, {LAYER_FOLDER}, {LAYER_64BPP}, {LAYER_32BPP}});
    Paint(block);
    const int w = engine.Width(), h = engine.Height();
    L(1)->SetMode(BLEND_MUL);
    L(2)->SetClipping(true);
    L(2)->SetMode(BLEND_SCREEN);
    L(2)->SetAlpha(200);
    L(3)->SetColor(Px(0xFF3050A0u));
    L(6)->SetColor(Px(0xFFA03010u));
    L(7)->SetMode(BLEND_NORMAL);
    L(7)->SetAlpha(180);
    L(8)->SetAlpha(90);
    L(9)->SetOffset(2 * block, block);
    auto mask = [&](int i, int ox, int oy) {
      CDizovLayerMask* m = L(i)->CreateMask(w, h, CDizovLayerProp::OP_LAYER);
      m->SetOffset(ox, oy);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(((x / block + y / block) % 3) * 30000)});
    };
    mask(4, 2 * block, -block);
    mask(5, -block, 2 * block);
    Update();
  }

  CDizovView view{&engine};
};

inline std::string FirstDiff(const CImage32& a, const CImage32& b, int w, int h, int tolerance = 0) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                              std::abs(p.a - q.a)});
      if (d > tolerance) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d, %d): %08X vs %08X", x, y, p.Value(), q.Value());
        return buf;
      }
    }
  return "equal";
}

}  // namespace kelm::mipmap_test
