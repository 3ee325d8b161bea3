// The first King radio faces ('kn53' nav, 'ky96' comm) over real radios:
// the padded frequency text, the click zones taken from the digit font's
// metrics, the release that acts only for a press the base took, the one
// frame a flashed field stays bright, and the select key's one-second clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "cockpit/king/king_fields.h"
#include "cockpit/king/king_radio_gauges.h"
#include "radio_gauge_fixture.h"
#include "render/video/engine_timer.h"

namespace {

using namespace radio_gauge_test;

constexpr uint32_t kKingNormal = rgbOf(215, 90, 0);
constexpr uint32_t kKingBright = rgbOf(230, 110, 0);

// The select clock reads this instead of the engine's timer.
int32_t gFakeTicks = 0;
int32_t fakeTicks() { return gFakeTicks; }
int32_t ticksOfSeconds(double seconds) { return static_cast<int32_t>(seconds * kTicksPerSecond); }

// A face at (10, 20) whose swap rectangle covers both fields: active at
// (20, 30), standby at (60, 30). In the test's digit font '0' is 1 wide and
// '.' 11, spacing 1, rows 3 high: the active MHz zone is 20..26, its
// hundredths 38..42, the standby zones 60..66 and 78..82, the row 30..33.
std::string kingFaceTags(const char* unitId, bool comm)
{
    return std::string("<size>\n10\n20\n100\n30\n<unid>\n") + unitId + "\n<knob>\n200\n200\n210\n210\n<swap>\n10\n25\n100\n40\n" +
        (comm ? "swaplite.pbm\n" : "") + "<use_>\n20\n30\n<stby>\n60\n30\n";
}

class KingRadioFaceTest : public RadioGaugeTest {
protected:
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("navi", "<unId>\nnav1\n") + radioSubsystem("comm"),
            avionics_test::radioEntry("rdio", "navi", 1) + avionics_test::radioEntry("rdio", "comm", 1));
        gFakeTicks = 0;
    }
    CNavRadio* nav() { return unit<CNavRadio>(1); }
    CCommRadio* comm() { return unit<CCommRadio>(2); }

    // A press and its release at one point; the press's answer.
    static int click(CGauge& gauge, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const int taken = gauge.OnMouseDown(x, y, buttons, capture);
        gauge.MouseReleased(x, y, buttons);
        return taken;
    }

    test_support::RestoredValue<int32_t (*)()> savedTicks_{CKingSelectClock::sTicks};
};

TEST(KingFrequencyText, IsPaddedWithZerosToSixCharacters)
{
    const struct {
        double mhz;
        const char* text;
    } cases[] = {
        {118.0, "118.00"}, {8.5, "008.50"}, {0.0, "000.00"}, {108.05, "108.05"}, {1215.25, "1215.25"},
        // A 25-kHz channel shows its MHz and first two kHz digits.
        {118.075, "118.07"}, {118.1, "118.10"}, {121.125, "121.12"},
    };
    for (const auto& c : cases) EXPECT_EQ(kingFrequencyText(c.mhz), c.text) << c.mhz;
    // Every channel of the comm band, as the KY 96 face shows it.
    for (int32_t n = 0; n < 760; ++n) {
        const int32_t khz = 118000 + 25 * n;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%d.%02d", khz / 1000, khz % 1000 / 10);
        EXPECT_EQ(kingFrequencyText(118.0 + n * 0.025), expected) << khz;
    }
}

TEST_F(KingRadioFaceTest, TheZonesOfTheNavFaceStepTheirPartOfTheFrequency)
{
    auto gauge = face<CBasicKingNavRadioGauge>(kingFaceTags("nav1", false));
    ASSERT_EQ(gauge->GetRadio(), nav());
    const struct {
        const char* name;
        int32_t x, y, buttons;
        double active, standby;
    } cases[] = {
        {"left on the active MHz", 20, 30, kLeft, 111.50, 110.50},
        {"on x + 3 digit advances, still MHz", 26, 30, kLeft, 111.50, 110.50},
        {"between MHz and hundredths", 27, 30, kLeft, 110.50, 110.50},
        {"right on the MHz steps down", 23, 31, kRight, 109.50, 110.50},
        {"hundredths left edge", 38, 30, kLeft, 110.55, 110.50},
        {"hundredths on the row's last line, right", 42, 33, kRight, 110.45, 110.50},
        {"one row below the row", 42, 34, kLeft, 110.50, 110.50},
        {"standby MHz, right", 60, 30, kRight, 110.50, 109.50},
        {"standby hundredths, right", 82, 30, kRight, 110.50, 110.45},
        {"standby hundredths, middle steps up", 78, 30, kMiddle, 110.50, 110.55},
        {"swap rectangle outside the zones: no swap on this face", 95, 30, kLeft, 110.50, 110.50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav()->SetNavFrequency(110.50, 0);
        nav()->SetStandby(110.50);
        EXPECT_EQ(click(*gauge, c.x, c.y, c.buttons), 1);
        EXPECT_NEAR(nav()->GetNavFrequency(0), c.active, 1e-9);
        EXPECT_NEAR(nav()->GetStandby(), c.standby, 1e-9);
    }
}

// A tuning knob laid over the standby MHz digits: a press there, held for a
// few polls, steps the standby MHz at its release and leaves the active
// frequency alone; outside the digits the knob still tunes.
TEST_F(KingRadioFaceTest, APressOnDigitsUnderTheKnobActsOnTheDigitsOnly)
{
    auto gauge = face<CBasicKingNavRadioGauge>(std::string("<size>\n10\n20\n100\n30\n<unid>\nnav1\n"
                                                           "<knob>\n55\n28\n90\n35\n<use_>\n20\n30\n<stby>\n60\n30\n"));
    const struct {
        const char* name;
        int32_t x, buttons;
        double active, standby;
    } cases[] = {
        {"standby MHz, left", 60, kLeft, 110.50, 111.50},
        {"standby MHz, right", 64, kRight, 110.50, 109.50},
        {"standby hundredths, left", 80, kLeft, 110.50, 110.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav()->SetNavFrequency(110.50, 0);
        nav()->SetStandby(110.50);
        CEventHandler* capture = nullptr;
        for (int poll = 0; poll < 4; ++poll) EXPECT_EQ(gauge->OnMouseDown(c.x, 30, c.buttons, capture), 1);
        EXPECT_EQ(capture, gauge.get());
        gauge->MouseReleased(c.x, 30, c.buttons);
        EXPECT_NEAR(nav()->GetNavFrequency(0), c.active, 1e-9);
        EXPECT_NEAR(nav()->GetStandby(), c.standby, 1e-9);
    }
    // Between the fields the knob steps the active frequency.
    nav()->SetNavFrequency(110.50, 0);
    EXPECT_EQ(click(*gauge, 70, 30, kLeft), 1);
    EXPECT_NE(nav()->GetNavFrequency(0), 110.50);
}

TEST_F(KingRadioFaceTest, AReleaseActsOnlyForAPressTheBaseTook)
{
    auto gauge = face<CBasicKingNavRadioGauge>(kingFaceTags("nav1", false));
    nav()->SetNavFrequency(110.50, 0);
    // A release with no press before it.
    gauge->MouseReleased(20, 30, kLeft);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 110.50, 1e-9);
    // The radio off: the press is not taken and the release changes nothing.
    nav()->SetCircuitState(0);
    EXPECT_EQ(click(*gauge, 20, 30, kLeft), 0);
    nav()->SetCircuitState(1);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 110.50, 1e-9);
}

// The comm face's base release follows the zone's step, so over its swap
// rectangle a zone steps and then the frequencies swap.
TEST_F(KingRadioFaceTest, TheCommFaceStepsItsZonesThenSwapsLikeItsBase)
{
    auto gauge = face<CBasicKingCommRadioGauge>(kingFaceTags("comm", true));
    ASSERT_EQ(gauge->GetRadio(), comm());
    const struct {
        const char* name;
        int32_t x, buttons;
        double active, standby;
    } cases[] = {
        {"active MHz up", 21, kLeft, 121.50, 119.00},
        {"active hundredths up", 40, kMiddle, 121.50, 118.10},
        {"standby MHz down", 62, kRight, 120.50, 118.00},
        {"outside the zones only the swap", 95, kLeft, 121.50, 118.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        comm()->SetCommFrequency(118.0, 0);
        comm()->SetStandby(121.5);
        EXPECT_EQ(click(*gauge, c.x, 30, c.buttons), 1);
        EXPECT_NEAR(comm()->GetCommFrequency(0), c.active, 1e-3);
        EXPECT_NEAR(comm()->GetStandby(), c.standby, 1e-3);
    }
}

TEST_F(KingRadioFaceTest, AFlashedFieldIsBrightForOneFrameAndAnOffRadioDrawsNothing)
{
    GlyphFrame frame(220, 80);
    auto gauge = face<CBasicKingNavRadioGauge>(kingFaceTags("nav1", false));
    nav()->SetNavFrequency(110.50, 0);
    nav()->SetStandby(113.90);
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.textAt(30), "110.50113.90");
    for (const SGlyph& g : frame.glyphsAt(30)) EXPECT_EQ(g.rgb, kKingNormal) << g;

    // A hover over the standby hundredths flashes them once.
    gauge->MouseOver(80, 31);
    frame.clear();
    gauge->Draw(gauge->GetLayer());
    std::vector<uint32_t> colours;
    for (const SGlyph& g : frame.glyphsAt(30)) colours.push_back(g.rgb);
    const std::vector<uint32_t> flashed{kKingNormal, kKingNormal, kKingNormal, kKingNormal, kKingNormal, kKingNormal,
        kKingNormal, kKingNormal, kKingNormal, kKingNormal, kKingBright, kKingBright};
    EXPECT_EQ(colours, flashed);
    frame.clear();
    gauge->Draw(gauge->GetLayer());
    for (const SGlyph& g : frame.glyphsAt(30)) EXPECT_EQ(g.rgb, kKingNormal) << g;

    nav()->SetCircuitState(0);
    frame.clear();
    gauge->Draw(gauge->GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
}

TEST_F(KingRadioFaceTest, TheSelectKeyStartsAfreshAfterASecond)
{
    CKingSelectClock::sTicks = &fakeTicks;
    auto gauge = face<CBasicKingNavRadioGauge>(kingFaceTags("nav1", false));
    gFakeTicks = ticksOfSeconds(10.0);
    gauge->TakeFocus();
    const struct {
        double at;
        bool mhz;
    } presses[] = {
        {11.5, true}, {12.0, false}, {12.4, true}, {13.4, true}, {13.9, false},
    };
    for (const auto& p : presses) {
        gFakeTicks = ticksOfSeconds(p.at);
        gauge->SelectNextGroup();
        EXPECT_EQ(gauge->GetActiveField().mhzFlag, p.mhz ? 2 : 0) << p.at;
        EXPECT_EQ(gauge->GetActiveField().hundredthsFlag, p.mhz ? 0 : 2) << p.at;
    }
    gauge->ReleaseFocus();
    EXPECT_EQ(gauge->GetActiveField().hundredthsFlag, 0);
}

TEST_F(KingRadioFaceTest, TheKeysStepTheSelectionOnlyWithTheRadioOn)
{
    CKingSelectClock::sTicks = &fakeTicks;
    struct Case {
        const char* name;
        bool comm;
        bool on;
        double afterIncrease;  // from 110.50 (nav) or 118.00 (comm), MHz selected
        bool selectMoves;      // a quick second select reaches the hundredths
    };
    const Case cases[] = {
        {"nav on", false, true, 111.50, true},
        {"nav off: no step, the selection still moves", false, false, 110.50, true},
        {"comm on", true, true, 119.00, true},
        {"comm off: no step, no move", true, false, 118.00, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav()->SetNavFrequency(110.50, 0);
        comm()->SetCommFrequency(118.0, 0);
        std::unique_ptr<CGauge> owned;
        CKingFrequencyFace<CNavRadioGauge>* navFace = nullptr;
        CKingFrequencyFace<CCommRadioGauge>* commFace = nullptr;
        if (c.comm) {
            auto g = face<CBasicKingCommRadioGauge>(kingFaceTags("comm", true));
            commFace = g.get();
            owned = std::move(g);
        } else {
            auto g = face<CBasicKingNavRadioGauge>(kingFaceTags("nav1", false));
            navFace = g.get();
            owned = std::move(g);
        }
        CRadio* radio = c.comm ? static_cast<CRadio*>(comm()) : nav();
        gFakeTicks = 0;
        owned->TakeFocus();
        radio->SetCircuitState(c.on ? 1 : 0);
        if (navFace) navFace->IncreaseSelected();
        else commFace->IncreaseSelected();
        EXPECT_NEAR(radio->GetFrequency(0), c.afterIncrease, 1e-9);
        gFakeTicks = ticksOfSeconds(0.5);
        if (navFace) navFace->SelectNextGroup();
        else commFace->SelectNextGroup();
        const uint8_t hundredths =
            navFace ? navFace->GetActiveField().hundredthsFlag : commFace->GetActiveField().hundredthsFlag;
        EXPECT_EQ(hundredths, c.selectMoves ? 2 : 0);
        radio->SetCircuitState(1);
    }
}

} // namespace

namespace {

// An RNAV receiver whose readouts are those of a DME station 5.3 nm off,
// closing at 148 knots.
class FixedRNav : public CRNavRadio {
public:
    FixedRNav() { unitId = STag('rnv9'); }
    void GetDistanceText(VRKStr& out) const override { out = "05.3"; }
    void GetSpeedText(VRKStr& out) const override { out = "148"; }
    void GetTimeText(VRKStr& out) const override { out = "02"; }
};

// Readouts far enough apart for the test font's wide capitals.
std::string rnavFaceTags(const char* unitId)
{
    return std::string("<size>\n10\n20\n380\n80\n<unid>\n") + unitId +
        "\n<swap>\n10\n25\n100\n40\n<frq_>\n20\n30\n<nm__>\n20\n50\n<kt__>\n150\n50\n<min_>\n250\n50\n"
        "<mode>\n20\n70\n<use_>\n200\n70\n<dsp_>\n300\n70\n";
}

TEST_F(KingRadioFaceTest, TheRNavFaceShowsItsReadoutsAndIgnoresAPlainNavRadio)
{
    GlyphFrame frame(400, 100);
    auto plain = face<CComplexKingNavRadioGauge>(rnavFaceTags("nav1"));
    EXPECT_EQ(plain->GetRadio(), nullptr);
    plain->Draw(plain->GetLayer());
    EXPECT_EQ(frame.litCount(), 0);
    EXPECT_EQ(click(*plain, 21, 30, kLeft), 0);

    FixedRNav rnav;
    craft->manager()->AddRadio(&rnav);
    rnav.SetCircuitState(1);
    rnav.SetNavFrequency(110.50, 0);
    auto gauge = face<CComplexKingNavRadioGauge>(rnavFaceTags("rnv9"));
    gauge->Draw(gauge->GetLayer());
    ASSERT_EQ(gauge->GetRadio(), &rnav);
    const struct {
        int32_t row;
        const char* text;
    } rows[] = {
        {30, "110.50"},     // the frequency at 'frq_'
        {34, "FRQ"},        // its label one digit row plus one below
        {50, "05.314802"},  // distance, speed, time
        {54, "NMKTMIN"},
        {70, "VOR00"},      // the fixed mode and the two waypoints
        {74, "USEDSP"},
    };
    for (const auto& r : rows) EXPECT_EQ(frame.textAt(r.row), r.text) << r.row;

    // A hover flashes one part of the frequency and clears the other.
    gauge->MouseOver(21, 30);
    gauge->MouseOver(40, 30);
    EXPECT_EQ(gauge->GetActiveField().mhzFlag, 0);
    EXPECT_EQ(gauge->GetActiveField().hundredthsFlag, 1);
    gauge.reset();
    plain.reset();
    craft.reset();
}

} // namespace
