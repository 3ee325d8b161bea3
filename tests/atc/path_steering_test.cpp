// The path steering loops: the intercept boundaries of the lateral beam, the
// glide path and flare of the vertical beam, the taxi line boundaries of the
// ground segment, and their stream items.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "atc/autopilot/path_steering.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/wheels/suspension.h"
#include "sim/wheels/suspension_manager.h"
#include "../sim/airplane_fakes.h"

namespace path_steering_test {

// The loops take and give angles in radians; the tests multiply by this on the way in and divide
// by it on the way out.
constexpr double kDeg = 3.1415926535898 / 180.0;
constexpr double kStep = 1.0 / 30;

// An airplane whose place and motion the test writes directly.
class PathAirplane : public CAirplane {
public:
    // The control pointers of the base class are aimed at this object's own fakes, so they stay
    // valid for as long as the airplane does.
    PathAirplane()
    {
        SetTimeStep(kStep);
        mElevatorControl = &elevator;
        mAileronControl = &aileron;
        mRudderControl = &rudder;
    }
    // Sets both positions, so that code reading either one finds the airplane in the same place.
    void Place(const SPosition& position)
    {
        mPosition = position;
        mCGPosition = position;
    }
    void Heading(double radians) { mAngles.y = radians; }
    // A steerable nose wheel and the full flight model: the tightest turn on
    // the ground then follows the speed, and is 0 ft standing still.
    void FitGear()
    {
        SetFullSimulation();
        std::string wheels = "<bgno>\n<susp>\n0\n<bgno>\n<ster>\n1\n<mStr>\n60\n<endo>\n<endo>\n";
        // The stream is built over the string's own buffer, so `wheels` has to outlive it.
        CMemoryStream stream(wheels.data(), static_cast<int32_t>(wheels.size()), kVehicleStream, true, kTextStream);
        ReadTag('sspm', stream);
        // The load share is set by hand because the text above gives none. The test of the null
        // pointer matters only if reading made no suspension manager; the ground test then stops
        // at its check of the turn radius.
        if (CSuspensionManager* gear = GetSuspensionManager()) gear->GetUnit(1)->loadShare = 0.2;
    }
    // Airspeed and forward body speed alike.
    void Speed(double feetPerSecond)
    {
        mAirspeed = feetPerSecond;
        mBodyVelocity.z = feetPerSecond;
    }

    airplane_test::FakeSurface<CElevatorControlRole> elevator;
    airplane_test::FakeSurface<CAileronControlRole> aileron;
    airplane_test::FakeRudder rudder;
};

// A point `feet` north and `east` east of the origin (1 nm = 60 arc-seconds).
SPosition pointAt(double north, double east = 0.0, double altitude = 0.0)
{
    // The vector's order is east, up, north, while this function takes north first.
    return SPosition().OffsetBy(SVector(east, altitude, north));
}

// The segment ending at `end`, coming in along `course` at `pitch`.
CSegment inbound(const SPosition& end, double course, double pitch = 0.0, double range = 6076.0)
{
    // The `true` makes the given point the end of the segment and not its start, so the path leads
    // toward `end` on `course`. With a pitch of 3 degrees the path stands about 318 ft high one
    // default range before the end (6076 x tan 3).
    SPolarVector vector;
    vector.range = range;
    vector.pitch = pitch;
    vector.heading = course;
    return CSegment(end, vector, true);
}

class PathSteering : public ::testing::Test {
protected:
    // A loop needs its airplane and a place for its outputs before it is updated. Both are members
    // of the fixture and so outlive the loops, which are locals of the tests.
    template <class Loop> void bind(Loop& loop)
    {
        loop.SetAirplane(&airplane);
        loop.SetOutputs(&outputs);
    }
    PathAirplane airplane;
    SAutopilotOutputs outputs;
};

// ---------------------------------------------------------------- lateral beam

TEST_F(PathSteering, TheTurnRadiusFollowsTheInnerBankLimit)
{
    CALateralBeamSteering loop;
    bind(loop);
    airplane.Speed(168.9);
    // This is v² / (g tan bank) for 30 degrees: 168.9² / (32.174 x 0.57735) = 1535.73 ft. With
    // half bank the same formula at 15 degrees gives 3309.04, which is more than double because
    // the tangent is not linear.
    EXPECT_NEAR(loop.TurnRadius(), 1535.7300030517445, 1535.73 * 1e-9);
    loop.SetHalfBank(1);
    EXPECT_NEAR(loop.TurnRadius(), 3309.0382643807648, 3309.04 * 1e-9);
}

TEST_F(PathSteering, TheInterceptHeadingChangesAtHalfAndTwiceTheTurnRadius)
{
    CALateralBeamSteering loop;
    bind(loop);
    airplane.Speed(168.9);
    loop.SetSegment(inbound(SPosition(), 170 * kDeg));
    const double half = 767.8650015258722;
    const double twice = 3071.460006103489;
    // x is the distance right of the line. Below half the turn radius the correction is simply
    // added to the course: 170 degrees + 0.01 rad = 170.572958. From exactly half on it is a 45
    // degree cut, 170 - 45 = 125 from the right and 170 + 45 = 215, or -145, from the left. From
    // twice the radius on the cut is 90 degrees.
    struct Case {
        double x, heading;
        int32_t phase;
    } cases[] = {
        {100, 170.572958, 2}, {-100, 170.572958, 2}, {std::nextafter(half, 0.0), 170.572958, 2},
        {half, 125, 1}, {-half, -145, 1}, {3000, 125, 1}, {twice, 80, 1}, {-twice, -100, 1},
    };
    for (const Case& c : cases) {
        // InterceptHeading also sets the phase, so GetPhase has to be read after it.
        EXPECT_NEAR(loop.InterceptHeading(c.x, 0.01) / kDeg, c.heading, 1e-6) << c.x;
        EXPECT_EQ(loop.GetPhase(), c.phase) << c.x;
    }
}

TEST_F(PathSteering, CaptureWidthsReplaceTheTurnRadius)
{
    CALateralBeamSteering loop;
    bind(loop);
    airplane.Speed(168.9);
    CSegment segment = inbound(SPosition(), 0.0);
    // Now 500 and 2000 ft are the boundaries. By the turn radius, 500 ft would still be inside the
    // 767.9 ft where the line is tracked, and 2000 ft would get the 45 degree cut instead of the
    // 90.
    segment.SetCaptureWidths(0.0, 500.0, 2000.0);
    loop.SetSegment(segment);
    struct Case {
        double x, heading;
        int32_t phase;
    } cases[] = {
        {499.9, -1.145916, 2}, {500, -45, 1}, {1999.9, -45, 1}, {2000, -90, 1}, {-500, 45, 1}, {-2000, 90, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(loop.InterceptHeading(c.x, -0.02) / kDeg, c.heading, 1e-6) << c.x;
        EXPECT_EQ(loop.GetPhase(), c.phase) << c.x;
    }
}

TEST_F(PathSteering, TheLateralBeamTurnsBackTowardTheLine)
{
    CALateralBeamSteering loop;
    bind(loop);
    loop.SetGains(0.0002, 0.0, 0.02);
    airplane.Speed(168.9);
    airplane.Heading(5 * kDeg);
    // The airplane is 300 ft right of a line running north, with its nose 5 degrees further away
    // from it. That is inside 767.9 ft, half the turn radius, so the loop tracks the line (phase
    // 2), and its target of 2.56 degrees lies left of the present heading.
    airplane.Place(pointAt(0.0, 300.0));
    loop.SetTargetAndUpdate(CSegment(SPosition(), pointAt(6076.0)));
    EXPECT_NEAR(loop.GetInner().GetTarget() / kDeg, 2.5584566573859906, 1e-6);
    EXPECT_EQ(loop.GetPhase(), 2);
}

TEST_F(PathSteering, FasterThanRealTimeTheLateralBeamAimsAtTheEnd)
{
    const CSegment segment(SPosition(), pointAt(6076.0));
    for (int32_t option : {0, 1}) {
        CALateralBeamSteering loop;
        bind(loop);
        loop.SetGains(0.0002, 0.0, 0.02);
        loop.SetOption(option);
        airplane.Speed(168.9);
        airplane.Place(pointAt(0.0, 3000.0));
        // At four times real time neither the 45 degree cut nor the option counts: the target is
        // the plain bearing to the segment's far end, about -26.3 degrees from 3000 ft right of
        // the line and 6076 ft short of the end.
        airplane.SetTimeRate(4.0);
        loop.SetTargetAndUpdate(segment);
        const double toEnd = airplane.CWorldObject::GetPosition().PolarVectorTo(segment.GetEndPoint(1)).heading;
        EXPECT_DOUBLE_EQ(loop.GetInner().GetTarget(), toEnd) << option;
        // At real time the option holds the heading it has.
        airplane.SetTimeRate(1.0);
        // A mark that the loop would not write by itself here, so finding it again shows that
        // option 1 left the target alone. With option 0 the 3000 ft lie between 767.9 and 3071.5,
        // which gives the 45 degree cut.
        loop.GetInner().SetTarget(0.5);
        loop.SetTargetAndUpdate(segment);
        if (option == 1) EXPECT_EQ(loop.GetInner().GetTarget(), 0.5);
        else EXPECT_NEAR(loop.GetInner().GetTarget(), -45 * kDeg, 1e-9);
    }
}

// A point `feet` along the great circle from `from` on the true course.
SPosition movedOn(const SPosition& from, double feet, double course)
{
    SPosition moved;
    moved.SetFromRangeBearing(from, feet, course);
    return moved;
}

// On long radials off the meridians, at the equator, mid-latitudes and far
// north, inbound and outbound: the steering's cross-track is the segment's
// own, 0 on the radial and a nautical mile a mile off it (positive right);
// its course is the great circle's where the airplane is; the closure is
// the rate at which the cross-track shrinks.
TEST_F(PathSteering, TheLateralBeamSteersOnTheSegmentsOwnGreatCircle)
{
    constexpr double kMile = 6076.0;
    CALateralBeamSteering loop;
    bind(loop);
    loop.SetGains(0.0002, 0.0, 0.02);
    airplane.Speed(200.0);
    for (double latitude : {0.0, 37.6, 70.0}) {
        // East of Greenwich and beside the antimeridian.
        for (double longitude : {-122.2, 179.9}) {
            // Positions hold arc-seconds, and the longitude is first brought into 0 to 360: -122.2
            // becomes 237.8 degrees, or 856080 arc-seconds.
            const SPosition station(latitude * 3600.0, WrapDegrees360(longitude) * 3600.0, 3000.0);
            for (double courseDegrees : {90.0, 45.0, 327.7}) {
                for (bool in : {true, false}) {
                    const double course = WrapRadiansPi(courseDegrees * kDeg);
                    // Inbound, the station is the segment's end, otherwise its start. The leg is
                    // 140 nm long, so the points at 2, 70 and 139 nm all lie within it.
                    const CSegment radial(station, SPolarVector(140.0 * kMile, 0.0, course), in);
                    loop.SetSegment(radial);
                    for (double outNm : {2.0, 70.0, 139.0}) {
                        SCOPED_TRACE(testing::Message() << latitude << " N " << longitude << " E, course "
                                                        << courseDegrees << (in ? " inbound " : " outbound ")
                                                        << outNm << " nm from the station");
                        // The radial's point and the great circle's course
                        // there toward the leg's far end.
                        const SPosition on = movedOn(station, outNm * kMile, in ? course + 180 * kDeg : course);
                        // A great circle's bearing changes along the way, so the course has to be
                        // taken at this point and not at the station. The bearing to the station
                        // is the course itself inbound and its opposite outbound.
                        const double along = in ? on.BearingTo(station) : on.BearingTo(station) + 180 * kDeg;
                        for (double off : {0.0, kMile, -kMile}) {
                            const SPosition at = movedOn(on, std::fabs(off), along + (off < 0 ? -90 : 90) * kDeg);
                            airplane.Place(at);
                            airplane.Heading(WrapRadiansPi(along + 10 * kDeg));
                            const SPathGeometry geometry = pathGeometry(airplane, loop, true);
                            EXPECT_NEAR(geometry.crossTrack, off, off == 0.0 ? 1.0 : 5.0) << off;
                            // Exactly equal, not merely near: the steering has to use the
                            // segment's own cross-track and no second formula.
                            EXPECT_EQ(geometry.crossTrack, radial.GetSignedCrossTrack(at));
                            EXPECT_NEAR(WrapRadiansPi(geometry.course - along), 0.0, 1e-4) << off;
                            // Heading 10 degrees right of the line: one
                            // second on, the cross-track has grown by the
                            // closure's opposite.
                            airplane.Place(movedOn(at, 200.0, along + 10 * kDeg));
                            // Only the place has changed, by one second's flight at 200 ft/s. The
                            // cross-track grows by about 200 x sin 10 = 34.7 ft, so the closure is
                            // about -34.7 ft/s.
                            const double later = pathGeometry(airplane, loop, true).crossTrack;
                            EXPECT_NEAR(later - geometry.crossTrack, -geometry.closure, 0.5) << off;
                            // Negative on both sides of the line. From a mile left, the airplane
                            // does come nearer, but its cross-track rises from -6076 toward 0, and
                            // the closure goes by that signed value.
                            EXPECT_LT(geometry.closure, 0.0);
                        }
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------- vertical beam

TEST_F(PathSteering, InTheFlareTheVerticalBeamDescendsGently)
{
    // Below the flare height of 50 ft the path angle shrinks with the square of the height: at 45
    // ft it is 3 x 0.9² = 2.43 degrees, or 4.66 ft/s at 110. At 25 and 10 ft it would fall under 1
    // degree and is held there: 110 x sin 1 = 1.92. At 40 ft/s that floor gives 0.698, which is
    // raised to 1.0; at 20 it gives 0.349, which is only doubled.
    struct Case {
        double height, speed, target;
    } cases[] = {
        {25, 110, -1.9197647081011904},
        {10, 110, -1.9197647081011904},
        {45, 110, -4.663866620114262},
        {25, 40, -1.0},
        {25, 20, -0.698096257491342},
    };
    for (const Case& c : cases) {
        CAVerticalBeamSteering loop;
        bind(loop);
        loop.SetFlareHeight(50.0);
        airplane.Speed(c.speed);
        airplane.Place(pointAt(-6076.0, 0.0, c.height));
        loop.SetTargetAndUpdate(inbound(SPosition(), 0.0, 3 * kDeg));
        EXPECT_NEAR(loop.GetInner().GetTarget(), c.target, 1e-9) << c.height << " ft at " << c.speed;
    }
}

TEST_F(PathSteering, AboveTheFlareTheVerticalBeamFollowsThePath)
{
    // At 300 ft the airplane is 18.38 ft below the path, which sinks at 110 x sin 3 = 5.757 ft/s.
    // The target is -5.757 + 0.1 x 18.38 - 0.2 x 5.757 = -5.070. At 200 ft the error counts as 100
    // ft at most: -5.757 + 10 - 1.151 = 3.092. At 500 ft the descent stops at twice the path's
    // rate, -11.514. NAN marks rows whose error is not checked.
    struct Case {
        double altitude, error, rate, target;
    } cases[] = {
        {300, 18.380644131755986, -5.756955186723834, -5.070281810893002},
        {200, NAN, NAN, 3.0916537759313982},
        {500, NAN, NAN, -11.513910373447668},
    };
    for (const Case& c : cases) {
        CAVerticalBeamSteering loop;
        bind(loop);
        loop.SetGains(0.1, 0.0, 0.2);
        loop.SetFlareHeight(50.0);
        airplane.Speed(110.0);
        airplane.Place(pointAt(-6076.0, 0.0, c.altitude));
        loop.SetTargetAndUpdate(inbound(SPosition(), 0.0, 3 * kDeg));
        if (!std::isnan(c.error)) {
            EXPECT_NEAR(loop.GetAltitudeError(), c.error, 1e-6);
            EXPECT_NEAR(loop.GetAltitudeErrorRate(), c.rate, 1e-6);
        }
        EXPECT_NEAR(loop.GetInner().GetTarget(), c.target, 1e-6) << c.altitude;
    }
}

TEST_F(PathSteering, WithoutAFlareHeightTheVerticalBeamStaysFinite)
{
    CAVerticalBeamSteering loop;
    bind(loop);
    loop.SetGains(0.1, 0.0, 0.2);
    airplane.Speed(110.0);
    // With the flare height left at 0, 5 ft below the ground is under it. The flare scales the
    // path by height over flare height, a ratio that has no finite value here, so both the target
    // and the elevator output are checked.
    airplane.Place(pointAt(-6076.0, 0.0, -5.0));
    loop.SetTargetAndUpdate(inbound(SPosition(), 0.0, 3 * kDeg));
    EXPECT_TRUE(std::isfinite(loop.GetInner().GetTarget()));
    EXPECT_TRUE(std::isfinite(outputs.elevator));
}

// A global because the assertion handler is a plain function and has nowhere else to keep its
// count.
int gPathChecks = 0;
void countPathCheck(const char*, const char*, int) { ++gPathChecks; }

TEST_F(PathSteering, ALevelPathIsReportedOncePerLoop)
{
    gPathChecks = 0;
    platform::AssertionHandler previous = platform::setAssertionHandler(&countPathCheck);
    CAVerticalBeamSteering loop;
    bind(loop);
    airplane.Speed(110.0);
    // A pitch of 0 is reported through the assertion handler. Ten updates of one loop may raise
    // only one report, so the loop has to remember that it has told.
    for (int i = 0; i < 10; ++i) loop.SetTargetAndUpdate(inbound(SPosition(), 0.0, 0.0));
    // Put back before the check, so later assertions no longer reach the counter.
    platform::setAssertionHandler(previous);
    EXPECT_EQ(gPathChecks, 1);
}

// ---------------------------------------------------------------- ground segment

TEST_F(PathSteering, TheGroundSegmentTracksUpToAndIncludingTheInnerWidth)
{
    // The defaults are two and three times the tightest turn. Each width still belongs to the
    // inner side: 60 ft tracks the line and 60.001 ft cuts at 45 degrees, 90 ft still cuts at 45
    // and 90.001 ft at 90. The lateral beam differs, as it changes already at the boundary itself.
    struct Case {
        bool gear;
        double inner, outer, x, heading;
    } cases[] = {
        // Without gear the tightest turn is 30 ft: 60 and 90 ft.
        {false, 0, 0, 60, 0}, {false, 0, 0, -60, 0}, {false, 0, 0, 60.001, -45}, {false, 0, 0, 90, -45},
        {false, 0, 0, 90.001, -90}, {false, 0, 0, -90.001, 90},
        {false, 20, 60, 20, 0}, {false, 20, 60, 60, -45}, {false, 20, 60, -60, 45}, {false, 20, 60, 60.001, -90},
        // With gear, standing still, the turn of 0 ft counts as 25 ft: 50
        // and 75 ft.
        {true, 0, 0, 50, 0}, {true, 0, 0, -50, 0}, {true, 0, 0, 50.001, -45}, {true, 0, 0, -50.001, 45},
        {true, 0, 0, 75, -45}, {true, 0, 0, 75.001, -90}, {true, 0, 0, -75.001, 90},
        {true, 20, 60, 20, 0}, {true, 20, 60, 60, -45}, {true, 20, 60, 60.001, -90},
    };
    for (const Case& c : cases) {
        PathAirplane plane;
        if (c.gear) plane.FitGear();
        // The boundaries in the table rest on these two radii, so the case stops here if the
        // airplane does not have them.
        ASSERT_EQ(plane.GetGroundTurnRadius(), c.gear ? 0.0 : 30.0);
        CAGroundSegmentSteering loop;
        loop.SetAirplane(&plane);
        loop.SetOutputs(&outputs);
        plane.Place(pointAt(0.0, c.x));
        CSegment segment(pointAt(-1000.0), pointAt(1000.0));
        segment.SetCaptureWidths(0.0, c.inner, c.outer);
        loop.SetTargetAndUpdate(segment);
        EXPECT_NEAR(loop.GetInner().GetTarget() / kDeg, c.heading, 0.05)
            << c.x << " with " << c.inner << (c.gear ? " and gear" : "");
    }
}

// The boundaries are those of the plain loops: -3100 ft is past twice the turn radius (3071.5),
// giving 170 + 90 = 260, or -100 degrees, and 100 ft on the ground is past 90. Only the flare
// differs: 3 x (25 / 50)² = 0.75 degrees is used as it is, for 1.44 ft/s down instead of 1.92.
TEST_F(PathSteering, TheEzTwinsSteerTheEzInnerLoops)
{
    airplane.Speed(168.9);
    CAEzLateralBeamSteering lateral;
    bind(lateral);
    lateral.SetSegment(inbound(SPosition(), 170 * kDeg));
    EXPECT_NEAR(lateral.InterceptHeading(100, 0.01) / kDeg, 170.572958, 1e-6);
    EXPECT_NEAR(lateral.InterceptHeading(-3100, 0.01) / kDeg, -100, 1e-6);
    CAEzGroundSegmentSteering ground;
    bind(ground);
    airplane.Place(pointAt(0.0, 100.0));
    ground.SetTargetAndUpdate(CSegment(pointAt(-1000.0), pointAt(1000.0)));
    EXPECT_NEAR(ground.GetInner().GetTarget() / kDeg, -90, 0.05);
    CAEzVerticalBeamSteering vertical;
    bind(vertical);
    vertical.SetFlareHeight(50.0);
    airplane.Speed(110.0);
    airplane.Place(pointAt(-6076.0, 0.0, 25.0));
    vertical.SetTargetAndUpdate(inbound(SPosition(), 0.0, 3 * kDeg));
    // No 1 degree floor in the Ez flare: the path is 0.75 degrees there.
    EXPECT_NEAR(vertical.GetInner().GetTarget(), -110.0 * std::sin(0.75 * kDeg), 1e-9);
}

// The masks are sums of bits: 3 is 1 + 2 for the lateral loops, and 260 is 256 + 4. The Ez
// vertical loop has the 4 alone, without the plain loop's 256.
TEST_F(PathSteering, TheMasksAreTheChannelsTheyDrive)
{
    EXPECT_EQ(CALateralBeamSteering().GetChannels(), 3);
    EXPECT_EQ(CAEzLateralBeamSteering().GetChannels(), 3);
    EXPECT_EQ(CAVerticalBeamSteering().GetChannels(), 260);
    EXPECT_EQ(CAEzVerticalBeamSteering().GetChannels(), 4);
    EXPECT_EQ(CAGroundSegmentSteering().GetChannels(), 1);
    EXPECT_EQ(CAEzGroundSegmentSteering().GetChannels(), 1);
}

TEST_F(PathSteering, TheFlareHeightAndInnerLoopsRoundTrip)
{
    CAVerticalBeamSteering loop;
    loop.SetFlareHeight(42.5);
    loop.GetInner().SetGains(0.5, 0.0, 0.0);
    CMemoryStream out(1 << 16, STag('sveh'), true, kTextStream);
    loop.WriteObject(out);
    // Cut at the stream's position, because the buffer is 65536 bytes large and only its first
    // part has been written.
    std::string text(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    EXPECT_NE(text.find("<vrtr> -- Vertical Rate --"), std::string::npos);
    EXPECT_NE(text.find("<flar> -- Flare Height (ft) --"), std::string::npos);
    CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    CAVerticalBeamSteering back;
    back.ReadObject(in, true);
    EXPECT_EQ(back.GetFlareHeight(), 42.5);
    EXPECT_EQ(back.GetInner().GetProportionalGain(), 0.5);
    // A new loop starts at 0, so the 42.5 above can only have come from the stream.
    EXPECT_EQ(CAVerticalBeamSteering().GetFlareHeight(), 0.0);
}

} // namespace path_steering_test
