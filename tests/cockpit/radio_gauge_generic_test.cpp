// The generic comm ('comr') and nav ('navr') faces over the aircraft's real
// radios: held repeats, transfer and test, the double click, the drawn
// frequencies with their colours, the keys and the focus that ends by
// itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "cockpit/radios/generic_comm_nav_gauge.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// The face at (10, 20); its areas' rectangles are relative to it, so area
// 'ca0n' of the list below is hit at the panel point (15 + 40 (n - 1), 25).
std::string faceTags(const char* radio, const std::string& more = "")
{
    // The face starts at (10, 20) and names its radio by type and number. The type, newline, 1 and
    // newline stay together in this order because the drawing test finds that piece of text and
    // swaps in another number.
    std::string tags = std::string("<size>\n10\n20\n300\n40\n<radi>\n") + radio + "\n1\n";
    for (int n = 1; n <= 7; ++n) {
        const std::string tag = "ca0" + std::to_string(n);
        // Area n spans 25 pixels from 5 + 40 (n - 1), so neighbours leave a gap and a point hits
        // one area at most. For n = 5 the tag is 'ca05' and the left and right edges are 165 and
        // 190, which is 175 and 200 on the panel.
        tags += area(tag.c_str(), 5 + 40 * (n - 1), 5, 30 + 40 * (n - 1), 12);
    }
    return tags + more;
}

struct SPoint {
    int32_t x, y;
};
// The point is the area's top left corner, the face's (10, 20) plus the area's (5 + 40 (n - 1),
// 5), so a press here also needs the left and top edges to count as inside. Area 5 gives (175,
// 25).
SPoint areaPoint(int n) { return {15 + 40 * (n - 1), 25}; }

// A comm radio whose text is shorter than the six characters a face
// draws: "12.5".
class ShortTextComm : public CCommRadio {
public:
    // The number is what a face's radio tag asks for, so it must differ from the aircraft's own
    // comm 1 for both to be told apart in the manager.
    explicit ShortTextComm(int32_t number) { unitNumber = number; }
    // The index is ignored, so the active and the standby frequency both read as this text.
    void GetCommFrequencyText(VRKStr& out, int32_t) const override { out = "12.5"; }
    // This radio is not one of the aircraft's subsystems, so makeAircraft never sets its circuit
    // state. It has to report power itself, as a face draws nothing for a radio that is off.
    bool IsPowered() const override { return true; }
};

class GenericRadioFaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        // The order of the subsystems fixes their positions, comm 1 and nav 2, which comm(), nav()
        // and the expected positions in the class test rely on. The manager entries then let a
        // face find them by type and number.
        makeAircraft(radioSubsystem("comm") + radioSubsystem("navi"),
            avionics_test::radioEntry("rdio", "comm", 1) + avionics_test::radioEntry("rdio", "navi", 1));
    }
    CCommRadio* comm() { return unit<CCommRadio>(1); }
    CNavRadio* nav() { return unit<CNavRadio>(2); }

    // Presses area n; returns the press's answer.
    static int press(CGauge& gauge, int n, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const SPoint p = areaPoint(n);
        const int answer = gauge.OnMouseDown(p.x, p.y, buttons, capture);
        // A press that is taken must hand the mouse capture to this very gauge, and a refused one
        // must leave the pointer null. Checking it here covers the presses made through this
        // helper.
        EXPECT_EQ(capture, answer ? &gauge : nullptr);
        return answer;
    }
    // Stands for one frame with the button still down. The press alone steps nothing, so tests
    // need at least one poll before they expect a new frequency.
    static void poll(CGauge& gauge, int n, int32_t buttons)
    {
        const SPoint p = areaPoint(n);
        gauge.MouseHeld(p.x, p.y, buttons);
    }
};

TEST_F(GenericRadioFaceTest, HeldAreasRepeatByTheFaceAndTheFirstPollStepsAtOnce)
{
    struct Case {
        const char* name;
        bool navFace;
        int area;
        int32_t buttons;
        double start;
        std::vector<int> stepsAt;  // polls after the press
        double after13;
    };
    // The comm face steps at every fifth poll (5 x 4096 = 20480 time units) and the nav face at
    // every sixth (24576), so 13 polls hold three steps in all four rows. Comm 118.000 gains 3 x
    // 0.025, and 125 loses 3 MHz. Nav 108.50 stepped down wraps to 117.50, then goes on to 116.50
    // and 115.50, keeping its fraction.
    const Case cases[] = {
        {"comr active fraction right", false, 2, kRight, 118.0, {1, 6, 11}, 118.075},
        {"comr active whole left", false, 1, kLeft, 125.0, {1, 6, 11}, 122.0},
        {"navr active whole left", true, 1, kLeft, 108.50, {1, 7, 13}, 115.50},
        {"navr both buttons step up", true, 1, kLeft | kRight, 110.0, {1, 7, 13}, 113.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        comm()->SetCommFrequency(c.start, 0);
        nav()->SetNavFrequency(c.start, 0);
        std::unique_ptr<CGenericRadioGauge> gauge;
        if (c.navFace) gauge = face<CGenericNavRadioGauge>(faceTags("navi"));
        else gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
        // The cast gives both arms of the conditional one common type. The check after it makes
        // sure the face found its radio, since without one the presses would be refused.
        CRadio* radio = c.navFace ? static_cast<CRadio*>(nav()) : comm();
        ASSERT_EQ(gauge->GetRadio(), radio);
        auto frequency = [&] { return c.navFace ? nav()->GetNavFrequency(0) : comm()->GetCommFrequency(0); };
        ASSERT_EQ(press(*gauge, c.area, c.buttons), 1);
        // The press loads the counter with one less than the 65536 units of a second, far above
        // either repeat interval, so the first poll steps without a wait.
        EXPECT_EQ(gauge->GetRepeatCounter(), 65535);
        std::vector<int> steps;
        double last = frequency();
        for (int pollIndex = 1; pollIndex <= 13; ++pollIndex) {
            poll(*gauge, c.area, c.buttons);
            // An exact comparison of doubles is enough here, because a poll that does not step
            // leaves the stored value as it was. The list then holds the numbers of the polls that
            // changed the frequency.
            if (frequency() != last) steps.push_back(pollIndex);
            last = frequency();
        }
        EXPECT_EQ(steps, c.stepsAt);
        EXPECT_NEAR(frequency(), c.after13, 1e-6);
        gauge->MouseReleased(0, 0, c.buttons);
    }
}

TEST_F(GenericRadioFaceTest, TheWorkedFrequencies)
{
    // 'comr' 'ca02' held right from 118.000 at 25-kHz spacing reads 118.075
    // after poll 11.
    comm()->SetCommFrequency(118.0, 0);
    // The 0.025 step depends on this option bit. With it clear the fraction would move by 0.050
    // and the expected value below would not hold, so the test stops here if the radio starts
    // otherwise.
    ASSERT_TRUE(comm()->GetOptionBits() & CCommRadio::kSpacing25);
    auto comr = face<CGenericCommRadioGauge>(faceTags("comm"));
    press(*comr, 2, kRight);
    for (int i = 1; i <= 11; ++i) poll(*comr, 2, kRight);
    EXPECT_NEAR(comm()->GetCommFrequency(0), 118.075, 1e-9);
    // 'navr' 'ca01' held left from 108.50 reads 117.50 at poll 1 and 116.50
    // at poll 7.
    nav()->SetNavFrequency(108.5, 0);
    auto navr = face<CGenericNavRadioGauge>(faceTags("navi"));
    press(*navr, 1, kLeft);
    poll(*navr, 1, kLeft);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 117.5, 1e-9);
    for (int i = 2; i <= 7; ++i) poll(*navr, 1, kLeft);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 116.5, 1e-9);
}

TEST_F(GenericRadioFaceTest, StandbyKnobTransferAndTest)
{
    auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
    comm()->SetCommFrequency(121.5, 0);
    comm()->SetStandby(125.0);
    // 'ca05': right steps the standby fraction, left the standby whole MHz
    // up.
    press(*gauge, 5, kRight);
    poll(*gauge, 5, kRight);
    gauge->MouseReleased(0, 0, kRight);
    EXPECT_NEAR(comm()->GetStandby(), 125.025, 1e-9);
    press(*gauge, 5, kLeft);
    poll(*gauge, 5, kLeft);
    gauge->MouseReleased(0, 0, kLeft);
    EXPECT_NEAR(comm()->GetStandby(), 126.025, 1e-9);
    // 'ca06' transfers once, on release, even dragged off the area.
    press(*gauge, 6, kLeft);
    poll(*gauge, 6, kLeft);
    // The button is still down but the mouse is now off the area. Nothing may be swapped yet, as
    // the transfer waits for the release.
    gauge->MouseHeld(0, 0, kLeft);
    EXPECT_NEAR(comm()->GetCommFrequency(0), 121.5, 1e-9);
    gauge->MouseReleased(0, 0, kLeft);
    EXPECT_NEAR(comm()->GetCommFrequency(0), 126.025, 1e-9);
    EXPECT_NEAR(comm()->GetStandby(), 121.5, 1e-9);
    // 'ca07' tests while held, inside the area.
    press(*gauge, 7, kLeft);
    EXPECT_FALSE(comm()->IsTest());
    poll(*gauge, 7, kLeft);
    EXPECT_TRUE(comm()->IsTest());
    // The release lies far outside the area and must still end the test mode, or the radio would
    // stay in it after a drag.
    gauge->MouseReleased(500, 500, kLeft);
    EXPECT_FALSE(comm()->IsTest());
    EXPECT_EQ(gauge->GetPressedArea(), nullptr);
    // Outside every area the press is not taken.
    CEventHandler* capture = nullptr;
    // (12, 21) is inside the face but left of and above area 1, which begins at (15, 25). This
    // shows that the areas, and not the face's rectangle, decide whether a press is taken.
    EXPECT_EQ(gauge->OnMouseDown(12, 21, kLeft, capture), 0);
}

TEST_F(GenericRadioFaceTest, ADoubleClickOnTheStandbyKnobTogglesTheSpacingOnce)
{
    CSituation situation;
    // Declared after the situation so that it is destroyed first: the global gets its old value
    // back before the local object it points to is gone.
    test_support::RestoredValue<CSituation*> savedSituation{gSituation};
    gSituation = &situation;
    auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
    comm()->SetStandby(125.0);
    const uint32_t spacing = comm()->GetOptionBits() & CCommRadio::kSpacing25;
    // The clock stands still until it is set again, so the next two presses fall in the same
    // millisecond and count as a double click.
    situation.SetSituationClock(1000);
    press(*gauge, 5, kRight);
    poll(*gauge, 5, kRight);
    gauge->MouseReleased(0, 0, kRight);
    EXPECT_EQ(comm()->GetOptionBits() & CCommRadio::kSpacing25, spacing);
    // No mouse device: a double click is one within the same millisecond.
    press(*gauge, 5, kRight);
    poll(*gauge, 5, kRight);
    gauge->MouseReleased(0, 0, kRight);
    EXPECT_NE(comm()->GetOptionBits() & CCommRadio::kSpacing25, spacing);
    // Each press stepped the standby fraction: 25 kHz, then 50 kHz.
    EXPECT_NEAR(comm()->GetStandby(), 125.075, 1e-9);
    // Later, or on another area, no double click.
    situation.SetSituationClock(2000);
    // No poll follows this press, so only the spacing bit is in question. It must still differ
    // from the starting value, since a second toggle would bring it back.
    press(*gauge, 5, kRight);
    gauge->MouseReleased(0, 0, kRight);
    EXPECT_NE(comm()->GetOptionBits() & CCommRadio::kSpacing25, spacing);
    // The nav face has no double click.
    auto navr = face<CGenericNavRadioGauge>(faceTags("navi"));
    const uint32_t navSpacing = nav()->GetOptionBits();
    press(*navr, 5, kRight);
    press(*navr, 5, kRight);
    EXPECT_EQ(nav()->GetOptionBits(), navSpacing);
}

TEST_F(GenericRadioFaceTest, DrawnFrequenciesByHighlightAndDimming)
{
    comm()->SetCommFrequency(118.0, 0);
    comm()->SetStandby(120.5);
    GlyphFrame frame(400, 80);
    // Characters at (15, 25) and the standby's at (95, 25), each advancing
    // by its width and 1.
    auto glyphs = [](const char* text, int32_t x, const std::vector<uint32_t>& colours) {
        std::vector<SGlyph> out;
        for (size_t i = 0; text[i]; ++i) {
            out.push_back({x, text[i], kDigitHeight, colours[i]});
            x += glyphWidthOf(text[i]) + 1;
        }
        return out;
    };
    const uint32_t N = kNormal, H = kHighlight, D = kDim;
    struct Case {
        const char* name;
        std::string more;
        bool focus;
        const char* radio;
        std::vector<SGlyph> expected;
    };
    std::vector<SGlyph> plain = glyphs("118.00", 15, {N, N, N, N, N, N});
    std::vector<SGlyph> standby = glyphs("120.50", 95, {N, N, N, N, N, N});
    std::vector<SGlyph> both = plain;
    both.insert(both.end(), standby.begin(), standby.end());
    // Taking the focus selects the first group, the active whole MHz, so "118" is bright while the
    // point and the fraction stay normal.
    std::vector<SGlyph> focused = glyphs("118.00", 15, {H, H, H, N, N, N});
    focused.insert(focused.end(), standby.begin(), standby.end());
    std::vector<SGlyph> dimmed = plain;
    for (const SGlyph& g : glyphs("120.50", 95, {D, D, D, D, D, D})) dimmed.push_back(g);
    // "12.5" ends after four characters; each keeps the colour of its
    // position: the point third is in the whole group, the 5 fourth is the
    // point's (never highlighted).
    std::vector<SGlyph> shorter = glyphs("12.5", 15, {H, H, H, N});
    for (const SGlyph& g : glyphs("12.5", 95, {N, N, N, N})) shorter.push_back(g);
    ShortTextComm shortRadio(2);
    // The manager is lent a pointer to a local object, which must therefore outlive the aircraft.
    craft->manager()->AddRadio(&shortRadio);
    const Case cases[] = {
        {"plain", "", false, "comm\n1\n", both},
        {"focus selects the active whole MHz", "", true, "comm\n1\n", focused},
        {"sdim dims every standby character", "<sdim>\n", false, "comm\n1\n", dimmed},
        {"a short text stops at its end", "", true, "comm\n2\n", shorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.clear();
        std::string tags = faceTags("comm", c.more);
        // The 7 is the length of the replaced text, four letters, a newline, the digit and a
        // newline. The first match is the radio entry near the top of the tags.
        tags.replace(tags.find("comm\n1\n"), 7, c.radio);
        auto gauge = face<CGenericCommRadioGauge>(tags);
        if (c.focus) gauge->TakeFocus();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame.glyphsAt(25), c.expected);
        gauge->ReleaseFocus();
    }
    // The aircraft goes before the radio it was lent.
    craft.reset();
}

TEST_F(GenericRadioFaceTest, NothingIsDrawnWithoutAStandbyRectangleOrWithTheRadioOff)
{
    GlyphFrame frame(400, 80);
    // Only 'ca01' is given, so the standby frequency has no place. The row then reads "118.00" and
    // nothing more, as textAt collects the glyphs of the whole row.
    std::string tags = "<size>\n10\n20\n300\n40\n<radi>\ncomm\n1\n" + area("ca01", 5, 5, 30, 12);
    auto gauge = face<CGenericCommRadioGauge>(tags);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.textAt(25), "118.00");
    frame.clear();
    comm()->SetCircuitState(0);
    gauge->Draw(gauge->GetLayer());
    // Counts lit pixels over the whole frame, not just the text row, so a stray mark anywhere
    // would fail the test.
    EXPECT_EQ(frame.litCount(), 0);
}

TEST_F(GenericRadioFaceTest, HoverHighlightsForOneFrameAndKeepsASelection)
{
    GlyphFrame frame(400, 80);
    auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
    gauge->MouseOver(areaPoint(2).x, areaPoint(2).y);
    EXPECT_EQ(gauge->GetHighlight(1), CGenericRadioGauge::kHovered);
    gauge->Draw(gauge->GetLayer());
    // Index 4 is the first digit after the point in "118.00": 0 to 2 are the whole MHz and 3 is
    // the point. Group 1, hit through area 2, is the active fraction.
    EXPECT_EQ(frame.glyphsAt(25)[4].rgb, kHighlight);
    EXPECT_EQ(gauge->GetHighlight(1), CGenericRadioGauge::kNotHighlighted);
    gauge->TakeFocus();
    // The pointer is over the group that the focus has selected. Hovering must not replace the
    // stronger state, and the draw that clears a hover must leave the selection in place.
    gauge->MouseOver(areaPoint(1).x, areaPoint(1).y);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(gauge->GetHighlight(0), CGenericRadioGauge::kSelected);
}

TEST_F(GenericRadioFaceTest, TheFocusEndsAtTheEightiethFrameAndAKeyPutsItOff)
{
    GlyphFrame frame(400, 80);
    struct Case {
        const char* name;
        int keyAfterFrame;  // 0: none
        int releasedAt;
    };
    // Eighty frames of 4096 are 327680 units, or 5 seconds. A key pressed after frame 40 starts
    // the full time again, so the release comes at 40 + 80 = 120.
    const Case cases[] = {{"no key", 0, 80}, {"a key after frame 40", 40, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
        gauge->TakeFocus();
        int released = 0;
        // The limit of 200 ends the loop even if the focus is never given up; released then stays
        // 0 and the comparison fails. The focus is checked before the key is sent, so the key
        // counts from the next frame.
        for (int drawn = 1; drawn <= 200 && !released; ++drawn) {
            gauge->Draw(gauge->GetLayer());
            if (!gauge->HasFocus()) released = drawn;
            if (drawn == c.keyAfterFrame) gauge->SelectNextGroup();
        }
        EXPECT_EQ(released, c.releasedAt);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gauge->GetHighlight(i), 0) << i;
        EXPECT_EQ(gauge->GetFocusCountdown(), 0);
    }
}

TEST_F(GenericRadioFaceTest, KeysStepTheSelectedGroup)
{
    auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
    comm()->SetCommFrequency(121.5, 0);
    comm()->SetStandby(125.0);
    // No group selected: nothing changes.
    gauge->IncreaseSelected();
    gauge->DecreaseSelected();
    EXPECT_NEAR(comm()->GetCommFrequency(0), 121.5, 1e-9);
    EXPECT_NEAR(comm()->GetStandby(), 125.0, 1e-9);
    // A key that changes no frequency still restarts the focus time.
    EXPECT_EQ(gauge->GetFocusCountdown(), CGenericRadioGauge::kFocusTime);
    struct Case {
        int selects;  // SelectNextGroup calls from none
        bool increase;
        double active, standby;
    };
    // The groups follow in the order active whole, active fraction, standby whole, standby
    // fraction. A fifth call wraps to the first, so the last row ends with the same values as the
    // first.
    const Case cases[] = {
        {1, true, 122.5, 125.0},
        {2, true, 121.525, 125.0},
        {3, false, 121.5, 124.0},
        {4, false, 121.5, 125.975},  // the kHz wraps inside the MHz
        {5, true, 122.5, 125.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selects);
        comm()->SetCommFrequency(121.5, 0);
        comm()->SetStandby(125.0);
        // One face serves all the rows, so the selection must be dropped for the calls to count
        // from none, just as both frequencies are set afresh.
        gauge->ReleaseFocus();
        for (int i = 0; i < c.selects; ++i) gauge->SelectNextGroup();
        if (c.increase) gauge->IncreaseSelected();
        else gauge->DecreaseSelected();
        EXPECT_NEAR(comm()->GetCommFrequency(0), c.active, 1e-9);
        EXPECT_NEAR(comm()->GetStandby(), c.standby, 1e-9);
    }
}

TEST_F(GenericRadioFaceTest, WithoutARadioKeysMoveOnlyTheSelectionAndReleasesCallNothing)
{
    auto gauge = face<CGenericCommRadioGauge>(faceTags("comm"));
    gauge->SetOwner(nullptr, &panel);
    // The face had found comm 1 when it was made. Updating it with no owner leaves it without a
    // radio, which the check below confirms before the keys are tried.
    gauge->Update();
    ASSERT_EQ(gauge->GetRadio(), nullptr);
    gauge->TakeFocus();
    gauge->SelectNextGroup();
    EXPECT_EQ(gauge->GetHighlight(1), CGenericRadioGauge::kSelected);
    gauge->IncreaseSelected();
    EXPECT_EQ(gauge->GetFocusCountdown(), CGenericRadioGauge::kFocusTime);
    CEventHandler* capture = nullptr;
    // Area 6 would transfer on release. Without a radio the press is refused, and the release that
    // follows has no pressed area to act for and answers 0.
    EXPECT_EQ(gauge->OnMouseDown(areaPoint(6).x, areaPoint(6).y, kLeft, capture), 0);
    EXPECT_EQ(gauge->MouseReleased(0, 0, kLeft), 0);
}

TEST_F(GenericRadioFaceTest, TheRadioIsKeptOnlyWhenItIsOfTheFacesClass)
{
    struct Case {
        const char* name;
        bool navFace;
        const char* radio;
        int expected;  // subsystem position, 0 none
    };
    // The lookup goes by the type and number in the tags, and the radio found must then be of the
    // face's own class. A nav face told to use "comm" finds a real radio and still ends with none.
    const Case cases[] = {
        {"comr finds comm 1", false, "comm", 1},
        {"navr finds navi 1", true, "navi", 2},
        {"navr drops a comm radio", true, "comm", 0},
        {"comr drops a nav radio", false, "navi", 0},
        {"no such radio", false, "xpdr", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGenericRadioGauge> gauge;
        if (c.navFace) gauge = face<CGenericNavRadioGauge>(faceTags(c.radio));
        else gauge = face<CGenericCommRadioGauge>(faceTags(c.radio));
        EXPECT_EQ(gauge->GetRadio(), c.expected ? unit(c.expected) : nullptr);
    }
}

TEST_F(GenericRadioFaceTest, ThirteenPixelDigitsWithFt13)
{
    GlyphFrame frame(400, 80);
    for (bool large : {false, true}) {
        frame.clear();
        auto gauge = face<CGenericNavRadioGauge>(faceTags("navi", large ? "<ft13>\n" : ""));
        gauge->Draw(gauge->GetLayer());
        const std::vector<SGlyph> glyphs = frame.glyphsAt(25);
        // Stops the test on an empty row, as the next line reads the first glyph. That glyph's
        // height tells the font: 3 rows for the usual digits, 5 for the 13-pixel ones.
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs[0].height, large ? kDigit13Height : kDigitHeight);
    }
}

} // namespace
