#pragma once
// Trim wheels that step a trim (-1 ... 1, positive "Down") while a button is
// held, and gauges that show a value as one frame of a set.
//   'shet' CSkyhawkElevatorTrim       wheel and position pointer in one
//   'twhl' CTrimWheelGauge            the wheel alone
//   'twhi' CTrimWheelIndicatorGauge   the wheel's set shows the trim; its
//                                     buttons step the other way
//   'indi' CIndicatorGauge            a value between 'lval' and 'hval'
//   'find' CFlapsIndicatorGauge       the flaps by an int, a table or the range
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/switches/frame_set_gauge.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/windows/click_area.h"

// The trim commands: an int datum of these four-character codes.
inline constexpr int32_t kTrimIncrease = 'incr';
inline constexpr int32_t kTrimDecrease = 'decr';

// Frame of a fraction 0 ... 1 of a set of count frames: fraction x
// (count - 1) in single precision, cut toward zero, kept inside the set.
int32_t fractionFrame(double fraction, int32_t count);

// The UP and DOWN buttons of a trim and the held one's repeat.
struct STrimButtons {
    CClickArea up{ STag('up  ') };
    CClickArea down{ STag('down') };
    CClickArea* pressed = nullptr;
    int32_t holdTime = 0;

    // UP, then DOWN: the first holding the point is pressed; false for none.
    bool Press(int32_t x, int32_t y);
    // True when a held button repeats now: held on its area for more than
    // interval since the last repeat.
    bool Repeat(int32_t x, int32_t y, int32_t interval);
    void Release()
    {
        pressed = nullptr;
        holdTime = 0;
    }
    void Place(int32_t x, int32_t y);
    int MouseOver(CEventHandler* handler, int32_t x, int32_t y) const;
    // The area's help text with the value line, when it has one.
    bool ShowHelp(CGauge& gauge, int32_t x, int32_t y, const char* valueLine) const;
    void SetBrightness(float brightness);
};

// The value line of a trim's help: "25% (Down)", "25% (Up)", "0% (Neutral)".
std::string trimHelpLine(double value);

class CTrimWheelGauge : public CFrameSetGauge {
public:
    ~CTrimWheelGauge() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetWheelFrame() const { return mWheelFrame; }

protected:
    // The trim command sent, then the trim asked again.
    double SendTrim(int32_t command);

    int32_t mWheelFrame = 0;
    STrimButtons mButtons;
};

class CTrimWheelIndicatorGauge : public CTrimWheelGauge {
public:
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
};

class CSkyhawkElevatorTrim : public CBitmapGauge {
public:
    ~CSkyhawkElevatorTrim() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetWheelFrame() const { return mWheelFrame; }

private:
    void ReadPlacedName(CStream& stream, VRKStr& name, int32_t& x, int32_t& y);

    CPackedBitmapSet mWheel;
    VRKStr mWheelName;
    int32_t mWheelFrame = 0;
    int32_t mWheelX = 0, mWheelY = 0;
    CPackedBitmapSet mIndicator;
    VRKStr mIndicatorName;
    int32_t mIndicatorX = 0, mIndicatorY = 0;
    STrimButtons mButtons;
};

class CIndicatorGauge : public CFrameSetGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void DrawNeedles() override;

    double GetLow() const { return mLow; }
    double GetHigh() const { return mHigh; }

protected:
    // The frame of a value in the range; 0 for a range of no width.
    int32_t RangeFrame(double value);

    double mLow = -1.0;
    double mHigh = 1.0;
};

class CFlapsIndicatorGauge : public CIndicatorGauge {
public:
    void ShowHelp(int32_t x, int32_t y) override;
    void DrawNeedles() override;
};

// The help line of the flaps: the owner airplane's flap angle in whole
// degrees with the degree sign; empty when the owner is no airplane.
std::string flapsHelpLine(CEventHandler* owner);
