// The business-jet panel gauges over stand-ins of their subsystems: the
// air temperature and airspeed readout ('hsat'), the two-engine fire panel
// ('rhfp') and the lit fire button ('kafe').
#include "cockpit/airframe/hawker_panels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "radio_gauge_fixture.h"
#include "switch_fixtures.h"
#include "systems/monitors/fire_history.h"
#include "systems/monitors/flight_displays.h"

namespace {

using radio_gauge_test::GlyphFrame;
using radio_gauge_test::WidthFonts;

// A display that answers the readout's request and shows what the test
// sets.
class HawkerDisplay : public CTemperatureAirSpeedDisplay {
public:
    // Replies only to a 'getd' request for group 'tasd', and hands over its own address beside the
    // value. That group matches the <conn> tag of the readout text, which is how the gauge comes
    // to return this object from GetDisplay. The value itself is a plain 0.0; the readings come
    // from the getters below.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != 'tasd' || id != 'getd') return 0;
        message->SetReal(0.0, this);
        return 1;
    }
    int32_t IsOn() const override { return on; }
    double GetOutsideTemperature() override { return outside; }
    double GetTotalTemperature() override { return total; }
    double GetTrueAirspeed() override { return airspeed; }

    int32_t on = 1;
    double outside = 0.0, total = 0.0, airspeed = 0.0;
};

// One engine's fire system as the gauges see it: its fire level, test
// position and bottles are the test's; what the gauges ask of it is kept.
class HawkerFire : public CFireSystem {
public:
    // The group is a four-character constant, kept as int32_t so that ReceiveMessage can compare
    // it directly with the group of the request. Two objects with different groups can therefore
    // stand in one vehicle as two engines.
    explicit HawkerFire(uint32_t group) : mGroup(static_cast<int32_t>(group)) { }
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != mGroup || id != 'getd') return 0;
        message->SetInt(level, this);
        return 1;
    }
    int32_t GetFireLevel() const override { return level; }
    // Bottles are numbered from 1, so bottle 2 is bottles[1]. A number outside 1 to 2 reads as 0,
    // the same as an empty bottle, and never indexes the array.
    int32_t GetBottle(int32_t n) override { return n >= 1 && n <= 2 ? bottles[n - 1] : 0; }
    // Only the number is recorded, in call order. The bottle keeps its charge, so a press in a
    // test does not change the lights until the test sets bottles itself.
    void Discharge(int32_t n) override { discharged.push_back(n); }
    void SetQuiet(int32_t flag) override { quieted.push_back(flag); }
    int32_t IsTest() const override { return test; }

    int32_t level = 0;
    int32_t test = 0;
    int32_t bottles[2] = { 1, 1 };
    std::vector<int32_t> discharged;
    std::vector<int32_t> quieted;

private:
    int32_t mGroup;
};

// A click area of the gauge: (left, top) to (right, bottom), relative to it.
std::string hawkerArea(const char* tag, int left, int top, int right, int bottom, const std::string& more = "")
{
    // The extra text goes in before <endo>, so it belongs to this area and not to the gauge. The
    // right and bottom edges are part of the area: 0 to 9 is ten columns wide.
    return std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n" + std::to_string(top) + "\n"
        + std::to_string(right) + "\n" + std::to_string(bottom) + "\n" + more + "<endo>\n";
}

class HawkerPanelTest : public switch_test::SwitchTest {
protected:
    // The system joins the unit list before the gauge is built, so it is already there when the
    // gauge looks for its partner. A second call in the same test adds to the list, which is why
    // tests that want a gauge without a system clear the list first.
    template <class T> T& hawkerGauge(const std::string& items, CEventHandler* system)
    {
        if (system) vehicle.units.push_back(system);
        return gauge<T>(items);
    }
};

// ---------------------------------------------------------------- 'hsat'

// At (10, 20): 'tat_' 0-19 x 0-9, the temperature ending at column 79 of
// row 12, the airspeed at column 79 of row 30.
const std::string kHawkerReadout = "<size>\n10\n20\n100\n50\n<conn>\ntasd\n" + hawkerArea("tat_", 0, 0, 19, 9)
    + hawkerArea("sat_", 40, 12, 79, 20) + hawkerArea("tas_", 40, 30, 79, 38);

class HawkerReadoutTest : public HawkerPanelTest {
protected:
    void SetUp() override
    {
        HawkerPanelTest::SetUp();
        // The fonts are built from temp_, so the base set-up has to run first. TearDown goes the
        // other way round and drops them before the base cleans up.
        fonts = std::make_unique<WidthFonts>(temp_);
    }
    void TearDown() override
    {
        fonts.reset();
        HawkerPanelTest::TearDown();
    }
    std::unique_ptr<WidthFonts> fonts;
    HawkerDisplay display;
};

// Both values are cut toward zero, not rounded: -12.7 reads "-12" and 98.6 reads "098". The
// airspeed is padded to three digits but may grow to four, as 1000 does, while the temperature has
// no padding and -0.9 loses its minus sign to read "0".
TEST_F(HawkerReadoutTest, TemperatureAndAirspeedAreTruncatedAndEndAtTheirAreasRightEdge)
{
    // Mode 0 shows the outside temperature and mode 1 the total, so the second case expects 30
    // from 30.9 and not -12 from the outside value.
    struct Case {
        int32_t mode;
        double outside, total, airspeed;
        const char* temperature;
        const char* speed;
    } cases[] = {
        { 0, -12.7, 30.0, 98.6, "-12", "098" },
        { 1, -12.7, 30.9, 250.2, "30", "250" },
        { 0, -0.9, 5.0, 0.4, "0", "000" },
        { 0, 41.99, 0.0, 1000.0, "41", "1000" },
    };
    auto& readout = hawkerGauge<CHawkerTemperatureAirSpeedGauge>(kHawkerReadout, &display);
    ASSERT_EQ(readout.GetDisplay(), &display);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temperature);
        display.SetMode(c.mode);
        display.outside = c.outside;
        display.total = c.total;
        display.airspeed = c.airspeed;
        // A new frame for each case, so that glyphs of the previous case cannot be read as part of
        // this one.
        GlyphFrame frame(200, 100);
        readout.Draw(readout.GetLayer());
        // The row is the gauge's top, 20, plus the top of the area in the readout text, 12 for the
        // temperature and 30 for the airspeed.
        EXPECT_EQ(frame.textAt(20 + 12), c.temperature);
        EXPECT_EQ(frame.textAt(20 + 30), c.speed);
        for (int32_t row : { 20 + 12, 20 + 30 }) {
            const auto glyphs = frame.glyphsAt(row);
            // Stops here on an empty row, because back() on an empty vector is undefined.
            ASSERT_FALSE(glyphs.empty());
            // The text's last column is the area's right edge.
            const auto& last = glyphs.back();
            // Glyph widths differ, so the check uses the last glyph's own width. Its final column
            // is x + width - 1, which must be 89: the gauge's left, 10, plus the area's right
            // edge, 79.
            EXPECT_EQ(last.x + radio_gauge_test::glyphWidthOf(last.character) - 1, 10 + 79);
            EXPECT_EQ(last.rgb, radio_gauge_test::kNormal);
            EXPECT_EQ(last.height, radio_gauge_test::kDigitHeight);
        }
    }
}

TEST_F(HawkerReadoutTest, TheLargeFontAndNothingWithoutAPoweredDisplay)
{
    display.outside = 7.0;
    auto& large = hawkerGauge<CHawkerTemperatureAirSpeedGauge>(kHawkerReadout + "<ft13>\n", &display);
    {
        GlyphFrame frame(200, 100);
        large.Draw(large.GetLayer());
        const auto glyphs = frame.glyphsAt(20 + 12);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].height, radio_gauge_test::kDigit13Height);
    }
    // The display is still connected and still has a temperature of 7, so the blank frame below
    // comes from IsOn alone.
    display.on = 0;
    {
        GlyphFrame frame(200, 100);
        large.Draw(large.GetLayer());
        EXPECT_EQ(frame.litCount(), 0);
    }
    // Without this the new gauge would find the display that the first call put in the list.
    vehicle.units.clear();
    auto& alone = hawkerGauge<CHawkerTemperatureAirSpeedGauge>(kHawkerReadout, nullptr);
    EXPECT_EQ(alone.GetDisplay(), nullptr);
    GlyphFrame frame(200, 100);
    alone.Draw(alone.GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
}

TEST_F(HawkerReadoutTest, TheHeldButtonShowsTheTotalTemperatureUntilReleased)
{
    auto& readout = hawkerGauge<CHawkerTemperatureAirSpeedGauge>(kHawkerReadout, &display);
    // The 'tat_' button covers columns 10 to 29 and rows 20 to 29 on the screen, so this point
    // misses it both ways. The press at (29, 29) further down hits its last column and row.
    EXPECT_EQ(press(readout, 30, 40), 0) << "outside the button";
    EXPECT_EQ(captured, nullptr);
    EXPECT_EQ(display.GetMode(), 0);
    EXPECT_EQ(press(readout, 29, 29), 1);
    EXPECT_EQ(captured, &readout);
    EXPECT_EQ(display.GetMode(), 1);
    EXPECT_EQ(readout.MouseHeld(29, 29, 1), 1);
    EXPECT_EQ(display.GetMode(), 1) << "a held button does not press again";
    // The release point is far outside the button, yet the mode must return to 0; otherwise the
    // readout would stay on the total temperature.
    readout.MouseReleased(200, 200, 0);
    EXPECT_EQ(display.GetMode(), 0);
    // Without a display the button still takes the press.
    vehicle.units.clear();
    auto& alone = hawkerGauge<CHawkerTemperatureAirSpeedGauge>(kHawkerReadout, nullptr);
    EXPECT_EQ(press(alone, 15, 25), 1);
    EXPECT_EQ(alone.MouseReleased(15, 25, 0), 0);
}

// ---------------------------------------------------------------- 'rhfp'

// At (0, 0): the extinguisher switches 0-9 x 0-20 (upper half rows 0-10)
// and 20-29 x 0-20, the bells, bottle lights and fire lights below, each
// 10 x 10 with a set of three frames.
std::string hawkerFirePanelText()
{
    const std::string set = "<bmap>\nfire.pbg\n<help>\nArea\n";
    // The <fir1> and <fir2> blocks name the groups that the two HawkerFire objects answer to,
    // which ties each engine number of the panel to its own object.
    return "<size>\n0\n0\n100\n100\n<help>\nFire panel\n"
           "<fir1>\n<bgno>\n<grou>\nfir1\n<endo>\n<fir2>\n<bgno>\n<grou>\nfir2\n<endo>\n"
        + hawkerArea("ext1", 0, 0, 9, 20, set) + hawkerArea("ext2", 20, 0, 29, 20, set)
        + hawkerArea("bel1", 40, 0, 49, 9, set) + hawkerArea("bel2", 60, 0, 69, 9, set)
        + hawkerArea("ef1_", 0, 30, 9, 39, set) + hawkerArea("ef2_", 20, 30, 29, 39, set)
        + hawkerArea("ann1", 40, 30, 49, 39, set) + hawkerArea("ann2", 60, 30, 69, 39, set);
}

class HawkerFirePanelTest : public HawkerPanelTest {
protected:
    void SetUp() override
    {
        HawkerPanelTest::SetUp();
        writeSet("fire.pbg", 3, 10, 10);
    }
    // Which systems exist is settled before the gauge is built. The flags let a test leave out
    // either engine; the group, not the place in the list, tells the two apart.
    CHawkerFirePanel& panelOf(bool first, bool second)
    {
        if (first) vehicle.units.push_back(&fire1);
        if (second) vehicle.units.push_back(&fire2);
        return gauge<CHawkerFirePanel>(hawkerFirePanelText());
    }
    // The frame the area at (x, y) shows: 10 + k, -1 none.
    int32_t shownAt(CGauge& gauge, int32_t x, int32_t y)
    {
        cockpit_test::IndexFrame frame(128, 128);
        gauge.Draw(gauge.GetLayer());
        // A frame's outer row and column stay clear.
        const int colour = frame.at(x + 1, y + 1);
        return colour == 0 ? -1 : colour - 10;
    }
    HawkerFire fire1{ 'fir1' };
    HawkerFire fire2{ 'fir2' };
};

// Frame 1 is the switch at rest, 2 is pressed in the upper half and 0 in the lower. The switch has
// rows 0 to 20, so row 10 still picks bottle 1 and row 11 is the first to pick bottle 2. The other
// switch must stay at frame 1 throughout.
TEST_F(HawkerFirePanelTest, TheSwitchHalfPicksTheBottleAndThePicture)
{
    struct Case {
        const char* what;
        int32_t x, y;
        std::vector<int32_t> toFirst, toSecond;
        int32_t ext1, ext2;
    } cases[] = {
        { "upper half of ext1", 5, 0, { 1 }, {}, 2, 1 },
        { "middle row of ext1 is upper", 5, 10, { 1 }, {}, 2, 1 },
        { "lower half of ext1", 5, 11, { 2 }, {}, 0, 1 },
        { "upper half of ext2", 25, 3, {}, { 1 }, 1, 2 },
        { "lower half of ext2", 25, 20, {}, { 2 }, 1, 0 },
    };
    auto& panel = panelOf(true, true);
    ASSERT_EQ(panel.GetFireSystem(1), &fire1);
    ASSERT_EQ(panel.GetFireSystem(2), &fire2);
    // The three pictures below can only be told apart if the whole set was loaded, so a short set
    // ends the test here.
    ASSERT_EQ(panel.GetArea(CHawkerFirePanel::kExt1).GetFrameCount(), 3);
    EXPECT_EQ(shownAt(panel, 0, 0), 1) << "at rest";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fire1.discharged.clear();
        fire2.discharged.clear();
        EXPECT_EQ(press(panel, c.x, c.y), 1);
        EXPECT_EQ(captured, &panel);
        EXPECT_EQ(fire1.discharged, c.toFirst);
        EXPECT_EQ(fire2.discharged, c.toSecond);
        EXPECT_EQ(shownAt(panel, 0, 0), c.ext1);
        EXPECT_EQ(shownAt(panel, 20, 0), c.ext2);
        EXPECT_EQ(panel.MouseHeld(c.x, c.y, 1), 1);
        // Both lists were cleared at the start of the case, so a sum of 1 means that the hold
        // added nothing to either engine.
        EXPECT_EQ(fire1.discharged.size() + fire2.discharged.size(), 1u) << "held: no second discharge";
        panel.MouseReleased(300, 300, 0);
        EXPECT_EQ(shownAt(panel, 0, 0), 1);
        EXPECT_EQ(shownAt(panel, 20, 0), 1);
    }
}

// The switch takes the press and shows its upper picture even with no system to discharge, whereas
// a light with no system draws nothing at all, not its frame 0.
TEST_F(HawkerFirePanelTest, WithoutFireSystemsTheSwitchesMoveAndNothingIsSent)
{
    auto& panel = panelOf(false, false);
    EXPECT_EQ(panel.GetFireSystem(1), nullptr);
    EXPECT_EQ(press(panel, 25, 2), 1);
    EXPECT_EQ(shownAt(panel, 20, 0), 2);
    EXPECT_EQ(press(panel, 45, 5), 0) << "a bell";
    // No lights of a missing engine.
    EXPECT_EQ(shownAt(panel, 0, 30), -1);
    EXPECT_EQ(shownAt(panel, 40, 30), -1);
    EXPECT_EQ(shownAt(panel, 60, 30), -1);
}

// The two bottle lights show bottles 1 and 2 of the first system, and frame 1 means empty. With
// bottles {1, 0} on engine 1, 'ef1_' shows 0 and 'ef2_' shows 1, whatever engine 2 holds. The
// lights 'ann1' and 'ann2' each follow the fire level of their own engine, and levels 1 and 5 both
// expect frame 1.
TEST_F(HawkerFirePanelTest, BottleLightsFollowTheFirstFireSystemAndFireLightsTheirOwn)
{
    struct Case {
        const char* what;
        int32_t bottles1[2], bottles2[2];
        int32_t level1, level2;
        int32_t ef1, ef2, ann1, ann2;
    } cases[] = {
        { "charged, no fire", { 1, 1 }, { 0, 0 }, 0, 0, 0, 0, 0, 0 },
        { "engine 2's empty bottles change nothing", { 1, 0 }, { 0, 0 }, 0, 1, 0, 1, 0, 1 },
        { "engine 1's bottle 1 empty", { 0, 1 }, { 1, 1 }, 1, 0, 1, 0, 1, 0 },
        // A level past the set's frames shows its last frame.
        { "level 5 on engine 1", { 1, 1 }, { 1, 1 }, 5, 0, 0, 0, 1, 0 },
    };
    auto& panel = panelOf(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fire1.bottles[0] = c.bottles1[0];
        fire1.bottles[1] = c.bottles1[1];
        fire2.bottles[0] = c.bottles2[0];
        fire2.bottles[1] = c.bottles2[1];
        fire1.level = c.level1;
        fire2.level = c.level2;
        EXPECT_EQ(shownAt(panel, 0, 30), c.ef1);
        EXPECT_EQ(shownAt(panel, 20, 30), c.ef2);
        EXPECT_EQ(shownAt(panel, 40, 30), c.ann1);
        EXPECT_EQ(shownAt(panel, 60, 30), c.ann2);
    }
}

TEST_F(HawkerFirePanelTest, BellsSilenceTheirEngineAndTheHelpLeavesTheFireLightsOut)
{
    auto& panel = panelOf(true, true);
    // The point lies in 'bel2', so only the second system may get the quiet flag. A bell acts at
    // once and returns 0, so the mouse is not captured as it is for a switch.
    EXPECT_EQ(press(panel, 65, 5), 0);
    EXPECT_TRUE(fire1.quieted.empty());
    EXPECT_EQ(fire2.quieted, (std::vector<int32_t>{ 1 }));
    EXPECT_EQ(captured, nullptr);
    auto& helped = gauge<switch_test::HelpRecorded<CHawkerFirePanel>>(hawkerFirePanelText());
    // This point is on the bottle light 'ef2_', whose own help text fills the second string. The
    // later point is on 'ann1', which has the same help in its text but must leave that string
    // empty.
    helped.ShowHelp(25, 35);
    EXPECT_EQ(helped.help, (std::vector<std::string>{ "Fire panel", "Area", "", "" }));
    helped.ShowHelp(45, 35);
    EXPECT_EQ(helped.help[1], "") << "the fire light shows the gauge's own help";
}

// ---------------------------------------------------------------- 'kafe'

// The three lights side by side, each a set of two 10 x 10 frames whose
// lit picture is frame 1 (palette index 11).
const std::string kHawkerButton = "<size>\n0\n0\n40\n20\n<conn>\nfire\n<usr1>\n7\n<usr2>\n2\n<sfx_>\nclick.wav\n"
                            "<fire>\nlamp.pbg\n0\n0\n<ok__>\nlamp.pbg\n12\n0\n<d___>\nlamp.pbg\n24\n0\n";

class HawkerButtonTest : public HawkerPanelTest {
protected:
    void SetUp() override
    {
        HawkerPanelTest::SetUp();
        writeSet("lamp.pbg", 2, 10, 10);
    }
    // "F", "O", "D" for the lights drawn, in that order.
    std::string litDrawn(CGauge& gauge)
    {
        cockpit_test::IndexFrame frame(64, 64);
        gauge.Draw(gauge.GetLayer());
        std::string lit;
        if (frame.at(1, 1) == 11) lit += "F";
        if (frame.at(13, 1) == 11) lit += "O";
        if (frame.at(25, 1) == 11) lit += "D";
        return lit;
    }
    HawkerFire fire{ 'fire' };
};

// In test position 0 the lights follow the real state: "F" for a fire level, "D" for an empty
// bottle. In the other positions the position alone decides: position 2 shows only "O" despite a
// fire and an empty bottle, and positions 3 and 4 show "D" with the bottle charged.
TEST_F(HawkerButtonTest, TheTestPositionChoosesTheLights)
{
    struct Case {
        int32_t test, level, bottle;
        const char* lit;
    } cases[] = {
        { 0, 0, 1, "" },
        { 0, 1, 1, "F" },
        { 0, 0, 0, "D" },
        { 0, 1, 0, "FD" },
        { 1, 0, 1, "F" },
        { 2, 1, 0, "O" },
        { 3, 1, 1, "OD" },
        { 4, 1, 1, "OD" },
    };
    auto& button = hawkerGauge<CKAFireExtinguishButton>(kHawkerButton, &fire);
    ASSERT_EQ(button.GetFireSystem(), &fire);
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: test 2, level 1, bottle 0 reads
        // 210.
        SCOPED_TRACE(c.test * 100 + c.level * 10 + c.bottle);
        fire.test = c.test;
        fire.level = c.level;
        // The bottle of the request's engine (2); bottle 1 stays charged.
        fire.bottles[1] = c.bottle;
        EXPECT_EQ(litDrawn(button), c.lit);
    }
}

TEST_F(HawkerButtonTest, APressSoundsAndDischargesTheEnginesBottleOnce)
{
    auto& button = hawkerGauge<CKAFireExtinguishButton>(kHawkerButton, &fire);
    EXPECT_EQ(press(button, 5, 5), 0);
    EXPECT_EQ(captured, nullptr);
    // The 2 is the <usr2> value of the button's text, and the same number picks the bottle whose
    // state lights "D".
    EXPECT_EQ(fire.discharged, (std::vector<int32_t>{ 2 }));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{ "sound click.wav" }));
    // Without a fire system: no sound, nothing drawn.
    vehicle.units.clear();
    // With this level a connected button would light "F", so the empty result at the end shows
    // that the lonely gauge does not reach the system.
    fire.level = 1;
    auto& lonely = gauge<CKAFireExtinguishButton>(kHawkerButton);
    EXPECT_EQ(lonely.GetFireSystem(), nullptr);
    EXPECT_EQ(press(lonely, 5, 5), 0);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(litDrawn(lonely), "");
}

} // namespace
