#pragma once
// CAutopilot: what every automatic control loop shares: its type tag, the
// three gains of its law, its working state (error, integral, error rate),
// its command (target, or segment for the path followers), a command filter,
// a rate limit, a limit on the dynamic-pressure gain factor, and the control
// channels it drives. Each loop class computes its own law in Update.
//
// CAirplaneAutopilot binds a loop to one airplane and to the output block of
// its manager; the loops never write anything but that block.
#include <cmath>
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "sim/navigation/segment.h"

class CAirplane;

// Degrees in loop files are radians inside.
inline constexpr double kAutopilotDegree = 3.1415926535898 / 180.0;

// The control channels, as bits of a loop's mask. Two loops whose masks share
// a bit fight over a control: a manager engages at most one per channel.
enum EAutopilotChannel : int32_t {
    kChannelRudder = 1,
    kChannelAilerons = 2,
    kChannelElevator = 4,
    kChannelThrottle = 8,
    kChannelFlaps = 16,
    kChannelBrakes = 32,
    kChannelRudderTrim = 64,
    kChannelAileronTrim = 128,
    kChannelElevatorTrim = 256,
};

class CAutopilot : public CStreamableObject {
public:
    explicit CAutopilot(STag type);
    CAutopilot(const CAutopilot& other);
    CAutopilot& operator=(const CAutopilot& other);
    ~CAutopilot() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // A new loop of the same class with this one's settings; null in the base.
    virtual CAutopilot* Clone() const { return nullptr; }
    virtual void Update() { }
    // One status line at (*x, *y); *y moves down a line.
    virtual void PrintStatus(int* x, int* y) { (void)x, (void)y; }
    // Clears the working state and the target; the next Update is a first run.
    virtual void Reset();
    virtual double GetPitchCommand() { return 0.0; }
    virtual double GetBankCommand() { return 0.0; }
    virtual void SetHalfBank(int32_t on) { mHalfBank = on; }
    virtual void SetTurbulence(int32_t on) { mTurbulence = on; }
    virtual int32_t IsActive() const { return mActive; }
    virtual void Deactivate() { mActive = 0; }
    virtual void ClearScope() { }
    virtual void AddScopeTrace(double value, double fullScale) { (void)value, (void)fullScale; }
    virtual void DrawScope() { }
    virtual int32_t GetPhase() const { return mPhase; }
    virtual void SetOption(int32_t option) { mOption = option; }

    STag GetType() const { return mType; }
    double GetProportionalGain() const { return mProportionalGain; }
    double GetIntegralGain() const { return mIntegralGain; }
    double GetDerivativeGain() const { return mDerivativeGain; }
    void SetGains(double proportional, double integral, double derivative);
    double GetError() const { return mError; }
    void SetError(double error) { mError = error; }
    double GetAccumulator() const { return mAccumulator; }
    void SetAccumulator(double value) { mAccumulator = value; }
    double GetErrorRate() const { return mErrorRate; }
    double GetTarget() const { return mTarget; }
    void SetTarget(double target) { mTarget = target; }
    const CSegment& GetSegment() const { return mSegment; }
    void SetSegment(const CSegment& segment) { mSegment = segment; }
    double GetFilteredCommand() const { return mFilteredCommand; }
    double GetFilterRate() const { return mFilterRate; }
    void SetFilterRate(double rate) { mFilterRate = rate; }
    void Activate() { mActive = 1; }
    int32_t GetScope() const { return mScope; }
    void SetScope(int32_t on) { mScope = on; }
    double GetRateLimit() const { return mRateLimit; }
    void SetRateLimit(double limit) { mRateLimit = limit; }
    double GetMaxDynamicPressureRatio() const { return mMaxDynamicPressureRatio; }
    void SetMaxDynamicPressureRatio(double ratio) { mMaxDynamicPressureRatio = ratio; }
    int32_t IsEz() const { return mEz; }
    int32_t GetHalfBank() const { return mHalfBank; }
    int32_t GetTurbulence() const { return mTurbulence; }
    int32_t GetOption() const { return mOption; }
    int32_t IsFirstRun() const { return mFirstRun; }
    void SetFirstRun(int32_t on) { mFirstRun = on; }
    int32_t GetChannels() const { return mChannels; }

protected:
    // The shared steps of the laws.
    // The command filter: the filtered command moved toward the target.
    double FilterCommand(double target, double dt);
    // error rate = (error - previous error) / dt and the error kept; with no
    // time step the rate stays as it was.
    void TakeError(double error, double dt);
    // Reads a double of the stream into `field` unless it is not a number or
    // lies outside [lowest, highest]; a refused value is reported, naming the
    // loop, the item and the stream's file, and the field kept.
    void ReadChecked(CStream& stream, double& field, const char* name, double lowest, double highest = HUGE_VAL);

    STag mType;
    double mProportionalGain = 0.0;
    double mIntegralGain = 0.0;
    double mDerivativeGain = 0.0;
    double mError = 0.0;
    double mAccumulator = 0.0;
    double mErrorRate = 0.0;
    double mTarget = 0.0;
    CSegment mSegment;
    double mFilteredCommand = 0.0;
    double mFilterRate = 0.0;
    int32_t mActive = 0;
    int32_t mScope = 0;
    double mRateLimit = 0.0;
    double mMaxDynamicPressureRatio = 0.0;
    int32_t mEz = 0;
    int32_t mHalfBank = 0;
    int32_t mTurbulence = 0;
    int32_t mPhase = 0;
    int32_t mOption = 0;
    int32_t mFirstRun = 1;
    int32_t mChannels = 0;
};

// x bounded to [low, high], tested below low first, then above high, so that
// crossed bounds give a defined answer.
double clampLowHigh(double x, double low, double high);

// The block of output channels one manager owns and its loops write.
struct SAutopilotOutputs {
    double elevator = 0.0;
    double rudder = 0.0;
    double ailerons = 0.0;
    double throttle = 0.0;
    double flaps = 0.0;
    double brakes = 0.0;
    double elevatorTrim = 0.0;
    double rudderTrim = 0.0;
    double aileronTrim = 0.0;
    SVector ezVelocity;  // x lateral, y vertical, z forward change, ft/s
    SVector ezAttitude;  // x pitch, y heading, z bank change, radians
};

class CAirplaneAutopilot : public CAutopilot {
public:
    explicit CAirplaneAutopilot(STag type) : CAutopilot(type) { }

    void ClearScope() override;
    // Adds a plot channel while the airplane's plot list has room.
    void AddScopeTrace(double value, double fullScale) override;
    void DrawScope() override;

    // Outer loops hand their bindings down to the inner loop.
    virtual void BindInner() { }
    virtual void CopyOutputs(const CAirplaneAutopilot& other);
    virtual void SetAirplane(CAirplane* airplane) { mAirplane = airplane; }
    // Points the eleven bindings at one block (null unbinds) and binds the
    // inner loops too.
    void SetOutputs(SAutopilotOutputs* outputs);

    // Copies the CAutopilot part, the airplane and the bindings.
    void AssignBase(const CAirplaneAutopilot& other);
    CAirplane* GetAirplane() const { return mAirplane; }
    // Target = value, then one step of the law.
    virtual void SetTargetAndUpdate(double target)
    {
        mTarget = target;
        Update();
    }

protected:
    // An airplane and an output block are both needed to run the law.
    bool IsBound() const { return mAirplane && mElevator; }
    // Writes a channel; a value that is not finite is written as 0.
    static void Put(double* channel, double value);
    // The airplane's dynamic-pressure ratio, bounded by dMax when that is set.
    double Ratio() const;

    CAirplane* mAirplane = nullptr;
    double* mElevator = nullptr;
    double* mRudder = nullptr;
    double* mAilerons = nullptr;
    double* mThrottle = nullptr;
    double* mFlaps = nullptr;
    double* mBrakes = nullptr;
    double* mElevatorTrim = nullptr;
    double* mRudderTrim = nullptr;
    double* mAileronTrim = nullptr;
    SVector* mEzVelocity = nullptr;
    SVector* mEzAttitude = nullptr;
};
