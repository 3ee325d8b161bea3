// The AI airplane control's services: runway choice by wind and distance,
// the runway and glide-slope segments, the alignment and turn tests, the
// headings and the kinematic outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/body/object_weather_base.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/navigation/segment.h"
#include "sim/sample_airport.h"
#include "systems/controls/aero_control.h"
#include "support/temp_folder.h"

namespace {

// Angles cross the control's interface in radians, so the tests multiply by this to go in and
// divide by it to read degrees back.
constexpr double kControlTestDeg = 3.1415926535898 / 180.0;

// An airplane whose speed, height above the ground and wind the test sets.
class ControlledAirplane : public CAirplane {
public:
    ControlledAirplane() { SetTimeStep(1.0 / 30); }
    // Sets the scalar airspeed and the forward body velocity together, so that code reading either
    // one sees the same speed.
    void SetSpeed(double feetPerSecond)
    {
        mAirspeed = feetPerSecond;
        mBodyVelocity.z = feetPerSecond;
    }
    using CAirplane::SetDynamicPressureRatio;
    // The longest side of the own box, 1/256 ft.
    void SetSize(int32_t extent)
    {
        // The two halves are taken so that they add up to the whole extent even when it is odd: 5
        // gives -2 and 3. 10240 gives -5120 and 5120, a box of 40 ft.
        mOwnBoxMin[2] = -extent / 2;
        mOwnBoxMax[2] = extent - extent / 2;
    }
    // Moves the ground under the airplane and leaves the position alone. Height plus ground height
    // is the airplane's own level, and taking the wanted height off it gives the new ground: at
    // level 197 a height of 50 puts the ground at 147. The result holds for the present position
    // only, so set the position first.
    void SetHeight(double feet) { groundHeight = GetHeightAboveGround() + groundHeight - feet; }
    // Knots, blowing from the direction.
    void SetWindFrom(double knots, double fromDegrees)
    {
        // Weather is created on the first call and reused afterwards, so a later call only
        // replaces the wind.
        if (!weatherData) weatherData = new CStandardDayWeather(GetPosition());
        // The vector points to where the wind comes from, x east and z north. 6 knots from 170
        // degrees gives about 1.04 east and -5.91 north.
        static_cast<CStandardDayWeather*>(weatherData)
            ->SetWind(SVector(knots * std::sin(fromDegrees * kControlTestDeg), 0.0,
                knots * std::cos(fromDegrees * kControlTestDeg)));
    }
};

// Joins a control to an airplane the tests can steer by hand, at the sample field, with no runway
// end chosen when a test begins. Tests that need a runway choose it themselves.
class AirplaneControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The goal and loop installers run before anything is created by tag, since the loops just
        // below are asked for by their tags.
        installAIGoals();
        installAutopilotLoops();
        for (uint32_t loop : {'ayaw', 'ahdg', 'apit', 'aalt', 'zyaw', 'zhdg', 'zpit', 'zalt'})
            control.GetAutopilotManager().CreateAutopilot(loop);
        airport = makeSampleAirport();
        control.SetAirplane(&airplane);
        control.SetAirport(*airport);
        control.ResetManagers();
        ASSERT_TRUE(control.ChooseRunwayEnd("36"));
        // Kept as a copy, because the choice is cleared on the next line and some tests replace
        // the airport altogether.
        threshold36 = control.GetRunwayEnd()->position;
        control.ClearRunwayChoice();
        // 1500 ft east of threshold 36 and 500 ft south of it.
        Place(threshold36.OffsetBy(SVector(1500.0, 0.0, -500.0)), 0.0);
    }
    void Place(const SPosition& at, double height)
    {
        // Position before height: SetHeight works out the ground from where the airplane is at
        // that moment.
        airplane.SetPosition(at);
        airplane.SetHeight(height);
    }
    std::string ChosenEnd() const
    {
        // With no end chosen the text "(none)" is returned, so a failed comparison prints
        // something readable instead of going through a null pointer.
        return control.GetRunwayEnd() ? control.GetRunwayEnd()->identifier.getText() : "(none)";
    }

    std::unique_ptr<CAirport> airport;
    ControlledAirplane airplane;
    // Declared after the airplane, and so destroyed before it: the control is given the airplane's
    // address and must not outlive it.
    CAirplaneControl control;
    SPosition threshold36;
};

} // namespace

TEST_F(AirplaneControlTest, TheSampleFieldAsTheControlSeesIt)
{
    EXPECT_STREQ(control.GetAirport().mFAAIdentifier.getText(), "SMP");
    EXPECT_STREQ(control.GetAirport().mICAOIdentifier.getText(), "KSMP");
    ASSERT_TRUE(control.ChooseRunwayEnd("18"));
    // Choosing an end yields the runway's own end object, not a copy, which is why changes made
    // through GetRunway() in other tests reach the choice.
    EXPECT_EQ(control.GetRunwayEnd(), &control.GetRunway()->GetReciprocalEnd());
    EXPECT_NEAR(control.GetRunwayEnd()->position.PolarVectorTo(threshold36).range, 4000.0, 0.05);
    EXPECT_NEAR(control.GetRunway()->length, 4000.0, 1e-9);
    EXPECT_NEAR(control.GetRunway()->width, 150.0, 1e-9);
    // An identifier the field does not have is refused through the return value.
    EXPECT_FALSE(control.ChooseRunwayEnd("09"));
}

// Runs the wind rule from one spot. Threshold 36 is about 1,581 ft away and threshold 18 about
// 4,743 ft, so an answer of 18 can only come from the wind. With 6 knots from 170 degrees, end 18
// is 10 degrees off the wind and end 36 is 170 degrees off.
TEST_F(AirplaneControlTest, RunwayEndByWindAndDistance)
{
    struct Case {
        double knots;
        double from;
        double height;
        const char* end;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, "36"},     // calm: the nearest
        {4.0, 180.0, 0.0, "36"},   // under 5 knots the wind does not count
        {6.0, 170.0, 0.0, "18"},   // into the wind, though it is the far end
        {6.0, 350.0, 0.0, "36"},
        {6.0, 170.0, 50.0, "18"},
        {4.0, 180.0, 500.0, "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.knots) + " kt from " + std::to_string(c.from));
        // The position stays as it was; only the ground is moved to give the case its height.
        Place(airplane.GetPosition(), c.height);
        airplane.SetWindFrom(c.knots, c.from);
        control.ChooseRunwayEndByWindRule();
        EXPECT_EQ(ChosenEnd(), c.end);
    }
    // Two ends as far from the wind keep the first.
    control.ChooseRunwayEnd("36");
    // Headings of 90 and 270 are both 90 degrees from a wind out of 0, which makes the tie.
    control.GetRunway()->GetBaseEnd().trueHeading = 90.0;
    control.GetRunway()->GetReciprocalEnd().trueHeading = 270.0;
    airplane.SetWindFrom(6.0, 0.0);
    control.ChooseRunwayEndIntoWind();
    EXPECT_EQ(ChosenEnd(), "36");
}

TEST_F(AirplaneControlTest, BearingToTheNearestEnd)
{
    // The threshold lies 1500 ft west and 500 ft north of the airplane: atan(1500 / 500) is 71.565
    // degrees west of north, or about 288.435.
    EXPECT_NEAR(control.BearingToNearestRunwayEnd(), 288.436, 0.001);
    control.ChooseRunwayEndByBearing();
    EXPECT_EQ(ChosenEnd(), "36");
    EXPECT_NEAR(airplane.GetPosition().PolarVectorTo(threshold36).range, 1581.15, 0.05);
    control.ChooseNearestRunwayEnd();
    EXPECT_EQ(ChosenEnd(), "36");
    // Putting in an empty airport also drops the runway end chosen before.
    control.SetAirport(CAirport());
    EXPECT_EQ(control.GetRunwayEnd(), nullptr);
    // With no runway end to aim at, the answer is -1 radian turned into degrees, -180 / pi. It is
    // negative, unlike the bearing of 288.436 above, so callers can tell the two apart.
    EXPECT_NEAR(control.BearingToNearestRunwayEnd(), -57.295779513082, 1e-9);
}

TEST_F(AirplaneControlTest, RunwayAndGlideSlopeSegments)
{
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    CSegment runway;
    control.BuildRunwaySegment(runway);
    EXPECT_NEAR(runway.GetRange(), 4000.0, 0.01);

    CSegment glide;
    control.BuildGlideSlopeSegment(glide);
    const SPosition start = glide.GetEndPoint(0);
    const SPosition touchdown = control.GetRunwayEnd()->touchdownPosition;
    // 1000 ft above the touchdown point on a 3-degree path: 19,107.32 ft
    // before it, which lies 750 ft past the threshold.
    EXPECT_NEAR(start.altitude, 1197.0, 0.01);
    // The distance over the ground is 1000 / sin(3 degrees) = 19,107.32 ft. With the 1000 ft of
    // height the slant range is sqrt(19107.32² + 1000²) = 19,133.47 ft.
    EXPECT_NEAR(start.PolarVectorTo(touchdown).range, 19133.47, 0.05);
    const SPolarVector fromThreshold = threshold36.PolarVectorTo(start);
    // Range times the cosine of the pitch leaves the horizontal part: 19,107.32 less the 750 ft
    // between threshold and touchdown point.
    EXPECT_NEAR(fromThreshold.range * std::cos(fromThreshold.pitch), 18357.32, 0.1);
    // Due south may come out as 180 or -180 after wrapping; the absolute value accepts both.
    EXPECT_NEAR(std::fabs(WrapDegrees180(fromThreshold.heading / kControlTestDeg)), 180.0, 0.001);
    EXPECT_NEAR(glide.GetRange(), 19133.47, 0.05);
    // The slope is atan(1000 / 19107.32) = 2.9959 degrees, slightly under 3, because the ground
    // distance comes from the sine. The sign is not tested.
    EXPECT_NEAR(std::fabs(glide.GetPitch()) / kControlTestDeg, 2.99590, 0.0005);

    // One call adds two segments, of kinds 1 and 7 in that order. GetAt counts from 0, while the
    // current position reads 2 once both are in.
    control.AddGlideSlopeSegment();
    CSegmentManager& segments = *control.GetSegmentManager();
    ASSERT_EQ(segments.GetEntryCount(), 2);
    EXPECT_EQ(segments.GetAt(0)->GetKind(), 1);
    EXPECT_EQ(segments.GetAt(1)->GetKind(), 7);
    EXPECT_EQ(segments.GetCurrentPosition(), 2);
    VRKStr name;
    control.GetSegmentName(*segments.GetAt(1), name);
    EXPECT_STREQ(name.getText(), "Final Leg");
}

// Checks each limit just inside and just outside. The sideways limit is half the runway width, 75
// ft for 150 and 15 ft for 30, but a 10 ft runway still allows 10 ft rather than 5. The last four
// rows hold the airplane on the centreline and put either heading or track 40 degrees off, to show
// which of them decides at that height.
TEST_F(AirplaneControlTest, AlignmentWithTheRunway)
{
    struct Case {
        float width;
        double east;      // ft from the centreline
        double height;    // ft above the ground
        double heading;   // degrees
        double track;     // degrees
        bool aligned;
    };
    const Case cases[] = {
        {150.0f, 74.9, 0.0, 0.0, 0.0, true},
        {150.0f, 75.01, 0.0, 0.0, 0.0, false},
        {30.0f, 14.9, 0.0, 0.0, 0.0, true},
        {30.0f, 15.01, 0.0, 0.0, 0.0, false},
        {10.0f, 9.9, 0.0, 0.0, 0.0, true},
        {10.0f, 10.01, 0.0, 0.0, 0.0, false},
        // Below 10 ft the heading counts, from 10 ft the track.
        {150.0f, 0.0, 9.9, 0.0, 40.0, true},
        {150.0f, 0.0, 10.0, 0.0, 40.0, false},
        {150.0f, 0.0, 9.9, 40.0, 0.0, false},
        {150.0f, 0.0, 10.0, 40.0, 0.0, true},
    };
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    // The sideways distance is measured from the current segment, so the runway's segment has to
    // be there before the loop.
    control.AddRunwaySegment();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.east) + " " + std::to_string(c.height));
        // Changed after the segment was built, so the width has to be read from the runway at the
        // time of the test.
        control.GetRunway()->width = c.width;
        Place(threshold36.OffsetBy(SVector(c.east, 0.0, 1000.0)), c.height);
        airplane.SetAngles(SVector(0.0, c.heading * kControlTestDeg, 0.0));
        // A velocity of 100 ft/s along the track, independent of the heading set above: a track of
        // 40 degrees gives 64.3 east and 76.6 north.
        airplane.SetInertialAirVelocity(
            SVector(std::sin(c.track * kControlTestDeg) * 100.0, 0.0, std::cos(c.track * kControlTestDeg) * 100.0));
        EXPECT_EQ(control.IsAlignedWithRunway(), c.aligned)
            << control.GetSegmentManager()->GetCurrent()->GetCrossTrackDistance(airplane.GetPosition()) << " "
            << airplane.GetHeightAboveGround();
    }
}

TEST_F(AirplaneControlTest, TurnAnticipation)
{
    struct Case {
        double speed;
        double change;  // degrees
        double distance;
    };
    const Case cases[] = {
        {135.12, 90.0, 1117.987}, {135.12, 120.0, 1117.987}, {135.12, -90.0, 1117.987},
        {135.12, 30.0, 398.478}, {135.12, 5.0, 178.033}, {135.12, 4.0, 0.0}, {202.68, 90.0, 2414.131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.change));
        airplane.SetSpeed(c.speed);
        EXPECT_NEAR(control.TurnAnticipationDistance(c.change * kControlTestDeg, 30.0 * kControlTestDeg), c.distance,
            0.001);
    }
}

TEST_F(AirplaneControlTest, MagneticHeadings)
{
    airplane.SetAngles(SVector(0.0, 0.5, 0.0));
    airplane.SetMagneticVariation(12.6903);
    // 0.5 rad is 28.6479 degrees; taking off the variation of 12.6903 leaves 15.9576. The result
    // is in degrees.
    EXPECT_NEAR(control.GetMagneticHeading(), 15.9576, 0.0001);
    airplane.SetMagneticVariation(15.0);
    // Degrees go in and radians come out: 350 + 15 = 365 wraps to 5 degrees, 0.0872665 rad.
    EXPECT_NEAR(control.MagneticToTrue(350.0), 0.0872665, 1e-6);
}

TEST_F(AirplaneControlTest, RaisingAKinematicAirplaneAndTheStreamHolds)
{
    airplane.SetSimpleSimulation();
    const double altitude = airplane.GetPosition().altitude;
    airplane.SetHeight(60.0);
    // From 60 ft up to 100 ft the airplane itself climbs 40 ft over unmoved ground. Already
    // higher, at 120 ft, it is left alone and the call returns false.
    EXPECT_TRUE(control.RaiseToHeight(airplane, 100.0));
    EXPECT_NEAR(airplane.GetPosition().altitude - altitude, 40.0, 1e-9);
    airplane.SetHeight(120.0);
    EXPECT_FALSE(control.RaiseToHeight(airplane, 100.0));

    // A text block holding an altitude and a speed to hold; reading it must pass the altitude on
    // to the autopilot manager as its target.
    std::string text = "<bgno>\n<altH>\n3000\n<spdH>\n150\n<endo>\n";
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
    control.ReadObject(stream, true);
    EXPECT_EQ(control.GetAutopilotManager().GetAltitudeTarget(), 3000.0);
}

TEST_F(AirplaneControlTest, CourseSelectorsAreKeptPerRadio)
{
    // No gauge answers: each radio's course is kept on the airplane, nav 2's
    // never in nav 1.
    control.SetOBS('nav2', 271.6);
    // Courses are kept as whole degrees: 271.6 becomes 272 and 89.4 becomes 89.
    EXPECT_EQ(control.GetOBS('nav2'), 272.0);
    EXPECT_EQ(control.GetOBS('nav1'), 0.0);
    control.SetOBS('nav1', 89.4);
    EXPECT_EQ(control.GetOBS('nav1'), 89.0);
    EXPECT_EQ(control.GetOBS('nav2'), 272.0);
    // Without a radio nothing tunes and there is no station to range.
    EXPECT_FALSE(control.TuneRadio('nav1', 113.9));
    // Both start at 1 so that the zeros below prove the call wrote them.
    double range = 1.0;
    double bearing = 1.0;
    control.GetNavaidRangeBearing(range, bearing);
    EXPECT_EQ(range, 0.0);
    EXPECT_EQ(bearing, 0.0);
}

TEST_F(AirplaneControlTest, AirportsLoadFromTheTablesByTheirIdentifiers)
{
    // The folder is made before the change of current folder and so outlives it: the old current
    // folder is back before the temporary one goes.
    test_support::TempFolder folder;
    std::ifstream model(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
    folder.write("DATA/MAGVAR.DAT", std::string((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>()));
    test_support::CurrentFolder current(folder.path());
    // Runs after the change of current folder, as the tables must end up where LoadAirport will
    // look for them.
    writeSampleAirport();
    struct Case {
        const char* id;
        bool loads;
    };
    // Either identifier matches in upper or lower case, but only as a whole: a shortened "SM" and
    // a longer "SMPX" both fail.
    const Case cases[] = {{"SMP", true}, {"smp", true}, {"KSMP", true}, {"ksmp", true}, {"SM", false}, {"SMPX", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new control for each identifier, so an airport loaded by one case cannot make the next
        // one pass.
        CAirplaneControl fresh;
        fresh.SetAirplane(&airplane);
        EXPECT_EQ(fresh.LoadAirport(c.id), c.loads);
        if (!c.loads) continue;
        EXPECT_STREQ(fresh.GetAirport().mFAAIdentifier.getText(), "SMP");
        EXPECT_EQ(fresh.GetAirport().GetRunwayCount(), 1);
        EXPECT_EQ(fresh.GetRunwayEnd(), nullptr);
    }
    // Loading another airport clears the runway chosen in the last one.
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    control.SetAirport(CAirport());
    ASSERT_TRUE(control.LoadAirport("SMP"));
    EXPECT_EQ(control.GetRunwayEnd(), nullptr);
}

TEST_F(AirplaneControlTest, KinematicOutputsMoveAndTurnTheAirplane)
{
    airplane.SetSimpleSimulation();
    airplane.SetAngles(SVector(0.0, 1.0, 0.0));
    airplane.SetSpeed(100.0);
    SAutopilotOutputs out;
    // Both outputs are increments. The velocity is added to the body velocity and the attitude to
    // the angles, so a heading of 1.0 rad becomes 1.05.
    out.ezVelocity = SVector(0.0, 0.0, 2.0);
    out.ezAttitude = SVector(0.0, 0.05, 0.0);
    const double forward = airplane.GetBodyAirVelocity().z;
    control.ApplyKinematicOutputs(out);
    EXPECT_NEAR(airplane.GetBodyAirVelocity().z - forward, 2.0, 1e-9);
    EXPECT_NEAR(airplane.GetAngles().y, 1.05, 1e-12);
    struct Case {
        double yaw;
        int32_t indication;
    };
    const Case cases[] = {{0.2, 1}, {0.1, 0}, {-0.5, 0}, {-1.5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        // Starts from empty outputs, so the velocity and attitude applied above are not applied
        // again and only the case's yaw acts.
        out = SAutopilotOutputs();
        out.ezAttitude.y = c.yaw;
        control.ApplyKinematicOutputs(out);
        EXPECT_EQ(airplane.GetTurnIndication(), c.indication);
    }
}

TEST_F(AirplaneControlTest, RadialSegmentsAreAddedOnce)
{
    CNavaid vor;
    vor.SetPosition(threshold36);
    vor.SetRange(10.0f);
    // The station's variation turns its radials, not the airplane's.
    vor.SetMagneticVariation(10.0f);
    airplane.SetMagneticVariation(3.0);
    // Radial 80 with the station's variation of 10 gives a true course of 90; the airplane's 3
    // would have given 83. The range of 10 nautical miles makes the leg 10 × 6076 = 60,760 ft,
    // starting at the station.
    EXPECT_TRUE(control.BuildRadialSegment(vor, 80.0, 3, false));
    const CSegment* leg = control.GetSegmentManager()->GetCurrent();
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->GetKind(), 3);
    EXPECT_NEAR(leg->GetRange(), 60760.0, 1.0);
    EXPECT_NEAR(WrapDegrees360(leg->GetHeading() / kControlTestDeg), 90.0, 0.05);
    EXPECT_NEAR(leg->GetEndPoint(0).PolarVectorTo(threshold36).range, 0.0, 0.01);
    // The same leg again adds nothing; another one is added.
    EXPECT_FALSE(control.BuildRadialSegment(vor, 80.0, 3, false));
    // Only the last argument differs from the refused call, and that is enough to count as another
    // leg.
    EXPECT_TRUE(control.BuildRadialSegment(vor, 80.0, 3, true));
    EXPECT_EQ(control.GetSegmentManager()->GetEntryCount(), 2);
}

TEST_F(AirplaneControlTest, ResetsAtTheNearestAirport)
{
    // Without navigation lists there is no airport: the controls go back.
    gNavDataManager = nullptr;
    airplane.SetAIPilot(1);
    control.ResetForTakeoff();
    EXPECT_EQ(airplane.GetAIPilot(), 0);
    EXPECT_TRUE(control.HasNoGoals());

    CNavDataManager lists;
    // The list takes over the airport, hence the release from its unique_ptr.
    lists.GetAirports().add(makeSampleAirport().release());
    gNavDataManager = &lists;
    control.ResetForTakeoff();
    // Each reset leaves exactly one goal, replacing what the reset before it had set. Links are
    // counted from 1.
    ASSERT_EQ(control.GetGoalManager()->GetEntryCount(), 1);
    EXPECT_STREQ(control.GetGoalManager()->GetLink(1)->goal->GetLabel(), "Takeoff SMP ");

    control.ResetAndLand();
    ASSERT_EQ(control.GetGoalManager()->GetEntryCount(), 1);
    EXPECT_EQ(control.GetGoalManager()->GetLink(1)->goal->GetType(), STag('land'));

    // 5 nm south of the field: onto the final of 36.
    Place(threshold36.OffsetBy(SVector(0.0, 0.0, -5.0 * 6076.0)), 0.0);
    // Moves the airplane from about 30,380 ft out to the start of the final, lined up with the
    // runway and at approach speed, and gives it an approach goal with the same speed and
    // altitude.
    control.ResetOnFinal();
    ASSERT_NE(control.GetRunwayEnd(), nullptr);
    EXPECT_STREQ(control.GetRunwayEnd()->identifier.getText(), "36");
    const SPolarVector fromThreshold = threshold36.PolarVectorTo(airplane.GetPosition());
    // Here the distance is 1000 / tan(3 degrees) = 19,081.14 ft and counts from the threshold,
    // unlike the glide-slope segment, which uses the sine and counts from the touchdown point.
    EXPECT_NEAR(fromThreshold.range * std::cos(fromThreshold.pitch), 19081.14, 0.05);
    EXPECT_NEAR(airplane.GetPosition().altitude, 1197.0, 0.01);
    EXPECT_NEAR(airplane.GetAngles().y / kControlTestDeg, control.GetRunwayEnd()->trueHeading, 1e-9);
    EXPECT_NEAR(airplane.GetBodyAirVelocity().z, airplane.GetApproachSpeed(), 1e-9);
    ASSERT_EQ(control.GetGoalManager()->GetEntryCount(), 1);
    const CGoal& approach = *control.GetGoalManager()->GetLink(1)->goal;
    EXPECT_EQ(approach.GetType(), STag('apro'));
    EXPECT_EQ(approach.mode, 0);
    EXPECT_NEAR(approach.speed, airplane.GetApproachSpeed(), 1e-9);
    EXPECT_NEAR(approach.altitude, 1197.0, 0.01);
    // The lists are local to this test, so the global pointer must be cleared before they go out
    // of scope.
    gNavDataManager = nullptr;
}

TEST_F(AirplaneControlTest, TaxiLeadAndTurnPoints)
{
    airplane.SetSize(10240); // 40 ft
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    CSegment taxi;
    control.SetTaxiLeadDistance(taxi);
    EXPECT_NEAR(taxi.GetLeadDistance(), 115.0, 1e-9);

    // A leg north along the runway whose next leg turns 90 degrees: the
    // turn starts the anticipation distance before its end.
    control.AddRunwaySegment();
    CSegment* leg = control.GetSegmentManager()->GetCurrent();
    ASSERT_NE(leg, nullptr);
    // Stands in for the next leg: the turn test needs only the change of course kept on the
    // current one.
    leg->SetRelativeCourse(90.0 * kControlTestDeg);
    airplane.SetSpeed(135.12);
    airplane.SetAngles(SVector(0.0, 0.0, 0.0));
    struct Case {
        double beforeEnd; // ft south of the far end
        bool reached;
    };
    // At 135.12 ft/s a 90-degree turn needs 1117.987 ft, so 1200 ft before the end is still too
    // early and 1000 ft is past the turn point.
    const Case cases[] = {{3000.0, false}, {1200.0, false}, {1000.0, true}};
    const SPosition farEnd = leg->GetEndPoint(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beforeEnd);
        Place(farEnd.OffsetBy(SVector(0.0, 0.0, -c.beforeEnd)), 0.0);
        EXPECT_EQ(control.IsTurnPointReached(), c.reached);
        // Read after the call above, since the lead distance depends on the airplane's speed,
        // which was set after the leg was added.
        EXPECT_NEAR(leg->GetLeadDistance(), 1117.987, 0.001);
    }
}

// Only roll and pitch are held. Their outputs must reach the matching controls, while the rudder,
// channel 1, gets none.
TEST_F(AirplaneControlTest, FlightModelOutputsGoToTheEngagedChannelsOnly)
{
    CElevatorControl elevator;
    CAileronControl aileron;
    CRudderControl rudder;
    airplane.Associate(&elevator);
    airplane.Associate(&aileron);
    airplane.Associate(&rudder);
    airplane.SetFullSimulation();
    airplane.SetSpeed(150.0);
    airplane.SetDynamicPressureRatio(1.0);
    // Attitude well away from the zero bank and pitch held below, so that both loops have an error
    // to work on.
    airplane.SetAngles(SVector(0.1, 0.0, 0.2));
    // A leftover input: the zero expected at the end shows that a channel that is not engaged is
    // cleared, not merely skipped.
    rudder.SetAutopilotInput(0.7);
    CAirplaneAutopilotManager& autopilot = control.GetAutopilotManager();
    autopilot.Find('ayaw')->SetGains(1.0, 0.0, 0.0);
    autopilot.Find('apit')->SetGains(1.0, 0.0, 0.0);
    autopilot.HoldBank(0.0);   // ailerons (2)
    autopilot.HoldPitch(0.0);  // elevator (4)
    ASSERT_TRUE(autopilot.IsAnyEngaged(2));
    ASSERT_TRUE(autopilot.IsAnyEngaged(4));
    ASSERT_FALSE(autopilot.IsAnyEngaged(1));
    control.ApplyOutputs();
    EXPECT_EQ(aileron.GetAutopilotInput(), autopilot.GetOutputs().ailerons);
    EXPECT_EQ(elevator.GetAutopilotInput(), autopilot.GetOutputs().elevator);
    // Without these two checks the equalities above would also pass if both sides were zero.
    EXPECT_NE(aileron.GetAutopilotInput(), 0.0);
    EXPECT_NE(elevator.GetAutopilotInput(), 0.0);
    EXPECT_EQ(rudder.GetAutopilotInput(), 0.0);
    EXPECT_EQ(autopilot.GetEzMode(), 0);
}
