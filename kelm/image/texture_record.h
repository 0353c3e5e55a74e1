// One entry of the texture list panel: a pattern file with its picture and thumbnails.
#pragma once

#include <string>

#include "kelm/image/img_32.h"

namespace kelm {

class CTextureInfo {
 public:
  // Empty strings, 1 x 1 images.
  CTextureInfo() = default;
  CTextureInfo(const CTextureInfo& other);
  CTextureInfo& operator=(const CTextureInfo& other);
  ~CTextureInfo() = default;

  // The file name with its extension, as shown in list mode.
  std::wstring name;
  // The full path of the pattern file.
  std::wstring path;
  CImage32 thumb;
  CImage32 loop;
  CImage32 listThumb;
  CImage32 listLoop;

  // Makes the 25 x 25 list pictures: all of thumb, and the top-left 100 x 100 of loop, by area
  // cover. An empty source (a file that could not be read) is never resampled: its list
  // picture is left empty too.
  void UpdateListImage();
};

}  // namespace kelm
