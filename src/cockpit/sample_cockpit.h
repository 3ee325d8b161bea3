#pragma once
// The cockpit of the sample data folder: two panel files and their art, for
// the sample aircraft of the tests and for trying the cockpit by hand.
//
// data\sample.pnl: "samppanl.pbm", 640 x 480, whose rows 0-279 are
// transparent (the outside view, '3Dxy' 0 0, '3Dsz' 640 280) and rows
// 280-479 opaque, home at scroll (0, 0) on a 480-row screen, a bitmap gauge
// ("sampgage.pbm") and a needle gauge with the 36-frame needle
// "sampnedl.pbg". data\minipanl.pnl: "minipanl.pbm", 320 x 100, with one
// needle gauge. Every opaque row of a panel picture has a palette index of
// its own, so that a picture drawn one row off shows. The divider handles
// "divileft.pbm" and "divirght.pbm" every panel loads are written too, and
// the horizon ball's "sphere.raw" with a horizon ball and a digits readout
// on the sample panel; each
// picture has its palette (".act") beside it.
#include <cstdint>
#include <string>

// Sizes and places the tests check against.
inline constexpr int32_t kSamplePanelWidth = 640;
inline constexpr int32_t kSamplePanelHeight = 480;
inline constexpr int32_t kSamplePanelViewRows = 280;
inline constexpr int32_t kMiniPanelWidth = 320;
inline constexpr int32_t kMiniPanelHeight = 100;
// The horizon ball of the sample panel: its top-left and side, and the
// colours of "art\sphere.raw" above and below the horizon.
inline constexpr int32_t kSampleBallX = 120;
inline constexpr int32_t kSampleBallY = 395;
inline constexpr int32_t kSampleBallSize = 64;
inline constexpr uint32_t kSampleSkyColour = 0x003070C0;
inline constexpr uint32_t kSampleGroundColour = 0x00805020;
// The palette index of an opaque picture row.
int32_t samplePanelRowIndex(int32_t row);
int32_t miniPanelRowIndex(int32_t row);

// Writes the files into the data folder `folder` (written by writeSampleData
// first); the current folder is restored. False, with the reason in
// `error`, on any failure.
bool writeSampleCockpit(const std::string& folder, std::string* error);
