// The digit faces over the aircraft's real units: the generic transponder
// ('xpdr') and direction finder ('adf_') faces: clicks and held knobs, the
// mode knobs and their frames, the drawn codes and frequencies, hover and
// keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/transponder.h"
#include "cockpit/radios/generic_adf_gauge.h"
#include "cockpit/radios/generic_transponder_gauge.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// A face at (10, 20) whose areas, relative to it, are 20 wide and 10 high,
// side by side from x 0 in the order given: area k is hit at the panel
// point (20 + 20 k, 25) and has its corner at (10 + 20 k, 20).
std::string rowOfAreas(const char* radio, const std::vector<const char*>& tags, const std::string& more = "")
{
    // The radio argument fills two lines of the text, the tag of the unit and its number, so
    // callers pass them joined by a line break, as in "xpdr\n1".
    std::string text = std::string("<size>\n10\n20\n400\n40\n<radi>\n") + radio + "\n";
    for (size_t k = 0; k < tags.size(); ++k) {
        const int left = static_cast<int>(20 * k);
        // A rectangle starts at a multiple of 20 and ends 18 further on, which leaves a gap to its
        // neighbour. hitX lies 10 pixels in from the left edge, well inside it: area 3 runs from
        // panel x 70 to 88 and is hit at 80.
        text += area(tags[k], left, 0, left + 18, 10);
    }
    // The extra text comes after the row, and the drawing tests rely on that order: an area given
    // again in it, such as 'mode' with art, takes the place of the one in the row.
    return text + more;
}
int32_t hitX(int k) { return 20 + 20 * k; }
constexpr int32_t kHitY = 25;
int32_t cornerX(int k) { return 10 + 20 * k; }
constexpr int32_t kCornerY = 20;

// The order fixes the index used by hitX and cornerX: 0 to 3 are the active code's digits, 4 to 7
// the standby's, and 8 is 'vfr_', whose corner the drawing tests probe. Inserting a tag in front
// of these shifts the expected positions.
const std::vector<const char*> kTransponderAreas = {"ida1", "ida2", "ida3", "ida4", "idb1", "idb2", "idb3", "idb4",
    "vfr_", "idnt", "test", "mode", "tune", "rply", "alt_", "stby"};
// Indexes 0 to 4 are the active digits and 5 to 9 the standby ones. The tests below count on the
// standby row starting at 5.
const std::vector<const char*> kADFAreas = {"dga1", "dga2", "dga3", "dga4", "dga5", "dgb1", "dgb2", "dgb3", "dgb4",
    "dgb5", "mode", "tune", "xfer", "test", "stor"};

int areaIndex(const std::vector<const char*>& areas, const char* tag)
{
    for (size_t k = 0; k < areas.size(); ++k)
        if (std::string(areas[k]) == tag) return static_cast<int>(k);
    // A tag that is not in the list gives hitX(-1) = 0, which is left of the face at x 10, so a
    // misspelt tag shows up as a press that does nothing.
    return -1;
}

// A transponder whose code selected for entry the test chooses.
class SelectableTransponder : public CTransponder {
public:
    // The number must match the one in the face's 'radi' entry. The tests use 2, since the
    // aircraft's own transponder is entered as number 1.
    explicit SelectableTransponder(int32_t number) { unitNumber = number; }
    void SelectCode(int32_t which) { activeCode = which; }
    // Power is fixed to on, so that what is drawn depends on the mode and not on a circuit.
    bool IsPowered() const override { return true; }
};

// A direction finder whose frequency text the test gives.
class TextADF : public CAutoDirectionFinder {
public:
    explicit TextADF(int32_t number) { unitNumber = number; }
    void GetNavFrequencyText(VRKStr& out, int32_t) const override { out = text.c_str(); }
    bool IsPowered() const override { return true; }
    std::string text;
};

// Code `which` of the transponder becomes the four digits, each rolled up
// to its place.
void setCode(CTransponder& transponder, int32_t which, const char* code)
{
    // Thousands come first, so that the index of a step method is also the index of its digit in
    // the text.
    void (CTransponder::*const up[4])(int32_t) = {&CTransponder::CodeDigitUp1000, &CTransponder::CodeDigitUp100,
        &CTransponder::CodeDigitUp10, &CTransponder::CodeDigitUp1};
    for (int position = 0; position < 4; ++position) {
        // An octal digit reaches any other value in at most seven steps up, so eight passes are
        // enough, the last one just confirming the match. A digit of 8 or 9 in the wanted code
        // would never match, and the loop would end without a report.
        for (int tries = 0; tries < 8; ++tries) {
            VRKStr text;
            transponder.GetFrequencyText(text, which);
            // The text is read again before each step, because the unit itself holds the current
            // digit. The wrap from 7 to 0 does not carry, so digits set earlier stay as they are.
            if (text.getText()[position] == code[position]) break;
            (transponder.*up[position])(which);
        }
    }
}

// The glyphs of the row drawn in the radio colours (not the art).
std::vector<SGlyph> digitGlyphs(const GlyphFrame& frame, int y)
{
    // Lamp texts are drawn in kNormal too and so pass this colour filter. A caller that wants the
    // digits alone must also compare the height.
    std::vector<SGlyph> out;
    for (const SGlyph& g : frame.glyphsAt(y))
        if (g.rgb == kNormal || g.rgb == kHighlight || g.rgb == kDim) out.push_back(g);
    return out;
}

class DigitFaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        // The 'comm' unit is there for OnlyATransponderIsKept, as a radio that exists but that the
        // transponder face must refuse.
        makeAircraft(radioSubsystem("xpdr") + radioSubsystem("adfr") + radioSubsystem("comm"),
            avionics_test::radioEntry("rdio", "xpdr", 1) + avionics_test::radioEntry("rdio", "adfr", 1) +
                avionics_test::radioEntry("rdio", "comm", 1));
    }
    // The indexes 1 and 2 follow the order of the subsystems in SetUp. Changing that order means
    // changing these as well.
    CTransponder* transponder() { return unit<CTransponder>(1); }
    CAutoDirectionFinder* adf() { return unit<CAutoDirectionFinder>(2); }

    std::unique_ptr<CGenericTransponderGauge> transponderFace(const std::string& more = "", const char* radio = "xpdr\n1")
    {
        return face<CGenericTransponderGauge>(rowOfAreas(radio, kTransponderAreas, more));
    }
    std::unique_ptr<CGenericADFRadioGauge> adfFace(const std::string& more = "", const char* radio = "adfr\n1")
    {
        return face<CGenericADFRadioGauge>(rowOfAreas(radio, kADFAreas, more));
    }
    static int press(CGauge& gauge, const std::vector<const char*>& areas, const char* tag, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const int answer = gauge.OnMouseDown(hitX(areaIndex(areas, tag)), kHitY, buttons, capture);
        // Checked on each press made through this helper: the gauge captures the mouse for itself
        // exactly when it answers nonzero, which marks a press that goes on being held. A press
        // that is finished at once must leave the capture null.
        EXPECT_EQ(capture, answer ? &gauge : nullptr);
        return answer;
    }
    static void poll(CGauge& gauge, const std::vector<const char*>& areas, const char* tag, int32_t buttons)
    {
        // Stands for one timer poll with the button still down at the same spot. The tests count
        // these calls instead of waiting for real time.
        gauge.MouseHeld(hitX(areaIndex(areas, tag)), kHitY, buttons);
    }
};

// ---------------------------------------------------------------- transponder

TEST_F(DigitFaceTest, ADigitClickStepsThatOctalDigitOfItsCode)
{
    struct Case {
        const char* area;
        int32_t buttons;
        double active, standby;
        double activeAfter, standbyAfter;
    };
    // Left steps down, right and middle step up, and left wins when both are down. Digits wrap
    // within 0 to 7 without touching their neighbours: the tens of 1207 go down from 0 to 7,
    // giving 1277, and the units go up from 7 to 0, giving 1200. A leading zero vanishes in the
    // number, so 7207 with its thousands stepped up reads 207.
    const Case cases[] = {
        {"ida3", kLeft, 1207, 1200, 1277, 1200},
        {"ida3", kRight, 1277, 1200, 1207, 1200},
        {"ida1", kRight, 7207, 1200, 207, 1200},
        {"ida4", kMiddle, 1207, 1200, 1200, 1200},
        {"idb4", kLeft, 1207, 1200, 1207, 1207},
        {"idb1", kLeft | kRight, 1207, 1200, 1207, 200},
    };
    auto gauge = transponderFace();
    ASSERT_EQ(gauge->GetRadio(), transponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // Both codes are set afresh, since the unit is shared by the cases and keeps what the case
        // before left in it.
        transponder()->SetFrequency(c.active);
        setCode(*transponder(), 1, "1200");
        // The answer is 0 because a transponder digit steps once per click and does not repeat
        // while held, unlike the digits of the direction finder.
        EXPECT_EQ(press(*gauge, kTransponderAreas, c.area, c.buttons), 0);
        EXPECT_EQ(transponder()->GetFrequency(0), c.activeAfter);
        EXPECT_EQ(transponder()->GetFrequency(1), c.standbyAfter);
    }
}

TEST_F(DigitFaceTest, TheModeKnobClicksThroughOffStandbyOnAndAltitude)
{
    auto gauge = transponderFace();
    transponder()->SetModeSwitch(0);
    std::vector<int32_t> positions;
    // One click more than there are stops above 0, so the fourth shows that the knob stays at 6
    // instead of wrapping round to off.
    for (int i = 0; i < 4; ++i) {
        press(*gauge, kTransponderAreas, "mode", kRight);
        positions.push_back(transponder()->GetModeSwitch());
    }
    for (int i = 0; i < 3; ++i) {
        press(*gauge, kTransponderAreas, "mode", kLeft);
        positions.push_back(transponder()->GetModeSwitch());
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{3, 5, 6, 6, 5, 3, 0}));
    // The power-up positions are no stops either way.
    struct Case {
        int32_t from;
        bool right;
        int32_t to;
    };
    // From a position between stops the knob goes to the nearest stop in the direction turned: 4
    // lies between 3 and 5, while 1 and 2 lie between 0 and 3. Left from 0 stays at 0.
    for (const Case& c : {Case{1, true, 3}, Case{2, false, 0}, Case{4, true, 5}, Case{4, false, 3}, Case{0, false, 0}})
        EXPECT_EQ(CGenericTransponderGauge::NextModePosition(c.from, c.right), c.to) << c.from;
}

TEST_F(DigitFaceTest, KnobFramesFollowThePositionAndStayInsideTheArt)
{
    struct Case {
        int32_t position, frames, frame;
    };
    // With four frames the stops 0, 3, 5 and 6 take frames 0 to 3 in turn, and positions 1 and 2
    // share the frame of 3. In the rows with three or seven frames the result is the position less
    // 2, held to the last frame: position 6 gives 4 of seven, but 2 of three. Art without frames
    // gives 0.
    const Case cases[] = {
        {0, 4, 0}, {3, 4, 1}, {5, 4, 2}, {6, 4, 3}, {1, 4, 1}, {2, 4, 1},
        {3, 7, 1}, {6, 7, 4}, {6, 3, 2}, {5, 3, 2}, {4, 3, 2}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGenericTransponderGauge::ModeFrame(c.position, c.frames), c.frame)
            << c.position << " of " << c.frames;
    // Drawn: position 6 on a three-frame knob shows its last frame (frame k
    // of the art is the grey 10 + k).
    writeSet("knob3.pbg", 3, 4, 4);
    GlyphFrame frame(500, 60);
    auto gauge = transponderFace(area("mode", 220, 0, 238, 10, "<bmap>\nknob3.pbg\n"));
    transponder()->SetModeSwitch(6);
    gauge->Draw(gauge->GetLayer());
    // 0x0C is 12, thus 10 + 2: the last of the three frames. The probe is the corner of the 'mode'
    // area given in the extra text, 220 right of the face's own corner.
    EXPECT_EQ(frame.rgb(10 + 220, 20), 0x0C0C0Cu);
}

TEST_F(DigitFaceTest, TheTuneKnobRepeatsEveryEighthOfASecond)
{
    struct Case {
        int32_t buttons;
        double after;
    };
    // Three steps up from 1200 give 1203. Three steps down borrow in octal: 1177, 1176, 1175. With
    // both buttons down, left wins.
    for (const Case& c : {Case{kRight, 1203}, Case{kLeft, 1175}, Case{kLeft | kRight, 1175}}) {
        SCOPED_TRACE(c.buttons);
        auto gauge = transponderFace();
        transponder()->SetFrequency(1200);
        EXPECT_EQ(press(*gauge, kTransponderAreas, "tune", c.buttons), 1);
        std::vector<int> steps;
        // Read after the press, so a step made by the press itself would not be listed in the
        // steps, but it would show in the final code, which allows for exactly three.
        double last = transponder()->GetFrequency(0);
        for (int p = 1; p <= 8; ++p) {
            poll(*gauge, kTransponderAreas, "tune", c.buttons);
            if (transponder()->GetFrequency(0) != last) steps.push_back(p);
            last = transponder()->GetFrequency(0);
        }
        // The first poll steps at once and then every third one does, so eight polls give three
        // steps.
        EXPECT_EQ(steps, (std::vector<int>{1, 4, 7}));
        EXPECT_EQ(transponder()->GetFrequency(0), c.after);
        // The release point lies outside the face and must still end the hold. The counter back at
        // 0 makes the next hold step on its first poll again.
        gauge->MouseReleased(0, 0, c.buttons);
        EXPECT_EQ(gauge->GetRepeatCounter(), 0);
    }
}

TEST_F(DigitFaceTest, IdentVFRAndTheHeldTestButton)
{
    auto gauge = transponderFace();
    transponder()->SetFrequency(4711);
    EXPECT_EQ(press(*gauge, kTransponderAreas, "vfr_", kLeft), 0);
    EXPECT_EQ(transponder()->GetFrequency(0), 1200);
    // The reply lamp of the power-up has gone out.
    transponder()->Update(30.0);
    transponder()->SetMode(CTransponder::kModeOn);
    // Without this check, a lamp still lit from the power-up would pass for the answer to 'idnt'
    // below.
    ASSERT_FALSE(transponder()->IsReplyLamp());
    EXPECT_EQ(press(*gauge, kTransponderAreas, "idnt", kLeft), 0);
    EXPECT_TRUE(transponder()->IsReplyLamp());
    // The test button answers 1 because it works as long as it is held: the unit is in test after
    // a poll and leaves it on release.
    EXPECT_EQ(press(*gauge, kTransponderAreas, "test", kLeft), 1);
    poll(*gauge, kTransponderAreas, "test", kLeft);
    EXPECT_TRUE(transponder()->IsTest());
    gauge->MouseReleased(0, 0, kLeft);
    EXPECT_FALSE(transponder()->IsTest());
}

TEST_F(DigitFaceTest, CodesAnnunciatorsAndButtonsAsDrawn)
{
    writeSet("button.pbg", 2, 3, 3);
    GlyphFrame frame(500, 60);
    SelectableTransponder selectable(2);
    // The manager is given the address of a local, which ties the lifetimes together: see the
    // reset at the end of this test.
    craft->manager()->AddRadio(&selectable);
    const std::string buttons = area("vfr_", 160, 0, 178, 10, "<bmap>\nbutton.pbg\n");
    // Builds the expected row from area index first onwards. A lit of -1 equals no index, so by
    // default no digit is highlighted.
    auto glyphs = [](const char* text, int first, uint32_t colour, int lit = -1) {
        std::vector<SGlyph> out;
        for (int i = 0; text[i]; ++i)
            out.push_back({cornerX(first + i), text[i], kDigitHeight, i == lit ? kHighlight : colour});
        return out;
    };
    // Active code 1200 in normal digits, standby 4567 dimmed; focused, the
    // first digit is highlighted; with the standby code selected for entry
    // the two swap.
    struct Case {
        const char* name;
        bool selectStandby;
        bool focus;
        std::vector<SGlyph> expected;
    };
    // The vectors are compared in order, so the active row has to come before the standby row in
    // each expected list.
    std::vector<SGlyph> normal = glyphs("1200", 0, kNormal);
    for (const SGlyph& g : glyphs("4567", 4, kDim)) normal.push_back(g);
    std::vector<SGlyph> focused = glyphs("1200", 0, kNormal, 0);
    for (const SGlyph& g : glyphs("4567", 4, kDim)) focused.push_back(g);
    std::vector<SGlyph> swapped = glyphs("1200", 0, kDim);
    for (const SGlyph& g : glyphs("4567", 4, kNormal)) swapped.push_back(g);
    for (const auto& c : {Case{"normal", false, false, normal}, Case{"focused", false, true, focused},
             Case{"standby selected", true, false, swapped}}) {
        SCOPED_TRACE(c.name);
        frame.clear();
        auto gauge = transponderFace(buttons, "xpdr\n2");
        selectable.SetFrequency(1200);
        setCode(selectable, 1, "4567");
        selectable.SelectCode(c.selectStandby ? 1 : 0);
        selectable.SetMode(CTransponder::kModeStandby);
        if (c.focus) gauge->TakeFocus();
        gauge->Draw(gauge->GetLayer());
        std::vector<SGlyph> digits;
        // The standby lamp is drawn at the same height on the panel and in a radio colour, so the
        // font height is what tells digits from lamps.
        for (const SGlyph& g : digitGlyphs(frame, kCornerY))
            if (g.height == kDigitHeight) digits.push_back(g);
        EXPECT_EQ(digits, c.expected);
        EXPECT_EQ(frame.rgb(cornerX(8), kCornerY), 0x0B0B0Bu);  // 'vfr_' in frame 1
        gauge->ReleaseFocus();
    }
    // The aircraft, whose manager still knows the transponder on the stack, has to go before that
    // transponder does. Left to the fixture's teardown, it would outlive the local.
    craft.reset();
}

TEST_F(DigitFaceTest, LampsInTheTinyFontAndNothingWhileOff)
{
    writeSet("button.pbg", 2, 3, 3);
    GlyphFrame frame(500, 60);
    // The lamps far enough apart for their texts.
    auto gauge = transponderFace(area("vfr_", 160, 0, 178, 10, "<bmap>\nbutton.pbg\n") + area("rply", 260, 0, 262, 2) +
        area("alt_", 300, 0, 302, 2) + area("stby", 380, 0, 382, 2));
    // The reply lamp of the power-up has gone out.
    transponder()->Update(30.0);
    struct Case {
        int32_t mode;
        std::string lamps;  // at the corners of 'rply', 'alt_', 'stby'
    };
    // Standby and altitude light one lamp each. The test mode lights the three together, read from
    // left to right as "R", "ALT" and "SBY".
    for (const Case& c : {Case{CTransponder::kModeStandby, "SBY"}, Case{CTransponder::kModeAltitude, "ALT"},
             Case{CTransponder::kModeTest, "RALTSBY"}}) {
        SCOPED_TRACE(c.mode);
        frame.clear();
        transponder()->SetMode(c.mode);
        gauge->Draw(gauge->GetLayer());
        std::string drawn;
        for (const SGlyph& g : frame.glyphsAt(kCornerY)) {
            if (g.height == kTinyHeight) {
                EXPECT_EQ(g.rgb, kNormal);
                drawn += g.character;
            }
        }
        EXPECT_EQ(drawn, c.lamps);
    }
    // Off: no digits and no lamps; the buttons in frame 0.
    frame.clear();
    transponder()->SetMode(CTransponder::kModeOff);
    gauge->Draw(gauge->GetLayer());
    // Lamps share the digits' normal colour, so this one check covers them both.
    EXPECT_TRUE(digitGlyphs(frame, kCornerY).empty());
    EXPECT_EQ(frame.rgb(cornerX(8), kCornerY), 0x0A0A0Au);
}

TEST_F(DigitFaceTest, HoverAndTheDigitSelection)
{
    auto gauge = transponderFace();
    gauge->TakeFocus();
    // Taking the focus has already selected index 0, so three keys lead to index 3.
    for (int i = 0; i < 3; ++i) gauge->SelectNextGroup();
    ASSERT_EQ(gauge->GetHighlight(3), CGenericRadioGauge::kSelected);
    // Hovering digit 2 clears digit 4's selection.
    gauge->MouseOver(hitX(1), kHitY);
    EXPECT_EQ(gauge->GetHighlight(1), CGenericRadioGauge::kHovered);
    EXPECT_EQ(gauge->GetHighlight(3), CGenericRadioGauge::kNotHighlighted);
    // A hover keeps the hovered digit's own selection.
    gauge->SetDigitHighlight(2, CGenericRadioGauge::kSelected);
    // SetDigitHighlight counts the digits from 1 and GetHighlight from 0: the 2 above and the 1
    // below mean the same digit, the one under hitX(1).
    gauge->MouseOver(hitX(1), kHitY);
    EXPECT_EQ(gauge->GetHighlight(1), CGenericRadioGauge::kSelected);
}

TEST_F(DigitFaceTest, TheSelectKeyWalksTheDigitsAndTheOthersStepThem)
{
    struct Case {
        const char* name;
        bool standbyRow;
        std::vector<int> order;  // the selected digit after each key
    };
    const Case cases[] = {
        {"without a standby row", false, {0, 1, 2, 3, 0, 1}},
        {"with a standby row", true, {0, 1, 2, 3, 4, 5, 6, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> tags = kTransponderAreas;
        // Index 4 is 'idb1'. Replacing its tag rather than removing it keeps the other areas in
        // place, and it is enough to make the keys skip the standby row although 'idb2' to 'idb4'
        // are still there.
        if (!c.standbyRow) tags[4] = "zzzz";
        auto gauge = face<CGenericTransponderGauge>(rowOfAreas("xpdr\n1", tags));
        std::vector<int> order;
        for (size_t i = 0; i < c.order.size(); ++i) {
            gauge->SelectNextGroup();
            // Stays -1 if no digit is selected, which matches no expected entry. The expected
            // order also shows that the first key on a face without focus selects index 0.
            int selected = -1;
            for (int d = 0; d < 8; ++d)
                if (gauge->GetHighlight(d) == CGenericRadioGauge::kSelected) selected = d;
            order.push_back(selected);
        }
        EXPECT_EQ(order, c.order);
    }
    auto gauge = transponderFace();
    transponder()->SetFrequency(1200);
    // No digit is selected yet, so the key must change nothing.
    gauge->IncreaseSelected();
    EXPECT_EQ(transponder()->GetFrequency(0), 1200);
    gauge->TakeFocus();
    gauge->DecreaseSelected();
    EXPECT_EQ(transponder()->GetFrequency(0), 200);
    // Five keys on from index 0 select index 5, the hundreds of the standby code. This test does
    // not set that code: the 1300 expected below rests on the unit starting with 1200 in standby.
    for (int i = 0; i < 5; ++i) gauge->SelectNextGroup();
    gauge->IncreaseSelected();
    EXPECT_EQ(transponder()->GetFrequency(0), 200);
    EXPECT_EQ(transponder()->GetFrequency(1), 1300);
}

TEST_F(DigitFaceTest, OnlyATransponderIsKept)
{
    // Units of the three types exist in the aircraft under number 1, so a null here comes from the
    // type of the unit and not from a failed search.
    EXPECT_EQ(transponderFace("", "comm\n1")->GetRadio(), nullptr);
    EXPECT_EQ(transponderFace("", "adfr\n1")->GetRadio(), nullptr);
    EXPECT_EQ(adfFace("", "xpdr\n1")->GetRadio(), nullptr);
    EXPECT_EQ(adfFace("", "adfr\n1")->GetRadio(), adf());
    // Without one a press is not taken.
    auto gauge = transponderFace("", "comm\n1");
    EXPECT_EQ(press(*gauge, kTransponderAreas, "tune", kLeft), 0);
}

// ---------------------------------------------------------------- ADF

TEST_F(DigitFaceTest, TheFrequencyLeavesOutLeadingZerosButNotAfterABlank)
{
    GlyphFrame frame(500, 60);
    TextADF textADF(2);
    craft->manager()->AddRadio(&textADF);
    struct Case {
        const char* text;
        bool tenths;
        std::vector<std::pair<int, char>> drawn;  // area index, character
    };
    // The position in the text is also the index of the area. Leading zeros are dropped until
    // another character appears, and a blank counts as one: "0050" draws 50 and "0000" draws
    // nothing, but "   0" keeps its zero. With tenths, the point takes the fifth area.
    const Case cases[] = {
        {" 350", false, {{1, '3'}, {2, '5'}, {3, '0'}}},
        {"   0", false, {{3, '0'}}},
        {"0050", false, {{2, '5'}, {3, '0'}}},
        {"0000", false, {}},
        {" 350.5", true, {{1, '3'}, {2, '5'}, {3, '0'}, {4, '.'}}},
        {"1234.1", true, {{0, '1'}, {1, '2'}, {2, '3'}, {3, '4'}, {4, '.'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frame.clear();
        textADF.text = c.text;
        auto gauge = adfFace("", "adfr\n2");
        // Tenths are the unit's flag ('frct'); the cases with them come last.
        if (c.tenths) {
            std::string text = "<bgno>\n<frct>\n<endo>\n";
            CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('sveh'), false, kTextStream);
            textADF.ReadObject(stream, true);
        }
        // Also guards the order of the table: the flag stays set once read, so a case without
        // tenths placed after one with them would stop here.
        ASSERT_EQ(textADF.IsTenths(), c.tenths);
        gauge->Draw(gauge->GetLayer());
        // The unit gives both rows the same text.
        std::vector<SGlyph> expected;
        for (int row : {0, 5}) {
            for (const auto& [index, character] : c.drawn)
                expected.push_back({cornerX(row + index), character, kDigitHeight, kNormal});
            // The fifth area holds two characters: the tenths digit follows the point after its
            // width and one pixel. It is character 5 of the text, which the cases with tenths
            // have.
            if (c.tenths) expected.push_back({cornerX(row + 4) + glyphWidthOf('.') + 1, c.text[5], kDigitHeight, kNormal});
        }
        EXPECT_EQ(frame.glyphsAt(kCornerY), expected);
    }
    // As with the transponder above, the aircraft must go before the unit on the stack that its
    // manager knows.
    craft.reset();
}

TEST_F(DigitFaceTest, TheWorkedADFFrequencyAndItsStandby)
{
    GlyphFrame frame(500, 60);
    // The 'sdim' tag is what dims the standby row. The faces of the test before lack it and draw
    // both rows in the normal colour.
    auto gauge = adfFace("<sdim>\n");
    adf()->Tune(350.0, nullptr);
    adf()->SetStandby(1020.0);
    gauge->Draw(gauge->GetLayer());
    // 350 has no thousands, so index 0 stays empty. The zeros of 1020 follow a 1 and are therefore
    // drawn, at indexes 6 and 8.
    std::vector<SGlyph> expected = {{cornerX(1), '3', kDigitHeight, kNormal}, {cornerX(2), '5', kDigitHeight, kNormal},
        {cornerX(3), '0', kDigitHeight, kNormal}, {cornerX(5), '1', kDigitHeight, kDim},
        {cornerX(6), '0', kDigitHeight, kDim}, {cornerX(7), '2', kDigitHeight, kDim},
        {cornerX(8), '0', kDigitHeight, kDim}};
    EXPECT_EQ(frame.glyphsAt(kCornerY), expected);
    // Off: nothing.
    frame.clear();
    adf()->SetCircuitState(0);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
}

TEST_F(DigitFaceTest, HeldADFKnobsAndDigitsRepeatAtTheirPeriods)
{
    struct Case {
        const char* name;
        const char* area;
        int32_t buttons;
        double start;
        std::vector<int> stepsAt;
        double after13;
    };
    // The tune knob steps on every third poll and a digit on every sixth, both starting with the
    // first. Thirteen polls thus give five steps of 1, from 350 to 345 or 355, or three steps of
    // 100, from 350 to 650. With both buttons down the knob goes by the left one and the digit by
    // the right one. At 200, the lower end, no step is seen.
    const Case cases[] = {
        {"tune left", "tune", kLeft, 350, {1, 4, 7, 10, 13}, 345},
        {"tune both: left first", "tune", kLeft | kRight, 350, {1, 4, 7, 10, 13}, 345},
        {"tune right", "tune", kRight, 350, {1, 4, 7, 10, 13}, 355},
        {"tune left at the band's end", "tune", kLeft, 200, {}, 200},
        {"hundreds right", "dga2", kRight, 350, {1, 7, 13}, 650},
        {"hundreds both: right first", "dga2", kLeft | kRight, 350, {1, 7, 13}, 650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is shared by the cases, so the frequency left by the one before has to be
        // replaced.
        adf()->Tune(c.start, nullptr);
        auto gauge = adfFace();
        EXPECT_EQ(press(*gauge, kADFAreas, c.area, c.buttons), 1);
        std::vector<int> steps;
        double last = adf()->GetFrequency(0);
        for (int p = 1; p <= 13; ++p) {
            poll(*gauge, kADFAreas, c.area, c.buttons);
            if (adf()->GetFrequency(0) != last) steps.push_back(p);
            last = adf()->GetFrequency(0);
            // Polls 1, 4 and 7 have stepped by now, so 350 has come down by three.
            if (p == 7 && std::string(c.name) == "tune left") {
                EXPECT_EQ(adf()->GetFrequency(0), 347);
            }
        }
        EXPECT_EQ(steps, c.stepsAt);
        EXPECT_EQ(adf()->GetFrequency(0), c.after13);
        gauge->MouseReleased(0, 0, c.buttons);
        EXPECT_EQ(gauge->GetRepeatCounter(), 0);
    }
}

TEST_F(DigitFaceTest, TheADFModeKnobShowsTheModeTaken)
{
    writeSet("adfmode.pbg", 4, 3, 3);
    auto gauge = adfFace(area("mode", 200, 0, 218, 10, "<bmap>\nadfmode.pbg\n"));
    const CClickArea* knob = gauge->GetArea('mode');
    struct Case {
        int32_t buttons;
        int32_t mode;
    };
    ASSERT_EQ(adf()->GetMode(), CAutoDirectionFinder::kModeADF);
    // The mode carries over from case to case, so their order matters. Left from the starting mode
    // gives 1, the knob stops at 0 and at 3 without wrapping, and a middle press changes nothing.
    for (const Case& c : {Case{kLeft, 1}, Case{kLeft, 0}, Case{kLeft, 0}, Case{kMiddle, 0}, Case{kRight, 1},
             Case{kRight, 2}, Case{kRight, 3}, Case{kRight, 3}}) {
        EXPECT_EQ(press(*gauge, kADFAreas, "mode", c.buttons), 0);
        EXPECT_EQ(adf()->GetMode(), c.mode);
        // No Draw comes in between: the press itself has to bring the knob's frame into line with
        // the unit's mode.
        EXPECT_EQ(knob->GetFrame(), c.mode);
    }
    // 'stor' and 'xfer' take nothing.
    EXPECT_EQ(press(*gauge, kADFAreas, "stor", kLeft), 0);
    EXPECT_EQ(press(*gauge, kADFAreas, "xfer", kLeft), 0);
}

TEST_F(DigitFaceTest, ADFKeysAndTheHoverThatEndsASelection)
{
    auto gauge = adfFace();
    adf()->Tune(350.0, nullptr);
    adf()->SetStandby(400.0);
    gauge->TakeFocus();
    gauge->SelectNextGroup();  // active digit 2: hundreds
    gauge->IncreaseSelected();
    EXPECT_EQ(adf()->GetFrequency(0), 450);
    // From index 1, four keys lead to index 5, the thousands of the standby frequency, so the next
    // step up turns 400 into 1400.
    for (int i = 0; i < 4; ++i) gauge->SelectNextGroup();  // standby digit 1
    EXPECT_EQ(gauge->GetHighlight(5), CGenericRadioGauge::kSelected);
    gauge->IncreaseSelected();
    EXPECT_EQ(adf()->GetStandby(), 1400);
    // Hovering over active digit 3 clears the standby selection; a key
    // then changes nothing.
    gauge->MouseOver(hitX(2), kHitY);
    EXPECT_EQ(gauge->GetHighlight(5), CGenericRadioGauge::kNotHighlighted);
    // The hovered digit is merely marked as hovered, not selected, so the key finds no digit to
    // step.
    gauge->IncreaseSelected();
    EXPECT_EQ(adf()->GetFrequency(0), 450);
    EXPECT_EQ(adf()->GetStandby(), 1400);
}

} // namespace
