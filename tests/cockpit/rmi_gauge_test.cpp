// The RMI: the needles' targets at the stations of their radios, their easing
// and the help's bearings, the source buttons and their reset at the next
// update; the gyro slaving panel: the meter line's column for the drift, the
// slave, free and mode buttons and the slew rocker with their clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/radio.h"
#include "cockpit/gauges/gauge_sound.h"
#include "cockpit/navigation/nav_common.h"
#include "cockpit/navigation/rmi_gauges.h"
#include "foundation/math/math_util.h"
#include "nav_gauge_fixture.h"
#include "systems/instruments/gyros.h"

namespace {

using namespace nav_gauge_test;

// A radio of the type tag and unit whose power and station the test sets.
class FakeRadio : public CRadio {
public:
    FakeRadio(STag type, int32_t unit) : CRadio(nullptr, type), mType(type) { unitNumber = unit; }
    STag GetTypeTag() const override { return mType; }
    bool IsPowered() const override { return on; }
    CBasicNavaid* GetStation() const override { return station; }

    bool on = true;
    CBasicNavaid* station = nullptr;

private:
    STag mType;
};

// Answers 'getd' of its group with a real value.
class RealValue : public CEventHandler {
public:
    RealValue(int32_t group, double value) : group(group), value(value) { }
    int ReceiveMessage(int32_t id, int32_t messageGroup, EventMessage* message) override
    {
        if (!message || id != 'getd' || messageGroup != group) return 0;
        message->SetReal(value, this);
        return 1;
    }
    int32_t group;
    double value;
};

class RMITest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        writeSet("rminedl.pbg", 36, 4, 4);
        writeSet("srcflag.pbg", 2, 2, 2);
        station.SetPosition(SPosition(northOfVOR(10.0), kLongitude, 0.0));
        station.SetMagneticVariation(-10.0f);
        adf.station = &station;
        // The aircraft sits on the VOR's place; the manager lists nav 2.
        load(subsystem("navi", "<uNum>\n2\n"), radioEntry("rdio", "navi", 2), kLatitude);
        craft->manager()->AddRadio(&adf);
    }
    // ADF 1 is the fake 'adfr' 1, nav 1 a fake 'navi' 1 (listed or not);
    // the heading from group 'head'; the ADF needle at the centre, the flag
    // of needle 1 at (80, 80); the left button at (0, 0)-(10, 10).
    std::unique_ptr<HelpProbe<CRMINeedleGauge>> rmi(bool withNav1)
    {
        if (withNav1) craft->manager()->AddRadio(&nav1);
        auto made = std::make_unique<HelpProbe<CRMINeedleGauge>>();
        made->SetOwner(&vehicle(), &panel);
        cockpit_test::readGauge(*made, cockpit_test::gaugeText(
            "<size>\n0\n0\n100\n100\n<conn>\nhead\n<help>\nRMI\n<adfr>\nadfr\n1\n<nav1>\nnavi\n1\n<nav2>\nnavi\n2\n"
            "<adfn>\nRMIA\n<bgno>\n<base>\nrminedl\n<maxd>\n360\n<endo>\n<adfa>\nsrcflag.pbg\n80\n80\n"
            "<lbtn>\n<bgno>\n<rect>\n0\n0\n10\n10\n<endo>\n"));
        made->AddReceiver(&heading);
        return made;
    }

    void CheckLeftButton(bool withNav1);

    CNavaid station;
    FakeRadio adf{STag('adfr'), 1};
    FakeRadio nav1{STag('navi'), 1};
    RealValue heading{'head', 30.0};
};

TEST_F(RMITest, TheNeedleEasesTowardTheStationAndTheHelpFollows)
{
    auto shown = rmi(false);
    shown->Update();
    ASSERT_EQ(shown->GetSource(0), &adf);
    EXPECT_EQ(shown->GetSource(1), unit<CRadio>(1));
    drawOnly(*shown);
    EXPECT_NEAR(shown->GetTarget(0), 340.0, 1e-4);
    EXPECT_NEAR(shown->GetAngle(0), 357.5, 1e-4);
    shown->ShowHelp(30, 30);
    ASSERT_EQ(shown->lines.size(), 4u);
    EXPECT_EQ(shown->lines[0], "RMI");
    EXPECT_EQ(shown->lines[1], degreesLine(27, "ADF"));
    drawOnly(*shown);
    EXPECT_NEAR(shown->GetAngle(0), 355.3125, 1e-4);
    shown->ShowHelp(30, 30);
    EXPECT_EQ(shown->lines[1], degreesLine(25, "ADF"));
    // The source flag shows ADF, frame 0 (palette index 10).
    EXPECT_EQ(pixel(80, 80), 10);
    shown->RemoveReceiver(&heading);
}

TEST_F(RMITest, ASilentRadioKeepsItsTargetAndOneWithoutStationPointsAt0)
{
    auto shown = rmi(false);
    shown->Update();
    drawOnly(*shown);
    ASSERT_NEAR(shown->GetTarget(0), 340.0, 1e-4);
    struct Case {
        const char* name;
        bool on;
        bool station;
        double heading;
        double target;
    } cases[] = {
        {"switched off: the target stays", false, true, 90.0, 340.0},
        {"on without a station: 0", true, false, 90.0, 0.0},
        {"on again with the station", true, true, 90.0, 280.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adf.on = c.on;
        adf.station = c.station ? &station : nullptr;
        heading.value = c.heading;
        const double before = shown->GetAngle(0);
        drawOnly(*shown);
        EXPECT_NEAR(shown->GetTarget(0), c.target, 1e-4);
        // The needle still moves toward the target.
        EXPECT_NE(shown->GetAngle(0), before);
    }
    shown->RemoveReceiver(&heading);
}

// The left button takes needle 1 to nav 1 when the aircraft has one, and
// frames without an update keep it there; the update puts it back on ADF 1.
void RMITest::CheckLeftButton(bool withNav1)
{
    auto shown = rmi(withNav1);
    shown->Update();
    CEventHandler* capture = nullptr;
    EXPECT_EQ(shown->OnMouseDown(5, 5, 1, capture), 0);
    EXPECT_EQ(capture, nullptr);
    CRadio* expected = withNav1 ? static_cast<CRadio*>(&nav1) : &adf;
    EXPECT_EQ(shown->GetSource(0), expected);
    for (int i = 0; i < 3; ++i) drawOnly(*shown);
    EXPECT_EQ(shown->GetSource(0), expected);
    shown->ShowHelp(30, 30);
    EXPECT_NE(shown->lines[1].find(withNav1 ? "(VOR)" : "(ADF)"), std::string::npos);
    EXPECT_EQ(pixel(80, 80), withNav1 ? 11 : 10);
    // Another mouse button does nothing.
    shown->OnMouseDown(5, 5, 2, capture);
    EXPECT_EQ(shown->GetSource(0), expected);
    shown->Update();
    EXPECT_EQ(shown->GetSource(0), &adf);
    shown->RemoveReceiver(&heading);
}

TEST_F(RMITest, TheLeftButtonTakesNeedleOneToNavOneUntilTheNextUpdate) { CheckLeftButton(true); }

TEST_F(RMITest, WithoutNavOneTheLeftButtonKeepsNeedleOneOnTheADF) { CheckLeftButton(false); }

// ---------------------------------------------------------------- gyro slaving

class GyroSlavingTest : public NavGaugeTest {
protected:
    void SetUp() override
    {
        NavGaugeTest::SetUp();
        writeSet("rocker.pbg", 3, 2, 2);
        writeSet("slave.pbg", 2, 2, 2);
        load(subsystem("gyro"), "");
        mPlayer = gGaugeSoundPlayer;
        gGaugeSoundPlayer = [](const char* name, const void*) { gPlayed.push_back(name); };
        gPlayed.clear();
    }
    void TearDown() override
    {
        gGaugeSoundPlayer = mPlayer;
        NavGaugeTest::TearDown();
    }
    CDirectionalGyro* gyro() const { return unit<CDirectionalGyro>(1); }
    // The meter 'err_' from x 10 to 50, rows 0 to 20; the buttons below it.
    std::unique_ptr<CGyroSlavingGauge> slaving()
    {
        return gauge<CGyroSlavingGauge>(
            "<size>\n0\n0\n100\n100\n<conn>\nyaw_\n<sfx_>\nclick1.wav\nclick2.wav\n<lrgb>\n255\n0\n0\n"
            "<slvb>\nslave.pbg\n60\n60\n<ccwb>\nrocker.pbg\n70\n70\n"
            "<err_>\n<bgno>\n<rect>\n10\n0\n50\n20\n<endo>\n<slav>\n<bgno>\n<rect>\n0\n30\n9\n39\n<endo>\n"
            "<free>\n<bgno>\n<rect>\n10\n30\n19\n39\n<endo>\n<ccw_>\n<bgno>\n<rect>\n20\n30\n29\n39\n<endo>\n"
            "<cw__>\n<bgno>\n<rect>\n30\n30\n39\n39\n<endo>\n<mode>\n<bgno>\n<rect>\n40\n30\n49\n39\n<endo>\n");
    }

    static inline std::vector<std::string> gPlayed;

private:
    GaugeSoundPlayer mPlayer = nullptr;
};

TEST_F(GyroSlavingTest, TheMeterLineStandsWhereTheDriftPutsIt)
{
    auto shown = slaving();
    struct Case {
        double drift;
        int32_t column;
    } cases[] = {{90.0, 50}, {270.0, 10}, {45.0, 44}, {0.0, 30}, {180.0, 30}, {315.0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drift);
        EXPECT_EQ(shown->MeterColumn(c.drift), c.column);
    }
    // Drawn: the column of the gyro's drift from the magnetic heading.
    shown->Update();
    ASSERT_EQ(shown->GetGyro(), gyro());
    gyro()->AdjustGyroHeading(90.0 - gyro()->GetGyroHeading() + vehicle().GetMagneticHeading());
    drawOnly(*shown);
    EXPECT_NEAR(shown->DriftAngle(), 90.0, 1e-6);
    EXPECT_EQ(shown->GetShownColumn(), 50);
}

TEST_F(GyroSlavingTest, TheButtonsSlaveAndFreeTheGyroWithTheirClicks)
{
    auto shown = slaving();
    shown->Update();
    ASSERT_EQ(shown->GetGyro(), gyro());
    struct Case {
        int32_t x;
        int autoAlign;
        std::vector<std::string> played;
    } cases[] = {
        {5, 1, {"click1.wav"}},
        {15, 0, {"click2.wav"}},
        {45, 1, {"click1.wav"}},
        {45, 0, {"click1.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        gPlayed.clear();
        CEventHandler* capture = nullptr;
        EXPECT_EQ(shown->OnMouseDown(c.x, 35, 1, capture), 0);
        EXPECT_EQ(gyro()->GetAutoAlign(), c.autoAlign);
        EXPECT_EQ(gPlayed, c.played);
    }
    drawOnly(*shown);
    EXPECT_EQ(shown->GetShownSlave(), 0);
    gyro()->SetAutoAlign(1);
    drawOnly(*shown);
    EXPECT_EQ(shown->GetShownSlave(), 1);
}

TEST_F(GyroSlavingTest, TheRockerSlewsOnlyAFreeGyroYetShowsAndClicksEither)
{
    auto shown = slaving();
    shown->Update();
    struct Case {
        const char* name;
        int autoAlign;
        int32_t x;
        int32_t rocker;
        double turn;
        std::vector<std::string> played;
    } cases[] = {
        {"free, counter-clockwise", 0, 25, 0, 3.0, {"click1.wav", "click2.wav"}},
        {"free, clockwise", 0, 35, 2, -3.0, {"click2.wav", "click1.wav"}},
        {"slaved, counter-clockwise", 1, 25, 0, 0.0, {"click1.wav", "click2.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gyro()->SetAutoAlign(c.autoAlign);
        const double before = gyro()->GetGyroHeading();
        gPlayed.clear();
        CEventHandler* capture = nullptr;
        ASSERT_EQ(shown->OnMouseDown(c.x, 35, 1, capture), 1);
        EXPECT_EQ(capture, shown.get());
        // At 4096 a frame: steps at the first poll and every third after.
        for (int poll = 0; poll < 7; ++poll) shown->MouseHeld(c.x, 35, 1);
        drawOnly(*shown);
        EXPECT_EQ(shown->GetShownRocker(), c.rocker);
        EXPECT_NEAR(WrapDegrees180(gyro()->GetGyroHeading() - before), c.turn, 1e-9);
        shown->MouseReleased(c.x, 35, 1);
        EXPECT_EQ(gPlayed, c.played);
        drawOnly(*shown);
        EXPECT_EQ(shown->GetShownRocker(), 1);
    }
}

} // namespace
