// The clock/OAT display: its two texts, the flight and elapsed timers, the
// alarm, the countdown, the buttons and the local time from the longitude.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabin_fixtures.h"
#include "sim/situation.h"
#include "support/restored_value.h"
#include "systems/cabin/clock_oat.h"

namespace {

using Clock = CDigitalClockOATSystem;

// A clock on a vehicle at the longitude, the situation's time the hour and
// minute given (universal time).
struct ClockBench {
    explicit ClockBench(const std::string& items = "", double longitude = 0.0, int hour = 12, int minute = 0)
    {
        gSituation = &situation;
        setTime(hour, minute);
        bench.vehicle().SetLongitude(longitude);
        clock = &bench.add<Clock>(items, 'levl');
        bench.harness.start();
    }
    void setTime(int hour, int minute)
    {
        CVRKTime time;
        time.SetDate(6, 15, 2026);
        time.SetTime(hour, minute, 0, 0);
        situation.SetTime(time);
    }
    // A button: the int answered, -1 for no int, -12345 when nothing took it.
    int32_t press(uint32_t button, int32_t value = 1)
    {
        EventMessage message = bench.message(HW::GAUGE, button);
        message.SetInt(value);
        if (message.Broadcast('setd', 'doat', 0) != 1) return -12345;
        int32_t answer = -1;
        message.GetInt(answer);
        return answer;
    }
    std::string lower() { return bench.askText('doat', HW::GAUGE, 'lowr'); }
    std::string upper() { return bench.askText('doat', HW::GAUGE, 'uppr'); }
    // Runs the clock for the seconds, in its steps of 0.25 s.
    void run(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 4.0 + 0.5); ++i) clock->Simulate(Clock::kPeriod);
    }
    // The lower text in both blink phases, the phase now first.
    std::vector<std::string> lowerBlinking()
    {
        std::vector<std::string> texts{lower()};
        clock->Simulate(Clock::kPeriod);
        texts.push_back(lower());
        return texts;
    }

    test_support::RestoredValue<CSituation*> restoreSituation{gSituation};
    CSituation situation;
    cabin_test::CabinBench bench;
    Clock* clock = nullptr;
};

TEST(ClockOAT, TimersShowMinutesAndSecondsBelowAnHourThenHoursAndMinutes)
{
    struct Case {
        const char* seconds;
        const char* shown;
    } cases[] = {
        {"0", "00:00"}, {"59.9", "00:59"}, {"3599", "59:59"}, {"3600", "01:00"}, {"5400", "01:30"},
        {"359999", "99:59"}, {"360000", "99:59"}, {"1e12", "99:59"},
    };
    for (const Case& c : cases) {
        ClockBench flight(std::string("<ftim>\n") + c.seconds + "\n");
        flight.press('sele');
        flight.press('sele');
        ASSERT_EQ(flight.clock->GetLowerMode(), Clock::kFlightTime);
        EXPECT_EQ(flight.lower(), c.shown) << c.seconds;
        // The elapsed timer the same way.
        ClockBench elapsed(std::string("<etim>\n") + c.seconds + "\n");
        for (int i = 0; i < 3; ++i) elapsed.press('sele');
        ASSERT_EQ(elapsed.clock->GetLowerMode(), Clock::kElapsedTime);
        EXPECT_EQ(elapsed.lower(), c.shown) << c.seconds;
    }
}

TEST(ClockOAT, ADueFlightAlarmFlashesUntilAButtonClearsIt)
{
    for (uint32_t button : {static_cast<uint32_t>('sele'), static_cast<uint32_t>('cont')}) {
        ClockBench clock("<falm>\n600\n<ftim>\n599.75\n");
        clock.press('sele');
        clock.press('sele');
        clock.run(0.25);
        EXPECT_EQ(clock.clock->IsAlarm(), 0) << "at 600 s exactly";
        clock.run(0.25);
        EXPECT_EQ(clock.clock->IsAlarm(), 1);
        EXPECT_EQ(clock.bench.ask('doat', HW::GAUGE, 'flsh'), 1.0);
        std::vector<std::string> texts = clock.lowerBlinking();
        if (clock.clock->GetBlinkPhase() == 1) std::swap(texts[0], texts[1]);
        EXPECT_EQ(texts[0], "10:00");
        EXPECT_EQ(texts[1], "");
        clock.press(button);
        EXPECT_EQ(clock.clock->IsAlarm(), 0);
        EXPECT_EQ(clock.clock->GetFlightAlarm(), 0.0);
        EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kFlightTime);
        clock.run(60.0);
        EXPECT_EQ(clock.clock->IsAlarm(), 0);
    }
}

TEST(ClockOAT, ACountdownSetDigitByDigitCountsUpFromItsOvershootAndFlashes)
{
    for (uint32_t button : {static_cast<uint32_t>('sele'), static_cast<uint32_t>('cont')}) {
        ClockBench clock;
        for (int i = 0; i < 3; ++i) clock.press('sele');
        clock.press('both');
        ASSERT_EQ(clock.clock->GetLowerMode(), Clock::kSetCountdown);
        // 00:30: past the tens of minutes and the minutes to the tens of
        // seconds, three presses there, then past the last digit.
        clock.press('sele');
        clock.press('sele');
        EXPECT_EQ(clock.clock->GetDigitIndex(), 3);
        for (int i = 0; i < 3; ++i) {
            clock.press('cont', 1);
            clock.press('cont', 0);
        }
        EXPECT_EQ(clock.clock->GetElapsedTimer(), 30.0);
        // The digit being set blinks.
        std::vector<std::string> texts = clock.lowerBlinking();
        if (clock.clock->GetBlinkPhase() == 1) std::swap(texts[0], texts[1]);
        EXPECT_EQ(texts[0], "00:30");
        EXPECT_EQ(texts[1], "00: 0");
        // The countdown waits while its digits are set.
        clock.run(5.0);
        EXPECT_EQ(clock.clock->GetElapsedTimer(), 30.0);
        clock.press('sele');
        EXPECT_EQ(clock.press('sele'), Clock::kElapsedTime);
        EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kElapsedTime);
        EXPECT_EQ(clock.clock->GetElapsedDirection(), Clock::kCountingDown);
        clock.run(30.0);
        EXPECT_EQ(clock.clock->IsCountdownExpired(), 0);
        clock.run(1.0);
        EXPECT_EQ(clock.clock->IsCountdownExpired(), 1);
        EXPECT_EQ(clock.clock->GetElapsedDirection(), Clock::kCountingUp);
        EXPECT_DOUBLE_EQ(clock.clock->GetElapsedTimer(), 1.0);
        texts = clock.lowerBlinking();
        EXPECT_TRUE(texts[0].empty() != texts[1].empty()) << texts[0] << "|" << texts[1];
        clock.press(button, 1);
        EXPECT_EQ(clock.clock->IsCountdownExpired(), 0);
        EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kElapsedTime);
        // Still counting up from the overshoot.
        EXPECT_EQ(clock.clock->GetElapsedDirection(), Clock::kCountingUp);
    }
}

TEST(ClockOAT, TheLocalHourStepsByItsDigits)
{
    struct Case {
        int universalHour;
        int digit;
        int localHour;
    } cases[] = {
        {19, 0, 9}, {19, 1, 10}, {23, 1, 20}, {3, 0, 13}, {13, 0, 23}, {14, 0, 4}, {22, 0, 2},
        {8, 1, 9}, {9, 1, 0}, {0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.universalHour) + " digit " + std::to_string(c.digit));
        // At Greenwich local time is universal time (a day back).
        ClockBench clock("", 0.0, c.universalHour, 42);
        clock.press('LTST');
        if (c.digit == 1) clock.press('sele');
        clock.press('cont', 1);
        clock.press('cont', 0);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02d:00", c.localHour);
        clock.press('LT__');
        EXPECT_EQ(clock.lower(), expected);
        // Local time runs on with universal time.
        clock.setTime(c.universalHour, 52);
        std::snprintf(expected, sizeof expected, "%02d:10", c.localHour);
        EXPECT_EQ(clock.lower(), expected);
        EXPECT_NE(clock.press('UT__'), -12345);
        char universal[8];
        std::snprintf(universal, sizeof universal, "%02d:52", c.universalHour);
        EXPECT_EQ(clock.lower(), universal);
    }
}

TEST(ClockOAT, LocalTimeFollowsTheLongitudeFromTheStart)
{
    struct Case {
        double longitude;
        int offsetHours;
        const char* local;
    } cases[] = {
        // 75 degrees west.
        {1026000.0, 5, "07:00"},
        {1296000.0 - 15.0 * 3599.0, 0, "12:00"},
        // Greenwich and east of it: the same clock time a day back.
        {0.0, 24, "12:00"},
        {162000.0, 21, "15:00"},
    };
    for (const Case& c : cases) {
        ClockBench clock("", c.longitude);
        EXPECT_EQ(clock.clock->GetLocalOffset().hours, c.offsetHours) << c.longitude;
        EXPECT_EQ(clock.clock->GetLocalOffset().min, 0);
        clock.press('sele');
        EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kLocalTime);
        EXPECT_EQ(clock.lower(), c.local) << c.longitude;
        // The vehicle's restart hook works it out again.
        clock.bench.vehicle().SetLongitude(1026000.0);
        clock.clock->VehicleHookD();
        EXPECT_EQ(clock.lower(), "07:00");
    }
}

TEST(ClockOAT, TheUpperTextShowsVoltsOrTheOutsideTemperature)
{
    ClockBench clock;
    const double t = clock.bench.vehicle().GetAirTemperature();
    const std::string fahrenheit = std::to_string(static_cast<int>(t)) + "F";
    const std::string celsius = std::to_string(static_cast<int>((t - 32.0) * 5.0 / 9.0)) + "C";
    // Without wires there are no volts.
    EXPECT_EQ(clock.upper(), " 0.0E");
    EXPECT_EQ(clock.press('uppr'), Clock::kFahrenheit);
    EXPECT_EQ(clock.clock->GetUpperMode(), Clock::kFahrenheit);
    EXPECT_EQ(clock.upper(), fahrenheit);
    clock.press('uppr');
    EXPECT_EQ(clock.upper(), celsius);
    clock.press('uppr');
    EXPECT_EQ(clock.clock->GetUpperMode(), Clock::kVolts);
    EXPECT_NEAR(clock.bench.ask('doat', HW::GAUGE, 'oatF'), t, 1e-4);
    EXPECT_NEAR(clock.bench.ask('doat', HW::GAUGE, 'oatC'), (t - 32.0) * 5.0 / 9.0, 1e-4);
    // The display test lights every segment.
    EXPECT_EQ(clock.bench.setInt('doat', HW::GAUGE, 1, 'test'), 1);
    EXPECT_EQ(clock.upper(), "88.8E");
    EXPECT_EQ(clock.lower(), "88:88");
}

TEST(ClockOAT, TheUpperTextShowsTheVoltageOfTheFirstWire)
{
    cabin_test::CabinBench bench;
    CDependent& bus = bench.harness.dependent("bus1", HW::BUS);
    Clock& clock = bench.add<Clock>();
    clock.AddWire(STag::fromChars("bus1"), HW::BUS);
    bench.harness.start();
    const double volts = 28.0;
    bus.SetMaxVoltage(&volts);
    EXPECT_EQ(clock.BuildUpperText().getText(), std::string("28.0E"));
}

TEST(ClockOAT, EveryButtonWhileTheTestIsOnOnlyClearsTheTest)
{
    for (uint32_t button : {'uppr', 'sele', 'cont', 'both'}) {
        ClockBench clock;
        clock.press('sele');
        clock.bench.setInt('doat', HW::GAUGE, 1, 'test');
        clock.press(button, 1);
        EXPECT_EQ(clock.clock->IsTest(), 0) << STag(button).getText();
        EXPECT_EQ(clock.clock->GetUpperMode(), Clock::kVolts) << STag(button).getText();
        EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kLocalTime) << STag(button).getText();
    }
}

TEST(ClockOAT, ButtonsStepTheModes)
{
    ClockBench clock;
    // Select runs through the four displays; its answer is the new mode.
    for (int32_t expected : {2, 3, 4, 1, 2}) {
        EXPECT_EQ(clock.press('sele'), expected);
        EXPECT_EQ(clock.bench.ask('doat', HW::GAUGE, 'lmod'), expected);
    }
    // The upper button runs through its three.
    for (int32_t expected : {2, 3, 1}) {
        EXPECT_EQ(clock.press('uppr'), expected);
        EXPECT_EQ(clock.bench.ask('doat', HW::GAUGE, 'umod'), expected);
    }
    // Both buttons enter the setting mode of the display shown.
    struct Case {
        int32_t from;
        int32_t to;
    } cases[] = {{1, 1}, {2, 6}, {3, 7}, {4, 8}};
    for (const Case& c : cases) {
        ClockBench both;
        while (both.clock->GetLowerMode() != c.from) both.press('sele');
        both.press('both');
        EXPECT_EQ(both.clock->GetLowerMode(), c.to) << c.from;
    }
    // Setting the local time: two digits, then local time.
    clock.press('LTST');
    EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kSetLocalTime);
    clock.press('sele');
    EXPECT_EQ(clock.clock->GetDigitIndex(), 1);
    clock.press('sele');
    EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kLocalTime);
    EXPECT_EQ(clock.clock->GetDigitIndex(), 0);
}

TEST(ClockOAT, TheElapsedTimerStartsStopsAndResets)
{
    ClockBench clock;
    for (int i = 0; i < 3; ++i) clock.press('sele');
    clock.press('cont', 1);
    clock.press('cont', 0);
    EXPECT_EQ(clock.clock->GetElapsedDirection(), Clock::kCountingUp);
    clock.run(90.0);
    EXPECT_EQ(clock.lower(), "01:30");
    clock.press('cont', 1);
    EXPECT_EQ(clock.clock->GetElapsedDirection(), Clock::kStopped);
    EXPECT_EQ(clock.clock->GetElapsedTimer(), 0.0);
}

TEST(ClockOAT, HoldingControlInFlightTimeResetsTheTimerOnRelease)
{
    ClockBench clock("<ftim>\n1234\n");
    clock.press('sele');
    clock.press('sele');
    clock.press('cont', 1);
    clock.run(3.0);
    EXPECT_GT(clock.clock->GetFlightTimer(), 1234.0) << "not yet";
    clock.run(0.25);
    EXPECT_EQ(clock.clock->GetFlightTimer(), Clock::kFullFlightTimer);
    EXPECT_EQ(clock.lower(), "99:59");
    clock.press('cont', 0);
    EXPECT_EQ(clock.clock->GetFlightTimer(), 0.0);
    // A short press resets nothing.
    clock.run(10.0);
    clock.press('cont', 1);
    clock.run(1.0);
    clock.press('cont', 0);
    EXPECT_EQ(clock.clock->GetFlightTimer(), 11.0);
}

TEST(ClockOAT, TheFlightAlarmIsSetDigitByDigit)
{
    // From a flight time of 12:34 (minutes and seconds) the alarm starts
    // there; each digit wraps at its own last value.
    ClockBench clock("<ftim>\n754\n");
    clock.press('sele');
    clock.press('sele');
    clock.press('both');
    ASSERT_EQ(clock.clock->GetLowerMode(), Clock::kSetFlightAlarm);
    EXPECT_EQ(clock.clock->GetFlightAlarm(), 754.0);
    struct Step {
        int presses;
        double alarm;
    } steps[] = {
        // Tens of minutes: 1 → 5, then 0.
        {4, 52 * 60 + 34}, {1, 2 * 60 + 34},
        // Minutes: 2 → 9, then 0.
        {7, 9 * 60 + 34}, {1, 34},
        // Tens of seconds: 3 → 5, then 0.
        {2, 54}, {1, 4},
        // Seconds: 4 → 9, then 0.
        {5, 9}, {1, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (i > 0 && i % 2 == 0) clock.press('sele');
        for (int p = 0; p < steps[i].presses; ++p) clock.press('cont', 1);
        EXPECT_EQ(clock.clock->GetFlightAlarm(), steps[i].alarm) << i;
    }
    clock.press('sele');
    EXPECT_EQ(clock.clock->GetLowerMode(), Clock::kFlightTime);
}

} // namespace
