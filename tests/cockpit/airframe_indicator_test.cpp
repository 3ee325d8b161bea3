// The propeller synchronizer's fan and the analog altitude preselector: the
// fan frame a value names, the preselector's drums as rows of their strips,
// its accelerating knob, its alert light and its help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/airframe/airframe_indicators.h"
#include "cockpit_art_fixture.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "sim/airplane/aircraft_systems.h"
#include "support/restored_value.h"
#include "switch_fixtures.h"
#include "systems/container_fixture.h"
#include "foundation/objects/type_registry.h"
#include "systems/network/dependent.h"

namespace {

using Lines = std::vector<std::string>;

// An autopilot mode panel that answers the gauge's request as its receiver
// and keeps the selected altitude and the alert the test gives it.
class PreselectAutopilot : public CEventHandler, public CAutopilotPanelRole {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || !message || group != 'apnl') return 0;
        message->SetInt(0, this);
        return 1;
    }
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    bool IsFlightDirectorEngaged() override { return false; }
    int32_t GetNavSource() override { return 1; }
    void SetFCSSource(int32_t) override { }
    bool IsYdOn() override { return false; }
    void SetYawDamper(bool) override { }
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return 0; }
    void SetHeadingBug(int32_t) override { }
    double GetSelectedAltitude() override { return altitude; }
    void SetSelectedAltitude(double feet) override
    {
        altitude = feet;
        ++sets;
    }
    double GetSelectedVerticalSpeed() override { return 0.0; }
    void SetSelectedVerticalSpeed(double) override { }
    bool IsAltitudeAlert() override { return alert; }

    double altitude = 0.0;
    bool alert = false;
    int sets = 0;
};

// The test's art folder, a vehicle that hands requests to its units and a
// frame time of 4096 (a sixteenth of a second) per poll.
class AirframeIndicatorTest : public cockpit_test::CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        gFrameTime = 4096;
    }
    template <class T> std::unique_ptr<T> make(const std::string& items)
    {
        auto gauge = std::make_unique<T>();
        cockpit_test::readObject(*gauge, items);
        gauge->SetOwner(&vehicle, &panel);
        gauge->Update();
        return gauge;
    }
    int press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const int taken = gauge.OnMouseDown(x, y, buttons, capture);
        captured = capture;
        return taken;
    }

    switch_test::Trace trace;
    switch_test::FakeVehicle vehicle;
    cockpit_test::FakePanel panel;
    CEventHandler* captured = nullptr;

private:
    test_support::RestoredValue<int32_t> mFrameTime{ gFrameTime };
};

// ---------------------------------------------------------------- fan

const std::string kFanItems = "<size>\n10\n10\n30\n30\n<conn>\nsync\n<bmap>\nfan.pbg\n4\n6\n";

TEST_F(AirframeIndicatorTest, TheFanShowsTheFrameItsValueNamesHeldToTheSet)
{
    writeSet("fan.pbg", 4, 6, 6);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        int32_t frame;
    } cases[] = { { 0.0, 0 }, { 1.0, 1 }, { 2.9, 2 }, { 3.0, 3 }, { 3.99, 3 }, { 7.0, 3 }, { 1e12, 3 }, { -0.5, 0 },
        { -4.0, 0 }, { nan, 0 } };
    switch_test::FakeUnit unit(trace, 'sync', 0.0, true);
    vehicle.units = { &unit };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        unit.value = c.value;
        auto fan = make<CPropSyncFanGauge>(kFanItems);
        cockpit_test::IndexFrame frame(64, 64);
        fan->Draw(fan->GetLayer());
        // Drawn whole at the gauge's place plus the fan's.
        EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ 14, 16, 19, 21 }));
        EXPECT_EQ(frame.at(14, 16), 10 + c.frame);
    }
}

TEST_F(AirframeIndicatorTest, TheFanWithoutAReceiverShowsItsFirstFrame)
{
    writeSet("fan.pbg", 4, 6, 6);
    switch_test::FakeUnit unit(trace, 'othr', 3.0, true);
    vehicle.units = { &unit };
    auto fan = make<CPropSyncFanGauge>(kFanItems);
    cockpit_test::IndexFrame frame(64, 64);
    fan->Draw(fan->GetLayer());
    EXPECT_EQ(frame.at(14, 16), 10);
}

TEST_F(AirframeIndicatorTest, TheFansBitmapTagNamesTheFanAndImageTheDial)
{
    writeSet("fan.pbg", 2, 6, 6);
    writePicture("dial.pbm", std::vector<uint8_t>(4 * 4, 50), 4, 4);
    auto fan = make<CPropSyncFanGauge>(kFanItems + "<imag>\ndial.pbm\n1\n2\n");
    EXPECT_STREQ(fan->GetFanName().getText(), "fan.pbg");
    EXPECT_EQ(fan->GetFanX(), 4);
    EXPECT_EQ(fan->GetFanY(), 6);
    EXPECT_STREQ(fan->GetBitmapName().getText(), "dial.pbm");
    EXPECT_EQ(fan->GetBitmapX(), 1);
    cockpit_test::IndexFrame frame(64, 64);
    fan->Draw(fan->GetLayer());
    EXPECT_EQ(frame.at(11, 12), 50);
    EXPECT_EQ(frame.at(14, 16), 10);
    const Lines art = cockpit_test::artFileNames(*fan);
    EXPECT_EQ(std::count(art.begin(), art.end(), "art\\dial.pbm"), 1);
    EXPECT_EQ(std::count(art.begin(), art.end(), "art\\fan.pbg"), 1);
}

// ---------------------------------------------------------------- preselector

// The gauge at (5, 5): the first drum at the origin, the second 2 px after
// the first (4 px wide), the hundreds at 12, the zero drums (3 px wide) at
// 20 and 24; the knob right of them, the alert light below the knob.
std::string preselectItems(const std::string& zero)
{
    return "<size>\n5\n5\n40\n30\n<conn>\napnl\n<help>\nAltitude preselect\n<digi>\ndigits.pbm\n<fdig>\nfirst.pbm\n"
           "<zero>\n" + zero + "\n<thou>\n0\n0\n<dspc>\n2\n<hund>\n12\n0\n<ones>\n20\n0\n<zspc>\n1\n"
           "<knob>\n<bgno>\n<rect>\n30\n0\n39\n9\n<help>\nSet altitude\n<endo>\n"
           "<aler>\n<bgno>\n<rect>\n30\n20\n39\n29\n<bmap>\nalert.pbg\n<help>\nAltitude alert\n<endo>\n";
}

class PreselectTest : public AirframeIndicatorTest {
protected:
    void SetUp() override
    {
        AirframeIndicatorTest::SetUp();
        strip("digits.pbm", 4, 220);
        strip("first.pbm", 4, 220);
        strip("zero165.pbm", 3, 165);
        strip("zero220.pbm", 3, 220);
        writeSet("alert.pbg", 1, 10, 10);
        vehicle.units = { &autopilot };
    }
    // A strip whose row r is all index r + 1, so a drawn pixel tells its row.
    void strip(const std::string& name, int32_t width, int32_t rows)
    {
        std::vector<uint8_t> pixels;
        for (int32_t r = 0; r < rows; ++r) pixels.insert(pixels.end(), static_cast<size_t>(width), uint8_t(r + 1));
        writePicture(name, pixels, width, rows);
    }
    // Holds the knob for the polls with the buttons.
    void hold(CGauge& gauge, int polls, int32_t buttons)
    {
        for (int i = 0; i < polls; ++i) EXPECT_EQ(gauge.MouseHeld(36, 6, buttons), 1);
    }

    PreselectAutopilot autopilot;
};

TEST_F(PreselectTest, TheDrumsShowRowsOfTheirStripsAndRollTowardTheNextDigit)
{
    struct Case {
        double feet;
        const char* zero;
        int32_t first, second, hundreds, zeros, zeroCell;
    } cases[] = {
        { 0.0, "zero165.pbm", 0, 0, 0, 0, 15 },
        { 12500.0, "zero165.pbm", 20, 40, 100, 75, 15 },
        { 12540.0, "zero165.pbm", 20, 40, 108, 81, 15 },
        { 19950.0, "zero165.pbm", 30, 190, 190, 142, 15 },
        // Equal cells: the zero drums stand where the hundreds do.
        { 19950.0, "zero220.pbm", 30, 190, 190, 190, 20 },
        { 29999.9, "zero165.pbm", 59, 199, 199, 149, 15 },
        { 99950.0, "zero165.pbm", 190, 190, 190, 142, 15 },
        { 8950.0, "zero165.pbm", 0, 170, 190, 142, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feet << " " << c.zero);
        autopilot.altitude = c.feet;
        auto gauge = make<CAnalogAltPreselectGauge>(preselectItems(c.zero));
        ASSERT_EQ(gauge->GetAutopilot(), &autopilot);
        EXPECT_EQ(gauge->GetDigitCellHeight(), 20);
        EXPECT_EQ(gauge->GetZeroCellHeight(), c.zeroCell);
        cockpit_test::IndexFrame frame(64, 64);
        gauge->Draw(gauge->GetLayer());
        struct Drum {
            int32_t x, top, cell;
        } drums[] = { { 5, c.first, 20 }, { 11, c.second, 20 }, { 17, c.hundreds, 20 }, { 25, c.zeros, c.zeroCell },
            { 29, c.zeros, c.zeroCell } };
        for (const Drum& d : drums) {
            SCOPED_TRACE(d.x);
            // Rows top .. top + cell - 2: one row short of a whole cell.
            EXPECT_EQ(frame.at(d.x, 5), d.top + 1);
            EXPECT_EQ(frame.at(d.x, 5 + d.cell - 2), d.top + d.cell - 1);
            EXPECT_EQ(frame.at(d.x, 5 + d.cell - 1), 0);
        }
        EXPECT_EQ(frame.at(35, 25), 0) << "no alert";
    }
}

TEST_F(PreselectTest, HeldRightTheStepDoublesEachSecond)
{
    auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
    ASSERT_EQ(press(*gauge, 36, 6, 2), 1);
    EXPECT_EQ(captured, gauge.get());
    // Steps at polls 1, 4, 7 ...; the acceleration counter passes 65536 at
    // poll 17 and again at poll 34.
    struct Case {
        int poll;
        double feet;
        double step;
    } cases[] = { { 1, 10, 10 }, { 2, 10, 10 }, { 3, 10, 10 }, { 4, 20, 10 }, { 16, 60, 10 }, { 17, 60, 20 },
        { 18, 60, 20 }, { 19, 80, 20 }, { 22, 100, 20 }, { 31, 160, 20 }, { 33, 160, 20 }, { 34, 200, 40 },
        { 36, 200, 40 }, { 37, 240, 40 } };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poll);
        hold(*gauge, c.poll - done, 2);
        done = c.poll;
        EXPECT_DOUBLE_EQ(autopilot.altitude, c.feet);
        EXPECT_DOUBLE_EQ(gauge->GetStep(), c.step);
    }
    // The step stops at 1000 ft.
    hold(*gauge, 400, 2);
    EXPECT_DOUBLE_EQ(gauge->GetStep(), 1000.0);
    // The release starts again at 10 ft, at once.
    EXPECT_EQ(gauge->MouseReleased(36, 6, 0), 0);
    EXPECT_DOUBLE_EQ(gauge->GetStep(), 10.0);
    autopilot.altitude = 5000.0;
    hold(*gauge, 1, 2);
    EXPECT_DOUBLE_EQ(autopilot.altitude, 5010.0);
}

TEST_F(PreselectTest, TheSelectionStaysBetweenZeroAndTheCeiling)
{
    struct Case {
        std::string extra;
        double start;
        int32_t buttons;
        int polls;
        double feet;
    } cases[] = {
        { "", 39995.0, 2, 1, 40000.0 },
        { "", 40000.0, 2, 40, 40000.0 },
        { "", 5.0, 1, 1, 0.0 },
        { "", 0.0, 1, 40, 0.0 },
        { "", 500.0, 1, 4, 480.0 },
        // Both buttons step down.
        { "", 500.0, 3, 1, 490.0 },
        { "<ceil>\n12000\n", 11995.0, 2, 1, 12000.0 },
        { "<ceil>\n12000\n", 11000.0, 2, 400, 12000.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << c.start << " " << c.buttons);
        autopilot.altitude = c.start;
        auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm") + c.extra);
        press(*gauge, 36, 6, c.buttons);
        hold(*gauge, c.polls, c.buttons);
        EXPECT_DOUBLE_EQ(autopilot.altitude, c.feet);
    }
}

TEST_F(PreselectTest, OnlyTheKnobTakesThePressAndOnlyInsideItDoesTheHoldStep)
{
    auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
    struct Case {
        int32_t x, y;
        int taken;
    } presses[] = { { 36, 6, 1 }, { 35, 5, 1 }, { 44, 14, 1 }, { 45, 6, 0 }, { 36, 27, 0 }, { 10, 10, 0 } };
    for (const Case& c : presses) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(press(*gauge, c.x, c.y, 2), c.taken);
    }
    // Off the knob a hold does nothing, and its time does not count.
    autopilot.altitude = 1000.0;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(gauge->MouseHeld(36, 27, 2), 1);
    EXPECT_EQ(autopilot.sets, 0);
    hold(*gauge, 1, 2);
    EXPECT_DOUBLE_EQ(autopilot.altitude, 1010.0);
    EXPECT_DOUBLE_EQ(gauge->GetStep(), 10.0);
}

TEST_F(PreselectTest, AnAlertOverTheKnobTakesNoPress)
{
    // The light drawn over the top of the knob.
    std::string items = preselectItems("zero165.pbm");
    items.replace(items.find("30\n20\n39\n29"), 11, "30\n0\n39\n4\n");
    auto gauge = make<CAnalogAltPreselectGauge>(items);
    EXPECT_EQ(press(*gauge, 36, 6, 2), 0);
    EXPECT_EQ(press(*gauge, 36, 12, 2), 1);
}

TEST_F(PreselectTest, TheAlertLightsWhileThePanelAlerts)
{
    for (bool alert : { false, true }) {
        SCOPED_TRACE(alert);
        autopilot.alert = alert;
        auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
        cockpit_test::IndexFrame frame(64, 64);
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame.at(36, 26), alert ? 10 : 0);
    }
}

TEST_F(PreselectTest, WithoutAnAutopilotTheKnobTakesThePressAndNothingChanges)
{
    // A receiver that is no mode panel is no autopilot.
    switch_test::FakeUnit other(trace, 'apnl', 12500.0, true);
    vehicle.units = { &other };
    auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
    EXPECT_EQ(gauge->GetAutopilot(), nullptr);
    EXPECT_EQ(press(*gauge, 36, 6, 2), 1);
    hold(*gauge, 20, 2);
    EXPECT_TRUE(trace.lines.empty());
    cockpit_test::IndexFrame frame(64, 64);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ -1, -1, -1, -1 })) << "no drums and no light";
    // The autopilot once found stays while nothing answers.
    vehicle.units = { &autopilot };
    gauge->RequestData();
    EXPECT_EQ(gauge->GetAutopilot(), &autopilot);
    vehicle.units = {};
    gauge->RequestData();
    EXPECT_EQ(gauge->GetAutopilot(), &autopilot);
}

// A dependent of the autopilot panel's type that is no mode panel: what a
// vehicle holds where the panel's own library is not part of the program.
class CPlainPanelUnit : public CDependent {
public:
    CPlainPanelUnit() : CDependent(STag('appl')) { }
};

// A vehicle file whose autopilot panel is that plain dependent: it answers
// the request, but it is no mode panel.
TEST_F(PreselectTest, OverAPanelUnitThatIsNoModePanelNoDrumsShowAndNothingIsSent)
{
    const CreationCallback before = getTypeCreator('subs', 'appl');
    setTypeCreator('subs', 'appl', []() -> CStreamableObject* { return new CPlainPanelUnit; });
    container_test::VehicleWithSystems bench;
    container_test::TimedSystems& systems = bench.read(container_test::entry("appl", "<unId>\napnl\n"));
    setTypeCreator('subs', 'appl', before);
    systems.Initialize();
    auto* other = dynamic_cast<CDependent*>(systems.GetSubsystem(1));
    ASSERT_NE(other, nullptr);
    // First a mode panel answers, then the vehicle's plain unit: the panel
    // found before goes.
    auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
    ASSERT_EQ(gauge->GetAutopilot(), &autopilot);
    gauge->SetOwner(bench.vehicle.get(), &panel);
    gauge->Update();
    EXPECT_EQ(gauge->GetRequest().GetReceiver(), other);
    EXPECT_EQ(gauge->GetAutopilot(), nullptr);
    const int32_t state = other->GetState();
    EXPECT_EQ(press(*gauge, 36, 6, 2), 1);
    hold(*gauge, 20, 2);
    gauge->MouseReleased(36, 6, 0);
    EXPECT_EQ(other->GetState(), state);
    cockpit_test::IndexFrame frame(64, 64);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ -1, -1, -1, -1 }));
    gauge->SetOwner(nullptr, nullptr);
}

TEST_F(PreselectTest, TheHelpNamesTheGaugeAndTheAreaUnderThePointer)
{
    auto gauge = make<switch_test::HelpRecorded<CAnalogAltPreselectGauge>>(preselectItems("zero165.pbm"));
    struct Case {
        int32_t x, y;
        Lines help;
    } cases[] = {
        { 36, 6, { "Altitude preselect", "Set altitude", "", "" } },
        { 36, 26, { "Altitude preselect", "Altitude alert", "", "" } },
        { 10, 10, { "Altitude preselect", "", "", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        gauge->help.clear();
        gauge->ShowHelp(c.x, c.y);
        EXPECT_EQ(gauge->help, c.help);
    }
}

TEST_F(PreselectTest, ItListsTheArtOfItsDrumsAndAreas)
{
    auto gauge = make<CAnalogAltPreselectGauge>(preselectItems("zero165.pbm"));
    const Lines art = cockpit_test::artFileNames(*gauge);
    for (const char* name : { "art\\zero165.pbm", "art\\digits.pbm", "art\\first.pbm", "art\\alert.pbg" }) {
        EXPECT_EQ(std::count(art.begin(), art.end(), name), 1) << name;
    }
}

} // namespace
