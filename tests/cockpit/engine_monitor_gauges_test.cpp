// The engine monitor's face ('pmem'), its CHT pointer ('mcht') and button
// ('mchb') over a monitor whose readouts, lamps and selections the test
// sets and records: the readouts in the monitor's amber, the display flags
// the buttons toggle, the lamps at their places even while the display is
// blank, the clock's temperature in the fourth readout, and the pointer
// only under cylinders 1 to 6.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/engine/engine_monitor_gauges.h"
#include "foundation/text/string_list.h"
#include "radio_gauge_fixture.h"
#include "systems/cabin/clock_oat.h"
#include "systems/monitors/engine_monitor.h"

namespace {

namespace rgt = radio_gauge_test;

// What the vehicle does for the gauges: a request of a group is answered
// by the unit listed for it.
class EngineMonitorRouter : public CEventHandler {
public:
    // Answers a 'getd' request by scanning the list in order, so the first unit with the group
    // wins; its pointer goes into slot 0 and 1 is returned. A null message, another id or an
    // unlisted group gives 0.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (id != 'getd' || !message) return 0;
        for (const auto& [answers, unit] : units) {
            if (answers != group) continue;
            message->SetInt(0, unit);
            return 1;
        }
        return 0;
    }
    // Pairs of group and unit, held as plain pointers without ownership. Tests rewrite the list to
    // swap or remove a unit, then call RequestData so the gauge asks again.
    std::vector<std::pair<int32_t, CEventHandler*>> units;
};

// A monitor whose readouts and lamps the test sets and whose parameter
// selections it records; the cylinder steps are the monitor's own unless a
// selection is forced.
class FakeEngineMonitor : public CEngineMonitor {
public:
    // The circuit is on from the start because the face and the pointer draw nothing while it is
    // off.
    FakeEngineMonitor() { SetCircuitState(1); }
    int32_t IsEnabled(ESource source) const override { return normal[source]; }
    int32_t IsAlarm(ESource source) const override { return alarmLit[source]; }
    // Each selection stores its parameter number, 1 to 10, with the value passed. The base method
    // is not called, so a press leaves its trace only in the list.
    void SelectMAP(int32_t value) override { selected.push_back({1, value}); }
    void SelectRPM(int32_t value) override { selected.push_back({2, value}); }
    void SelectTIT(int32_t value) override { selected.push_back({3, value}); }
    void SelectFMS(int32_t value) override { selected.push_back({4, value}); }
    void SelectOT(int32_t value) override { selected.push_back({5, value}); }
    void SelectOP(int32_t value) override { selected.push_back({6, value}); }
    void SelectCHT(int32_t value) override { selected.push_back({7, value}); }
    void SelectVAC(int32_t value) override { selected.push_back({8, value}); }
    void SelectLQTY(int32_t value) override { selected.push_back({9, value}); }
    void SelectRQTY(int32_t value) override { selected.push_back({10, value}); }
    // Without a forced cylinder the base class answers, which lets the button test see real steps.
    // Forcing allows numbers outside 1 to 6, such as 0, 7 and -1.
    int32_t GetCylinder() const override { return forcedCylinder ? *forcedCylinder : CEngineMonitor::GetCylinder(); }
    void GetDisplayText(int32_t line, int32_t side, std::string& text, std::string& label) override
    {
        text = texts[line - 1][side - 1];
        label = labels[line - 1][side - 1];
    }

    // Indexed by ESource, which is the parameter number less one: parameter 7 is at index 6.
    int32_t normal[kSourceCount] = {};
    int32_t alarmLit[kSourceCount] = {};
    std::vector<std::pair<int, int32_t>> selected;
    std::optional<int32_t> forcedCylinder;
    // [line][side]; labels of one letter so the left column's end before
    // the right column's start.
    std::string texts[2][2] = {{"12.5", "31"}, {"2400", "7.2"}};
    std::string labels[2][2] = {{"A", "C"}, {"B", "D"}};
};

// A clock that tells which unit it was asked for.
class FakeTemperatureClock : public CDigitalClockOATSystem {
public:
    // A request for any unit but 8 yields 99, which differs from every expected readout and so
    // makes the test fail.
    float GetOutsideTemperature(int unit) override { return unit == 8 ? celsius : 99.0f; }
    // The default tells truncation from rounding: -3.6 cut toward zero is -3, while rounding or
    // flooring would give -4.
    float celsius = -3.6f;
};

// The gauge's corner in the frame. Lamp, text and button positions are relative to it, so a lamp
// at 15, 86 is looked for at frame pixel 25, 106.
constexpr int32_t kMonitorX = 10, kMonitorY = 20;
// The lamp colours must match the bytes SetUp writes into the pictures: 60 for green.pbm and 70
// for red.pbm.
constexpr uint32_t kNormalLampColour = rgt::rgbOf(60, 60, 60);
constexpr uint32_t kAlarmLampColour = rgt::rgbOf(70, 70, 70);

// The sixteen areas of the face, each 10 by 10, in a row below the lamps.
const char* const kMonitorAreaTags[] = {"fuel", "inst", "blk_", "fill", "pwr_", "set_", "MAP_", "RPM_", "TIT_",
    "FF__", "OT__", "OP__", "CHT_", "VAC_", "LQTY", "RQTY"};
// A step of 12 for areas 10 wide leaves a gap of two columns between neighbours, which the test of
// presses beside the buttons uses. The last area, index 15, spans 180 to 190 and still fits the
// face's width of 200.
int32_t monitorAreaLeft(int index) { return index * 12; }
// The lowest lamps start at row 358 and are two rows high, so they end above the buttons.
constexpr int32_t kMonitorAreaTop = 380;

class EngineMonitorGaugeTest : public cockpit_test::CockpitArtTest {
protected:
    // The base runs first because the fonts are built from its temp_. The frame's 420 rows just
    // hold the face: 20 above it plus its height of 400. Each picture's byte count is width times
    // height, 2 by 2 for a lamp and 3 by 2 for the pointer.
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        fonts_ = std::make_unique<rgt::WidthFonts>(temp_);
        frame_ = std::make_unique<rgt::GlyphFrame>(320, 420);
        writePicture("green.pbm", std::vector<uint8_t>(4, 60), 2, 2);
        writePicture("red.pbm", std::vector<uint8_t>(4, 70), 2, 2);
        writePicture("ptr.pbm", std::vector<uint8_t>(6, 80), 3, 2);
        router.units = {{'eMnr', &monitor}, {'oatc', &clock}};
    }
    // Undoes SetUp in reverse: the frame, then the fonts, and the base last, since the fonts were
    // made from its temp_.
    void TearDown() override
    {
        frame_.reset();
        fonts_.reset();
        CockpitArtTest::TearDown();
    }

    // Builds the panel text of a face at the test's corner, connected to 'eMnr', with its sixteen
    // areas in tag order. Only with temperature set does it name the clock's group 'oatc'; without
    // it the gauge has no temperature source and keeps the monitor's fourth readout.
    static std::string faceTags(bool temperature)
    {
        std::string tags = "<size>\n" + std::to_string(kMonitorX) + "\n" + std::to_string(kMonitorY) +
                           "\n200\n400\n<conn>\neMnr\n<glit>\ngreen.pbm\n<rlit>\nred.pbm\n<ylit>\nyellow.pbm\n";
        if (temperature) tags += "<oatM>\n<bgno>\n<grou>\noatc\n<endo>\n";
        for (int i = 0; i < 16; ++i)
            tags += rgt::area(kMonitorAreaTags[i], monitorAreaLeft(i), kMonitorAreaTop, monitorAreaLeft(i) + 10,
                kMonitorAreaTop + 10);
        return tags;
    }
    // Reads the tags, sets the router as owner and updates once, after which the gauge already
    // holds its monitor. The owner has to be there before the update, as the units are reached
    // through it. The caller owns the gauge, while router and panel belong to the fixture.
    template <class Gauge> std::unique_ptr<Gauge> make(const std::string& tags)
    {
        auto gauge = std::make_unique<Gauge>();
        cockpit_test::readGauge(*gauge, cockpit_test::gaugeText(tags));
        gauge->SetOwner(&router, &panel);
        gauge->Update();
        return gauge;
    }
    // A press in the middle of area index.
    static int press(CGauge& gauge, int index)
    {
        CEventHandler* capture = nullptr;
        // For CHT, index 12, the press lands at x 10 + 144 + 5 = 159 and y 20 + 380 + 5 = 405.
        const int taken = gauge.OnMouseDown(kMonitorX + monitorAreaLeft(index) + 5, kMonitorY + kMonitorAreaTop + 5, rgt::kLeft,
            capture);
        // A button acts on the press itself, so the gauge must not keep the mouse.
        EXPECT_EQ(capture, nullptr);
        return taken;
    }
    // The characters drawn in the monitor's amber with their top at
    // gauge-relative row y, between columns x0 and x1.
    std::string textIn(int32_t y, int32_t x0, int32_t x1) const
    {
        // Stays empty when no glyph matches, which is why a blank display reads as "/" in each
        // readout. The column range includes x0 and leaves out x1, so a glyph at 84 counts for the
        // right column only.
        std::string text;
        for (const rgt::SGlyph& g : frame_->glyphsAt(kMonitorY + y))
            if (g.x >= kMonitorX + x0 && g.x < kMonitorX + x1 && g.rgb == rgt::kNormal) text += g.character;
        return text;
    }
    // The four readouts as "value/label".
    std::vector<std::string> readouts() const
    {
        // Digits 3 rows high: labels start a row below the tallest digit.
        const int32_t below = 4;
        // The order is down the left column, then down the right: texts[0][0], [1][0], [0][1],
        // [1][1]. The outside temperature therefore appears as the last entry, index 3.
        return {textIn(15, 30, 84) + "/" + textIn(15 + below, 30, 84), textIn(43, 30, 84) + "/" + textIn(43 + below, 30, 84),
            textIn(15, 84, 320) + "/" + textIn(15 + below, 84, 320), textIn(43, 84, 320) + "/" + textIn(43 + below, 84, 320)};
    }
    // Counts over the whole frame, so a lamp drawn at a wrong place or twice is noticed too. One
    // lit lamp gives 4, the pixels of a 2 by 2 picture.
    int lampPixels(uint32_t colour) const
    {
        int n = 0;
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < 320; ++x) n += frame_->rgb(x, y) == colour;
        return n;
    }

    EngineMonitorRouter router;
    FakeEngineMonitor monitor;
    FakeTemperatureClock clock;
    cockpit_test::FakePanel panel;
    std::unique_ptr<rgt::WidthFonts> fonts_;
    std::unique_ptr<rgt::GlyphFrame> frame_;
};

// The values index kMonitorAreaTags, so both lists must keep the same order; a name moved in one
// alone would press another button.
enum : int { kPressFuel, kPressInst, kPressBlank, kPressFill, kPressPower, kPressSet, kPressMAP, kPressRPM, kPressTIT, kPressFF, kPressOT, kPressOP, kPressCHT, kPressVAC, kPressLQTY, kPressRQTY };

TEST_F(EngineMonitorGaugeTest, ButtonsToggleTheDisplayAndSelectParameters)
{
    const struct {
        const char* name;
        std::vector<int> presses;
        // 1 shows the temperature and 2 blanks the display. Each of the two buttons clears the
        // other's flag, so blank followed by power goes 0, 2, 1 and not 3; pressing the same
        // button again returns to 0.
        int32_t flags;
        std::vector<std::pair<int, int32_t>> selected;
    } cases[] = {
        {"blank", {kPressBlank}, 2, {}},
        {"blank twice restores", {kPressBlank, kPressBlank}, 0, {}},
        {"temperature", {kPressPower}, 1, {}},
        {"temperature while blank ends the blank", {kPressBlank, kPressPower}, 1, {}},
        {"blank while showing the temperature ends it", {kPressPower, kPressBlank}, 2, {}},
        {"temperature twice", {kPressPower, kPressPower}, 0, {}},
        {"fuel brings the normal display", {kPressBlank, kPressFuel}, 0, {}},
        {"inst", {kPressPower, kPressInst}, 0, {}},
        {"fill", {kPressBlank, kPressFill}, 0, {}},
        {"set", {kPressPower, kPressSet}, 0, {}},
        {"CHT selects parameter 7 and ends the blank", {kPressBlank, kPressCHT}, 0, {{7, 1}}},
        {"MAP", {kPressPower, kPressMAP}, 0, {{1, 1}}},
        {"RPM", {kPressRPM}, 0, {{2, 1}}},
        {"TIT", {kPressTIT}, 0, {{3, 1}}},
        {"FF", {kPressFF}, 0, {{4, 1}}},
        {"OT", {kPressOT}, 0, {{5, 1}}},
        {"OP", {kPressOP}, 0, {{6, 1}}},
        {"VAC", {kPressVAC}, 0, {{8, 1}}},
        {"LQTY", {kPressLQTY}, 0, {{9, 1}}},
        {"RQTY", {kPressRQTY}, 0, {{10, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitor outlives the gauge of each case, so selections of the case before would
        // otherwise be compared too. The flags need no reset because every case makes a new gauge.
        monitor.selected.clear();
        auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(true));
        ASSERT_EQ(gauge->GetMonitor(), &monitor);
        for (int index : c.presses) EXPECT_EQ(press(*gauge, index), 1);
        EXPECT_EQ(gauge->GetDisplayFlags(), c.flags);
        EXPECT_EQ(monitor.selected, c.selected);
    }
}

TEST_F(EngineMonitorGaugeTest, APressBesideTheButtonsOrWithoutAMonitorChangesNothing)
{
    auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(true));
    CEventHandler* capture = nullptr;
    // Starts from flag 2 rather than 0, so that a press which wrongly restored the normal display
    // would show.
    press(*gauge, kPressBlank);
    // Between two areas and above them.
    EXPECT_EQ(gauge->OnMouseDown(kMonitorX + 11, kMonitorY + kMonitorAreaTop + 5, rgt::kLeft, capture), 1);
    // The face takes a press that hits no button, returning 1, but its flags stay as they were.
    EXPECT_EQ(gauge->OnMouseDown(kMonitorX + 5, kMonitorY + kMonitorAreaTop - 1, rgt::kLeft, capture), 1);
    EXPECT_EQ(gauge->GetDisplayFlags(), 2);

    // The clock now answers for the monitor's group. The gauge must reject a unit of the wrong
    // type and end up with no monitor, after which even a press on a button returns 0.
    router.units = {{'eMnr', &clock}};
    gauge->RequestData();
    EXPECT_EQ(gauge->GetMonitor(), nullptr);
    EXPECT_EQ(press(*gauge, kPressBlank), 0);
    EXPECT_EQ(press(*gauge, kPressCHT), 0);
    EXPECT_EQ(gauge->GetDisplayFlags(), 2);
    EXPECT_TRUE(monitor.selected.empty());
}

TEST_F(EngineMonitorGaugeTest, ReadoutsFollowTheDisplayFlags)
{
    const std::vector<std::string> normal = {"12.5/A", "2400/B", "31/C", "7.2/D"};
    const std::vector<std::string> blank = {"/", "/", "/", "/"};
    const std::vector<std::string> outside = {"12.5/A", "2400/B", "31/C", "-3C/OAT"};
    const struct {
        const char* name;
        bool temperature;
        std::vector<int> presses;
        std::vector<std::string> shown;
    } cases[] = {
        {"normal", true, {}, normal},
        {"blank", true, {kPressBlank}, blank},
        {"blank twice restores the readouts", true, {kPressBlank, kPressBlank}, normal},
        {"temperature while blank: -3.6 C shows as -3", true, {kPressBlank, kPressPower}, outside},
        {"temperature, then back", true, {kPressPower, kPressPower}, normal},
        {"a parameter ends the temperature", true, {kPressPower, kPressOT}, normal},
        {"without 'oatM' the fourth keeps the monitor's", false, {kPressPower}, normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(c.temperature));
        EXPECT_EQ(gauge->GetTemperatureSource(), c.temperature ? &clock : nullptr);
        for (int index : c.presses) press(*gauge, index);
        frame_->clear();
        // One normal lamp and one alarm lamp are lit, on different parameters, so each colour
        // should cover exactly 4 pixels in every case, the blank one included.
        monitor.normal[CEngineMonitor::kRPM] = 1;
        monitor.alarmLit[CEngineMonitor::kCHT] = 1;
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(readouts(), c.shown);
        // The lamps warn whatever the display shows.
        EXPECT_EQ(lampPixels(kNormalLampColour), 4);
        EXPECT_EQ(lampPixels(kAlarmLampColour), 4);
    }
}

// The fraction is dropped, so -0.4 reads "0C" without a minus sign. NaN has to be caught before
// the conversion, since C++ leaves turning it into an integer undefined; it reads as 0.
TEST_F(EngineMonitorGaugeTest, TheTemperatureIsShownInWholeDegreesTowardZero)
{
    const struct {
        float celsius;
        const char* shown;
    } cases[] = {
        {-3.6f, "-3C/OAT"}, {21.9f, "21C/OAT"}, {-0.4f, "0C/OAT"}, {0.0f, "0C/OAT"},
        {std::numeric_limits<float>::quiet_NaN(), "0C/OAT"},
    };
    // One gauge serves all cases and is not updated between them, so each Draw must fetch the
    // clock's present value. The temperature flag set here lasts throughout.
    auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(true));
    press(*gauge, kPressPower);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        clock.celsius = c.celsius;
        frame_->clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(readouts()[3], c.shown);
    }
}

TEST_F(EngineMonitorGaugeTest, EachLampHasItsPlace)
{
    // The places are listed because no even step yields them: normal lamps go down by 58 from 86
    // to 202, then stand at 261 and 318, and parameter 8's alarm lamp is a row below parameter
    // 7's.
    const struct {
        int parameter;
        int32_t normalX, normalY, alarmX, alarmY;
    } cases[] = {
        {1, 15, 86, 14, 126}, {2, 118, 86, 118, 126}, {3, 15, 144, 14, 184}, {4, 118, 144, 118, 184},
        {5, 15, 202, 14, 242}, {6, 118, 202, 118, 242}, {7, 15, 261, 15, 300}, {8, 118, 261, 118, 301},
        {9, 15, 318, 14, 358}, {10, 118, 318, 118, 358},
    };
    auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        const auto source = static_cast<CEngineMonitor::ESource>(c.parameter - 1);
        for (bool alarm : {false, true}) {
            // Just one of the two lamps is lit at a time, so the count of 4 belongs to the lamp
            // under test.
            monitor.normal[source] = alarm ? 0 : 1;
            monitor.alarmLit[source] = alarm ? 1 : 0;
            frame_->clear();
            gauge->Draw(gauge->GetLayer());
            const uint32_t colour = alarm ? kAlarmLampColour : kNormalLampColour;
            const int32_t x = kMonitorX + (alarm ? c.alarmX : c.normalX);
            const int32_t y = kMonitorY + (alarm ? c.alarmY : c.normalY);
            EXPECT_EQ(frame_->rgb(x, y), colour) << (alarm ? "alarm" : "normal");
            EXPECT_EQ(frame_->rgb(x + 1, y + 1), colour);
            // Dark pixels to the left and above, with lit ones at the corner and diagonally
            // inside, fix the picture's top left corner exactly.
            EXPECT_EQ(frame_->rgb(x - 1, y), 0u);
            EXPECT_EQ(frame_->rgb(x, y - 1), 0u);
            EXPECT_EQ(lampPixels(colour), 4);
        }
        // Puts out the lamp before the next parameter, whose frame would otherwise hold two.
        monitor.normal[source] = monitor.alarmLit[source] = 0;
    }
}

TEST_F(EngineMonitorGaugeTest, NothingIsDrawnWhileTheMonitorIsOff)
{
    auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(true));
    // A lit lamp gives the face something to draw, so an empty frame can only come from the
    // circuit being off.
    monitor.normal[CEngineMonitor::kMAP] = 1;
    monitor.SetCircuitState(0);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame_->litCount(), 0);
    monitor.SetCircuitState(1);
    gauge->Draw(gauge->GetLayer());
    EXPECT_GT(frame_->litCount(), 0);
}

TEST_F(EngineMonitorGaugeTest, TheLampPicturesAreListedAndTheAreasAreNot)
{
    // Adds an area with a bitmap of its own; that name must stay out of the list although the area
    // is read with the face.
    auto gauge = make<CMalibuEngineMonitorGauge>(faceTags(false) + rgt::area("MAP_", 0, 0, 5, 5, "<bmap>\nmapbtn.pbg\n"));
    StringList files;
    gauge->CollectArtFiles(files);
    std::string all;
    StringIter walk(files);
    while (VRKStr* name = walk.next()) all += std::string(name->getText()) + ";";
    // The semicolon put after each name makes the match reach the end of the file name, extension
    // included.
    for (const char* name : {"art\\red.pbm;", "art\\green.pbm;", "art\\yellow.pbm;"})
        EXPECT_NE(all.find(name), std::string::npos) << all;
    EXPECT_EQ(all.find("mapbtn"), std::string::npos) << all;
}

// ---------------------------------------------------------------- 'mcht'

TEST_F(EngineMonitorGaugeTest, ThePointerStandsOnlyUnderCylindersOneToSix)
{
    // x is relative to the gauge and equals the cylinder's entry in 'xoff': cylinder 3 takes the
    // third, 25. The last case has a valid cylinder but the circuit off.
    const struct {
        int32_t cylinder;
        bool on;
        int32_t x;  // -1: nothing drawn
    } cases[] = {
        {0, true, -1}, {1, true, 5}, {2, true, 15}, {3, true, 25}, {4, true, 35}, {5, true, 45}, {6, true, 55},
        {7, true, -1}, {-1, true, -1}, {3, false, -1},
    };
    auto gauge = make<CMalibuCHTIndicatorGauge>(
        "<size>\n10\n20\n80\n30\n<conn>\neMnr\n<bmap>\nptr.pbm\n0\n0\n<xoff>\n5\n15\n25\n35\n45\n55\n<yoff>\n7\n");
    ASSERT_EQ(gauge->GetMonitor(), &monitor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cylinder);
        monitor.forcedCylinder = c.cylinder;
        monitor.SetCircuitState(c.on ? 1 : 0);
        frame_->clear();
        // The whole gauge: the pointer is its only picture.
        gauge->Draw(gauge->GetLayer());
        if (c.x < 0) {
            EXPECT_EQ(frame_->litCount(), 0);
            continue;
        }
        // Six lit pixels are the whole 3 by 2 pointer. With its top left and bottom right corners
        // checked as well, its place is certain: for cylinder 3 these are 35, 27 and 37, 28, the
        // row being 20 plus the 'yoff' of 7.
        EXPECT_EQ(frame_->litCount(), 6);
        EXPECT_EQ(frame_->rgb(10 + c.x, 27), rgt::rgbOf(80, 80, 80));
        EXPECT_EQ(frame_->rgb(12 + c.x, 28), rgt::rgbOf(80, 80, 80));
    }
}

// ---------------------------------------------------------------- 'mchb'

TEST_F(EngineMonitorGaugeTest, TheButtonStepsTheCylinderRound)
{
    auto gauge = make<CMalibuCHTButtonGauge>("<size>\n10\n20\n20\n20\n<conn>\neMnr\n");
    ASSERT_EQ(gauge->GetMonitor(), &monitor);
    const struct {
        int32_t from, to;
    } cases[] = {{1, 2}, {2, 3}, {5, 6}, {6, 1}};
    for (const auto& c : cases) {
        // No cylinder is forced here, so setting and reading go through the base class and the
        // step is the monitor's own. From 6 the button goes back to 1.
        monitor.SetCylinder(c.from);
        CEventHandler* capture = nullptr;
        // The right button steps as well; the point 15, 25 lies inside the gauge, which starts at
        // 10, 20 and is 20 wide and high.
        EXPECT_EQ(gauge->OnMouseDown(15, 25, rgt::kRight, capture), 1);
        EXPECT_EQ(capture, nullptr);
        EXPECT_EQ(monitor.GetCylinder(), c.to) << c.from;
    }
    router.units.clear();
    // Asking again with an empty list drops the monitor, and the press is then left untaken.
    gauge->RequestData();
    CEventHandler* capture = nullptr;
    EXPECT_EQ(gauge->OnMouseDown(15, 25, rgt::kLeft, capture), 0);
}

} // namespace
