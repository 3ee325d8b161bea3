// The AI control's steps on the ground and at departure: the taxi speeds
// along a segment and to a point, taxiing a route, the taxi to the runway,
// the engine monitor and start, and the takeoff's runway, countdown and
// climb-out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ai_world_fixture.h"
#include "atc/ai_goals/ai_goals_install.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/ez_loops.h"
#include "atc/control/airplane_control.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/segment.h"
#include "sim/sample_airport.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// Radians in one degree. The case tables give angles in degrees, while segment courses and the
// heading targets of the loops are in radians.
constexpr double kGroundTestDeg = 3.1415926535898 / 180.0;
// Feet per arc-second on the segments' flat plane.
constexpr double kGroundTestFlatFoot = 364560.0 / 3600.0;

// Expression texts of the failed assertions, in order. It stands outside the fixture because the
// handler is a plain function with no object to write to; SetUp empties it so that no test counts
// another's failures.
std::vector<std::string> gGroundChecks;
// Stores the text and returns, so a test can drive a goal into a failed assertion and then look at
// the state it leaves behind.
void recordGroundCheck(const char* expression, const char*, int) { gGroundChecks.push_back(expression); }

// An engine whose run state is a plain field: a test makes it run by writing kEngineRunning there,
// without any start sequence.
class GroundTestEngine : public CEngine {
public:
    GroundTestEngine() : CEngine(STag('gtst')) { }
    int32_t GetState() override { return state; }
    int32_t state = 1; // not running
};

// A kinematic airplane of 40 ft at 197 ft of ground, its figures those of
// a light twin's AI traffic, whose ground contact the test sets.
class GroundTestAirplane : public CAirplane {
public:
    GroundTestAirplane()
    {
        // At 0.1 s a frame, 99 frames take 9.9 s off the 10 s takeoff wait, which the countdown
        // test relies on.
        SetTimeStep(0.1);
        SetSimpleSimulation();
        // 120 knots at 1.689 ft/s each is 202.68 ft/s, the speed the climb-out test expects when
        // the goal brings no complete set of targets.
        Figure('043a', "120");
        Figure('044a', "70");
        Figure('stal', "50");
        Figure('045a', "700");
        // From -5120 to 5120 is 10240 units for the 40 ft length, so 256 units to the foot. The 40
        // ft enter several expected values, such as the 140 ft at which a taxi to a point ends.
        mOwnBoxMin[2] = -5120;
        mOwnBoxMax[2] = 5120;
        // Must agree with flatGround and with the base height in Place, or the airplane would
        // stand above or below its own ground.
        groundHeight = 197.0;
    }
    int GetGroundContactState() override { return contactState; }
    // Sets the airspeed and the forward body velocity together, so code that reads either one sees
    // the same speed.
    void SetSpeed(double feetPerSecond)
    {
        mAirspeed = feetPerSecond;
        mBodyVelocity.z = feetPerSecond;
    }
    // Takes the height in feet above the 197 ft ground and ignores the altitude in the given
    // position. The speed is left as it was, so a test that needs another one calls SetSpeed as
    // well.
    void Place(const SPosition& at, double height, double headingDegrees)
    {
        SPosition position = at;
        position.altitude = 197.0 + height;
        SetPosition(position);
        SetAngles(SVector(0.0, headingDegrees * kGroundTestDeg, 0.0));
    }
    // One engine that does not run (the caller restores the equipment hook).
    GroundTestEngine* AddEngine()
    {
        // The engine manager comes into being through the vehicle's equipment hook, so the hook
        // has to be set before ReadTag('engm') below asks for it. The hook is global; TearDown
        // puts the saved entry back.
        gVehicleEquipmentHooks.engine.create = [](CVehicle& owner, STag) -> CEquipment* {
            return new CEngineManager(&owner);
        };
        gVehicleEquipmentHooks.engine.holdsNothing = nullptr;
        // An empty block: the manager is read without engines of its own, and the one added below
        // is then the only engine the monitor can see.
        std::string text = "<bgno>\n<endo>\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        ReadTag('engm', stream);
        CEngineManager* manager = engineManagerOf(*this);
        if (!manager) return nullptr;
        auto* engine = new GroundTestEngine;
        manager->AddEngine(engine);
        return engine;
    }

    // The tests use 2 for standing on the ground and 0 for being in the air.
    int contactState = 2;

private:
    // Passes a value through the airplane's own tag reader as one line of text, so it is parsed
    // and stored the way the reader does it and not written straight to a member.
    void Figure(uint32_t tag, const char* value)
    {
        std::string text = std::string(value) + "\n";
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        ReadTag(STag(tag), stream);
    }
};

// A control whose sub-goal steps can be stood in for: each records its goal
// and finishes it at once.
class GroundTestControl : public CAirplaneControl {
public:
    // A copy of the taxi goal and of the segment current while it ran. Copies are needed because
    // the route and the taxi to the runway remove their segments by the time RunGoals returns.
    // With no segment the kind is -1 and the other segment values are 0.
    struct STaxi {
        int32_t kind;
        double speed;
        int32_t segmentKind;
        double relativeCourse;
        double lead;
        double heading;
    };
    void PerformTaxi(CAGoalTaxi& goal) override
    {
        if (!fakeTaxi) return CAirplaneControl::PerformTaxi(goal);
        const CSegment* segment = GetSegmentManager()->GetCurrent();
        taxis.push_back({goal.taxiKind, goal.speed, segment ? segment->GetKind() : -1,
            segment ? segment->GetRelativeCourse() : 0.0, segment ? segment->GetLeadDistance() : 0.0,
            segment ? segment->GetHeading() : 0.0});
        GetGoalManager()->GoalDone();
    }
    // Stood in for in each test, with no switch: the jump is recorded and the airplane stays where
    // it was placed.
    void PerformTeleport(CAGoalTeleport& goal) override
    {
        teleports.push_back(goal);
        GetGoalManager()->GoalDone();
    }
    void PerformStartEngines(CAGoalStartEngines& goal) override
    {
        if (!fakeStart) return CAirplaneControl::PerformStartEngines(goal);
        ++starts;
        GetGoalManager()->GoalDone();
    }
    void PerformTaxiToTakeoff(CAGoalTaxiToTakeoff& goal) override
    {
        if (!fakeTaxiToTakeoff) return CAirplaneControl::PerformTaxiToTakeoff(goal);
        ++taxisToTakeoff;
        GetGoalManager()->GoalDone();
    }
    // Counts and then runs the real step. The engine monitor test uses the count as proof that
    // goals behind the monitor still get their turn.
    void PerformFuel(CGoal& goal) override
    {
        ++fuelChecks;
        CAirplaneControl::PerformFuel(goal);
    }
    // Sees goals before the base class dispatches them, so a land-now is counted by its type
    // whatever its own step then does.
    void PerformGoal(CStreamableObject& goal) override
    {
        if (dynamic_cast<CAGoalLandNow*>(&goal)) ++landNows;
        CAirplaneControl::PerformGoal(goal);
    }

    // The real taxi runs by default, while engine starts are stood in for by default, so a test
    // has to clear fakeStart to see the start goal at work.
    bool fakeTaxi = false;
    bool fakeStart = true;
    bool fakeTaxiToTakeoff = false;
    std::vector<STaxi> taxis;
    std::vector<CAGoalTeleport> teleports;
    int starts = 0;
    int taxisToTakeoff = 0;
    int fuelChecks = 0;
    int landNows = 0;
};

// The same ground height at each position, so expected altitudes don't depend on where the
// airplane or a segment end lies.
double flatGround(const SPosition&, bool) { return 197.0; }

class AIGroundStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAIGoals();
        installAutopilotLoops();
        installEzAutopilotLoops();
        // The hooks, the assertion handler and the nav data pointer are global. Each is saved
        // before it is replaced, so that TearDown can give later tests the state they had.
        savedElevation = gWorldGlobeHooks.getElevation;
        gWorldGlobeHooks.getElevation = &flatGround;
        savedHandler = platform::setAssertionHandler(&recordGroundCheck);
        gGroundChecks.clear();
        savedEngines = gVehicleEquipmentHooks.engine;
        savedNavData = gNavDataManager;
        gNavDataManager = nullptr;
        airport = makeSampleAirport();
        // Comes after makeSampleAirport, since Bind dereferences the airport.
        Bind(control, airplane);
        // The end is chosen only to read its threshold, the origin of the positions in these
        // tests. The choice is cleared again below, so a goal under test has to find its runway
        // itself unless the test chooses one.
        ASSERT_TRUE(control.ChooseRunwayEnd("36"));
        threshold36 = control.GetRunwayEnd()->position;
        threshold36.altitude = 197.0;
        control.ClearRunwayChoice();
    }
    void TearDown() override
    {
        platform::setAssertionHandler(savedHandler);
        gWorldGlobeHooks.getElevation = savedElevation;
        gVehicleEquipmentHooks.engine = savedEngines;
        gNavDataManager = savedNavData;
    }
    // Gives a control its loops, airplane and airport. It takes both as parameters because the
    // countdown test binds a second pair beside the fixture's own.
    void Bind(GroundTestControl& c, GroundTestAirplane& a)
    {
        CAirplaneAutopilotManager& autopilot = c.GetAutopilotManager();
        // The loops are created by hand, without a loop file; the tests on AIWorld further down
        // cover the loops that world brings along.
        for (uint32_t loop : {'zyaw', 'zhdg', 'zpit', 'zvrh', 'zalt', 'zagl', 'zspd', 'zlbs', 'zvbs', 'zgds', 'zgnd'})
            autopilot.CreateAutopilot(loop);
        autopilot.SetEzMode();
        c.SetAirplane(&a);
        c.SetAirport(*airport);
        c.ResetManagers();
    }
    CGoal* Add(STag type) { return control.GetGoalManager()->AddGoal(type, 0, 0); }
    double Target(uint32_t loop) { return control.GetAutopilotManager().GetTarget(STag(loop)); }
    bool Engaged(uint32_t loop) { return control.GetAutopilotManager().IsEngaged(STag(loop)) != 0; }
    // Feet east and north of threshold 36.
    SPosition FromThreshold(double east, double north) const { return threshold36.OffsetBy(SVector(east, 0.0, north)); }
    // Returns the manager's current segment and not the local one, so a course set through the
    // pointer is the course the taxi reads, and widths the taxi sets can be checked through it.
    CSegment* AddSegment(const SPosition& from, const SPosition& to)
    {
        CSegment segment(from, to);
        control.GetSegmentManager()->AppendAndSelect(segment);
        return control.GetSegmentManager()->GetCurrent();
    }
    // Counts the failed assertions whose expression reads exactly like the text. "0" stands for a
    // check written on a literal zero, so it does not tell one such place from another.
    int Checks(const char* text) const
    {
        int count = 0;
        for (const std::string& check : gGroundChecks) count += check == text;
        return count;
    }

    std::unique_ptr<CAirport> airport;
    GroundTestAirplane airplane;
    GroundTestControl control;
    SPosition threshold36;
    double (*savedElevation)(const SPosition&, bool) = nullptr;
    platform::AssertionHandler savedHandler = nullptr;
    SEngineEntry savedEngines;
    CNavDataManager* savedNavData = nullptr;
};

} // namespace

TEST_F(AIGroundStepsTest, AJoinedSegmentSlowsDownBeforeASharpTurn)
{
    struct Case {
        double turnDegrees; // onto the next leg; 0: the last leg
        double toEnd;       // flat feet before the far end
        double speed;
    };
    // With a 30 degree turn ahead the speed falls from 30 to 20, 15 and 10 knots below 440, 240
    // and 140 ft, which is 400, 200 and 100 ft plus the airplane's 40. The first two rows sit on
    // either side of 440. A 20 degree turn slows nothing even at 60 ft, a left turn counts like a
    // right one, and a last leg is held at 10 knots from afar.
    const Case cases[] = {
        {30.0, 440.001, 50.67}, {30.0, 439.9, 33.78}, {30.0, 239.9, 25.335}, {30.0, 139.9, 16.89},
        {20.0, 300.0, 50.67}, {20.0, 60.0, 50.67}, {0.0, 1000.0, 16.89}, {-30.0, 300.0, 33.78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toEnd);
        control.ResetManagers();
        control.GetAutopilotManager().DisengageAll();
        CSegment* leg = AddSegment(FromThreshold(0.0, 0.0), FromThreshold(0.0, 4000.0));
        leg->SetRelativeCourse(c.turnDegrees * kGroundTestDeg);
        SPosition at = leg->GetEndPoint(1);
        // Latitude is in arc-seconds, about 101.27 ft each, so 440.001 ft is some 4.345 of them.
        // Moving along the meridian in the segments' own flat measure keeps the distance exact
        // enough for a row only 0.001 ft past a limit.
        at.latitude -= c.toEnd / kGroundTestFlatFoot;
        airplane.Place(at, 0.0, 0.0);
        CGoal* taxi = Add('taxi');
        // Starts the goal in the phase where the leg has already been joined; the approach to the
        // leg is left out.
        taxi->phase = 3;
        control.RunGoals();
        EXPECT_NEAR(Target('zspd'), c.speed, 1e-9);
        EXPECT_EQ(airplane.GetKinematicState(), 1);
        EXPECT_EQ(leg->GetInnerCaptureWidth(), 100.0);
        EXPECT_EQ(leg->GetOuterCaptureWidth(), 200.0);
    }
}

TEST_F(AIGroundStepsTest, OffTheLineTheTaxiIsSlow)
{
    struct Case {
        double east;           // off the line, feet
        double headingDegrees; // against the leg's north
        double speed;          // of the airplane
        double held;
    };
    // Under 50 ft aside and 10 degrees off, the full 30 knots hold. Beyond either limit the taxi
    // is slow. The 46 degree rows show the airplane's own speed kept between 5 and 10 knots: 5
    // ft/s is raised to 8.445, 12 stays 12, and 30 is cut to 16.89.
    const Case cases[] = {
        {50.5, 0.0, 30.0, 16.89}, {49.5, 9.0, 30.0, 50.67}, {0.0, 10.0, 30.0, 16.89},
        {0.0, 46.0, 5.0, 8.445},  {0.0, -46.0, 12.0, 12.0}, {0.0, 46.0, 30.0, 16.89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east + c.headingDegrees);
        control.ResetManagers();
        CSegment* leg = AddSegment(FromThreshold(0.0, 0.0), FromThreshold(0.0, 4000.0));
        // A turn must follow, because a leg with relative course 0 counts as the last one and is
        // held at 16.89 anyway, which would hide the effect tested here. With 3000 ft still to go,
        // the turn itself does not slow the airplane yet.
        leg->SetRelativeCourse(90.0 * kGroundTestDeg);
        airplane.Place(FromThreshold(c.east, 1000.0), 0.0, c.headingDegrees);
        airplane.SetSpeed(c.speed);
        Add('taxi')->phase = 3;
        control.RunGoals();
        EXPECT_NEAR(Target('zspd'), c.held, 1e-9);
    }
}

TEST_F(AIGroundStepsTest, TaxiingToAPointEndsAHundredFeetShortOfIt)
{
    struct Case {
        int32_t kind;
        double range;          // feet to the end taxied to (the airplane is 40 ft)
        double headingDegrees; // of the airplane; the end lies due north
        double speed;
        bool done;
    };
    // Kind 1 goes to the leg's near end, kind 2 to its far end. The goal is done under 140 ft,
    // that is 100 ft plus the airplane's 40, hence the rows at 140.05 and 139.95. Facing 46
    // degrees away gives 5 knots at 1000 ft as well as at the end.
    const Case cases[] = {
        {1, 1000.0, 46.0, 8.445, false}, {1, 1000.0, 0.0, 50.67, false}, {1, 400.0, 0.0, 33.78, false},
        {2, 200.0, 0.0, 25.335, false},  {1, 140.05, 0.0, 25.335, false}, {1, 139.95, 0.0, 16.89, true},
        {2, 139.95, 0.0, 16.89, true},   {2, 139.95, 46.0, 8.445, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.range));
        control.ResetManagers();
        // The near end due north of the airplane, the far end 500 ft on.
        const SPosition at = FromThreshold(300.0, 0.0);
        const SPosition target = at.OffsetBy(SVector(0.0, 0.0, c.range));
        // The leg is laid so that the end meant by the kind lies at the given range. The other end
        // is 500 ft from it, so a mix-up would show in the speed or in the steering.
        if (c.kind == 1)
            AddSegment(target, target.OffsetBy(SVector(0.0, 0.0, 500.0)));
        else
            AddSegment(target.OffsetBy(SVector(0.0, 0.0, -500.0)), target);
        airplane.Place(at, 0.0, c.headingDegrees);
        auto* taxi = dynamic_cast<CAGoalTaxi*>(Add('taxi'));
        taxi->taxiKind = c.kind;
        control.RunGoals();
        EXPECT_NEAR(Target('zspd'), c.speed, 1e-9);
        // Due north may come out just below a full turn; wrapped, it still counts as zero.
        EXPECT_NEAR(WrapRadiansPi(Target('zgnd')), 0.0, 1e-6);
        EXPECT_EQ(control.HasNoGoals(), c.done);
    }
}

TEST_F(AIGroundStepsTest, ATaxiKindWithoutAnEndReportsAndSteersNothing)
{
    AddSegment(FromThreshold(0.0, 0.0), FromThreshold(0.0, 4000.0));
    airplane.Place(FromThreshold(300.0, 0.0), 0.0, 0.0);
    // No loop has been engaged before in this test, so one found engaged afterwards could only
    // come from the taxi step. The goal still has to end, or it would report again each frame.
    for (int32_t kind : {3, -1}) {
        SCOPED_TRACE(kind);
        gGroundChecks.clear();
        dynamic_cast<CAGoalTaxi*>(Add('taxi'))->taxiKind = kind;
        control.RunGoals();
        EXPECT_TRUE(control.HasNoGoals());
        EXPECT_EQ(Checks("0"), 1);
        EXPECT_FALSE(control.GetAutopilotManager().IsAnyEngaged(-1));
    }
}

TEST_F(AIGroundStepsTest, ARouteOfSegmentsIsTaxiedOneGoalEach)
{
    control.fakeTaxi = true;
    // Chosen once for all cases: the choice outlives ResetManagers, and the last leg's lead needs
    // the runway's width.
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    // North, then north-east, then east.
    const SPosition a = FromThreshold(500.0, -1000.0);
    const SPosition b = a.OffsetBy(SVector(0.0, 0.0, 600.0));
    const SPosition c = b.OffsetBy(SVector(400.0, 0.0, 400.0));
    const SPosition d = c.OffsetBy(SVector(500.0, 0.0, 0.0));
    struct Case {
        double east, north;    // of the airplane from the route's start
        double headingDegrees;
        int32_t firstKind;
    };
    // The first leg is joined directly (kind 0) up to 45 degrees off its heading and 300 ft to its
    // side; otherwise its near end is taxied to first (kind 1). The row at 299 east and 100 south
    // is about 315 ft from the start and still joins, so the distance is measured across the leg
    // and not to its end.
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0}, {0.0, 0.0, 44.0, 0}, {0.0, 0.0, 46.0, 1}, {299.0, -100.0, 0.0, 0}, {301.0, 0.0, 0.0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.east + k.headingDegrees);
        control.ResetManagers();
        airplane.SetKinematicState(0);
        airplane.Place(a.OffsetBy(SVector(k.east, 0.0, k.north)), 0.0, k.headingDegrees);
        auto* route = dynamic_cast<CAGoalTaxiViaSegments*>(Add('txvs'));
        for (const auto& [from, to] : {std::pair {a, b}, std::pair {b, c}, std::pair {c, d}})
            route->path->Append(CSegment(from, to));
        control.taxis.clear();
        control.RunGoals();
        ASSERT_EQ(control.taxis.size(), 3u);
        EXPECT_EQ(control.taxis[0].kind, k.firstKind);
        EXPECT_EQ(control.taxis[1].kind, 0);
        EXPECT_EQ(control.taxis[2].kind, 0);
        for (const GroundTestControl::STaxi& taxi : control.taxis) {
            EXPECT_EQ(taxi.segmentKind, 3);
            EXPECT_NEAR(taxi.speed, 25.335, 1e-12);
        }
        // Turns of 45 degrees right onto the next legs; the last leg leads
        // by half the runway's width and the airplane's size.
        EXPECT_NEAR(control.taxis[0].relativeCourse / kGroundTestDeg, 45.0, 0.01);
        EXPECT_NEAR(control.taxis[1].relativeCourse / kGroundTestDeg, 45.0, 0.01);
        EXPECT_EQ(control.taxis[2].relativeCourse, 0.0);
        // 75 ft for half the runway's width plus the airplane's 40 ft.
        EXPECT_NEAR(control.taxis[2].lead, 115.0, 1e-9);
        EXPECT_TRUE(control.HasNoGoals());
        EXPECT_EQ(control.GetSegmentManager()->GetEntryCount(), 0);
        EXPECT_EQ(airplane.GetKinematicState(), 0);
    }
}

TEST_F(AIGroundStepsTest, AnEmptyRouteEndsAtOnceAndATeleportRouteJumps)
{
    control.fakeTaxi = true;
    ASSERT_TRUE(control.ChooseRunwayEnd("36"));
    // Set to 1 so that the 0 expected below shows the route resetting the state even when it has
    // no segment.
    airplane.SetKinematicState(1);
    Add('txvs');
    control.RunGoals();
    EXPECT_TRUE(control.HasNoGoals());
    EXPECT_EQ(airplane.GetKinematicState(), 0);
    EXPECT_TRUE(control.taxis.empty());

    auto* route = dynamic_cast<CAGoalTaxiViaSegments*>(Add('txvs'));
    route->teleport = 1;
    SPosition corners[4] = {FromThreshold(500.0, 0.0)};
    // Not the ground height on purpose: the jumps are expected at 197, so their altitude comes
    // from the ground and not from the route's corners.
    corners[0].altitude = 150.0;
    corners[1] = corners[0].OffsetBy(SVector(0.0, 0.0, 600.0));
    corners[2] = corners[1].OffsetBy(SVector(-600.0, 0.0, 0.0));
    corners[3] = corners[2].OffsetBy(SVector(0.0, 0.0, -600.0));
    for (int i = 0; i < 3; ++i) route->path->Append(CSegment(corners[i], corners[i + 1]));
    airplane.Place(corners[0], 0.0, 0.0);
    control.RunGoals();
    EXPECT_TRUE(control.taxis.empty());
    ASSERT_EQ(control.teleports.size(), 3u);
    const double bearings[3] = {0.0, 270.0, 180.0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CAGoalTeleport& jump = control.teleports[static_cast<size_t>(i)];
        EXPECT_NEAR(jump.targetAltitude, 197.0, 1e-9);
        EXPECT_NEAR(jump.waypoint.altitude, 197.0, 1e-9);
        EXPECT_NEAR(jump.waypoint.PolarVectorTo(corners[i + 1]).range, 0.0, 0.01);
        EXPECT_DOUBLE_EQ(jump.targetLatitude, corners[i + 1].latitude);
        // The small shift lets a north bearing just under 360 match: 359.9999 becomes 360.0009 and
        // then 0.0009, close to the expected 0.001.
        EXPECT_NEAR(std::fmod(jump.bearing + 0.001, 360.0), bearings[i] + 0.001, 0.01);
    }
    EXPECT_TRUE(control.HasNoGoals());
}

TEST_F(AIGroundStepsTest, TheTaxiToTheRunwayGoesStraightToItsThreshold)
{
    CSegmentManager planned;
    // No route is planned in this setting, so the goal falls back on the single direct leg that
    // the cases below measure.
    EXPECT_EQ(control.PlanTaxiRoute(planned), 0);
    EXPECT_EQ(planned.GetEntryCount(), 0);
    control.fakeTaxi = true;
    struct Case {
        double east, north;      // of the airplane from threshold 36
        double heading;          // of the leg, degrees
    };
    // Before the threshold straight at it; past it square to the runway.
    const Case cases[] = {{1500.0, -500.0, -71.564}, {300.0, 500.0, -90.0}, {-300.0, 500.0, 90.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east);
        control.ResetManagers();
        // Cleared for each case, since ResetManagers keeps the choice; the goal has to pick end 36
        // again by itself.
        control.ClearRunwayChoice();
        control.taxis.clear();
        airplane.Place(FromThreshold(c.east, c.north), 0.0, 270.0);
        Add('ttto');
        control.RunGoals();
        ASSERT_EQ(control.taxis.size(), 1u);
        const GroundTestControl::STaxi& taxi = control.taxis[0];
        EXPECT_EQ(taxi.kind, 1);
        EXPECT_NEAR(taxi.speed, 25.335, 1e-12);
        EXPECT_EQ(taxi.segmentKind, 3);
        EXPECT_NEAR(taxi.lead, 115.0, 1e-9);
        EXPECT_NEAR(taxi.heading / kGroundTestDeg, c.heading, 0.001);
        // The taxi leg was removed once the taxi had ended.
        EXPECT_TRUE(control.HasNoGoals());
        EXPECT_EQ(control.GetSegmentManager()->GetEntryCount(), 0);
        EXPECT_STREQ(control.GetRunwayEnd()->identifier.getText(), "36");
    }
    // The leg itself, kept by a taxi that does not end.
    control.fakeTaxi = false;
    control.ResetManagers();
    airplane.Place(FromThreshold(1500.0, -500.0), 0.0, 270.0);
    Add('ttto');
    control.RunGoals();
    const CSegment* leg = control.GetSegmentManager()->GetCurrent();
    ASSERT_NE(leg, nullptr);
    // The leg is the last 250 ft of the straight line to the threshold. That line is 1581.14 ft
    // long, so the near end lies 250 x 1500 / 1581.14 = 237.17 ft east and 250 x 500 / 1581.14 =
    // 79.06 ft south of it.
    EXPECT_NEAR(leg->GetRange(), 250.0, 0.01);
    const SVector nearEnd = leg->GetEndPoint(0).VectorFrom(threshold36);
    EXPECT_NEAR(nearEnd.x, 237.17, 0.1);
    EXPECT_NEAR(nearEnd.z, -79.06, 0.1);
    EXPECT_NEAR(leg->GetEndPoint(1).PolarVectorTo(threshold36).range, 0.0, 0.01);
    // The near end is still some 1331 ft away, beyond the 440 ft where slowing begins, and only
    // about 18 degrees off the heading of 270.
    EXPECT_NEAR(Target('zspd'), 50.67, 1e-9);
}

TEST_F(AIGroundStepsTest, TheEngineMonitorTriesThreeStartsThenLandsOnceAFrame)
{
    GroundTestEngine* engine = airplane.AddEngine();
    ASSERT_NE(engine, nullptr);
    CGoal* monitor = Add('mngn');
    Add('fuel');
    // Engines that die again after each start.
    airplane.contactState = 2;
    control.RunGoals();
    EXPECT_EQ(control.starts, 3);
    EXPECT_EQ(monitor->mode, 4);
    EXPECT_EQ(control.fuelChecks, 1);
    // On the ground with the tries used up, the monitor neither starts again nor asks for a
    // landing, and it does not hold up the fuel goal.
    control.RunGoals();
    EXPECT_EQ(control.starts, 3);
    EXPECT_EQ(control.landNows, 0);
    EXPECT_EQ(control.fuelChecks, 2);

    // In the air: one land-now a frame, and the goals behind still run.
    airplane.contactState = 0;
    for (int frame = 1; frame <= 3; ++frame) {
        control.RunGoals();
        EXPECT_EQ(control.landNows, frame);
        EXPECT_EQ(control.fuelChecks, 2 + frame);
    }
    EXPECT_EQ(control.starts, 3);
    EXPECT_EQ(monitor->mode, 4);

    // Running engines clear the count.
    engine->state = kEngineRunning;
    control.RunGoals();
    EXPECT_EQ(monitor->mode, 0);
    // Only the monitor and the fuel goal remain: the land-now goals of the earlier frames have not
    // piled up.
    EXPECT_EQ(control.GetGoalManager()->GetEntryCount(), 2);
}

TEST_F(AIGroundStepsTest, TheGroundServiceLetsTheEngineStartGoOn)
{
    airplane.AddEngine();
    control.fakeStart = false;
    // With a request pending, the same frame has to answer the ground service and bring the start
    // to phase 2; the start goal then yields until the next frame.
    control.groundServiceRequest = 1;
    CGoal* start = Add('seng');
    control.RunGoals();
    EXPECT_EQ(control.groundServiceDone, 1);
    EXPECT_EQ(start->phase, 2);
    EXPECT_EQ(control.GetGoalManager()->GetYieldedGoal(), start);
}

TEST_F(AIGroundStepsTest, ATakeoffWithoutARunwayEndDoesNotFly)
{
    gNavDataManager = nullptr;
    // An airport with no runways replaces the sample one. The takeoff has to report the absent end
    // and finish before it adds a segment or engages a loop.
    control.SetAirport(CAirport());
    airplane.Place(threshold36, 0.0, 0.0);
    Add('tkof');
    control.RunGoals();
    EXPECT_TRUE(control.HasNoGoals());
    EXPECT_EQ(Checks("runwayEnd"), 1);
    EXPECT_EQ(control.GetSegmentManager()->GetEntryCount(), 0);
    EXPECT_FALSE(control.GetAutopilotManager().IsAnyEngaged(-1));
}

TEST_F(AIGroundStepsTest, ATakeoffOffTheRunwayTaxisToItOnce)
{
    control.fakeTaxiToTakeoff = true;
    airplane.Place(FromThreshold(1500.0, -500.0), 0.0, 270.0);
    auto* takeoff = dynamic_cast<CAGoalTakeoff*>(Add('tkof'));
    takeoff->runwayId = "36";
    control.RunGoals();
    const CSegment* runway = control.GetSegmentManager()->GetCurrent();
    ASSERT_NE(runway, nullptr);
    EXPECT_EQ(runway->GetKind(), 0);
    EXPECT_NEAR(runway->GetRange(), 4000.0, 0.01);
    // The runway segment is already in place while the airplane stands 1500 ft beside it, which is
    // what calls for the taxi.
    EXPECT_NEAR(runway->GetCrossTrackDistance(airplane.GetPosition()), 1500.0, 0.5);
    // The taxi runs next frame; the takeoff then lines up and never sends
    // the airplane back to the runway, though it still stands off it.
    for (int frame = 0; frame < 10; ++frame) control.RunGoals();
    EXPECT_EQ(control.taxisToTakeoff, 1);
    EXPECT_EQ(takeoff->phase, 2);
    // 5 knots, the slow speed for lining up.
    EXPECT_NEAR(Target('zspd'), 8.445, 1e-9);
    EXPECT_TRUE(Engaged('zgds'));

    // On the runway it only aligns.
    control.ResetManagers();
    // ResetManagers does not touch the counters of the test's own control.
    control.taxisToTakeoff = 0;
    airplane.Place(FromThreshold(10.0, 100.0), 0.0, 0.0);
    takeoff = dynamic_cast<CAGoalTakeoff*>(Add('tkof'));
    control.RunGoals();
    control.RunGoals();
    EXPECT_EQ(control.taxisToTakeoff, 0);
    EXPECT_EQ(takeoff->phase, 3);
}

TEST_F(AIGroundStepsTest, OnlyTheFlightModelStartsItsEnginesForTakeoff)
{
    airplane.AddEngine();
    control.fakeStart = false;
    for (const bool flightModel : {false, true}) {
        SCOPED_TRACE(flightModel);
        control.ResetManagers();
        if (flightModel)
            airplane.SetFullSimulation();
        else
            airplane.SetSimpleSimulation();
        airplane.Place(FromThreshold(0.0, 100.0), 0.0, 0.0);
        Add('tkof');
        control.RunGoals();
        const CGoal* yielded = control.GetGoalManager()->GetYieldedGoal();
        ASSERT_NE(yielded, nullptr);
        // With the full simulation the takeoff puts a start goal in front of itself and that one
        // yields; with the simple one the takeoff goes on and yields itself.
        EXPECT_EQ(yielded->GetType(), STag(flightModel ? 'seng' : 'tkof'));
    }
}

TEST_F(AIGroundStepsTest, TheClimbOutTakesTheGoalsTargetsOrHoldsThePresent)
{
    struct Case {
        double speed, altitude, bearing;
        double heading, rate, held;
        bool altitudeHold;
    };
    // The goal's targets count only when both speed and altitude are given. If either is 0, the
    // bearing is ignored too: the airplane keeps its present heading of 0.3 rad, a climb rate
    // target of 0 and 202.68 ft/s. With both given it turns to 90 degrees and holds 169 ft/s and
    // 3000 ft.
    const Case cases[] = {
        {0.0, 3000.0, 90.0, 0.3, 0.0, 202.68, false},
        {169.0, 0.0, 90.0, 0.3, 0.0, 202.68, false},
        {169.0, 3000.0, 90.0, 90.0 * kGroundTestDeg, 0.0, 169.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed + c.altitude);
        control.ResetManagers();
        // Without this, an altitude or climb rate loop left engaged by the previous case could
        // satisfy or spoil the checks below.
        control.GetAutopilotManager().DisengageAll();
        ASSERT_TRUE(control.ChooseRunwayEnd("36"));
        control.AddRunwaySegment();
        airplane.contactState = 0;
        // Place takes degrees, so the 0.3 rad expected as the held heading is converted here.
        airplane.Place(FromThreshold(0.0, 5000.0), 600.0, 0.3 / kGroundTestDeg);
        CGoal* takeoff = Add('tkof');
        takeoff->phase = 6;
        takeoff->speed = c.speed;
        takeoff->altitude = c.altitude;
        takeoff->bearing = c.bearing;
        control.RunGoals();
        EXPECT_NEAR(Target('zhdg'), c.heading, 1e-9);
        EXPECT_NEAR(Target('zspd'), c.held, 1e-9);
        EXPECT_EQ(Engaged('zalt'), c.altitudeHold);
        EXPECT_EQ(Engaged('zvrh'), !c.altitudeHold);
        EXPECT_EQ(Target(c.altitudeHold ? 'zalt' : 'zvrh'), c.altitudeHold ? c.altitude : c.rate);
        // Phase 7: cruise, the runway segment and the runway choice gone.
        control.RunGoals();
        EXPECT_TRUE(control.HasNoGoals());
        EXPECT_EQ(control.GetSegmentManager()->GetEntryCount(), 0);
        EXPECT_EQ(control.GetRunwayEnd(), nullptr);
    }
}

TEST_F(AIGroundStepsTest, EachAirplaneCountsDownItsOwnTakeoffWait)
{
    GroundTestAirplane other;
    GroundTestControl otherControl;
    // The second control runs between the frames of the first. If the two shared one wait, its
    // refill to 10 s would keep the first from ever running out.
    Bind(otherControl, other);
    other.Place(FromThreshold(0.0, 100.0), 0.0, 0.0);
    otherControl.GetGoalManager()->AddGoal('tkof', 0, 0);

    // Off the ground with no runway segment: it waits 10 s for the wheels.
    airplane.contactState = 0;
    airplane.Place(FromThreshold(0.0, 100.0), 300.0, 0.0);
    Add('tkof');
    for (int frame = 0; frame < 99; ++frame) {
        control.RunGoals();
        // The other airplane, on the ground, refills its own wait only.
        otherControl.RunGoals();
    }
    // 10 s less 99 frames of 0.1 s.
    EXPECT_NEAR(control.takeoffCountdown, 0.1, 1e-9);
    EXPECT_EQ(otherControl.takeoffCountdown, 10.0);
    EXPECT_FALSE(control.HasNoGoals());
    EXPECT_EQ(Checks("0"), 0);
    // Two frames, because a hundred subtractions of 0.1 need not end at exactly zero. Once the
    // wait is over, the goal gives up with one failed check.
    control.RunGoals();
    control.RunGoals();
    EXPECT_TRUE(control.HasNoGoals());
    EXPECT_EQ(Checks("0"), 1);
    EXPECT_FALSE(otherControl.HasNoGoals());
}

// The steps in frames of the kinematic airplane of the AI world.
TEST(AIGroundStepsWorld, AKinematicAirplaneTakesOffFromTheRunwayAndParksWithItsEnginesOff)
{
    ai_world::AIWorld world;
    world.control->SetAirport(*world.airport);
    // On the runway: the contact state of the simple level gives the
    // takeoff its runway segment.
    world.airplane->Place(world.threshold36.OffsetBy(SVector(0.0, 0.0, 200.0)), 0.0, 0.0, 0.0);
    CAGoalTakeoff& takeoff = world.AddGoal<CAGoalTakeoff>('tkof');
    world.Frame();
    ASSERT_EQ(world.Segments().GetCurrentKind(), 0);
    EXPECT_STREQ(world.control->GetRunwayEnd()->identifier.getText(), "36");
    EXPECT_EQ(takeoff.phase, 2);

    // Rolling down the runway at 30 knots, parked and shut down.
    world.control->ResetManagers();
    // The reset above dropped the takeoff goal along with its segment, so the runway is added
    // again for parking and the takeoff reference is not used from here on.
    world.control->AddRunwaySegment();
    world.control->GetAutopilotManager().Find('zspd')->SetRateLimit(10.0);
    world.airplane->Place(world.threshold36.OffsetBy(SVector(0.0, 0.0, 200.0)), 0.0, 0.0, 50.67);
    // Run before the parking goal is added, so that the engines are known to be running and the
    // stop seen later is the goal's doing.
    world.Frame();
    ASSERT_TRUE(world.Engines().AreEnginesAllRunning());
    world.AddGoal<CGoal>('ttpk');
    int frames = 0;
    // The limit turns a goal that never ends into a failed check instead of an endless loop.
    while (!world.control->HasNoGoals() && frames < 200) {
        world.Frame();
        ++frames;
    }
    // Slowed at 1 ft/s each frame from 30 knots, stopped after some 51
    // frames; the engines stop in the next and the goal ends in the one after.
    EXPECT_TRUE(world.control->HasNoGoals());
    // About 51 frames of slowing and two for the engines make 53, with a little room to spare.
    EXPECT_LE(frames, 55);
    EXPECT_FALSE(world.Engines().IsAnyEngineRunning());
    // Stopped, and the engines stay off.
    world.Frames(10);
    EXPECT_LT(world.airplane->GetSpeed(), 0.5);
    EXPECT_FALSE(world.Engines().IsAnyEngineRunning());
}

// The world's loop file has the ground steering the taxi to a point needs.
TEST(AIGroundStepsWorld, TheTaxiToTheRunwaySteersForItsNearEnd)
{
    ai_world::AIWorld world;
    world.control->SetAirport(*world.airport);
    world.airplane->Place(world.threshold36.OffsetBy(SVector(1500.0, 0.0, -500.0)), 0.0, 270.0, 0.0);
    world.AddGoal<CGoal>('ttto');
    world.Frame();
    // The goal added was the taxi to the runway; what yields is the plain taxi it has put in front
    // of itself.
    const auto* taxi = dynamic_cast<const CAGoalTaxi*>(world.Goals().GetYieldedGoal());
    ASSERT_NE(taxi, nullptr);
    EXPECT_EQ(taxi->taxiKind, 1);
    CAirplaneAutopilotManager& autopilot = world.control->GetAutopilotManager();
    ASSERT_TRUE(autopilot.IsEngaged('zgnd'));
    const SPosition nearEnd = world.Segments().GetCurrent()->GetEndPoint(0);
    const double bearing = world.airplane->GetPosition().PolarVectorTo(nearEnd).heading;
    // The difference is wrapped because the two headings may be given a full turn apart.
    EXPECT_NEAR(WrapRadiansPi(autopilot.GetTarget('zgnd') - bearing), 0.0, 0.01);
    EXPECT_NEAR(autopilot.GetTarget('zspd'), 50.67, 1e-9);
}

// Engines stopped on the ground: the monitor has them started again, and the
// start goal ends the frame after they run.
TEST(AIGroundStepsWorld, TheMonitorRestartsStoppedEngines)
{
    ai_world::AIWorld world;
    world.Frame();
    world.airplane->StopEngines();
    ASSERT_FALSE(world.Engines().IsAnyEngineRunning());
    CGoal& monitor = world.AddGoal<CGoal>('mngn');
    world.Frame();
    // The mode counts the tries: one start has been asked for, and it has run within the same
    // frame.
    EXPECT_EQ(monitor.mode, 1);
    EXPECT_TRUE(world.Engines().AreEnginesAllRunning());
    ASSERT_NE(world.Goals().GetYieldedGoal(), nullptr);
    EXPECT_EQ(world.Goals().GetYieldedGoal()->GetType(), STag('seng'));
    // The start goal needs a frame to see the engines running and end; the monitor then finds them
    // running and clears its count.
    world.Frames(2);
    EXPECT_EQ(monitor.mode, 0);
    // Only the monitor is left, which stays on to watch the engines.
    EXPECT_EQ(world.Goals().GetEntryCount(), 1);
    EXPECT_TRUE(world.Engines().AreEnginesAllRunning());
}
