#pragma once
// Fixed-point helpers of the software renderer: 16.16 products with a 64-bit
// intermediate, shifted right (arithmetic) as the engine's integer code does.
#include <cstdint>

// (a x b) >> 16 with a 64-bit product, truncated to 32 bits.
inline int32_t fixedMul(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
}

// Wrapping 32-bit subtraction, as the engine's registers compute it.
inline int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Wrapping 32-bit addition: the interpolators step their values as the
// engine's registers do, so a hostile model's huge steps wrap instead of
// overflowing.
inline int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A 64-bit value brought into the 32-bit range, its nearest end when outside.
inline int32_t saturate32(int64_t value) {
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

inline constexpr int32_t kFixedOne = 65536;
inline constexpr int32_t kMaxDepth = 0x7FFFFFFF;  // 2^31 - 1
