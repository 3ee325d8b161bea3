#pragma once
// The cockpit of the sample data folder: two panel files and their art, for
// the sample aircraft of the tests and for trying the cockpit by hand.
//
// data\sample.pnl: "samppanl.pbm", 640 x 480, whose rows 0-279 are
// transparent (the outside view, '3Dxy' 0 0, '3Dsz' 640 280) and rows
// 280-479 opaque, home at scroll (0, 0) on a 480-row screen, a bitmap gauge
// ("sampgage.pbm") and a needle gauge with the 36-frame needle
// "sampnedl.pbg", two radio faces without pictures: a generic comm radio
// ('comr', comm radio 1) and a generic transponder ('xpdr', transponder 1),
// which draw their digits only in an aircraft that has those radios, the
// flight instruments of cockpit/instruments/sample_instruments.h, a generic
// ADF face ('adf_', ADF receiver 1) at (kSampleADFX, kSampleADFY), the
// autopilot face with its marker lamps of
// cockpit/autopilot/sample_autopilot_face.h, a switch
// 'swit' ("sampswit.pbg": frame 0 its lever down, frame 1 up), a push-pull
// knob 'knob' ("sampknob.pbg", eleven frames, pulled out a tenth more in
// each) and the Collins radio heads of cockpit/collins/sample_collins_heads.h,
// a fuel selector 'shfs' ("sampfuel.pbg"), the course deviation indicator
// and the tachometer and clock of cockpit/engine/sample_engine_gauges.h.
// data\minipanl.pnl: "minipanl.pbm", 320 x 100, with one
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
// The sample panel's switch and knob, in panel coordinates.
inline constexpr int32_t kSampleSwitchX = 115;
inline constexpr int32_t kSampleSwitchY = 300;
inline constexpr int32_t kSampleSwitchWidth = 40;
inline constexpr int32_t kSampleSwitchHeight = 60;
inline constexpr int32_t kSampleKnobX = 157;
inline constexpr int32_t kSampleKnobY = 300;
inline constexpr int32_t kSampleKnobWidth = 40;
inline constexpr int32_t kSampleKnobHeight = 80;
inline constexpr int32_t kSampleKnobFrames = 11;
// The sample panel's fuel selector 'shfs' ("sampfuel.pbg": a white band
// in the left, middle or right third for left, both and right).
inline constexpr int32_t kSampleFuelX = 330;
inline constexpr int32_t kSampleFuelY = 327;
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
// The ADF face's top-left corner (100 by 20).
inline constexpr int32_t kSampleADFX = 10;
inline constexpr int32_t kSampleADFY = 308;
// The course deviation indicator ('navg', unit id 'cdi1') of nav radio 1:
// its top-left, its size, its localizer needle of 11 frames
// ("sampcdil.pbg", frame k a line at column 4 + 5k) and its flags at
// (kSampleCDIFlagX, kSampleCDIFlagY) from its corner: the warning flag
// "sampcdiw.pbm" in kSampleCDIWarningIndex, TO "sampcdit.pbm", FROM
// "sampcdif.pbm"; its OBS knob "sampcdik.pbg" in its top-right corner.
inline constexpr int32_t kSampleCDIX = 320;
inline constexpr int32_t kSampleCDIY = 412;
inline constexpr int32_t kSampleCDISize = 64;
inline constexpr int32_t kSampleCDINeedleFrames = 11;
inline constexpr int32_t kSampleCDIFlagX = 40;
inline constexpr int32_t kSampleCDIFlagY = 50;
inline constexpr int32_t kSampleCDIFlagWidth = 16;
inline constexpr int32_t kSampleCDIFlagHeight = 8;
inline constexpr uint8_t kSampleCDIWarningIndex = 190;
// The horizon ball of the sample panel: its top-left and side, and the
// colours of "art\sphere.raw" above and below the horizon.
inline constexpr int32_t kSampleBallX = 388;
inline constexpr int32_t kSampleBallY = 414;
inline constexpr int32_t kSampleBallSize = 48;
inline constexpr uint32_t kSampleSkyColour = 0x003070C0;
inline constexpr uint32_t kSampleGroundColour = 0x00805020;
// The palette index of an opaque picture row.
int32_t samplePanelRowIndex(int32_t row);
int32_t miniPanelRowIndex(int32_t row);

// Writes the files into the data folder `folder` (written by writeSampleData
// first); the current folder is restored. False, with the reason in
// `error`, on any failure.
bool writeSampleCockpit(const std::string& folder, std::string* error);
