// The AI traffic world and what its kinematic airplane answers to a computer
// pilot: the ground-contact state by height, the landed test, and engines
// that stay stopped until they are started again.
#include <gtest/gtest.h>

#include <string>

#include "ai_world_fixture.h"

namespace {

class AIWorldTest : public ::testing::Test {
protected:
    ai_world::AIWorld world;
};

} // namespace

TEST_F(AIWorldTest, TheWorldAsTheStepsMeetIt)
{
    CAirplane& airplane = *world.airplane;
    EXPECT_FLOAT_EQ(static_cast<float>(simulationFrameSeconds()), 0.1f);
    EXPECT_NEAR(world.threshold36.PolarVectorTo(world.threshold18).range, 4000.0, 0.05);
    EXPECT_NEAR(airplane.GetAltitude(), 197.0, 1e-9);
    EXPECT_NEAR(airplane.GetHeightAboveGround(), 0.0, 1e-9);
    EXPECT_NEAR(airplane.GetMagneticVariation(), 0.0, 2e-6);
    EXPECT_NEAR(airplane.GetCruiseSpeed(), 202.68, 1e-9);
    EXPECT_NEAR(airplane.GetApproachSpeed(), 118.23, 1e-9);
    EXPECT_NEAR(airplane.GetStallSpeed(), 84.45, 1e-9);
    EXPECT_NEAR(airplane.GetBestClimbRate() * 60.0, 700.0, 1e-6);
    EXPECT_EQ(airplane.GetBoundingBoxMaxExtent(), 40 * 256);
    EXPECT_FALSE(airplane.IsFullSimulation());
    EXPECT_EQ(world.Engines().GetEngineCount(), 1);
    EXPECT_EQ(world.control->GetAutopilotManager().GetLoopCount(), 12);
    EXPECT_TRUE(world.control->HasNoGoals());
}

TEST_F(AIWorldTest, AKinematicAirplaneTouchesTheGroundOnlyWithinAFoot)
{
    struct Case {
        double height;
        int state;
    };
    // The ground probe reports contact anywhere within the airplane's
    // length of the ground; a landing must not end 30 ft up.
    const Case cases[] = {{0.0, 2}, {1.0, 2}, {1.01, 0}, {30.0, 0}, {500.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        world.airplane->Place(world.threshold36, c.height, 0.0, 0.0);
        EXPECT_EQ(world.airplane->GetGroundContactState(), c.state);
        EXPECT_EQ(world.airplane->HasLanded(), c.state != 0);
    }
    world.airplane->Place(world.threshold36, 30.0, 0.0, 0.0);
    EXPECT_NE(world.airplane->GetGroundContact(), 0);
    // A derived airplane answers for its wheels.
    world.airplane->contactState = 3;
    EXPECT_TRUE(world.airplane->HasLanded());
}

TEST_F(AIWorldTest, StoppedEnginesStayStoppedUntilStarted)
{
    CEngineManager& engines = world.Engines();
    world.Frame();
    EXPECT_TRUE(engines.AreEnginesAllRunning());
    world.airplane->StopEngines();
    EXPECT_FALSE(engines.IsAnyEngineRunning());
    world.Frames(20);
    EXPECT_FALSE(engines.IsAnyEngineRunning());
    world.airplane->StartEngines();
    EXPECT_TRUE(engines.AreEnginesAllRunning());
    world.Frames(20);
    EXPECT_TRUE(engines.AreEnginesAllRunning());
    EXPECT_GT(world.airplane->GetEnginePowerFraction(), 0.0);
}
