// The gear handle, the gear-up warning and the brakes in a vehicle with the
// program's system container, its gear manager and its wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "sim/airplane/airplane.h"
#include "sim/sim_stream.h"
#include "sim/wheels/suspension_manager.h"
#include "sim/vehicle_fakes.h"
#include "systems/controls/flap_control.h"
#include "systems/gear/gear_control.h"
#include "systems/gear_systems_fixture.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using gear_test::GearSystems;
using gear_test::kOneGear;
using gear_test::playedSounds;
using gear_test::run;
using vehicle_test::RecordingChecks;

// Without the lock item a press on the ground moves the handle to 0 while the gear stays commanded
// down; with it the press is refused and the handle stays at 1. The Update in the air then makes
// GetActual follow the handle, so the unlocked gear starts to fold without a second press.
TEST(GearControl, OnTheGroundTheHandleMovesButTheGearStaysUntilLiftOff)
{
    struct Case {
        const char* items;
        int32_t handleOnGround;
    };
    for (const Case& c : {Case{"", 0}, Case{"<lock>\n", 1}}) {
        SCOPED_TRACE(c.items);
        // Each case needs its own bench: the sound list is one static shared by all benches, and
        // the counts below hold only if it starts empty.
        GearSystems bench(entry("gear", c.items));
        // Slots follow the order of the container's entries. The bench's flap control sits at 1,
        // so the entries given to the bench start at 2.
        auto& control = bench.at<CGearControl>(2);
        bench.airplane.PutOnGround(true);
        control.GearUp();
        EXPECT_EQ(control.GetHandle(), c.handleOnGround);
        EXPECT_EQ(control.GetActual(), 1);
        EXPECT_TRUE(bench.gear().AllDown());
        // With the lock the press was refused and plays nothing.
        EXPECT_EQ(playedSounds().size(), c.handleOnGround ? 0u : 1u);
        bench.airplane.PutOnGround(false);
        control.Update(0.1);
        EXPECT_EQ(control.GetActual(), c.handleOnGround);
        EXPECT_EQ(bench.gear().AnyInTransit(), c.handleOnGround ? 0 : 1);
    }
}

TEST(GearControl, EveryAcceptedPressSoundsAndAPressWhileMovingIsLost)
{
    GearSystems bench(entry("gear"));
    auto& control = bench.at<CGearControl>(2);
    // The handle is down already: still a press, still a sound.
    control.GearDown();
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"gerd"}));
    // Restarted: the sequence runs again from fully up.
    EXPECT_EQ(bench.gear().GetGearState(1), CGear::kExtending);
    run(bench.gear(), 3.0);
    control.ToggleHandle();
    EXPECT_EQ(control.GetHandle(), 0);
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"gerd", "geru"}));
    // After this step the gear is on its way up, so the next press meets a moving gear. The sound
    // count staying at 2 shows the press was turned away before the sound, and AllUp at the end
    // shows it left no trace in the sequence.
    bench.gear().Update(0.25);
    // The gear moves: this press is lost, not queued.
    control.GearDown();
    EXPECT_EQ(control.GetHandle(), 0);
    EXPECT_EQ(playedSounds().size(), 2u);
    run(bench.gear(), 3.0);
    EXPECT_TRUE(bench.gear().AllUp());
}

// The cases sit on either side of the limits. Climbing at 301 ft/min raises the handle at 51 ft
// but not at 50; sinking at 301 ft/min lowers it at 899 ft but not at 900. In level flight 201 ft
// raises it and 199 ft lowers it, while exactly 200 ft keeps what was there: 1 if the gear started
// down, 0 if it started up.
TEST(GearControl, TheAutomaticGearFollowsClimbAndHeight)
{
    struct Case {
        double climb;  // ft/min
        double height; // ft
        bool startUp;
        int32_t handle;
    };
    const Case cases[] = {
        {301.0, 51.0, false, 0},
        {301.0, 50.0, false, 1},
        {-301.0, 899.0, true, 1},
        {-301.0, 900.0, true, 0},
        {0.0, 200.0, false, 1},
        {0.0, 200.0, true, 0},
        {0.0, 201.0, false, 0},
        {0.0, 199.0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.climb) + " ft/min at " + std::to_string(c.height));
        GearSystems bench(entry("gear", "<auto>\n"));
        auto& control = bench.at<CGearControl>(2);
        if (c.startUp) {
            control.GearUp();
            run(bench.gear(), 3.0);
            ASSERT_TRUE(bench.gear().AllUp());
        }
        // The pilot object has to be there before Update, which clears the automatic flag of an
        // airplane without one and would leave the handle where it was.
        bench.airplane.SetAIPilotObject(new CStreamableObject);
        bench.airplane.PlaceAt(c.height, c.height);
        bench.airplane.SetClimb(c.climb);
        control.Update(0.1);
        EXPECT_EQ(control.GetHandle(), c.handle);
        EXPECT_EQ(control.GetActual(), c.handle);
    }
}

TEST(GearControl, WithoutAComputerPilotTheAutomaticFlagIsDropped)
{
    GearSystems bench(entry("gear", "<auto>\n"));
    auto& control = bench.at<CGearControl>(2);
    bench.airplane.SetClimb(1000.0);
    control.Update(0.1);
    EXPECT_EQ(control.IsAutomatic(), 0);
    EXPECT_EQ(control.GetHandle(), 1);
}

// Handle and gear part ways here: at 20 knots the handle goes to 0, but the refused command leaves
// GetActual at 1. Update compares the two again, so at 60 knots the retraction starts without
// another press.
TEST(GearControl, ARetractionRefusedBelowThirtyKnotsIsRetriedByUpdate)
{
    GearSystems bench(entry("gear"));
    auto& control = bench.at<CGearControl>(2);
    bench.airplane.SetKnots(20.0);
    control.GearUp();
    EXPECT_EQ(control.GetHandle(), 0);
    EXPECT_EQ(control.GetActual(), 1);
    EXPECT_TRUE(bench.gear().AllDown());
    bench.airplane.SetKnots(60.0);
    control.Update(0.1);
    EXPECT_EQ(control.GetActual(), 0);
    EXPECT_EQ(bench.gear().GetGearState(1), CGear::kRetracting);
}

TEST(GearControl, HydraulicGearNeedsARunningEngine)
{
    GearSystems bench(entry("gear", "<hydr>\n"));
    auto& control = bench.at<CGearControl>(2);
    bench.engines->states = {kEngineOff};
    // The press outlasts the missing engine: GetActual stays at 1 for now, and the Update after
    // the engine runs sends the gear up.
    control.GearUp();
    EXPECT_EQ(control.GetActual(), 1);
    bench.engines->states = {kEngineRunning};
    control.Update(0.1);
    EXPECT_EQ(control.GetActual(), 0);
}

TEST(GearControl, WithoutAGearManagerTheHandleStaysDown)
{
    RecordingChecks checks;
    GearSystems bench(entry("gear"), "");
    auto& control = bench.at<CGearControl>(2);
    control.GearUp();
    control.ToggleHandle();
    EXPECT_EQ(control.GetHandle(), 1);
    // A handle that moved on both presses would also end at 1, going 1, 0, 1. The empty sound list
    // settles it, because an accepted press plays a sound.
    EXPECT_TRUE(playedSounds().empty());
}

TEST(GearControl, MessagesReadAndMoveTheHandle)
{
    GearSystems bench(entry("gear"));
    auto& control = bench.at<CGearControl>(2);
    EXPECT_EQ(bench.ask('gear', HW::OTHER), 1.0);
    EventMessage set(&bench.vehicle.systems());
    set.SetUser(EventMessage::HARDWARE, HW::OTHER);
    set.SetReal(0.7);
    ASSERT_EQ(control.ReceiveMessage('setd', 'gear', &set), 1);
    // Truncated: 0.7 is up.
    EXPECT_EQ(control.GetHandle(), 0);
    EventMessage automatic(&bench.vehicle.systems());
    automatic.SetUser(EventMessage::HARDWARE, HW::OTHER);
    // The data tag chooses what the message sets: without one the value goes to the handle, with
    // 'auto' it goes to the automatic flag.
    automatic.SetUser(EventMessage::DATATAG, 'auto');
    automatic.SetInt(1);
    control.ReceiveMessage('setd', 'gear', &automatic);
    EXPECT_EQ(control.IsAutomatic(), 1);
}

// ---------------------------------------------------------------- the warning

// A gear warning with its limits, the gear up and the engines at idle.
std::string warning(const std::string& items)
{
    return entry("gear") + entry("grwn", items);
}

// A condition counts only if its item is written, so the empty list stays silent with the gear up.
// The speed limit narrows the throttle condition: throttle 0.1 under a limit of 0.2 warns at 250
// knots when no speed is given, but with a limit of 120 it warns at 110 and not at 130.
TEST(GearWarning, EachConditionWarnsWhileTheGearIsNotDown)
{
    struct Case {
        const char* name;
        const char* items;
        double throttle;
        double knots;
        double height;
        int32_t flapDetent;
        bool onGround;
        int expected;
    };
    const Case cases[] = {
        {"nothing to check", "", 0.0, 100.0, 1000.0, 0, false, 0},
        {"throttle back, no speed limit", "<_tla>\n0.2\n", 0.1, 250.0, 1000.0, 0, false, 1},
        {"throttle above the limit", "<_tla>\n0.2\n", 0.3, 100.0, 1000.0, 0, false, 0},
        {"throttle back, fast", "<_tla>\n0.2\n<_ias>\n120\n", 0.1, 130.0, 1000.0, 0, false, 0},
        {"throttle back, slow", "<_tla>\n0.2\n<_ias>\n120\n", 0.1, 110.0, 1000.0, 0, false, 1},
        {"low", "<rAlt>\n500\n", 1.0, 150.0, 499.0, 0, false, 1},
        {"high enough", "<rAlt>\n500\n", 1.0, 150.0, 501.0, 0, false, 0},
        {"flaps out", "<flap>\n20\n", 1.0, 150.0, 1000.0, 2, false, 1},
        {"flaps at the limit", "<flap>\n10\n", 1.0, 150.0, 1000.0, 1, false, 0},
        {"on the ground", "<grnd>\n", 1.0, 150.0, 1000.0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GearSystems bench(warning(c.items));
        // The gear has to fold before the case's ground contact is set, because a press on the
        // ground leaves it down and there would be nothing to warn about.
        bench.at<CGearControl>(2).GearUp();
        run(bench.gear(), 3.0);
        ASSERT_TRUE(bench.gear().AllUp());
        auto& flaps = bench.at<CFlapControl>(1);
        flaps.SetDetent(c.flapDetent);
        // A detent is a target that the flaps travel to. A hundred updates of one second give them
        // time to arrive before the warning looks at them.
        for (int i = 0; i < 100; ++i) flaps.Update(1.0);
        bench.engines->minimum = c.throttle;
        bench.airplane.SetKnots(c.knots);
        bench.airplane.PlaceAt(c.height, c.height);
        bench.airplane.PutOnGround(c.onGround);
        auto& warn = bench.at<CGearWarning>(3);
        warn.Update(1.0);
        EXPECT_EQ(warn.IsActive(), c.expected);
        EXPECT_EQ(bench.ask('grwn', HW::OTHER), c.expected);
        EXPECT_EQ(bench.airplane.IsGearWarningActive(), c.expected);
    }
}

// This warning needs two things: a handle that differs from the gear's command, and gear that is
// not all down. The refused retraction gives the first and sending gear 1 up directly gives the
// second. The Update at 60 knots then removes the first by letting the command through.
TEST(GearWarning, AHandleThatDisagreesWithTheGearWarns)
{
    GearSystems bench(warning("<_odd>\n"));
    auto& control = bench.at<CGearControl>(2);
    auto& warn = bench.at<CGearWarning>(3);
    // Too slow to fold: the handle is up, the gear was not commanded.
    bench.airplane.SetKnots(20.0);
    control.GearUp();
    ASSERT_EQ(control.IsDisagreeing(), 1);
    warn.Update(1.0);
    EXPECT_EQ(warn.IsActive(), 0) << "all gear down";
    bench.gear().CommandGear(1, 0);
    warn.Update(1.0);
    EXPECT_EQ(warn.IsActive(), 1);
    bench.airplane.SetKnots(60.0);
    control.Update(0.1);
    EXPECT_EQ(control.IsDisagreeing(), 0);
    warn.Update(1.0);
    EXPECT_EQ(warn.IsActive(), 0);
}

TEST(GearWarning, UnpoweredItAnswersNoWarning)
{
    GearSystems bench(entry("dpnd", "<unId>\nMAST\n<hwId>\nSWITCH\n") + entry("gear") +
                      entry("grwn", "<swch>\nMAST\n<rAlt>\n5000\n"));
    bench.at<CGearControl>(3).GearUp();
    run(bench.gear(), 3.0);
    auto& warn = bench.at<CGearWarning>(4);
    warn.Update(1.0);
    EXPECT_EQ(warn.GetState(), 0);
    // The condition is met, with the gear up and the vehicle below the 5000 ft limit. What
    // silences the answer is the unpowered switch that the warning names.
    EXPECT_TRUE(warn.Condition());
    EXPECT_EQ(bench.ask('grwn', HW::OTHER), 0.0);
}

// At 0.25 s a frame the time reaches 1.0 s in frame 4 and 2.0 s in frame 8, and frame 1 updates
// regardless. A count that started after the first update would give frames 1, 5 and 9 instead.
TEST(GearWarning, ItUpdatesInTheFirstPassThenOnceASecond)
{
    GearSystems bench(warning("<rAlt>\n5000\n"));
    bench.at<CGearControl>(2).GearUp();
    run(bench.gear(), 3.0);
    bench.vehicle.systems().frameTime = 0.25;
    auto& warn = bench.at<CGearWarning>(3);
    std::vector<int> states;
    for (int i = 0; i < 9; ++i) {
        bench.vehicle.frames(1);
        states.push_back(warn.IsActive());
        // Put out again each frame: only an update turns it back on.
        warn.SetWarning(false);
    }
    // The first frame's time counts toward the next second.
    EXPECT_EQ(states, (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(GearWarning, WithoutItsPartnersItIsReportedOnceAndSkipsTheirChecks)
{
    RecordingChecks checks;
    VehicleWithSystems vehicle;
    auto& systems = vehicle.read(entry("grwn", "<_odd>\n<flap>\n5\n"));
    systems.Initialize();
    auto& warn = vehicle.at<CGearWarning>(1);
    warn.Update(1.0);
    // The second update is there to catch a report made per update: the missing flap control and
    // the missing gear manager may each fail their check once.
    warn.Update(1.0);
    EXPECT_EQ(warn.IsActive(), 0);
    int flap = 0;
    int gear = 0;
    for (const std::string& failed : checks.failed()) {
        flap += failed == "cFlap";
        gear += failed == "cGear";
    }
    EXPECT_EQ(flap, 1);
    EXPECT_EQ(gear, 1);
}

TEST(GearWarning, ItsItemsComeBackAsTheyWereWritten)
{
    for (int32_t mode : sim_test::kModes) {
        GearSystems bench(warning("<_tla>\n0.25\n<rAlt>\n300\n<flap>\n15\n<_ias>\n95\n<grnd>\n<_odd>\n"));
        auto& warn = bench.at<CGearWarning>(3);
        const std::string text = sim_test::writeObject(warn, kVehicleStream, mode);
        CGearWarning copy;
        sim_test::readObject(copy, text, kVehicleStream, mode);
        // The file gives knots and the object holds feet per second: 95 becomes 95 x 1.689 =
        // 160.455. Writing has to convert back, or the comparison of the two texts would fail.
        EXPECT_FLOAT_EQ(copy.GetAirspeedLimit(), static_cast<float>(95.0 * 1.689));
        EXPECT_FLOAT_EQ(copy.GetThrottleLimit(), 0.25f);
        EXPECT_EQ(sim_test::writeObject(copy, kVehicleStream, mode), text);
        if (mode == kTextStream) {
            EXPECT_NE(text.find("<_ias> -- Indicated Airspeed Limit (KIAS) --\n\t95."), std::string::npos) << text;
            EXPECT_NE(text.find("<_odd> -- Gear Position and Lever Agreement --"), std::string::npos);
        }
    }
}

// ---------------------------------------------------------------- the brakes

TEST(BrakeControl, WheelBrakesReleaseTheParkingFlagButNotTheWheels)
{
    GearSystems bench(entry("brak"));
    auto& brakes = bench.at<CBrakeControl>(2);
    CSuspensionManager& wheels = *bench.airplane.GetSuspensionManager();
    bench.airplane.PutOnGround(true);
    brakes.ToggleParkingBrake();
    EXPECT_EQ(brakes.GetParkingBrake(), 1);
    EXPECT_TRUE(wheels.AnyParkingBrake());
    struct Case {
        const char* name;
        void (*press)(CBrakeControl&);
    };
    const Case cases[] = {
        {"key", [](CBrakeControl& b) { b.WheelBrake(1); }},
        {"axis", [](CBrakeControl& b) { b.SetFromAxis(0.5, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both presses clear the flag, so it has to be set again for each case; otherwise the
        // second would pass without doing anything.
        brakes.SetParkingBrake(1);
        ASSERT_EQ(brakes.GetParkingBrake(), 1);
        c.press(brakes);
        EXPECT_EQ(brakes.GetParkingBrake(), 0);
    }
    // In the air the parking brake cannot be set.
    bench.airplane.PutOnGround(false);
    brakes.SetParkingBrake(1);
    EXPECT_EQ(brakes.GetParkingBrake(), 0);
    brakes.SetMode(3);
    EXPECT_EQ(brakes.GetMode(), 3);
}

TEST(BrakeControl, ParkMessagesOfEveryDataType)
{
    GearSystems bench(entry("brak"));
    bench.airplane.PutOnGround(true);
    auto& brakes = bench.at<CBrakeControl>(2);
    auto message = [&bench](uint32_t datum) {
        EventMessage made(&bench.vehicle.systems());
        made.SetUser(EventMessage::HARDWARE, HW::OTHER);
        made.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
        return made;
    };
    EventMessage setInt = message('park');
    setInt.SetInt(1);
    EXPECT_EQ(brakes.ReceiveMessage('setd', 'brak', &setInt), 1);
    EXPECT_EQ(brakes.GetParkingBrake(), 1);
    EventMessage setText = message('park');
    setText.SetVoid(nullptr);
    EXPECT_EQ(brakes.ReceiveMessage('setd', 'brak', &setText), 1);
    EXPECT_EQ(brakes.GetParkingBrake(), 1);
    EventMessage setReal = message('park');
    // A real is cut to a whole number, so 0.9 becomes 0 and releases the brake; rounding would
    // have kept it set.
    setReal.SetReal(0.9);
    brakes.ReceiveMessage('setd', 'brak', &setReal);
    EXPECT_EQ(brakes.GetParkingBrake(), 0);
    brakes.SetParkingBrake(1);

    struct Case {
        uint32_t datum;
        int32_t type;
        int32_t answerType;
        double answer;
    };
    // The type a message comes with picks the type of the answer: int and real are answered in
    // kind, void is answered with an int. A tag the brakes do not know gets int 0 even when a real
    // was asked for.
    const Case cases[] = {
        {'park', EventMessage::kTypeInt, EventMessage::kTypeInt, 1.0},
        {'park', EventMessage::kTypeReal, EventMessage::kTypeReal, 1.0},
        {'park', EventMessage::kTypeVoid, EventMessage::kTypeInt, 1.0},
        {'othr', EventMessage::kTypeReal, EventMessage::kTypeInt, 0.0},
    };
    for (const Case& c : cases) {
        EventMessage get = message(c.datum);
        if (c.type == EventMessage::kTypeInt) get.SetInt(0);
        else if (c.type == EventMessage::kTypeReal) get.SetReal(0.0);
        else get.SetVoid(nullptr);
        ASSERT_EQ(brakes.ReceiveMessage('getd', 'brak', &get), 1);
        EXPECT_EQ(get.GetDataType(), c.answerType);
        double real = -1.0;
        int32_t whole = -1;
        if (get.GetReal(real)) EXPECT_EQ(real, c.answer);
        else if (get.GetInt(whole)) EXPECT_EQ(whole, c.answer);
        else ADD_FAILURE() << "no answer";
    }
}

// The last value sent is what counts: a second 1 is held back and answers 0, while the 0 after it
// is a change and goes out.
TEST(BrakeControl, AParkingChangeGoesOutOnceWithItsAddress)
{
    GearSystems bench(entry("brak"));
    bench.airplane.PutOnGround(true);
    auto& brakes = bench.at<CBrakeControl>(2);
    EXPECT_EQ(brakes.SendParkingChange(1), 1);
    EXPECT_EQ(brakes.SendParkingChange(1), 0);
    EXPECT_EQ(brakes.SendParkingChange(0), 1);
}

} // namespace
