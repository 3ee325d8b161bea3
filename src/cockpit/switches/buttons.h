#pragma once
// Buttons that toggle a subsystem's value between two numbers, the released
// and the pressed value ('stat'). The same two numbers turn the value back
// into a frame: value v shows frame entry[v], so only the values 0 and 1
// have a frame; any other value leaves the frame as it was.
//
//   'push' CPushButtonGauge   a plain button
//   'lbut' CLightButtonGauge  a button with a lamp that is lit only while the
//                             unit behind it is supplied, and may follow a
//                             second value ('lmsg')
//
// A momentary button ('mmnt') takes the mouse on the press and puts the
// released value back on the release.
#include <cstdint>

#include "cockpit/switches/frame_set_gauge.h"

class CDependent;

class CButtonGauge : public CFrameSetGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    // The help text and the text of the frame.
    void ShowHelp(int32_t x, int32_t y) override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }

    int32_t GetFrameIndex() const { return mFrameIndex; }
    int32_t GetReleasedValue() const { return mTable[0]; }
    int32_t GetPressedValue() const { return mTable[1]; }
    bool IsMomentary() const { return mMomentary; }

protected:
    // The frame of a value, entry[value]; the frame stays for a value
    // without one.
    void FollowValue(int32_t value);
    // Stores the gauge as the capture when momentary.
    int TakeCapture(CEventHandler*& capture);
    // Whether the notice is the gauge's own value changing.
    bool IsOwnNotice(int32_t group, const EventMessage* message) const;

    int32_t mTable[2] = { 0, 1 };
    VRKStr mTexts[2];
    int32_t mFrameIndex = 0;
    bool mMomentary = false;
};

class CPushButtonGauge : public CButtonGauge {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void DrawNeedles() override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

private:
    VRKStr mPressedSound, mReleasedSound;
};

class CLightButtonGauge : public CButtonGauge {
public:
    CLightButtonGauge();

    int ReadTag(STag tag, CStream& stream) override;
    // Finds the supplying unit and lets the light message find its own.
    void RequestData() override;
    void DrawNeedles() override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    CDependent* GetSupplier() const { return mSupplier; }
    EventMessage& GetLightMessage() { return mLightMessage; }

private:
    void ReadValueAgain();

    VRKStr mSound;
    CDependent* mSupplier = nullptr; // the subsystem's, not owned
    EventMessage mLightMessage;
};
