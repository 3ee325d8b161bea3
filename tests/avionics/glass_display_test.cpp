// The glass display as a subsystem: linking the instruments it reads, the
// fall-back to the vehicle's own state, the 'getd' that finds it, the
// warm-up restart on a power change and the check of drawing before set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "avionics/glass/glass_display.h"
#include "foundation/objects/event_message.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/frame_time.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle_fakes.h"
#include "support/restored_value.h"
#include "systems/container_fixture.h"
#include "systems/instruments/pitot_static.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using test_support::RestoredValue;

// Gives the display a default constructor under the tag 'cmnd', so createDisplay can make it
// without arguments, startOn can look it up by that tag, and the last test can hold one as a plain
// local with no vehicle.
class TestDisplay : public CGlassDisplay {
public:
    TestDisplay() : CGlassDisplay(STag('cmnd')) { }
};

// The two altitudes differ from each other, so a display that mixed up indicated and radio
// altitude would fail the linked test. FakeAirspeed keeps its two speeds apart in the same way.
class FakeAltimeter : public CAltimeter {
public:
    double GetIndicatedAltitude() override { return 12345.0; }
    double GetRadioAltitude() override { return 420.0; }
};

class FakeAirspeed : public CAirspeedIndicator {
public:
    double GetIndicatedAirspeed() override { return 133.0; }
    double GetTrueAirspeed() override { return 150.0; }
};

// An autopilot panel that answers 'getd' as every dependent does.
class FakePanel : public CDependent, public CAutopilotPanelRole {
public:
    // The hardware type has to agree with the OTHER in the panel's address in kAllLinks; the three
    // instruments are addressed as GAUGE instead.
    FakePanel() : CDependent(STag('appl')) { hardwareType = HW::OTHER; }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    int32_t GetNavSource() override { return navSource; }
    void SetFCSSource(int32_t value) override { navSource = value; }
    bool IsYdOn() override { return yawDamperOn; }
    void SetYawDamper(bool on) override { yawDamperOn = on; }
    int32_t navSource = 1;
    bool yawDamperOn = false;
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 90; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return 9000.0; }
    void SetSelectedAltitude(double) override { }
    // Non-zero and negative, so it can't be mistaken for the vertical speed reading, which the
    // display gives as the selection when it has no panel.
    double GetSelectedVerticalSpeed() override { return -700.0; }
    void SetSelectedVerticalSpeed(double) override { }
};

CStreamableObject* createDisplay() { return new (std::nothrow) TestDisplay; }
CStreamableObject* createAltimeter() { return new (std::nothrow) FakeAltimeter; }
CStreamableObject* createAirspeed() { return new (std::nothrow) FakeAirspeed; }
CStreamableObject* createVsi() { return new (std::nothrow) CVerticalSpeedIndicator; }
CStreamableObject* createPanel() { return new (std::nothrow) FakePanel; }

// Builds one link in the vehicle file's form, one token to a line. For "alti", "ALT1", "GAUGE" the
// block names group ALT1 and ends with the user line HARDWARE,GAUGE. No unit is written.
std::string address(const char* tag, const char* unit, const char* hardware)
{
    return std::string("<") + tag + ">\n<bgno>\n<grou>\n" + unit + "\n<user>\nHARDWARE," + hardware + "\n<endo>\n";
}

// Each unId here is the group name that an address in kAllLinks must repeat for the link to be
// found.
const std::string kInstruments = entry("alti", "<unId>\nALT1\n") + entry("sped", "<unId>\nASI1\n") +
    entry("vsi_", "<unId>\nVSI1\n") + entry("appl", "<unId>\nAPP1\n");
// The link tags are the display's own and mostly differ from the subsystem tags: 'sped' is linked
// as 'aspd', 'appl' as 'ap__' and 'vsi_' as 'vs__'.
const std::string kAllLinks = address("alti", "ALT1", "GAUGE") + address("aspd", "ASI1", "GAUGE") +
    address("ap__", "APP1", "OTHER") + address("vs__", "VSI1", "GAUGE");

class GlassDisplayTest : public ::testing::Test {
protected:
    GlassDisplayTest()
    {
        // The fakes stand in for the registered classes for the test's
        // length (the fixture puts the creators back).
        setTypeCreator('subs', 'cmnd', &createDisplay);
        setTypeCreator('subs', 'alti', &createAltimeter);
        setTypeCreator('subs', 'sped', &createAirspeed);
        setTypeCreator('subs', 'vsi_', &createVsi);
        setTypeCreator('subs', 'appl', &createPanel);
        // With no frame time passing the warm-up clock stays where a test puts it, which lets the
        // power change test expect exact values.
        gFrameTime = 0;
    }

    // The instruments (positions 0..3), then the display with the links.
    static TestDisplay& startOn(VehicleWithSystems& on, const std::string& links)
    {
        // The creators must be in place by now, since reading the text is what makes the objects.
        // Initialize follows the read, when all the instruments exist for the display's links to
        // find.
        auto& systems = on.read(kInstruments + entry("cmnd", "<unId>\nGLS1\n" + links));
        systems.Initialize();
        auto* display = dynamic_cast<TestDisplay*>(systems.FindSubsystemOfType('cmnd'));
        // gtest's ASSERT macros return without a value and so can't be used in a function that
        // returns a reference; the exception fails the test instead. A missing subsystem and one
        // of another class both end here, as the cast gives null for either.
        if (!display) throw std::runtime_error("no display was read");
        return *display;
    }
    TestDisplay& start(const std::string& links) { return startOn(vehicle, links); }

    // Whether a 'getd' of the address finds the display.
    CEventHandler* find(int32_t unit, HardwareType hardware)
    {
        // The unit and hardware must be set before the broadcast, because they are what the
        // answering side is matched on. Null is returned when nobody handled the message.
        EventMessage ask(vehicle.vehicle.get());
        ask.SetUser(EventMessage::UNIT, unit);
        ask.SetUser(EventMessage::HARDWARE, hardware);
        ask.Broadcast('getd', 'GLS1', 0);
        return ask.WasHandled() ? ask.GetReceiver() : nullptr;
    }

    // Members are initialised before the constructor's body, so this takes the frame time as it
    // was before the body sets it to 0.
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    VehicleWithSystems vehicle;
};

TEST_F(GlassDisplayTest, LinkedInstrumentsAreRead)
{
    TestDisplay& display = start(kAllLinks);
    ASSERT_NE(display.GetAltimeter(), nullptr);
    ASSERT_NE(display.GetAirspeedIndicator(), nullptr);
    ASSERT_NE(display.GetAutopilotPanel(), nullptr);
    ASSERT_NE(display.GetVerticalSpeedIndicator(), nullptr);
    EXPECT_TRUE(display.IsInitialized());

    // The vehicle would say otherwise.
    vehicle.vehicle->SetBodyAirVelocity(SVector(0.0, 0.0, 1689.0));
    // Ten feet per second upwards would read as 600 feet per minute from the vehicle, so the 0
    // expected below can come only from the linked indicator.
    vehicle.vehicle->SetInertialAirVelocity(SVector(0.0, 10.0, 0.0));
    EXPECT_FLOAT_EQ(display.GetIndicatedAltitude(), 12345.0f);
    EXPECT_FLOAT_EQ(display.GetHeightAboveGround(), 420.0f);
    EXPECT_FLOAT_EQ(display.GetIndicatedAirspeed(), 133.0f);
    EXPECT_FLOAT_EQ(display.GetTrueAirspeed(), 150.0f);
    EXPECT_FLOAT_EQ(display.GetVerticalSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(display.GetSelectedVerticalSpeed(), -700.0f);
}

TEST_F(GlassDisplayTest, WithoutLinksTheVehicleStateIsShown)
{
    // Not configured, not answered, and answered by the wrong class.
    const char* const cases[] = {"", "<alti>\n<bgno>\n<grou>\nNONE\n<endo>\n",
                                 "<alti>\n<bgno>\n<grou>\nASI1\n<user>\nHARDWARE,GAUGE\n<endo>\n"};
    for (const char* links : cases) {
        SCOPED_TRACE(links);
        VehicleWithSystems fresh;
        TestDisplay& display = startOn(fresh, links);
        EXPECT_EQ(display.GetAltimeter(), nullptr);
        CVehicle& owner = *fresh.vehicle;
        // 168.9 feet per second at 1.689 to the knot makes 100 knots.
        owner.SetBodyAirVelocity(SVector(0.0, 0.0, 168.9));
        // A heading of minus 90 degrees must be shown wrapped, as 270; the variation of 10 is then
        // subtracted to give a magnetic heading of 260.
        owner.SetAngles(SVector(0.0, -3.1415926535898 / 2.0, 0.0));
        owner.SetMagneticVariation(10.0);
        EXPECT_NEAR(display.GetIndicatedAirspeed(), 100.0f, 1e-3f);
        EXPECT_NEAR(display.GetTrueHeading(), 270.0f, 1e-3f);
        EXPECT_NEAR(display.GetMagneticHeading(), 260.0f, 1e-3f);
        EXPECT_FLOAT_EQ(display.GetIndicatedAltitude(), static_cast<float>(owner.GetAltitude()));
    }
}

TEST_F(GlassDisplayTest, VerticalSpeedBelowOneFootPerMinuteReadsZero)
{
    TestDisplay& display = start("");
    const struct {
        double feetPerSecond;
        float reading;
    } cases[] = {{0.9 / 60.0, 0.0f}, {-0.9 / 60.0, 0.0f}, {-1.0 / 60.0, -1.0f}, {10.0, 600.0f}};
    // The limit works on the size of the speed, whatever its sign: 0.9 feet per minute up or down
    // reads 0, while exactly 1 down still reads -1.
    for (const auto& c : cases) {
        vehicle.vehicle->SetInertialAirVelocity(SVector(0.0, c.feetPerSecond, 0.0));
        EXPECT_NEAR(display.GetVerticalSpeed(), c.reading, 1e-4f) << c.feetPerSecond;
        // Without a panel the selection is the reading.
        EXPECT_NEAR(display.GetSelectedVerticalSpeed(), c.reading, 1e-4f) << c.feetPerSecond;
    }
}

TEST_F(GlassDisplayTest, GetdFindsTheDisplayOnlyAtItsAddress)
{
    TestDisplay& display = start("");
    // The message reports its receiver as a CEventHandler, so the display is converted to that
    // type, by way of CDependent, before the pointers are compared.
    CEventHandler* const self = static_cast<CDependent*>(&display);
    const struct {
        int32_t unit;
        HardwareType hardware;
        bool found;
    } cases[] = {{0, HW::OTHER, true}, {1, HW::OTHER, true}, {2, HW::OTHER, false}, {0, HW::GAUGE, false}};
    // Unit 0 finds the display as well as its own unit 1, but unit 2 does not. The last row shows
    // that unit 0 does not excuse a wrong hardware type.
    for (const auto& c : cases)
        EXPECT_EQ(find(c.unit, c.hardware), c.found ? self : nullptr) << c.unit << " " << c.hardware;
}

TEST_F(GlassDisplayTest, APowerChangeRestartsTheWarmUpAtAThird)
{
    TestDisplay& display = start("");
    display.SetWarmUpClock(12.0f);
    display.SetCircuitState(1);
    // Circuit state 1 is no change for a new display, so the clock keeps its 12.
    display.Update(0.1);
    EXPECT_FLOAT_EQ(display.GetWarmUpClock(), 12.0f);
    display.SetCircuitState(0);
    display.Update(0.1);
    // A third of the 15 second warm-up time in force until SetWarmUpTime is called.
    EXPECT_FLOAT_EQ(display.GetWarmUpClock(), 5.0f);
    display.SetWarmUpClock(9.0f);
    // The state is still 0, so this update must leave the clock alone: the restart belongs to the
    // change, not to being without power.
    display.Update(0.1);
    EXPECT_FLOAT_EQ(display.GetWarmUpClock(), 9.0f);
    display.SetWarmUpTime(30.0f);
    display.SetCircuitState(1);
    display.Update(0.1);
    // Switching back on restarts the clock too, now at a third of the new time, 30 / 3 = 10.
    EXPECT_FLOAT_EQ(display.GetWarmUpClock(), 10.0f);
}

TEST(GlassDisplayChecks, DrawingBeforeSetUpIsReportedOnce)
{
    RestoredValue<int32_t> savedFrameTime(gFrameTime);
    // Has to exist before the first Draw so that the failed check is recorded.
    vehicle_test::RecordingChecks checks;
    TestDisplay display;
    // Initialize was never called, so every one of these draws meets the unset flag, yet the list
    // must hold a single entry.
    display.Draw();
    display.Draw();
    display.Draw();
    EXPECT_EQ(vehicle_test::RecordingChecks::failed(), std::vector<std::string>{"initializeFlag"});
}

}  // namespace
