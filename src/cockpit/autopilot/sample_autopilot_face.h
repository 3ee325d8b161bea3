#pragma once
// The sample aircraft's KFC 200 face ('kf20') on the sample panel, in the gap
// between the transponder face and the course deviation indicator: its
// eighteen areas are lamps of 12 by 12 points in two rows of nine, 13 points
// apart, each lit in frame 1 of its picture. The upper row holds AP, HDG,
// NAV, APR, BC, ALT, FD, YD and GA; the lower GS, ARM, CPLD, TRIM, the
// inner, middle and outer marker lamps of the aircraft's marker receiver
// ('mark') and the UP and DN buttons. The face connects to the autopilot unit
// kSampleAutopilotUnit.
#include <cstdint>
#include <string>

inline constexpr int32_t kSampleAutopilotX = 320, kSampleAutopilotY = 386;
inline constexpr int32_t kSampleLampSize = 12, kSampleLampPitch = 13, kSampleLampsPerRow = 9;
// Area 'caNN' (1 to 18): its top-left corner on the panel.
inline constexpr int32_t sampleLampX(int area) { return kSampleAutopilotX + ((area - 1) % kSampleLampsPerRow) * kSampleLampPitch; }
inline constexpr int32_t sampleLampY(int area) { return kSampleAutopilotY + ((area - 1) / kSampleLampsPerRow) * kSampleLampPitch; }
// The palette indices of a dark lamp and of the lit lamps.
inline constexpr uint8_t kSampleLampDark = 229;
inline constexpr uint8_t kSampleLampGreen = 40;       // red 0, green 5, blue 0 of the colour cube
inline constexpr uint8_t kSampleOuterMarkerBlue = 15; // red 0, green 0, blue 5
inline constexpr uint8_t kSampleMiddleMarkerAmber = 208; // red 5, green 3, blue 0
inline constexpr uint8_t kSampleInnerMarkerWhite = 225;  // red 5, green 5, blue 5

// The panel-file entry of the face.
std::string sampleAutopilotFace();
// Writes the lamps' pictures into art\ of the current folder; false when it
// cannot.
bool writeSampleAutopilotArt();
