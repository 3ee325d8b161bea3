#pragma once
// CDualKnob ('dual'): a concentric double knob, an inner ('inca') and an
// outer ('ouca') knob each bound to its own subsystem value from 0 to 1.
// Holding the left button on a knob turns its value down, the right button
// up, one step every eighth of a second while the pointer stays on that
// knob. The knob draws nothing itself.
//
// CSkyhawkLightKnob ('shlk'): the dimmer of the panel lights, a dual knob
// that also passes every change of its two values to the panel light named
// like the value's group.
#include <cstdint>

#include "cockpit/gauges/gauge.h"
#include "sim/windows/click_area.h"

class CDualKnob : public CGauge {
public:
    // frame-time units between steps (1/8 s).
    static constexpr int32_t kStepTime = 8192;
    static constexpr double kDefaultStep = 0.05;

    CDualKnob();
    ~CDualKnob() override;

    // The areas move with the gauge.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The area's help and the value of its knob.
    void ShowHelp(int32_t x, int32_t y) override;
    // Both messages ask for their subsystems.
    void RequestData() override;
    void CollectSharedFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CClickArea& GetInnerArea() { return mInnerArea; }
    CClickArea& GetOuterArea() { return mOuterArea; }
    EventMessage& GetInnerMessage() { return mInnerMessage; }
    EventMessage& GetOuterMessage() { return mOuterMessage; }
    STag GetInnerGroup() const { return mInnerGroup; }
    STag GetOuterGroup() const { return mOuterGroup; }
    const CClickArea* GetPressedArea() const { return mPressed; }

protected:
    CClickArea mInnerArea{ STag('inca') };
    CClickArea mOuterArea{ STag('ouca') };
    EventMessage mOuterMessage;
    STag mOuterGroup;
    EventMessage mInnerMessage;
    STag mInnerGroup;
    double mInnerIncrement = kDefaultStep;
    double mInnerDecrement = kDefaultStep;
    double mOuterIncrement = kDefaultStep;
    double mOuterDecrement = kDefaultStep;
    CClickArea* mPressed = nullptr;
    int32_t mHoldTime = 0;
};

class CSkyhawkLightKnob : public CDualKnob {
public:
    // A notice of either group sets the level of the panel light of that
    // name ('ambi': the panel's ambient level); answers 0 so that the
    // notice goes on to other receivers.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
};
