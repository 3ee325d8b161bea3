#pragma once
// CTransponder ('xpdr'): the secondary-radar transponder. Its squawk, four
// octal digits, is the radio's frequency (code 0; code 1 is a second code
// the digit keys may set). A mode switch (OFF, SBY, TST, ON, ALT) drives a
// timed power-up: the aircraft address shows in two halves for four seconds
// each, then the set takes the switch's mode. The reply lamp burns while the
// reply timer runs; the altitude read-out is asked from the aircraft's
// altimeter.
//
// CBKXPDRKT76Radio ('kt76'): the Bendix/King KT 76 built on it. A code is
// typed with the digit keys 0 to 7 in SBY and takes effect five seconds
// after the first key.
//
// The timers are 16.16 fixed-point seconds; an update takes its elapsed
// time in units of 1/65535 s, truncated, so four seconds of quarter-second
// updates leave 16 units on a four-second timer.
#include <cstdint>
#include <memory>

#include "avionics/radio/radio.h"

class CTransponder : public CRadio {
public:
    enum EMode : int32_t {
        kModeOff = 0,
        kModeAddressHigh = 1,  // power-up, first half of the aircraft address
        kModeAddressLow = 2,   // power-up, second half
        kModeStandby = 3,
        kModeTest = 4,
        kModeOn = 5,
        kModeAltitude = 6,
    };
    // One second in 16.16 fixed point.
    static constexpr int32_t kFixedOne = 65536;

    // As the factory makes it: reply timer 22 s, seek increment 1.
    CTransponder();
    // As a unit of an aircraft makes it: reply timer 16 s, seek 0.1.
    CTransponder(CVehicle* vehicle, STag type);
    // The radio part, the mode and the switch, the timers, the address, the
    // airspeed limits and both codes.
    CTransponder& operator=(const CTransponder& other);

    // A squawk: four octal digits, 0000 to 7777, whatever the band (a
    // radio manager's ClearRange widens it to 999999). The "%04d" text of
    // such a value has four characters.
    static bool IsSquawk(double value);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    CSubsystem* Clone() override;
    bool IsPowered() const override { return CRadio::IsPowered() && mode != kModeOff; }
    // A code that is no squawk changes nothing; returns the code then held.
    double SetFrequency(double frequency) override;
    STag GetTypeTag() const override { return STag('xpdr'); }
    double GetFrequency(int32_t which) const override { return codes[CodeIndex(which)]; }
    void GetFrequencyText(VRKStr& out, int32_t which) const override;
    bool InRange(double value) const override { return CRadio::InRange(value) && IsSquawk(value); }
    bool IsTunable() const override { return false; }
    // The active code one up (resp. down) in octal, carried (resp.
    // borrowed) through the digits; the thousands stop at 7 (resp. 0).
    double FractionSeekUp() override;
    double FractionSeekDown() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual int32_t GetCode() const { return static_cast<int32_t>(tunedFrequency); }
    virtual void SetCode(int32_t code) { SetFrequency(static_cast<double>(code)); }
    virtual void ModeSwitchUp();
    virtual void ModeSwitchDown();
    // Feet, truncated; 0 without an owner or while no altimeter answered.
    virtual int32_t GetPressureAltitude();
    virtual void GetAltitudeText(VRKStr& out);
    virtual void GetCodeText(VRKStr& out);
    // The power-up modes read as SBY.
    virtual int32_t GetDisplayMode() const;
    virtual void SetMode(int32_t value);
    virtual int32_t GetModeSwitch() const { return modeSwitch; }
    virtual void SetModeSwitch(int32_t position);
    // Takes a typed code (the KT 76); nothing here.
    virtual void CommitEntry() { }
    virtual bool IsOnLamp() const;
    virtual bool IsStandbyLamp() const;
    virtual bool IsReplyLamp() const;
    virtual bool IsAltitudeLamp() const;
    virtual bool IsAltitudeLamp2() const { return IsAltitudeLamp(); }
    // One octal digit of code `which` (0 active, 1 second) up or down,
    // rolling 7 to 0 (resp. 0 to 7); the other digits stay.
    virtual void CodeDigitUp1000(int32_t which) { RollCodeDigit(which, 0, 1); }
    virtual void CodeDigitUp100(int32_t which) { RollCodeDigit(which, 1, 1); }
    virtual void CodeDigitUp10(int32_t which) { RollCodeDigit(which, 2, 1); }
    virtual void CodeDigitUp1(int32_t which) { RollCodeDigit(which, 3, 1); }
    virtual void CodeDigitDown1000(int32_t which) { RollCodeDigit(which, 0, -1); }
    virtual void CodeDigitDown100(int32_t which) { RollCodeDigit(which, 1, -1); }
    virtual void CodeDigitDown10(int32_t which) { RollCodeDigit(which, 2, -1); }
    virtual void CodeDigitDown1(int32_t which) { RollCodeDigit(which, 3, -1); }
    // Lights the reply lamp for 22 s in ON and ALT.
    virtual void Ident();
    virtual void Clear() { CommitEntry(); }
    // Squawk 1200.
    virtual void SetVFR();
    virtual int32_t GetActiveCodeIndex() const { return activeCode; }

    int32_t GetMode() const { return mode; }
    int32_t GetSequenceTimer() const { return sequenceTimer; }
    int32_t GetReplyTimer() const { return replyTimer; }
    int32_t GetAircraftAddress() const { return aircraftAddress; }
    int32_t GetLowerAirspeedLimit() const { return lowerAirspeedLimit; }
    int32_t GetUpperAirspeedLimit() const { return upperAirspeedLimit; }

    // Elapsed seconds as the timers count them: 1/65535 s, truncated; no
    // number or a negative time counts nothing.
    static int32_t FixedElapsed(double dt);

protected:
    static int32_t CodeIndex(int32_t which) { return which == 1 ? 1 : 0; }
    // The four digits of a code's "%04d" text.
    static void CodeDigits(double code, int32_t digits[4]);
    static double CodeOf(const int32_t digits[4]);
    // A code that is a squawk into code 0 and the frequency.
    bool TakeCode(double value);
    void RollCodeDigit(int32_t which, int32_t position, int32_t direction);
    static void SubtractTime(int32_t& timer, int32_t elapsed);

    int32_t mode = kModeAddressHigh;
    int32_t modeSwitch = kModeStandby;
    int32_t sequenceTimer = 4 * kFixedOne;
    int32_t replyTimer = 22 * kFixedOne;
    int32_t aircraftAddress = 12345678;
    int32_t lowerAirspeedLimit = 0;
    int32_t upperAirspeedLimit = 75;
    double codes[2] = {1200.0, 1200.0};
    int32_t activeCode = 0;
    // Asks the altimeter: broadcast until one answers, then sent to it. The
    // altimeter lives in the same systems as this radio, so the answerer
    // stays valid as long as the request.
    std::unique_ptr<EventMessage> altitudeRequest;
    bool askingAltitude = false;
};

class CBKXPDRKT76Radio : public CTransponder {
public:
    // An entry runs five seconds.
    static constexpr int32_t kEntryTime = 5 * kFixedOne;

    CBKXPDRKT76Radio();
    explicit CBKXPDRKT76Radio(CVehicle* vehicle);

    // The code typed so far, digit by digit; only powered in SBY. A fifth
    // key overwrites the fourth digit.
    virtual void Key0() { Key(0); }
    virtual void Key1() { Key(1); }
    virtual void Key2() { Key(2); }
    virtual void Key3() { Key(3); }
    virtual void Key4() { Key(4); }
    virtual void Key5() { Key(5); }
    virtual void Key6() { Key(6); }
    virtual void Key7() { Key(7); }

    void SetCode(int32_t code) override;
    double SetFrequency(double frequency) override;
    CSubsystem* Clone() override;
    void Update(double dt) override;
    void GetCodeText(VRKStr& out) override;
    // Digits not typed become 0; the code then takes effect and the reply
    // lamp lights for 16 s.
    void CommitEntry() override;
    // Erases the last digit typed.
    void Clear() override;
    STag GetTypeTag() const override { return STag('kt76'); }
    // Only the keys '_ky0' to '_ky7'; the transponder's own messages do not
    // reach a KT 76.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    const char* GetEntryText() const { return entryText; }
    int32_t GetEntryPosition() const { return entryPosition; }
    int32_t GetEntryTimer() const { return entryTimer; }

private:
    void Key(int32_t digit);
    void TakeEntry();
    // The entry shows the code held, no entry running.
    void ShowCode();

    char entryText[5] = {};
    int32_t entryPosition = 0;
    int32_t entryTimer = 0;  // 0: no entry running
};
