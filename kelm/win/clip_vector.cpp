/*
 * Writes and reads a clipboard block that refers to objects by window, layer and index, and marks
 * it with a per-run token. SetClipVector serialises the fields and appends the token behind the
 * counted payload. GetClipVector checks the form, then the token, then the live object count
 * through the caller's source, and only then takes over the indices.
 */
#include "kelm/win/clip_vector.h"

#include <cstring>
#include <random>

#include "kelm/win/clip_bytes.h"
#include "kelm/win/util_clipboard.h"

namespace kelm {

namespace {

uint64_t gToken = 0;

void AppendLe32(TClipBytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  ClipPutLe32(b.data() + b.size() - 4, v);
}

}  // namespace

uint64_t ClipInstanceToken() {
  // Zero stands for no token yet, so a draw of zero is repeated; setting the token to 0 makes the
  // next call choose a new one.
  while (gToken == 0) {
    std::random_device rd;
    gToken = uint64_t(rd()) << 32 | rd();
  }
  return gToken;
}

void SetClipInstanceToken(uint64_t token) { gToken = token; }

bool SetClipVector(const TClipVector& v) {
  if (v.indices.size() > size_t(kClipVectorMaxObjects)) return false;
  // The length covers the payload but not the token: three indices give 16 + 12 = 28, followed by
  // 8 token bytes.
  const uint32_t length = uint32_t(kClipObjectListHead + 4 * v.indices.size());
  TClipBytes b(4);
  std::memcpy(b.data(), "KELM", 4);
  b.reserve(kClipHeaderBytes + length + kClipVectorTokenBytes);
  AppendLe32(b, uint32_t(v.kind));
  AppendLe32(b, length);
  AppendLe32(b, uint32_t(v.window));
  AppendLe32(b, uint32_t(v.layer));
  AppendLe32(b, uint32_t(v.count));
  AppendLe32(b, uint32_t(v.indices.size()));
  for (int32_t i : v.indices) AppendLe32(b, uint32_t(i));
  const uint64_t token = ClipInstanceToken();
  AppendLe32(b, uint32_t(token));
  AppendLe32(b, uint32_t(token >> 32));
  TClipContents c;
  c.block[CLIP_OWN] = std::move(b);
  return ClipboardBackend().Replace(std::move(c));
}

bool ClearClipVector() {
  TClipboardHeader h;
  h.kind = kClipOwnNone;
  return SetClipboardOwn(&h, nullptr, false);
}

bool GetClipVector(TClipVector* out, const TClipVectorSource& source) {
  TClipboardHeader h;
  TClipBytes payload;
  if (!GetClipboardOwn(&h, &payload) || h.length == 0) return false;
  if (h.kind != kClipOwnObjectsCopied && h.kind != kClipOwnObjectsCut) return false;
  // GetClipboardOwn has checked that the length lies inside the block; the payload must be
  // exactly the head and n indices.
  if (payload.size() < size_t(kClipObjectListHead)) return false;
  const uint8_t* p = payload.data();
  const int32_t n = int32_t(ClipGetLe32(p + 12));
  // The range check comes first, so the size computed below cannot come from a negative or huge
  // count.
  if (n < 0 || n > kClipVectorMaxObjects) return false;
  if (payload.size() != size_t(kClipObjectListHead) + 4 * size_t(n)) return false;
  // The token follows the payload; a block without it, or with another run's, is not ours.
  TClipBytes whole;
  if (!ClipboardBackend().Read(CLIP_OWN, &whole)) return false;
  const size_t at = size_t(kClipHeaderBytes) + payload.size();
  // Bytes behind the token are tolerated, whereas the payload itself had to match its size
  // exactly.
  if (whole.size() < at + kClipVectorTokenBytes) return false;
  const uint64_t token = uint64_t(ClipGetLe32(whole.data() + at)) | uint64_t(ClipGetLe32(whole.data() + at + 4)) << 32;
  if (token != ClipInstanceToken()) return false;

  out->kind = h.kind;
  out->window = int32_t(ClipGetLe32(p));
  out->layer = int32_t(ClipGetLe32(p + 4));
  out->count = int32_t(ClipGetLe32(p + 8));
  out->indices.clear();
  if (!source) return false;
  const int count = source(out->window, out->layer);
  // A changed object count means the stored indices may now name other objects, so the reference
  // is refused.
  if (count < 0 || count != out->count) return false;
  out->indices.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = int32_t(ClipGetLe32(p + kClipObjectListHead + 4 * i));
    // Our writer lists each object once, ascending; anything else is not our block.
    if (k < 0 || k >= count || (!out->indices.empty() && k <= out->indices.back())) return false;
    out->indices.push_back(k);
  }
  return true;
}

}  // namespace kelm
