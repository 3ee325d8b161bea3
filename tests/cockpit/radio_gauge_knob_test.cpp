// The navigation ('nrdg') and communication ('comm') radio faces: the radio
// asked of the vehicle by unit id, the held knob with its repeat and the
// re-tune on release, the swap area and its light; and which radio each
// face binds in an aircraft whose radios answer to unit ids.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avionics/radio/comm_radio.h"
#include "avionics/radio/nav_radio.h"
#include "cockpit/radios/generic_comm_nav_gauge.h"
#include "cockpit/radios/generic_transponder_gauge.h"
#include "cockpit/radios/radio_gauge.h"
#include "radio_gauge_fixture.h"

namespace {

using namespace radio_gauge_test;

// A navigation radio that counts its tunings.
class CountingNav : public CNavRadio {
public:
    CountingNav()
    {
        unitId = STag('nav9');
    }
    double SetFrequency(double frequency) override
    {
        ++tunings;
        return CNavRadio::SetFrequency(frequency);
    }
    int tunings = 0;
};

// The face at (10, 20): knob 20..40 x 25..35, swap 50..70 x 25..35 (panel
// coordinates, edges included).
std::string knobFaceTags(const char* unitId, const std::string& swapLight = "")
{
    return std::string("<size>\n10\n20\n100\n30\n<unid>\n") + unitId + "\n<knob>\n20\n25\n40\n35\n<swap>\n50\n25\n70\n35\n" +
        (swapLight.empty() ? "" : swapLight + "\n");
}

class KnobRadioTest : public RadioGaugeTest {
protected:
    // An aircraft with a navigation radio answering to 'nav1' and a
    // communication radio without a unit id of its own.
    void SetUp() override
    {
        RadioGaugeTest::SetUp();
        makeAircraft(radioSubsystem("navi", "<unId>\nnav1\n") + radioSubsystem("comm") + radioSubsystem("xpdr"),
            avionics_test::radioEntry("rdio", "navi", 1) + avionics_test::radioEntry("rdio", "comm", 1) +
                avionics_test::radioEntry("rdio", "xpdr", 1));
    }
    CNavRadio* nav() { return unit<CNavRadio>(1); }
    CCommRadio* comm() { return unit<CCommRadio>(2); }

    static int press(CGauge& gauge, int32_t x, int32_t y, int32_t buttons)
    {
        CEventHandler* capture = nullptr;
        const int answer = gauge.OnMouseDown(x, y, buttons, capture);
        EXPECT_EQ(capture, answer ? &gauge : nullptr);
        return answer;
    }
};

TEST_F(KnobRadioTest, EachFaceBindsOnlyItsKindByUnitIdOrTypeAndNumber)
{
    struct Case {
        const char* name;
        std::unique_ptr<CGauge> gauge;
        CRadio* expected;
    };
    auto radioOf = [](CGauge& gauge) -> CRadio* {
        if (auto* knob = dynamic_cast<CKnobRadioGauge*>(&gauge)) return knob->GetRadio();
        return dynamic_cast<CGenericRadioGauge&>(gauge).GetRadio();
    };
    std::vector<Case> cases;
    cases.push_back({"nrdg of unit id nav1 binds the nav radio", face<CNavRadioGauge>(knobFaceTags("nav1")), nav()});
    cases.push_back({"nrdg of unit id comm finds the comm radio and drops it", face<CNavRadioGauge>(knobFaceTags("comm")),
        nullptr});
    cases.push_back({"comm of unit id comm binds it", face<CCommRadioGauge>(knobFaceTags("comm", "swaplite.pbm")), comm()});
    cases.push_back({"comm of unit id nav1 drops the nav radio", face<CCommRadioGauge>(knobFaceTags("nav1", "swaplite.pbm")), nullptr});
    cases.push_back({"comr of comm 1 binds the comm radio", face<CGenericCommRadioGauge>("<radi>\ncomm\n1\n"), comm()});
    cases.push_back(
        {"navr of navi 1 binds nothing: that radio answers to nav1", face<CGenericNavRadioGauge>("<radi>\nnavi\n1\n"),
            nullptr});
    cases.push_back({"navr of nav1 1 binds it", face<CGenericNavRadioGauge>("<radi>\nnav1\n1\n"), nav()});
    cases.push_back(
        {"xpdr naming the comm radio binds nothing", face<CGenericTransponderGauge>("<radi>\ncomm\n1\n"), nullptr});
    for (const Case& c : cases) EXPECT_EQ(radioOf(*c.gauge), c.expected) << c.name;
}

TEST_F(KnobRadioTest, TheHeldKnobStepsAtThePressAndEverySixteenthOfASecond)
{
    auto gauge = face<CNavRadioGauge>(knobFaceTags("nav1"));
    nav()->SetNavFrequency(110.0, 0);
    struct Poll {
        int index;
        double frequency;
    };
    // The press steps at once; the default MouseHeld repeats the press, so
    // polls 2 and 4 step again.
    EXPECT_EQ(press(*gauge, 30, 30, kRight), 1);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 110.05, 1e-9);
    std::vector<int> steps;
    double last = nav()->GetNavFrequency(0);
    for (int p = 1; p <= 4; ++p) {
        gauge->MouseHeld(30, 30, kRight);
        if (nav()->GetNavFrequency(0) != last) steps.push_back(p);
        last = nav()->GetNavFrequency(0);
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 4}));
    EXPECT_NEAR(nav()->GetNavFrequency(0), 110.15, 1e-9);
    gauge->MouseReleased(30, 30, kRight);
    EXPECT_EQ(gauge->GetTimer(), 0);
    // Left (or middle) steps down.
    press(*gauge, 20, 25, kMiddle);
    EXPECT_NEAR(nav()->GetNavFrequency(0), 110.10, 1e-9);
    gauge->MouseReleased(20, 25, kMiddle);
}

TEST_F(KnobRadioTest, TheReleaseOverTheKnobTunesOnceMore)
{
    CountingNav counting;
    auto gauge = face<CNavRadioGauge>(knobFaceTags("nav9"));
    ASSERT_EQ(gauge->GetRadio(), nullptr);
    // A radio listed after the face's update is found when it is drawn.
    craft->manager()->AddRadio(&counting);
    counting.SetCircuitState(1);
    gauge->Draw(gauge->GetLayer());
    ASSERT_EQ(gauge->GetRadio(), &counting);
    press(*gauge, 30, 30, kRight);
    const int before = counting.tunings;
    gauge->MouseReleased(30, 30, kRight);
    EXPECT_EQ(counting.tunings, before + 1);
    // Released elsewhere: no tuning, no swap.
    press(*gauge, 30, 30, kRight);
    const double standby = counting.GetStandby();
    const int tunings = counting.tunings;
    gauge->MouseReleased(90, 30, kRight);
    EXPECT_EQ(counting.tunings, tunings);
    EXPECT_EQ(counting.GetStandby(), standby);
    // The gauge, then the aircraft, go before the radio they were lent.
    gauge.reset();
    craft.reset();
}

TEST_F(KnobRadioTest, TheSwapLightShowsWhileHeldAndTheReleaseOverItSwaps)
{
    // Index 7 of a grey palette.
    cockpit_test::writePBM(temp_.path(), "swaplite.pbm", std::vector<uint8_t>(12, 7), 4, 3);
    std::string grey;
    for (int i = 0; i < 768; ++i) grey.push_back(static_cast<char>(i / 3));
    temp_.write("art/swaplite.ACT", grey);
    GlyphFrame frame(200, 80);
    auto gauge = face<CCommRadioGauge>(knobFaceTags("comm", "swaplite.pbm"));
    ASSERT_EQ(gauge->GetSwapLightName(), "swaplite.pbm");
    comm()->SetCommFrequency(121.5, 0);
    comm()->SetStandby(125.0);
    struct Case {
        const char* name;
        bool held;
        int32_t releaseX;
        bool lit;
        double active;
    };
    const Case cases[] = {
        {"held and released over it", true, 60, true, 125.0},
        {"released off it", true, 90, true, 121.5},
        {"not held", false, 60, false, 121.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.clear();
        comm()->SetCommFrequency(121.5, 0);
        comm()->SetStandby(125.0);
        if (c.held) {
            EXPECT_EQ(press(*gauge, 55, 30, kLeft), 1);
            gauge->MouseHeld(55, 30, kLeft);
        }
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame.rgb(50, 25) == 0x070707u, c.lit);
        // One frame only.
        frame.clear();
        gauge->Draw(gauge->GetLayer());
        EXPECT_EQ(frame.litCount(), 0);
        if (c.held) gauge->MouseReleased(c.releaseX, 30, kLeft);
        EXPECT_NEAR(comm()->GetCommFrequency(0), c.active, 1e-9);
    }
}

TEST_F(KnobRadioTest, ARadioThatIsOffTakesNoPress)
{
    auto gauge = face<CCommRadioGauge>(knobFaceTags("comm", "swaplite.pbm"));
    comm()->SetCircuitState(0);
    EXPECT_EQ(press(*gauge, 30, 30, kRight), 0);
    EXPECT_EQ(press(*gauge, 55, 30, kRight), 0);
    comm()->SetCircuitState(1);
    // Outside both areas nothing is taken either.
    EXPECT_EQ(press(*gauge, 45, 30, kRight), 0);
}

} // namespace
