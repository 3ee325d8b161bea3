#pragma once
// The digital panel clocks. They keep no time: the clock unit of the
// aircraft owns the time, the modes and the timers. Every frame a clock asks
// the unit for its ready-made texts ('uppr', 'lowr') and its mode ('lmod')
// and draws them; presses on its buttons become commands to the unit. The
// Malibu clock also carries a small voice recorder (REC records from the
// microphone, PLAY plays it back, and it plays once when the unit's alarm
// flag comes on).
#include <cstdint>
#include <memory>
#include <optional>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"

class CBitFont;

// Upper text, lower text and the four mode labels UT LT FT ET with the
// active one underlined; buttons UPPER, SEL, CTL and BOTH.
class CCessnaDigitalClockGauge : public CBitmapGauge {
public:
    // Holding SEL longer than this (3 s) puts the unit in its display test.
    static constexpr int32_t kTestHoldTime = 0x30000;
    // Flag bit: the lower text is drawn whole ('noco' clears it).
    static constexpr int32_t kWholeLowerText = 1;

    struct SRect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    CCessnaDigitalClockGauge();
    ~CCessnaDigitalClockGauge() override;

    // The rectangles become panel positions; the buttons move with the gauge.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    const SRect& GetUpperRect() const { return mUpper; }
    const SRect& GetLowerRect() const { return mLower; }
    const CClickArea* GetPressed() const { return mPressed; }
    int32_t GetHoldTime() const { return mHoldTime; }
    int32_t GetClockFlags() const { return mClockFlags; }
    // The gap of a colon left out: 'cgap', else the digital font's cell width.
    int32_t GetColonGap() const;
    CBitFont* GetClockFont() const { return *mFont; }

protected:
    // A get: DATATAG := tag, then 'getd' to the unit that answered before
    // (nothing without one). The answer as a string (null when none) or a
    // number (0 when none; a value that is no number gives 0).
    const char* GetText(int32_t tag);
    int32_t GetNumber(int32_t tag);
    // A set of the tag with the int datum; nothing without a receiver.
    void SetCommand(int32_t tag, int32_t value);
    // 'lowr' in the clock font and the text colour.
    void SetTextColour() const;
    // The first button that holds the panel point, or null.
    CClickArea* ButtonAt(int32_t x, int32_t y);

    SRect mUpper;
    SRect mLower;
    CClickArea mUpperButton{STag('uppr')};
    CClickArea mSelectButton{STag('sele')};
    CClickArea mControlButton{STag('cont')};
    CClickArea mBothButton{STag('both')};
    CClickArea* mPressed = nullptr;
    int32_t mHoldTime = 0;  // 1/65536 s
    // One of the engine's global fonts, which may load after the gauge.
    CBitFont** mFont;
    int32_t mClockFlags = kWholeLowerText;
    std::optional<int32_t> mColonGap;  // pixels
    int32_t mTextRed = 0, mTextGreen = 0, mTextBlue = 0;
};

// Only the lower text (its colon optionally left out for a gap) and a short
// tick above the active mode; the Cessna clock's buttons.
class CBasicDigitalClockGauge : public CCessnaDigitalClockGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void DrawNeedles() override;

    // Relative to the gauge: x of the UT, LT, FT and ET ticks, their top.
    int32_t GetTickX(int index) const { return mTickX[index]; }
    int32_t GetTickTop() const { return mTickTop; }
    int32_t GetTickLength() const { return mTickLength; }

private:
    int32_t mTickX[4] = {0, 0, 0, 0};
    int32_t mTickTop = 0;
    int32_t mTickLength = 0;
};

// One text and the label UT or LT; buttons MODE, PWR, PLAY, REC and SET and
// the voice recorder.
class CMalibuDigitalClockGauge : public CBitmapGauge {
public:
    // 8-bit mono at 11025 Hz: about 8.9 s.
    static constexpr int32_t kRecordingBytes = 98304;
    static constexpr int32_t kMaxRecorded = kRecordingBytes - 1;
    static constexpr int32_t kRecordingRate = 11025;
    static constexpr const char* kRecordingName = "mali-rec.wav";
    // The unit's mode in which SET sets the clock and PLAY and REC act as
    // its select and control buttons.
    static constexpr int32_t kSetMode = 6;

    CMalibuDigitalClockGauge();
    ~CMalibuDigitalClockGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetRecordedLength() const { return mRecordedLength; }
    const uint8_t* GetRecording() const { return mRecording.get(); }
    int32_t GetAlarmLatch() const { return mAlarmLatch; }
    const CClickArea* GetPressed() const { return mPressed; }

private:
    int32_t GetMode();
    void SetCommand(int32_t tag);
    CClickArea* ButtonAt(int32_t x, int32_t y);
    // Appends what the microphone captured since the last read.
    void TakeCapturedSamples();
    void Append(const void* samples, int32_t count);
    void PlayRecording();

    int32_t mDisplayLeft = 0, mDisplayTop = 0, mDisplayRight = 0, mDisplayBottom = 0;
    CClickArea mModeButton{STag('mode')};
    CClickArea mPowerButton{STag('powr')};
    CClickArea mPlayButton{STag('play')};
    CClickArea mRecordButton{STag('rec_')};
    CClickArea mSetButton{STag('set_')};
    CClickArea* mPressed = nullptr;
    int32_t mAlarmLatch = 0;
    std::unique_ptr<uint8_t[]> mRecording;
    int32_t mRecordedLength = 0;
    // The microphone runs for this gauge (REC held outside mode 6).
    bool mCapturing = false;
};
