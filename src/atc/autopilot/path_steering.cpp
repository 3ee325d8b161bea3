/*
 * Turns an airplane's position, angles and speed, measured against the loop's segment, into one
 * target for an inner loop. The lateral and ground Update methods take their errors from
 * pathGeometry and choose a heading from the cross-track distance; the vertical ones pass a path
 * angle to PathRate and get a vertical rate. That target then goes to mInner.SetTargetAndUpdate,
 * which runs the inner loop in the same call. An unbound loop returns before any of this, leaving
 * the inner target as it was. The tag methods stream the inner loop inside its outer one, and the
 * registry creators come last.
 */
#include "atc/autopilot/path_steering.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"

namespace {

constexpr double kPathDegree = kAutopilotDegree;
constexpr double kPathGravity = 32.174; // ft/s^2

double pathDegrees(double radians) { return radians / kPathDegree; }
// Only writing depends on the stream's tag. The ReadTag methods accept an inner loop's tag from
// whatever stream they are given.
bool pathWritesLoops(CStream& stream) { return stream.GetStreamTag().getCode() == 'sveh'; }
// -1 for negative x, +1 otherwise (0 counts as positive).
double sideOf(double x) { return x < 0.0 ? -1.0 : 1.0; }

void pathWriteInner(CStream& stream, STag tag, const char* comment, CStreamableObject& inner)
{
    // The tag has to precede the object, since ReadTag chooses the reader by the tag it is handed.
    stream.WriteTag(tag, comment);
    inner.WriteObject(stream);
}

// course + b when tracking, else a 45 or 90 degree intercept toward the line.
double interceptOf(double course, double x, double b, bool tracks, bool near)
{
    // Tracking is tested first, so it wins when near is true as well. The clamp keeps a large
    // correction from turning the airplane back along the line.
    if (tracks) return WrapRadiansPi(course + clampLowHigh(b, -90 * kPathDegree, 90 * kPathDegree));
    const double cut = near ? 45 * kPathDegree : 90 * kPathDegree;
    // x is positive right of the course, so subtracting turns left, toward the line. With a course
    // of 90 degrees and x = +3000 ft, near gives a heading of 45 degrees and far gives 0; at x =
    // -3000 ft they are 135 and 180.
    return WrapRadiansPi(course - sideOf(x) * cut);
}

// b = -g c / u, 0 while the airplane does not move forward.
double correctionOf(const CAirplane& airplane, double command)
{
    const double u = airplane.GetBodyVelocity().z;
    return u != 0.0 ? -kPathGravity * command / u : 0.0;
}

double turnRadiusOf(const CAirplane* airplane, double bankLimit)
{
    if (!airplane) return 0.0;
    const double speed = airplane->GetSpeed();
    // The radius of a level turn, v^2 / (g tan(bank)), with the bank in radians. At 200 ft/s and
    // 30 degrees it is 40000 / 32.174 / 0.577, about 2153 ft.
    return speed * speed / kPathGravity / std::tan(bankLimit);
}

// The line's course where the airplane is; the segment's heading without one.
double courseAtAirplane(const CAirplane* airplane, const CSegment& segment)
{
    if (!airplane) return WrapRadiansPi(segment.GetHeading());
    return segment.GetCourseAt(airplane->CWorldObject::GetPosition());
}

} // namespace

// Needs a live airplane, so the Update methods call it only after their IsBound check. It keeps
// nothing between frames: the closure comes from the present heading and speed, not from the
// change in cross-track since the last call.
SPathGeometry pathGeometry(const CAirplane& airplane, const CAutopilot& loop, bool wrapCourse)
{
    SPathGeometry geometry;
    const CSegment& segment = loop.GetSegment();
    const SPosition& at = airplane.CWorldObject::GetPosition();
    // The line is the great circle through the segment's ends, its course
    // the one at the airplane and the cross-track the segment's own: the
    // bearing to the far end set against the leg's heading would read miles
    // off a long radial the airplane flies exactly.
    const double course = segment.GetCourseAt(at);
    geometry.course = wrapCourse ? WrapRadiansPi(course) : course;
    geometry.toPoint = at.PolarVectorTo(segment.GetEndPoint(1));
    geometry.crossTrack = segment.GetSignedCrossTrack(at);
    // With a course of 350 degrees and a heading of 10, e wraps from 340 to -20 degrees. At 200
    // ft/s the closure is then about -68 ft/s: the airplane is drifting to the right of the line's
    // direction.
    const double e = WrapRadiansPi(geometry.course - airplane.GetAngles().y);
    geometry.closure = std::sin(e) * airplane.GetSpeed();
    geometry.command
        = loop.GetDerivativeGain() * geometry.closure + loop.GetProportionalGain() * geometry.crossTrack;
    return geometry;
}

// ---------------------------------------------------------------- lateral beam

int CALateralBeamSteering::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'hdgh') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CALateralBeamSteering::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (pathWritesLoops(stream)) pathWriteInner(stream, 'hdgh', "-- auto heading --", mInner);
}

double CALateralBeamSteering::Course() const { return courseAtAirplane(mAirplane, mSegment); }

double CALateralBeamSteering::TurnRadius() const
{
    // Half bank widens the capture distances that follow from the radius. At 200 ft/s, going from
    // 30 to 15 degrees raises it from about 2153 to 4640 ft.
    const double limit = mInner.IsHalfBank() ? mInner.GetBankLimit() / 2 : mInner.GetBankLimit();
    return turnRadiusOf(mAirplane, limit);
}

double CALateralBeamSteering::InterceptHeading(double x, double b)
{
    // The phase is decided anew on each call, so an airplane that strays out of the tracking band
    // drops from 2 back to 1.
    mPhase = 1;
    const double course = Course();
    const double distance = std::fabs(x);
    const double inner = mSegment.GetInnerCaptureWidth();
    bool tracks = false, near = false;
    // A positive inner width makes the segment's own widths decide; the outer width is not
    // consulted otherwise.
    if (inner > 0.0) {
        tracks = distance < inner;
        near = distance < mSegment.GetOuterCaptureWidth();
    } else {
        // With a radius of 2000 ft the loop tracks below 1000 ft, cuts at 45 degrees from there to
        // just under 4000 ft, and at 90 degrees beyond.
        const double radius = TurnRadius();
        tracks = distance < 0.5 * radius;
        near = distance < 2 * radius;
    }
    if (tracks) mPhase = 2;
    return interceptOf(course, x, b, tracks, near);
}

void CALateralBeamSteering::Update()
{
    if (!IsBound()) return;
    const SPathGeometry geometry = pathGeometry(*mAirplane, *this, true);
    const double b = correctionOf(*mAirplane, geometry.command);
    // This test stands before the mOption one, so in accelerated time the heading hold is steered
    // even when mOption is 1. InterceptHeading is skipped here, which leaves mPhase unchanged.
    if (mAirplane->GetTimeRate() > 1.0) {
        // Faster than real time the line would be overshot: aim at its end.
        mInner.SetTargetAndUpdate(geometry.toPoint.heading);
        return;
    }
    // The heading hold gets neither a new target nor an update from this loop in this case.
    if (mOption == 1) return;
    mInner.SetTargetAndUpdate(InterceptHeading(geometry.crossTrack, b));
}

void CALateralBeamSteering::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoLbeam(%d) %5.0f", mActive, pathDegrees(mInner.GetTarget()));
}

int CAEzLateralBeamSteering::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'hdgh') {
        mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

void CAEzLateralBeamSteering::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (pathWritesLoops(stream)) pathWriteInner(stream, 'hdgh', "-- auto heading --", mInner);
}

double CAEzLateralBeamSteering::TurnRadius() const { return turnRadiusOf(mAirplane, mInner.GetBankLimit()); }

// Being const, it cannot record a phase as the normal loop does. The distances come from the turn
// radius alone, whatever widths the segment has.
double CAEzLateralBeamSteering::InterceptHeading(double x, double b) const
{
    const double radius = TurnRadius();
    const double distance = std::fabs(x);
    return interceptOf(courseAtAirplane(mAirplane, mSegment), x, b, 0.5 * radius > distance, 2 * radius > distance);
}

// Unlike the normal loop, this one looks at neither the time rate nor mOption: a bound loop steers
// for the intercept on each call.
void CAEzLateralBeamSteering::Update()
{
    if (!IsBound()) return;
    const SPathGeometry geometry = pathGeometry(*mAirplane, *this, true);
    mInner.SetTargetAndUpdate(InterceptHeading(geometry.crossTrack, correctionOf(*mAirplane, geometry.command)));
}

void CAEzLateralBeamSteering::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoLbeam(%d) %5.0f", mActive, pathDegrees(mInner.GetTarget()));
}

// ---------------------------------------------------------------- vertical beam

template <class Inner> int TVerticalBeam<Inner>::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // mInner belongs to a base class that depends on Inner, so the template finds it only through
    // this->.
    case 'vrtr': this->mInner.ReadObject(stream, true); return kTagHandled;
    case 'flar': this->ReadChecked(stream, mFlareHeight, "flar", -HUGE_VAL); return kTagHandled;
    default: return CAirplaneAutopilot::ReadTag(tag, stream);
    }
}

template <class Inner> void TVerticalBeam<Inner>::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (!pathWritesLoops(stream)) return;
    pathWriteInner(stream, 'vrtr', "-- Vertical Rate --", this->mInner);
    // A height of zero or less means no flare and is not written. A newly made loop that reads no
    // 'flar' tag keeps its default of 0, which means the same.
    if (mFlareHeight > 0.0) {
        stream.WriteTag('flar', "-- Flare Height (ft) --");
        stream.WriteDouble(mFlareHeight);
    }
}

template <class Inner> void TVerticalBeam<Inner>::PrintStatus(int* x, int* y)
{
    // Rates are held in ft/s and shown in ft/min, hence the factor of 60 here and for the error
    // rate.
    PrintTextLine(x, y, "AutoVbeam(%d) %4.0f", this->mActive, this->mInner.GetTarget() * 60.0);
    PrintTextLine(x, y, "AltError %f", mAltitudeError);
    PrintTextLine(x, y, "AltERate %f", mAltitudeErrorRate * 60.0);
}

// Angles count positive downward and rates positive upward. The errors are stored even in the
// flare, where the rate ignores them, because PrintStatus and the scope traces read them.
template <class Inner> double TVerticalBeam<Inner>::PathRate(double gamma, bool flaring)
{
    const CAirplane& airplane = *this->mAirplane;
    const double pathAngle = airplane.GetAngles().x + airplane.GetAngleOfAttack();
    const SPolarVector toPoint = airplane.CWorldObject::GetPosition().PolarVectorTo(this->mSegment.GetEndPoint(1));
    const double speed = airplane.GetSpeed();
    // The height the path should have over the far end minus the height the airplane has. For a 3
    // degree path seen at 2.5 degrees from 10000 ft, (0.0523 - 0.0436) * 10000 is about 87 ft
    // below the path.
    mAltitudeError = (std::sin(gamma) - std::sin(toPoint.pitch)) * toPoint.range;
    mAltitudeErrorRate = std::sin(pathAngle - gamma) * speed;
    // The rate that holds the path with no error: 3 degrees at 200 ft/s gives about -10.5 ft/s.
    const double nominal = std::sin(-gamma) * speed;
    double rate = 0.0;
    // In the flare the path's own rate, but at least 1 ft/s down.
    if (flaring) rate = std::min(nominal, -1.0);
    else
        rate = this->mProportionalGain * clampLowHigh(mAltitudeError, -100.0, 100.0)
            + this->mDerivativeGain * mAltitudeErrorRate + nominal;
    // For that 3 degree path at 200 ft/s the result stays between about -20.9 and +10 ft/s.
    return clampLowHigh(rate, 2 * nominal, 10.0);
}

void CAVerticalBeamSteering::Update()
{
    if (!IsBound()) return;
    double gamma = mSegment.GetPitch();
    const double height = mAirplane->GetHeightAboveGround();
    // Without a flare height there is no flare: h / 0 would make the path
    // angle, and the elevator with it, not a number.
    const bool flaring = mFlareHeight > 0.0 && height < mFlareHeight;
    if (flaring) {
        const double share = height / mFlareHeight;
        // The angle shrinks with the square of the height but not below 1 degree. With a 50 ft
        // flare height and a 3 degree path, 40 ft gives 1.92 degrees, while 25 ft gives 0.75,
        // raised to 1.
        gamma = std::max(gamma * share * share, kPathDegree);
    }
    // Written as a negated comparison so that a NaN angle is caught too. The flag is set before
    // the report, which limits it to one per loop instead of one per frame.
    if (!(gamma > 0.0) && !mReportedAngle) {
        mReportedAngle = true;
        platform::checkFailed("glideSlope > 0.0", ZAV_SOURCE_FILE, __LINE__);
    }
    mInner.SetTargetAndUpdate(PathRate(gamma, flaring));
    if (mScope) {
        AddScopeTrace(mAltitudeError, 20.0);
        AddScopeTrace(mAltitudeErrorRate, 20.0);
    }
}

void CAEzVerticalBeamSteering::Update()
{
    if (!IsBound()) return;
    double gamma = mSegment.GetPitch();
    // Tested before the flare, so it judges the segment's own angle. The later check shares the
    // same flag, so a loop reports at most once between them.
    if (!(gamma > 0.0) && !mReportedAngle) {
        mReportedAngle = true;
        platform::checkFailed("glideSlope > 0.0", ZAV_SOURCE_FILE, __LINE__);
    }
    const double height = mAirplane->GetHeightAboveGround();
    const bool flaring = mFlareHeight > 0.0 && height < mFlareHeight;
    if (flaring) {
        const double share = height / mFlareHeight;
        // There is no 1 degree floor here: the angle goes on falling toward 0 at the ground, 0.75
        // degrees at half the flare height of a 3 degree path.
        gamma *= share * share;
    }
    if (!(gamma >= 0.0) && !mReportedAngle) {
        mReportedAngle = true;
        platform::checkFailed("glideSlope >= 0.0", ZAV_SOURCE_FILE, __LINE__);
    }
    mInner.SetTargetAndUpdate(PathRate(gamma, flaring));
}

// ---------------------------------------------------------------- ground segment

template <class Inner> int TGroundSegment<Inner>::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'gnds') {
        this->mInner.ReadObject(stream, true);
        return kTagHandled;
    }
    return CAirplaneAutopilot::ReadTag(tag, stream);
}

template <class Inner> void TGroundSegment<Inner>::WriteTags(CStream& stream)
{
    CAirplaneAutopilot::WriteTags(stream);
    if (pathWritesLoops(stream)) pathWriteInner(stream, 'gnds', "-- Ground Steering --", this->mInner);
}

// With the 25 ft minimum radius the limits are 50 and 75 ft: x = 60 gives the course less 45
// degrees, x = -80 the course plus 90. A distance exactly on a limit falls into the closer band.
template <class Inner> double TGroundSegment<Inner>::GroundHeading(double course, double x, double c) const
{
    double inner = this->mSegment.GetInnerCaptureWidth();
    double outer = this->mSegment.GetOuterCaptureWidth();
    if (!(inner > 0.0)) {
        // Twice and three times the tightest turn, which is never below 25 ft.
        const double radius = std::max(this->mAirplane->GetGroundTurnRadius(), 25.0);
        inner = 2 * radius;
        outer = 3 * radius;
    }
    const double distance = std::fabs(x);
    if (distance > outer) return course - sideOf(x) * 90 * kPathDegree;
    if (distance > inner) return course - sideOf(x) * 45 * kPathDegree;
    // The command is used directly as an angle in radians, without the gravity and speed scaling
    // of the lateral beams.
    return course + clampLowHigh(c, -30 * kPathDegree, 30 * kPathDegree);
}

template <class Inner> void TGroundSegment<Inner>::Update()
{
    if (!this->IsBound()) return;
    const SPathGeometry geometry = pathGeometry(*this->mAirplane, *this, false);
    this->mInner.SetTargetAndUpdate(GroundHeading(geometry.course, geometry.crossTrack, geometry.command));
    if (this->mScope && !this->mEz) this->AddScopeTrace(geometry.crossTrack, 10.0);
}

template <class Inner> void TGroundSegment<Inner>::PrintStatus(int* x, int* y)
{
    PrintTextLine(x, y, "AutoTaxi(%d) %5.0f", this->mActive, pathDegrees(this->mInner.GetTarget()));
}

// The template members are defined only in this source file, so other sources can link only
// against the instantiations listed here. A new inner loop type needs its own line, placed after
// the definitions.
template class TVerticalBeam<CAVerticalRateHold>;
template class TVerticalBeam<CAEzVerticalRateHold>;
template class TGroundSegment<CAGroundSteering>;
template class TGroundSegment<CAEzGroundSteering>;

// ---------------------------------------------------------------- creators

void installPathSteeringLoops()
{
    // Each second tag must equal the one the class passes to its base constructor, or a loop would
    // be created under a different type from its own.
    setTypeCreator('aplt', 'albs', createOfType<CALateralBeamSteering>);
    setTypeCreator('aplt', 'zlbs', createOfType<CAEzLateralBeamSteering>);
    setTypeCreator('aplt', 'avbs', createOfType<CAVerticalBeamSteering>);
    setTypeCreator('aplt', 'zvbs', createOfType<CAEzVerticalBeamSteering>);
    setTypeCreator('aplt', 'gdss', createOfType<CAGroundSegmentSteering>);
    setTypeCreator('aplt', 'zgds', createOfType<CAEzGroundSegmentSteering>);
}
