#include "kelm/image/texture_record.h"

#include <algorithm>

#include "kelm/image/img_stretch.h"

namespace kelm {

CTextureInfo::CTextureInfo(const CTextureInfo& other) : name(other.name), path(other.path) {
  thumb.Copy(other.thumb);
  loop.Copy(other.loop);
  listThumb.Copy(other.listThumb);
  listLoop.Copy(other.listLoop);
}

CTextureInfo& CTextureInfo::operator=(const CTextureInfo& other) {
  if (&other != this) {
    name = other.name;
    path = other.path;
  }
  thumb.Copy(other.thumb);
  loop.Copy(other.loop);
  listThumb.Copy(other.listThumb);
  listLoop.Copy(other.listLoop);
  return *this;
}

namespace {

constexpr int kListSide = 25;
constexpr int kLoopCorner = 100;

bool TextureImageEmpty(const CImage32& image) { return image.Width() < 1 || image.Height() < 1; }

void TextureListFrom(CImage32& dst, const CImage32& src) {
  if (TextureImageEmpty(src)) {
    dst.Free();
    return;
  }
  dst.Resize(kListSide, kListSide);
  Stretch(&dst, &src, 0, 0, kListSide, kListSide, STRETCH_AREA_COVER, nullptr);
}

}  // namespace

void CTextureInfo::UpdateListImage() {
  TextureListFrom(listThumb, thumb);
  // A loop smaller than the corner is read as far as it goes; the rest stays clear.
  CImage32 corner;
  if (TextureImageEmpty(loop)) {
    corner.Free();
  } else {
    corner.Resize(kLoopCorner, kLoopCorner);
    corner.Fill(TBpp32::FromValue(0));
    corner.Blt(0, 0, &loop, 0, 0, std::min(kLoopCorner, loop.Width()),
               std::min(kLoopCorner, loop.Height()));
  }
  TextureListFrom(listLoop, corner);
}

}  // namespace kelm
