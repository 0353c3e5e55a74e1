// Kernel dispatch of blits: which row kernel a blit record selects for each pair of source and
// destination pixel types, and the entry points that select and run it (Blt, BlendTest, Fill,
// FillAA, BltStr).
//
// A kernel is a row function: callers select it once per rectangle or row and call it once per
// row, never once per pixel.
//
// How the selection is split:
// - The route of a pair (the table below) says, for every type 0..70 and for every other value,
//   which kernel it selects. Kernels are identified by the type they are named after (the kernel
//   "Sub" is BLT_SUB, "Sub2" is BLT_SUB2), so a route maps a type to a kernel index 0..70, or to
//   -1 where the type does nothing for that pair.
// - The kernel family of the source type supplies the kernels of each pair as a constant table
//   indexed by kernel index (`CBltPair<S, T>::kernels` and its siblings), defined in the family's
//   own source file with `constinit`, so that it is ready before any static constructor runs.
//   Families never touch the routes.
// - A table entry that is null (a kernel not written) selects the pair's fallback kernel; when
//   that is null too, nothing is selected and the entry points write nothing.
// The families' own selectors (CBlt32::GetFunc32 and kin) are GetBltFunc of their pair.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_type.h"

namespace kelm {

// ---- Kernel call forms -------------------------------------------------------------------------

// Kernels return nothing and do nothing for a count of zero or less.
// Both sides of 8 to 64 bits: both rows point at the first pixel of the run.
template <class S, class T>
struct TBltFuncOf {
  using type = void (*)(const CBltInfo<T>* info, T* dst, const S* src, int count);
};
// 1-bit destination: the destination row start and the bit position of the run's first pixel
// (pixel i is bit (pos + i) % 8 of byte (pos + i) / 8).
template <class S>
struct TBltFuncOf<S, TBpp1> {
  using type = void (*)(const CBltInfo<TBpp1>* info, TBpp1* dstRow, int dstPos, const S* src,
                        int count);
};
// 1-bit source: both row starts and both positions; the kernel finds the pixels itself.
template <class T>
struct TBltFuncOf<TBpp1, T> {
  using type = void (*)(const CBltInfo<T>* info, T* dstRow, int dstPos, const TBpp1* srcRow,
                        int srcPos, int count);
};
template <>
struct TBltFuncOf<TBpp1, TBpp1> {
  using type = void (*)(const CBltInfo<TBpp1>* info, TBpp1* dstRow, int dstPos,
                        const TBpp1* srcRow, int srcPos, int count);
};
template <class S, class T>
using TBltFunc = typename TBltFuncOf<S, T>::type;

// Paints the record's colour onto pixels start .. start + count - 1 of a row.
template <class T>
using TFillFunc = void (*)(const CBltInfo<T>* info, T* row, int start, int count);
// Paints the colour over the real span between x0 and x1 of a row of width pixels.
template <class T>
using TFillAAFunc = void (*)(const CBltInfo<T>* info, T* row, int width, double x0, double x1);
// Nearest-neighbour stretched row into 32-bit pixels: destination pixel i reads source pixel
// (start + i * step) >> 16 (16.16 fixed point); dst points at the first destination pixel.
template <class S>
using TBltStrFunc = void (*)(const CBltInfo<TBpp32>* info, TBpp32* dst, const S* srcRow, int count,
                             int start, int step);

// ---- Routes ------------------------------------------------------------------------------------

// The kernels of one pair, indexed by kernel index; null where the family has none.
template <class F>
struct TBltKernelTable {
  F at[kBltTypeCount] = {};
};

// Kernel index selected by each type 0..70, and by every other value (fallback); -1 selects
// nothing.
struct TBltRoute {
  int8_t kernel[kBltTypeCount] = {};
  int8_t fallback = -1;
};

namespace blt_detail {

struct TRouteItem {
  int32_t first;
  int32_t last;
  int32_t kernel;  // -1: every type of first..last selects the kernel named after itself
};
// Types with a kernel of their own.
constexpr TRouteItem Own(int32_t type) { return {type, type, -1}; }
constexpr TRouteItem Own(int32_t first, int32_t last) { return {first, last, -1}; }
// A type that selects a kernel named after another type.
constexpr TRouteItem Via(int32_t type, int32_t kernel) { return {type, type, kernel}; }

constexpr TBltRoute MakeRoute(int32_t fallback, std::initializer_list<TRouteItem> items) {
  TBltRoute route;
  route.fallback = static_cast<int8_t>(fallback);
  for (int8_t& k : route.kernel) k = static_cast<int8_t>(fallback);
  for (const TRouteItem& item : items) {
    for (int32_t t = item.first; t <= item.last; ++t) {
      route.kernel[t] = static_cast<int8_t>(item.kernel < 0 ? t : item.kernel);
    }
  }
  return route;
}

}  // namespace blt_detail

// The kernel index a type selects along a route, before looking at which kernels exist.
constexpr int BltRouteKernel(const TBltRoute& route, int32_t type) {
  // One unsigned compare sends negative values and values above 70 to the fallback.
  return IsBltType(type) ? route.kernel[type] : route.fallback;
}

// The kernel a type selects: the routed kernel, else (not written) the fallback kernel, else null.
template <class F>
constexpr F PickBltKernel(const TBltRoute& route, const TBltKernelTable<F>& kernels,
                          int32_t type) {
  const int index = BltRouteKernel(route, type);
  F f = index >= 0 ? kernels.at[index] : nullptr;
  if (f == nullptr && route.fallback >= 0) f = kernels.at[route.fallback];
  return f;
}

// The route items are written unqualified in the tables below.
#define KELM_BLT_ROUTE(FALLBACK, ...)        \
  [] {                                       \
    using namespace blt_detail;              \
    return MakeRoute(FALLBACK, {__VA_ARGS__}); \
  }()

// ---- The pair table ----------------------------------------------------------------------------

// One specialisation per pair that has kernels; there is none from 64-bit into 1-bit pixels.
// `kernels` is defined by the kernel family of the source type.
template <class S, class T>
struct CBltPair;

#define KELM_BLT_PAIR(S, T, FALLBACK, ...)                                     \
  template <>                                                                  \
  struct CBltPair<S, T> {                                                      \
    using Func = TBltFunc<S, T>;                                               \
    static constexpr TBltRoute route = KELM_BLT_ROUTE(FALLBACK, __VA_ARGS__); \
    static const TBltKernelTable<Func> kernels;                                \
  }

namespace blt_detail {
inline constexpr int32_t kNone = -1;
}

// clang-format off
//            source  dest    every other type      types with a kernel of their own
KELM_BLT_PAIR(TBpp32, TBpp64, BLT_COPY,      Own(4, 51), Own(52), Own(53),
                                             Own(58));  // Inv, InvDA do nothing
KELM_BLT_PAIR(TBpp32, TBpp32, BLT_COPY,      Own(1), Own(2), Own(4, 51), Own(52), Own(53), Own(54),
                                             Own(63), Own(64));
KELM_BLT_PAIR(TBpp32, TBpp16, BLT_COPY);
KELM_BLT_PAIR(TBpp32, TBpp8,  BLT_COPY,      Own(4), Via(28, 4), Own(7), Own(65), Own(67));
KELM_BLT_PAIR(TBpp32, TBpp1,  BLT_NORMAL,    Own(7));

KELM_BLT_PAIR(TBpp64, TBpp64, BLT_COPY,      Own(2), Own(4, 51), Own(52, 54), Own(56));
KELM_BLT_PAIR(TBpp64, TBpp32, BLT_COPY,      Own(4, 51), Own(52, 55));
KELM_BLT_PAIR(TBpp64, TBpp16, BLT_COPY,      Own(28));
KELM_BLT_PAIR(TBpp64, TBpp8,  BLT_COPY,      Own(4), Own(7), Own(59));

KELM_BLT_PAIR(TBpp16, TBpp64, BLT_COPY,      Own(4, 51), Own(52), Own(54));
KELM_BLT_PAIR(TBpp16, TBpp32, BLT_COPY,      Own(4, 51), Own(52, 55));
KELM_BLT_PAIR(TBpp16, TBpp16, BLT_COPY,      Own(2), Own(4), Via(28, 4), Own(7), Via(52, 7),
                                             Via(54, 60), Own(60));
KELM_BLT_PAIR(TBpp16, TBpp8,  BLT_COPY,      Own(4), Via(28, 4), Own(7), Via(52, 7), Via(54, 60),
                                             Own(60));
KELM_BLT_PAIR(TBpp16, TBpp1,  BLT_OR,        Own(7), Via(52, 7), Own(59), Own(68), Own(70));

KELM_BLT_PAIR(TBpp8,  TBpp64, BLT_NORMAL_DA, Own(4, 27), Own(29, 51), Own(52, 54), Own(56, 58),
                                             Own(66), Own(68, 70));
KELM_BLT_PAIR(TBpp8,  TBpp32, BLT_NORMAL,    Own(0), Own(5, 51), Own(52, 54), Own(61), Own(62),
                                             Own(68, 70));
KELM_BLT_PAIR(TBpp8,  TBpp16, BLT_COPY,      Own(4), Via(28, 4), Own(7), Own(56), Own(58), Own(59),
                                             Own(60));
KELM_BLT_PAIR(TBpp8,  TBpp8,  BLT_COPY,      Own(1), Own(2), Own(4), Via(28, 4), Own(5), Own(7),
                                             Own(8), Own(58), Own(59), Own(60), Own(63), Own(68),
                                             Own(70));
KELM_BLT_PAIR(TBpp8,  TBpp1,  BLT_OR,        Own(7), Own(59), Own(68), Own(70));

KELM_BLT_PAIR(TBpp1,  TBpp64, BLT_NORMAL_DA, Own(4, 27), Own(29, 51), Own(52), Own(53));
KELM_BLT_PAIR(TBpp1,  TBpp32, BLT_COPY,      Own(2), Own(3), Own(4, 51), Own(52), Own(53));
KELM_BLT_PAIR(TBpp1,  TBpp16, BLT_COPY);
KELM_BLT_PAIR(TBpp1,  TBpp8,  BLT_COPY,      Own(2));
KELM_BLT_PAIR(TBpp1,  TBpp1,  BLT_COPY,      Own(1), Own(2), Own(3), Own(7), Own(58));
// clang-format on

#undef KELM_BLT_PAIR

// Fill kernels of rows of T, selected by type, and the anti-aliased span fill, which paints
// whatever the type says. Both are defined by the family whose source type matches T.
template <class T>
struct CFillRow;

#define KELM_FILL_ROW(T, FALLBACK, ...)                                        \
  template <>                                                                  \
  struct CFillRow<T> {                                                         \
    using Func = TFillFunc<T>;                                                 \
    static constexpr TBltRoute route = KELM_BLT_ROUTE(FALLBACK, __VA_ARGS__); \
    static const TBltKernelTable<Func> kernels;                                \
    static const TFillAAFunc<T> spanAA;                                        \
  }

// clang-format off
KELM_FILL_ROW(TBpp64, BLT_COPY,         Own(4), Own(28));
KELM_FILL_ROW(TBpp32, BLT_COPY,         Own(4), Own(28), Own(29), Own(31), Own(32));
KELM_FILL_ROW(TBpp16, BLT_COPY,         Own(4), Own(58));
KELM_FILL_ROW(TBpp8,  BLT_COPY,         Own(4), Via(28, 4), Own(58));
// 1-bit rows combine bits with the colour's bit 0; other types write nothing.
KELM_FILL_ROW(TBpp1,  kNone,            Own(0), Via(28, 0), Own(1), Own(2), Own(3));
// clang-format on

#undef KELM_FILL_ROW

// Stretched rows into 32-bit pixels from source S; only copy, normal and normal-DA do anything.
template <class S>
struct CBltStrRow;

#define KELM_BLT_STR_ROW(S)                                                    \
  template <>                                                                  \
  struct CBltStrRow<S> {                                                       \
    using Func = TBltStrFunc<S>;                                               \
    static constexpr TBltRoute route = KELM_BLT_ROUTE(kNone, Own(0), Own(4), Own(28)); \
    static const TBltKernelTable<Func> kernels;                                \
  }

KELM_BLT_STR_ROW(TBpp32);
KELM_BLT_STR_ROW(TBpp8);
KELM_BLT_STR_ROW(TBpp1);

#undef KELM_BLT_STR_ROW
#undef KELM_BLT_ROUTE

// ---- Selection ---------------------------------------------------------------------------------

// The kernel of pair (S, T) for the record's type; reads nothing but `type`. The source pointer
// only picks the pair and is never read.
template <class T, class S>
inline typename CBltPair<S, T>::Func GetBltFunc(const CBltInfo<T>* info, const S* /*src*/) {
  return PickBltKernel(CBltPair<S, T>::route, CBltPair<S, T>::kernels, info->type);
}

template <class T>
inline TFillFunc<T> GetFillFunc(const CBltInfo<T>* info) {
  return PickBltKernel(CFillRow<T>::route, CFillRow<T>::kernels, info->type);
}

template <class S>
inline TBltStrFunc<S> GetBltStrFunc(const CBltInfo<TBpp32>* info) {
  return PickBltKernel(CBltStrRow<S>::route, CBltStrRow<S>::kernels, info->type);
}

// ---- Entry points ------------------------------------------------------------------------------

// Runs a kernel selected beforehand on count pixels from sx of the source row and dx of the
// destination row. 1-bit rows are passed unmoved with the position as bit position.
template <class T, class S>
inline void Blt(const CBltInfo<T>* info, typename CBltPair<S, T>::Func fn, const S* src, int sx,
                T* dst, int dx, int count) {
  if (src == nullptr || dst == nullptr || fn == nullptr || count <= 0) return;
  if constexpr (std::is_same_v<S, TBpp1>) {
    fn(info, dst, dx, src, sx, count);
  } else if constexpr (std::is_same_v<T, TBpp1>) {
    fn(info, dst, dx, src + sx, count);
  } else {
    fn(info, dst + dx, src + sx, count);
  }
}

// Selects the kernel for the record and runs it as above.
template <class T, class S>
inline void Blt(const CBltInfo<T>* info, const S* src, int sx, T* dst, int dx, int count) {
  if (src == nullptr || dst == nullptr) return;
  Blt(info, GetBltFunc(info, src), src, sx, dst, dx, count);
}

namespace blt_detail {

// Callers learn what a blit does to a flat colour without touching pixels; neither 16-bit
// destinations of colour sources nor 1-bit sources have this form.
template <class S, class T>
inline constexpr bool kHasBlendTest =
    !std::is_same_v<S, TBpp1> &&
    !(std::is_same_v<T, TBpp16> && (std::is_same_v<S, TBpp32> || std::is_same_v<S, TBpp64>));

template <class T, class S>
inline T BlendTestWith(const CBltInfo<T>* info, typename CBltPair<S, T>::Func fn, const T* dst,
                       const S* src) {
  T d = *dst;
  if (fn != nullptr) {
    if constexpr (std::is_same_v<T, TBpp1>) {
      fn(info, &d, 0, src, 1);  // only bit 0 of the returned byte is the answer
    } else {
      fn(info, &d, src, 1);
    }
  }
  return d;
}

template <class T>
inline void FillWith(const CBltInfo<T>* info, TFillFunc<T> fn, T* row, int x, int count) {
  if (row == nullptr || fn == nullptr || count <= 0) return;
  fn(info, row, x, count);
}

template <class S>
inline void BltStrWith(const CBltInfo<TBpp32>* info, TBltStrFunc<S> fn, const S* src, TBpp32* dst,
                       int dx, int count, int start, int step) {
  if (src == nullptr || dst == nullptr || fn == nullptr || count <= 0) return;
  fn(info, dst + dx, src, count, start, step);
}

}  // namespace blt_detail

// The destination pixel as the selected kernel leaves it under one source pixel, computed on a
// copy. For a 1-bit destination the kernel runs at bit 0 of a copy of the byte.
template <class T, class S>
  requires blt_detail::kHasBlendTest<S, T>
inline T BlendTest(const CBltInfo<T>* info, const T* dst, const S* src) {
  return blt_detail::BlendTestWith(info, GetBltFunc(info, src), dst, src);
}

// Paints the record's colour onto count pixels from x with the fill kernel of its type.
template <class T>
inline void Fill(const CBltInfo<T>* info, T* row, int x, int count) {
  if (row == nullptr) return;
  blt_detail::FillWith(info, GetFillFunc(info), row, x, count);
}

// Paints the record's colour over the real span x0..x1 with fractional coverage at the ends.
template <class T>
inline void FillAA(const CBltInfo<T>* info, T* row, int width, double x0, double x1) {
  if (row == nullptr || CFillRow<T>::spanAA == nullptr) return;
  CFillRow<T>::spanAA(info, row, width, x0, x1);
}

// Nearest-neighbour stretched row into 32-bit pixels from dx on; srcWidth is not read.
template <class S>
inline void BltStr(const CBltInfo<TBpp32>* info, const S* src, TBpp32* dst, int dx, int count,
                   int start, int /*srcWidth*/, int step) {
  if (src == nullptr || dst == nullptr) return;
  blt_detail::BltStrWith(info, GetBltStrFunc<S>(info), src, dst, dx, count, start, step);
}

}  // namespace kelm
