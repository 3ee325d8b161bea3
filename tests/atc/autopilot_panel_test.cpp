// The autopilot panel's switch layer, through its messages: what each switch
// stores and publishes, the gauges' course changes it hears, and its vehicle
// and situation streams.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_panel.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "systems/cabin/radio_panels.h"
#include "systems/systems_fakes.h"

namespace autopilot_panel_test {

class PanelAirplane : public CAirplane {
public:
    void VerticalSpeed(double feetPerSecond) { mInertialVelocity.y = feetPerSecond; }
};

// Counts the mode applications the switches ask for.
class CountingPanel : public CAutopilotPanel {
public:
    // Replaces the panel's own mode logic and does not call it, so these tests see what the
    // switches store and publish without any loops being engaged.
    void ApplyModes() override { ++applications; }
    int applications = 0;
};

const char* const kPanelObject = "<bgno>\n<uNum>\n1\n<hwId>\nOTHER\n<endo>\n";

// Sets up only the power supply. Each test adds its own panel, because the object text and the
// address have to be settled before the harness starts.
class AutopilotPanelTest : public ::testing::Test {
protected:
    AutopilotPanelTest()
    {
        installAutopilotLoops();
        CDependent& battery = harness.dependent("BAT1", HW::BATTERY);
        battery.SetLoad(1.0);
        harness.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
    }
    // The address is set after the text is read, so it stands whatever the text says. The harness
    // takes ownership and the reference stays good as long as the harness does.
    CountingPanel& addPanel(const std::string& object = kPanelObject)
    {
        auto made = std::make_unique<CountingPanel>();
        read(object, *made, STag('sveh'), kTextStream);
        made->SetAddress(STag('appl'), HW::OTHER, 1);
        made->AddWire(STag('BUS1'), HW::BUS);
        return harness.add(std::move(made));
    }
    // Adds the panel and starts the harness. Whatever the panel has to find by address, such as a
    // gauge, must be added before this call.
    CountingPanel& started(const std::string& object = kPanelObject)
    {
        CountingPanel& panel = addPanel(object);
        harness.start();
        return panel;
    }
    // The text is taken by value because the stream works on a writable buffer, which has to live
    // until ReadObject returns. Its size is passed along, so binary data with zero bytes in it is
    // read whole.
    static void read(std::string text, CStreamableObject& object, STag kind, int32_t mode)
    {
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kind, false, mode);
        object.ReadObject(stream, true);
    }
    // Writes into a 64 KB buffer and returns just the bytes up to the stream's position, with an
    // explicit length so that zero bytes in a binary stream are kept.
    static std::string write(CStreamableObject& object, STag kind, int32_t mode)
    {
        CMemoryStream stream(1 << 16, kind, true, mode);
        object.WriteObject(stream);
        return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    }
    // A message as the gauges address the panel.
    static int send(CAutopilotPanel& panel, int32_t id, uint32_t item, double value, bool real = false)
    {
        EventMessage message;
        if (real) message.SetReal(value);
        else message.SetInt(static_cast<int32_t>(value));
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        return panel.ReceiveMessage(id, static_cast<int32_t>('appl'), &message);
    }
    // Reads an item as a gauge does, and checks the addressing on the way: a 'getd' with receiver
    // 0 must be ignored until the message's system is 'AXIS', and then the panel must answer and
    // enter itself as the receiver.
    static double get(CAutopilotPanel& panel, uint32_t item)
    {
        EventMessage message;
        message.SetUser(EventMessage::HARDWARE, HW::OTHER);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(item));
        EXPECT_EQ(panel.ReceiveMessage('getd', 0, &message), 0) << "only the own address or AXIS";
        message.SetSystem(static_cast<int32_t>('AXIS'));
        EXPECT_EQ(panel.ReceiveMessage('getd', 0, &message), 1);
        EXPECT_EQ(message.GetReceiver(), static_cast<CEventHandler*>(&panel));
        return messageNumber(message);
    }
    // Counts the changes the harness has recorded under one tag since it was built; nothing here
    // resets them between presses.
    int changesOf(uint32_t tag) const
    {
        int count = 0;
        for (const auto& change : harness.systems->changes) count += change.group == static_cast<int32_t>(tag);
        return count;
    }

    systems_test::SystemsHarnessOf<PanelAirplane> harness;
};

// With HDG on, the mode is stored as 1; without it, as 2. A gauge reads 1.0 in both cases, so only
// the panel's getters tell the two apart. HDG is sent again before each selection because the
// selection clears it.
TEST_F(AutopilotPanelTest, NavApproachAndBackCourseArmBehindHeading)
{
    CountingPanel& panel = started();
    ASSERT_TRUE(panel.IsOn());
    for (uint32_t mode : {'_Nav', '_Apr', '__BC'}) {
        for (int32_t heading : {1, 0}) {
            send(panel, 'setd', '_Hdg', heading);
            send(panel, 'setd', mode, 1);
            const int32_t stored = mode == '_Nav' ? panel.GetNavMode() : mode == '_Apr' ? panel.GetAprMode()
                                                                                         : panel.GetBcMode();
            EXPECT_EQ(stored, heading ? 1 : 2) << STag(mode).getText();
            EXPECT_EQ(get(panel, mode), 1.0);
            // Selecting it cleared the heading mode.
            EXPECT_FALSE(panel.IsHdgMode());
        }
    }
}

// The first press is refused and publishes nothing, so after the second one, with the FD on,
// exactly one change is recorded.
TEST_F(AutopilotPanelTest, TheBasePanelEngagesOnlyWithTheFlightDirector)
{
    CountingPanel& panel = started();
    send(panel, 'setd', 'apOn', 1);
    EXPECT_EQ(get(panel, 'apOn'), 0.0);
    send(panel, 'setd', 'fdOn', 1);
    send(panel, 'setd', 'apOn', 1);
    EXPECT_EQ(get(panel, 'apOn'), 1.0);
    EXPECT_EQ(changesOf('apOn'), 1);
}

// The 0 replaces the 1 that addPanel gave as the last argument of the address, and has to do so
// before the start. The panel still answers reads, with zeros, but stores no switch and publishes
// no change.
TEST_F(AutopilotPanelTest, AnUnpoweredPanelStaysOffAndSilent)
{
    CountingPanel& panel = addPanel();
    panel.SetAddress(STag('appl'), HW::OTHER, 0);
    harness.start();
    ASSERT_FALSE(panel.IsOn());
    for (uint32_t item : {'_Hdg', '_Alt', 'fdOn', 'ydOn', '_Nav', 'VS_S'}) send(panel, 'setd', item, 1);
    for (uint32_t item : {'_Hdg', '_Alt', 'fdOn', 'ydOn', '_Nav', 'VS_S'}) EXPECT_EQ(get(panel, item), 0.0);
    EXPECT_TRUE(harness.systems->changes.empty());
}

// Values beyond 2000 fpm either way are cut to the limit and not refused: 5000 is kept as 2000,
// -5000 as -2000, and 700 passes unchanged.
TEST_F(AutopilotPanelTest, TheSelectedVerticalSpeedKeepsItsLimits)
{
    CountingPanel& panel = started();
    for (const double asked : {5000.0, -5000.0, 700.0}) {
        send(panel, 'setd', 'VS_C', asked, true);
        EXPECT_EQ(get(panel, 'VS_C'), std::fmin(std::fmax(asked, -2000.0), 2000.0));
    }
}

// The rate is multiplied by 60 and rounded to the nearest hundred: 8.75 ft/s is 525 fpm and gives
// 500, 1.1 is 66 and gives 100, 0.5 is 30 and gives 0. This is coarser than Synchronize, which
// keeps tens.
TEST_F(AutopilotPanelTest, VerticalSpeedModeTakesThePresentRateToTheNearestHundred)
{
    struct Case {
        double feetPerSecond, selected;
    } cases[] = {{8.75, 500}, {-8.75, -500}, {1.1, 100}, {-1.1, -100}, {-25, -1500}, {16.6, 1000}, {0.5, 0}};
    for (const Case& c : cases) {
        // A harness for each case, so that every press finds VS off and the display untouched.
        systems_test::SystemsHarnessOf<PanelAirplane> own;
        own.dependent("BAT1", HW::BATTERY).SetLoad(1.0);
        own.dependent("BUS1", HW::BUS, {"BAT1"}, HW::BATTERY);
        auto made = std::make_unique<CountingPanel>();
        made->SetAddress(STag('appl'), HW::OTHER, 1);
        made->AddWire(STag('BUS1'), HW::BUS);
        CountingPanel& panel = own.add(std::move(made));
        own.start();
        // The rate has to be in place before the press, since the press is what samples it.
        own.vehicle.VerticalSpeed(c.feetPerSecond);
        send(panel, 'setd', 'VS_S', 1);
        EXPECT_EQ(panel.GetSelectedVerticalSpeed(), c.selected) << c.feetPerSecond;
        EXPECT_EQ(panel.GetDisplayState(), 1);
        EXPECT_EQ(panel.GetDisplayTimer(), 2.0f);
    }
}

// The option works as two bits: 1 keeps gAlt and 2 keeps gHdg when fdOn is sent, so 3 keeps both
// and 0 neither.
TEST_F(AutopilotPanelTest, TheFlightDirectorOptionSaysWhichAidesStay)
{
    struct Case {
        int32_t option;
        double wingLeveler, verticalRate;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        // Each case adds one more panel to the same harness. They share an address, but the
        // messages go straight to the panel at hand, so the earlier ones do not answer.
        CountingPanel& panel = started();
        panel.SetFlightDirectorOption(c.option);
        send(panel, 'setd', 'gHdg', 1);
        send(panel, 'setd', 'gAlt', 1);
        // Both aides must be on beforehand, or a zero afterwards would prove nothing.
        ASSERT_EQ(get(panel, 'gHdg') + get(panel, 'gAlt'), 2.0);
        send(panel, 'setd', 'fdOn', 7);
        EXPECT_EQ(get(panel, 'gHdg'), c.wingLeveler) << c.option;
        EXPECT_EQ(get(panel, 'gAlt'), c.verticalRate) << c.option;
    }
}

// With these option words, selecting HDG brings the flight director on as well, and the change is
// published once, under '__FD'.
TEST_F(AutopilotPanelTest, ModeSelectionTurnsOnlyTheFlightDirectorSwitchOn)
{
    CountingPanel& panel = started();
    panel.SetFlightDirectorOption(0);
    panel.SetOptionWords(0, 1);
    send(panel, 'setd', '_Hdg', 1);
    EXPECT_TRUE(panel.IsFlightDirectorEngaged());
    EXPECT_TRUE(panel.IsHdgMode());
    EXPECT_EQ(changesOf('__FD'), 1);
}

// Left is +30 and right is -30. Pressing a turn button drops HDG, and releasing it, sent as a 0,
// brings the command back to zero.
TEST_F(AutopilotPanelTest, LeftAndRightTurnUnlessCoupled)
{
    CountingPanel& panel = started();
    send(panel, 'setd', '_Hdg', 1);
    send(panel, 'setd', '__lt', 1);
    EXPECT_EQ(panel.GetTurnCommand(), 30);
    EXPECT_FALSE(panel.IsHdgMode());
    send(panel, 'setd', '__lt', 0);
    EXPECT_EQ(panel.GetTurnCommand(), 0);
    send(panel, 'setd', '__rt', 1);
    EXPECT_EQ(panel.GetTurnCommand(), -30);
}

// The panel listens to two gauges, and FCS says which one counts. A course change on the selected
// gauge applies the modes once; on the other it applies nothing.
TEST_F(AutopilotPanelTest, TheSelectedGaugesCourseChangeAppliesTheModes)
{
    CNavigationGage* gauges[2] = {};
    // The gauges go in before the panel starts, so that it can find them by the addresses in its
    // text.
    for (int i = 0; i < 2; ++i) {
        auto gauge = std::make_unique<CNavigationGage>();
        gauge->SetAddress(STag(i == 0 ? 'NAV1' : 'NAV2'), HW::GAUGE, 1);
        gauges[i] = &harness.add(std::move(gauge));
    }
    CountingPanel& panel = started("<bgno>\n<nav1>\n<bgno>\n<grou>\nNAV1\n<user>\nHARDWARE,GAUGE\n<endo>\n"
                                   "<nav2>\n<bgno>\n<grou>\nNAV2\n<user>\nHARDWARE,GAUGE\n<endo>\n<endo>\n");
    ASSERT_EQ(panel.GetNavigationGage(1), gauges[0]);
    ASSERT_EQ(panel.GetNavigationGage(2), gauges[1]);
    // The message goes to the gauge and not to the panel, which has to hear of the change from the
    // gauge.
    const auto turnCourse = [&](int gauge, int32_t degrees) {
        EventMessage message;
        message.SetInt(degrees);
        message.SetUser(EventMessage::HARDWARE, HW::GAUGE);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>('obs_'));
        gauges[gauge]->ReceiveMessage('setd', static_cast<int32_t>(gauge == 0 ? 'NAV1' : 'NAV2'), &message);
    };
    struct Case {
        int32_t fcs;
        int gauge;
        int applied;
    } cases[] = {{1, 0, 1}, {2, 0, 0}, {1, 1, 0}, {2, 1, 1}};
    // The course moves on by ten degrees in every case, 20, 30, 40 and 50, so each message really
    // changes the gauge it goes to.
    int32_t course = 10;
    for (const Case& c : cases) {
        send(panel, 'setd', '_FCS', c.fcs);
        // Reset after the FCS message, so that nothing applied by that switch is counted as the
        // gauge's doing.
        panel.applications = 0;
        turnCourse(c.gauge, course += 10);
        EXPECT_EQ(panel.applications, c.applied) << "FCS " << c.fcs << " gauge " << c.gauge + 1;
    }
}

// ---------------------------------------------------------------- streams

std::string panelFixture(const char* name)
{
    // Opened as binary so that line ends compare byte for byte. A file that can't be opened gives
    // an empty string, not an error.
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/atc/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What is written back must equal the file byte for byte, comments included. The panel stands
// alone here: its streams need neither power nor a harness.
TEST_F(AutopilotPanelTest, TheVehicleTextKeepsItsCommentsAndOrder)
{
    const std::string golden = panelFixture("autopilot_panel.sveh.txt");
    ASSERT_FALSE(golden.empty());
    CAutopilotPanel panel;
    read(golden, panel, STag('sveh'), kTextStream);
    EXPECT_EQ(write(panel, STag('sveh'), kTextStream), golden);
}

// For each kind and mode the panel is written, read into a new one and written again, and both
// writings must match. The items are then compared by value too, since two equal texts would not
// show an item missing from both.
TEST_F(AutopilotPanelTest, VehicleAndSituationStreamsRoundTrip)
{
    const std::string golden = panelFixture("autopilot_panel.sveh.txt");
    CAutopilotPanel panel;
    read(golden, panel, STag('sveh'), kTextStream);
    for (uint32_t kind : {'sveh', 'levl'}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            const std::string written = write(panel, STag(kind), mode);
            CAutopilotPanel back;
            read(written, back, STag(kind), mode);
            EXPECT_EQ(write(back, STag(kind), mode), written) << STag(kind).getText() << " " << mode;
            for (uint32_t item : {'apOn', '_Hdg', '_Nav', '_FCS', 'fdOn', 'ydOn', 'Turb', 'clmb', '_Bug', 'test'}) {
                double mine = 0, theirs = 0;
                panel.GetData(item, mine);
                back.GetData(item, theirs);
                EXPECT_EQ(mine, theirs) << STag(item).getText();
            }
        }
    }
}

// What the modes hold, each away from the panel's own default, so that an
// item neither written nor read cannot pass.
struct SHeldItem {
    const char* name;
    double expected;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // Switches are turned into 1.0 or 0.0 so that one comparison serves every row.
    double (*value)(CAutopilotPanel& panel);
};

const SHeldItem kHeldItems[] = {
    {"held altitude", 6500.0, [](CAutopilotPanel& p) { return p.GetHeldAltitude(); }},
    {"selected altitude", 8000.0, [](CAutopilotPanel& p) { return p.GetSelectedAltitude(); }},
    {"selected rate", 700.0, [](CAutopilotPanel& p) { return p.GetSelectedVerticalSpeed(); }},
    {"VS", 1.0, [](CAutopilotPanel& p) { return p.IsVerticalSpeedMode() ? 1.0 : 0.0; }},
    {"preselect", 1.0, [](CAutopilotPanel& p) { return p.IsAltitudeArmed() ? 1.0 : 0.0; }},
    {"IAS target", 190.0, [](CAutopilotPanel& p) { return static_cast<double>(p.GetIASTarget()); }},
    {"Mach target", 0.42, [](CAutopilotPanel& p) { return p.GetMachTarget(); }},
};

// Tags such as vsOn and altA carry no value: being there turns the switch on. The values are
// compared exactly, so 0.42 must come back from the text as the very same double.
TEST_F(AutopilotPanelTest, TheHeldItemsComeBackWithTheirValues)
{
    CAutopilotPanel panel;
    read("<bgno>\n<vsOn>\n<altA>\n<hAlt>\n6500\n<AltC>\n8000\n<VS_C>\n700\n<mchT>\n0.42\n<iasT>\n190\n<test>\n"
         "<endo>\n",
        panel, STag('levl'), kTextStream);
    CAutopilotPanel fresh;
    for (const SHeldItem& item : kHeldItems) {
        ASSERT_EQ(item.value(panel), item.expected) << item.name;
        // Guards the table itself: a row whose expected value equals the default would pass even
        // if the stream lost the item.
        ASSERT_NE(item.value(fresh), item.expected) << item.name << " is the default";
    }
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CAutopilotPanel back;
        read(write(panel, STag('levl'), mode), back, STag('levl'), mode);
        for (const SHeldItem& item : kHeldItems) EXPECT_EQ(item.value(back), item.expected) << item.name << " " << mode;
    }
}

// The situation is read over a panel that is already engaged. It names gHdg alone of the switches
// that were on, so gHdg stays while the autopilot, HDG and the flight director go off. Reading
// must therefore clear the switches a situation leaves out, not just set those it names.
TEST_F(AutopilotPanelTest, ASituationTurnsOffWhatItDidNotSave)
{
    CAutopilotPanel panel;
    read("<bgno>\n<apOn>\n<_Hdg>\n<gHdg>\n<__FD>\n1\n<test>\n<endo>\n", panel, STag('sveh'), kTextStream);
    ASSERT_TRUE(panel.IsApEngaged());
    CAutopilotPanel saved;
    read("<bgno>\n<gHdg>\n<test>\n<endo>\n", saved, STag('sveh'), kTextStream);
    const std::string situation = write(saved, STag('levl'), kTextStream);
    read(situation, panel, STag('levl'), kTextStream);
    EXPECT_FALSE(panel.IsApEngaged());
    EXPECT_FALSE(panel.IsHdgMode());
    EXPECT_FALSE(panel.IsFlightDirectorEngaged());
    EXPECT_EQ(panel.GetModeState('gHdg'), 1);
    EXPECT_EQ(panel.GetTestState(), 0);
}

// A descent limit of 500 above a climb limit of -100 is refused as a pair, so both defaults stand.
// An FCS of 7 and a capture constant that is not a number likewise leave 1 and 5.0 in place.
TEST_F(AutopilotPanelTest, CrossedOrBrokenValuesAreRefused)
{
    CAutopilotPanel panel;
    read("<bgno>\n<dnLm>\n500\n<upLm>\n-100\n<_FCS>\n7\n<endo>\n", panel, STag('sveh'), kTextStream);
    // A not-a-number capture constant comes from a binary file.
    CMemoryStream binary(256, STag('sveh'), false, kBinaryStream);
    binary.WriteTag('bgno');
    binary.WriteTag('kCap');
    binary.WriteDouble(NAN);
    binary.WriteTag('endo');
    // Only the bytes written so far are handed on, not the whole 256-byte buffer.
    read(std::string(binary.GetBuffer(), static_cast<size_t>(binary.GetPosition())), panel, STag('sveh'), kBinaryStream);
    EXPECT_EQ(panel.GetDescentLimit(), -2000);
    EXPECT_EQ(panel.GetClimbLimit(), 2000);
    EXPECT_EQ(panel.GetCaptureConstant(), 5.0);
    EXPECT_EQ(panel.GetFCS(), 1);
    // The switch needs a powered panel, since one without power ignores it and would keep its FCS
    // for the wrong reason.
    CountingPanel& powered = started();
    send(powered, 'setd', '_FCS', 7);
    send(powered, 'setd', '_FCS', -3);
    EXPECT_EQ(powered.GetFCS(), 1);
    // -2 is accepted where -3 was refused, and appears as navigation source -1.
    send(powered, 'setd', '_FCS', -2);
    EXPECT_EQ(powered.GetNavSource(), -1);
}

} // namespace autopilot_panel_test
