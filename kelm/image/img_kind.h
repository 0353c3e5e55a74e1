// The pixel type of a plain or tiled image, and whether it is tiled, for code written once over
// both kinds (rectangle blits, file writers).
#pragma once

#include <type_traits>

#include "kelm/image/img_fwd.h"

namespace kelm {

namespace image_kind_detail {

template <class I>
struct ImageKind {
  using Pixel = typename I::Pixel;
  static constexpr bool kTiled = false;
};
template <class T, int N>
struct ImageKind<CImageTile<T, N>> {
  using Pixel = typename T::Pixel;
  static constexpr bool kTiled = true;
};

}  // namespace image_kind_detail

template <class I>
using TImagePixel = typename image_kind_detail::ImageKind<std::remove_cv_t<I>>::Pixel;
template <class I>
inline constexpr bool kIsTiledImage = image_kind_detail::ImageKind<std::remove_cv_t<I>>::kTiled;

}  // namespace kelm
