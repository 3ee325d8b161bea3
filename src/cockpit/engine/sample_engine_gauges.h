#pragma once
// The engine instruments of the sample panel: a tachometer ('tach') with its
// hour meter in the face, and an analog clock ('aclk'), both small, in the
// free strip between the sample needle gauge and the radio faces. Every
// digit of the hour meter ("samphobd.pbg") is filled with a grey of its own,
// so that the wheels drawn tell their digits.
#include <cstdint>
#include <string>

inline constexpr int32_t kSampleTachX = 284, kSampleTachY = 300;
inline constexpr int32_t kSampleClockX = 284, kSampleClockY = 340;
inline constexpr int32_t kSampleEngineGaugeSize = 32;
// The hour meter's corner on the panel and its wheels' size.
inline constexpr int32_t kSampleHobbsX = 290, kSampleHobbsY = 320;
inline constexpr int32_t kSampleHobbsDigitWidth = 4, kSampleHobbsDigitHeight = 6;
// The palette index of digit k (a grey of the sample palette's ramp).
inline constexpr uint8_t sampleHobbsDigitIndex(int32_t digit) { return static_cast<uint8_t>(230 + digit); }

// The two gauges' panel-file entries.
std::string sampleEngineGauges();
// Their art into "art" of the current folder.
bool writeSampleEngineArt();
