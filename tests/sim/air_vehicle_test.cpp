/*
 * Puts a vehicle on two wheels, sets its contact, speed and sink rate by hand, and checks what it
 * asks of the stick. A subclass logs the force and rumble calls, and its setters write the state
 * that the touchdown and rumble updates read, so no flight has to be run. The last test uses the
 * plain class, whose own stick calls run instead.
 */
#include "sim/airplane/air_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "wheels_fixture.h"

namespace {

// An air vehicle on two wheels whose contact the test sets, recording what
// it asks of the stick.
class StickVehicle : public CAirVehicle {
public:
    // For a force, a and b are roll and pitch and c is 0; for a rumble, the three are period, roll
    // and pitch.
    struct SCall {
        std::string what;
        float a, b, c;
    };
    void SetStickForce(float roll, float pitch) override { calls.push_back({"force", roll, pitch, 0.0f}); }
    void SetRumble(float period, float roll, float pitch) override { calls.push_back({"rumble", period, roll, pitch}); }
    // The first units, as many as touchdowns says, get a contact count of 1 for a wheel that has
    // just landed, and the others get 5. SetContact(2, 1) thus means two wheels down, one of them
    // new.
    void SetContact(int32_t wheelsOnGround, int32_t touchdowns)
    {
        mGroundContact = wheelsOnGround > 0;
        auto& wheels = *GetSuspensionManager();
        wheels.wheelsOnGround = wheelsOnGround;
        for (int32_t i = 1; i <= wheels.GetCount(); ++i) wheels.GetUnit(i)->contactCount = i <= touchdowns ? 1 : 5;
    }
    void SetGravity(const SVector& force) { mGravityForce = force; }
    // Down is negative y, so a sink of 15 becomes -15.
    void SetSinkRate(double sink) { mInertialAirVelocity = SVector(0.0, -sink, 100.0); }
    void SetForward(double speed) { mBodyAirVelocity = SVector(0.0, 0.0, speed); }
    void SetGroundType(int32_t type) { mGroundType = type; }

    std::vector<SCall> calls;
};

class AirVehicleTest : public ::testing::Test {
protected:
    std::unique_ptr<StickVehicle> Make()
    {
        auto vehicle = std::make_unique<StickVehicle>();
        sim_test::readObject(*vehicle,
            wheels_test::vehicleFile(0.0, "TRICYCLE", {{"left", -3, -1, 0}, {"right", 3, -1, 0}}), kVehicleStream);
        return vehicle;
    }

    wheels_test::WheelWorld world;
};

// In these rows the jolt is the sink rate over 10, capped at 1: 5 gives 0.5 and 15 gives 1. It
// lies wholly along -z, so the vertical part of the weight doesn't enter. A sink of 0 returns 0
// but still leaves the timer at 0.5.
TEST_F(AirVehicleTest, ATouchdownJoltsTheStickByTheSinkRate)
{
    struct Case {
        double sink;
        double size;
    } cases[] = {{15.0, 1.0}, {10.0, 1.0}, {5.0, 0.5}, {0.0, 0.0}};
    for (const Case& c : cases) {
        auto vehicle = Make();
        // Nose up: the weight leans back along -z.
        vehicle->SetGravity(SVector(0.0, -990.0, -140.0));
        vehicle->SetSinkRate(c.sink);
        vehicle->SetContact(2, 1);
        EXPECT_EQ(vehicle->UpdateTouchdownBump(), c.size > 0.0 ? 1 : 0) << c.sink;
        EXPECT_NEAR(vehicle->GetBumpVector().Length(), c.size, 1e-9) << c.sink;
        EXPECT_NEAR(vehicle->GetBumpVector().z, -c.size, 1e-9);
        EXPECT_FLOAT_EQ(vehicle->GetBumpTimer(), 0.5f);
    }
    // The jolt holds for half a second of 0.1 s frames, then lets go.
    auto vehicle = Make();
    vehicle->SetGravity(SVector(0.0, -990.0, -140.0));
    vehicle->SetSinkRate(15.0);
    vehicle->SetContact(2, 1);
    vehicle->UpdateTouchdownBump();
    // Ends the new touchdown, which could otherwise start the jolt again on each frame.
    vehicle->SetContact(2, 0);
    int held = 0;
    for (int frame = 0; frame < 10; ++frame) held += vehicle->UpdateTouchdownBump();
    // 0.5 s is 5 frames; the range leaves room for rounding and for the frame on which the time
    // runs out.
    EXPECT_GE(held, 5);
    EXPECT_LE(held, 7);
    EXPECT_EQ(vehicle->GetBumpVector().LengthSquared(), 0.0);
    EXPECT_EQ(vehicle->calls.back().what, "force");
    EXPECT_EQ(vehicle->calls.back().a, 0.0f);
    EXPECT_EQ(vehicle->calls.back().b, 0.0f);
}

TEST_F(AirVehicleTest, RollingWheelsRumbleByGroundAndSpeed)
{
    struct Case {
        double speed;
        int32_t ground;
        int32_t wheels;
        float period, roll, pitch;
        bool rumbles;
    } cases[] = {
        {50.0, 0, 2, 0.5f, 0.0f, 0.2f, true},
        {50.0, 1, 2, 0.5f, 0.0f, 0.2f, true},
        {50.0, 2, 2, 0.125f, 0.1f, 0.1f, true},
        {20.0, 0, 2, 1.0f, 0.0f, 0.0f, true},
        // Not all wheels down: no rumble.
        {50.0, 0, 1, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        auto vehicle = Make();
        vehicle->SetForward(c.speed);
        vehicle->SetGroundType(c.ground);
        vehicle->SetContact(c.wheels, 0);
        EXPECT_EQ(vehicle->UpdateRumble(), c.rumbles ? 1 : 0);
        if (!c.rumbles) {
            EXPECT_TRUE(vehicle->calls.empty());
            continue;
        }
        ASSERT_EQ(vehicle->calls.size(), 1u);
        EXPECT_EQ(vehicle->calls[0].what, "rumble");
        EXPECT_FLOAT_EQ(vehicle->calls[0].a, c.period) << c.speed << " " << c.ground;
        EXPECT_FLOAT_EQ(vehicle->calls[0].b, c.roll);
        EXPECT_FLOAT_EQ(vehicle->calls[0].c, c.pitch);
        // Leaving the ground stops it.
        vehicle->SetContact(0, 0);
        // The stop is itself a logged call, with period 0, even though the update returns 0. The
        // rolled distance also goes back to 0.
        EXPECT_EQ(vehicle->UpdateRumble(), 0);
        EXPECT_EQ(vehicle->calls.back().a, 0.0f);
        EXPECT_EQ(vehicle->GetRolledDistance(), 0.0f);
    }
}

TEST_F(AirVehicleTest, WithoutAForceFeedbackDeviceEveryEffectIsSkipped)
{
    CAirVehicle vehicle;
    // Effects are pending from construction until the first update, and Initialize brings that
    // state back.
    EXPECT_TRUE(vehicle.EffectsPending());
    vehicle.DerivedUpdate();
    EXPECT_FALSE(vehicle.EffectsPending());
    vehicle.SetStickForce(0.5f, 0.5f);
    vehicle.SetStickSpring(0.0f, 0.0f, 1.0f, 1.0f);
    vehicle.SetRumble(0.5f, 0.1f, 0.1f);
    vehicle.SetPulse(0.5f, 0.1f);
    // The hood hides nothing outside the cockpit view.
    vehicle.ToggleHood();
    EXPECT_TRUE(vehicle.IsHoodOn());
    EXPECT_EQ(vehicle.IsShownInCurrentView(), 1);
    vehicle.Initialize();
    EXPECT_TRUE(vehicle.EffectsPending());
}

} // namespace
