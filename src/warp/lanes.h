// Small fixed groups of numbers worked on together, for the table build's per-sample loops.
//
// These are the GCC and Clang vector extensions: arithmetic, comparisons and ?: apply lane by
// lane (a scalar operand is repeated across the lanes), and the compiler emits vector
// instructions where the target has them, scalar code elsewhere. Each lane goes through
// exactly the IEEE operations written, rounded as the scalar code would be: nothing is fused
// or reordered without -ffast-math, which this project does not use.
//
// Eight lanes are used for arithmetic and conversions only: GCC splits them well into 16-byte
// registers but not comparisons and selections, which therefore work on four lanes. The
// vectors are passed by reference: by value, the wider ones would be passed differently on
// targets with and without AVX.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace korvel2::warp {

template <typename T, int N>
using Lanes __attribute__((vector_size(N * sizeof(T)))) = T;

using Floats4 = Lanes<float, 4>;
using Ints4 = Lanes<std::int32_t, 4>;
using Floats8 = Lanes<float, 8>;
using Doubles8 = Lanes<double, 8>;
using Shorts8 = Lanes<std::int16_t, 8>;

template <typename Vector, typename T>
void storeLanes(const Vector& values, T* out) {
  static_assert(sizeof values % sizeof(T) == 0);
  std::memcpy(out, &values, sizeof values);
}

// Vectors are loaded and stored through memcpy, which compiles to plain (unaligned) moves.
template <typename Vector, typename T>
void loadLanes(const T* in, Vector& values) {
  static_assert(sizeof values % sizeof(T) == 0);
  std::memcpy(&values, in, sizeof values);
}

// Lanes 0..3 and 4..7 of eight.
inline void splitLanes(const Floats8& values, Floats4& low, Floats4& high) {
  std::memcpy(&low, &values, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&values) + sizeof low, sizeof high);
}

// The low 16 bits of each lane of `low` then `high`.
inline Shorts8 lowHalves(const Ints4& low, const Ints4& high) {
  Shorts8 lowParts;
  Shorts8 highParts;
  std::memcpy(&lowParts, &low, sizeof low);
  std::memcpy(&highParts, &high, sizeof high);
  static_assert(std::endian::native == std::endian::little);
  return __builtin_shufflevector(lowParts, highParts, 0, 2, 4, 6, 8, 10, 12, 14);
}

}  // namespace korvel2::warp
