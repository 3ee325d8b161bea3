#pragma once
// The Collins radio heads of the sample panel, without pictures: the tuning
// unit's face ('crtu', unit "RTU1") and the HF radio's head ('khfr', radio
// "HF01"), both in the panel's opaque rows clear of its other gauges. They
// draw only in an aircraft that has those units (the sample aircraft has
// none; tests/data/cockpit/collins_sample.air has them).
#include <cstdint>
#include <string>

// The faces' top-left corners on the panel.
inline constexpr int32_t kSampleTuningUnitX = 10, kSampleTuningUnitY = 400;
inline constexpr int32_t kSampleHFHeadX = 190, kSampleHFHeadY = 410;
// Line k (1 to 5) of the tuning unit's face, relative to the face.
inline constexpr int32_t kSampleLineLeft = 4, kSampleLineRight = 150, kSampleLineHeight = 11;
inline constexpr int32_t sampleLineTop(int line) { return 2 + (line - 1) * (kSampleLineHeight + 2); }
// The HF head's channel area, relative to the head.
inline constexpr int32_t kSampleChannelLeft = 0, kSampleChannelTop = 2, kSampleChannelRight = 30,
                         kSampleChannelBottom = 13;

// The panel-file entries of the two heads.
std::string sampleCollinsHeads();
