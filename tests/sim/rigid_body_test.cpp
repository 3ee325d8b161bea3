// A rigid body in fixed frames of 0.1 s (3 sub-steps): free fall, a 4 ft box
// of 100 slugs dropped, sliding, resting and sliding on slopes, floating, and
// the contact states the wheels decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/assertion.h"
#include "rigid_body_fixture.h"
#include "sim/body/suspension_contact.h"

namespace {

using body_test::kG;
using body_test::SWorld;

// GoogleTest builds a fresh fixture for each test, so the WorldFixture constructor puts the slope,
// the ground type and the collision settings back to their defaults first. A test may therefore
// change SWorld or objectCollisions freely, but must set them before the calls that depend on
// them.
class RigidBodyTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    // Height of the box's lowest corner above the plane (level ground).
    static double BottomClearance(const CSimulatedObject& box)
    {
        // The 2.0 is half of the 4 ft box, so this holds only while the box is upright. The
        // plane's origin has altitude 0, so no ground height is subtracted.
        return box.GetPosition().altitude - 2.0;
    }
    // Distance travelled from a start position, feet.
    static double Travelled(const CSimulatedObject& box, const SPosition& start)
    {
        // Straight-line distance including any height change, not the length of the path.
        return box.GetPosition().VectorFrom(start).Length();
    }
};

TEST_F(RigidBodyTest, FreeFallIsExplicitEulerPositionFirst)
{
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 5000.0, 0.0));
    const double start = body->GetCGAltitude();
    // Must match the three sub-steps asserted below, because the expected fall depends on the step
    // length.
    const double dt = 0.1 / 3.0;
    for (int frame = 1; frame <= 10; ++frame) {
        RunFrame(*body);
        SCOPED_TRACE(frame);
        ASSERT_EQ(body->GetSubstepCount(), 3);
        const double t = frame * 0.1;
        EXPECT_NEAR(body->GetInertialVelocity().y, -kG * t, 1e-4);
        // When position advances before velocity, n sub-steps fall g*dt*dt*n*(n-1)/2, which is the
        // exact parabola less g*t*dt/2. After 1 s, n is 30 and the fall is 32.174/900*435 = 15.551
        // ft, where the exact parabola gives 16.087.
        EXPECT_NEAR(start - body->GetCGAltitude(), 0.5 * kG * t * t - 0.5 * kG * t * dt, 1e-3);
    }
    EXPECT_NEAR(body->GetInertialVelocity().y, -32.174, 1e-4);
    EXPECT_NEAR(start - body->GetCGAltitude(), 15.551, 1e-3);
    // A size of 0 makes MakeBody skip the box model, so there is no hull to build.
    EXPECT_EQ(body->GetBoundingSurfaces(), nullptr);
}

TEST_F(RigidBodyTest, SteadyRollKeepsAUnitAttitudeAndTrueGravity)
{
    // A frame of 1/30 s is run as a single sub-step, so the checks after each frame see each
    // integration step on its own.
    const double frame = 1.0 / 30.0;
    Situation().SetFrameSeconds(static_cast<float>(frame));
    for (double rate : {0.3, 1.0, 3.0}) {
        SCOPED_TRACE(rate);
        // The body falls about 57,900 ft in the simulated minute, so this height keeps it above
        // the plane throughout.
        auto body = MakeBody(0.0, 10.0, SVector(0.0, 90000.0, 0.0));
        // MakeBody derives the inertia from the size, so a size of 0 leaves it at zero. Equal
        // values on the three axes also mean that a free spin has no gyroscopic coupling, which is
        // why the rate can be expected to stay constant.
        body->SetInertia(SVector(5.0, 5.0, 5.0), SVector());
        body->SetBodyAngularVelocity(SVector(0.0, 0.0, rate));
        // Read back rather than taken from the double above: the situation was given a float, and
        // the acceleration check divides by the step actually used.
        const double dt = Situation().GetFrameSeconds();
        double fallSpeed = body->GetInertialVelocity().y;
        for (int step = 1; step <= 1800; ++step) {
            RunFrame(*body);
            ASSERT_EQ(body->GetSubstepCount(), 1);
            const SQuaternion& q = body->GetQuaternion();
            ASSERT_NEAR(std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z), 1.0, 1e-9) << step;
            const double speed = body->GetInertialVelocity().y;
            // The speed change over one step recovers the acceleration, which has to be plain
            // gravity at whatever roll angle the body has reached. Checking step by step shows
            // where an error begins, which the total after a minute would hide.
            ASSERT_NEAR((fallSpeed - speed) / dt, kG, 0.01) << step;
            fallSpeed = speed;
        }
        // It still turns: a minute at the rate.
        EXPECT_NEAR(body->GetBodyAngularVelocity().z, rate, 1e-12);
    }
}

// Failed checks counted instead of thrown, for the life of the object.
class CountedChecks {
public:
    // Installing the handler returns the one it replaces, which is kept for the destructor. The
    // list is static and outlives the object, so it is emptied here to start each case from zero.
    CountedChecks() : mPrevious(platform::setAssertionHandler(&count)) { failed().clear(); }
    ~CountedChecks() { platform::setAssertionHandler(mPrevious); }
    // A copy would put the previous handler back a second time, possibly while another object
    // still counts.
    CountedChecks(const CountedChecks&) = delete;
    CountedChecks& operator=(const CountedChecks&) = delete;
    // The handler is a plain function with no object to write to, so the list is shared by the
    // whole class. Two live objects would mix their counts.
    static std::vector<std::string>& failed()
    {
        static std::vector<std::string> list;
        return list;
    }

private:
    // Returning normally lets the simulation carry on after the failed check, so the test can
    // observe the recovery that follows.
    static void count(const char* expression, const char*, int) { failed().push_back(expression); }
    platform::AssertionHandler mPrevious;
};

bool IsFinite(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(RigidBodyTest, NonFiniteStateGoesBackToTheLastFiniteOneWithOneReport)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        SVector velocity;  // body axes, set before the frame
        SVector force;     // added for the one frame
        SVector moment;
        const char* report;
    };
    const Case cases[] = {
        {"velocity", SVector(0.0, nan, 0.0), SVector(), SVector(), "!timeDrtv.iPos.IsNaN()"},
        // Every sub-step of the frame: still one report.
        {"infinite force", SVector(), SVector(0.0, 0.0, HUGE_VAL), SVector(), "IsStateFinite()"},
        {"infinite moment", SVector(), SVector(), SVector(HUGE_VAL, 0.0, 0.0), "IsStateFinite()"},
        // A NaN derivative is snapped to 0 and never reaches the state.
        {"NaN force", SVector(), SVector(nan, 0.0, 0.0), SVector(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = MakeBody(4.0, 100.0, SVector(0.0, 500.0, 0.0));
        box->SetBodyAngularVelocity(SVector(0.0, 0.0, 0.5));
        for (int frame = 0; frame < 5; ++frame) RunFrame(*box);
        const SPosition before = box->GetPosition();
        // Created after the five ordinary frames, so a check that fails during those still fails
        // the test by throwing.
        CountedChecks checks;
        // In the cases with a finite velocity this sets zero, cancelling the speed gained over the
        // first five frames. The distance check below relies on that.
        box->SetBodyVelocity(c.velocity);
        if (!IsFinite(c.velocity)) box->PlacementChanged();
        box->SetAdditionalForces(c.force, c.moment);
        RunFrame(*box);
        // The disturbance lasts for one frame only; the frames that follow must run under gravity
        // alone.
        box->SetAdditionalForces(SVector(), SVector());
        if (c.report) {
            // Comparing the whole list checks the count as well as the text: a second report from
            // a later sub-step of the same frame would fail here.
            EXPECT_EQ(checks.failed(), std::vector<std::string>{c.report});
            // Back where it was, at rest, at most one frame of falling ago.
            EXPECT_LT(box->GetPosition().VectorFrom(before).Length(), 0.5);
        } else {
            EXPECT_TRUE(checks.failed().empty());
        }
        for (int frame = 0; frame < 30; ++frame) {
            RunFrame(*box);
            ASSERT_TRUE(std::isfinite(box->GetCGPosition().altitude)) << frame;
            ASSERT_TRUE(std::isfinite(box->GetPosition().latitude)) << frame;
            ASSERT_TRUE(IsFinite(box->GetInertialVelocity())) << frame;
            ASSERT_TRUE(IsFinite(box->GetBodyAngularVelocity())) << frame;
            const SQuaternion& q = box->GetQuaternion();
            ASSERT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-9) << frame;
        }
        // Counted again after 30 more frames, to show that the restored state does not set off
        // further reports.
        EXPECT_EQ(checks.failed().size(), c.report ? 1u : 0u);
        // Falling again from where it was put back.
        EXPECT_LT(box->GetInertialVelocity().y, -30.0);
    }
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
    // Holds the addresses of the six faces, the region and its eight corners, in a fixed order, so
    // that one comparison after the next frame shows whether the rebuild kept the same objects.
    std::vector<const void*> before;
    for (int i = 0; i < 6; ++i) {
        // The list counts from 1, hence i + 1.
        const CBoundingSurface* face = hull->GetSurfaces().at(static_cast<uint16_t>(i + 1));
        SCOPED_TRACE(i);
        EXPECT_NEAR(face->normal.x, expected[i].x, 1e-12);
        EXPECT_NEAR(face->normal.y, expected[i].y, 1e-12);
        EXPECT_NEAR(face->normal.z, expected[i].z, 1e-12);
        SVector centre;
        face->GetCenter(centre);
        // The box is centred on the model origin, so the vector to a face's centre points outward,
        // and a positive dot product means the normal does too.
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

TEST_F(RigidBodyTest, DroppedBoxComesToRestOnTheGround)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 3.0, 0.0));
    const SPosition start = box->GetPosition();
    for (int frame = 1; frame <= 100; ++frame) {
        RunFrame(*box);
        // The bottom starts 1 ft up and lands after about 0.25 s, in the third frame. The checks
        // wait until the tenth so that the landing has settled.
        if (frame < 10) continue;
        SCOPED_TRACE(frame);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
        // On the ground and still: the ground carries the weight and stops
        // the fall, instead of the hull sinking a sub-step at every step.
        EXPECT_NEAR(BottomClearance(*box), 0.0, 0.002);
        EXPECT_NEAR(box->GetInertialVelocity().y, 0.0, 0.01);
    }
    SVector drift = box->GetPosition().VectorFrom(start);
    // The 1 ft drop is expected, so only sideways movement counts as drift.
    drift.y = 0.0;
    EXPECT_LT(drift.Length(), 0.01);
}

// Height of the lowest of a 4 ft box's corners above the level plane.
double LowestCorner(const CSimulatedObject& box)
{
    double lowest = 1e9;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sign on each axis, so 0 to 7 visits each corner once; i
        // = 5 gives (2, -2, 2).
        const SVector corner(i & 1 ? 2.0 : -2.0, i & 2 ? 2.0 : -2.0, i & 4 ? 2.0 : -2.0);
        lowest = std::min(lowest, box.ToWorldFrame(corner).y);
    }
    return box.GetPosition().altitude + lowest;
}

TEST_F(RigidBodyTest, BoxesSetDownOrDroppedComeToRestAndStay)
{
    constexpr double kDegree = body_test::kPi / 180.0;
    struct Case {
        const char* what;
        double height; // of the centre
        SVector angles;
    };
    // A banked box reaches 2*(cos + sin) ft below its centre. At 5 degrees that is 2.167 ft, so
    // the first case starts with an edge just touching; at 20 degrees it is 2.563 ft, which leaves
    // a drop of about 2.44 ft from a height of 5.
    const Case cases[] = {
        {"set down with a 5 degree bank", 2.0 * (std::cos(5.0 * kDegree) + std::sin(5.0 * kDegree)),
            SVector(0.0, 0.0, 5.0 * kDegree)},
        {"dropped with a 20 degree bank", 5.0, SVector(0.0, 0.0, 20.0 * kDegree)},
        {"dropped flat", 5.0, SVector()},
        {"dropped with a 10 degree pitch", 5.0, SVector(10.0 * kDegree, 0.0, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = MakeBody(4.0, 200.0, SVector(0.0, c.height, 0.0));
        box->SetAngles(c.angles);
        // The angles are replaced after MakeBody has already initialized the body, so the change
        // is announced before the corners are measured or a frame is run.
        box->PlacementChanged();
        // The first case starts at zero height apart from rounding, so a tiny negative value is
        // accepted.
        ASSERT_GE(LowestCorner(*box), -1e-6);
        // 20 s to land, rock and settle before the resting position is recorded.
        for (int frame = 1; frame <= 200; ++frame) RunFrame(*box);
        const SPosition rest = box->GetPosition();
        // 300 s more.
        for (int frame = 1; frame <= 3000; ++frame) {
            RunFrame(*box);
            const SVector& spin = box->GetBodyAngularVelocity();
            ASSERT_LT(std::fabs(spin.x), 0.01) << frame;
            ASSERT_LT(std::fabs(spin.z), 0.01) << frame;
            ASSERT_LT(std::fabs(box->GetInertialVelocity().y), 0.05) << frame;
            // Bounded on both sides: the box may neither sink into the ground nor hover or stand
            // on an edge.
            ASSERT_LT(std::fabs(LowestCorner(*box)), 0.1) << frame;
        }
        EXPECT_NEAR(box->GetPosition().altitude, rest.altitude, 0.1);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
    }
}

TEST_F(RigidBodyTest, SlidingBoxStopsUnderKineticFriction)
{
    auto box = MakeBody(4.0, 100.0, SVector(0.0, 2.0, 0.0), 0.0, SVector(0.0, 0.0, 30.0));
    const SPosition start = box->GetPosition();
    RunFrame(*box);
    RunFrame(*box);
    const double v2 = box->GetInertialVelocity().z;
    RunFrame(*box);
    // The speed lost over the third frame gives the deceleration, 0.6*32.174 = 19.30 ft/s2, or
    // 0.643 ft/s for each sub-step.
    EXPECT_NEAR((v2 - box->GetInertialVelocity().z) / 0.1, 0.6 * kG, 0.05);
    for (int frame = 4; frame <= 15; ++frame) RunFrame(*box);
    // 45 sub-steps: still sliding; 48: stopped (the 47th stops it).
    EXPECT_GT(box->GetInertialVelocity().z, 0.5);
    RunFrame(*box);
    EXPECT_NEAR(box->GetInertialVelocity().z, 0.0, 1e-9);
    const double stopped = Travelled(*box, start);
    // From 30 ft/s, losing 0.643 a sub-step, the box moves during 47 sub-steps. Summing (30 -
    // 0.6435*k)/30 for k from 0 to 46 gives 23.81 ft; the continuous formula v*v/(2*a) would give
    // only 23.31.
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
    // The tangent of 10 degrees is 0.18, well under the friction coefficient of 0.6. The launched
    // box slows by 13.42 ft/s2, or 0.447 ft/s a sub-step, so it stops in the 12th sub-step, at the
    // end of frame 4, after 1.02 ft.
    const SlopeCase cases[] = {
        {10.0, 0.0, 0.0, 0.01},   // placed: static friction holds it
        {10.0, 5.0, 1.02, 0.01},  // launched: stops and stays
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.launch);
        // Set before Normal() and MakeBody are used, since both the starting offset and the pitch
        // come from it.
        SWorld::slope = c.degrees * body_test::kPi / 180.0;
        // Resting on its bottom face: the centre 2 ft from the plane along the
        // normal, a hair inside so that rounding cannot leave a gap.
        const SVector offset = SWorld::Normal() * (2.0 - 1e-9);
        auto box = MakeBody(4.0, 100.0, offset, SWorld::slope, SVector(0.0, 0.0, c.launch));
        // Confirms the sign of the pitch: the body's up axis must match the plane's normal.
        // Otherwise the box would not rest on its face, and the launch velocity, given in body
        // axes, would not run down the slope.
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
    // The slope's tangent of 0.84 exceeds 0.6, so the box keeps accelerating at 32.174*(0.6428 -
    // 0.6*0.7660) = 5.89 ft/s2. The factor 2.0 is the 20 frames in seconds.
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
        // The altitude is that of the box's centre, so the box floats half submerged. The offset
        // is g*dt*dt with dt = 1/30 s, about 0.036 ft.
        EXPECT_NEAR(box->GetPosition().altitude, -kG / 900.0, 1e-4);
    }
}

// Wheels as the contact step sees them.
class FakeSuspension : public CSuspensionContact {
public:
    // These fields are the answers the contact step gets from the wheels; a test sets them before
    // calling UpdateGroundContact.
    int touching = 0;
    int summary = 0;
    bool ownsEverything = false;
    int drags = 0;
    void SumDrag(SVector& force, SVector& moment, int) override
    {
        // Counts the calls and returns zero force and moment, so the fake wheels never move the
        // body.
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
    // A summary of 2 gives kContactAll whether or not a wheel touches. With a summary of 0, owning
    // the corners gives kContactSome, and only when the wheels neither touch nor own a corner is
    // the hull itself in contact.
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
        // With the centre at 1.9 ft the bottom starts 0.1 ft inside the ground, so there is
        // contact from the first frame.
        auto box = MakeBody(4.0, 100.0, SVector(0.0, 1.9, 0.0));
        RunFrame(*box);
        FakeSuspension wheels;
        wheels.touching = c.touching;
        wheels.summary = c.summary;
        wheels.ownsEverything = c.owns;
        // The frame above ran without these wheels, so the ground is probed again and the contact
        // step is then called directly with the fake.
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
    // Clears the lowest bit of the fixture's 7 after a normal frame has set the contact state, so
    // the next call has an earlier state to keep. The fixture's destructor restores the global.
    objectCollisions = 6;
    FakeSuspension wheels;
    box->GetBoundingSurfaces()->UpdateGroundContact(&wheels);
    EXPECT_EQ(wheels.drags, 1);
    EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), kContactPart);
}

} // namespace
