// A whole circuit of the kinematic AI airplane at the sample field, every
// goal step flying it: it taxis from beside the runway onto 36 and takes
// off, flies 3 nm north by dead reckoning, comes back through the standard
// pattern of 18 to a visual approach, lands and taxis to a stop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "atc/ai_world_fixture.h"
#include "foundation/math/math_util.h"
#include "shell/events/event_manager.h"

namespace {

constexpr double kCircuitDeg = ai_world::kDegree;

// What the frame loop saw of one goal type: the frames it was alive in and
// the airplane's state at the start of each frame's goal work.
struct SCircuitState {
    SPosition position;
    double speed = 0.0;
    double height = 0.0;
    double heading = 0.0;  // radians
    double track = 0.0;
};

class AICircuitTest : public ::testing::Test {
protected:
    AICircuitTest()
    {
        gEventManager = &events;
        world.control->SetAirport(*world.airport);
        world.airplane->Place(Field(1500.0, -500.0), 0.0, 270.0, 0.0);
        auto& takeoff = world.AddGoal<CAGoalTakeoff>('tkof');
        takeoff.airportId = "SMP";
        takeoff.runwayId = "36";
        takeoff.speed = 100 * ai_world::kKnot;
        takeoff.altitude = 2500.0;
        CGoal& leg = *world.Goals().AddGoal('drkn', 0, 0);
        leg.mode = 2;
        leg.range = 3 * 6076.0;
        leg.altitude = 2500.0;
        leg.speed = 100 * ai_world::kKnot;
        world.Goals().AddGoal('land', 0, 0);
    }
    ~AICircuitTest() override { gEventManager = nullptr; }

    SPosition Field(double east, double north) const
    {
        return world.threshold36.OffsetBy(SVector(east, 0.0, north));
    }
    // East (x) and north (z) of threshold 36.
    SVector FromThreshold(const SPosition& at) const { return at.VectorFrom(world.threshold36); }
    // The first goal of the type that is not finished; null when none.
    CGoal* Live(uint32_t type) const
    {
        CGoalManager& goals = world.Goals();
        for (int i = 1; i <= goals.GetEntryCount(); ++i) {
            CGoalLink* link = goals.GetLink(i);
            if (!link->done && link->goal && link->goal->GetType() == STag(type)) return link->goal.get();
        }
        return nullptr;
    }
    // The same among the goals of the list itself (not pushed by another).
    CGoal* LiveTopLevel(uint32_t type) const
    {
        CGoalManager& goals = world.Goals();
        for (int i = 1; i <= goals.GetEntryCount(); ++i) {
            CGoalLink* link = goals.GetLink(i);
            if (!link->done && !link->parent && link->goal && link->goal->GetType() == STag(type))
                return link->goal.get();
        }
        return nullptr;
    }
    int PhaseOf(uint32_t type) const
    {
        const CGoal* goal = Live(type);
        return goal ? goal->phase : 0;
    }
    double Target(uint32_t loop) const
    {
        const CAutopilot* found = world.control->GetAutopilotManager().Find(loop);
        return found ? found->GetTarget() : NAN;
    }
    SCircuitState Now() const
    {
        SCircuitState state;
        state.position = world.airplane->GetPosition();
        state.speed = world.airplane->GetSpeed();
        state.height = world.airplane->GetHeightAboveGround();
        state.heading = world.airplane->GetAngles().y;
        state.track = SPolarVector(world.airplane->GetGroundVelocity()).heading;
        return state;
    }

    CEventManager events;
    ai_world::AIWorld world;
};

} // namespace

TEST_F(AICircuitTest, TakeOffFlyOutComeBackThroughThePatternLandAndPark)
{
    CAirplaneControl& control = *world.control;
    CAirplane& airplane = *world.airplane;
    CSegmentManager& segments = world.Segments();

    // Frame 1: the takeoff lays its runway and, a runway width and more off
    // it, has the airplane taxi there first.
    world.Frame();
    ASSERT_EQ(segments.GetCurrentKind(), RunwaySegment);
    EXPECT_NEAR(segments.GetCurrentRange(), 4000.0, 0.005);
    // About 1500 ft: far more than the runway's width.
    EXPECT_NEAR(segments.GetCrossTrackDistance(airplane.GetPosition()), 1500.0, 0.3);
    ASSERT_NE(Live('ttto'), nullptr);

    // Frame 2: square in to the threshold, from 250 ft short of it.
    world.Frame();
    ASSERT_EQ(segments.GetCurrentKind(), TaxiSegment);
    const CSegment taxiLeg = *segments.GetCurrent();
    EXPECT_NEAR(taxiLeg.GetRange(), 250.0, 0.01);
    EXPECT_NEAR(taxiLeg.GetHeading() / kCircuitDeg, -71.564, 0.001);
    const SVector nearEnd = FromThreshold(taxiLeg.GetEndPoint(0));
    EXPECT_NEAR(nearEnd.x, 237.17, 0.1);
    EXPECT_NEAR(nearEnd.z, -79.06, 0.1);
    EXPECT_NEAR(taxiLeg.GetLeadDistance(), 115.0, 1e-9);
    auto* taxi = dynamic_cast<CAGoalTaxi*>(Live('taxi'));
    ASSERT_NE(taxi, nullptr);
    EXPECT_EQ(taxi->taxiKind, 1);
    EXPECT_NEAR(taxi->speed, 25.335, 1e-9);
    EXPECT_NEAR(Field(1500.0, -500.0).PolarVectorTo(taxiLeg.GetEndPoint(0)).range - ai_world::kBoxFeet, 1291.15, 0.1);
    EXPECT_NEAR(Target('zspd'), 50.67, 1e-9);

    // Then frame by frame, each goal's moments as the frame's goal work met them.
    bool taxiing = true;
    SCircuitState before = Now();
    double lastTaxiDistance = 1e9;
    int takeoffPhase = PhaseOf('tkof');
    double lastSpeed = airplane.GetSpeed();
    bool takeoffDone = false;
    bool reckoning = true;
    double reckoningFlown = -1.0;
    bool landChosen = false;
    CSegment downwind;
    CSegment finalLeg;
    int patternPhase = 0;
    bool approachSeen = false;
    double lowestEarly = 1e9;  // ft above the ground on the approach before the flare-out distance
    bool touchedDown = false;
    SVector touchdown;
    int frame = 2;
    for (; frame < 24000 && !control.HasNoGoals(); ++frame) {
        before = Now();
        const double taxiDistance = before.position.PolarVectorTo(taxiLeg.GetEndPoint(0)).range;
        const CGoal* legGoal = reckoning ? LiveTopLevel('drkn') : nullptr;
        const SPosition legStart = legGoal ? legGoal->waypoint : SPosition();
        const int legPhase = legGoal ? legGoal->phase : 0;
        world.Frame();
        const int phase = PhaseOf('tkof');

        if (taxiing && !Live('taxi')) {
            taxiing = false;
            // The first frame within 100 ft and the airplane's size.
            EXPECT_LE(taxiDistance, 140.0);
            EXPECT_GT(lastTaxiDistance, 140.0);
        }
        lastTaxiDistance = taxiDistance;

        if (!takeoffDone && phase != takeoffPhase) {
            SCOPED_TRACE("takeoff phase " + std::to_string(takeoffPhase) + " to " + std::to_string(phase));
            const SVector at = FromThreshold(before.position);
            if (takeoffPhase == 2 && phase == 3) {
                EXPECT_LT(std::fabs(at.x), 75.0);
                EXPECT_LT(std::fabs(WrapDegrees180(before.heading / kCircuitDeg)), 15.0);
            }
            if (takeoffPhase == 3 && phase == 4) {
                EXPECT_GT(before.speed, 101.34);
                EXPECT_LE(lastSpeed, 101.34);
            }
            if (takeoffPhase == 4 && phase == 5) {
                EXPECT_GT(before.speed, 118.23);
                EXPECT_LE(lastSpeed, 118.23);
            }
            if (phase == 0) {
                takeoffDone = true;
                EXPECT_GT(before.position.altitude, 697.0);
                EXPECT_EQ(control.GetRunwayEnd(), nullptr);
            }
            takeoffPhase = phase;
        }
        lastSpeed = before.speed;

        if (legPhase == 2 && PhaseOf('drkn') == 3) {
            // The range flown decided in this frame's goal work.
            reckoning = false;
            reckoningFlown = before.position.VectorFrom(legStart).z;
        }

        if (!landChosen && Live('stnd')) {
            landChosen = true;
            ASSERT_NE(control.GetRunwayEnd(), nullptr);
            EXPECT_STREQ(control.GetRunwayEnd()->identifier.getText(), "18");
            auto& pattern = dynamic_cast<CAGoalStandardLandingPattern&>(*Live('stnd'));
            ASSERT_EQ(pattern.path->GetEntryCount(), 3);
            downwind = *pattern.path->GetAt(0);
            finalLeg = *pattern.path->GetAt(1);
            const SVector d1 = FromThreshold(downwind.GetEndPoint(0));
            const SVector d2 = FromThreshold(downwind.GetEndPoint(1));
            EXPECT_NEAR(d1.x, 6076.0, 0.05);
            EXPECT_NEAR(d1.z, -0.68, 0.05);
            EXPECT_NEAR(d2.x, 6076.0, 0.05);
            EXPECT_NEAR(d2.z, 22356.64, 0.05);
            EXPECT_NEAR(downwind.GetHeading() / kCircuitDeg, 0.0128, 0.0005);
            EXPECT_NEAR(FromThreshold(finalLeg.GetEndPoint(0)).z, 22357.32, 0.05);
            EXPECT_NEAR(finalLeg.GetEndPoint(0).altitude, 1197.0, 1e-6);
            const CGoal* leg = Live('drkn');
            ASSERT_NE(leg, nullptr);
            EXPECT_NEAR(leg->altitude, 2247.0, 1e-9);
            EXPECT_NEAR(leg->speed, 202.68, 1e-9);
        }

        const int nowPattern = PhaseOf('stnd');
        const int previousPattern = patternPhase;
        if (nowPattern != patternPhase) {
            SCOPED_TRACE("pattern phase " + std::to_string(patternPhase) + " to " + std::to_string(nowPattern));
            if (patternPhase == 6 && nowPattern == 7) {
                // The downwind's end.
                EXPECT_LT(std::fabs(before.position.altitude - 1197.0), 100.0);
                EXPECT_LT(airplane.TrueToIndicated(before.speed), 160.455);
                EXPECT_GT(downwind.GetFlatDistanceFromEnd(before.position, 1), 12152.0);
                EXPECT_LT(downwind.GetCrossTrackDistance(before.position), 300.0);
                EXPECT_LT(std::fabs(WrapRadiansPi(before.track - downwind.GetHeading())), 3.0 * kCircuitDeg);
            }
            if (patternPhase == 7 && nowPattern == 8) {
                // Onto final from the base leg.
                // At the base leg's 135.12 ft/s, a 90-degree turn at 30
                // degrees of bank is anticipated 1117.99 ft out.
                const double v = before.speed;
                EXPECT_NEAR(v, 135.12, 0.5);
                const double anticipation = v * v / (std::tan(30.0 * kCircuitDeg) * 32.174) + v;
                const double off = finalLeg.GetCrossTrackDistance(before.position);
                EXPECT_LT(off, anticipation);
                EXPECT_GT(off, anticipation - 0.1 * v);
            }
            patternPhase = nowPattern;
        }
        if (previousPattern == 7 && nowPattern == 7) {
            EXPECT_NEAR(Target('zhdg') / kCircuitDeg, -90.0, 1e-6);
        }

        if (const auto* approach = dynamic_cast<const CAGoalApproach*>(Live('apro'))) {
            if (!approachSeen) {
                approachSeen = true;
                EXPECT_EQ(approach->mode, 0);
                EXPECT_NEAR(approach->speed, 118.23, 1e-9);
                EXPECT_NEAR(approach->altitude, 1197.0, 1e-9);
            }
            const double toTouchdown = finalLeg.GetFlatDistanceFromEnd(airplane.GetPosition(), 0);
            if (toTouchdown > 1908.12) lowestEarly = std::min(lowestEarly, airplane.GetHeightAboveGround());
            if (!touchedDown && airplane.GetGroundContactState() != 0) {
                touchedDown = true;
                touchdown = FromThreshold(airplane.GetPosition());
            }
        }
    }

    ASSERT_TRUE(control.HasNoGoals()) << "frames " << frame;
    EXPECT_FALSE(taxiing);
    EXPECT_TRUE(takeoffDone);
    // 3 nm north of where the track came within 3 degrees, and at most one
    // frame's flight more.
    EXPECT_GE(reckoningFlown, 18228.0);
    EXPECT_LE(reckoningFlown, 18228.0 + 0.1 * 100 * ai_world::kKnot);
    EXPECT_TRUE(landChosen);
    EXPECT_TRUE(approachSeen);
    EXPECT_GE(lowestEarly, 100.0);
    ASSERT_TRUE(touchedDown);
    EXPECT_GT(touchdown.z, 0.0);
    EXPECT_LT(touchdown.z, 4000.0);
    EXPECT_LT(std::fabs(touchdown.x), 75.0);
    for (const CEvent* event : events.history()) EXPECT_NE(event->type, 'abrt') << event->text;

    // Stopped on the runway with the engine off.
    const SVector stop = FromThreshold(airplane.GetPosition());
    EXPECT_LT(airplane.GetSpeed(), 0.5);
    EXPECT_GT(stop.z, 0.0);
    EXPECT_LT(stop.z, 4000.0);
    EXPECT_LT(std::fabs(stop.x), 75.0);
    EXPECT_FALSE(world.Engines().IsAnyEngineRunning());
    // About 16 simulated minutes.
    EXPECT_LT(frame, 24000);
}
