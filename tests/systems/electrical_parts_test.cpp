// The electrical panel parts in a vehicle's container: relays, flashers,
// meters, annunciators and subsystem sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/vehicle_fakes.h"
#include "support/temp_folder.h"
#include "systems/container_fixture.h"
#include "systems/electrical/annunciator.h"
#include "systems/electrical/circuit_monitor.h"
#include "systems/electrical/contactor.h"
#include "systems/electrical/subsystem_set.h"

namespace {

using container_test::entry;
using container_test::VehicleWithSystems;
using vehicle_test::RecordingChecks;

// Puts panel parts into a whole vehicle, lets them find one another and steps them by hand. A case
// reads the container from entry strings, calls Initialize, where parts reach their partners by
// message, and then fetches them with at<T>(n), n being the place of the entry counted from 1.
// Inserting an entry therefore shifts the numbers after it. Time passes in steps of this length:
// expected update numbers are a duration divided by 0.125, and binary fractions like this one add
// up without rounding error.
constexpr double kFrame = 0.125;

using container_test::message;

// The state is written even when it equals the default, so a SWITCH made without a third argument
// is on, not off.
std::string unit(const char* id, const char* hardware, int state = 1)
{
    return entry("dpnd", std::string("<unId>\n") + id + "\n<hwId>\n" + hardware + "\n<st8t>\n" + std::to_string(state) + "\n");
}

// The updates (from 1) on which a subsystem's state changed.
template <class T> std::vector<int> changesOver(T& part, int updates)
{
    std::vector<int> changed;
    for (int i = 1; i <= updates; ++i) {
        // States are compared around a single Update, so a part that changed and changed back
        // within one call would not be listed.
        const int32_t before = part.GetState();
        part.Update(kFrame);
        if (part.GetState() != before) changed.push_back(i);
    }
    return changed;
}

TEST(ElectricalFlasher, TogglesEveryIntervalPlusOneUpdateWhileSupplied)
{
    // The interval divided by the step, plus one update, separates two toggles: 0.5 / 0.125 = 4,
    // so they are 5 apart, at 2, 7, 12 and 17. With an interval of 0 each update from the second
    // on toggles. The first toggle falls on update 2 in every row.
    struct Case {
        const char* interval;
        int updates;
        std::vector<int> toggles;
    } cases[] = {
        {"0.5", 17, {2, 7, 12, 17}},
        {"0.25", 12, {2, 5, 8, 11}},
        {"0", 5, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        auto& systems =
            fixture.read(entry("batt") + unit("SW01", "SWITCH") + entry("flsh", std::string("<swch>\nSW01\n<time>\n") + c.interval + "\n"));
        systems.Initialize();
        auto& flasher = fixture.at<CFlasher>(3);
        EXPECT_EQ(changesOver(flasher, c.updates), c.toggles) << c.interval;
        // Off whenever its wires fail, and armed again.
        flasher.SetState(1);
        // The flasher hangs on this switch. One update without supply must turn it off and put the
        // countdown back to the full interval.
        fixture.at<CDependent>(2).SetState(0);
        flasher.Update(kFrame);
        EXPECT_EQ(flasher.GetState(), 0) << c.interval;
        EXPECT_DOUBLE_EQ(flasher.GetCountdown(), flasher.GetInterval()) << c.interval;
    }
}

TEST(ElectricalContactor, ClosesAfterItsDelayOnARisingCloser)
{
    // The delay divided by the step, plus one: 2 / 0.125 = 16 closes on update 17, and 0.5 closes
    // on update 5. A null delay leaves <dlyC> out, and the contactor closes on the first update.
    struct Case {
        const char* delay;
        int closesOn;
    } cases[] = {{"2", 17}, {"0.5", 5}, {nullptr, 1}};
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        std::string items = "<clos>\n" + message("SW01", "SWITCH");
        if (c.delay) items += std::string("<dlyC>\n") + c.delay + "\n";
        auto& systems = fixture.read(entry("batt") + unit("SW01", "SWITCH", 0) + entry("cntr", items));
        RecordingChecks checks;
        systems.Initialize();
        EXPECT_TRUE(checks.failed().empty());
        auto& contactor = fixture.at<CContactor>(3);
        auto& closer = fixture.at<CDependent>(2);
        EXPECT_EQ(contactor.GetState(), 0);
        int closedOn = 0;
        for (int i = 1; i <= 30 && closedOn == 0; ++i) {
            // The closer goes on just before the first update, so the count starts at the rising
            // edge.
            if (i == 1) closer.SetState(1);
            contactor.Update(kFrame);
            if (contactor.GetState() == 1) closedOn = i;
        }
        EXPECT_EQ(closedOn, c.closesOn) << (c.delay ? c.delay : "none");
        // Opened by someone else, it stays open while the closer stays on.
        static_cast<CDependent&>(contactor).CDependent::SetState(0);
        // Thirty updates outlast the longest delay of 17, so a late closing would show. It takes a
        // new rise of the closer to start the delay; its staying on is not enough.
        for (int i = 0; i < 30; ++i) contactor.Update(kFrame);
        EXPECT_EQ(contactor.GetState(), 0);
    }
}

TEST(ElectricalContactor, APollNobodyAnswersIsReported)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("cntr", "<rset>\n" + message("NONE", "SWITCH") + "<open>\n" +
        message("NONE", "BUS") + "<clos>\n" + message("NONE", "FUSE")));
    // Recording starts after the read, so the list holds what Initialize reports. The reset, open
    // and close polls each fail once because no unit is called NONE.
    RecordingChecks checks;
    systems.Initialize();
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"msgReset->WasProcessed()", "msgOpen->WasProcessed()",
        "msgClose->WasProcessed()"}));
}

// ---------------------------------------------------------------- meters

namespace {

// A dependent at a battery's address whose load the test sets.
const std::string kMonitoredBattery = entry("dpnd", "<unId>\nBAT1\n<hwId>\nBATTERY\n");

} // namespace

TEST(ElectricalMeters, IndicateTheMonitoredValue)
{
    // <chrg> turns the sign round, so a battery load of -20 A reads as +20, while <lodm> shows the
    // load as it is. The coefficients rise in power: "1 2" means 1 + 2 * 28 = 57.
    struct Case {
        const char* name;
        const char* type;
        std::string items;
        double load;  // amps of the monitored battery
        double volts; // its highest voltage
        double indication;
    } cases[] = {
        {"charging", "amps", "<chrg>\n", -20.0, 0.0, 20.0},
        {"discharging", "amps", "<chrg>\n", 15.0, 0.0, -15.0},
        {"load meter", "amps", "<lodm>\n", 15.0, 0.0, 15.0},
        {"voltmeter", "volt", "", 0.0, 28.0, 28.0},
        {"polynomial", "volt", "<cvrt>\n<bgno>\n<coef>\n1 2\n<endo>\n", 0.0, 28.0, 57.0},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        // A stand-in of the battery's address: a real battery works out its
        // own load in every pass.
        auto& systems = fixture.read(entry("batt") + kMonitoredBattery +
            entry(c.type, "<mMon>\n" + message("BAT1", "BATTERY") + c.items));
        RecordingChecks checks;
        systems.Initialize();
        auto& battery = fixture.at<CDependent>(2);
        battery.SetLoad(c.load);
        battery.SetMaxVoltage(&c.volts);
        auto& meter = fixture.at<CCircuitMonitor>(3);
        EXPECT_EQ(meter.GetMonitored(), &battery) << c.name;
        meter.Update(kFrame);
        EXPECT_DOUBLE_EQ(meter.GetIndication(), c.indication) << c.name;
        EXPECT_TRUE(checks.failed().empty()) << c.name;
    }
}

TEST(ElectricalMeters, AmmeterWithoutModeIsReportedOnce)
{
    VehicleWithSystems fixture;
    // Neither <chrg> nor <lodm> is given. The meter then shows the load unchanged, 3.0, and the
    // failed check is recorded in the first of three updates and not again.
    auto& systems = fixture.read(entry("batt") + kMonitoredBattery + entry("amps", "<mMon>\n" + message("BAT1", "BATTERY")));
    systems.Initialize();
    fixture.at<CDependent>(2).SetLoad(3.0);
    RecordingChecks checks;
    for (int i = 0; i < 3; ++i) fixture.at<CAmmeter>(3).Update(kFrame);
    EXPECT_EQ(checks.failed(), std::vector<std::string>{"0"});
    EXPECT_DOUBLE_EQ(fixture.at<CAmmeter>(3).GetIndication(), 3.0);
}

TEST(ElectricalMeters, FrequencyOfAnInverterThatIsOff)
{
    // The inverter keeps its 400 Hz in both runs; its state decides whether the meter shows them.
    for (int state : {1, 0}) {
        VehicleWithSystems fixture;
        auto& systems = fixture.read(entry("batt") +
            entry("dpnd", "<unId>\nINV1\n<hwId>\nINVERTER\n<FreQ>\n400\n<st8t>\n" + std::to_string(state) + "\n") +
            entry("freq", "<mMon>\n" + message("INV1", "INVERTER")));
        systems.Initialize();
        fixture.at<CFrequencyMeter>(3).Update(kFrame);
        EXPECT_DOUBLE_EQ(fixture.at<CFrequencyMeter>(3).GetIndication(), state ? 400.0 : 0.0);
    }
}

TEST(ElectricalMeters, AnUnknownMonitorIsLoggedOrReported)
{
    for (bool withLog : {false, true}) {
        test_support::TempFolder folder;
        // The log is looked for as subsystem.log in the temporary folder, so that folder has to be
        // current before the container opens it. Locals go in reverse order, so the fixture is
        // gone before the folder.
        test_support::CurrentFolder current(folder.path());
        VehicleWithSystems fixture;
        auto& systems =
            fixture.read(std::string(withLog ? "<dbug>\n" : "") + entry("batt") + entry("volt", "<mMon>\n" + message("NONE", "BUS")));
        RecordingChecks checks;
        systems.Initialize();
        if (withLog) {
            EXPECT_TRUE(checks.failed().empty());
            // Without the flush the text could still sit in the stdio buffer and the file would
            // read as empty.
            std::fflush(systems.GetLogFilePointer());
            const std::string log = folder.read("subsystem.log");
            EXPECT_NE(log.find("\nUnable to contact Monitored Subsystem\nUnit Id: volt\n"), std::string::npos) << log;
            EXPECT_NE(log.find("Monitored Subsystem Info\nGroup: "), std::string::npos) << log;
        } else {
            EXPECT_EQ(checks.failed(), std::vector<std::string>{"ptrMonitor"});
        }
    }
}

// ---------------------------------------------------------------- annunciators

TEST(ElectricalAnnunciator, FollowsTheVoltmetersLowVoltage)
{
    // The limit is <lowV> 24 and the comparison is strict: 24.0 leaves the annunciator off, 23.0
    // turns it on. The last row shows that it comes on again after having been off.
    struct Case {
        double volts;
        int32_t state;
    } cases[] = {{23.0, 1}, {24.0, 0}, {12.0, 1}};
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt", "<unId>\nBAT1\n") +
        entry("volt", "<unId>\nVLT1\n<lowV>\n24\n<mMon>\n" + message("BAT1", "BATTERY")) +
        entry("annr", "<info>\n<bgno>\n<anId>\nLowV\n" + message("VLT1", "GAUGE", "<user>\nUNIT,1\n") + "<endo>\n"));
    RecordingChecks checks;
    systems.Initialize();
    EXPECT_TRUE(checks.failed().empty());
    auto& annunciator = fixture.at<CAnnunciator>(3);
    EXPECT_EQ(annunciator.GetStatus(), &systems);
    for (const Case& c : cases) {
        fixture.at<CDependent>(1).SetMaxVoltage(&c.volts);
        // The voltmeter alone is updated. The annunciator follows without an Update of its own, so
        // the change reaches it from the voltmeter.
        fixture.at<CVoltmeter>(2).Update(kFrame);
        EXPECT_EQ(annunciator.GetState(), c.state) << c.volts;
        // Asked for anything, it answers its state.
        EventMessage ask(nullptr);
        ask.SetUser(EventMessage::HARDWARE, HW::ANNUNCIATOR);
        ask.SetUser(EventMessage::DATATAG, 'what');
        EXPECT_EQ(systems.ReceiveMessage('getd', 'annr', &ask), 1);
        // -1 is no state of the annunciator, so a message that comes back without an answer fails
        // the comparison.
        int32_t answer = -1;
        ask.GetInt(answer);
        EXPECT_EQ(answer, c.state) << c.volts;
    }
}

TEST(ElectricalAnnunciator, APatternThatDiffersIsNotRecognized)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt", "<unId>\nBAT1\n") + entry("volt", "<unId>\nVLT1\n") +
        entry("annr", "<info>\n<bgno>\n<anId>\nLowV\n" + message("VLT1", "GAUGE", "<user>\nUNIT,2\n") + "<endo>\n"));
    // The pattern asks for UNIT,2 where the case above, which is recognized, has UNIT,1. The
    // voltmeter here also has no <mMon>, and so nothing to monitor.
    RecordingChecks checks;
    systems.Initialize();
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"ptrMonitor", "status"}));
}

TEST(ElectricalAnnunciatorLight, BlinksForItsPeriodThenStaysOn)
{
    // The length of lit sets how many updates run. Blinking gives three lit updates and then dark
    // and lit turns of four. With <on_t> 0.5 the light stays dark for three updates and is lit on
    // the fourth, as 0.5 / 0.125 = 4, and this repeats. A negative rate leaves it lit.
    struct Case {
        const char* name;
        std::string items;
        std::string lit; // one character an update: 1 lit, 0 dark
    } cases[] = {
        {"blinking", "<blpp>\n0.25\n<blnk>\n3\n", "111000011110000111100001111"},
        {"steady", "", "111111"},
        {"delayed", "<on_t>\n0.5\n", "000100010001"},
        {"negative rate", "<blpp>\n-1\n", "1111"},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        auto& systems = fixture.read(entry("batt") + unit("SW01", "SWITCH") + entry("anlt", "<swch>\nSW01\n" + c.items));
        systems.Initialize();
        auto& light = fixture.at<CAnnunciatorLight>(3);
        std::string lit;
        for (size_t i = 0; i < c.lit.size(); ++i) {
            light.Update(kFrame);
            lit += light.GetState() ? '1' : '0';
        }
        EXPECT_EQ(lit, c.lit) << c.name;
        // Dark when the wires fail; the sequence starts again after.
        fixture.at<CDependent>(2).SetState(0);
        light.Update(kFrame);
        EXPECT_EQ(light.GetState(), 0) << c.name;
        EXPECT_DOUBLE_EQ(light.GetTimer(), 0.0) << c.name;
    }
}

// ---------------------------------------------------------------- sets

std::string switchSet(const std::string& more)
{
    // The order is fixed by the readers: statesOf looks at places 1 to 3 and the tests take the
    // set from place 4. The switches start off, so a state of 1 comes from the set.
    return unit("SW01", "SWITCH", 0) + unit("SW02", "SWITCH", 0) + unit("SW03", "SWITCH", 0) +
        entry("swst", "<smsg>\n" + message("SW01", "SWITCH") + "<smsg>\n" + message("SW02", "SWITCH") + "<smsg>\n" +
                message("SW03", "SWITCH") + more) +
        entry("batt");
}

std::string statesOf(VehicleWithSystems& fixture)
{
    std::string states;
    // Each state adds its number as it is, so values other than 0 and 1 show up too, as in "252".
    for (int32_t i = 1; i <= 3; ++i) states += std::to_string(fixture.at<CDependent>(i).GetState());
    return states;
}

TEST(ElectricalSwitchSet, DrivesItsMembers)
{
    // states and indices need one entry for each character of steps. One-based sets run from 1 to
    // 3, and index 0 selects no member; zero-based ones run from 0 to 2. Next after the last
    // member goes to the first, while SetIndex clamps: 7 becomes 3 and -2 becomes 0.
    struct Case {
        const char* name;
        std::string more;
        // Steps: 'n' Next, 'p' Previous, a digit SetIndex(digit), '-' SetIndex(-2), '7' SetIndex(7).
        const char* steps;
        std::vector<std::string> states;
        std::vector<int32_t> indices;
    } cases[] = {
        {"one-based", "", "2nn", {"010", "001", "100"}, {2, 3, 1}},
        {"wrap back", "", "1p", {"100", "001"}, {1, 3}},
        {"clamped", "", "7-", {"001", "000"}, {3, 0}},
        {"sync", "<sync>\n", "10", {"111", "000"}, {1, 0}},
        {"on values", "<ssOn>\n5\n<ssOf>\n2\n", "2", {"252"}, {2}},
        {"zero-based", "<zero>\n", "2np", {"001", "100", "001"}, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        VehicleWithSystems fixture;
        auto& systems = fixture.read(switchSet(c.more));
        RecordingChecks checks;
        systems.Initialize();
        EXPECT_TRUE(checks.failed().empty()) << c.name;
        auto& set = fixture.at<CSwitchSet>(4);
        // The digit branch comes last, so '7' needs no case of its own: '7' - '0' is 7.
        for (size_t i = 0; c.steps[i]; ++i) {
            const char step = c.steps[i];
            if (step == 'n') set.Next();
            else if (step == 'p') set.Previous();
            else if (step == '-') set.SetIndex(-2);
            else set.SetIndex(step - '0');
            EXPECT_EQ(statesOf(fixture), c.states[i]) << c.name << " step " << i;
            EXPECT_EQ(set.GetIndex(), c.indices[i]) << c.name << " step " << i;
        }
    }
}

TEST(ElectricalSwitchSet, MessagesSetAndReadTheIndex)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(switchSet("<zero>\n"));
    systems.Initialize();
    auto& set = fixture.at<CSwitchSet>(4);
    // One message carries the datum tag, the value and a pending position, and the same object
    // brings the answer back. Where nothing is answered the lambda returns -1.
    auto send = [&](int32_t id, int32_t datum, int32_t value, int32_t pending) {
        EventMessage m(nullptr, value, HW::SWITCH, 0);
        m.SetUser(EventMessage::DATATAG, datum);
        m.SetUser(EventMessage::SWITCH, pending);
        EXPECT_EQ(systems.ReceiveMessage(id, 'swst', &m), 1);
        int32_t answer = -1;
        m.GetInt(answer);
        return answer;
    };
    send('setd', 'indx', 0, 2);
    EXPECT_EQ(send('getd', 'indx', 0, 0), 0);
    EXPECT_EQ(statesOf(fixture), "100");
    // The pending position takes effect six updates later.
    for (int i = 1; i <= 6; ++i) {
        // The index is checked before each update, so it must still be 0 ahead of the sixth and be
        // 2 after it.
        EXPECT_EQ(set.GetIndex(), 0) << i;
        set.Update(kFrame);
    }
    EXPECT_EQ(set.GetIndex(), 2);
    EXPECT_EQ(set.GetPendingIndex(), 0);
    EXPECT_EQ(statesOf(fixture), "001");
    send('setd', 'decr', 0, 0);
    EXPECT_EQ(set.GetIndex(), 1);
    send('setd', 'incr', 0, 0);
    send('setd', 'incr', 0, 0);
    // From 1 the two increments lead to 2 and then past the last of three members back to 0.
    EXPECT_EQ(set.GetIndex(), 0);
}

TEST(ElectricalIndicatorSet, ShowsTheSelectedMember)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + unit("BUS1", "BUS", 1) + unit("BUS2", "BUS", 0) +
        entry("inds", "<smsg>\n" + message("BUS1", "BUS") + "<smsg>\n" + message("BUS2", "BUS") +
                "<dflt>\n1\n<scal>\n0.5\n"));
    systems.Initialize();
    auto& set = fixture.at<CIndicatorSet>(4);
    EXPECT_EQ(set.GetIndex(), 1);
    set.Update(kFrame);
    auto ask = [&](int32_t datum) {
        EventMessage m(nullptr);
        m.SetUser(EventMessage::HARDWARE, HW::GAUGE);
        m.SetUser(EventMessage::DATATAG, datum);
        EXPECT_EQ(systems.ReceiveMessage('getd', 'inds', &m), 1);
        double answer = -1.0;
        m.GetReal(answer);
        return answer;
    };
    // BUS1 is selected and on, so the plain value is 1.0 and <scal> makes it 1.0 * 0.5 = 0.5.
    // After Next the set shows BUS2, which is off.
    EXPECT_DOUBLE_EQ(ask('indn'), 1.0);
    EXPECT_DOUBLE_EQ(ask('scld'), 0.5);
    set.Next();
    set.Update(kFrame);
    EXPECT_DOUBLE_EQ(ask('indn'), 0.0);
}

TEST(ElectricalIndicatorSet, AMemberNobodyAnswersIsReportedOnce)
{
    VehicleWithSystems fixture;
    auto& systems = fixture.read(entry("batt") + entry("inds", "<smsg>\n" + message("NONE", "BUS") + "<dflt>\n1\n"));
    RecordingChecks checks;
    systems.Initialize();
    auto& set = fixture.at<CIndicatorSet>(2);
    for (int i = 0; i < 3; ++i) set.Update(kFrame);
    // Recording covers Initialize and three updates, yet each of the two checks appears once. The
    // indication stays at 0.
    EXPECT_EQ(checks.failed(), (std::vector<std::string>{"em->WasHandled()", "msg->WasProcessed()"}));
    EXPECT_DOUBLE_EQ(set.GetIndication(), 0.0);
}

} // namespace
