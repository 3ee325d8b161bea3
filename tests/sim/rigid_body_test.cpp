// A rigid body in fixed frames of 0.1 s (3 sub-steps): free fall, a 4 ft box
// of 100 slugs dropped, sliding, resting and sliding on slopes, floating, and
// the contact states the wheels decide.
#include <gtest/gtest.h>

#include <cmath>

#include "rigid_body_fixture.h"
#include "sim/body/suspension_contact.h"

namespace {

using body_test::kG;
using body_test::SWorld;

class RigidBodyTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    // Height of the box's lowest corner above the plane (level ground).
    static double BottomClearance(const CSimulatedObject& box)
    {
        return box.GetPosition().altitude - 2.0;
    }
    // Distance travelled from a start position, feet.
    static double Travelled(const CSimulatedObject& box, const SPosition& start)
    {
        return box.GetPosition().VectorFrom(start).Length();
    }
};

TEST_F(RigidBodyTest, FreeFallIsExplicitEulerPositionFirst)
{
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 5000.0, 0.0));
    const double start = body->GetCGAltitude();
    const double dt = 0.1 / 3.0;
    for (int frame = 1; frame <= 10; ++frame) {
        RunFrame(*body);
        SCOPED_TRACE(frame);
        ASSERT_EQ(body->GetSubstepCount(), 3);
        const double t = frame * 0.1;
        EXPECT_NEAR(body->GetInertialVelocity().y, -kG * t, 1e-4);
        EXPECT_NEAR(start - body->GetCGAltitude(), 0.5 * kG * t * t - 0.5 * kG * t * dt, 1e-3);
    }
    EXPECT_NEAR(body->GetInertialVelocity().y, -32.174, 1e-4);
    EXPECT_NEAR(start - body->GetCGAltitude(), 15.551, 1e-3);
    EXPECT_EQ(body->GetBoundingSurfaces(), nullptr);
}

TEST_F(RigidBodyTest, HullIsEightCornersAndSixOutwardFacesReusedOnRebuild)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 3.0, 0.0));
    RunFrame(*box);
    const CBoundingSurfaceManager* hull = box->GetBoundingSurfaces();
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->GetRegions().count(), 1);
    const CDamageRegion* region = hull->GetRegions().first();
    ASSERT_EQ(region->GetScrapePointCount(), 8);
    ASSERT_EQ(hull->GetSurfaces().count(), 6);
    // Each face's normal points away from the box centre.
    const SVector expected[6] = {SVector(0, -1, 0), SVector(0, 1, 0), SVector(-1, 0, 0), SVector(1, 0, 0),
        SVector(0, 0, 1), SVector(0, 0, -1)};
    std::vector<const void*> before;
    for (int i = 0; i < 6; ++i) {
        const CBoundingSurface* face = hull->GetSurfaces().at(static_cast<uint16_t>(i + 1));
        SCOPED_TRACE(i);
        EXPECT_NEAR(face->normal.x, expected[i].x, 1e-12);
        EXPECT_NEAR(face->normal.y, expected[i].y, 1e-12);
        EXPECT_NEAR(face->normal.z, expected[i].z, 1e-12);
        SVector centre;
        face->GetCenter(centre);
        EXPECT_GT(centre.Dot(face->normal), 0.0);
        before.push_back(face);
    }
    before.push_back(region);
    for (int i = 0; i < 8; ++i) before.push_back(region->GetScrapePoint(i));
    RunFrame(*box);
    std::vector<const void*> after;
    for (int i = 0; i < 6; ++i) after.push_back(hull->GetSurfaces().at(static_cast<uint16_t>(i + 1)));
    after.push_back(hull->GetRegions().first());
    for (int i = 0; i < 8; ++i) after.push_back(hull->GetRegions().first()->GetScrapePoint(i));
    EXPECT_EQ(box->GetBoundingSurfaces(), hull);
    EXPECT_EQ(after, before);
}

TEST_F(RigidBodyTest, DroppedBoxComesToRestOneSubstepDeep)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 3.0, 0.0));
    const SPosition start = box->GetPosition();
    for (int frame = 1; frame <= 100; ++frame) {
        RunFrame(*box);
        if (frame < 10) continue;
        SCOPED_TRACE(frame);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
        EXPECT_NEAR(BottomClearance(*box), -0.077, 0.002);
        // Held by the push-out and the probes' damping, not at rest: the
        // inertial velocity reads one sub-step of the equilibrium.
        EXPECT_NEAR(box->GetInertialVelocity().y, -kG / (4 * body_test::kPi * body_test::kPi / 30.0 + 4 * body_test::kPi),
            0.01);
    }
    SVector drift = box->GetPosition().VectorFrom(start);
    drift.y = 0.0;
    EXPECT_LT(drift.Length(), 0.01);
}

TEST_F(RigidBodyTest, SlidingBoxStopsUnderKineticFriction)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 2.0, 0.0), 0.0, SVector(0.0, 0.0, 30.0));
    const SPosition start = box->GetPosition();
    RunFrame(*box);
    RunFrame(*box);
    const double v2 = box->GetInertialVelocity().z;
    RunFrame(*box);
    EXPECT_NEAR((v2 - box->GetInertialVelocity().z) / 0.1, 0.6 * kG, 0.05);
    for (int frame = 4; frame <= 15; ++frame) RunFrame(*box);
    // 45 sub-steps: still sliding; 48: stopped (the 47th stops it).
    EXPECT_GT(box->GetInertialVelocity().z, 0.5);
    RunFrame(*box);
    EXPECT_NEAR(box->GetInertialVelocity().z, 0.0, 1e-9);
    const double stopped = Travelled(*box, start);
    EXPECT_NEAR(stopped, 23.81, 0.01);
    for (int frame = 0; frame < 20; ++frame) RunFrame(*box);
    EXPECT_NEAR(Travelled(*box, start), stopped, 1e-3);
}

struct SlopeCase {
    double degrees;
    double launch;       // ft/s down the slope
    double travelled;    // after 10 s, feet
    double tolerance;
};

TEST_F(RigidBodyTest, BoxOnSlopeHoldsOrStopsWhereFrictionSuffices)
{
    const SlopeCase cases[] = {
        {10.0, 0.0, 0.0, 0.01},   // placed: static friction holds it
        {10.0, 5.0, 1.02, 0.01},  // launched: stops and stays
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.launch);
        SWorld::slope = c.degrees * body_test::kPi / 180.0;
        // Resting on its bottom face: the centre 2 ft from the plane along the
        // normal, a hair inside so that rounding cannot leave a gap.
        const SVector offset = SWorld::Normal() * (2.0 - 1e-9);
        auto box = MakeBody(4.0, 100.0, offset, SWorld::slope, SVector(0.0, 0.0, c.launch));
        ASSERT_NEAR(box->ToWorldFrame(SVector(0, 1, 0)).z, SWorld::Normal().z, 1e-9);
        const SPosition start = box->GetPosition();
        // Along the slope only: across it the box sits one sub-step deep.
        const SVector down(0.0, -std::sin(SWorld::slope), std::cos(SWorld::slope));
        for (int frame = 1; frame <= 100; ++frame) {
            RunFrame(*box);
            if (c.launch > 0.0 && frame == 4) {
                EXPECT_NEAR(box->GetInertialVelocity().Dot(down), 0.0, 1e-4);
            }
        }
        EXPECT_NEAR(box->GetPosition().VectorFrom(start).Dot(down), c.travelled, c.tolerance);
        EXPECT_NEAR(box->GetInertialVelocity().Dot(down), 0.0, 1e-4);
    }
}

TEST_F(RigidBodyTest, BoxSlidesDownSteepSlopeAtFrictionReducedAcceleration)
{
    const double theta = 40.0 * body_test::kPi / 180.0;
    SWorld::slope = theta;
    auto box = MakeBody(4.0, 100.0, SWorld::Normal() * (2.0 - 1e-9), theta);
    for (int frame = 1; frame <= 20; ++frame) RunFrame(*box);
    const double expected = kG * (std::sin(theta) - 0.6 * std::cos(theta)) * 2.0;
    EXPECT_NEAR(expected, 11.79, 0.01);
    const SVector down(0.0, -std::sin(theta), std::cos(theta));
    EXPECT_NEAR(box->GetInertialVelocity().Dot(down), expected, expected * 0.01);
}

TEST_F(RigidBodyTest, BoxFloatsOneSubstepOfGravityBelowTheWaterSurface)
{
    SWorld::groundType = 8;
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 3.0, 0.0));
    for (int frame = 1; frame <= 60; ++frame) {
        RunFrame(*box);
        if (frame < 10) continue;
        SCOPED_TRACE(frame);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactWater);
        EXPECT_NEAR(box->GetPosition().altitude, -kG / 900.0, 1e-4);
    }
}

// Wheels as the contact step sees them.
class FakeSuspension : public CSuspensionContact {
public:
    int touching = 0;
    int summary = 0;
    bool ownsEverything = false;
    int drags = 0;
    void SumDrag(SVector& force, SVector& moment, int) override
    {
        ++drags;
        force = SVector();
        moment = SVector();
    }
    int UpdateForces(CBoundingSurfaceManager&) override { return touching; }
    bool OwnsCorner(const CScrapePoint*) override { return ownsEverything; }
    int GetContactSummary() override { return summary; }
};

TEST_F(RigidBodyTest, SuspensionDecidesTheStateOnTheGround)
{
    struct Case {
        int touching;
        int summary;
        bool owns;
        int32_t state;
    };
    const Case cases[] = {
        {1, 2, false, kContactAll},
        {1, 3, false, kContactSome},
        {1, 0, true, kContactSome},
        {0, 0, false, kContactPart},
        {0, 0, true, kContactSome},
        {0, 2, false, kContactAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touching << " " << c.summary << " " << c.owns);
        auto box = MakeBody(4.0, 100.0, SVector(0.0, 1.9, 0.0));
        RunFrame(*box);
        FakeSuspension wheels;
        wheels.touching = c.touching;
        wheels.summary = c.summary;
        wheels.ownsEverything = c.owns;
        box->ProbeGround();
        box->GetBoundingSurfaces()->UpdateGroundContact(&wheels);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), c.state);
    }
}

TEST_F(RigidBodyTest, WithoutGroundContactOnlyTheWheelsDragAndTheStateStays)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 1.9, 0.0));
    RunFrame(*box);
    ASSERT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
    objectCollisions = 6;
    FakeSuspension wheels;
    box->GetBoundingSurfaces()->UpdateGroundContact(&wheels);
    EXPECT_EQ(wheels.drags, 1);
    EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
}

} // namespace
