// The KT 76 transponder face ('kt76') over the real KT 76 radio: the held
// code digit's repeat, digit keys entered on release, the mode knob's skip
// over the unused positions, and the focus that ends by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/transponder.h"
#include "cockpit/king/king_transponder_gauges.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// 'caNN' is hit at the panel point (15 + 20 (NN - 1), 25).
std::string kt76Tags(const char* radio)
{
    // The radio part is a whole tag block or nothing, so a test can leave 'radi' out without
    // touching the sixteen areas.
    std::string tags = std::string("<size>\n10\n20\n340\n40\n") + radio;
    for (int n = 1; n <= 16; ++n) {
        const std::string tag = (n < 10 ? "ca0" : "ca") + std::to_string(n);
        // Area corners are relative to the face at (10, 20), while clicks are in panel points:
        // area 7 is written as 122..132 and lies at 132..142 on the panel, where areaX(7) = 135
        // hits it. Neighbouring areas are 10 apart, so a point in one can't fall in the next.
        tags += area(tag.c_str(), 2 + 20 * (n - 1), 2, 12 + 20 * (n - 1), 10);
    }
    return tags;
}

int32_t areaX(int n) { return 15 + 20 * (n - 1); }
constexpr int32_t kAreaY = 25;

// Holds an aircraft whose one radio is KT 76 unit 1. Areas 1 to 4 are the code digits, 5 to 15 the
// buttons and 16 the mode knob. The radio outlives the cases of a test, so each case sets the
// state it depends on.
class KT76FaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("kt76"), avionics_test::radioEntry("rdio", "kt76", 1));
    }
    CBKXPDRKT76Radio* radio() { return unit<CBKXPDRKT76Radio>(1); }

    // Returns the gauge's own answer and drops the capture, so a test has to send the polls and
    // the release to the gauge itself.
    static int press(CGauge& gauge, int n, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        return gauge.OnMouseDown(areaX(n), kAreaY, buttons, capture);
    }
    // Sends one held poll between press and release, because the code digits step on polls while
    // the keys enter on release. It returns void because ASSERT_EQ can only leave a void function;
    // a refused press ends this helper, not the test that called it.
    static void click(CGauge& gauge, int n, int32_t buttons)
    {
        ASSERT_EQ(press(gauge, n, buttons), 1) << n;
        gauge.MouseHeld(areaX(n), kAreaY, buttons);
        gauge.MouseReleased(areaX(n), kAreaY, buttons);
    }
};

TEST_F(KT76FaceTest, FindsOnlyItsKindOfRadio)
{
    // The aircraft carries only 'kt76' number 1, so the last two cases each get one half of the
    // 'radi' pair wrong: both the kind and the number have to match.
    const struct {
        const char* name;
        const char* radi;
        bool found;
    } cases[] = {
        {"kind and number", "<radi>\nkt76\n1\n", true},
        {"no 'radi'", "", false},
        {"another kind", "<radi>\nxpdr\n1\n", false},
        {"another unit number", "<radi>\nkt76\n2\n", false},
    };
    for (const auto& c : cases) {
        auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags(c.radi));
        EXPECT_EQ(gauge->GetTransponder() != nullptr, c.found) << c.name;
    }
}

TEST_F(KT76FaceTest, AHeldCodeDigitStepsAtOnceAndThenEveryFifthOfASecondAndAThird)
{
    auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags("<radi>\nkt76\n1\n"));
    ASSERT_NE(gauge->GetTransponder(), nullptr);
    radio()->SetCode(0);
    // Right steps a digit up and left steps it down. On digit 1 the code runs 0, 1000, 2000, 3000;
    // on digit 4 it runs 0, 7, 6, 5, where the wrap borrows nothing from the digit beside it.
    const struct {
        int32_t buttons;
        int digit;
        int32_t after13;  // the code after 13 polls: three steps
    } cases[] = {
        {kRight, 1, 3000},
        {kLeft, 4, 5},  // down from 0 wraps to 7, then 6, 5
    };
    for (const auto& c : cases) {
        radio()->SetCode(0);
        ASSERT_EQ(press(*gauge, c.digit, c.buttons), 1);
        std::vector<int> steps;
        // Read after the press, so a step made by the press itself would be missing from the list
        // of polls but would still show in the final code. Three listed steps and a final code
        // three steps on prove that the press alone changes nothing.
        int32_t last = radio()->GetCode();
        for (int poll = 1; poll <= 13; ++poll) {
            gauge->MouseHeld(areaX(c.digit), kAreaY, c.buttons);
            // Keeps the number of the poll that changed the code, so the list shows the rhythm:
            // one step on the first poll, then one every six polls.
            if (radio()->GetCode() != last) steps.push_back(poll);
            last = radio()->GetCode();
        }
        gauge->MouseReleased(areaX(c.digit), kAreaY, c.buttons);
        EXPECT_EQ(steps, (std::vector<int>{1, 7, 13})) << c.digit;
        EXPECT_EQ(radio()->GetCode(), c.after13) << c.digit;
    }
}

TEST_F(KT76FaceTest, DigitKeysReleasedInStandbyEnterTheCode)
{
    auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags("<radi>\nkt76\n1\n"));
    // Starts from a code that shares no leading digit with 1200, so a partial or ignored entry
    // can't pass for the right one.
    radio()->SetCode(7000);
    // The knob position and the mode are set separately; the lamp check makes sure the radio
    // really stands in standby before a key is pressed.
    radio()->SetModeSwitch(3);
    radio()->SetMode(3);
    ASSERT_TRUE(radio()->IsStandbyLamp());
    // Keys 1, 2, 0, 0 are areas 7, 8, 6 and 6.
    for (int n : {7, 8, 6, 6}) {
        click(*gauge, n, kLeft);
        radio()->Update(0.25);
    }
    // Runs another 4.5 seconds in quarter-second steps, so the code is compared once the entry has
    // settled.
    for (int i = 0; i < 18; ++i) radio()->Update(0.25);
    EXPECT_EQ(radio()->GetCode(), 1200);
    // A release outside the pressed key enters nothing.
    ASSERT_EQ(press(*gauge, 13, kLeft), 1);
    // Pressed at x = 255 in area 13 but released at x = 235 in area 12. The six seconds that
    // follow give a wrongly entered digit time to reach the code.
    gauge->MouseReleased(areaX(12), kAreaY, kLeft);
    for (int i = 0; i < 24; ++i) radio()->Update(0.25);
    EXPECT_EQ(radio()->GetCode(), 1200);
}

TEST_F(KT76FaceTest, TheModeKnobSkipsTheUnusedPositionsBothWays)
{
    auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags("<radi>\nkt76\n1\n"));
    // Right turns up and left turns down. Positions 1 and 2 are passed over, so 0 goes straight to
    // 3 and 3 straight back to 0; at either end, 0 or 6, the knob stays put and doesn't wrap.
    const struct {
        int32_t from;
        int32_t buttons;
        int32_t to;
    } cases[] = {
        {0, kRight, 3}, {3, kLeft, 0}, {3, kRight, 4}, {6, kRight, 6}, {0, kLeft, 0},
    };
    for (const auto& c : cases) {
        radio()->SetModeSwitch(c.from);
        click(*gauge, 16, c.buttons);
        EXPECT_EQ(radio()->GetModeSwitch(), c.to) << c.from << " " << c.buttons;
    }
}

TEST_F(KT76FaceTest, TheFocusEndsAtTheEightiethFrame)
{
    auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags("<radi>\nkt76\n1\n"));
    gauge->TakeFocus();
    ASSERT_EQ(gauge->GetHighlight(0), 2);
    // Makes 79 draws, with the selection still at 2 after them; the next draw is the eightieth and
    // clears it. The countdown runs on calls to DrawNeedles, not on time, so an extra draw in this
    // test would shift the result.
    for (int frame = 1; frame < 80; ++frame) gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(0), 2);
    gauge->DrawNeedles();
    EXPECT_EQ(gauge->GetHighlight(0), 0);
    EXPECT_EQ(gauge->GetFocusCountdown(), 0);
}

TEST_F(KT76FaceTest, TheSelectionMovesOverTheFourDigitsOnlyWithTheRadioOn)
{
    auto gauge = face<CBKXPDRKT76Gauge>(kt76Tags("<radi>\nkt76\n1\n"));
    gauge->TakeFocus();
    std::vector<int> selected;
    for (int i = 0; i < 4; ++i) {
        gauge->SelectNextGroup();
        // Looks at all four digits after each move, so two digits selected at once would make the
        // list too long. Taking the focus selects digit 1, hence the first move gives 2 and the
        // fourth comes back to 1.
        for (int d = 0; d < 4; ++d)
            if (gauge->GetHighlight(d) == 2) selected.push_back(d + 1);
    }
    EXPECT_EQ(selected, (std::vector<int>{2, 3, 4, 1}));
    radio()->SetCode(0);
    // The selection is on digit 1 again, so one step adds 1000.
    gauge->IncreaseSelected();
    EXPECT_EQ(radio()->GetCode(), 1000);
    // With the radio off, neither the move nor the step may act: digit 1 stays selected and the
    // code stays 1000.
    radio()->SetCircuitState(0);
    gauge->SelectNextGroup();
    gauge->IncreaseSelected();
    EXPECT_EQ(gauge->GetHighlight(0), 2);
    radio()->SetCircuitState(1);
    EXPECT_EQ(radio()->GetCode(), 1000);
}

} // namespace

namespace {

// The first King transponder face: altitude at (20, 30), code from (80, 30),
// lamps about (150, 30), knob 160..180 x 40..50. The label font's '0' is 1
// wide with spacing 1, so the digits span 80..82, 83..85, 86..88 and
// 89..91; the digit font's rows are 3 high, so the code row is 30..33.
constexpr const char* kKT79Tags =
    "<size>\n10\n20\n200\n40\n<conn>\nxpd1\n<alt_>\n20\n30\n<iden>\n80\n30\n<mode>\n150\n30\n<knob>\n160\n40\n180\n50\n";

// Here the radio carries the unit id 'xpd1', which the face names in its 'conn' tag, unlike the KT
// 76 face, which asks for a kind and a number.
class KT79FaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("xpdr", "<unId>\nxpd1\n"), avionics_test::radioEntry("rdio", "xpdr", 1));
    }
    CTransponder* radio() { return unit<CTransponder>(1); }
};

TEST_F(KT79FaceTest, EachClickActsOnceAtItsRelease)
{
    auto gauge = face<CBasicKingTransponderGauge>(kKT79Tags);
    gauge->RequestData();
    ASSERT_EQ(gauge->GetRadio(), radio());
    EXPECT_EQ(gauge->GetDigitRight(3), 91);
    // Each case starts from code 1200 and position 3. The knob's middle is (160 + 180) / 2 = 170,
    // and that column still counts as the down side; down from 3 lands on 0. On the digits left
    // raises and right lowers, the reverse of the KT 76 face.
    const struct {
        const char* name;
        int32_t x, y, buttons;
        bool taken;
        int32_t code, mode;
        int flashed;  // the digit flashed, -1 for none
    } cases[] = {
        {"knob right of its middle: up", 171, 45, kLeft, true, 1200, 4, -1},
        {"knob on its middle: down", 170, 45, kRight, true, 1200, 0, -1},
        {"right on digit 2: hundreds down", 84, 30, kRight, true, 1100, 3, 1},
        {"left on digit 4's last column: units up", 91, 33, kLeft, true, 1201, 3, 3},
        {"right of digit 4", 92, 30, kLeft, false, 1200, 3, -1},
        {"below the code row", 84, 34, kLeft, false, 1200, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio()->SetCode(1200);
        radio()->SetModeSwitch(3);
        // Clears the highlights of the case before; digit 4's flash would otherwise carry over
        // into the next case, which expects none.
        gauge->ReleaseFocus();
        CEventHandler* capture = nullptr;
        const int taken = gauge->OnMouseDown(c.x, c.y, c.buttons, capture);
        EXPECT_EQ(taken != 0, c.taken);
        if (taken) {
            // Polls while held change nothing.
            EXPECT_EQ(gauge->MouseHeld(c.x, c.y, c.buttons), 1);
            // A repeat like that of the KT 76 face would show here as a second step, such as 1000
            // instead of 1100.
            EXPECT_EQ(gauge->MouseHeld(c.x, c.y, c.buttons), 1);
            gauge->MouseReleased(c.x, c.y, c.buttons);
        }
        EXPECT_EQ(radio()->GetCode(), c.code);
        EXPECT_EQ(radio()->GetModeSwitch(), c.mode);
        // A click leaves a flash, value 1, on the digit it stepped; a selection by focus would
        // read 2.
        for (int d = 0; d < 4; ++d) EXPECT_EQ(gauge->GetHighlight(d), d == c.flashed ? 1 : 0) << d;
    }
    // With the radio off nothing is taken.
    radio()->SetCircuitState(0);
    CEventHandler* capture = nullptr;
    EXPECT_EQ(gauge->OnMouseDown(84, 30, kLeft, capture), 0);
    radio()->SetCircuitState(1);
}

TEST_F(KT79FaceTest, AFaceOfAnotherConnectionHasNoRadio)
{
    auto gauge = face<CBasicKingTransponderGauge>(
        "<size>\n10\n20\n200\n40\n<conn>\nxpd2\n<iden>\n80\n30\n<knob>\n160\n40\n180\n50\n");
    // No unit answers to 'xpd2', so the radio stays null after the request, and a press where
    // digit 2 would be has to be refused without one.
    gauge->RequestData();
    EXPECT_EQ(gauge->GetRadio(), nullptr);
    CEventHandler* capture = nullptr;
    EXPECT_EQ(gauge->OnMouseDown(84, 30, kLeft, capture), 0);
}

} // namespace

namespace {

// A KT 76 face at (10, 20) whose areas 5 to 15 share a two-frame button
// art and whose knob has the given art; frame k of an art is drawn as the
// grey 10 + k at the area's corner (12 + 20 (n - 1), 22).
std::string kt76DrawnTags(const char* knobArt)
{
    std::string tags = "<size>\n10\n20\n340\n40\n<radi>\nkt76\n1\n";
    for (int n = 1; n <= 16; ++n) {
        const std::string tag = (n < 10 ? "ca0" : "ca") + std::to_string(n);
        // The code digits, areas 1 to 4, get no art; only area 16 gets the art the caller names.
        const std::string art = n < 5 ? "" : n < 16 ? "<bmap>\nkt76btn.pbg\n" : std::string("<bmap>\n") + knobArt + "\n";
        tags += area(tag.c_str(), 2 + 20 * (n - 1), 2, 12 + 20 * (n - 1), 10, art);
    }
    return tags;
}

uint32_t kt76Grey(int frame)
{
    // Frame 1 gives 11 in each channel, 0x0B0B0B, so one pixel is enough to tell which frame was
    // drawn.
    const auto grey = static_cast<uint32_t>(10 + frame);
    return grey << 16 | grey << 8 | grey;
}

TEST_F(KT76FaceTest, OffTheButtonsAreDarkTheKnobShowsItsPositionAndNothingIsWritten)
{
    writeSet("kt76btn.pbg", 2, 3, 3);
    // Seven frames cover the positions 0 to 6 one for one. The four-frame set below is too short
    // for position 6, which then shows its last frame, 3.
    writeSet("kt76knob.pbg", 7, 3, 3);
    writeSet("kt76knob4.pbg", 4, 3, 3);
    // The buttons light and the code is written only with power on and the knob away from 0. The
    // knob art follows its position even without power.
    const struct {
        const char* name;
        const char* knobArt;
        int32_t position;
        bool power;
        int buttonFrame, knobFrame;
        bool written;
    } cases[] = {
        {"ALT", "kt76knob.pbg", 6, true, 1, 6, true},
        {"SBY", "kt76knob.pbg", 3, true, 1, 3, true},
        {"knob at OFF", "kt76knob.pbg", 0, true, 0, 0, false},
        {"no power", "kt76knob.pbg", 3, false, 0, 3, false},
        {"ALT on a four-frame knob: its last frame", "kt76knob4.pbg", 6, true, 1, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphFrame frame(400, 60);
        auto gauge = face<CBKXPDRKT76Gauge>(kt76DrawnTags(c.knobArt));
        radio()->SetCircuitState(c.power ? 1 : 0);
        radio()->SetModeSwitch(c.position);
        radio()->SetMode(c.position);
        radio()->SetCode(1200);
        gauge->DrawNeedles();
        // Reads the top left pixel of each button's art, from x = 92 for area 5 to x = 292 for
        // area 15.
        for (int n = 5; n <= 15; ++n) EXPECT_EQ(frame.rgb(12 + 20 * (n - 1), 22), kt76Grey(c.buttonFrame)) << n;
        EXPECT_EQ(frame.rgb(12 + 20 * 15, 22), kt76Grey(c.knobFrame));
        // The code from (125, 28); the lamps and the altitude below the
        // areas' row.
        EXPECT_EQ(frame.textAt(28).find("1200") != std::string::npos, c.written) << frame.textAt(28);
        if (!c.written) {
            // Starts at row 26 because the art fills rows 22 to 24; below it not one pixel of the
            // text colour may appear, be it code, lamp or altitude.
            EXPECT_FALSE(frame.hasColour(0, 26, 399, 59, kNormal));
        }
        // Presses on the code digits are taken either way.
        CEventHandler* capture = nullptr;
        // Unlike the other transponder face, this one takes a press on a digit even when the radio
        // is off.
        EXPECT_EQ(gauge->OnMouseDown(areaX(2), kAreaY, kRight, capture), 1);
        gauge->MouseReleased(areaX(2), kAreaY, kRight);
        // The next case uses the same radio, so its power is put back here.
        radio()->SetCircuitState(1);
    }
}

TEST_F(KT79FaceTest, TheCodeAltitudeAndLampsAreDrawnAtTheirTags)
{
    auto gauge = face<CBasicKingTransponderGauge>(kKT79Tags);
    gauge->RequestData();
    ASSERT_EQ(gauge->GetRadio(), radio());
    // The lamps: "ALT" at (150, 29), "ON" at (166, 29), "SBY" at (166, 35),
    // "FL" at (10, 35) (in the label font, 2 rows high).
    const struct {
        const char* name;
        int32_t mode;
        const char* row29;
        const char* row35;
        bool code;
        int32_t left29, left35;  // the lamps' first columns, -1 for none
    } cases[] = {
        {"SBY", CTransponder::kModeStandby, "", "SBY", true, -1, 166},
        {"ON", CTransponder::kModeOn, "ON", "", true, 166, -1},
        {"ALT", CTransponder::kModeAltitude, "ALT", "FL", true, 150, 10},
        {"OFF", CTransponder::kModeOff, "", "", false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphFrame frame(400, 60);
        radio()->SetModeSwitch(c.mode);
        radio()->SetMode(c.mode);
        radio()->SetCode(1200);
        // Lets thirty seconds pass so the reply lamp is out; the check after it stops the test if
        // it still burns, as the lamps are compared exactly.
        radio()->Update(30.0);
        ASSERT_FALSE(radio()->IsReplyLamp());
        gauge->MouseOver(84, 31);  // digit 2 flashes
        gauge->DrawNeedles();
        // Gathers the small glyphs of a row into one text and gives back the first one's column.
        // With no lamp on the row it returns an empty text and -1, matching the table's entries
        // for none.
        auto lamps = [&](int32_t row, int32_t& left) {
            std::string text;
            left = -1;
            for (const SGlyph& g : frame.glyphsAt(row)) {
                if (g.height != kTinyHeight) continue;
                EXPECT_EQ(g.rgb, rgbOf(215, 90, 0)) << g;
                if (text.empty()) left = g.x;
                text += g.character;
            }
            return text;
        };
        int32_t left = 0;
        EXPECT_EQ(lamps(29, left), c.row29);
        EXPECT_EQ(left, c.left29);
        EXPECT_EQ(lamps(35, left), c.row35);
        EXPECT_EQ(left, c.left35);
        std::vector<SGlyph> code;
        // Row 30 also holds the altitude, which starts at x = 20, so the code is picked out by its
        // columns and by the height of the digit font.
        for (const SGlyph& g : frame.glyphsAt(30))
            if (g.x >= 80 && g.x < 100 && g.height == kDigitHeight) code.push_back(g);
        if (!c.code) {
            EXPECT_TRUE(code.empty());
            continue;
        }
        // Only the '2' has the bright colour, from the hover at (84, 31); the other digits keep
        // the normal one.
        const std::vector<SGlyph> expected = {{80, '1', kDigitHeight, rgbOf(215, 90, 0)},
            {83, '2', kDigitHeight, rgbOf(230, 110, 0)}, {87, '0', kDigitHeight, rgbOf(215, 90, 0)},
            {89, '0', kDigitHeight, rgbOf(215, 90, 0)}};
        EXPECT_EQ(code, expected);
    }
}

} // namespace
