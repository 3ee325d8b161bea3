#pragma once
// The cabin pressurization's panel: 'cprk' is the controller, a cabin
// altitude selector (a dial whose frames follow the selected altitude and a
// knob whose art turns with each step) and a cabin rate knob; 'cprs' is the
// indicator, three needles in one case for the cabin altitude, the cabin
// climb rate and the pressure differential. Both find the pressurization as
// the unit that answers their own data request.
#include <cstdint>

#include "cockpit/engine/multi_needle_gauges.h"
#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/needle_gauge.h"

class CPackedBitmapSet;
class CPressurization;

class CCabinPressureRateKnobGauge : public CBitmapGauge {
public:
    // A held knob steps every eighth of a second (frame-time units).
    static constexpr int32_t kRepeat = 8192;
    static constexpr int32_t kRateStep = 100;  // ft/min
    static constexpr int32_t kDefaultStep = 500;  // ft

    CCabinPressureRateKnobGauge();
    ~CCabinPressureRateKnobGauge() override;

    // Areas moved to the gauge, the dial loaded, and the altitude step
    // taken from the dial's frames.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // The dial frame of the selected altitude.
    void DrawNeedles() override;
    // The base's overlay, then the rate knob at the selected rate and the
    // altitude knob at its own frame.
    void DrawOverlay() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // The frames shown for the pressurization's settings, always within
    // the art (0 without art or a pressurization).
    int32_t DialFrame() const;
    int32_t RateFrame() const;

    CPressurization* GetPressurization() const { return mPressurization; }
    const CClickArea& GetAltitudeKnob() const { return mAltitudeKnob; }
    const CClickArea& GetRateKnob() const { return mRateKnob; }
    CPackedBitmapSet* GetDial() const { return mDial; }
    int32_t GetStep() const { return mStep; }
    int32_t GetAltitudeMin() const { return mAltitudeMin; }
    int32_t GetAltitudeMax() const { return mAltitudeMax; }
    int32_t GetRateMin() const { return mRateMin; }
    int32_t GetRateMax() const { return mRateMax; }

private:
    // Without a 'cabn' area the whole gauge is the altitude knob.
    bool HasAltitudeKnob() const;
    void StepAltitude(int32_t buttons, bool turnKnob);
    void StepRate(int32_t buttons);

    CPressurization* mPressurization = nullptr;  // not owned
    CClickArea mAltitudeKnob;
    CClickArea mRateKnob;
    VRKStr mDialName;
    CPackedBitmapSet* mDial = nullptr;  // the packed-bitmap manager's
    int32_t mDialX = 0, mDialY = 0;
    int32_t mStep = kDefaultStep;
    int32_t mAltitudeMin = 0, mAltitudeMax = 0;
    int32_t mRateMin = 0, mRateMax = 0;
    int32_t mRepeat = 0;
    CClickArea* mPressed = nullptr;
};

// The needles are the rate, the altitude and the differential, in that
// order, so that drawn last to first the rate lies on top.
class CCabinPressureGauge : public CMultiNeedleGauge<3> {
public:
    CCabinPressureGauge();
    ~CCabinPressureGauge() override;

    // The needles ask for nothing: the gauge's own request finds the
    // pressurization that sets them.
    void RequestData() override;
    // The needles take the pressurization's values, then draw: the
    // differential, the altitude, the rate.
    void DrawNeedles() override;
    // Every needle is drawn from its art; there is no model pass.
    void DrawModel() override { }
    // The case's own help, not a line per needle.
    void ShowHelp(int32_t x, int32_t y) override { CBitmapGauge::ShowHelp(x, y); }
    // Without a pressurization the needles keep what they last had.
    virtual void UpdateNeedles();

    CPressurization* GetPressurization() const { return mPressurization; }
    CNeedleGauge& GetRateNeedle() { return mNeedles[kRateNeedle]; }
    CNeedleGauge& GetAltitudeNeedle() { return mNeedles[kAltitudeNeedle]; }
    CNeedleGauge& GetDifferentialNeedle() { return mNeedles[kDifferentialNeedle]; }

protected:
    STag NeedleTag(int i) const override;

private:
    static constexpr int kRateNeedle = 0;
    static constexpr int kAltitudeNeedle = 1;
    static constexpr int kDifferentialNeedle = 2;

    CPressurization* mPressurization = nullptr;  // not owned
};
