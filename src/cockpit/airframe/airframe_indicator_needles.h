#pragma once
// The engine and airframe dials built on the two-needle dial: the N1 gauge
// ('n1ng') whose set knob steps its own value by one percent, the
// angle-of-attack gauge ('aoan') whose knob steps the approach reference of
// a fast/slow meter, and the brake pressure gauge ('brpg') with a supply
// picture scaled between a minimum and a maximum.
#include <cstdint>

#include "cockpit/engine/multi_needle_gauges.h"
#include "cockpit/gauges/click_area.h"
#include "foundation/objects/event_message.h"

class CFastSlowMeter;

// A two-needle dial with one set knob drawn over its needles.
class CTwoNeedleKnobGauge : public CTwoNeedleGauge {
public:
    ~CTwoNeedleKnobGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;

    CClickArea& GetKnob() { return mKnob; }

protected:
    // The knob's help with the line, when the point is on a knob that has
    // one; false otherwise.
    bool ShowKnobHelp(int32_t x, int32_t y, const char* line);

    CClickArea mKnob{ STag('knob') };
};

class CN1NeedleGauge : public CTwoNeedleKnobGauge {
public:
    // A step repeats every eighth of a second while the knob is held.
    static constexpr int32_t kRepeat = 8192;

    ~CN1NeedleGauge() override;

    void ShowHelp(int32_t x, int32_t y) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

private:
    // The value as the receiver reports it now; kept without a receiver.
    void ReadValue();
    // Sets the value one percent up or down and reads back what the receiver
    // took; true when the value changed.
    bool StepValue(double change);

    CClickArea* mPressed = nullptr;
    int32_t mRepeat = 0; // frame-time units
};

class CAOANeedleGauge : public CTwoNeedleKnobGauge {
public:
    // The approach reference moves by this many V/Vs a step, a step after
    // each eighth of a second held.
    static constexpr double kReferenceStep = 0.025;
    static constexpr int32_t kStepTime = 8192;

    ~CAOANeedleGauge() override;

    void ShowHelp(int32_t x, int32_t y) override;
    // The meter is the request's receiver when it is a fast/slow meter.
    void RequestData() override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CFastSlowMeter* GetMeter() const { return mMeter; }

private:
    CFastSlowMeter* mMeter = nullptr; // not owned
    int32_t mAccumulator = 0;         // frame-time units
};

class CBrakePressureGauge : public CTwoNeedleGauge {
public:
    CBrakePressureGauge();
    ~CBrakePressureGauge() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The supply message, when the panel gives one, is asked for too.
    void RequestData() override;
    // The three areas' pictures are the gauge's art as well.
    void CollectArtFiles(StringList& files) override;
    // Both needles, then the supply picture's frame.
    void DrawNeedles() override;

    EventMessage& GetSupply() { return mSupply; }
    double GetSupplyMinimum() const { return mMinimum; }
    double GetSupplyMaximum() const { return mMaximum; }
    // The frame the supply picture showed last (-1 before any).
    int32_t GetSupplyFrame() const { return mSupplyFrame; }

private:
    CClickArea mLeft{ STag('left') };
    CClickArea mRight{ STag('rght') };
    CClickArea mSupplyArea{ STag('supp') };
    EventMessage mSupply;
    double mMinimum = 0.0;
    double mMaximum = 4000.0;
    int32_t mSupplyFrame = -1;
};
