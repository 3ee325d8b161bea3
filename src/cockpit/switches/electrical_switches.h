#pragma once
// The switches of the electrical panel. Each asks its subsystem for a change
// and draws the state the subsystem reports:
//
//   'magn' CBasicMagnetoSwitch     the key: OFF, RIGHT, LEFT, BOTH and the
//                                  spring-loaded START (frames 0 to 4)
//   'batt' CBasicBatterySwitch     the split master switch, alternator and
//                                  battery (frame alternator + 2 × battery)
//   'pair' CSwitchPairGauge        two on/off switches drawn as one picture
//                                  (frame first + 2 × second)
//   'sios' CSimpleInOutStateSwitch a push switch between an in and an out
//                                  value
//   'lios' CLitInOutStateSwitch    the same with a light that follows a power
//                                  value
#include <cstdint>

#include "cockpit/gauges/bitmap_gauge.h"
#include "cockpit/switches/switch_gauges.h"
#include "sim/windows/click_area.h"

class CKey;

class CBasicMagnetoSwitch : public CFrameSetGauge {
public:
    enum EPosition : int32_t { kOff = 0, kRight = 1, kLeft = 2, kBoth = 3, kStart = 4 };

    // Binds 'amag' (always) and 'ival'/'dval' (while focused).
    CBasicMagnetoSwitch();
    ~CBasicMagnetoSwitch() override;

    void CollectArtFiles(StringList& files) override;
    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    // START springs back to BOTH.
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // Right button one position up, left one down; only START takes the
    // mouse, so that its release comes back here.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    // The key commands. The keys stop at BOTH: START is for the mouse,
    // whose release brings the key back.
    virtual void IncreasePosition();
    virtual void DecreasePosition();
    // Takes the keyboard focus from the panel's other gauges.
    virtual void SelectSwitch();

    int32_t GetPosition() const { return mPosition; }

private:
    int OnSelectKey(CKey*, int32_t);
    int OnIncreaseKey(CKey*, int32_t);
    int OnDecreaseKey(CKey*, int32_t);
    void SetPosition(int32_t position);

    int32_t mPosition = kOff;
    VRKStr mRaisingSound, mLoweringSound;
};

class CBasicBatterySwitch : public CSimpleSwitchGauge {
public:
    // The subsystems behind the two halves are switches.
    static constexpr int32_t kSwitchHardware = 2;

    CBasicBatterySwitch();
    ~CBasicBatterySwitch() override;

    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void DrawNeedles() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // The upper half turns on (the left third the alternator too), the lower
    // half turns off (the left third only the alternator). Never takes the
    // mouse.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    STag GetAlternatorConnection() const { return mAlternatorConnection; }
    STag GetBatteryConnection() const { return mBatteryConnection; }
    int32_t GetAlternatorState() const { return mAlternatorState; }
    int32_t GetBatteryState() const { return mBatteryState; }

private:
    // Turns the half's subsystem to the value unless it reports it already.
    static void Turn(EventMessage& message, STag connection, int32_t value);

    STag mAlternatorConnection{ 'NONE' };
    STag mBatteryConnection{ 'NONE' };
    int32_t mAlternatorState = 0;
    int32_t mBatteryState = 0;
    EventMessage mBatteryMessage;
    EventMessage mAlternatorMessage;
};

class CSwitchPairGauge : public CSimpleSwitchGauge {
public:
    CSwitchPairGauge();
    ~CSwitchPairGauge() override;

    // The areas move with the gauge.
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The help of the area under the point and the position's text.
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void DrawNeedles() override;
    int MouseOver(int32_t x, int32_t y) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // 's1on', 's1of', 's2on', 's2of' turn their switch; never takes the
    // mouse.
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetFirstState() const { return mFirstState; }
    int32_t GetSecondState() const { return mSecondState; }
    CClickArea& GetArea(int32_t index) { return mAreas[index]; }

private:
    int32_t mFirstState = 0;
    int32_t mSecondState = 0;
    EventMessage mFirstMessage;
    EventMessage mSecondMessage;
    CClickArea mAreas[4];
};

class CSimpleInOutStateSwitch : public CBitmapGauge {
public:
    CSimpleInOutStateSwitch();
    ~CSimpleInOutStateSwitch() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // The in help in the in state, the out help in the out state.
    void ShowHelp(int32_t x, int32_t y) override;
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    void SetBrightness(float brightness) override;
    void DrawNeedles() override;
    int MouseHeld(int32_t, int32_t, int32_t) override { return 1; }
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;

    int32_t GetState() const { return mState; }
    int32_t GetInValue() const { return mInValue; }
    int32_t GetOutValue() const { return mOutValue; }
    CPackedBitmapSet& GetFrames() { return mFrames; }

protected:
    // Sets the value of the state (when the message has a receiver), takes
    // the state and plays its sound.
    void Switch(int32_t state);
    // A value text: a quote and four characters give their code, anything
    // else a decimal number. A quote with fewer characters is reported and
    // the value stays.
    void ReadValueText(CStream& stream, int32_t& value);
    void DrawState(int32_t frame);

    int32_t mState = 0;
    CPackedBitmapSet mFrames;
    VRKStr mFramesName;
    int32_t mInValue = 1;
    VRKStr mInHelp;
    int32_t mOutValue = 0;
    VRKStr mOutHelp;
    VRKStr mInSound, mOutSound;
    bool mMomentary = false;
};

class CLitInOutStateSwitch : public CSimpleInOutStateSwitch {
public:
    CLitInOutStateSwitch();

    int ReadTag(STag tag, CStream& stream) override;
    void RequestData() override;
    void DrawNeedles() override;

    EventMessage& GetPowerMessage() { return mPowerMessage; }

private:
    EventMessage mPowerMessage;
};
