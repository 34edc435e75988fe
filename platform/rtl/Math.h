#pragma once
#include <cmath>
#include <cstdint>

// The nearest integer, an exact half going to the even neighbour (42.5 -> 42).
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
// Drops the fraction toward zero.
inline int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }
inline double Frac(double x) { return x - std::trunc(x); }
// The remainder that takes the divisor's sign (-1 mod 12 is 11).
inline int64_t FloorMod(int64_t a, int64_t n) { return (a % n + n) % n; }
