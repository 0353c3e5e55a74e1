// The plane point and direction. y grows downward, so a positive angle turns clockwise on screen.
#pragma once

#include <cmath>

namespace kelm {

template <typename T>
struct CVector2 {
  T x{};
  T y{};

  constexpr CVector2() = default;
  constexpr CVector2(T x_, T y_) : x(x_), y(y_) {}

  void Set(T x_, T y_) { x = x_, y = y_; }

  friend constexpr bool operator==(const CVector2&, const CVector2&) = default;

  constexpr CVector2 operator+(const CVector2& o) const { return {x + o.x, y + o.y}; }
  constexpr CVector2 operator-(const CVector2& o) const { return {x - o.x, y - o.y}; }
  constexpr CVector2 operator-() const { return {-x, -y}; }
  constexpr CVector2 operator*(T k) const { return {x * k, y * k}; }
  friend constexpr CVector2 operator*(T k, const CVector2& v) { return v * k; }
  CVector2& operator+=(const CVector2& o) { return *this = *this + o; }
  CVector2& operator-=(const CVector2& o) { return *this = *this - o; }
  CVector2& operator*=(T k) { return *this = *this * k; }

  constexpr T Dot(const CVector2& o) const { return x * o.x + y * o.y; }
  T Length() const { return std::sqrt(x * x + y * y); }

  // Divided by its length; a zero vector stays zero instead of turning into NaN.
  CVector2 Unit() const {
    const T sq = x * x + y * y;
    if (sq == 0) return *this;
    const T len = std::sqrt(sq);
    if (len == 0) return *this;
    return {x / len, y / len};
  }

  // (x cos a - y sin a, x sin a + y cos a): a quarter turn maps (1, 0) to (0, 1).
  CVector2 Rotate(double a) const {
    const double c = std::cos(a), s = std::sin(a);
    return {static_cast<T>(x * c - y * s), static_cast<T>(x * s + y * c)};
  }
};

}  // namespace kelm
