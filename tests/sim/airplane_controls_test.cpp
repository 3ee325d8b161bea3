// The airplane's bound systems, input axes and key commands.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "airplane_fakes.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "platform/assertion.h"
#include "scenery/cameras/camera_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane_control.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "foundation/streams/memory_stream.h"
#include "sim_stream.h"

namespace {

using namespace airplane_test;

// Holds the expression text of each failed check in the order the checks fire. Tests compare the
// whole list, so an extra check fails a test just as a missing one does.
std::vector<std::string> gControlsChecks;
// Notes the expression and returns, so the code under test runs on past the failed check and the
// test can look at what it does next.
void recordControlsCheck(const char* expression, const char*, int) { gControlsChecks.push_back(expression); }

// What the systems were asked and told.
struct SSystemsLog {
    // One list for all the system hooks, which keeps the order between queries and commands
    // visible. It is static because the hooks are lambdas without captures and have no fixture to
    // write to.
    static inline std::vector<std::string> calls;
    // Item values by tag code. A tag without an entry counts as an item the systems do not have,
    // and the query hook then returns false.
    static inline std::map<uint32_t, int32_t> data;
};
std::string tagText(uint32_t tag) { return STag(tag).getText(); }

class AirplaneControlsTest : public ::testing::Test {
protected:
    // Saves each global before replacing it, then binds one fake of each control to the shared
    // airplane. Tests may therefore change the settings and hooks saved here freely; a global that
    // is not saved here has to be put back by the test itself.
    void SetUp() override
    {
        gControlsChecks.clear();
        previous = platform::setAssertionHandler(&recordControlsCheck);
        savedHooks = gAircraftSystemsHooks;
        savedLights = gVehicleLightHooks;
        // TearDown reads these back by position, so a setting added here needs the same index
        // there.
        saved = {coupleRudderAileron, coupleAirBrake, autoMixture, minFrameRate, gFrameTime};
        previousEvents = gEventManager;
        // The fixture's own manager makes the event history start empty in each test, which
        // PostedTexts depends on.
        gEventManager = &events;
        SSystemsLog::calls.clear();
        SSystemsLog::data.clear();
        gAircraftSystemsHooks.start = [](CVehicle&) { SSystemsLog::calls.push_back("start"); };
        gAircraftSystemsHooks.stop = [](CVehicle&) { SSystemsLog::calls.push_back("stop"); };
        gAircraftSystemsHooks.configure = [](CVehicle&, int32_t phase) {
            SSystemsLog::calls.push_back("configure " + std::to_string(phase));
        };
        // The query is logged before the lookup, so a query that finds nothing still appears in
        // the calls. In that case value is left as the caller had it.
        gAircraftSystemsHooks.getData = [](CVehicle&, STag item, int32_t& value) {
            SSystemsLog::calls.push_back("getd " + tagText(item.getCode()));
            auto found = SSystemsLog::data.find(item.getCode());
            if (found == SSystemsLog::data.end()) return false;
            value = found->second;
            return true;
        };
        // Stores the value as well as logging it, so a later query in the same test sees what a
        // key has set.
        gAircraftSystemsHooks.setData = [](CVehicle&, STag item, int32_t value) {
            SSystemsLog::calls.push_back("setd " + tagText(item.getCode()) + " " + std::to_string(value));
            SSystemsLog::data[item.getCode()] = value;
        };
        // The repeat counters are static and shared by all airplanes. Left over from another test,
        // they would shift the frame on which a held key takes its step.
        for (int32_t& counter : CAirplane::sRepeat) counter = 0;
        airplane.Associate(&elevator);
        airplane.Associate(&aileron);
        airplane.Associate(&rudder);
        airplane.Associate(&elevatorTrim);
        airplane.Associate(&aileronTrim);
        airplane.Associate(&rudderTrim);
        airplane.Associate(&brake);
        airplane.Associate(&airBrake);
        // Starts with no axis giving a value, so a test that wants an axis to act has to write it.
        for (float& axis : airplane.axes) axis = kAxisNotSet;
    }
    void TearDown() override
    {
        platform::setAssertionHandler(previous);
        gAircraftSystemsHooks = savedHooks;
        gVehicleLightHooks = savedLights;
        coupleRudderAileron = saved[0];
        coupleAirBrake = saved[1];
        autoMixture = saved[2];
        minFrameRate = saved[3];
        gFrameTime = saved[4];
        gEventManager = previousEvents;
    }

    // The texts in the order of the event history, for comparing a whole run of messages at once.
    std::vector<std::string> PostedTexts() const
    {
        std::vector<std::string> texts;
        for (const CEvent* event : events.history()) texts.push_back(event->text);
        return texts;
    }

    platform::AssertionHandler previous = nullptr;
    SAircraftSystemsHooks savedHooks;
    SVehicleLightHooks savedLights;
    std::vector<int32_t> saved;
    CEventManager events;
    CEventManager* previousEvents = nullptr;
    TestAirplane airplane;
    FakeSurface<CElevatorControlRole> elevator;
    FakeSurface<CAileronControlRole> aileron;
    FakeRudder rudder;
    FakeElevatorTrim elevatorTrim;
    FakeTrim<CAileronTrimControlRole> aileronTrim;
    FakeTrim<CRudderTrimControlRole> rudderTrim;
    FakeBrake brake;
    FakeAirBrake airBrake;
};

// Frame time counts 65536 to the second, so 1092 is one frame at sixty a second (65536 / 60 =
// 1092.27). A held key calls its command each frame, and the limiter lets one call in eight
// through.
TEST_F(AirplaneControlsTest, HeldStepKeysActEveryEighthFrameAtSixtyFramesASecond)
{
    gFrameTime = 1092;
    // 24 calls give 24 / 8 = 3 steps. The elevator-down key is counted as ups on the surface, so
    // key and surface directions are opposite here.
    for (int frame = 0; frame < 24; ++frame) airplane.KeyElevatorDown();
    EXPECT_EQ(elevator.ups, 3);
    // The trims share one limiter: two trim keys held together do not step
    // twice as often.
    for (int frame = 0; frame < 16; ++frame) {
        // Two keys over 16 frames make 32 calls, and 32 / 8 = 4 steps. The counts are added so
        // that the test does not depend on which of the two trims took a step.
        airplane.KeyTrimElevatorDown();
        airplane.KeyTrimAileronRight();
    }
    EXPECT_EQ(elevatorTrim.ups + aileronTrim.ups, 4);
    // The surfaces each have their own.
    for (int frame = 0; frame < 8; ++frame) {
        // Eight calls on each key give one step on each surface. On a common count the sixteen
        // calls would not have to divide evenly between the two.
        airplane.KeyAileronLeft();
        airplane.KeyRudderRight();
    }
    EXPECT_EQ(aileron.downs, 1);
    EXPECT_EQ(rudder.downs, 1);
}

// Each row writes one value to the first six axes and counts what reaches the controls. 10000
// means no device, while 9999.9 is still applied. Coupling 1 is cleared to 0 once the pedals give
// a value; coupling 2 stays and keeps the pedal axis from the rudder.
TEST_F(AirplaneControlsTest, AxesDriveTheControlsUnlessNoDeviceGivesThem)
{
    struct Case {
        float value;
        int32_t couple;
        bool applied;
        bool pedals;
        int32_t coupleAfter;
    } cases[] = {
        {10000.0f, 0, false, false, 0},
        {9999.9f, 0, true, true, 0},
        {0.25f, 1, true, true, 0},
        {0.25f, 2, true, false, 2},
    };
    for (const Case& c : cases) {
        TestAirplane plane;
        FakeSurface<CElevatorControlRole> e;
        FakeSurface<CAileronControlRole> a;
        FakeRudder r;
        FakeElevatorTrim t;
        FakeBrake b;
        for (CSystemRole* system : std::initializer_list<CSystemRole*>{&e, &a, &r, &t, &b}) plane.Associate(system);
        // The whole array is cleared first because just six axes are written next; any further
        // ones must not carry a value into the update.
        for (float& axis : plane.axes) axis = kAxisNotSet;
        for (int axis = 0; axis < 6; ++axis) plane.axes[axis] = c.value;
        coupleRudderAileron = c.couple;
        plane.DerivedUpdate();
        EXPECT_EQ(a.axisCalls, c.applied ? 1 : 0) << c.value;
        EXPECT_EQ(e.axisCalls, c.applied ? 1 : 0) << c.value;
        EXPECT_EQ(t.axisCalls, c.applied ? 1 : 0) << c.value;
        EXPECT_EQ(r.axisCalls, c.pedals ? 1 : 0) << c.value << " " << c.couple;
        EXPECT_EQ(coupleRudderAileron, c.coupleAfter);
        if (c.applied) {
            EXPECT_FLOAT_EQ(static_cast<float>(a.axis), c.value);
            // The elevator takes its axis with the sign turned, so 0.25 arrives as -0.25, while
            // the aileron gets 0.25 unchanged.
            EXPECT_FLOAT_EQ(static_cast<float>(e.axis), -c.value);
            // Right brake on side 1, left on side -1.
            EXPECT_EQ(b.axes, (std::vector<double>{100000.0 + c.value, -100000.0 + c.value}));
        }
    }
}

// The fakes give angles in degrees and the airplane answers in radians, hence the factor d. A trim
// adds to its surface: aileron 5 plus trim 1 gives 6 degrees.
TEST_F(AirplaneControlsTest, DeflectionsFollowTheSystemsAndTheRudderBias)
{
    TestAirplane plane;
    // Loads a rudder bias of 2 from the vehicle stream. With the sign set to -1 below, the
    // rudder's 3 degrees become 3 - 2 = 1.
    sim_test::readObject(plane, "<bgno>\n<bias>\n2\n<endo>\n", kVehicleStream);
    FakeSurface<CAileronControlRole> a;
    FakeTrim<CAileronTrimControlRole> at;
    FakeRudder r;
    FakeFlap flap;
    FakeAirBrake spoiler;
    a.angle = 5.0;
    at.angle = 1.0;
    r.angle = 3.0;
    flap.angle = 20.0;
    spoiler.angle = 45.0;
    for (CSystemRole* system : std::initializer_list<CSystemRole*>{&a, &at, &r, &flap, &spoiler}) plane.Associate(system);
    plane.SetRudderBiasSign(-1);
    EXPECT_EQ(plane.GetRudderBiasSign(), -1);
    // Runs after the systems are bound and the bias sign is set, so that the deflections read
    // below reflect both.
    plane.PreStep();
    const double d = 3.1415926535898 / 180.0;
    EXPECT_NEAR(plane.GetAileronDeflection(), 6.0 * d, 1e-12);
    EXPECT_NEAR(plane.GetRudderDeflection(), 1.0 * d, 1e-12);
    EXPECT_NEAR(plane.GetElevatorDeflection(), 0.0, 1e-12) << "an unbound role gives 0";
    EXPECT_NEAR(plane.GetFlapDeflection(), 20.0 * d, 1e-12);
    EXPECT_NEAR(plane.GetSpoilerDeflection(), 45.0 * d, 1e-12);
    EXPECT_NEAR(plane.GetFlapDeploy(), 0.5, 1e-12);
}

// Each row holds a loop at one value, presses a key and checks the new target. Down from 1200 and
// down from 1000 both give 500, so a value between multiples goes past the nearest lower one.
// Pitch up lowers the number, from 3 to 2 degrees.
TEST_F(AirplaneControlsTest, AutopilotBumpsMoveToTheNextMultiple)
{
    struct Case {
        void (CAirplane::*key)();
        uint32_t loop;
        double from;
        double to;
    };
    // Angles are held in radians and vertical rates per second, so the table writes degrees times
    // d and per-minute figures divided by 60. The rate step depends on the size: 300 goes to 400,
    // but 600 goes to 1000.
    const double d = 3.1415926535898 / 180.0;
    const Case cases[] = {
        {&CAirplane::KeyAltitudeBumpDown, 'aalt', 1200, 500},
        {&CAirplane::KeyAltitudeBumpDown, 'aalt', 1000, 500},
        {&CAirplane::KeyAltitudeBumpUp, 'aalt', 1000, 1500},
        {&CAirplane::KeyAGLBumpUp, 'aagl', 250, 300},
        {&CAirplane::KeyAGLBumpDown, 'aagl', 250, 100},
        {&CAirplane::KeyVerticalRateBumpUp, 'avrh', 300 / 60.0, 400 / 60.0},
        {&CAirplane::KeyVerticalRateBumpUp, 'avrh', 600 / 60.0, 1000 / 60.0},
        {&CAirplane::KeyVerticalRateBumpDown, 'avrh', -300 / 60.0, -400 / 60.0},
        {&CAirplane::KeyVerticalRateBumpDown, 'avrh', 600 / 60.0, 0.0},
        {&CAirplane::KeyHeadingBumpUp, 'ahdg', 355 * d, 0.0},
        {&CAirplane::KeyHeadingBumpDown, 'ahdg', 45 * d, 30 * d},
        {&CAirplane::KeyPitchBumpUp, 'apit', 3 * d, 2 * d},
        {&CAirplane::KeyPitchBumpDown, 'apit', 3 * d, 4 * d},
        {&CAirplane::KeyBankBumpDown, 'ayaw', -175 * d, -180 * d},
        {&CAirplane::KeySpeedBumpUp, 'mach', 0.75, 0.76},
        {&CAirplane::KeySpeedBumpDown, 'mach', 0.75, 0.74},
    };
    for (const Case& c : cases) {
        TestAirplane plane;
        // The cast is unchecked and relies on TestAirplane supplying a recording autopilot. A
        // different autopilot there would make this undefined behaviour instead of a test failure.
        auto& autopilot = static_cast<CRecordingAutopilotTargets&>(plane.GetAirplaneControl()->GetAutopilot());
        // This is entry 0 of the record, the value the key starts from. The key's own hold becomes
        // entry 1, and the size check below guards that index.
        autopilot.Hold(c.loop, c.from);
        (plane.*c.key)();
        ASSERT_EQ(autopilot.holds.size(), 2u);
        EXPECT_EQ(autopilot.holds[1].loop, c.loop);
        EXPECT_NEAR(autopilot.holds[1].value, c.to, 1e-9) << tagText(c.loop) << " from " << c.from;
    }
}

// With coupling on, a brake key also moves the air brake out one step and updates it once, but not
// at 25 or 10 knots. Side 0 is both wheels, -1 left and 1 right, and the notice is set to 2 for
// both wheels alone.
TEST_F(AirplaneControlsTest, WheelBrakesWorkTheAirBrakeAboveThirtyKnots)
{
    coupleAirBrake = 1;
    struct Case {
        void (CAirplane::*key)();
        double knots;
        int32_t side;
        int airBrake;
    } cases[] = {
        {&CAirplane::SuspensionKey, 25, 0, 0},
        {&CAirplane::SuspensionKey, 40, 0, 1},
        {&CAirplane::KeyBrakeLeft, 40, -1, 1},
        {&CAirplane::KeyBrakeRight, 10, 1, 0},
    };
    for (const Case& c : cases) {
        TestAirplane plane;
        FakeBrake b;
        FakeAirBrake air;
        plane.Associate(&b);
        plane.Associate(&air);
        // Airspeed is in feet per second, and 1.689 converts from knots: 40 knots is 67.56.
        plane.SetAirspeed(c.knots * 1.689);
        // A global that the case before may have left at 2, so it is cleared ahead of each key
        // press.
        gBrakesNotice = 0;
        (plane.*c.key)();
        EXPECT_EQ(b.sides, std::vector<int32_t>{c.side});
        EXPECT_EQ(air.stepsOut, c.airBrake) << c.knots;
        EXPECT_EQ(air.updates, c.airBrake);
        EXPECT_EQ(gBrakesNotice, c.side == 0 ? 2 : 0);
    }
    // Without a brake the keys report it, once however long they are held,
    // and do nothing.
    TestAirplane bare;
    // 30 frames of four keys make 120 calls, yet the handler is reached just twice. A check that
    // fired on each call would give a list far longer than the two entries expected.
    for (int frame = 0; frame < 30; ++frame) {
        bare.SuspensionKey();
        bare.KeyBrakeLeft();
        bare.KeyBrakeRight();
        bare.KeyParkingBrake();
    }
    EXPECT_EQ(gControlsChecks, (std::vector<std::string>{"cBrake", "cBrake"}));
}

// Binding a second panel of the same airplane is accepted. A further airplane given panels that
// belong to another one must end in an exception, with one failed check recorded on the way.
TEST_F(AirplaneControlsTest, OnlyOneAirplanesAutopilotPanelBinds)
{
    FakePanel own(&airplane);
    airplane.Associate(&own);
    FakePanel again(&airplane);
    EXPECT_NO_THROW(airplane.Associate(&again));
    TestAirplane other;
    FakePanel foreign(&other);
    other.Associate(&foreign);
    FakePanel second(&other);
    // Either of the two calls may raise the error; the test fails only when both return. The third
    // airplane is destroyed while the stack unwinds, before the message is compared.
    try {
        TestAirplane third;
        third.Associate(&foreign);
        third.Associate(&second);
        FAIL() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "CSystem::Associate is called multiple times");
    }
    EXPECT_EQ(gControlsChecks, std::vector<std::string>{"BadAssumption"});
}

TEST_F(AirplaneControlsTest, UnboundRolesAnswerNothing)
{
    TestAirplane bare;
    // Starts away from zero, so that reading 0 afterwards shows the out value was written and not
    // merely left alone.
    double level = 5.0;
    EXPECT_EQ(bare.IsStallWarningActive(&level), 0);
    EXPECT_EQ(bare.GetStallWarningLevel(&level), 0);
    EXPECT_EQ(level, 0.0);
    EXPECT_EQ(gControlsChecks, std::vector<std::string>{"stallWarn"});
    EXPECT_EQ(bare.GetElevatorTrimStep(), 0.0);
    EXPECT_EQ(bare.IsGearWarningActive(), 0);
    // These two have no result to compare; it is enough that they return without a bound flap or
    // air brake and record no further check that this test reads.
    bare.KeyFlapsExtend();
    bare.KeyAirBrakeMax();
}

// Keys read a flag and write its opposite: fdOn goes from 0 to 1, apOn from 1 to 0 and gHdg from 0
// to 1. Items gAlt and ptht have no entry, so their query fails and no write follows. The sync
// item is written without being read first.
TEST_F(AirplaneControlsTest, AutopilotKeysTalkToTheSystems)
{
    SSystemsLog::data = {{'trim', 1}, {'fdOn', 0}, {'apOn', 1}, {'gHdg', 0}};
    airplane.KeyAutopilotEnable();
    airplane.KeyAutopilotHeading();
    airplane.KeyAutopilotAltitude();
    airplane.KeyAutopilotSync();
    airplane.KeyPitotHeat();
    EXPECT_EQ(SSystemsLog::calls,
        (std::vector<std::string>{"getd trim", "setd test 1", "getd fdOn", "setd fdOn 1", "getd apOn", "setd apOn 0",
            "getd gHdg", "setd gHdg 1", "getd gAlt", "setd sync 1", "getd ptht"}));
}

TEST_F(AirplaneControlsTest, MixtureAndFrameRateKeysPostTheirMessages)
{
    autoMixture = 15;
    airplane.KeyMixture();
    EXPECT_EQ(autoMixture, 18);
    // Lets six seconds pass in the event manager between the two mixture messages, at 65536 to the
    // second.
    gFrameTime = 6 * 65536;
    events.Update();
    airplane.KeyMixture();
    EXPECT_EQ(autoMixture, 15);
    minFrameRate = 0;
    airplane.KeySimFrameRate(); // default 25 fps: next 30
    EXPECT_EQ(minFrameRate, 30);
    // From 100 the next setting is 0, which stands for the default; the message therefore names 25
    // and adds that it is the default.
    minFrameRate = 100;
    airplane.KeySimFrameRate();
    EXPECT_EQ(minFrameRate, 0);
    EXPECT_EQ(PostedTexts(), (std::vector<std::string>{"Auto Mixture (Best Economy)", "Auto Mixture (Best Power)",
                                 "Sim Frame Rate: 30", "Sim Frame Rate: 25 (default)"}));
}

// Traffic airplanes get their lights from the phase: all off first, then the ones for that phase,
// so nothing from an earlier phase stays lit. The user's airplane configures its systems instead,
// and just for phases 0, 1, 2 and 5.
TEST_F(AirplaneControlsTest, FlightPhasesSwitchTrafficLightsAndConfigureTheUsersSystems)
{
    static std::vector<std::string> lights;
    gVehicleLightHooks.allOff = [](CVehicle&) { lights.push_back("off"); };
    gVehicleLightHooks.switchOn = [](CVehicle&, const char* purpose) { lights.push_back(purpose); };
    const SEquipmentEntry savedEntry = gVehicleEquipmentHooks.lights;
    // A plain object is enough to make the airplane report a light manager, since the light hooks
    // above do the recording. The fixture does not save this hook, so the test puts it back
    // itself.
    gVehicleEquipmentHooks.lights.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    struct Case {
        int32_t phase;
        std::vector<std::string> lights;
    } cases[] = {
        {0, {"off", "NAV", "BEACON", "STROBE"}},
        {1, {"off", "LAND", "NAV"}},
        {2, {"off", "LAND", "NAV"}},
        {3, {"off", "TAXI"}},
        {4, {"off", "TAXI"}},
        {5, {"off", "NAV", "BEACON"}},
        {6, {"off"}},
    };
    for (const Case& c : cases) {
        TestAirplane traffic;
        sim_test::readObject(traffic, "<bgno>\n<ltmn>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
        ASSERT_NE(traffic.GetLightManager(), nullptr);
        lights.clear();
        traffic.SetFlightPhase(c.phase);
        EXPECT_EQ(lights, c.lights) << c.phase;
    }
    gVehicleEquipmentHooks.lights = savedEntry;
    TestAirplane user;
    user.SetFullSimulation();
    for (int32_t phase = 0; phase <= 6; ++phase) user.SetFlightPhase(phase);
    // The log has not been cleared since SetUp, so this also shows that the traffic airplanes
    // above configured nothing.
    EXPECT_EQ(SSystemsLog::calls,
        (std::vector<std::string>{"configure 0", "configure 1", "configure 2", "configure 5"}));
}

// Tags are gathered in a set, so two commands with the same tag would lower the count of 65. A new
// key command needs an entry in the key table and a new number here. The hood key is in the key
// table but not among the commands.
TEST_F(AirplaneControlsTest, EveryKeyCommandHasItsKeyInTheKeyTable)
{
    std::set<uint32_t> tags;
    for (const CAirplane::SKeyCommand& command : CAirplane::kKeyCommands) {
        EXPECT_NE(bindingCell(command.tag), nullptr) << tagText(command.tag);
        tags.insert(command.tag);
    }
    EXPECT_EQ(tags.size(), 65u);
    EXPECT_EQ(tags.count(kHoodKey), 0u);
    EXPECT_NE(bindingCell(kHoodKey), nullptr);
    std::map<uint32_t, std::string> names;
    for (const SDefaultKey& key : gDefaultKeys) names[key.id] = key.name;
    EXPECT_EQ(names['amix'], "Mixture Power|Economy");
    EXPECT_EQ(names['bbdn'], "Bank Bump Down");
    EXPECT_EQ(names['vrbu'], "Vertical Rate BumpUp");
}

// Writes the preferences of one airplane's controls and reads them into the fakes of another, so
// the values must travel through the text: trim step 0.02 and rudder exponential 0.4.
TEST_F(AirplaneControlsTest, HistoryPreferencesGoToTheControls)
{
    elevatorTrim.stepSize = 0.02;
    rudder.exponential = 0.4;
    CMemoryStream out(4096, 'none', true, kTextStream);
    airplane.WriteHistory(out);
    // Takes the text up to the write position, because the buffer's 4096 bytes are not all
    // written.
    const std::string written(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
    EXPECT_NE(written.find("<eStp> -- Elevator Keyboard Trim Step --"), std::string::npos) << written;
    TestAirplane other;
    FakeElevatorTrim trim;
    FakeRudder pedals;
    other.Associate(&trim);
    other.Associate(&pedals);
    // WriteHistory gives the entries without their enclosing block, so the begin and end tags are
    // put around them before reading.
    sim_test::readObject(other, "<bgno>\n" + written + "<endo>\n", 'hist');
    EXPECT_DOUBLE_EQ(trim.stepSize, 0.02);
    EXPECT_DOUBLE_EQ(pedals.exponential, 0.4);
}

// An airplane that records which keys it binds and unbinds.
class BindingAirplane : public TestAirplane {
public:
    // Records the tag and then passes the call on, so the normal binding still takes place and
    // unbinding later has something to work on.
    void BindKey(STag id, CBindingHandler handler, int32_t flag) override
    {
        bound.insert(id.getCode());
        TestAirplane::BindKey(id, handler, flag);
    }
    void UnbindKey(STag id) override
    {
        unbound.insert(id.getCode());
        TestAirplane::UnbindKey(id);
    }
    std::set<uint32_t> bound, unbound;
};

TEST_F(AirplaneControlsTest, TheAirplanesKeysAreUnboundWithTheSlewControls)
{
    BindingAirplane plane;
    plane.BindControls();
    // The hood key is added by hand because it is not in the command table. Counts in a set are 0
    // or 1, so the checks ask whether a key was handled at least once, not how often.
    std::vector<uint32_t> own{kHoodKey};
    for (const CAirplane::SKeyCommand& command : CAirplane::kKeyCommands) own.push_back(command.tag);
    for (uint32_t tag : own) EXPECT_EQ(plane.bound.count(tag), 1u) << tagText(tag);
    plane.UnbindSlewControls();
    // The vehicle's view keys stay for slewing; the airplane's own all go.
    for (uint32_t tag : own) EXPECT_EQ(plane.unbound.count(tag), 1u) << tagText(tag);
}

// Hiding needs both conditions: the cockpit camera with the hood on gives 0, and each of the other
// rows gives 1. Tag 0 stands for an airplane that looks through no camera at all.
TEST_F(AirplaneControlsTest, TheHoodHidesTheOwnModelOnlyInTheCockpit)
{
    struct Case {
        uint32_t camera;
        bool hood;
        int shown;
    } cases[] = {{'cock', true, 0}, {'cock', false, 1}, {'spot', true, 1}, {0, true, 1}};
    // Must come before the first LookThrough, which names its camera by type tag.
    registerCameraTypes();
    for (const Case& c : cases) {
        TestAirplane plane;
        if (c.camera) plane.LookThrough(c.camera);
        if (c.hood) plane.ToggleHood();
        EXPECT_EQ(plane.IsShownInCurrentView(), c.shown) << tagText(c.camera) << c.hood;
    }
}

// Phases 0 and 5 call raise, shown with the gear down and with it up. Phases 1 and 4 toggle a gear
// that is up, phase 2 leaves one that is down, and phase 6 does nothing.
TEST_F(AirplaneControlsTest, TrafficGearFollowsTheFlightPhase)
{
    static std::vector<std::string> gear;
    // What the isDown hook answers. The toggle hook does not change it, so each case sets the
    // gear's position itself. Static, because the hooks cannot capture.
    static int down = 0;
    const SGearEntry saved = gVehicleEquipmentHooks.gear;
    gVehicleEquipmentHooks.gear.create = [](CVehicle&, STag) -> CEquipment* { return new CStreamableObject; };
    gVehicleEquipmentHooks.gear.raise = [](CEquipment&) { gear.push_back("raise"); };
    gVehicleEquipmentHooks.gear.isDown = [](CEquipment&) { return down; };
    gVehicleEquipmentHooks.gear.toggle = [](CEquipment&) { gear.push_back("toggle"); };
    struct Case {
        int32_t phase;
        int down;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 1, {"raise"}}, {5, 0, {"raise"}}, {1, 0, {"toggle"}}, {4, 0, {"toggle"}}, {2, 1, {}}, {6, 0, {}},
    };
    for (const Case& c : cases) {
        TestAirplane traffic;
        sim_test::readObject(traffic, "<bgno>\n<germ>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
        ASSERT_NE(traffic.GetGearManager(), nullptr);
        // Cleared after loading, so that gear calls made while reading the airplane do not count
        // towards the phase.
        gear.clear();
        down = c.down;
        traffic.SetFlightPhase(c.phase);
        EXPECT_EQ(gear, c.calls) << c.phase;
    }
    // The user's airplane leaves its gear to the systems.
    TestAirplane user;
    sim_test::readObject(user, "<bgno>\n<germ>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    user.SetFullSimulation();
    gear.clear();
    user.SetFlightPhase(0);
    EXPECT_TRUE(gear.empty());
    // The fixture leaves the equipment hooks alone, so the gear entry is put back here.
    gVehicleEquipmentHooks.gear = saved;
}

} // namespace
