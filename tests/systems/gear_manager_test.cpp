// The landing gear: the sequence clock, the gears' states and their parts'
// placements in the model, the speed limits, the files, and the faults of
// damaged data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/streams/file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "support/temp_folder.h"
#include "systems/gear_fixtures.h"

namespace {

using gear_test::GearAirplane;
using gear_test::GearEntries;
using gear_test::GearVehicle;
using gear_test::gearText;
using gear_test::managerText;
using gear_test::noseGear;
using gear_test::run;
using vehicle_test::RecordingChecks;

// Gear files give angles in degrees and the model receives radians, so expected angles are scaled
// by this factor.
constexpr double kRadian = 0.0174532925199433;

// A vehicle with the program's gear entry and a recording model.
struct GearBench {
    // The defaults let the gear work freely: airborne, 1000 ft up and at 150 knots, well above the
    // 30 knots at or below which a retraction is refused.
    GearBench()
    {
        vehicle.GiveModel();
        vehicle.PutOnGround(false);
        vehicle.PlaceAt(1000.0, 1000.0);
        vehicle.SetKnots(150.0);
    }
    CGearManager& read(const std::string& text)
    {
        CGearManager* manager = vehicle.ReadGear(text);
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    // Looking up a part creates it, so a test can place a part before the gear is read, and a part
    // the gear has not touched reads as a default one.
    gear_test::GearModel::SPart& part(const char* name) { return vehicle.Model().parts[name]; }

    // The order of these members matters. The hooks have to be installed before the vehicle reads
    // its gear, and as members are destroyed from last to first, the vehicle is gone before the
    // event manager and the hooks are put back.
    GearEntries entries;
    test_support::RestoredValue<CEventManager*> restoreEvents{gEventManager};
    GearVehicle vehicle;
};

void expectVector(const SVector& actual, const SVector& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The strut swings from 0 to 90 degrees between 0 and 3 s of a 4 s sequence, so at 1.5 s it stands
// at 45 degrees, 0.785398 rad. Retracting runs the clock back from 4: after 1 s it stands at 3,
// the end of the gear's window, and the door still shows. After 3 s more it is at 0, where the
// gear is up and the door hides.
TEST(GearManager, TheNoseGearSwingsItsStrutAndHidesItsDoorOnlyWhileUp)
{
    GearBench bench;
    CGearManager& gear = bench.read(noseGear());
    // SetAllUp changes the states, and Settle then brings the clock and the parts to match, so the
    // two are called as a pair.
    gear.SetAllUp();
    gear.Settle();
    EXPECT_TRUE(gear.AllUp());
    expectVector(bench.part("strut").rotation, SVector(0.0, 0.0, 0.0));
    gear.ExtendAll();
    run(gear, 1.5);
    EXPECT_FLOAT_EQ(gear.GetClock(), 1.5f);
    // Only the axis' angle moves; the others keep their begin values.
    expectVector(bench.part("strut").rotation, SVector(0.785398, 0.0, 0.0));
    EXPECT_FALSE(bench.part("door").hidden);
    run(gear, 2.5);
    EXPECT_TRUE(gear.AllDown());
    expectVector(bench.part("strut").rotation, SVector(M_PI / 2.0, 0.0, 0.0));
    expectVector(bench.part("door").position, SVector(0.0, -1.0, 0.0));
    EXPECT_FALSE(bench.part("door").hidden);

    ASSERT_EQ(gear.RetractAll(), 1);
    run(gear, 1.0);
    EXPECT_EQ(gear.GetGearState(1), CGear::kRetracting);
    EXPECT_FALSE(bench.part("door").hidden);
    run(gear, 3.0);
    EXPECT_TRUE(gear.AllUp());
    EXPECT_TRUE(bench.part("door").hidden);
    expectVector(bench.part("door").position, SVector(0.0, 0.0, 0.0));
    gear.ExtendAll();
    run(gear, 4.0);
    EXPECT_TRUE(gear.AllDown());
    EXPECT_FALSE(bench.part("door").hidden);
}

TEST(GearManager, TheAxisNamesTheOneAngleThatTurns)
{
    struct Case {
        const char* axis;
        SVector halfway; // degrees
    };
    // The three angles have different halfway values so that a mix-up shows: from 10, 10, 20 to
    // 80, 90, 90 these are 45, 50 and 55. A case takes one of them and keeps the begin angles for
    // the other two. Text that matches no name, or no text at all, turns the third angle.
    const Case cases[] = {
        {"LATERAL", {45.0, 10.0, 20.0}},
        {"VERTICAL", {10.0, 50.0, 20.0}},
        {"LONGITUDINAL", {10.0, 10.0, 55.0}},
        // Compared case for case; another text keeps the first axis.
        {"lateral", {10.0, 10.0, 55.0}},
        {nullptr, {10.0, 10.0, 55.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis ? c.axis : "(none)");
        GearBench bench;
        CGearManager& gear =
            bench.read(managerText(2.0, gearText(0.0, 2.0, {{"leg", c.axis, 0.0, 2.0, "10,10,20|80,90,90", nullptr}})));
        gear.SetAllUp();
        gear.Settle();
        gear.ExtendAll();
        run(gear, 1.0);
        expectVector(bench.part("leg").rotation, c.halfway * kRadian);
        // An angle-only part leaves the offset alone.
        expectVector(bench.part("leg").position, SVector());
    }
}

TEST(GearManager, PartsMoveOnlyWhatTheirItemsGive)
{
    GearBench bench;
    // These placements are marks. The wheel's items give positions alone and must leave its
    // rotation; the strut's give angles alone and must leave its position. At 1 s of 2 both are
    // halfway, the wheel at (1, -2, 3) and the strut at 30 of its 60 degrees.
    bench.part("wheel").rotation = SVector(0.3, 0.2, 0.1);
    bench.part("strut").position = SVector(5.0, 6.0, 7.0);
    CGearManager& gear = bench.read(managerText(2.0,
        gearText(0.0, 2.0,
            {{"wheel", nullptr, 0.0, 2.0, nullptr, "0,0,0|2,-4,6"},
                {"strut", "VERTICAL", 0.0, 2.0, "0,0,0|0,60,0", nullptr}})));
    gear.SetAllUp();
    gear.Settle();
    gear.ExtendAll();
    run(gear, 1.0);
    expectVector(bench.part("wheel").position, SVector(1.0, -2.0, 3.0));
    expectVector(bench.part("wheel").rotation, SVector(0.3, 0.2, 0.1));
    expectVector(bench.part("strut").position, SVector(5.0, 6.0, 7.0));
    expectVector(bench.part("strut").rotation, SVector(0.0, 30.0 * kRadian, 0.0));
}

TEST(GearManager, AManagerWithoutGearsIsUpAndDownAndNothingElse)
{
    GearBench bench;
    CGearManager& gear = bench.read(managerText(3.0, ""));
    struct Case {
        const char* query;
        int answer;
        int expected;
    };
    // With no gear to object, AllUp and AllDown both answer 1, so neither may be read as the
    // opposite of the other. AllChangedUp does not follow them and answers 0.
    const Case cases[] = {
        {"AllUp", gear.AllUp(), 1},
        {"AllDown", gear.AllDown(), 1},
        {"AnyInTransit", gear.AnyInTransit(), 0},
        {"AllChangedUp", gear.AllChangedUp(), 0},
        {"AnyChangedNotUp", gear.AnyChangedNotUp(), 0},
        {"GetPosition", static_cast<int>(gear.GetPosition()), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.query;
    // No gear, no speed to exceed.
    RecordingChecks checks;
    controls_test::RecordingEvents events;
    gEventManager = &events;
    bench.vehicle.SetKnots(400.0);
    gear.CheckSpeedLimits();
    EXPECT_TRUE(events.posted.empty());
    EXPECT_TRUE(checks.failed().empty());
}

// The gears' states as the manager's queries see them.
TEST(GearManager, TheQueriesReadEveryGearsState)
{
    struct Case {
        int32_t first, second;
        int allUp, allDown, transit;
    };
    // One gear up and one down gives three zeros, which is a valid answer. One moving gear is
    // enough for AnyInTransit and rules out both AllUp and AllDown.
    const Case cases[] = {
        {CGear::kUp, CGear::kUp, 1, 0, 0},
        {CGear::kDown, CGear::kDown, 0, 1, 0},
        {CGear::kUp, CGear::kDown, 0, 0, 0},
        {CGear::kDown, CGear::kExtending, 0, 0, 1},
        {CGear::kRetracting, CGear::kUp, 0, 0, 1},
    };
    for (const Case& c : cases) {
        GearBench bench;
        CGearManager& gear = bench.read(managerText(2.0, gearText(0.0, 1.0, {}) + gearText(0.0, 1.0, {})));
        // A situation names each gear by its place in the list, counted from 1, and sets its state
        // directly, so no sequence has to run to reach the mixed states.
        sim_test::readObject(gear,
            "<bgno>\n<gear>\ngear\n1\n<bgno>\n<stat>\n" + std::to_string(c.first) +
                "\n<endo>\n<gear>\ngear\n2\n<bgno>\n<stat>\n" + std::to_string(c.second) + "\n<endo>\n<endo>\n",
            kSituationStream);
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        EXPECT_EQ(gear.AllUp(), c.allUp);
        EXPECT_EQ(gear.AllDown(), c.allDown);
        EXPECT_EQ(gear.AnyInTransit(), c.transit);
        EXPECT_EQ(gear.GetGearState(2), c.second);
    }
}

// The gear's window is 1 to 3 s while its door moves from 0 to 2 s. Two seconds of retraction take
// the clock from 3 to 1: the gear counts as up, but the door is halfway, 4 ft x 1/2 = 2 ft. The
// clock must go on to 0 to close it, so AllUp does not mean that the parts are at rest.
TEST(GearManager, AGearThatStartsLateArrivesUpWhileItsPartsStillMove)
{
    GearBench bench;
    // The gear counts as up at clock 1; its door closes until clock 0.
    CGearManager& gear = bench.read(
        managerText(3.0, gearText(1.0, 3.0, {{"door", nullptr, 0.0, 2.0, nullptr, "0,0,0|0,0,4", true}})));
    gear.Settle();
    ASSERT_TRUE(gear.AllDown());
    ASSERT_EQ(gear.RetractAll(), 1);
    run(gear, 2.0);
    EXPECT_TRUE(gear.AllUp());
    EXPECT_NEAR(bench.part("door").position.z, 2.0, 1e-6);
    run(gear, 1.0);
    EXPECT_NEAR(bench.part("door").position.z, 0.0, 1e-6);
}

TEST(GearManager, ARepeatedCommandRestartsAndAToggleFinishesAtOnce)
{
    GearBench bench;
    CGearManager& gear = bench.read(
        managerText(4.0, gearText(0.0, 3.0, {{"leg", "LONGITUDINAL", 0.0, 3.0, "0,0,0|0,0,30", nullptr}})));
    gear.SetAllUp();
    gear.Settle();
    gear.ExtendAll();
    run(gear, 2.0);
    // The leg turns 10 degrees a second, so 2 s give 20. The next command sets the clock back to
    // 0, and another 0.5 s then gives 5 degrees and not 25.
    EXPECT_NEAR(bench.part("leg").rotation.z, 20.0 * kRadian, 1e-6);
    // Extending again starts over from fully up.
    gear.ExtendAll();
    run(gear, 0.5);
    EXPECT_NEAR(bench.part("leg").rotation.z, 5.0 * kRadian, 1e-6);
    // Toggled while moving: the clock jumps to the far end, so the gear
    // finishes what it was doing in the next step.
    gear.ToggleAll();
    EXPECT_EQ(gear.GetGearState(1), CGear::kExtending);
    gear.Update(0.25);
    EXPECT_TRUE(gear.AllDown());
    EXPECT_NEAR(bench.part("leg").rotation.z, 30.0 * kRadian, 1e-6);
}

// When the clock is at its end and a gear is still moving, the manager sends the whole set one
// way: up at 500 ft, down at 100 ft. The 5 s of running leave room for that decision and a full 2
// s sequence.
TEST(GearManager, ASequenceThatEndsWithGearMovingFinishesByHeight)
{
    struct Case {
        double height;
        int expectUp;
    };
    for (const Case& c : {Case{500.0, 1}, Case{100.0, 0}}) {
        GearBench bench;
        bench.vehicle.PlaceAt(c.height, c.height);
        CGearManager& gear = bench.read(managerText(2.0, gearText(0.0, 1.0, {}) + gearText(0.0, 1.0, {})));
        gear.Settle();
        // Gear 2 alone is sent up while the clock rests at the end.
        ASSERT_EQ(gear.CommandGear(2, 0), 1);
        // The first call returns the flag and clears it, so a second caller gets 0 although the
        // gear is still moving.
        EXPECT_EQ(gear.TestAndClearChanged(), 1);
        EXPECT_EQ(gear.TestAndClearChanged(), 0);
        // The clock runs to its end with gear 2 moving, then the whole
        // sequence runs up or down.
        run(gear, 5.0);
        EXPECT_EQ(gear.AllUp(), c.expectUp) << c.height;
        EXPECT_EQ(gear.AllDown(), 1 - c.expectUp) << c.height;
    }
}

TEST(GearManager, SpeedLimitsPostOneWarningAtATime)
{
    GearBench bench;
    CEventManager events;
    gEventManager = &events;
    // The three speeds are, in order, the limits in knots for extended, extending and retracting
    // gear.
    CGearManager& gear = bench.read(noseGear("<gSpd>\n200\n180\n160\n"));
    gear.SetAllUp();
    gear.Settle();
    gear.ExtendAll();
    gear.Update(0.25);
    // Half a knot above 180 posts nothing, a knot and a half does. The second check in a row adds
    // nothing while the first message is still pending.
    bench.vehicle.SetKnots(180.5);
    gear.CheckSpeedLimits();
    EXPECT_TRUE(events.pending().empty());
    bench.vehicle.SetKnots(181.5);
    gear.CheckSpeedLimits();
    gear.CheckSpeedLimits();
    ASSERT_EQ(events.pending().size(), 1u);
    EXPECT_EQ(events.pending().front()->text, "Exceeded Maximum Gear Extending Airspeed (180)");
}

TEST(GearManager, EachStateHasItsOwnLimit)
{
    struct Case {
        int32_t state;
        double knots;
        const char* expected; // null: none
    };
    // A small excess is tolerated: 160.9 against 160 stays silent, while 161.5 posts. The text
    // names the limit and not the speed flown. Gear that is up has no limit, even at 400 knots.
    const Case cases[] = {
        {CGear::kDown, 200.0, nullptr},
        {CGear::kDown, 201.5, "Exceeded Maximum Gear Extended Airspeed (200)"},
        {CGear::kExtending, 181.5, "Exceeded Maximum Gear Extending Airspeed (180)"},
        {CGear::kRetracting, 160.9, nullptr},
        {CGear::kRetracting, 161.5, "Exceeded Maximum Gear Retracting Airspeed (160)"},
        {CGear::kUp, 400.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        GearBench bench;
        controls_test::RecordingEvents events;
        gEventManager = &events;
        CGearManager& gear = bench.read(managerText(
            2.0, "<gear>\ngear\n<bgno>\n<stat>\n" + std::to_string(c.state) + "\n<endo>\n", "<gSpd>\n200\n180\n160\n"));
        bench.vehicle.SetKnots(c.knots);
        gear.CheckSpeedLimits();
        if (!c.expected) {
            EXPECT_TRUE(events.posted.empty());
            continue;
        }
        ASSERT_EQ(events.posted.size(), 1u);
        EXPECT_EQ(events.posted[0].text, c.expected);
        EXPECT_EQ(events.posted[0].code, 3);
        EXPECT_EQ(events.posted[0].target, &bench.vehicle);
        EXPECT_EQ(events.posted[0].type, STag('gSpd').getCode());
        EXPECT_EQ(events.posted[0].seconds, 5);
    }
}

TEST(GearManager, VehicleAndSituationFilesComeBackEqualInBothForms)
{
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        RecordingChecks checks;
        GearBench first;
        CGearManager& gear = first.read(noseGear("<gSpd>\n200\n180\n160\n<tell>\n"));
        gear.SetAllUp();
        const std::string vehicleFile = sim_test::writeObject(gear, kVehicleStream, mode);
        const std::string situation = sim_test::writeObject(gear, kSituationStream, mode);

        GearBench second;
        CGearManager* copy = second.vehicle.ReadGear(vehicleFile, kVehicleStream, mode);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetSequenceTime(), 4.0f);
        EXPECT_EQ(copy->GetReportFlag(), 1);
        EXPECT_EQ(copy->GetSpeedLimits()[1], 180);
        ASSERT_EQ(copy->GetGearCount(), 1);
        EXPECT_EQ(copy->GetGears()->first()->GetEndTime(), 3.0f);
        EXPECT_EQ(copy->GetGears()->first()->GetPartCount(), 2);
        // The two files divide the data. The first gear was up when written, but the vehicle file
        // does not carry that, so the copy starts down with its times, limits and parts in place;
        // the situation then brings the state.
        EXPECT_TRUE(copy->AllDown());
        // The situation is read into the manager that is already there, and the pointer taken
        // before has to stay valid.
        second.vehicle.ReadGear(situation, kSituationStream, mode);
        EXPECT_TRUE(copy->AllUp());
        EXPECT_EQ(sim_test::writeObject(*copy, kVehicleStream, mode), vehicleFile);
        EXPECT_EQ(sim_test::writeObject(*copy, kSituationStream, mode), situation);
        EXPECT_TRUE(checks.failed().empty());
    }
}

TEST(GearManager, TheVehicleFileIsPinnedWithItsComments)
{
    GearBench bench;
    CGearManager& gear = bench.read(managerText(2.5,
        gearText(0.5, 2.0, {{"strut", "VERTICAL", 0.0, 2.5, "1,2,3|4,5,6", "0,0,0|0,-1,0", true}}),
        "<gSpd>\n200\n180\n160\n<tell>\n"));
    const std::string text = sim_test::writeObject(gear, kVehicleStream);
    for (const char* expected : {"<time> -- Total Gear Deploy Time (sec) --\n\t2.5", "<gSpd>", "<tell>",
             "<gear> -- a landing gear piece --", "<tim0> -- Begin Time --", "<tim1> -- End Time --",
             "<part> -- Moving Part --", "<name> -- Part Name --", "<axis> -- Rotation Axis --",
             "<ang0> -- Begin Angle (deg) --", "<ang1> -- End Angle (deg) --", "<pos0> -- Begin Position (ft) --",
             "<pos1> -- End Position (ft) --", "<hide> -- Hide this part --"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The manager's items come before its gears, a gear's window before its
    // parts.
    EXPECT_LT(text.find("<gSpd>"), text.find("<gear>"));
    EXPECT_LT(text.find("<tim1>"), text.find("<part>"));
    const std::string situation = sim_test::writeObject(gear, kSituationStream);
    // The situation carries the states without the parts, which belong to the vehicle file.
    EXPECT_EQ(situation.find("<part>"), std::string::npos);
    EXPECT_NE(situation.find("<stat> -- gear state --"), std::string::npos);
}

TEST(GearManager, AClonedManagerMovesTheModelOfItsOwnVehicle)
{
    GearBench first;
    CGearManager& gear = first.read(noseGear());
    GearBench second;
    CEquipment* copied = gVehicleEquipmentHooks.gear.clone(gear, second.vehicle);
    ASSERT_NE(copied, nullptr);
    auto* copy = dynamic_cast<CGearManager*>(copied);
    ASSERT_NE(copy, nullptr);
    copy->SetAllUp();
    copy->Settle();
    copy->ExtendAll();
    run(*copy, 1.5);
    EXPECT_NEAR(second.part("strut").rotation.x, 0.785398, 1e-6);
    // The clone hook was given the second vehicle, so the first model must have no strut entry.
    // The count looks without creating, whereas the bench's part() would add the very entry it is
    // asked about.
    EXPECT_EQ(first.vehicle.Model().parts.count("strut"), 0u);
    // The clone was not handed to the vehicle, so the test has to delete it.
    delete copied;
}

TEST(GearManager, TheTravelHookGivesTheClocksShareAndTheAirplaneReadsIt)
{
    GearEntries entries;
    GearAirplane airplane;
    airplane.GiveModel();
    airplane.PlaceAt(1000.0, 1000.0);
    CGearManager* gear = airplane.ReadGear(noseGear());
    ASSERT_NE(gear, nullptr);
    // Settled, the clock rests where the gear rests.
    struct Case {
        bool up;
        double travel;
    };
    for (const Case& c : {Case{false, 1.0}, Case{true, 0.0}}) {
        if (c.up) gear->SetAllUp();
        gear->Settle();
        double settled = -1.0;
        EXPECT_EQ(airplane.GetGearPosition(&settled), 1);
        EXPECT_EQ(settled, c.travel) << c.up;
    }
    gear->ExtendAll();
    run(*gear, 2.0);
    double travel = -1.0;
    EXPECT_EQ(gVehicleEquipmentHooks.gear.position(*gear, &travel), 1);
    // The share is taken of the whole sequence, 2.0 / 4.0 = 0.5, and not of the gear's own window
    // of 3 s, which would give 0.67.
    EXPECT_DOUBLE_EQ(travel, 0.5);
    double read = -1.0;
    EXPECT_EQ(airplane.GetGearPosition(&read), 1);
    EXPECT_DOUBLE_EQ(read, 0.5);
}

TEST(GearManager, SettleWritesThePartReportWhenTold)
{
    GearBench bench;
    // The report goes to the folder 'world' below the current one, so the test makes both in a
    // temporary place. The current folder is declared after the temporary one and is therefore
    // restored before that one is removed.
    test_support::TempFolder temp;
    std::filesystem::create_directory(temp.path() / "world");
    test_support::CurrentFolder current(temp.path());
    CGearManager& gear = bench.read(managerText(4.0,
        gearText(0.0, 3.0,
            {{"strut", "LATERAL", 0.0, 3.0, "1.5,2.25,3.125|90.000001,10,20", nullptr},
                {"wheel", nullptr, 1.0, 2.0, nullptr, "0,0,0|0.5,-1.25,2"}}),
        "<tell>\n"));
    gear.Settle();
    CFileStream report("world", "GearPart.txt", "rt", STag('sveh'), false, kTextStream);
    ASSERT_TRUE(report.IsOpen());
    struct Expected {
        const char* name;
        SVector angle;
        SVector position;
    };
    // The report shows the parts with the gear down. The strut turns about the lateral axis, so
    // its first angle is the end value 90.000001 and the other two keep the begin values 2.25 and
    // 3.125. Items a part does not have, such as the wheel's angles, read as zero.
    const Expected parts[] = {
        {"strut", {90.000001, 2.25, 3.125}, {}},
        {"wheel", {}, {0.5, -1.25, 2.0}},
    };
    for (const Expected& part : parts) {
        VRKStr text;
        SVector angle;
        SVector position;
        report.ReadString(text);
        EXPECT_STREQ(text.getText(), "//////////");
        report.ReadString(text);
        EXPECT_STREQ(text.getText(), "Part Name");
        report.ReadString(text);
        EXPECT_STREQ(text.getText(), part.name);
        report.ReadString(text);
        EXPECT_STREQ(text.getText(), "Angle (deg)");
        report.ReadVector(angle);
        report.ReadString(text);
        EXPECT_STREQ(text.getText(), "Position (ft)");
        report.ReadVector(position);
        expectVector(angle, part.angle, 1e-6);
        expectVector(position, part.position, 1e-6);
    }
}

// ---------------------------------------------------------------- damaged data

TEST(GearManagerFaults, ADeployTimeOfNoLengthIsReportedOnceAndHoldsTheGear)
{
    GearBench bench;
    RecordingChecks checks;
    CGearManager& gear = bench.read(
        managerText(0.0, gearText(0.0, 1.0, {{"leg", "LATERAL", 0.0, 1.0, "0,0,0|90,0,0", nullptr}})));
    EXPECT_EQ(checks.failed(), std::vector<std::string>{"seqTime > 0.0"});
    // The zero deploy time was reported when the vehicle file was read. An empty situation read
    // afterwards must not report it again.
    sim_test::readObject(gear, "<bgno>\n<endo>\n", kSituationStream);
    EXPECT_EQ(checks.failed().size(), 1u);
    gear.SetAllUp();
    gear.Settle();
    expectVector(bench.part("leg").rotation, SVector());
    gear.ExtendAll();
    run(gear, 2.0);
    // The gear's own window ends at 1 s, yet after 2 s the clock has not left 0. The gear keeps
    // its extending state, neither arriving nor reporting again.
    EXPECT_EQ(gear.GetClock(), 0.0f);
    EXPECT_EQ(gear.GetGearState(1), CGear::kExtending);
    EXPECT_EQ(checks.failed().size(), 1u);
}

TEST(GearManagerFaults, APartWithoutAWindowMovesInOneStepAtItsBeginTime)
{
    struct Case {
        double clock;
        double expectedZ; // ft
    };
    // Begin and end are both 1.0, so a share of the window would be 0 / 0. The part jumps instead:
    // at 0.75 s it is still at 0 ft and at 1.0 s already at 3 ft, so the begin time itself belongs
    // to the end position.
    const Case cases[] = {{0.5, 0.0}, {0.75, 0.0}, {1.0, 3.0}, {1.5, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        GearBench bench;
        RecordingChecks checks;
        CGearManager& gear = bench.read(
            managerText(2.0, gearText(0.0, 2.0, {{"pin", nullptr, 1.0, 1.0, nullptr, "0,0,0|0,0,3"}})));
        gear.SetAllUp();
        gear.Settle();
        EXPECT_EQ(bench.part("pin").position.z, 0.0);
        gear.ExtendAll();
        run(gear, c.clock);
        EXPECT_EQ(bench.part("pin").position.z, c.expectedZ);
        EXPECT_TRUE(std::isfinite(bench.part("pin").position.z));
        EXPECT_TRUE(checks.failed().empty());
    }
}

TEST(GearManagerFaults, NoRetractionAtOrBelowThirtyKnots)
{
    struct Case {
        double knots;
        int retracts;
    };
    // The limit itself is refused: 30.0 keeps the gear down and 30.5 lets it go. A refusal is an
    // ordinary answer of 0, so no check may fail.
    for (const Case& c : {Case{0.0, 0}, Case{30.0, 0}, Case{30.5, 1}}) {
        SCOPED_TRACE(c.knots);
        GearBench bench;
        RecordingChecks checks;
        bench.vehicle.SetKnots(c.knots);
        CGearManager& gear = bench.read(noseGear());
        gear.Settle();
        EXPECT_EQ(gear.RetractAll(), c.retracts);
        EXPECT_EQ(gear.GetGearState(1), c.retracts ? CGear::kRetracting : CGear::kDown);
        EXPECT_TRUE(checks.failed().empty());
    }
}

TEST(GearManagerFaults, AStateOutsideTheFourIsRefusedWhileReading)
{
    // These values lie on both sides of the legal states. The bad state is reported and dropped,
    // and the gear stays down, which leaves Settle a valid state to work from.
    for (int32_t state : {0, 5, -1}) {
        GearBench bench;
        RecordingChecks checks;
        CGearManager& gear = bench.read(
            managerText(2.0, "<gear>\ngear\n<bgno>\n<stat>\n" + std::to_string(state) + "\n<endo>\n"));
        EXPECT_EQ(checks.failed(), std::vector<std::string>{"Illegal gear starting state"}) << state;
        EXPECT_EQ(gear.GetGearState(1), CGear::kDown);
        EXPECT_NO_THROW(gear.Settle());
    }
}

TEST(GearManagerFaults, ASituationGearOutsideTheListIsDroppedAndTheRestRead)
{
    struct Case {
        const char* gears; // of the vehicle
        int32_t index;
        const char* check;
    };
    const std::string one = gearText(0.0, 1.0, {});
    // Gears are counted from 1, so 0 and 2 both miss in a list of one, and a vehicle without gears
    // has no list at all. The 'time' item after the dropped gear shows that its block was read
    // past: a reader that lost its place would not arrive at 3.5.
    const Case cases[] = {
        {"", 1, "gearList != NULL"},
        {"1", 0, "ndx > 0 && ndx <= gearList->GetCount()"},
        {"1", 2, "ndx > 0 && ndx <= gearList->GetCount()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GearBench bench;
        RecordingChecks checks;
        CGearManager& gear = bench.read(managerText(2.0, *c.gears ? one : ""));
        sim_test::readObject(gear,
            "<bgno>\n<gear>\ngear\n" + std::to_string(c.index) +
                "\n<bgno>\n<stat>\n1\n<endo>\n<time>\n3.5\n<endo>\n",
            kSituationStream);
        EXPECT_EQ(checks.failed(), std::vector<std::string>{c.check});
        EXPECT_EQ(gear.GetSequenceTime(), 3.5f);
        if (*c.gears) {
            EXPECT_EQ(gear.GetGearState(1), CGear::kDown);
        }
    }
}

TEST(GearManagerFaults, ATimeOrAngleThatIsNoNumberIsRefused)
{
    // Only the binary form carries values that are no numbers.
    for (int32_t mode : {kBinaryStream}) {
        // Written from a part whose end angle and end time are no numbers.
        CMemoryStream out(1 << 12, kVehicleStream, true, mode);
        out.WriteTag('bgno');
        out.WriteTag('time');
        out.WriteFloat(2.0f);
        out.WriteTag('gear');
        out.WriteTagValue(STag('gear'));
        out.WriteTag('bgno');
        out.WriteTag('part');
        out.WriteTag('bgno');
        out.WriteTag('name');
        out.WriteString(VRKStr("leg"));
        out.WriteTag('axis');
        out.WriteString(VRKStr("LATERAL"));
        out.WriteTag('tim1');
        // This end time is refused, and the good one right after it must still be taken. The bad
        // value has to be consumed whole, or the tags behind it would be misread.
        out.WriteFloat(std::nanf(""));
        out.WriteTag('tim1');
        out.WriteFloat(2.0f);
        out.WriteTag('ang1');
        out.WriteVector(SVector(std::nan(""), 0.0, 0.0));
        out.WriteTag('endo');
        out.WriteTag('endo');
        out.WriteTag('endo');
        const std::string bytes(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
        GearBench bench;
        RecordingChecks checks;
        CGearManager* gear = bench.vehicle.ReadGear(bytes, kVehicleStream, mode);
        ASSERT_NE(gear, nullptr);
        EXPECT_EQ(checks.failed(), (std::vector<std::string>{"std::isfinite(value)", "std::isfinite(value)"}));
        gear->SetAllUp();
        gear->Settle();
        gear->ExtendAll();
        run(*gear, 1.0);
        // With its end angle refused the leg has nowhere to turn and stays at zero while the clock
        // runs. A rotation that is no number would fail this comparison too.
        expectVector(bench.part("leg").rotation, SVector());
        EXPECT_EQ(gear->GetGears()->first()->GetParts()->first()->GetEndTime(), 2.0f);
    }
}

} // namespace
