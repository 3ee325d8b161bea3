/*
 * Steers an airplane onto a segment by choosing an intercept angle of 90, 45 or 0 degrees from its
 * distance to the course. Start picks the first angle with fixed limits, and Update then changes
 * it with limits that grow with the turn radius. GetHeading turns the segment's course and the
 * signed angle into a heading, and returnValue tells the owner that the angle has changed.
 */
#include "atc/goals/follow_segment.h"

#include <cmath>

#include "atc/atc_subscription.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr double kFeetPerStatuteMileHere = 5280.0;
constexpr double kFeetPerNauticalMileHere = 6076.0;
constexpr double kRadiansToDegreesHere = 180.0 / 3.1415926535898;

} // namespace

CGoalFollowSegment::CGoalFollowSegment(CATCSubscription* subscription, const CSegment& followed) : segment(followed)
{
    CGoalFollowSegment::Start(subscription);
}

void CGoalFollowSegment::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    ChooseInitial();
}

// Speed squared over g times the tangent of the bank, with g taken as 32. At 200 feet per second
// that is 40000 / 18.48, about 2165 feet or 0.36 nautical miles.
double CGoalFollowSegment::TurnRadius(double v)
{
    return v * v / (32.0 * std::tan(30.0 * 3.1415926535898 / 180.0)) / kFeetPerNauticalMileHere;
}

double CGoalFollowSegment::CrossTrackMiles() const
{
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    return vehicle ? segment.GetCrossTrackDistance(vehicle->GetPosition()) / kFeetPerStatuteMileHere : 0.0;
}

// A side of 0 or more gives a negative angle, so 45 becomes -45 there and stays 45 on the other
// side.
int32_t CGoalFollowSegment::SignedAngle(int32_t angle) const
{
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    const double side = vehicle ? segment.GetSignedCrossTrack(vehicle->GetPosition()) : 0.0;
    return side >= 0.0 ? -angle : angle;
}

void CGoalFollowSegment::ChooseInitial()
{
    const double d = CrossTrackMiles();
    if (d < 0.5) {
        phase = kFlyOnSegment;
        interceptAngle = SignedAngle(0);
    } else if (d >= 6.0) {
        phase = kFlyToSegment;
        interceptAngle = SignedAngle(90);
    } else {
        phase = kInterceptSegment;
        interceptAngle = SignedAngle(45);
    }
}

const char* CGoalFollowSegment::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kFlyToSegment: return "Fly to segment";
    case kInterceptSegment: return "Intercept segment";
    case kFlyOnSegment: return "Fly on segment";
    default: return CATCGoal::GetPhaseText(value);
    }
}

void CGoalFollowSegment::Update(float seconds)
{
    const double d = CrossTrackMiles();
    CATCGoal::Update(seconds);
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    if (!vehicle) return;
    const double r = TurnRadius(vehicle->GetSpeed());
    const int32_t before = interceptAngle;
    int32_t angle = std::abs(interceptAngle);
    switch (phase) {
    case kFlyToSegment:
        if (6.0 * r > d) {
            phase = kInterceptSegment;
            angle = 45;
        }
        break;
    case kInterceptSegment:
        if (d < r) {
            phase = kFlyOnSegment;
            angle = 0;
        }
        if (d > 7.0 * r) {
            phase = kFlyToSegment;
            angle = 90;
        }
        break;
    case kFlyOnSegment:
        if (d > 1.5 * r) {
            phase = kInterceptSegment;
            angle = 45;
        }
        break;
    case 0:
        ChooseInitial();
        if (interceptAngle != before) atc->returnValue = 1;
        return;
    default: return;
    }
    // Compared without the sign: crossing to the other side at the same angle neither changes
    // interceptAngle nor reports a new heading.
    if (angle != std::abs(before)) {
        interceptAngle = SignedAngle(angle);
        atc->returnValue = 1;
    }
}

int32_t CGoalFollowSegment::GetHeading() const
{
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    const double variation = vehicle ? vehicle->GetMagneticVariation() : 0.0;
    // The segment's heading is in radians and the other two terms in degrees. A course of 10 with
    // an angle of -45 and a variation of 5 gives -40, which becomes 320 below; fractions are cut
    // off, not rounded.
    double heading = segment.GetHeading() * kRadiansToDegreesHere + interceptAngle - variation;
    heading = std::fmod(heading, 360.0);
    if (heading < 0.0) heading += 360.0;
    return static_cast<int32_t>(heading);
}

int CGoalFollowSegment::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'ntrc': stream.ReadInt(interceptAngle); break;
    case 'segm': segment.ReadObject(stream, true); break;
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CGoalFollowSegment::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('ntrc', "---- interceptAngle ----");
    stream.WriteInt(interceptAngle);
    stream.WriteTag('segm', "---- segment ----");
    segment.WriteObject(stream);
}
