#pragma once
// The FMS display's two fonts, 256 records each indexed by character code:
// byte 0 is 1, then width, height, x offset and y offset (signed; y negative
// above the baseline), advance width and line height, then width x height
// coverage bytes row by row (0 transparent, 255 full colour).
#include <cstdint>

inline constexpr int kFMSSmallRecord = 71;  // glyphs of at most 8 x 8
inline constexpr int kFMSLargeRecord = 107; // glyphs of at most 10 x 10

extern const uint8_t kFMSSmallFont[256][kFMSSmallRecord];
extern const uint8_t kFMSLargeFont[256][kFMSLargeRecord];
