// The wheels: the unit's tags and tables, its brake commands, the weight
// split of the three layouts, the struts at rest, braking and rolling on the
// plane, the manager's streams and its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "shell/startup/settings.h"
#include "sim/ports/port.h"
#include "wheels_fixture.h"
#include "vehicle_fakes.h"

namespace {

using wheels_test::kTricycle;
using wheels_test::makeVehicle;
using wheels_test::SWheel;
using wheels_test::vehicleFile;

// Gravity in ft/s². The strut constants and the expected decelerations are worked out from it.
constexpr double kSuspensionG = 32.174;

// ---------------------------------------------------------------- the unit

TEST(SuspensionUnitTest, TagsAreClampedNormalisedAndConverted)
{
    // Pairs the tags as they stand in a file with the values after reading. Only the sign of the
    // two switches is kept, so 5 becomes 1 and -7 becomes -1, and 45 degrees become a quarter of
    // pi in radians.
    struct SCase {
        const char* tags;
        int32_t steerable, brake;
        double steering; // rad
    } const cases[] = {
        {"<ster>\n5\n<brak>\n-7\n", 1, -1, 0.0},
        {"<ster>\n-3\n<brak>\n2\n", -1, 1, 0.0},
        {"<ster>\n0\n<brak>\n0\n<mStr>\n45\n", 0, 0, 0.7853981633974483},
    };
    for (const SCase& c : cases) {
        CSuspension unit;
        sim_test::readObject(unit, std::string("<bgno>\n") + c.tags + "<endo>\n", 'sveh');
        EXPECT_EQ(unit.steerable, c.steerable) << c.tags;
        EXPECT_EQ(unit.brake, c.brake) << c.tags;
        EXPECT_NEAR(unit.maxSteering, c.steering, 1e-12) << c.tags;
    }
}

TEST(SuspensionUnitTest, TheSurfaceNameIsWrittenUnderThePartNamesComment)
{
    // Only the two names are set. The others keep their defaults, which is why neither the
    // steering nor the brake tag may appear in the text.
    CSuspension unit;
    unit.partName = "gear";
    unit.surfaceName = "wheel";
    const std::string text = sim_test::writeObject(unit, 'sveh');
    const auto first = text.find("-- wheel part name --");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("-- wheel part name --", first + 1), std::string::npos);
    EXPECT_EQ(text.find("<ster>"), std::string::npos);
    EXPECT_EQ(text.find("<brkF>"), std::string::npos);
    // Nothing of a unit goes into a situation.
    EXPECT_EQ(sim_test::writeObject(unit, 'levl').find("<name>"), std::string::npos);
}

TEST(SuspensionUnitTest, FrictionComesFromTheTablesTimesTheSlickness)
{
    // The setting is global, so its value is kept and put back after the loop; the later rolling
    // tests depend on it.
    const int32_t saved = ignoreSlickness;
    struct SCase {
        int32_t type;
        double slickness;
        int32_t ignore;
        double rolling, grip;
    } const cases[] = {
        {-1, 0.5, 0, 0.02, 0.5},   // unknown ground: the first entry, no slickness
        {0, 1.0, 0, 0.02, 0.5},     // Concrete
        {2, 1.0, 0, 0.05, 0.3},     // Turf
        {11, 0.5, 0, 0.005, 0.025}, // Ice on a slick runway
        {11, 0.5, 1, 0.01, 0.05},   // ... with the slickness ignored
        {13, 1.0, 0, 0.02, 0.4},    // Treated, the last kind
        {14, 1.0, 0, 0.02, 0.5},    // past the kinds: the first entry
        {55, 1.0, 0, 0.02, 0.5},
        {100000, 1.0, 0, 0.02, 0.5},
    };
    // On Ice, type 11, the table gives 0.01 and 0.05. A slickness of 0.5 halves both to 0.005 and
    // 0.025, unless the setting tells the unit to ignore it.
    for (const SCase& c : cases) {
        CSuspension unit;
        unit.slickness = c.slickness;
        ignoreSlickness = c.ignore;
        EXPECT_NEAR(unit.GetRollingFriction(c.type), c.rolling, 1e-7) << c.type;
        EXPECT_NEAR(unit.GetGrip(c.type), c.grip, 1e-7) << c.type;
    }
    ignoreSlickness = saved;
    // Each table holds the fourteen kinds four times over.
    for (int i = 0; i < kWheelFrictionEntries; ++i) {
        // The tables have 56 entries, but a lookup does not use the repeats. Type 55 would be the
        // entry of 13 with a grip of 0.4, whereas the cases above expect 0.5, the first entry.
        EXPECT_EQ(kWheelGrip[i], kWheelGrip[i % 14]) << i;
        EXPECT_EQ(kWheelRollingFriction[i], kWheelRollingFriction[i % 14]) << i;
    }
}

TEST(SuspensionUnitTest, BrakeCommandsFollowTheSideAndTheRates)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, 20.0);
    // The brake rates are per second and are multiplied by this step: 0.3333 a second is 0.03333 a
    // step when applying, and 1 a second is 0.1 when letting go.
    vehicle->SetTimeStep(0.1);
    CSuspension& left = vehicle->Unit(2); // brake side -1
    CSuspension& right = vehicle->Unit(3);

    // Side 1 is not this unit's side, so the command must pass it by. Its own side -1 is taken
    // next, and side 0 speaks to both.
    left.SetBrake(1.0, 1);
    EXPECT_EQ(left.brakeInput, 0.0);
    left.SetBrake(0.7, -1);
    EXPECT_EQ(left.brakeInput, 0.7);
    EXPECT_EQ(left.brakeHold, -1);
    left.SetBrake(0.0, 0);
    EXPECT_EQ(left.brakeHold, 0);

    // Unlike SetBrake this adds a little per step and sets the hold to 1, a count that UpdateBrake
    // raises, and not to -1, which stays.
    right.ApplyBrake(0);
    EXPECT_NEAR(right.brakeInput, 0.3333 * 0.1, 1e-12);
    EXPECT_EQ(right.brakeHold, 1);
    // The hold counts the steps past the command, then the brake lets go at
    // one per second.
    const int32_t substeps = vehicle->GetSubstepCount();
    // Each update adds one to the hold, so it reaches substeps + 1. The next update finds the
    // limit passed and sets it to 0; only then does the brake input start to fall.
    for (int32_t i = 0; i < substeps; ++i) right.UpdateBrake();
    EXPECT_EQ(right.brakeHold, substeps + 1);
    right.UpdateBrake();
    EXPECT_EQ(right.brakeHold, 0);
    right.brakeInput = 0.8;
    right.UpdateBrake();
    EXPECT_NEAR(right.brakeInput, 0.7, 1e-12);
    // A full step would take off 0.1 and lead to -0.05, so the input has to stop at 0.
    right.brakeInput = 0.05;
    right.UpdateBrake();
    EXPECT_EQ(right.brakeInput, 0.0);

    // The parking brake sets the input to full and the hold to -1. Updates neither count this hold
    // nor let it go; a second toggle does, at once and without the gradual release.
    right.ToggleParkingBrake();
    EXPECT_EQ(right.brakeHold, -1);
    EXPECT_EQ(right.brakeInput, 1.0);
    right.UpdateBrake();
    EXPECT_EQ(right.brakeInput, 1.0);
    right.ToggleParkingBrake();
    EXPECT_EQ(right.brakeHold, 0);
    EXPECT_EQ(right.brakeInput, 0.0);

    // Only a steerable unit takes the steering.
    vehicle->Wheels().SetSteering(0.5);
    EXPECT_EQ(vehicle->Unit(1).steeringInput, 0.5);
    EXPECT_EQ(left.steeringInput, 0.0);
    // Half of the 30 degree limit is 15 degrees, handed out in radians.
    EXPECT_NEAR(vehicle->Unit(1).GetSteeringAngle(), 0.5 * 30.0 * kWheelRadiansPerDegree, 1e-12);
}

TEST(SuspensionUnitTest, AUnitWithoutASurfaceGivesNothing)
{
    CSuspension unit;
    // Leftovers of an earlier step are planted first, so that the zeros below prove that they were
    // cleared and not merely never set. A wheel without its surface must not go on pushing.
    unit.compression = 0.3;
    unit.force = SVector(1.0, 2.0, 3.0);
    EXPECT_EQ(unit.ComputeForces(), 0);
    EXPECT_EQ(unit.compression, 0.0);
    EXPECT_EQ(unit.force.Length(), 0.0);
    EXPECT_EQ(unit.moment.Length(), 0.0);
}

// ---------------------------------------------------------------- the weight split

struct SSplitCase {
    const char* name;
    const char* type;
    std::vector<SWheel> wheels;
    // The place of the centre of mass along the vehicle, with forward positive as for the wheels'
    // last coordinate.
    double cz;
    std::vector<double> shares; // in unit order
};

TEST(SuspensionManagerTest, TheWeightIsSplitByTheLeverRule)
{
    // Each axle carries weight in proportion to the distance of the centre of mass from the other
    // one. With the nose at 6 and the mains at -1 the nose gets 1 / 7. With the tail at -15 and
    // the mains at 1 the tail gets 1 / 16 = 0.0625. When all wheels share one line the distance is
    // zero and would be divided by, so the weight is split evenly.
    const SSplitCase cases[] = {
        {"tricycle", "TRICYCLE", kTricycle, 0.0, {1.0 / 7.0, 3.0 / 7.0, 3.0 / 7.0}},
        {"tricycle over the mains", "TRICYCLE", kTricycle, -1.0, {0.0, 0.5, 0.5}},
        {"tail-dragger", "TAIL_DRAGGER",
            {{"left", -3.0, -3.0, 1.0}, {"tail", 0.0, -3.0, -15.0}, {"right", 3.0, -3.0, 1.0}}, 0.0,
            {0.46875, 0.0625, 0.46875}},
        {"four wheels", "FOUR_WHEELER",
            {{"rl", -3.0, -3.0, -5.0}, {"fl", -3.0, -3.0, 5.0}, {"rr", 3.0, -3.0, -5.0}, {"fr", 3.0, -3.0, 5.0}},
            1.0, {0.2, 0.3, 0.2, 0.3}},
        {"four wheels, one axle line", "FOUR_WHEELER",
            {{"a", -3.0, -3.0, 2.0}, {"b", -1.0, -3.0, 2.0}, {"c", 1.0, -3.0, 2.0}, {"d", 3.0, -3.0, 2.0}}, 0.0,
            {0.25, 0.25, 0.25, 0.25}},
        {"an unknown type is a tricycle", "TRIKE", kTricycle, 0.0, {1.0 / 7.0, 3.0 / 7.0, 3.0 / 7.0}},
    };
    for (const SSplitCase& c : cases) {
        wheels_test::WheelWorld world;
        auto vehicle = makeVehicle(vehicleFile(100.0, c.type, c.wheels), c.wheels, 100.0, 20.0, SVector(),
                SVector(0.0, 0.0, c.cz));
        ASSERT_TRUE(vehicle->Wheels().IsPrepared()) << c.name;
        double sum = 0.0;
        // Units are numbered from 1 while the shares are counted from 0, hence the added one.
        for (size_t i = 0; i < c.shares.size(); ++i) {
            EXPECT_NEAR(vehicle->Unit(static_cast<int>(i) + 1).loadShare, c.shares[i], 1e-12) << c.name << " " << i;
            sum += vehicle->Unit(static_cast<int>(i) + 1).loadShare;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << c.name;
    }
}

TEST(SuspensionManagerTest, StrutsFollowTheirShareOfTheMaximumOrElseTheActualMass)
{
    // A maximum of 0 means that none was given, and the struts are then made for the actual mass
    // of 100.
    for (const double maximum : {250.0, 0.0}) {
        wheels_test::WheelWorld world;
        auto vehicle = makeVehicle(vehicleFile(maximum, "TRICYCLE", kTricycle), kTricycle, 100.0, 20.0);
        const double mass = maximum > 0.0 ? maximum : 100.0;
        // The struts are made to sink half a foot under the maximum mass, so the frequency is the
        // root of g / 0.5. For 250 the nose carries a seventh: its spring is 64.348 * 250 / 7,
        // about 2298. The damper is twice mass times frequency, the critical damping, with a
        // negative sign as it works against the motion.
        const double omega = std::sqrt(kSuspensionG / 0.5);
        EXPECT_NEAR(omega, 8.0217, 0.0001);
        const CSuspension& nose = vehicle->Unit(1);
        EXPECT_NEAR(nose.springConstant, omega * omega * mass / 7.0, 1e-6) << maximum;
        EXPECT_NEAR(nose.damperConstant, -(mass / 7.0 * omega * 2.0), 1e-6) << maximum;
    }
}

TEST(SuspensionManagerTest, PreparingAnotherCountOfUnitsIsRefused)
{
    wheels_test::WheelWorld world;
    const std::vector<SWheel> two = {{"left", -3.0, -3.0, 0.0}, {"right", 3.0, -3.0, 0.0}};
    // Building the vehicle prepares its wheels, so the exception comes out of makeVehicle. The
    // failure line is reached only if nothing was thrown.
    try {
        makeVehicle(vehicleFile(100.0, "TRICYCLE", two), two, 100.0, 20.0);
        FAIL() << "two wheels were prepared";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "I'm not prepared for this suspension");
    }
    // Splitting the weight needs the place of each wheel, which comes from its surface. Called
    // directly the split throws, whereas Prepare on the same manager returns quietly and leaves it
    // unprepared.
    CSuspensionManager manager;
    manager.AddSuspension(new CSuspension);
    try {
        manager.DistributeTricycle();
        FAIL() << "a unit without a surface was split";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Need to associate Suspension with Damage Region");
    }
    // Without surfaces the manager waits.
    manager.Prepare();
    EXPECT_FALSE(manager.IsPrepared());
}

// ---------------------------------------------------------------- on the ground

// Frames until the vehicle stops (at most the limit), and the distance run.
struct SRun {
    double distance = 0.0;
    double seconds = 0.0;
};

// Runs whole frames of 0.1 s until the forward speed is at most 0.05 ft/s. If the limit comes
// first, the distance so far is returned. It is measured along z, so the vehicle must be heading
// that way.
SRun runUntilStopped(wheels_test::WheelVehicle& vehicle, double limit)
{
    const SPosition start = vehicle.GetPosition();
    SRun run;
    while (run.seconds < limit && vehicle.GetBodyVelocity().z > 0.05) {
        body_test::WorldFixture::RunFrame(vehicle);
        run.seconds += 0.1;
    }
    run.distance = vehicle.GetPosition().VectorFrom(start).z;
    return run;
}

// The mean deceleration between two speeds (ft/s²).
double deceleration(wheels_test::WheelVehicle& vehicle, double from, double to)
{
    // Looks at the speed before each frame and takes the mean slope between the first samples at
    // or below the two speeds. These must lie more than one frame's loss apart, or no time would
    // pass between them. If the lower speed is not reached within 60 s the result is 0, which
    // fails the caller's check.
    double t = 0.0;
    double vFrom = 0.0;
    double tFrom = -1.0;
    while (t < 60.0) {
        const double v = vehicle.GetBodyVelocity().z;
        if (tFrom < 0.0 && v <= from) {
            tFrom = t;
            // Keeps the speed really measured and not the one asked for, as a frame can step past
            // it by more than a foot per second.
            vFrom = v;
        }
        if (tFrom >= 0.0 && v <= to) return (vFrom - v) / (t - tFrom);
        body_test::WorldFixture::RunFrame(vehicle);
        t += 0.1;
    }
    return 0.0;
}

TEST(SuspensionManagerTest, ATricycleSettlesLevelOnItsStruts)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(125.0, "TRICYCLE", kTricycle), kTricycle, 100.0, wheels_test::kTouchHeight);
    // Ten seconds of frames let the struts stop bouncing before they are measured.
    for (int i = 0; i < 100; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    // The struts sink 0.5 ft under the maximum mass of 125, so 100 gives 0.4 ft. Each strut is
    // made for its own share of the weight, so all three sink alike and the vehicle stays level.
    const double expected = 0.5 * 100.0 / 125.0;
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(vehicle->Unit(i).compression, expected, 0.02 * expected) << i;
    EXPECT_NEAR(vehicle->GetAngles().x, 0.0, 0.002);
    EXPECT_NEAR(vehicle->GetAngles().z, 0.0, 0.002);
    EXPECT_EQ(vehicle->Wheels().GetContactSummary(), 2);
    // The state itself: all wheels down, which stops no engine.
    EXPECT_EQ(vehicle->IsOnGround(), kContactAll);
    EXPECT_LT(vehicle->GetInertialVelocity().Length(), 0.01);
}

// The vehicle asks its own wheels and ports: the ground-brake key, the turn
// radius on the ground and the pressures the ports sense.
TEST(SuspensionManagerTest, TheVehicleReachesItsWheelsAndPortsDirectly)
{
    wheels_test::WheelWorld world;
    // The file ends with the end tag and its line break, seven characters in all. Inserting before
    // them keeps the ports inside the vehicle's own block.
    std::string file = vehicleFile(125.0, "TRICYCLE", kTricycle);
    // The vehicle's own items go before its end.
    file.insert(file.size() - 7, "<psys>\n<bgno>\n<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<endo>\n<endo>\n");
    auto vehicle = makeVehicle(file, kTricycle, 100.0, wheels_test::kTouchHeight);
    ASSERT_NE(vehicle->GetPorts(), nullptr);
    // A port at rest must read what the vehicle itself reports, both before the first frame and
    // after the frames have updated it.
    EXPECT_NEAR(vehicle->GetPorts()->GetStaticPressure(1), vehicle->GetStaticAirPressure(), 0.01);
    for (int i = 0; i < 30; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    EXPECT_NEAR(vehicle->GetPorts()->GetStaticPressure(1), vehicle->GetStaticAirPressure(), 0.01);
    EXPECT_FALSE(vehicle->Wheels().AnyBrakeApplied());
    vehicle->SuspensionKey();
    EXPECT_TRUE(vehicle->Wheels().AnyBrakeApplied());
    // The nose wheel's grip on Concrete, its share and its steering limit.
    const double limit = vehicle->Wheels().GetSteeringForceLimit();
    ASSERT_GT(limit, 0.0);
    // At 40 ft/s the square of the speed is 1600. Divided by the sideways acceleration that the
    // steered wheel can hold, limit times g, it gives the radius.
    vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 40.0));
    EXPECT_NEAR(vehicle->GetGroundTurnRadius(), 1600.0 / (limit * kSuspensionG), 1e-9);
}

struct SRollCase {
    const char* name;
    int32_t groundType;
    bool braked;
    int32_t runwayCode; // 0 for a dry runway
    int32_t ignoreSlickness;
    double deceleration; // ft/s²
};

// The weather's precipitation that gives each runway condition code.
int32_t gPrecipitation = 0;

TEST(SuspensionManagerTest, BrakingAndRollingDecelerateByGripAndRollingFriction)
{
    const SRollCase cases[] = {
        {"braked on Concrete", 0, true, 0, 0, 0.5 * kSuspensionG},
        {"braked on a slick runway", 0, true, 4, 0, 0.25 * kSuspensionG},
        {"braked, slickness ignored", 0, true, 4, 1, 0.5 * kSuspensionG},
        {"rolling on Concrete", 0, false, 0, 0, 0.02 * kSuspensionG},
        {"rolling on Turf", 2, false, 0, 0, 0.05 * kSuspensionG},
    };
    for (const SRollCase& c : cases) {
        wheels_test::WheelWorld world;
        body_test::SWorld::groundType = c.groundType;
        ignoreSlickness = c.ignoreSlickness;
        // Kept once the world stands and put back at the end of each round, so that one case's
        // weather does not reach the next.
        SVehicleHooks saved = gVehicleHooks;
        // This precipitation leads to runway condition 4 with a slickness of 0.5, so the braking
        // of 0.5 g falls to 0.25 g.
        gPrecipitation = c.runwayCode == 4 ? 0x4000 : 0;
        // The hook captures nothing, so the case's value reaches it through the file's variable.
        gVehicleHooks.weatherAt = [](CObjectWeatherBase*, const SPosition&, SIcingWeather& weather) {
            weather.precipitation = gPrecipitation;
            return true;
        };
        auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, wheels_test::kTouchHeight,
                SVector(0.0, 0.0, 60.0));
        if (c.braked) vehicle->Wheels().SetBrake(1.0, 0);
        // The vehicle starts at 60 ft/s and is measured from 55, which gives the struts time to
        // settle. Rolling is followed to 50 only: at 0.02 g, about 0.64 ft/s², going down to 10
        // would take some 70 s, more than the 60 s that are watched.
        const double measured = deceleration(*vehicle, 55.0, c.braked ? 10.0 : 50.0);
        EXPECT_NEAR(measured, c.deceleration, 0.02 * c.deceleration) << c.name;
        gVehicleHooks = saved;
    }
}

TEST(SuspensionManagerTest, BrakedFromSixtyFeetPerSecondItStopsInAHundredAndTwelveFeet)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, wheels_test::kTouchHeight);
    // The struts settle before the speed is set, so the run starts with the full weight on the
    // wheels.
    for (int i = 0; i < 30; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 60.0));
    vehicle->Wheels().SetBrake(1.0, 0);
    const SRun run = runUntilStopped(*vehicle, 30.0);
    // The distance is the speed squared over twice the deceleration: 3600 / (2 * 0.5 * 32.174) =
    // 111.9 ft.
    EXPECT_NEAR(run.distance, 111.9, 0.03 * 111.9);
    // At rest the parked wheels hold it: no creeping back.
    for (int i = 0; i < 20; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    EXPECT_NEAR(vehicle->GetBodyVelocity().z, 0.0, 0.05);
    EXPECT_EQ(vehicle->GetBrakeState(), 1);
}

TEST(SuspensionManagerTest, ContactSummaryAndRunwayConditionTables)
{
    CSuspensionManager manager;
    // With three units the summary is 0 for no wheel down, 3 for some and 2 for all of them. The
    // numbers do not rise with the count, so they must not be compared by size.
    for (int i = 0; i < 3; ++i) manager.AddSuspension(new CSuspension);
    for (const auto& [wheels, summary] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{3, 2}}) {
        manager.wheelsOnGround = wheels;
        EXPECT_EQ(manager.GetContactSummary(), summary) << wheels;
    }
    // The codes 0 to 5 have their own slickness. Anything else, such as 6 or -1, counts as a dry
    // runway with 1.0.
    for (const auto& [code, slickness] : {std::pair{0, 1.0}, std::pair{1, 0.95}, std::pair{2, 0.9},
             std::pair{3, 0.8}, std::pair{4, 0.5}, std::pair{5, 0.1}, std::pair{6, 1.0}, std::pair{-1, 1.0}}) {
        manager.SetRunwayCondition(code);
        // Asking the last unit shows that the condition went through the whole list and not just
        // to the first.
        EXPECT_EQ(manager.GetUnit(3)->slickness, slickness) << code;
    }
}

// ---------------------------------------------------------------- streams

TEST(SuspensionManagerTest, RoundTripsInBothFormsAndTheSkippedTypeNumber)
{
    // The first wheel has a number between its tag and its block, the second has none. Both must
    // be read, and the number is dropped.
    const std::string file = "<bgno>\n<type>\nTAIL_DRAGGER\n<cgFx>\n250\n"
            "<susp>\n1\n<bgno>\n<name>\ntailwheel\n<damn>\ntail\n<ster>\n-1\n<brkF>\n0.5\n<drag>\n0.2\n"
            "<fxht>\n0.25\n<mStr>\n20\n<actn>\n1\n<endo>\n"
            "<susp>\n<bgno>\n<damn>\nleft\n<brak>\n-1\n<endo>\n"
            "<endo>\n";
    CSuspensionManager original;
    sim_test::readObject(original, file, 'sveh');
    ASSERT_EQ(original.GetCount(), 2);
    EXPECT_EQ(original.type, kTailDragger);
    EXPECT_EQ(original.cgForceScalar, 250.0);
    EXPECT_EQ(original.GetUnit(2)->brake, -1);
    const std::string text = sim_test::writeObject(original, 'sveh');
    // Each copy goes through one of the stream's forms and is then written as text again.
    // Comparing that text with the original's shows a value that either form loses or changes.
    for (const int32_t mode : sim_test::kModes) {
        CSuspensionManager copy;
        sim_test::readObject(copy, sim_test::writeObject(original, 'sveh', mode), 'sveh', mode);
        EXPECT_EQ(sim_test::writeObject(copy, 'sveh'), text) << mode;
        const CSuspension& tail = *copy.GetUnit(1);
        EXPECT_EQ(tail.steerable, -1);
        EXPECT_EQ(tail.brakeFactor, 0.5);
        EXPECT_EQ(tail.dragConstant, 0.2);
        EXPECT_EQ(tail.heightAdjustment, 0.25);
        EXPECT_EQ(tail.action, 1);
        // The file gives degrees and the unit holds radians, so writing has to convert back;
        // otherwise each round trip would shrink the angle.
        EXPECT_NEAR(tail.maxSteering, 20.0 * kWheelRadiansPerDegree, 1e-12);
        EXPECT_STREQ(tail.partName.getText(), "tailwheel");
    }
    // A situation holds nothing of the wheels.
    EXPECT_EQ(sim_test::writeObject(original, 'levl').find("<susp>"), std::string::npos);
}

TEST(SuspensionManagerTest, ThroughTheVehicleTheWheelsAreWrittenAndCloned)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, 20.0);
    const std::string written = sim_test::writeObject(*vehicle, kVehicleStream);
    EXPECT_NE(written.find("---- suspension ----"), std::string::npos);
    std::unique_ptr<CVehicle> copy(static_cast<CVehicle*>(vehicle->Clone()));
    // The copy needs a manager and units of its own whose owner is the copy. Units shared with the
    // original, or still naming it as owner, would push the wrong vehicle.
    auto& wheels = static_cast<CSuspensionManager&>(*copy->GetSuspensionManager());
    ASSERT_EQ(wheels.GetCount(), 3);
    EXPECT_EQ(wheels.GetOwner(), copy.get());
    EXPECT_EQ(wheels.GetUnit(1)->owner, copy.get());
    EXPECT_NE(wheels.GetUnit(1), vehicle->Wheels().GetUnit(1));
    // The copy's wheels wait for a hull of their own.
    EXPECT_EQ(wheels.GetUnit(1)->surface, nullptr);
    EXPECT_NE(vehicle->Unit(1).surface, nullptr);
    // A vehicle file without wheels keeps no manager.
    wheels_test::WheelVehicle bare;
    sim_test::readObject(bare, "<bgno>\n<sspm>\n<bgno>\n<type>\nTRICYCLE\n<endo>\n<endo>\n", kVehicleStream);
    EXPECT_EQ(bare.GetSuspensionManager(), nullptr);
}

} // namespace

namespace {

// ---------------------------------------------------------------- ground, parts and placing

uint32_t gHitGestalt = 0;
// Lives as long as the program, so the pointer that the pick puts into the hit stays valid after
// it returns.
CWorldObject gHitObject;
double gSegmentFrom = 0.0;
double gSegmentTo = 0.0;

// Answers each pick with a hit on gHitObject and notes the altitudes of the segment asked for. The
// ground lies 1 ft above the segment's lower end, a height that the test can work out again from
// gSegmentTo.
int objectPick(const SPosition& from, const SPosition& to, int32_t mask, SPickHit& hit, CWorldObject*, int)
{
    EXPECT_EQ(mask, 251);
    gSegmentFrom = from.altitude;
    gSegmentTo = to.altitude;
    hit.fraction = 0.5;
    // The normal has length 1, as 0.36 + 0.64 = 1, and leans sideways, so it cannot be mistaken
    // for that of level ground.
    hit.normal = SVector(0.6, 0.8, 0.0);
    hit.groundHeight = to.altitude + 1.0;
    hit.terrain = 0;
    gHitObject.SetGestalt(gHitGestalt);
    hit.object = &gHitObject;
    return 1;
}

TEST(SuspensionUnitTest, AHitOnASimulatedObjectGivesWayToTheTerrain)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, 20.0);
    gSimulationHooks.pick = &objectPick;
    // An ordinary object is taken as ground to stand on. With the simulated kind the same hit is
    // thrown away, and height and normal come from the ground the vehicle already knows.
    for (const uint32_t gestalt : {0u, kGestaltSimulatedObject}) {
        gHitGestalt = gestalt;
        CSuspension& nose = vehicle->Unit(1);
        // The probe starts from this position, which is normally set while the forces are worked
        // out. It is set by hand here because ProbeGround is called alone.
        nose.contactPosition = vehicle->GetPosition();
        double height = 0.0;
        SVector normal;
        nose.ProbeGround(height, normal);
        if (gestalt == 0) {
            EXPECT_NEAR(normal.x, 0.6, 1e-12);
            EXPECT_EQ(height, gSegmentTo + 1.0);
            // The segment spans the vehicle's box and 5 ft beyond each side.
            EXPECT_GT(gSegmentFrom - nose.contactPosition.altitude, 5.0);
            EXPECT_LT(gSegmentTo - nose.contactPosition.altitude, -5.0);
        } else {
            EXPECT_EQ(normal.x, vehicle->GetGroundNormal().x);
            EXPECT_EQ(normal.y, vehicle->GetGroundNormal().y);
            EXPECT_EQ(height, vehicle->GetGroundHeight());
        }
    }
}

TEST(SuspensionUnitTest, WheelPartsSlideSwingAndSteer)
{
    wheels_test::WheelWorld world;
    // The nose slides (its wheel half a foot above its surface), the right main
    // swings on an arm of 1 ft, the left main's arm has no length.
    const std::vector<SWheel> wheels = {
        {"nose", 0.0, -1.0, 6.0, "<name>\nnoseGear\n<ster>\n1\n<mStr>\n30\n"},
        {"left", -3.0, -1.0, -1.0, "<name>\nleftGear\n<actn>\n1\n"},
        {"right", 3.0, -1.0, -1.0, "<name>\nrightGear\n<actn>\n1\n"},
    };
    // The arm is the sideways distance between a part and its wheel's surface: 3 - 2 = 1 ft on the
    // right, and 0 on the left, where both lie at -3.
    auto* model = wheels_test::wheelModel(wheels);
    model->parts["noseGear"].position = SVector(0.0, -0.5, 6.0);
    model->parts["leftGear"].position = SVector(-3.0, -1.0, -1.0);
    model->parts["rightGear"].position = SVector(2.0, -1.0, -1.0);
    auto vehicle = makeVehicle(vehicleFile(125.0, "TRICYCLE", wheels), wheels, 100.0, wheels_test::kTouchHeight,
            SVector(), SVector(), body_test::kOrigin, model);
    vehicle->Wheels().SetSteering(0.5);
    for (int i = 0; i < 60; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    // A part is modelled at a compression of 0.5. Carrying 100 of 125 the strut is at 0.4, so the
    // travel is -0.1 and the nose wheel moves from -0.5 to -0.6.
    const double travel = vehicle->Unit(1).compression - 0.5;
    EXPECT_NEAR(travel, -0.1, 0.01);
    EXPECT_NEAR(model->parts["noseGear"].position.y, -0.5 + travel, 1e-9);
    EXPECT_NEAR(model->parts["noseGear"].rotation.y, 0.5 * 30.0 * kWheelRadiansPerDegree, 1e-12);
    // The angle's sine is the travel over the arm. With an arm of 1 ft the travel of -0.1 gives
    // about -0.1 rad.
    const double swing = std::asin(vehicle->Unit(3).compression - 0.5);
    EXPECT_NEAR(model->parts["rightGear"].rotation.z, swing, 1e-9);
    // Without an arm the same division would be by zero, so this part must be left as it is and
    // not be given an angle that is not a number.
    const SVector& still = model->parts["leftGear"].rotation;
    EXPECT_EQ(still.x, 0.0);
    EXPECT_EQ(still.y, 0.0);
    EXPECT_EQ(still.z, 0.0);
}

TEST(SuspensionManagerTest, PlacingOnTheGroundLevelsOnThePlaneOfTheFirstThreeWheels)
{
    // Three wheels in one line span no plane: the normal has no length and gives no angles. The
    // vehicle then keeps the pitch of 0.1 it had, while the tricycle is levelled to 0.
    struct SCase {
        const char* name;
        std::vector<SWheel> wheels;
        double pitch; // after placing
    } const cases[] = {
        {"tricycle", kTricycle, 0.0},
        {"wheels in one line", {{"a", 0.0, -1.0, -1.0}, {"b", 0.0, -1.0, 1.0}, {"c", 0.0, -1.0, 3.0}}, 0.1},
    };
    for (const SCase& c : cases) {
        wheels_test::WheelWorld world;
        auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", c.wheels), c.wheels, 100.0, 20.0);
        vehicle->SetAngles(SVector(0.1, 0.3, 0.0));
        vehicle->Wheels().SetForced(1);
        vehicle->Wheels().PlaceOnGround();
        EXPECT_NEAR(vehicle->GetAngles().x, c.pitch, 1e-12) << c.name;
        // Placing changes the pitch and the roll; the heading of 0.3 must survive it.
        EXPECT_NEAR(vehicle->GetAngles().y, 0.3, 1e-12) << c.name;
        EXPECT_FALSE(std::isnan(vehicle->GetAngles().z)) << c.name;
    }
    // Forced, the vehicle comes down until its lowest attach point is on
    // the ground.
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, 20.0);
    vehicle->Wheels().SetForced(1);
    vehicle->Wheels().PlaceOnGround();
    // The attach points lie 1 ft below the vehicle's origin, so from 20 ft it comes down to 1 ft
    // above the ground.
    EXPECT_NEAR(vehicle->GetAltitude() - body_test::kOrigin.altitude, 1.0, 1e-6);
}

TEST(SuspensionManagerTest, AWheelSunkTooDeepLiftsTheVehicle)
{
    wheels_test::WheelWorld world;
    // Fully extended the wheels reach 1.5 ft below the origin; at 0.3 ft they
    // are 1.2 ft deep, 0.2 ft beyond twice the maximum compression.
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, 0.3);
    vehicle->SetTimeStep(0.02);
    const double before = vehicle->GetAltitude();
    // The forces are asked for directly and not through a frame, so the change in altitude is the
    // wheels' correction alone, without any motion added.
    ASSERT_EQ(vehicle->Wheels().UpdateForces(*vehicle->GetBoundingSurfaces()), 1);
    // The depth of 1.2 ft is split in two: 1.0 stays as compression, the most a strut takes, and
    // the 0.2 left over is what the whole vehicle is raised by.
    EXPECT_NEAR(vehicle->Unit(1).residualPenetration, 0.2, 1e-6);
    EXPECT_NEAR(vehicle->Unit(1).compression, 1.0, 1e-12);
    EXPECT_NEAR(vehicle->GetAltitude() - before, 0.2, 1e-6);
    // No strut pushes harder than the vehicle weighs.
    for (int i = 1; i <= 3; ++i) EXPECT_LE(vehicle->Unit(i).normalForce.y, vehicle->GetTotalWeight() + 1e-9);
}

TEST(SuspensionManagerTest, AtRestTheParkingHoldIsKeptApartAndTheCountWraps)
{
    wheels_test::WheelWorld world;
    auto vehicle = makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, wheels_test::kTouchHeight);
    for (int i = 0; i < 30; ++i) body_test::WorldFixture::RunFrame(*vehicle);
    vehicle->Wheels().SetBrake(1.0, 0);
    // Set by hand to the count at which it wraps, as getting there by frames would take far too
    // long. The count must go on from at least 2, so that a wheel long on the ground is not
    // reported as a new touchdown.
    vehicle->Unit(2).contactCount = 32768;
    body_test::WorldFixture::RunFrame(*vehicle);
    EXPECT_GE(vehicle->Unit(2).contactCount, 2);
    EXPECT_LT(vehicle->Unit(2).contactCount, 10);
    EXPECT_EQ(vehicle->Wheels().CountTouchdowns(), 0);
    for (int i = 1; i <= 3; ++i) {
        const CSuspension& unit = vehicle->Unit(i);
        EXPECT_GT(unit.staticHoldForce.z, 0.0) << i;
        const SVector parts = unit.brakeForce + unit.rollingForce + unit.sideForce + unit.normalForce;
        // The hold force is there but is missing from the sum: the unit's force is made of brake,
        // rolling, side and normal force alone. Code that adds up the forces has to ask for the
        // hold separately.
        EXPECT_NEAR(unit.force.z, parts.z, 1e-9) << i;
    }
    EXPECT_NEAR(vehicle->GetBodyVelocity().z, 0.0, 0.01);
}

TEST(SuspensionManagerTest, TheParkingBrakeHoldsATricycleOnASlope)
{
    for (double degrees : {2.0, 5.0}) {
        SCOPED_TRACE(degrees);
        wheels_test::WheelWorld world;
        // The slope is set after the world is built and before the vehicle is placed, so that the
        // wheels find the tilted plane from their first step.
        body_test::SWorld::slope = degrees * body_test::kPi / 180.0;
        auto vehicle =
            makeVehicle(vehicleFile(100.0, "TRICYCLE", kTricycle), kTricycle, 100.0, wheels_test::kTouchHeight);
        // Nose down the slope, standing on it.
        vehicle->SetAngles(SVector(body_test::SWorld::slope, 0.0, 0.0));
        // The angles were set from outside, so the vehicle is told to bring whatever it derives
        // from its placement up to date before the first frame.
        vehicle->PlacementChanged();
        vehicle->Wheels().ToggleParkingBrake();
        // Five seconds let it settle on its struts. The drift is then measured from there over 600
        // frames, a full minute, in which even a slow creep would add up to more than 0.1 ft.
        for (int i = 0; i < 50; ++i) body_test::WorldFixture::RunFrame(*vehicle);
        const SPosition start = vehicle->GetPosition();
        for (int i = 0; i < 600; ++i) body_test::WorldFixture::RunFrame(*vehicle);
        EXPECT_LT(vehicle->GetPosition().VectorFrom(start).Length(), 0.1);
        EXPECT_LT(vehicle->GetInertialVelocity().Length(), 0.01);
        // Let go, it rolls away down the slope.
        vehicle->Wheels().ToggleParkingBrake();
        // Rolling friction on Concrete is 0.02, less than the slope of 2 degrees at about 0.035.
        // Once the brake is off even the gentler slope therefore moves the vehicle.
        for (int i = 0; i < 100; ++i) body_test::WorldFixture::RunFrame(*vehicle);
        EXPECT_GT(vehicle->GetPosition().VectorFrom(start).Length(), 1.0);
    }
}

} // namespace

namespace {

// Read by the gear's hook, so the test can raise and lower the gear without a real one.
int gGearDown = 1;

TEST(SuspensionManagerTest, WithTheGearUpTheWheelsLoseTheirSurfaces)
{
    wheels_test::WheelWorld world;
    // The hooks are shared by all tests. The entry is kept here and then emptied, so that only the
    // two functions set below are at work.
    const SGearEntry saved = gVehicleEquipmentHooks.gear;
    gVehicleEquipmentHooks.gear = SGearEntry();
    gVehicleEquipmentHooks.gear.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    gVehicleEquipmentHooks.gear.isDown = [](CEquipment&) { return gGearDown; };
    gGearDown = 1;
    std::string file = vehicleFile(100.0, "TRICYCLE", kTricycle);
    // Goes in before the seven characters of the closing tag, so the gear is read as part of the
    // vehicle.
    file.insert(file.size() - 7, "<germ>\n<bgno>\n<endo>\n");
    auto vehicle = makeVehicle(file, kTricycle, 100.0, 20.0);
    ASSERT_TRUE(vehicle->HasGear());
    EXPECT_NE(vehicle->Unit(1).surface, nullptr);
    gGearDown = 0;
    // The state of the gear counts when the surfaces are built, so changing the variable alone
    // does nothing until this call. A unit without a surface then gives no force.
    vehicle->BuildBoundingSurfaces(0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(vehicle->Unit(i).surface, nullptr) << i;
    // Asked with the flag set, the wheels take their surfaces whatever the gear.
    vehicle->BuildBoundingSurfaces(1);
    for (int i = 1; i <= 3; ++i) EXPECT_NE(vehicle->Unit(i).surface, nullptr) << i;
    // The vehicle is destroyed while the hooks that made its gear are still in place; only then
    // may the old entry come back.
    vehicle.reset();
    gVehicleEquipmentHooks.gear = saved;
}

} // namespace
