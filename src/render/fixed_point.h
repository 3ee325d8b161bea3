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

inline constexpr int32_t kFixedOne = 65536;
inline constexpr int32_t kMaxDepth = 0x7FFFFFFF;  // 2^31 - 1
