// The vehicle's calls of its system container through the 'elec' entry, and
// the airplane's whole-systems calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/string_list.h"
#include "shell/startup/settings.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle_fakes.h"
#include "systems/cabin/radio_panels.h"
#include "systems/container_fixture.h"

namespace {

using container_test::checklistCalls;
using container_test::entry;
using container_test::RecordingSubsystem;
using container_test::VehicleWithSystems;

// An autopilot panel of the axes system: it answers 'getd' and 'setd' of
// its items, and 'apOn' with its flight director.
class AutopilotPanel : public RecordingSubsystem, public CAutopilotPanelRole {
public:
    AutopilotPanel() : RecordingSubsystem(STag('appl')) { }
    // A result of 1 means the panel answered and 0 that it left the message alone; the true and
    // false that the getData checks below expect follow from this.
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override
    {
        // A null message, or one for another system or hardware, takes the base class's path, so
        // only what is addressed to the autopilot gets as far as the items.
        if (!message || message->GetSystem() != static_cast<int32_t>(kAutopilotSystem) ||
            message->GetUser(EventMessage::HARDWARE) != kAutopilotHardware)
            return RecordingSubsystem::ReceiveMessage(messageId, group, message);
        const int32_t item = message->GetUser(EventMessage::DATATAG);
        if (item != 'apOn' && item != 'fdOn') return 0;
        // The reference lets one pair of branches serve both items: 'getd' copies the field into
        // the message, and an id other than 'getd' stores the message's value in the field.
        int32_t& value = item == 'apOn' ? autopilot : director;
        if (messageId == 'getd') message->SetInt(value, this);
        else message->GetInt(value);
        return 1;
    }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 2.5; }
    double GetFlightDirectorRoll() override { return -10.0; }
    bool IsFlightDirectorEngaged() override { return false; }
    int32_t GetNavSource() override { return navSource; }
    void SetFCSSource(int32_t value) override { navSource = value; }
    bool IsYdOn() override { return yawDamperOn; }
    void SetYawDamper(bool on) override { yawDamperOn = on; }
    int32_t navSource = 1;
    bool yawDamperOn = false;
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return 0.0; }
    void SetSelectedAltitude(double) override { }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }

    // The two start values differ, so a read of 'fdOn' that gives 1 cannot have come from the
    // 'apOn' field, which is still 0 then.
    int32_t autopilot = 0;
    int32_t director = 1;
};

CStreamableObject* createAutopilotPanel() { return new AutopilotPanel; }

TEST(SystemsAircraftHooks, DataMessagesReachTheAxesSystems)
{
    VehicleWithSystems fixture;
    // The creator has to be in place before the read below, which needs it to build the 'appl'
    // block.
    setTypeCreator('subs', 'appl', &createAutopilotPanel);
    auto& systems = fixture.read(entry("batt") + entry("appl"));
    systems.Initialize();
    CVehicle& vehicle = *fixture.vehicle;
    const SAircraftSystemsHooks& hooks = gAircraftSystemsHooks;
    // Starts at a value the panel does not hold in this test, so the 1 read back must have come
    // through the message.
    int32_t value = -1;
    EXPECT_TRUE(hooks.getData(vehicle, STag('fdOn'), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(hooks.getData(vehicle, STag('trim'), value));
    hooks.setData(vehicle, STag('apOn'), 1);
    // The write is checked in the panel's own field. Subsystems count from 1 in stream order: the
    // battery is 1 and the panel 2.
    EXPECT_EQ(fixture.at<AutopilotPanel>(2).autopilot, 1);
    double pitch = 0.0;
    double roll = 0.0;
    EXPECT_TRUE(hooks.flightDirector(vehicle, pitch, roll));
    EXPECT_DOUBLE_EQ(pitch, 2.5);
    EXPECT_DOUBLE_EQ(roll, -10.0);

    // Without a panel nobody answers.
    VehicleWithSystems bare;
    bare.read(entry("batt")).Initialize();
    // The pitch and roll still hold 2.5 and -10 from the first vehicle, so only the return value
    // tells that nobody answered.
    EXPECT_FALSE(hooks.flightDirector(*bare.vehicle, pitch, roll));
    EXPECT_FALSE(hooks.getData(*bare.vehicle, STag('apOn'), value));
    // A vehicle without systems has none to ask.
    CVehicle none;
    EXPECT_FALSE(hooks.getData(none, STag('apOn'), value));
    // There is no result to compare here: the test only needs both calls to return for a vehicle
    // without a container.
    hooks.configure(none, 1);
    hooks.start(none);
}

TEST(SystemsAircraftHooks, StartStopAndConfigureRunTheirChecklists)
{
    container_test::SequenceFixture sequence({kEngineRunning});
    CSystems& systems = *sequence.systems;
    gAircraftSystemsHooks.configure(*sequence.vehicle.vehicle, 5);
    gAircraftSystemsHooks.stop(*sequence.vehicle.vehicle);
    EXPECT_EQ(systems.GetStartState(), CSystems::kStopping);
    // Compares just the last four calls, so whatever was recorded earlier does not matter; at
    // least four must exist for the subtraction to be valid. The slow-flight list, chosen by the 5
    // above, leads the tail because configure ran before stop.
    const std::vector<std::string> tail(checklistCalls().end() - 4, checklistCalls().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"run ConfigureSlowFlight", "mode 0", "clear", "run EngineStop"}));
}

TEST(SystemsEntry, TheVehicleReachesItsContainer)
{
    VehicleWithSystems fixture;
    // Types the systems build: the other libraries' types have no creator
    // until the program installs them.
    auto& systems = fixture.read(entry("batt") + entry("hist", "<hwId>\nSWITCH\n") + entry("volt"), 'sveh', "SYS1");
    // From here on this local name hides the function entry() that builds the blocks, so the
    // stream text has to be put together above it.
    const SSystemsEntry& entry = gVehicleEquipmentHooks.systems;
    CEquipment& item = systems;
    EXPECT_EQ(entry.typeOf(item), STag('SYS1'));
    EXPECT_FALSE(entry.holdsNothing(item));
    entry.initialize(item);
    // The subsystem found by address and by type.
    EXPECT_EQ(entry.findSubsystem(item, 'hist', HW::SWITCH, 0), static_cast<CEventHandler*>(systems.GetSubsystem(2)));
    // The unit exists but was read with SWITCH as its hardware, so the same system under BUS must
    // find nothing.
    EXPECT_EQ(entry.findSubsystem(item, 'hist', HW::BUS, 0), nullptr);
    EXPECT_EQ(entry.findSubsystemOfType(item, 'volt'), systems.GetSubsystem(3));
    EXPECT_EQ(entry.findSubsystemOfType(item, 'xpdr'), nullptr);
    // The block that was read has no checklists in it, so there is no manager to hand out.
    EXPECT_EQ(entry.checklists(item), nullptr);
    // The frame: the update, the pre-step and the controls.
    fixture.at(2).SetFlags(1, 1);
    entry.initialize(item);
    entry.postStep(item);
    entry.subStep(item);
    entry.step(item, 0.01);
    // One value in each list means one update and one simulation over the three frame calls. The
    // time handed on is 0.125, not the 0.01 given to step.
    EXPECT_EQ(fixture.at(2).updates, std::vector<double>{0.125});
    EXPECT_EQ(fixture.at(2).simulations, std::vector<double>{0.125});
    entry.sound(item, 0);
    entry.sound(item, 1);
    entry.sound(item, 2);
    entry.restart(item);
    EXPECT_EQ(entry.powerUp(item), 1);
    EXPECT_EQ(systems.GetSubstituteStart(), 1);
    StringList files;
    entry.addFiles(item, files, 1);

    // A copy for another vehicle is bound to it and receives its messages.
    CVehicle other;
    // The copy is declared after the vehicle it is bound to, so it is destroyed first, while that
    // vehicle still exists.
    std::unique_ptr<CEquipment> copy(entry.clone(item, other));
    auto* copied = dynamic_cast<CSystems*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetVehicle(), &other);
    EXPECT_EQ(copied->GetId(), STag('SYS1'));
    ASSERT_EQ(copied->GetSubsystems()->count(), 3);
    // A different pointer with the same tag shows that the subsystems were duplicated and are not
    // shared with the source.
    EXPECT_NE(copied->GetSubsystem(2), systems.GetSubsystem(2));
    EXPECT_EQ(copied->GetSubsystem(2)->GetTag(), STag('hist'));
    ASSERT_NE(other.GetReceivers(), nullptr);
    // The cast picks the event-handler base, the pointer under which receivers are listed. A
    // position of 0 means not found.
    EXPECT_NE(other.GetReceivers()->find(static_cast<CEventHandler*>(copied)), 0);
    copied->Initialize();
    EXPECT_EQ(copied->GetTopIndex(), 1);
}

TEST(SystemsEntry, AGaugesRequestsReachTheSystemsThroughTheVehicle)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("navg", "<obs_>\n40\n"));
    systems.Initialize();
    CVehicle& vehicle = *fixture.vehicle;
    auto* obs = dynamic_cast<CNavigationGage*>(systems.GetSubsystem(2));
    ASSERT_NE(obs, nullptr);
    CEventHandler gauge;
    // The rows run in order on one gage and build on each other: it is read at 40, stepped to 41,
    // and must stay at 41 through the last two rows. The last row repeats the step that worked for
    // the gauge, with a subsystem as the sender, and expects no answer.
    struct Case {
        const char* name;
        CEventHandler* sender;
        int32_t id;
        int32_t action;
        int answered;
        int32_t obsAfter;
    } cases[] = {
        {"a gauge asks", &gauge, 'getd', 0, 1, 40},
        {"a gauge steps", &gauge, 'setd', 'incr', 1, 41},
        {"a change is not handed on", &gauge, 'chan', 0, 0, 41},
        {"a subsystem's request is not handed back", systems.GetSubsystem(1), 'setd', 'incr', 0, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventMessage message(c.sender);
        message.SetUser(EventMessage::HARDWARE, HW::GAUGE);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>('obs_'));
        message.SetAction(c.action);
        // Clears the value first, so the 40 checked for 'getd' can only have been put there by the
        // answer.
        message.SetInt(0);
        EXPECT_EQ(vehicle.ReceiveMessage(c.id, 'navg', &message), c.answered);
        EXPECT_EQ(obs->GetObs(), c.obsAfter);
        if (c.id == 'getd') {
            EXPECT_EQ(messageNumber(message), 40.0);
        }
    }
}

} // namespace
