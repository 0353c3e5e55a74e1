#include "kelm/image/texture_record.h"

#include <algorithm>

#include "kelm/image/img_stretch.h"

namespace kelm {

namespace {

// An empty picture (a pattern that could not be read) stays empty in the copy: copying it as an
// image would give a 1 x 1 one, which the panel would then tile.
void TextureCopyPicture(CImage32& dst, const CImage32& src) {
  if (&dst == &src) return;
  if (src.Width() < 1 || src.Height() < 1) {
    dst.Free();
  } else {
    dst.Copy(src);
  }
}

}  // namespace

CTextureInfo::CTextureInfo(const CTextureInfo& other) : name(other.name), path(other.path) { *this = other; }

CTextureInfo& CTextureInfo::operator=(const CTextureInfo& other) {
  if (&other != this) {
    name = other.name;
    path = other.path;
  }
  TextureCopyPicture(thumb, other.thumb);
  TextureCopyPicture(loop, other.loop);
  TextureCopyPicture(listThumb, other.listThumb);
  TextureCopyPicture(listLoop, other.listLoop);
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
