// libvips blurring a BGRA picture in memory as our 32-bit blur weights colours: premultiply ->
// gaussblur -> unpremultiply -> uchar, written to memory. The window of every blur peer.
#pragma once

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstddef>
#include <cstdint>

namespace velmio::bench {

inline void VipsPremultipliedBlur(const uint8_t* bgra, int w, int h, double sigma) {
  VipsImage* in = vips_image_new_from_memory(bgra, size_t(w) * size_t(h) * 4, w, h, 4, VIPS_FORMAT_UCHAR);
  VipsImage *pre = nullptr, *blur = nullptr, *un = nullptr, *out = nullptr;
  vips_premultiply(in, &pre, nullptr);
  vips_gaussblur(pre, &blur, sigma, nullptr);
  vips_unpremultiply(blur, &un, nullptr);
  vips_cast_uchar(un, &out, nullptr);
  size_t size = 0;
  void* mem = vips_image_write_to_memory(out, &size);
  benchmark::DoNotOptimize(mem);
  g_free(mem);
  for (VipsImage* i : {out, un, blur, pre, in}) g_object_unref(i);
}

}  // namespace velmio::bench
