/*
 * Defines the loops an airplane's autopilot can engage as classes that differ in tag, channel
 * mask, extra fields and the loop nested inside them. The mask set in the constructor is what the
 * manager compares to decide which loops exclude one another, so it has to cover the nested loops
 * too. Airplane, output bindings and resets travel inward through the nesting, while pitch and
 * bank commands come back outward from the hold that owns the value. Copies are
 * default-constructed and then assigned member by member, so a copy keeps its source's bindings
 * until it is bound again.
 */
#pragma once
// The airplane's hold, damper and trim loops, and the frame the outer loops
// share: an outer loop owns its inner loop as a member, binds it with itself,
// resets it with itself, and each frame computes the inner loop's target and
// runs it (heading hold -> bank hold -> ailerons; altitude hold -> vertical
// rate hold -> pitch hold -> elevator and pitch trim).
#include <new>

#include "atc/autopilot/autopilot.h"

class CTrimControlRole;

// Returns null when the allocation fails; the manager's assignment then leaves that loop out of
// its copy. The caller owns the result.
template <class Loop> CAutopilot* cloneLoop(const Loop& loop)
{
    auto* copy = new (std::nothrow) Loop;
    if (copy) copy->Assign(loop);
    return copy;
}

// Clone and Assign of a loop class: the class's own copy is its member-wise
// assignment (the CAutopilot part, airplane, bindings, inner loop, extras).
#define ZAV_AUTOPILOT_COPY(Class)                                                  \
    CAutopilot* Clone() const override { return cloneLoop(*this); }                \
    void Assign(const Class& other) { *this = other; }

// Inner is held by value, so the whole chain is created, copied and deleted with the outermost
// loop, and only that one stands in the manager's list.
template <class Inner> class TOuterAutopilot : public CAirplaneAutopilot {
public:
    TOuterAutopilot(STag type, int32_t ownChannels) : CAirplaneAutopilot(type)
    {
        // The inner loop's channels are merged in so that engaging the outer loop also drops
        // rivals of the inner one. Heading hold gets rudder | ailerons; altitude hold gets
        // elevator | elevator trim, the trim bit coming up from CAPitchTrim through pitch and
        // vertical rate hold.
        mChannels = ownChannels | mInner.GetChannels();
    }
    void BindInner() override
    {
        // The order matters: the inner loop must have this loop's outputs before its own BindInner
        // hands them one level deeper. The outermost loop therefore needs its outputs set before
        // BindInner is called on it.
        mInner.CopyOutputs(*this);
        mInner.BindInner();
    }
    void SetAirplane(CAirplane* airplane) override
    {
        CAirplaneAutopilot::SetAirplane(airplane);
        mInner.SetAirplane(airplane);
    }
    void Reset() override
    {
        CAirplaneAutopilot::Reset();
        mInner.Reset();
    }
    // The call passes down until a class answers with its own target. For altitude hold it goes
    // through vertical rate hold to pitch hold, so the flight director gets the pitch the outer
    // loops currently ask for.
    double GetPitchCommand() override { return mInner.GetPitchCommand(); }
    double GetBankCommand() override { return mInner.GetBankCommand(); }
    Inner& GetInner() { return mInner; }
    const Inner& GetInner() const { return mInner; }

protected:
    Inner mInner;
};

// The tag reads 'ayaw', but the loop drives the ailerons and its target is a bank angle. Stored
// files and lookups use the tag, so it must stay as it is.
class CABankHold : public CAirplaneAutopilot {
public:
    CABankHold() : CAirplaneAutopilot('ayaw') { mChannels = kChannelAilerons; }
    ZAV_AUTOPILOT_COPY(CABankHold)
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetBankCommand() override { return mTarget; }
};

// Because it claims the rudder besides the ailerons of its bank hold, engaging it drops an engaged
// yaw damper, coordinated rudder or ground steering loop.
class CAHeadingHold : public TOuterAutopilot<CABankHold> {
public:
    CAHeadingHold() : TOuterAutopilot('ahdg', kChannelRudder) { }
    ZAV_AUTOPILOT_COPY(CAHeadingHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetBankLimit() const { return mBankLimit; }
    int32_t IsHalfBank() const { return mHalfBank; }
    void SetBankLimit(double radians) { mBankLimit = radians; }

private:
    // Belongs to the listed loop: Engage carries over only a prototype's target and segment, so a
    // limit set on a prototype has no effect there.
    double mBankLimit = 30 * kAutopilotDegree; // radians
};

class CAPitchTrim : public CAirplaneAutopilot {
public:
    CAPitchTrim() : CAirplaneAutopilot('ptrm') { mChannels = kChannelElevatorTrim; }
    ZAV_AUTOPILOT_COPY(CAPitchTrim)
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    // Deactivating also switches the trim off, and it stays off until EnableTrim. TOuterAutopilot
    // does not forward Deactivate, so stopping an outer loop through it leaves the nested trim's
    // flag alone.
    void Deactivate() override
    {
        CAirplaneAutopilot::Deactivate();
        mEnabled = 0;
    }
    void EnableTrim() { mEnabled = 1; }
    int32_t IsTrimEnabled() const { return mEnabled; }

private:
    int32_t mEnabled = 1;
};

class CAPitchHold : public TOuterAutopilot<CAPitchTrim> {
public:
    CAPitchHold() : TOuterAutopilot('apit', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAPitchHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    // Ends the forwarding of the outer loops: this target is the pitch command itself.
    double GetPitchCommand() override { return mTarget; }
};

class CAVerticalRateHold : public TOuterAutopilot<CAPitchHold> {
public:
    CAVerticalRateHold() : TOuterAutopilot('avrh', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAVerticalRateHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetAoaLimit() const { return mAoaLimit; }
    double GetPitchLimit() const { return mPitchLimit; }
    void SetLimits(double aoa, double pitch)
    {
        mAoaLimit = aoa;
        mPitchLimit = pitch;
    }

private:
    double mAoaLimit = 0.0;   // radians; 0: none
    double mPitchLimit = 10 * kAutopilotDegree; // radians
};

class CAAltitudeHold : public TOuterAutopilot<CAVerticalRateHold> {
public:
    CAAltitudeHold() : TOuterAutopilot('aalt', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAAltitudeHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetAltitudeLimit() const { return mAltitudeLimit; }
    void SetAltitudeLimit(double feet) { mAltitudeLimit = feet; }

private:
    double mAltitudeLimit = 0.0; // feet; 0: none
};

// The deepest nesting here: height above ground -> altitude -> vertical rate -> pitch -> pitch
// trim, all on elevator and elevator trim.
class CAAGLHold : public TOuterAutopilot<CAAltitudeHold> {
public:
    CAAGLHold() : TOuterAutopilot('aagl', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAAGLHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

// Holds speed with the elevator, so it excludes altitude hold but shares no channel with
// CASpeedHold, which works on throttle and brakes.
class CAPitchSpeedHold : public TOuterAutopilot<CAPitchHold> {
public:
    CAPitchSpeedHold() : TOuterAutopilot('pspd', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAPitchSpeedHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

class CAMachHold : public TOuterAutopilot<CAPitchSpeedHold> {
public:
    CAMachHold() : TOuterAutopilot('mach', kChannelElevator) { }
    ZAV_AUTOPILOT_COPY(CAMachHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

// Claims the throttle as well as the elevator, so it excludes the speed and brake holds in
// addition to the other pitch loops.
class CAPitchAOAHold : public TOuterAutopilot<CAPitchHold> {
public:
    CAPitchAOAHold() : TOuterAutopilot('paoa', kChannelElevator | kChannelThrottle) { }
    ZAV_AUTOPILOT_COPY(CAPitchAOAHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

class CABrakeHold : public CAirplaneAutopilot {
public:
    CABrakeHold() : CAirplaneAutopilot('abrk') { mChannels = kChannelThrottle | kChannelBrakes; }
    ZAV_AUTOPILOT_COPY(CABrakeHold)
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    void SetFullBrake(int32_t on) { mFullBrake = on; }
    // Clears the accumulator alone; the loop stays engaged and mFullBrake keeps its value.
    void ReleaseBrakes() { mAccumulator = 0.0; }
    int32_t GetFullBrake() const { return mFullBrake; }

private:
    int32_t mFullBrake = 0;
};

// Has the same channels as its inner brake hold, so a listed CABrakeHold and this loop cannot stay
// engaged together.
class CASpeedHold : public TOuterAutopilot<CABrakeHold> {
public:
    CASpeedHold() : TOuterAutopilot('aspd', kChannelThrottle | kChannelBrakes) { }
    ZAV_AUTOPILOT_COPY(CASpeedHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

// The single loops without inner loops or extra fields.
#define ZAV_SINGLE_LOOP(Class, tag, channels)                                      \
    class Class : public CAirplaneAutopilot {                                      \
    public:                                                                        \
        Class() : CAirplaneAutopilot(tag) { mChannels = (channels); }              \
        ZAV_AUTOPILOT_COPY(Class)                                                  \
        void Update() override;                                                    \
        void PrintStatus(int* x, int* y) override;                                 \
    };

// The channel argument decides what each loop can run beside. CAElevatorTrim clashes with every
// loop that contains a pitch hold, since those carry the trim bit, while CAPitchDamper clashes
// with them on the elevator.
ZAV_SINGLE_LOOP(CAAOAHold, 'aaoa', kChannelThrottle)
ZAV_SINGLE_LOOP(CAFlapHold, 'aflp', kChannelFlaps)
ZAV_SINGLE_LOOP(CAPitchDamper, 'pdmp', kChannelElevator)
ZAV_SINGLE_LOOP(CAYawDamper, 'ydmp', kChannelRudder)
ZAV_SINGLE_LOOP(CACoordinatedRudder, 'cord', kChannelRudder)
ZAV_SINGLE_LOOP(CAGroundSteering, 'gnds', kChannelRudder)
ZAV_SINGLE_LOOP(CAElevatorTrim, 'etrm', kChannelElevatorTrim)
ZAV_SINGLE_LOOP(CAAileronTrim, 'atrm', kChannelAileronTrim)
ZAV_SINGLE_LOOP(CARudderTrim, 'rtrm', kChannelRudderTrim)

// Gives the autopilot rows of the type registry their creators, the Ez and
// path steering loops' too.
void installAutopilotLoops();
