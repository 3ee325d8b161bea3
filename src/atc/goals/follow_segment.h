#pragma once
// CGoalFollowSegment ('fllw'): how an airplane joins a flight-path segment
// and the heading it should steer for it. Far off (6 statute miles or more)
// it flies 90 degrees to the course, closer 45 degrees, and on the segment
// the course itself; the limits scale with the turn radius at 30 degrees of
// bank. Each change of the angle sets the subscription's returnValue to 1,
// so that the owner says the new heading. The goal never ends by itself.
//
// Units: the cross-track distance d in statute miles (feet / 5280), the turn
// radius R in nautical miles (feet / 6076), compared as they are.
#include <cstdint>

#include "atc/goals/atc_goal.h"
#include "sim/navigation/segment.h"

class CGoalFollowSegment : public CATCGoal {
public:
    enum EPhase : int32_t { kFlyToSegment = 50, kInterceptSegment = 51, kFlyOnSegment = 52 };

    CGoalFollowSegment() = default;
    CGoalFollowSegment(CATCSubscription* subscription, const CSegment& segment);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('fllw'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Segment following"; }
    const char* GetPhaseText(int32_t value) const override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The magnetic heading to steer, whole degrees in 0..359.
    int32_t GetHeading() const;
    // The turn radius at 30 degrees of bank (nautical miles) at a speed in
    // feet per second.
    static double TurnRadius(double feetPerSecond);

    int32_t interceptAngle = 0;  // degrees, signed
    CSegment segment;

private:
    // Statute miles off the segment; 0 without an airplane.
    double CrossTrackMiles() const;
    // The angle of a phase with the sign of the airplane's side.
    int32_t SignedAngle(int32_t angle) const;
    void ChooseInitial();
};
