// The Collins radio heads: the tuning unit's face (pages, line keys, held
// digit groups, highlights scaled by the unit's brightness, the transponder,
// DME and side keys) and the HF radio's head (its digits, their layout from
// the font, the held knobs and the mode keys), with the real radios of an
// aircraft.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "avionics/collins/collins_rtu.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/dme_panel.h"
#include "avionics/radio/nav_radio.h"
#include "avionics/radio/transponder.h"
#include "cockpit/collins/collins_radio_heads.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// The face at (10, 20): five lines 12 rows apart from row 2, each from x 5
// to 250, with its key at 260-290; the digit groups in the lines; the
// other keys in row 62.
constexpr int32_t kGaugeX = 10, kGaugeY = 20;
constexpr int32_t kLineRight = 250;
int32_t headLineTop(int line) { return 2 + (line - 1) * 12; }

// An entry through which a head finds a partner: the group names the unit and the HARDWARE value
// the kind of hardware. A group that no subsystem answers to leaves the head without that partner.
std::string headRequest(const char* tag, const char* unit, const char* hardware)
{
    return std::string("<") + tag + ">\n<bgno>\n<grou>\n" + unit + "\n<user>\nHARDWARE," + hardware + "\n<endo>\n";
}

// Builds the face's whole text. Without `withUnit` the 'rtu_' request is left out, so the areas
// exist but the face has no tuning unit. `more` comes last and carries a side or pictures.
std::string rtuTags(bool withUnit, const std::string& more = "")
{
    std::string tags = "<size>\n10\n20\n300\n80\n";
    for (int k = 1; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        tags += area(("lin" + n).c_str(), 5, headLineTop(k), kLineRight, headLineTop(k) + 8);
        tags += area(("btn" + n).c_str(), 260, headLineTop(k), 290, headLineTop(k) + 8);
    }
    tags += area("cmaw", 5, 2, 20, 10) + area("cmaf", 21, 2, 45, 10) + area("cmsw", 5, 14, 20, 22) +
        area("cmsf", 21, 14, 45, 22) + area("nvaw", 5, 26, 20, 34) + area("nvaf", 21, 26, 45, 34);
    for (int i = 1; i <= 5; ++i)
        tags += area(("adf" + std::to_string(i)).c_str(), 5 + 8 * (i - 1), 38, 12 + 8 * (i - 1), 46);
    for (int i = 1; i <= 4; ++i)
        tags += area(("xpd" + std::to_string(i)).c_str(), 5 + 8 * (i - 1), 50, 12 + 8 * (i - 1), 58);
    tags += area("atci", 5, 62, 20, 70) + area("atcs", 25, 62, 40, 70) + area("dmeh", 45, 62, 60, 70) +
        area("1/2_", 65, 62, 80, 70);
    tags += headRequest("dme1", "DME1", "OTHER") + headRequest("dme2", "DME2", "OTHER");
    if (withUnit) tags += headRequest("rtu_", "RTU1", "OTHER");
    return tags + more;
}

struct SHeadPoint {
    int32_t x, y;
};
// The centre of a rectangle of the face, in panel coordinates.
SHeadPoint headCentre(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Areas are relative to the gauge but mouse points are not, so the gauge's corner is added:
    // 'cmaw', 5 to 20 by 2 to 10, has its centre at (22, 26).
    return {kGaugeX + (left + right) / 2, kGaugeY + (top + bottom) / 2};
}

// Puts real radios into an aircraft and presses the head's keys, so tests see the effect in the
// radios and the tuning unit. Page and line belong to the unit and outlive a face: a second face
// in the same test starts where the first one left off.
class CollinsHeadsTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        const auto radio = [](const char* type, int unit) {
            return radioSubsystem(type, "<uNum>\n" + std::to_string(unit) + "\n");
        };
        // The order of the subsystems fixes the numbers used by the accessors below: the tuning
        // unit is 1, then come two each of comm, nav, transponder and ADF at 2 to 9, the DME
        // panels at 10 and 11 and the HF radio at 12. Inserting one shifts all that follow.
        std::string systems = radioSubsystem("crtu", "<unId>\nRTU1\n");
        std::string entries;
        for (const char* type : {"comm", "navi", "xpdr", "adfr"}) {
            for (int unit = 1; unit <= 2; ++unit) {
                systems += radio(type, unit);
                entries += avionics_test::radioEntry("rdio", type, unit);
            }
        }
        systems += radioSubsystem("dmep", "<unId>\nDME1\n<uNum>\n1\n<hold>\n") +
            radioSubsystem("dmep", "<unId>\nDME2\n<uNum>\n2\n<hold>\n") +
            radioSubsystem("hifr", "<unId>\nHF01\n");
        makeAircraft(systems, entries);
        ASSERT_NE(rtu(), nullptr);
        ASSERT_NE(hf(), nullptr);
        // Both transponders start in the same known mode, so a test that switches one can tell it
        // from the other.
        for (int k = 1; k <= 2; ++k) xpdr(k)->SetMode(CTransponder::kModeOn);
    }
    // The accessors turn a set number, 1 or 2, into a place in the aircraft: xpdr(2) is unit 7 and
    // dme(1) is unit 10.
    CCollinsRTU* rtu() { return unit<CCollinsRTU>(1); }
    CCommRadio* comm(int k) { return unit<CCommRadio>(1 + k); }
    CNavRadio* nav(int k) { return unit<CNavRadio>(3 + k); }
    CTransponder* xpdr(int k) { return unit<CTransponder>(5 + k); }
    CAutoDirectionFinder* adf(int k) { return unit<CAutoDirectionFinder>(7 + k); }
    CDMEPanel* dme(int k) { return unit<CDMEPanel>(9 + k); }
    CHFCommRadio* hf() { return unit<CHFCommRadio>(12); }

    // RequestData comes after the face has read its text, because the requests it sends are the
    // ones read there.
    std::unique_ptr<CCollinsRTUGauge> rtuFace(bool withUnit = true, const std::string& more = "")
    {
        auto gauge = face<CCollinsRTUGauge>(rtuTags(withUnit, more));
        gauge->RequestData();
        return gauge;
    }
    // The centre of a main area of the face.
    static SHeadPoint at(const CCollinsRTUGauge& gauge, STag id)
    {
        const CClickArea* a = gauge.GetArea(id);
        EXPECT_NE(a, nullptr) << id.getCode();
        // A missing area is already reported as a failure; the point far off the face lets the
        // test go on without following a null pointer.
        return a ? headCentre(a->Left(), a->Top(), a->Right(), a->Bottom()) : SHeadPoint{-1000, -1000};
    }
    static int press(CGauge& gauge, SHeadPoint p, int32_t buttons = radio_gauge_test::kLeft)
    {
        CEventHandler* capture = nullptr;
        const int answer = gauge.OnMouseDown(p.x, p.y, buttons, capture);
        // Checked on every press: an answer of 1 comes with the gauge as capture, an answer of 0
        // leaves the capture null.
        EXPECT_EQ(capture, answer ? &gauge : nullptr);
        return answer;
    }
};

// ---------------------------------------------------------------- tuning unit

TEST_F(CollinsHeadsTest, TheFaceFindsItsUnitRadiosAndSide)
{
    const struct {
        const char* side;
        int own;
    } cases[] = {{"", 1}, {"<side>\n2\n", 2}};
    // Without a side the face works for set 1. The other set is 3 - own, so '1/2_' turns 1 into 2
    // and 2 into 1, for the comm and the DME alike.
    for (const auto& c : cases) {
        auto gauge = rtuFace(true, c.side);
        EXPECT_EQ(gauge->GetUnit(), rtu());
        EXPECT_EQ(gauge->GetOwnComm(), comm(c.own)) << c.own;
        EXPECT_EQ(gauge->GetOwnNav(), nav(c.own)) << c.own;
        EXPECT_EQ(gauge->GetOwnTransponder(), xpdr(c.own)) << c.own;
        EXPECT_EQ(gauge->GetOwnADF(), adf(c.own)) << c.own;
        EXPECT_EQ(gauge->GetOwnDME(), dme(c.own)) << c.own;
        // '1/2_' swaps the whole set.
        press(*gauge, at(*gauge, '1/2_'));
        EXPECT_EQ(gauge->GetOwnComm(), comm(3 - c.own));
        EXPECT_EQ(gauge->GetOwnDME(), dme(3 - c.own));
    }
}

TEST_F(CollinsHeadsTest, KeyOneSelectsTheLineThenOpensTheCommPageAndReturns)
{
    // The glyph frame comes before the drawing, since the glyphs are read back from it.
    GlyphFrame frame(400, 120);
    auto gauge = rtuFace();
    comm(1)->SetCommFrequency(118.0, 0);
    const SHeadPoint key1 = at(*gauge, 'btn1');
    // The first press only selects the line and leaves the main page up; the second, on a line
    // already selected, opens the comm page. Neither captures.
    EXPECT_EQ(press(*gauge, key1), 0);
    EXPECT_EQ(rtu()->GetLine(), 1);
    EXPECT_EQ(rtu()->GetMode(), 0);
    gauge->Draw(gauge->GetLayer());
    const std::vector<SGlyph> row = frame.glyphsAt(kGaugeY + headLineTop(1));
    ASSERT_FALSE(row.empty());
    // The frequency from the line's left edge, the star (a 40-wide glyph
    // here) at the line's centre, "COM1" ending at its right edge.
    EXPECT_EQ(row.front().x, kGaugeX + 5);
    std::string text;
    int32_t starX = -1;
    for (const SGlyph& g : row) {
        text += g.character;
        // The frame reports the star as '?', so the expected text has a '?' between the frequency
        // and the label.
        if (g.character == '?') starX = g.x;
    }
    EXPECT_EQ(text, "118.00?COM1");
    EXPECT_EQ(starX, kGaugeX + (5 + kLineRight) / 2);
    // Both edges are inclusive: the last column of the '1' is its x plus its width less one, and
    // that has to be 10 + 250 = 260.
    EXPECT_EQ(row.back().x + glyphWidthOf('1') - 1, kGaugeX + kLineRight);

    press(*gauge, key1);
    EXPECT_EQ(rtu()->GetMode(), 1);
    // Opening a page starts its timeout at the full page time.
    EXPECT_EQ(rtu()->GetTimeout(), CCollinsRTU::kPageTime);
    // A press on the line itself is its key.
    press(*gauge, headCentre(100, headLineTop(1), 110, headLineTop(1) + 8));
    EXPECT_EQ(rtu()->GetMode(), 0);
    EXPECT_EQ(rtu()->GetLine(), 1);
}

TEST_F(CollinsHeadsTest, TheLineKeysFollowTheirTable)
{
    struct Case {
        const char* name;
        int32_t mode, line;
        int key;
        int32_t modeAfter, lineAfter;
    };
    const Case cases[] = {
        {"main 3 selects", 0, 1, 3, 0, 3},     {"main 3 again: nav", 0, 3, 3, 2, 3},
        {"main 4 again: ADF", 0, 4, 4, 3, 4},  {"nav 3 again: main", 2, 3, 3, 0, 3},
        {"nav 1 nothing", 2, 4, 1, 2, 4},      {"ADF 4 again: main", 3, 4, 4, 0, 4},
        {"comm 3 nothing", 1, 2, 3, 1, 2},     {"key 5 never selects", 0, 1, 5, 0, 1},
        {"transponder 4 selects", 4, 1, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = rtuFace();
        // The unit keeps its mode and line from the case before, so each case sets both even
        // though the face is new.
        rtu()->SetMode(c.mode);
        rtu()->SetLine(c.line);
        gauge->PressLineKey(c.key);
        EXPECT_EQ(rtu()->GetMode(), c.modeAfter);
        EXPECT_EQ(rtu()->GetLine(), c.lineAfter);
    }
    // Key 2 on a selected line 2 swaps the own comm's frequencies.
    auto gauge = rtuFace();
    // Index 0 is the active frequency and index 1 the standby, so the swap brings 121.5 to index
    // 0.
    comm(1)->SetCommFrequency(120.0, 0);
    comm(1)->SetCommFrequency(121.5, 1);
    rtu()->SetMode(0);
    rtu()->SetLine(2);
    gauge->PressLineKey(2);
    EXPECT_DOUBLE_EQ(comm(1)->GetCommFrequency(0), 121.5);
}

// A step sets the timer to 0x5000, five frames of 4096. Polls 2 to 6 use it up and poll 7 steps
// again, which makes the distance six polls and not five. Four steps in twenty polls take 118.0 to
// 118.1, that is 0.025 each.
TEST_F(CollinsHeadsTest, AHeldGroupStepsAtOnceThenEvery0x5000Units)
{
    auto gauge = rtuFace();
    comm(1)->SetCommFrequency(118.0, 0);
    const SHeadPoint p = at(*gauge, 'cmaf');
    ASSERT_EQ(press(*gauge, p, radio_gauge_test::kRight), 1);
    std::vector<int> steps;
    double last = comm(1)->GetCommFrequency(0);
    for (int poll = 1; poll <= 20; ++poll) {
        gauge->MouseHeld(p.x, p.y, radio_gauge_test::kRight);
        if (comm(1)->GetCommFrequency(0) != last) steps.push_back(poll);
        last = comm(1)->GetCommFrequency(0);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 7, 13, 19}));
    EXPECT_NEAR(last, 118.1, 1e-9);
    // The release leaves the timer running: a new press waits for its rest.
    gauge->MouseReleased(p.x, p.y, radio_gauge_test::kRight);
    // Poll 19 stepped and set the timer afresh, and poll 20 took one frame off it. The release
    // does not clear it, unlike on the HF head.
    EXPECT_EQ(gauge->GetRepeatTimer(), 0x5000 - 4096);
}

// The MHz groups wrap at the ends of the band and keep the fraction: 136.5 up gives 118.5, not
// 118.0. Transponder digits run from 0 to 7 and carry nothing to their neighbours, so 1207 up in
// the units gives 1200.
TEST_F(CollinsHeadsTest, HeldGroupsStepTheirRadiosAndWrap)
{
    struct Case {
        const char* name;
        uint32_t area;
        int32_t buttons;
        double start;
        double expected;
    };
    const Case cases[] = {
        {"comm MHz up wraps", 'cmaw', radio_gauge_test::kRight, 136.5, 118.5},
        {"comm MHz down wraps", 'cmaw', radio_gauge_test::kLeft, 118.25, 136.25},
        {"nav MHz up wraps", 'nvaw', radio_gauge_test::kRight, 117.90, 108.90},
        {"nav MHz down wraps", 'nvaw', radio_gauge_test::kLeft, 108.10, 117.10},
        {"transponder units roll 7 to 0", 'xpd4', radio_gauge_test::kRight, 1207, 1200},
        {"transponder thousands roll 0 to 7", 'xpd1', radio_gauge_test::kLeft, 207, 7207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = rtuFace();
        // The start value goes to all three radios, but only the one the case's area belongs to is
        // read back; for the other two the number has no meaning.
        comm(1)->SetCommFrequency(c.start, 0);
        nav(1)->SetNavFrequency(c.start, 0);
        xpdr(1)->SetCode(static_cast<int32_t>(c.start));
        const SHeadPoint p = at(*gauge, c.area);
        ASSERT_EQ(press(*gauge, p, c.buttons), 1);
        gauge->MouseHeld(p.x, p.y, c.buttons);
        double value = xpdr(1)->GetCode();
        if (c.area == 'cmaw') value = comm(1)->GetCommFrequency(0);
        if (c.area == 'nvaw') value = nav(1)->GetNavFrequency(0);
        EXPECT_NEAR(value, c.expected, 1e-9);
    }
    // The nav page's standby groups lie where the main page's comm standby
    // groups are, and step the standby frequency.
    auto gauge = rtuFace();
    rtu()->SetMode(2);
    nav(1)->SetNavFrequency(110.0, 1);
    const SHeadPoint standby = at(*gauge, 'cmsw');
    ASSERT_EQ(press(*gauge, standby, radio_gauge_test::kRight), 1);
    // The point was taken from the main page's 'cmsw', yet with mode 2 set the press finds the nav
    // page's 'nvsw'. The page shown decides which area a press belongs to.
    EXPECT_EQ(gauge->GetPressedArea(), gauge->GetPageArea(2, 'nvsw'));
    gauge->MouseHeld(standby.x, standby.y, radio_gauge_test::kRight);
    EXPECT_NEAR(nav(1)->GetNavFrequency(1), 111.0, 1e-9);
}

// The unit's brightness scales the colours and the result is cut to a whole number: 255 at one
// half gives 127, and 180 gives 90. Only the hovered group changes, here the three digits before
// the point.
TEST_F(CollinsHeadsTest, AHoveredGroupIsHighlightedForOneFrameInTheUnitsBrightness)
{
    const struct {
        float brightness;
        uint32_t highlight, normal;
    } cases[] = {{1.0f, rgbOf(255, 0, 0), rgbOf(180, 0, 0)}, {0.5f, rgbOf(127, 0, 0), rgbOf(90, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        GlyphFrame frame(400, 120);
        auto gauge = rtuFace();
        rtu()->SetBrightness(c.brightness);
        nav(1)->SetNavFrequency(110.5, 0);
        const SHeadPoint p = at(*gauge, 'nvaw');
        gauge->MouseOver(p.x, p.y);
        gauge->Draw(gauge->GetLayer());
        std::vector<uint32_t> colours;
        for (const SGlyph& g : frame.glyphsAt(kGaugeY + headLineTop(3))) colours.push_back(g.rgb);
        // "110.50", then "VOR1".
        ASSERT_EQ(colours.size(), 10u);
        const std::vector<uint32_t> hovered = {c.highlight, c.highlight, c.highlight, c.normal, c.normal, c.normal};
        EXPECT_EQ(std::vector<uint32_t>(colours.begin(), colours.begin() + 6), hovered);
        EXPECT_EQ(colours[6], c.normal);
        // Drawing uses up the hover mark, so the second Draw, with no MouseOver before it, shows
        // the whole line in the normal colour.
        EXPECT_EQ(gauge->GetArea('nvaw')->GetFlag(), 0);
        frame.clear();
        gauge->Draw(gauge->GetLayer());
        for (const SGlyph& g : frame.glyphsAt(kGaugeY + headLineTop(3))) EXPECT_EQ(g.rgb, c.normal);
    }
}

// The select key leaves one set on and the other in standby: with both on, the first press puts
// set 1 in standby and the second press trades the two.
TEST_F(CollinsHeadsTest, TransponderSelectAndModeSwitch)
{
    auto gauge = rtuFace();
    xpdr(1)->SetModeSwitch(CTransponder::kModeOn);
    xpdr(2)->SetModeSwitch(CTransponder::kModeOn);
    const SHeadPoint select = at(*gauge, 'atcs');
    press(*gauge, select);
    EXPECT_EQ(xpdr(1)->GetModeSwitch(), CTransponder::kModeStandby);
    EXPECT_EQ(xpdr(2)->GetModeSwitch(), CTransponder::kModeOn);
    press(*gauge, select);
    EXPECT_EQ(xpdr(1)->GetModeSwitch(), CTransponder::kModeOn);
    EXPECT_EQ(xpdr(2)->GetModeSwitch(), CTransponder::kModeStandby);

    // The transponder page, line 1 selected: key 1 switches ALT and ON and
    // turns the other set off.
    const struct {
        const char* side;
        int own, other;
    } sides[] = {{"", 1, 2}, {"<side>\n2\n", 2, 1}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.own);
        auto page = rtuFace(true, s.side);
        // Both sets start in altitude mode, so the first key press has to change both: own to on,
        // other to off. The second press brings the own set back to altitude, and the transponder
        // page stays up throughout.
        for (int k = 1; k <= 2; ++k) xpdr(k)->SetMode(CTransponder::kModeAltitude);
        rtu()->SetMode(4);
        rtu()->SetLine(1);
        page->PressLineKey(1);
        EXPECT_EQ(xpdr(s.own)->GetMode(), CTransponder::kModeOn);
        EXPECT_EQ(xpdr(s.other)->GetMode(), CTransponder::kModeOff);
        EXPECT_EQ(rtu()->GetMode(), 4);
        page->PressLineKey(1);
        EXPECT_EQ(xpdr(s.own)->GetMode(), CTransponder::kModeAltitude);
    }
}

// A second press has to return to the mode set before the hold, which differs for the two sides,
// so mixing up the sets or always returning to one source would fail.
TEST_F(CollinsHeadsTest, DMEHoldTogglesAndShowsItsPicture)
{
    std::vector<uint8_t> pixels(6 * 4, 200);
    writePicture("dmehold.pbm", pixels, 6, 4);
    const std::string picture = "<dmeH>\ndmehold.pbm\n100\n64\n";
    const struct {
        const char* side;
        int own;
        int32_t source;
    } cases[] = {{"<side>\n2\n", 2, CDMEPanel::kModeNav2}, {"", 1, CDMEPanel::kModeNav1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        GlyphFrame frame(400, 120);
        auto gauge = rtuFace(true, c.side + picture);
        ASSERT_TRUE(gauge->HasDMEHoldPicture());
        dme(c.own)->SetMode(c.source);
        press(*gauge, at(*gauge, 'dmeh'));
        EXPECT_EQ(dme(c.own)->GetMode(), CDMEPanel::kModeHold);
        gauge->Draw(gauge->GetLayer());
        // The picture is 6 by 4 with its corner at (100, 64), so the probe at (102, 66) lies
        // inside it.
        EXPECT_NE(frame.rgb(kGaugeX + 102, kGaugeY + 66), 0u);
        press(*gauge, at(*gauge, 'dmeh'));
        EXPECT_EQ(dme(c.own)->GetMode(), c.source);
    }
}

TEST_F(CollinsHeadsTest, TheReplyPictureFollowsTheOwnTransponder)
{
    std::vector<uint8_t> pixels(5 * 3, 200);
    writePicture("reply.pbm", pixels, 5, 3);
    const struct {
        const char* side;
        int own;
    } cases[] = {{"", 1}, {"<side>\n2\n", 2}};
    GlyphFrame frame(400, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        auto gauge = rtuFace(true, c.side + std::string("<repl>\nreply.pbm\n200\n70\n"));
        // The own set's lamp only: the other set's test lights its lamp.
        xpdr(c.own)->SetMode(CTransponder::kModeOff);
        // The other set's lamp is lit while the own set is off, so a face that follows the wrong
        // transponder fails at the first probe.
        xpdr(3 - c.own)->SetMode(CTransponder::kModeTest);
        // One frame serves both cases and both draws, so it is cleared each time; otherwise a
        // picture drawn earlier would still be there.
        frame.clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame.rgb(kGaugeX + 201, kGaugeY + 71), 0u);
        xpdr(c.own)->SetMode(CTransponder::kModeTest);
        ASSERT_TRUE(xpdr(c.own)->IsReplyLamp());
        frame.clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_NE(frame.rgb(kGaugeX + 201, kGaugeY + 71), 0u);
    }
}

TEST_F(CollinsHeadsTest, AModeWithoutAPageShowsOnlyTheOverlays)
{
    std::vector<uint8_t> pixels(6 * 4, 200);
    writePicture("dmehold.pbm", pixels, 6, 4);
    GlyphFrame frame(400, 120);
    auto gauge = rtuFace(true, "<dmeH>\ndmehold.pbm\n100\n64\n");
    dme(1)->SetMode(CDMEPanel::kModeHold);
    EventMessage message;
    message.SetInt(7);
    message.SetUser(EventMessage::HARDWARE, 7);
    message.SetUser(EventMessage::DATATAG, 'mode');
    // The message tagged 'mode' puts the unit into mode 7, for which the face has no page.
    ASSERT_EQ(rtu()->ReceiveMessage('setd', 'RTU1', &message), 1);
    gauge->Draw(gauge->GetLayer());
    // Exactly the 24 pixels of the hold picture are lit, so no glyph of a page was drawn with it.
    EXPECT_EQ(frame.litCount(), 6 * 4);
    // Its keys act on no page and press no group.
    EXPECT_EQ(press(*gauge, at(*gauge, 'cmaw')), 0);
}

TEST_F(CollinsHeadsTest, WithoutAUnitTheFaceDrawsNoTextAndTakesNoPress)
{
    GlyphFrame frame(400, 120);
    auto gauge = rtuFace(false);
    ASSERT_EQ(gauge->GetUnit(), nullptr);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
    // The areas are still found without a unit; only the presses are refused. Even '1/2_', which
    // works on the face's own side, leaves it at 1, and the aircraft's unit stays untouched
    // because the face never linked to it.
    for (uint32_t id : {'btn1', 'cmaw', 'atcs', '1/2_'}) EXPECT_EQ(press(*gauge, at(*gauge, id)), 0);
    EXPECT_EQ(gauge->GetSide(), 1);
    EXPECT_EQ(rtu()->GetLine(), 0);
}

TEST_F(CollinsHeadsTest, ThePagesShowTheirLabels)
{
    struct Case {
        int32_t mode;
        int line;
        std::string text;
    };
    const Case cases[] = {
        {1, 2, "121.50PRE"},  // the two trailing blanks draw nothing
        {1, 3, "SQ"},
        {1, 4, "TST"},
        {2, 2, "111.00"},
        {2, 3, "110.50RTN"},
        {3, 2, "?ADF"},  // the star (40 wide here) marks the needle mode
        {3, 3, "ANT"},
        {4, 5, "4521RTN"},
    };
    comm(1)->SetCommFrequency(121.5, 1);
    nav(1)->SetNavFrequency(110.5, 0);
    nav(1)->SetNavFrequency(111.0, 1);
    xpdr(1)->SetCode(4521);
    // The star before "ADF" depends on this lamp, so its absence would otherwise look like a fault
    // of the page.
    ASSERT_TRUE(adf(1)->IsADFLamp());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GlyphFrame frame(400, 120);
        auto gauge = rtuFace();
        rtu()->SetMode(c.mode);
        gauge->Draw(gauge->GetLayer());
        std::string text;
        for (const SGlyph& g : frame.glyphsAt(kGaugeY + headLineTop(c.line))) {
            text += g.character;
            EXPECT_EQ(g.rgb, rgbOf(180, 0, 0));
        }
        EXPECT_EQ(text, c.text);
    }
}

// ---------------------------------------------------------------- HF head

std::string hfTags(const std::string& more = "")
{
    // On the shared row 12 'mhz_' ends at 100 and 'khz_' starts at 110, which lets a test split
    // the digits by position. `more` comes last, and an area in it with a tag used before takes
    // the place of the earlier one; tests move 'dash' and 'khz_' this way.
    return "<size>\n10\n20\n300\n60\n" + headRequest("mesg", "HF01", "RADIO") + area("chan", 0, 2, 100, 8) +
        area("mhz_", 0, 12, 100, 18) + area("khz_", 110, 12, 250, 18) + area("tx__", 260, 2, 270, 8) +
        area("dash", 280, 2, 290, 8) + area("volu", 0, 30, 20, 40) + area("lsb_", 30, 30, 40, 40) +
        area("usb_", 45, 30, 55, 40) + area("am__", 60, 30, 70, 40) + area("tel_", 75, 30, 85, 40) +
        area("tune", 90, 30, 110, 40) + area("stor", 120, 30, 130, 40) + more;
}

// Uses the same aircraft as the tuning unit's tests, where the HF radio is unit 12, but puts an HF
// head in front of it.
class CollinsHFTest : public CollinsHeadsTest {
protected:
    std::unique_ptr<CCollinsHFRadioGauge> head(const std::string& more = "")
    {
        auto gauge = face<CCollinsHFRadioGauge>(hfTags(more));
        EXPECT_EQ(gauge->GetRadio(), hf());
        return gauge;
    }
    SHeadPoint centre(const CClickArea& a) const { return headCentre(a.Left(), a.Top(), a.Right(), a.Bottom()); }
};

TEST_F(CollinsHFTest, TheChannelAndItsFrequencyAsDigits)
{
    const struct {
        double kilohertz;
        std::string mhz, khz;
    } cases[] = {{8291.1, "08", "291.1"}, {950.0, "", "950.0"}, {29999.9, "29", "999.9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kilohertz);
        GlyphFrame frame(400, 80);
        hf()->SetFrequency(c.kilohertz);
        auto gauge = head();
        gauge->Draw(gauge->GetLayer());
        std::string mhz, khz;
        // The limit of 105 lies in the gap between the two areas, so each glyph goes to the text
        // of the area it was drawn in.
        for (const SGlyph& g : frame.glyphsAt(kGaugeY + 12)) (g.x < kGaugeX + 105 ? mhz : khz) += g.character;
        EXPECT_EQ(mhz, c.mhz);
        EXPECT_EQ(khz, c.khz);
        const std::vector<SGlyph> channel = frame.glyphsAt(kGaugeY + 2);
        EXPECT_EQ(frame.textAt(kGaugeY + 2), "01");
        ASSERT_FALSE(channel.empty());
        EXPECT_EQ(channel.back().x + glyphWidthOf('1') - 1, kGaugeX + 100);
    }
}

// 0x4000 units are four frames of 4096. The step on poll 1 sets the timer, polls 2 to 5 use it up
// and poll 6 steps again, so the values are read at 1, 6 and 11.
TEST_F(CollinsHFTest, HeldKnobsAndDigitsStepAtOnceThenEvery0x4000Units)
{
    struct Case {
        const char* name;
        size_t area;   // 0 'chan', 1 'mhz_', 5 'volu'
        int digit;     // the digit under the pointer, -1 the area's centre
        int32_t buttons;
        std::vector<double> values;  // after polls 1, 6 and 11
    };
    // After 9291.1 the MHz units go on to 2, not 0 or 1, so the roll skips values below the band.
    // Volume falls by 0.05 and its last step, from 0.02, ends at 0 instead of going negative.
    // Channel 1 goes down to 19.
    const Case cases[] = {
        {"MHz units up roll within the band", 1, 1, radio_gauge_test::kRight, {9291.1, 2291.1, 3291.1}},
        {"volume down stops at 0", 5, -1, radio_gauge_test::kLeft, {0.07, 0.02, 0.0}},
        {"channel down wraps", 0, -1, radio_gauge_test::kLeft, {19, 18, 17}},
    };
    const uint32_t ids[] = {'chan', 'mhz_', 'khz_', 'tx__', 'dash', 'volu'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hf()->SetFrequency(8291.1);
        hf()->SetVolume(0.12f);
        auto gauge = head();
        // The single digits are areas the gauge works out itself, so they come from GetDigit; the
        // others are looked up by tag, with `area` as index into `ids`.
        const SHeadPoint p = c.digit >= 0 ? centre(gauge->GetDigit(c.digit)) : centre(*gauge->GetArea(ids[c.area]));
        ASSERT_EQ(press(*gauge, p, c.buttons), 1);
        auto value = [&]() -> double {
            if (c.area == 5) return hf()->GetVolume();
            int32_t channel = 0;
            double first = 0.0, second = 0.0;
            hf()->GetChannel(channel, first, second);
            return c.area == 0 ? channel : first;
        };
        std::vector<double> seen;
        for (int poll = 1; poll <= 11; ++poll) {
            gauge->MouseHeld(p.x, p.y, c.buttons);
            if (poll == 1 || poll == 6 || poll == 11) seen.push_back(value());
            // Poll 5 is the last one before the next step is due, so a repeat that comes one frame
            // early is caught here.
            if (poll == 5) {
                EXPECT_NEAR(value(), seen[0], 1e-6);
            }
        }
        ASSERT_EQ(seen.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(seen[i], c.values[i], 1e-6) << i;
        gauge->MouseReleased(p.x, p.y, c.buttons);
        EXPECT_EQ(gauge->GetRepeatTimer(), 0);
    }
}

TEST_F(CollinsHFTest, ModeKeysAndTheTuneKnobStopAtTheEnds)
{
    auto gauge = head();
    const struct {
        uint32_t area;
        int32_t buttons;
        int32_t before, after;
    } cases[] = {{'tune', radio_gauge_test::kLeft, 0, 0}, {'tune', radio_gauge_test::kRight, 3, 3}, {'tune', radio_gauge_test::kRight, 1, 2}, {'usb_', radio_gauge_test::kLeft, 3, 1},
        {'tel_', radio_gauge_test::kLeft, 0, 3}};
    for (const auto& c : cases) {
        hf()->SetMode(c.before);
        // These keys act on the press and answer 0, so nothing is captured. The tune knob moves
        // one mode at a time from 0 to 3, while a mode key goes straight to its own: 'usb_' from 3
        // to 1.
        EXPECT_EQ(press(*gauge, centre(*gauge->GetArea(c.area)), c.buttons), 0);
        EXPECT_EQ(hf()->GetMode(), c.after) << c.before;
    }
    // Channel 19 up gives 1.
    hf()->ChannelDown();
    const SHeadPoint chan = centre(*gauge->GetArea('chan'));
    ASSERT_EQ(press(*gauge, chan, radio_gauge_test::kRight), 1);
    gauge->MouseHeld(chan.x, chan.y, radio_gauge_test::kRight);
    EXPECT_EQ(hf()->GetSelectedChannel(), 1);
}

TEST_F(CollinsHFTest, KnobFramesShowVolumeAndModeAndNothingOutsideTheirRange)
{
    writeSet("knob.pbg", 5, 4, 4);
    const std::string knobs = area("volu", 0, 30, 20, 40, "<bmap>\nknob.pbg\n") + area("tune", 90, 30, 110, 40, "<bmap>\nknob.pbg\n");
    struct Case {
        float volume;
        int32_t mode;
        bool volumeShown, modeShown;
    };
    // Comparisons with NaN are false, so a check that only rejects values below 0 or above 1 would
    // let it through to the choice of a frame. The mode in the same case is valid and is still
    // shown, so the two knobs are judged apart.
    const float nan = std::nanf("");
    const Case cases[] = {
        {0.0f, 0, true, true}, {1.0f, 3, true, true}, {1.5f, 4, false, false}, {-0.1f, -1, false, false},
        {nan, 2, false, true},
    };
    uint32_t quiet = 0, loud = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        GlyphFrame frame(400, 80);
        auto gauge = head(knobs);
        hf()->SetVolume(c.volume);
        hf()->SetMode(c.mode);
        gauge->Draw(gauge->GetLayer());
        // One pixel in from the corner of 'volu' at (0, 30); the next probe does the same for
        // 'tune' at (90, 30). Zero means no frame was drawn.
        const uint32_t volume = frame.rgb(kGaugeX + 1, kGaugeY + 31);
        EXPECT_EQ(volume != 0, c.volumeShown);
        EXPECT_EQ(frame.rgb(kGaugeX + 91, kGaugeY + 31) != 0, c.modeShown);
        if (c.volume == 0.0f) quiet = volume;
        if (c.volume == 1.0f) loud = volume;
    }
    // Volume 1 shows the last frame, 0 the first.
    EXPECT_NE(quiet, loud);
}

// An HF radio whose transmit and dash indicators are lit.
class TransmittingHF : public CHFCommRadio {
public:
    // Both indicators are forced on by these overrides, so the test needs no keyed transmission.
    bool IsTransmitting() const override { return true; }
    bool IsDashShown() const override { return true; }
};

TEST_F(CollinsHFTest, TransmitAndDashIndicatorsInTheNormalColour)
{
    GlyphFrame frame(400, 80);
    TransmittingHF radio;
    // This radio is not part of the aircraft, so the test gives it its circuit state itself.
    radio.SetCircuitState(1);
    // The dash clear of the 32-wide 'T'.
    auto gauge = head(area("dash", 300, 2, 310, 8));
    gauge->SetRadio(&radio);
    gauge->Draw(gauge->GetLayer());
    std::vector<SGlyph> top = frame.glyphsAt(kGaugeY + 2);
    ASSERT_EQ(frame.textAt(kGaugeY + 2), "01T-");
    EXPECT_EQ(top[2].x, kGaugeX + 260);
    EXPECT_EQ(top[3].x, kGaugeX + 300);
    for (const SGlyph& g : {top[2], top[3]}) EXPECT_EQ(g.rgb, rgbOf(180, 0, 0));
    // 'X' (36 wide) one tallest glyph below 'T' (32 wide): its last column
    // lit under the row of 'T', not in it.
    const int32_t below = kGaugeY + 2 + gDigitalFont->tallestGlyph();
    // The 'X' ends at 10 + 260 + 36 - 1 = 305 and the 'T' at 301. Column 305 is therefore lit only
    // in the lower row, which proves that the letters stand one under the other.
    const int32_t xRight = kGaugeX + 260 + glyphWidthOf('X') - 1;
    EXPECT_EQ(frame.rgb(xRight, below), rgbOf(180, 0, 0));
    EXPECT_EQ(frame.rgb(xRight + 1, below), 0u);
    EXPECT_EQ(frame.rgb(xRight, kGaugeY + 2), 0u);
    // The radio is local to the test, so the gauge lets go of it before either is destroyed.
    gauge->SetRadio(nullptr);
}

// Glyphs 8 wide, the point 1.
int32_t eightWide(int code) { return code == '.' ? 1 : 8; }

TEST_F(CollinsHFTest, TheDigitAreasAreLaidOutFromTheFont)
{
    int32_t width = 0, height = 0;
    temp_.write("art/eight.raw", widthFontImage(33, 133, 3, width, height, &eightWide));
    CBitFont eight;
    test_support::loadWithGlyphsApart([&] { eight.open("eight.raw", width, height, 33, 133, 255); });
    test_support::RestoredValue<CBitFont*> saved(gDigitalFont);
    // The head takes its digit areas from gDigitalFont while it is set up, so the font has to be
    // in place before the face is made.
    gDigitalFont = &eight;
    ASSERT_EQ(eight.widestGlyph(), 8);
    ASSERT_EQ(eight.spacing, 1);
    // The appended 'khz_' takes the place of the first one, so both groups now end at 100.
    auto gauge = face<CCollinsHFRadioGauge>(hfTags() + area("khz_", 0, 12, 100, 18));
    const struct {
        int digit;
        int32_t left, right;
    } cases[] = {{5, 92, 100}, {4, 81, 89}, {3, 72, 80}, {2, 63, 71}, {1, 92, 100}, {0, 83, 91}};
    // Digits are laid out from the right edge, each 8 wide plus a spacing of 1: digit 1 starts at
    // 92 and digit 0 at 83. Between digits 5 and 4 the point takes its width of 1 and one more
    // spacing, so digit 4 starts at 92 - 9 - 2 = 81.
    for (const auto& c : cases) {
        const CClickArea& d = gauge->GetDigit(c.digit);
        EXPECT_EQ(d.Left(), c.left) << c.digit;
        EXPECT_EQ(d.Right(), c.right) << c.digit;
        EXPECT_EQ(d.Top(), 12);
        EXPECT_EQ(d.Bottom(), 18);
        // The digit areas carry the gauge's offset like the areas read from the text, so a press
        // in panel coordinates finds them.
        EXPECT_EQ(d.OffsetX(), kGaugeX);
    }

    // A font without glyphs lays out empty areas and draws nothing.
    CBitFont empty;
    gDigitalFont = &empty;
    GlyphFrame frame(400, 80);
    auto blank = face<CCollinsHFRadioGauge>(hfTags());
    // A right edge of 0 leaves every digit empty, although the 'mhz_' and 'khz_' areas themselves
    // were read as usual.
    for (int i = 0; i < CCollinsHFRadioGauge::kDigitCount; ++i) EXPECT_EQ(blank->GetDigit(i).Right(), 0);
    blank->Draw(blank->GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
}

TEST_F(CollinsHFTest, WithoutAnHFRadioTheHeadTakesNoPress)
{
    // No subsystem answers to "NONE", so the request finds no radio. The press lies in the middle
    // of 'chan', which would capture if there were one.
    auto gauge = face<CCollinsHFRadioGauge>(hfTags().replace(hfTags().find("HF01"), 4, "NONE"));
    EXPECT_EQ(gauge->GetRadio(), nullptr);
    EXPECT_EQ(press(*gauge, headCentre(0, 2, 100, 8), radio_gauge_test::kRight), 0);
}

} // namespace
