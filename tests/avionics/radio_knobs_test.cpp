// The frequency arithmetic behind the radios' knobs: digit rolls, kHz steps
// inside the MHz, band wraps, standby steps and the seek lap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"

namespace {

// A radio that counts the frequencies a seek tries.
template <class Base> class Counting : public Base {
public:
    double SetFrequency(double frequency) override
    {
        // The seeks tune through this virtual method, so each channel tried is counted. Tuning
        // done by a test itself counts too, which is why the tests set tries back to 0 before
        // seeking.
        ++tries;
        return Base::SetFrequency(frequency);
    }
    int tries = 0;
};

std::string navText(const CRadio& radio, int32_t which)
{
    VRKStr text;
    radio.GetNavFrequencyText(text, which);
    return text.getText();
}

TEST(RadioDigits, OnlyTheDigitsThatKeepTheValueInTheBandTakeTurns)
{
    const CNavRadio radio;
    struct Case {
        double value;
        int32_t place;
        int32_t direction;
        double expected;
    };
    const Case cases[] = {
        {117.95, 10, +1, 117.95},  // only the tens digit 1 keeps 1x7.95 in 108..117.95
        {117.95, 10, -1, 117.95},
        {108.0, 1, +1, 109.0},
        {109.0, 1, +1, 108.0},
        {108.0, 1, -1, 109.0},
        {109.0, 1, -1, 108.0},
        {112.3, 1, +1, 113.3},     // the fraction stays
        {117.3, 1, +1, 110.3},     // 118.3 leaves the band: back to the lowest digit in it
        {110.3, 1, -1, 117.3},
        {112.3, 100, +1, 112.3},   // only the hundreds digit 1 fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.place));
        const double got = c.direction > 0 ? radio.IncrementDigit(c.value, c.place, 108.0, 117.95)
                                           : radio.DecrementDigit(c.value, c.place, 108.0, 117.95);
        EXPECT_NEAR(got, c.expected, 1e-9);
    }
}

TEST(RadioDigits, AValueNoDigitCanKeepInTheBandStaysAsItIs)
{
    const CNavRadio radio;
    // A band upside down, a band no digit reaches, a value that is no number.
    EXPECT_EQ(radio.IncrementDigit(112.5, 1, 120.0, 110.0), 112.5);
    // Turning the units of 112.5 yields 110.5 to 119.5, none of which reaches a band starting at
    // 200, so the value comes back unchanged.
    EXPECT_EQ(radio.DecrementDigit(112.5, 1, 200.0, 300.0), 112.5);
    EXPECT_TRUE(std::isnan(radio.IncrementDigit(std::nan(""), 1, 108.0, 117.95)));
    // Place 0 names no digit, and the value comes back as it was.
    EXPECT_EQ(radio.IncrementDigit(112.5, 0, 108.0, 117.95), 112.5);
}

TEST(RadioFractions, TheKilohertzStepWrapsInsideTheMegahertz)
{
    const CNavRadio radio;
    struct Case {
        double value;
        double step;
        bool up;
        double expected;
    };
    // The kHz are counted modulo 1000 and the MHz stay put: 975 + 25 gives 0 within 118, and 10 -
    // 25 gives 985 within 0. A step of 0.0 only cuts the value to whole kHz.
    const Case cases[] = {
        {118.975, 0.025, true, 118.0},
        {118.0, 0.05, true, 118.05},
        {118.0, 0.025, false, 118.975},
        // 130.2 x 1000 lies a hair below 130200: still 130.225, not 130.224.
        {130.2, 0.025, true, 130.225},
        {108.1, 0.05, true, 108.15},
        {109.95, 0.05, true, 109.0},
        {110.12345, 0.0, true, 110.123},
        // Below the step the kHz still wrap inside the MHz.
        {0.01, 0.025, false, 0.985},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.up ? " up " : " down ") + std::to_string(c.step));
        const double got = c.up ? radio.FractionStepUp(c.value, c.step) : radio.FractionStepDown(c.value, c.step);
        EXPECT_NEAR(got, c.expected, 1e-9);
    }
}

TEST(RadioFractions, NoThreeDecimalFrequencyLosesAKilohertz)
{
    // Every channel of the VHF bands in 1-kHz steps: a 25-kHz step up and
    // down again comes back to it.
    const CNavRadio radio;
    for (int32_t khz = 100000; khz < 140000; ++khz) {
        // Most of these quotients have no exact binary form and may lie slightly below the decimal
        // value, where plain truncation would drop a kHz.
        const double value = khz / 1000.0;
        const double up = radio.FractionStepUp(value, 0.025);
        // The expected value is worked out in integers, free of rounding: 118990 gives 118000 +
        // (990 + 25) % 1000 = 118015.
        const int32_t expected = (khz / 1000) * 1000 + (khz % 1000 + 25) % 1000;
        ASSERT_EQ(std::lround(up * 1000.0), expected) << value;
        // Rounding above accepts up to half a kHz of error; this also requires that nothing is
        // left over below the kHz.
        ASSERT_NEAR(up, expected / 1000.0, 1e-9) << value;
    }
}

TEST(NavRadioTuning, TheBandWrapsBothWaysAndKeepsWholeKilohertz)
{
    struct Case {
        bool directionFinder;
        double set;
        double tuned;
    };
    // A value past either end lands on the opposite end, however far past it was: 118.0 gives
    // 108.0 and 107.99 gives 117.95. The direction finder's band runs from 200 to 1799.
    const Case cases[] = {{false, 118.0, 108.0}, {false, 107.99, 117.95}, {false, 110.12345, 110.123},
        {false, 113.9, 113.9}, {false, 108.1, 108.1}, {true, 1800.0, 200.0}, {true, 199.0, 1799.0},
        {true, 350.12345, 350.123}, {true, 1799.0, 1799.0}};
    for (const Case& c : cases) {
        std::unique_ptr<CNavRadio> radio(c.directionFinder ? new CAutoDirectionFinder : new CNavRadio);
        radio->SetFrequency(c.set);
        EXPECT_NEAR(radio->GetFrequency(0), c.tuned, 1e-9) << c.set;
    }
}

TEST(NavRadioTuning, KnobsStepTheSelectedFrequency)
{
    struct Case {
        const char* knob;
        int32_t which;
        double from;
        double expected;
    };
    // Selector 0 is the active frequency and 1 the standby. The MHz knob keeps the fraction while
    // wrapping, 117.50 to 108.50, and the kHz knob keeps the MHz, 109.95 to 109.00.
    const Case cases[] = {
        {"MHz up", 0, 117.50, 108.50},
        {"MHz down", 0, 108.20, 117.20},
        {"MHz up", 1, 117.50, 108.50},
        {"MHz down", 1, 108.20, 117.20},
        {"kHz up", 0, 109.95, 109.00},
        {"kHz down", 0, 109.00, 109.95},
        {"kHz up", 1, 109.95, 109.00},
        {"step up", 0, 108.10, 108.15},
        {"step up", 0, 117.95, 108.0},
        {"step down", 0, 108.0, 117.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.knob) + " of " + std::to_string(c.from));
        CNavRadio radio;
        radio.SetNavFrequency(c.from, c.which);
        const std::string knob = c.knob;
        if (knob == "MHz up") radio.NavMHzUp(c.which);
        else if (knob == "MHz down") radio.NavMHzDown(c.which);
        else if (knob == "kHz up") radio.NavKHzUp(c.which);
        else if (knob == "kHz down") radio.NavKHzDown(c.which);
        else if (knob == "step up") radio.StepUp(0.0);
        else radio.StepDown(0.0);
        EXPECT_NEAR(radio.GetNavFrequency(c.which), c.expected, 1e-9);
        // The wrap has to give exactly 108.0, with no rounding residue, which the tolerance above
        // would let through.
        if (knob == "step up" && c.from == 117.95) {
            EXPECT_EQ(radio.GetFrequency(0), 108.0);
        }
    }
}

TEST(NavRadioTuning, TheStandbyCarriesItsOvershootRoundTheBand)
{
    CNavRadio radio;
    radio.SetStandby(117.95);
    // 117.95 + 0.05 is 118.00, which is 0.05 beyond the top, and that excess is added to 108.0.
    // The active frequency's StepUp from 117.95 lands on 108.0 instead.
    EXPECT_NEAR(radio.StandbyStepUp(0.05), 108.05, 1e-9);
    radio.SetStandby(108.0);
    // 108.0 - 0.1 falls 0.1 below the bottom, and the same 0.1 is taken off the top: 117.95 - 0.1
    // = 117.85.
    EXPECT_NEAR(radio.StandbyStepDown(0.1), 117.85, 1e-9);
    radio.SetStandby(110.3);
    radio.SetFrequency(113.9);
    radio.SwapStandby();
    EXPECT_NEAR(radio.GetFrequency(0), 110.3, 1e-9);
    EXPECT_NEAR(radio.GetStandby(), 113.9, 1e-9);
}

TEST(NavRadioTuning, TheTestPatternShowsOnEverySelector)
{
    CNavRadio radio;
    radio.SetFrequency(113.9);
    radio.SetStandby(110.3);
    EXPECT_EQ(navText(radio, 0), "113.90");
    EXPECT_EQ(navText(radio, 1), "110.30");
    // A selector that is neither active nor standby reads as zero, yet it still shows the test
    // pattern below.
    EXPECT_EQ(navText(radio, 2), "0.00");
    radio.SetTest(true);
    for (int32_t which : {0, 1, 2}) EXPECT_EQ(navText(radio, which), "888.80") << which;
}

TEST(NavRadioTuning, NumbersThatAreNoNumbersChangeNothing)
{
    CNavRadio radio;
    radio.SetFrequency(113.9);
    radio.SetStandby(110.3);
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        // A refused value is reported as 0.0, which is not a frequency of the band, and the radio
        // stays on 113.9.
        EXPECT_EQ(radio.SetFrequency(value), 0.0);
        radio.SetStandby(value);
        EXPECT_NEAR(radio.GetFrequency(0), 113.9, 1e-9);
        EXPECT_NEAR(radio.GetStandby(), 110.3, 1e-9);
    }
}

TEST(RadioSeek, ALapWithoutAStationTriesEveryChannelOnce)
{
    struct Case {
        double start;
        int tries;
        double endsOn;
    };
    // From 108.00 the lap ends back at the start; from between two channels
    // it ends when the wrapped candidate passes the start.
    const Case cases[] = {{108.0, 199, 117.95}, {108.02, 199, 108.0}, {112.5, 199, 112.45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Counting<CNavRadio> radio;
        radio.SetFrequency(c.start);
        radio.tries = 0;
        // With no station heard the seek returns 0.0, but the radio is left on the last channel it
        // tried and does not go back to the start.
        EXPECT_EQ(radio.SeekUp(), 0.0);
        EXPECT_EQ(radio.tries, c.tries);
        EXPECT_NEAR(radio.GetFrequency(0), c.endsOn, 1e-9);
    }
}

TEST(RadioSeek, TheDirectionFinderSeeksItsWholeBandInKilohertz)
{
    Counting<CAutoDirectionFinder> radio;
    EXPECT_EQ(radio.GetFrequency(0), 200.0);
    EXPECT_EQ(radio.SeekUp(), 0.0);
    // From 200 to 1799 in steps of 1 there are 1600 channels, and the one the radio starts on is
    // not tried again.
    EXPECT_EQ(radio.tries, 1599);
    EXPECT_EQ(radio.GetFrequency(0), 1799.0);
}

TEST(RadioSeek, ASeekThatCouldNeverEndReturnsAtOnce)
{
    struct Case {
        const char* what;
        uint32_t datum;
        double value;
    };
    // Each datum would keep the loop from finishing: no movement, movement the wrong way, some
    // 10^13 steps to cross the band, or a low end of 120.0 above the top of 117.95.
    const Case cases[] = {
        {"a negative increment", 'sinc', -0.05},
        {"no increment", 'sinc', 0.0},
        {"an increment far below the band", 'sinc', 1e-12},
        {"the low end above the high end", 'lfrq', 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counting<CNavRadio> radio;
        // Tuned before the datum changes, while the band is still the normal one, so 110.5 is
        // accepted in the last case too.
        radio.SetFrequency(110.5);
        EventMessage message;
        message.SetUser(EventMessage::UNIT, 0);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(c.datum));
        message.SetReal(c.value);
        // If the datum were not taken, the seek would run with normal settings and the case would
        // prove nothing, hence the assertion.
        ASSERT_EQ(radio.ReceiveMessage('setd', 'navi', &message), 1);
        radio.tries = 0;
        EXPECT_EQ(radio.SeekUp(), 0.0);
        EXPECT_EQ(radio.tries, 0);
        EXPECT_NEAR(radio.GetFrequency(0), 110.5, 1e-9);
    }
}

} // namespace
