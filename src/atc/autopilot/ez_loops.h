#pragma once
// The simplified (Ez) loops, for airplanes that do not run the full flight
// model: instead of moving controls they write the change of the airplane's
// attitude (x pitch, y heading, z bank) or of its body velocity (x lateral,
// y vertical, z forward) for the present frame, each bounded by the loop's
// rate limit, into the manager's ez vectors.
#include "atc/autopilot/autopilot_loops.h"

class CAEzBankHold : public CAirplaneAutopilot {
public:
    CAEzBankHold() : CAirplaneAutopilot('zyaw') { mChannels = kChannelAilerons, mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzBankHold)
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetBankCommand() override { return mTarget; }
};

class CAEzHeadingHold : public TOuterAutopilot<CAEzBankHold> {
public:
    CAEzHeadingHold() : TOuterAutopilot('zhdg', kChannelRudder) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzHeadingHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetBankLimit() const { return mBankLimit; }
    void SetBankLimit(double radians) { mBankLimit = radians; }

private:
    double mBankLimit = 30 * kAutopilotDegree; // radians
};

class CAEzPitchHold : public CAirplaneAutopilot {
public:
    CAEzPitchHold() : CAirplaneAutopilot('zpit') { mChannels = kChannelElevator, mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzPitchHold)
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetPitchCommand() override { return mTarget; }
};

class CAEzVerticalRateHold : public TOuterAutopilot<CAEzPitchHold> {
public:
    CAEzVerticalRateHold() : TOuterAutopilot('zvrh', kChannelElevator) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzVerticalRateHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    double GetAoaLimit() const { return mAoaLimit; }

private:
    double mAoaLimit = 0.0; // radians; read and written, not used
};

class CAEzAltitudeHold : public TOuterAutopilot<CAEzVerticalRateHold> {
public:
    CAEzAltitudeHold() : TOuterAutopilot('zalt', kChannelElevator) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzAltitudeHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    // Climb (positive) and descent (negative) rate limits, ft/s.
    void SetRateLimits(double climb, double descent)
    {
        mClimbLimit = climb;
        mDescentLimit = descent;
    }
    double GetClimbLimit() const { return mClimbLimit; }
    double GetDescentLimit() const { return mDescentLimit; }

private:
    double mAltitudeLimit = 0.0; // feet; read and written, not used
    double mClimbLimit = 0.0;
    double mDescentLimit = 0.0;
};

class CAEzAGLHold : public TOuterAutopilot<CAEzAltitudeHold> {
public:
    CAEzAGLHold() : TOuterAutopilot('zagl', kChannelElevator) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzAGLHold)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
};

#define ZAV_EZ_LOOP(Class, tag, channels)                                          \
    class Class : public CAirplaneAutopilot {                                      \
    public:                                                                        \
        Class() : CAirplaneAutopilot(tag) { mChannels = (channels), mEz = 1; }     \
        ZAV_AUTOPILOT_COPY(Class)                                                  \
        void Update() override;                                                    \
        void PrintStatus(int* x, int* y) override;                                 \
    };

ZAV_EZ_LOOP(CAEzSpeedHold, 'zspd', kChannelThrottle | kChannelBrakes)
ZAV_EZ_LOOP(CAEzAOAHold, 'zaoa', kChannelThrottle)
ZAV_EZ_LOOP(CAEzGroundSteering, 'zgnd', kChannelRudder)

// Gives the Ez rows of the type registry their creators.
void installEzAutopilotLoops();
