#pragma once
// The cockpit of the sample data folder: two panel files and their art, for
// the sample aircraft of the tests and for trying the cockpit by hand.
//
// data\sample.pnl: "samppanl.pbm", 640 x 480, whose rows 0-279 are
// transparent (the outside view, '3Dxy' 0 0, '3Dsz' 640 280) and rows
// 280-479 opaque, home at scroll (0, 0) on a 480-row screen, a bitmap gauge
// ("sampgage.pbm") and a needle gauge with the 36-frame needle
// "sampnedl.pbg", and two radio faces without pictures: a generic comm
// radio ('comr', comm radio 1) and a generic transponder ('xpdr', transponder
// 1), which draw their digits only in an aircraft that has those radios, a switch 'swit' ("sampswit.pbg": frame 0 its lever down,
// frame 1 up) and a push-pull knob 'knob' ("sampknob.pbg", eleven frames,
// pulled out a tenth more in each), a fuel selector 'shfs' ("sampfuel.pbg").
// data\minipanl.pnl: "minipanl.pbm", 320 x 100, with one
// needle gauge. Every opaque row of a panel picture has a palette index of
// its own, so that a picture drawn one row off shows. The divider handles
// "divileft.pbm" and "divirght.pbm" every panel loads are written too; each
// picture has its palette (".act") beside it.
#include <cstdint>
#include <string>

// Sizes and places the tests check against.
inline constexpr int32_t kSamplePanelWidth = 640;
inline constexpr int32_t kSamplePanelHeight = 480;
inline constexpr int32_t kSamplePanelViewRows = 280;
// The sample panel's switch and knob, in panel coordinates.
inline constexpr int32_t kSampleSwitchX = 480;
inline constexpr int32_t kSampleSwitchY = 320;
inline constexpr int32_t kSampleSwitchWidth = 40;
inline constexpr int32_t kSampleSwitchHeight = 60;
inline constexpr int32_t kSampleKnobX = 560;
inline constexpr int32_t kSampleKnobY = 320;
inline constexpr int32_t kSampleKnobWidth = 40;
inline constexpr int32_t kSampleKnobHeight = 80;
inline constexpr int32_t kSampleKnobFrames = 11;
// The sample panel's fuel selector 'shfs' ("sampfuel.pbg": a white band
// in the left, middle or right third for left, both and right).
inline constexpr int32_t kSampleFuelX = 40;
inline constexpr int32_t kSampleFuelY = 400;
inline constexpr int32_t kSampleFuelWidth = 60;
inline constexpr int32_t kSampleFuelHeight = 30;
inline constexpr int32_t kMiniPanelWidth = 320;
inline constexpr int32_t kMiniPanelHeight = 100;
// The panel rectangles (inclusive) of the comm face's active frequency
// ('ca01') and of the transponder face's first digit ('ida1').
struct SSamplePanelRect {
    int32_t left, top, right, bottom;
};
inline constexpr SSamplePanelRect kSampleCommActive{324, 304, 384, 316};
inline constexpr SSamplePanelRect kSampleTransponderDigit{324, 364, 336, 376};
// The palette index of an opaque picture row.
int32_t samplePanelRowIndex(int32_t row);
int32_t miniPanelRowIndex(int32_t row);

// Writes the files into the data folder `folder` (written by writeSampleData
// first); the current folder is restored. False, with the reason in
// `error`, on any failure.
bool writeSampleCockpit(const std::string& folder, std::string* error);
