#include "kelm/image/texture_record.h"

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

}  // namespace kelm
