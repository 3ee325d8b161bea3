#pragma once
// The 251-byte record of table "runway" and its two 96-byte end blocks.
//
//    0  4  record prefix          44  4  PCN
//    4 10  runway key             48  1  subgrade strength
//   14 10  airport key            52  1  tire pressure
//   24  4  length (ft)            56  1  kept as it is
//   28  4  width (ft)             57  1  flag, 58 1 flag
//   32  4  surface type bits      59 96  base end block
//   36  4  surface condition     155 96  reciprocal end block
//   40  1  pavement type
//
// End block:
//    0  4  identifier             50  1  centreline lights (bit 0)
//    4  8  latitude (arc-seconds) 51  1  touchdown zone lights (bit 0)
//   12  8  longitude              52  1  flag (bit 0)
//   20  4  elevation (ft)         53  1  indicator value
//   24  8  true heading           54  1  flag (bit 0)
//   32  8  magnetic heading       55  1  marking type (signed)
//   40  4  displaced threshold    56  1  RVR (signed)
//   48  1  threshold lights (0)   57  4  RVV
//   49  1  flag (bit 0)           61  1  indicator flag, 62 box count, 63 side
//                                 64 32  eight lighting-system codes
#include <cstdint>

namespace runway_record {

inline constexpr int32_t kKey = 4, kAirportKey = 14, kKeyWidth = 10;
inline constexpr int32_t kLength = 24, kWidth = 28, kSurfaceType = 32, kSurfaceCondition = 36;
inline constexpr int32_t kPavementType = 40, kPCN = 44, kSubgradeStrength = 48, kTirePressure = 52;
inline constexpr int32_t kRecordByte = 56, kFlag1 = 57, kFlag2 = 58;
inline constexpr int32_t kBaseEnd = 59, kReciprocalEnd = 155, kEndSize = 96;

// Offsets inside an end block.
inline constexpr int32_t kEndIdentifier = 0, kEndIdentifierWidth = 4;
inline constexpr int32_t kEndLatitude = 4, kEndLongitude = 12, kEndElevation = 20;
inline constexpr int32_t kEndTrueHeading = 24, kEndMagneticHeading = 32, kEndDisplacedThreshold = 40;
inline constexpr int32_t kEndThresholdLightsByte = 48, kEndFlag4 = 49, kEndCenterlineLightsByte = 50;
inline constexpr int32_t kEndTouchdownLightsByte = 51, kEndFlag5 = 52, kEndIndicatorValue = 53, kEndFlag6 = 54;
inline constexpr int32_t kEndMarkings = 55, kEndRVR = 56, kEndRVV = 57;
inline constexpr int32_t kEndIndicatorFlag = 61, kEndIndicatorBoxCount = 62, kEndIndicatorSide = 63;
inline constexpr int32_t kEndLightingSystems = 64, kEndLightingSystemCount = 8;

}  // namespace runway_record
