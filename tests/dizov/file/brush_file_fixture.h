// Brush files for the loader tests: a reader over a temporary settings folder that opens images
// with the PNG and BMP readers directly, PNG files written with libpng, and small documents of
// chosen layers.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/brush_texture.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "tools/brush_assets/brush_assets_make.h"

namespace velmio_test {

inline bool TestOpenImage(kelm::CImage32* image, const std::wstring& path, const std::wstring& ext) {
  using namespace kelm;
  CImageTile<CImage32, 128> tiles;
  if (ext == L".png") {
    CPngDecoder d;
    if (!d.OpenFile(path) || !d.Open() || d.Decode8()) return false;
    if (!DecodePng32(&d, &tiles, nullptr)) return false;
  } else if (ext == L".bmp") {
    int dpi = 0;
    if (!OpenBitmap24(tiles, path, &dpi, nullptr)) return false;
  } else {
    return false;
  }
  if (!image->Resize(tiles.Width(), tiles.Height())) return false;
  tiles.Export(image);
  return true;
}

// RGBA, 8 bits a channel.
inline bool WritePng(const kelm::CImage32& image, const std::string& path) {
  return velmio_tools::WritePng32(image, path);
}

inline kelm::CImage32 Solid(int w, int h, kelm::TBpp32 c) {
  kelm::CImage32 image;
  image.Resize(w, h);
  image.Fill(c);
  return image;
}

// One layer of a test document: its kind and the rectangle painted (empty: nothing).
struct LayerSpec {
  LayerSpec(kelm::TLayerType k, int px = 0, int py = 0, int pw = 0, int ph = 0,
            std::wstring n = std::wstring())
      : kind(k), x(px), y(py), w(pw), h(ph), name(std::move(n)) {}
  kelm::TLayerType kind;
  int x, y, w, h;
  std::wstring name;
};

// A packed document of the given layers, bottom first, on a w x h canvas.
inline bool WriteDocument(const std::wstring& path, int w, int h,
                          const std::vector<LayerSpec>& layers) {
  using namespace kelm;
  SetSLocale(SLOCALE_ENGLISH);
  CDizovEngineParam param;
  CDizovEngine doc(param);
  doc.Initialize(w, h);
  for (const LayerSpec& s : layers) {
    CDizovLayer* l = nullptr;
    switch (s.kind) {
      case LAYER_8BPP: l = doc.AddLayer8(nullptr, false, false, 0); break;
      case LAYER_1BPP: l = doc.AddLayer1(nullptr, false, false); break;
      case LAYER_FOLDER: l = doc.AddLayerFolder(nullptr, false, false); break;
      default: l = doc.AddLayer32(nullptr, false, false); break;
    }
    if (l == nullptr) return false;
    l->SetName(s.name);
    if (s.w > 0 && s.h > 0) {
      for (int y = s.y; y < s.y + s.h; ++y) {
        for (int x = s.x; x < s.x + s.w; ++x) {
          switch (s.kind) {
            case LAYER_8BPP: l->img8.PixelSet(x, y, TBpp8{uint8_t(50 + (x + y) % 200)}); break;
            case LAYER_1BPP: l->img1.PixelSet(x, y, TBpp1{1}); break;
            default: l->img32.PixelSet(x, y, TBpp32{10, 20, 30, 255}); break;
          }
        }
      }
    }
  }
  CVLISaveInfo info;
  return CDizovFileVLP::Save(&doc, path, &info);
}

// A settings folder with the three brush folders and a reader over it, installed for the
// fixture's lifetime.
struct BrushFolders {
  TempFolder root{"brushfiles"};
  std::unique_ptr<kelm::CDizovFileBrushReader> reader;

  BrushFolders() {
    std::filesystem::create_directories(root.Path("brush_bitmap"));
    std::filesystem::create_directories(root.Path("brush_texture"));
    std::filesystem::create_directories(root.Path("brush_script"));
    reader = std::make_unique<kelm::CDizovFileBrushReader>(Bitmap(), Texture(), TestOpenImage);
    kelm::SetBrushReader(reader.get());
  }
  ~BrushFolders() { kelm::SetBrushReader(nullptr); }

  std::wstring Bitmap() const { return root.WidePrefix() + L"brush_bitmap/"; }
  std::wstring Texture() const { return root.WidePrefix() + L"brush_texture/"; }
  std::string BitmapUtf8(const std::string& file) const { return root.Utf8("brush_bitmap/" + file); }
  std::string TextureUtf8(const std::string& file) const {
    return root.Utf8("brush_texture/" + file);
  }
};

}  // namespace velmio_test
