#pragma once
// The path steering loops: instead of holding one number they follow the
// loop's segment. The lateral beam steers a course line (a localizer, a
// radial) through a heading hold, the vertical beam a glide path with a
// flare near the ground through a vertical rate hold, the ground segment a
// taxi line through the ground steering. Each has an Ez twin on the Ez
// inner loops.
//
// One frame's geometry, shared by the lateral loops: the course of the
// great circle through the segment's ends where the airplane is abeam it,
// the polar vector from the airplane to the segment's far end, the segment's
// own cross-track distance x (feet, positive right of the course) and the
// closure (the airspeed across the course, -dx/dt), combined into the
// steering command c = dGan x closure + pGan x x.
#include "atc/autopilot/ez_loops.h"

// The shared geometry of one frame.
struct SPathGeometry {
    double course = 0.0;     // radians, the line's at the airplane
    SPolarVector toPoint;    // from the airplane to the far end
    double crossTrack = 0.0; // feet, positive right of the course
    double closure = 0.0;    // ft/s
    double command = 0.0;    // dGan x closure + pGan x cross-track
};

class CALateralBeamSteering : public TOuterAutopilot<CAHeadingHold> {
public:
    CALateralBeamSteering() : TOuterAutopilot('albs', kChannelRudder | kChannelAilerons) { }
    ZAV_AUTOPILOT_COPY(CALateralBeamSteering)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    void SetHalfBank(int32_t on) override
    {
        TOuterAutopilot::SetHalfBank(on);
        mInner.SetHalfBank(on);
    }
    // The steering also keeps the single-target form of every autopilot.
    using CAirplaneAutopilot::SetTargetAndUpdate;
    void SetTargetAndUpdate(const CSegment& segment)
    {
        mSegment = segment;
        Update();
    }

    // airspeed^2 / g / tan(bank limit of the heading hold, halved with half
    // bank), feet; 0 without an airplane.
    double TurnRadius() const;
    // The heading (radians, [-pi, pi]) that intercepts the course from the
    // cross-track x (feet) with the correction b (radians); sets the phase.
    double InterceptHeading(double x, double b);

private:
    double Course() const;
};

class CAEzLateralBeamSteering : public TOuterAutopilot<CAEzHeadingHold> {
public:
    CAEzLateralBeamSteering() : TOuterAutopilot('zlbs', kChannelRudder | kChannelAilerons) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzLateralBeamSteering)
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    // The steering also keeps the single-target form of every autopilot.
    using CAirplaneAutopilot::SetTargetAndUpdate;
    void SetTargetAndUpdate(const CSegment& segment)
    {
        mSegment = segment;
        Update();
    }

    // airspeed^2 / g / tan(bank limit of the Ez heading hold), feet.
    double TurnRadius() const;
    // As the normal loop's, without capture widths and without a phase.
    double InterceptHeading(double x, double b) const;
};

// The fields both vertical beams share and stream.
template <class Inner> class TVerticalBeam : public TOuterAutopilot<Inner> {
public:
    TVerticalBeam(STag type, int32_t ownChannels) : TOuterAutopilot<Inner>(type, ownChannels) { }
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void PrintStatus(int* x, int* y) override;
    // The steering also keeps the single-target form of every autopilot.
    using CAirplaneAutopilot::SetTargetAndUpdate;
    void SetTargetAndUpdate(const CSegment& segment)
    {
        this->mSegment = segment;
        this->Update();
    }
    double GetAltitudeError() const { return mAltitudeError; }
    double GetAltitudeErrorRate() const { return mAltitudeErrorRate; }
    double GetFlareHeight() const { return mFlareHeight; }
    void SetFlareHeight(double feet) { mFlareHeight = feet; }

protected:
    // The vertical rate (ft/s) that follows the path this frame; gamma is
    // the path angle after the flare reduction.
    double PathRate(double gamma, bool flaring);

    double mAltitudeError = 0.0;     // feet, positive below the path
    double mAltitudeErrorRate = 0.0; // ft/s
    double mFlareHeight = 0.0;       // feet
    bool mReportedAngle = false;     // the path-angle check, once per loop
};

class CAVerticalBeamSteering : public TVerticalBeam<CAVerticalRateHold> {
public:
    CAVerticalBeamSteering() : TVerticalBeam('avbs', kChannelElevator | kChannelElevatorTrim) { }
    ZAV_AUTOPILOT_COPY(CAVerticalBeamSteering)
    void Update() override;
};

class CAEzVerticalBeamSteering : public TVerticalBeam<CAEzVerticalRateHold> {
public:
    CAEzVerticalBeamSteering() : TVerticalBeam('zvbs', kChannelElevator) { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzVerticalBeamSteering)
    void Update() override;
};

template <class Inner> class TGroundSegment : public TOuterAutopilot<Inner> {
public:
    explicit TGroundSegment(STag type) : TOuterAutopilot<Inner>(type, kChannelRudder) { }
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Update() override;
    void PrintStatus(int* x, int* y) override;
    // The steering also keeps the single-target form of every autopilot.
    using CAirplaneAutopilot::SetTargetAndUpdate;
    void SetTargetAndUpdate(const CSegment& segment)
    {
        this->mSegment = segment;
        this->Update();
    }
    // The heading (radians, not wrapped) toward the taxi line from the
    // cross-track x (feet) and the steering command c.
    double GroundHeading(double course, double x, double c) const;
};

class CAGroundSegmentSteering : public TGroundSegment<CAGroundSteering> {
public:
    CAGroundSegmentSteering() : TGroundSegment('gdss') { }
    ZAV_AUTOPILOT_COPY(CAGroundSegmentSteering)
};

class CAEzGroundSegmentSteering : public TGroundSegment<CAEzGroundSteering> {
public:
    CAEzGroundSegmentSteering() : TGroundSegment('zgds') { mEz = 1; }
    ZAV_AUTOPILOT_COPY(CAEzGroundSegmentSteering)
};

// The geometry of one frame for the airplane and the segment; the course is
// wrapped into [-pi, pi] unless `wrapCourse` is false.
SPathGeometry pathGeometry(const CAirplane& airplane, const CAutopilot& loop, bool wrapCourse);

// Gives the path steering rows of the type registry their creators.
void installPathSteeringLoops();
