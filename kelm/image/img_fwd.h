// Declarations of the image types, for headers that only name them.
#pragma once

namespace kelm {

class CImage1;
class CImage8;
class CImage16;
class CImage32;
class CImage64;
class CImageViewWin32;
template <class T, int N>
class CImageTile;

}  // namespace kelm
