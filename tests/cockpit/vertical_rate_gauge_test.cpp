// The vertical rate and altitude alerter ('vert') over a fake autopilot
// panel: the knob's repeat and its growing altitude steps, the floor at 0,
// the vertical-speed steps, the readout with its arrow and annunciators, the
// buttons that toggle even while the autopilot is off, and the double click
// that reaches nothing without an autopilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autopilot_fakes.h"
#include "cockpit/autopilot/vertical_rate_gauge.h"

namespace autopilot_test {
namespace {

// The gauge at (10, 20): engage 0..10, arm 20..30, knob 40..50 (rows 0..10),
// the display 60..180 x 20..60, all relative to it.
constexpr int32_t kVertX = 10, kVertY = 20;
constexpr int32_t kKnobX = kVertX + 45, kButtonY = kVertY + 5;
constexpr int32_t kEngageX = kVertX + 1, kArmX = kVertX + 21;

std::string vertTags()
{
    return "<size>\n10\n20\n200\n100\n<conn>\nappl\n" + apArea("eng_", 0, 0, 10, 10, "<bmap>\napbtn.pbg\n") +
        apArea("arm_", 20, 0, 30, 10, "<bmap>\napbtn.pbg\n") + apArea("knob", 40, 0, 50, 10) +
        apArea("led_", 60, 20, 180, 60) + "<chev>\nchev.pbg\n";
}

class VerticalRateTest : public AutopilotTest {
protected:
    void SetUp() override
    {
        AutopilotTest::SetUp();
        writeSet("apbtn.pbg", 2, 3, 3);
        writeSet("chev.pbg", 2, 3, 3);
        vehicle.units.push_back(&autopilot);
        gauge = make<CVerticalRateAltGauge>(vertTags());
        ASSERT_EQ(gauge->GetAutopilot(), &autopilot);
    }
    // The polls (1, 2, ...) at which the selection changed, holding the knob
    // for the count of polls; the release follows.
    std::vector<int> hold(int polls, int32_t buttons, std::vector<double>* values = nullptr)
    {
        std::vector<int> changes;
        EXPECT_EQ(press(*gauge, kKnobX, kButtonY, buttons), 1);
        double last = selection();
        for (int poll = 1; poll <= polls; ++poll) {
            EXPECT_EQ(gauge->MouseHeld(kKnobX, kButtonY, buttons), 1);
            if (selection() != last) {
                changes.push_back(poll);
                if (values) values->push_back(selection());
            }
            last = selection();
        }
        gauge->MouseReleased(kKnobX, kButtonY, buttons);
        return changes;
    }
    double selection() const
    {
        return autopilot.Mode('knob') == 1 ? autopilot.verticalSpeed : autopilot.altitude;
    }

    FakeAutopilotPanel autopilot;
    std::unique_ptr<CVerticalRateAltGauge> gauge;
};

TEST_F(VerticalRateTest, HeldRightTheAltitudeStepsLateThenEveryThirdPollAndByThousandsAfterThreeSeconds)
{
    autopilot.altitude = 5000.0;
    std::vector<double> values;
    const std::vector<int> polls = hold(51, kRight, &values);
    std::vector<int> expectedPolls;
    for (int poll = 6; poll <= 51; poll += 3) expectedPolls.push_back(poll);
    EXPECT_EQ(polls, expectedPolls);
    ASSERT_EQ(values.size(), expectedPolls.size());
    // Poll 45 is the 14th step, poll 48 (196608 units held) the first of 1000.
    EXPECT_EQ(values[13], 6400.0);
    EXPECT_EQ(values[14], 7400.0);
    EXPECT_EQ(values[15], 8400.0);
    // The release starts the count again.
    EXPECT_EQ(gauge->GetRepeatCounter(), CVerticalRateAltGauge::kFirstRepeat);
    EXPECT_EQ(gauge->GetHoldTime(), 0);
}

TEST_F(VerticalRateTest, KnobStepsByButtonAndMode)
{
    const struct {
        const char* name;
        int32_t knobMode;
        double start;
        int32_t buttons;
        int polls;
        double expected;
    } cases[] = {
        {"left from 50 ft stops at 0", 0, 50.0, kLeft, 6, 0.0},
        {"left from 250 ft, two steps", 0, 250.0, kLeft, 9, 50.0},
        {"both buttons: the left wins", 0, 1000.0, kLeft | kRight, 6, 900.0},
        {"neither button: set again unchanged", 0, 1000.0, 0, 6, 1000.0},
        {"a click of five polls changes nothing", 0, 1000.0, kRight, 5, 1000.0},
        {"vertical speed left", 1, 0.0, kLeft, 6, -10.0},
        {"vertical speed right, two steps", 1, -700.0, kRight, 9, -680.0},
        {"vertical speed goes below 0", 1, -5.0, kLeft, 6, -15.0},
        {"another knob mode steps the altitude", 2, 300.0, kRight, 6, 400.0},
    };
    for (const auto& c : cases) {
        // A fresh gauge: a second press of the knob would be a double click.
        gauge = make<CVerticalRateAltGauge>(vertTags());
        autopilot.modes['knob'] = c.knobMode;
        autopilot.altitude = autopilot.verticalSpeed = c.start;
        hold(c.polls, c.buttons);
        const double value = c.knobMode == 1 ? autopilot.verticalSpeed : autopilot.altitude;
        EXPECT_EQ(value, c.expected) << c.name;
    }
    // Off, the knob steps nothing.
    autopilot.modes['knob'] = 0;
    autopilot.altitude = 1000.0;
    autopilot.SetCircuitState(0);
    gauge = make<CVerticalRateAltGauge>(vertTags());
    hold(9, kRight);
    EXPECT_EQ(autopilot.altitude, 1000.0);
}

TEST_F(VerticalRateTest, ReadoutArrowAndAnnunciators)
{
    CBitFont& digits = *gDigitalFont;
    CBitFont& tiny = *gTinyFont;
    const int32_t left = kVertX + 60, right = kVertX + 180, top = kVertY + 20, bottom = kVertY + 60;
    const int32_t hd = digits.tallestGlyph(), ht = tiny.tallestGlyph();
    const int32_t valueTop = bottom - ht - hd - 1;
    auto value = [&](const char* text) {
        return SDrawnText{'d', text, right - digits.getTextWidth(text) + 1, valueTop};
    };
    auto unit = [&](const char* text) {
        return SDrawnText{'t', text, right - tiny.getTextWidth(text) + 1, bottom - ht};
    };
    const struct {
        const char* name;
        std::map<uint32_t, int32_t> modes;
        double altitude, speed;
        std::vector<SDrawnText> drawn;
        int arrowWidth;  // 41 up, 42 down, 0 none
    } cases[] = {
        {"altitude, truncated", {}, 12345.9, 0.0, {value("12345"), unit("FT")}, 0},
        {"down at 700 ft/min", {{'knob', 1}}, 0.0, -700.0, {value("700"), unit("FT/M")}, 42},
        {"level", {{'knob', 1}}, 0.0, 0.0, {value("0"), unit("FT/M")}, 41},
        {"no value in another mode", {{'knob', 2}}, 100.0, 0.0, {}, 0},
        {"every annunciator", {{'knob', 2}, {'arma', 1}, {'vsmd', 1}, {'capt', 1}, {'alrt', 1}}, 0.0, 0.0,
            {{'t', "ARM", left, bottom - ht}, {'t', "VS", left, top},
                {'t', "CAPT", left + tiny.getTextWidth("ARM") + 3, bottom - ht},
                {'t', "ALERT", right - tiny.getTextWidth("ALERT") + 1, top}},
            0},
    };
    for (const auto& c : cases) {
        autopilot.modes = c.modes;
        autopilot.altitude = c.altitude;
        autopilot.verticalSpeed = c.speed;
        texts.clear();
        GlyphFrame frame(220, 130);
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(texts, c.drawn) << c.name;
        int width = 0;
        while (frame.rgb(left + width, valueTop) != 0) ++width;
        EXPECT_EQ(width, c.arrowWidth) << c.name;
        // The buttons lit.
        EXPECT_EQ(frameAt(frame, kEngageX, kVertY + 1), 1);
        EXPECT_EQ(frameAt(frame, kArmX, kVertY + 1), 1);
    }
}

TEST_F(VerticalRateTest, OffTheDisplayIsBlankButTheButtonsStillToggle)
{
    autopilot.SetCircuitState(0);
    autopilot.altitude = 5000.0;
    GlyphFrame frame(220, 130);
    gauge->Draw(gauge->GetLayer());
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(frameAt(frame, kEngageX, kVertY + 1), 0);
    EXPECT_EQ(frameAt(frame, kArmX, kVertY + 1), 0);
    const struct {
        int32_t x;
        bool verticalSpeed, armed;
    } presses[] = {{kEngageX, true, false}, {kArmX, true, true}, {kEngageX, false, true}};
    for (const auto& p : presses) {
        EXPECT_EQ(press(*gauge, p.x, kButtonY), 0);
        EXPECT_EQ(autopilot.IsVerticalSpeedMode(), p.verticalSpeed);
        EXPECT_EQ(autopilot.IsAltitudeArmed(), p.armed);
    }
}

TEST_F(VerticalRateTest, DoubleClickOnTheKnobSwitchesItsModeOnlyWithAnAutopilot)
{
    // Without a situation the clock stands, so each press after the first on
    // the knob is a double click.
    std::vector<int32_t> modes;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(press(*gauge, kKnobX, kButtonY), 1);
        gauge->MouseReleased(kKnobX, kButtonY, kLeft);
        modes.push_back(autopilot.GetKnobMode());
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 0}));
    // A stand-in answering instead: nothing reaches it, and the knob still
    // takes the press.
    AnsweringUnit standIn('appl');
    vehicle.units = {&standIn};
    auto alone = make<CVerticalRateAltGauge>(vertTags());
    ASSERT_EQ(alone->GetAutopilot(), nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(press(*alone, kKnobX, kButtonY), 1);
        alone->MouseHeld(kKnobX, kButtonY, kLeft);
        alone->MouseReleased(kKnobX, kButtonY, kLeft);
        EXPECT_EQ(press(*alone, kEngageX, kButtonY), 0);
    }
    EXPECT_TRUE(standIn.commands.empty());
    EXPECT_EQ(autopilot.GetKnobMode(), 0);
    // The chevrons are listed with the art though never drawn.
    const std::vector<std::string> art = cockpit_test::artFileNames(*alone);
    EXPECT_EQ(std::count(art.begin(), art.end(), "art\\chev.pbg"), 1);
}

} // namespace
} // namespace autopilot_test
