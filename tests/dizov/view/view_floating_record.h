// A tiled image written out for exact comparisons: its size, then per cell the flat colour, the
// change count, whether it holds a tile and the tile's bytes (beyond the image's edge too).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelm::floating_test {

template <class Img>
void RecordCells(const Img& img, std::vector<uint8_t>& out) {
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // Sized first: grown a piece at a time, the record of a large image was copied and mapped
  // afresh many times over, which under the address sanitizer cost more than the blits compared.
  size_t total = sizeof(int) * 2;
  for (int i = 0; i < img.Count(); ++i) {
    total += sizeof img.ColorAt(i) + sizeof(uint64_t) + 1;
    if (const auto* t = img.TileAt(i)) total += size_t(t->BytesPerRow()) * Img::kTileSize;
  }
  // Callers append many images to one record: keep the growth geometric across calls.
  if (out.capacity() < out.size() + total) out.reserve(std::max(out.size() + total, 2 * out.capacity()));
  const int size[2] = {img.Width(), img.Height()};
  put(size, sizeof size);
  for (int i = 0; i < img.Count(); ++i) {
    const auto c = img.ColorAt(i);
    put(&c, sizeof c);
    put(&img.Counter(i).count, sizeof(uint64_t));
    const auto* t = img.TileAt(i);
    out.push_back(t != nullptr);
    if (t != nullptr) put(t->Pixels(), size_t(t->BytesPerRow()) * Img::kTileSize);
  }
}

}  // namespace kelm::floating_test
