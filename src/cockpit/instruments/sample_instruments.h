#pragma once
// The flight instruments of the sample panel: an attitude indicator
// ('hori', card "sampcard.pbg", horizon bar "samphorz.pbm", OFF flag
// "sampflag.pbm", knob "sampiknb.pbg"), an altimeter ('alti'), a turn
// coordinator ('turn', "sampplan.pbg" and "sampball.pbg") and a directional
// gyro ('gyro', its heading bug "sampdbug.pbg" set by a knob in its
// bottom-left corner, its card by the knob in its bottom-right), each 80 × 80 in the opaque rows of the sample panel, clear
// of its other gauges. The needles are the sample needle "SNDL".
#include <cstdint>
#include <string>

// Where the four sit on the sample panel (their top-left corners).
inline constexpr int32_t kSampleHorizonX = 440, kSampleHorizonY = 290;
inline constexpr int32_t kSampleAltimeterX = 540, kSampleAltimeterY = 290;
inline constexpr int32_t kSampleTurnX = 440, kSampleTurnY = 385;
inline constexpr int32_t kSampleGyroX = 540, kSampleGyroY = 385;
inline constexpr int32_t kSampleInstrumentSize = 80;
// The directional gyro's heading bug knob, from the gyro's corner: the left
// button turns the bug down, the right one up.
inline constexpr int32_t kSampleBugKnobX = 0, kSampleBugKnobY = 64, kSampleBugKnobSize = 16;
// The OFF flag's size: it covers the attitude indicator's top-left corner.
inline constexpr int32_t kSampleFlagWidth = 16, kSampleFlagHeight = 8;

// The panel-file entries of the four gauges.
std::string sampleInstrumentGauges();
// Their art, into art\ of the current folder; false when a file cannot be
// written.
bool writeSampleInstrumentArt();
