// Cabin pressurization in the standard atmosphere: the selected cabin
// altitude is held within the differential limit, the cabin changes at the
// selected rate, and an unsafe cabin is announced once. The expected
// pressures come from GNU units ('stdatmPH(8000 ft)' psi and the like).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cabin_fixtures.h"
#include "systems/cabin/pressurization.h"

namespace {

using cabin_test::CabinBench;

constexpr double kPsiTolerance = 0.001;
// 500 ft/min of cabin climb, psi/s.
constexpr double kRateLimit = 500.0 / 120000.0;

// Both switches on, a cabin altitude of 8,000 ft, one engine running, in
// flight at the altitude.
struct Pressurized {
    explicit Pressurized(double altitude, const std::string& items = "<swCP>\n<swPC>\n<cAlt>\n8000\n")
    {
        bench.vehicle().FlyAt(altitude);
        bench.runEngine(true);
        system = &bench.add<CPressurization>(items, 'levl');
        bench.harness.start();
    }
    int unsafeEvents() const
    {
        int count = 0;
        for (const controls_test::SPosted& posted : bench.posted()) {
            if (posted.text == "Unsafe Cabin Pressure") {
                ++count;
                EXPECT_EQ(posted.code, 3);
                EXPECT_EQ(posted.target, nullptr);
                EXPECT_EQ(posted.type, 0u);
                EXPECT_EQ(posted.seconds, 5);
            }
        }
        return count;
    }
    int32_t warningOn() const { return system->GetWarningAnnouncer()->GetValue(); }

    CabinBench bench;
    CPressurization* system = nullptr;
};

TEST(Pressurization, TheStandardAtmosphereGivesTheSelectedAndWarningPressures)
{
    Pressurized cabin(0.0);
    EXPECT_NEAR(cabin.system->GetSelectedAir().GetPressure() / 144.0, 10.915882, kPsiTolerance);
    EXPECT_NEAR(cabin.system->GetWarningPressure(), 10.106467, kPsiTolerance);
    // The cabin starts at the outside pressure: sea level on the ground.
    EXPECT_NEAR(cabin.system->GetCabinPressure(), 14.695949, 0.002);
    EXPECT_NEAR(cabin.system->GetDifferentialPressure(), 0.0, 1e-9);
}

TEST(Pressurization, At25000FeetTheCabinClimbsAt500FeetPerMinuteToTheSelectedAltitude)
{
    Pressurized cabin(25000.0);
    EXPECT_NEAR(cabin.system->GetOutsidePressure(), 5.4535471, kPsiTolerance);
    double before = cabin.system->GetCabinPressure();
    int warningOff = -1;
    int settled = -1;
    for (int second = 1; second <= 1500; ++second) {
        cabin.system->Update(1.0);
        const double now = cabin.system->GetCabinPressure();
        ASSERT_LE(std::fabs(now - before), kRateLimit + 1e-6) << second;
        ASSERT_GE(cabin.system->GetCabinClimbRate(), -500.001) << second;
        if (second == 1) {
            EXPECT_EQ(cabin.warningOn(), 1);
        }
        if (warningOff < 0 && cabin.warningOn() == 0) warningOff = second;
        if (settled < 0 && std::fabs(now - 10.915882) < kPsiTolerance) settled = second;
        before = now;
    }
    EXPECT_NEAR(warningOff, 1116, 3);
    EXPECT_NEAR(settled, 1311, 3);
    EXPECT_NEAR(cabin.system->GetCabinPressure(), 10.915882, kPsiTolerance);
    EXPECT_NEAR(cabin.system->GetCabinAltitude(), 8000.0, 1.0);
    EXPECT_NEAR(cabin.system->GetCabinClimbRate(), 0.0, 1e-9);
    EXPECT_EQ(cabin.unsafeEvents(), 1);
    // Asked as the gauges ask: 'cAlt' is the cabin's altitude here.
    EXPECT_NEAR(cabin.bench.ask('pzat', HW::OTHER, 'cAlt'), 8000.0, 1.0);
    EXPECT_EQ(cabin.bench.ask('pzat', HW::OTHER, 'altS'), 8000.0);
}

TEST(Pressurization, ACabinComingDownAlongTheLimitLineGoesOnToTheSelectedPressure)
{
    // From 24,000 to 25,150 ft the selected 10.916 psi lies within the limit
    // of outside + 5.5 psi; a cabin coming down from sea level meets the
    // limit first and must not stay on it.
    int stuck = 0;
    for (int altitude = 24000; altitude <= 25150; altitude += 10) {
        Pressurized cabin(0.0);
        cabin.bench.vehicle().FlyAt(altitude);
        for (int second = 0; second < 1200; ++second) cabin.system->Update(1.0);
        const double pressure = cabin.system->GetCabinPressure();
        EXPECT_NEAR(pressure, 10.915882, kPsiTolerance) << altitude;
        if (std::fabs(pressure - 10.915882) > kPsiTolerance) ++stuck;
    }
    EXPECT_EQ(stuck, 0);
}

TEST(Pressurization, At30000FeetTheDifferentialLimitHoldsTheCabinBelowTheWarningPressure)
{
    Pressurized cabin(30000.0);
    for (int second = 0; second < 2000; ++second) cabin.system->Update(1.0);
    const double outside = cabin.system->GetOutsidePressure();
    EXPECT_NEAR(outside, 4.3641212, kPsiTolerance);
    EXPECT_NEAR(cabin.system->GetCabinPressure(), outside + 5.5, kPsiTolerance);
    EXPECT_NEAR(cabin.system->GetCabinPressure(), 9.8638, kPsiTolerance);
    EXPECT_NEAR(cabin.system->GetCabinAltitude(), 10624.0, 2.0);
    EXPECT_EQ(cabin.warningOn(), 1);
    EXPECT_EQ(cabin.unsafeEvents(), 1);
}

TEST(Pressurization, WithoutPressurizationTheCabinOnlyLosesPressure)
{
    struct Case {
        const char* name;
        const char* items;
        bool onGround;
        bool engineRunning;
    } cases[] = {
        {"switch off", "<swPC>\n<cAlt>\n8000\n", false, true},
        {"not enabled", "<swCP>\n<cAlt>\n8000\n", false, true},
        {"on the ground", "<swCP>\n<swPC>\n<cAlt>\n8000\n", true, true},
        {"no engine running", "<swCP>\n<swPC>\n<cAlt>\n8000\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started at sea level, then at 25,000 ft at once.
        Pressurized cabin(0.0, c.items);
        cabin.bench.vehicle().PutOnGround(c.onGround);
        cabin.bench.runEngine(c.engineRunning);
        cabin.bench.vehicle().FlyAt(25000.0);
        const double start = cabin.system->GetCabinPressure();
        cabin.system->Update(1.0);
        const double drop = start - cabin.system->GetCabinPressure();
        // With the switch off the cabin follows the outside at 0.0833
        // psi/s, with the switch in NORM at the selected rate.
        const double expected = std::string(c.items).find("swCP") == std::string::npos ? 0.083333336 : kRateLimit;
        EXPECT_NEAR(drop, expected, 1e-6);
        // Going down again it takes the outside pressure at once.
        cabin.bench.vehicle().FlyAt(0.0);
        cabin.system->Update(1.0);
        EXPECT_NEAR(cabin.system->GetCabinPressure(), cabin.system->GetOutsidePressure(), 1e-5);
    }
}

TEST(Pressurization, ADifferentialAboveTheLimitIsRelievedAtTheRateLimit)
{
    Pressurized cabin(0.0);
    cabin.bench.vehicle().FlyAt(25000.0);
    // 14.7 psi over 5.45 psi outside: 9.24 psi of differential.
    ASSERT_GT(cabin.system->GetDifferentialPressure(), 5.5);
    const double start = cabin.system->GetCabinPressure();
    cabin.system->Update(2.0);
    EXPECT_NEAR(start - cabin.system->GetCabinPressure(), 2.0 * kRateLimit, 1e-6);
    EXPECT_NEAR(cabin.system->GetCabinClimbRate(), 500.0, 0.01);
    // Within the limit again, the selected altitude rules.
    for (int second = 0; second < 1500; ++second) cabin.system->Update(1.0);
    EXPECT_NEAR(cabin.system->GetCabinPressure(), 10.915882, kPsiTolerance);
}

TEST(Pressurization, AnUpdateWithoutTimeChangesNothing)
{
    Pressurized cabin(0.0);
    cabin.bench.vehicle().FlyAt(25000.0);
    const double start = cabin.system->GetCabinPressure();
    for (double dt : {0.0, -1.0, std::nan("")}) {
        cabin.system->Update(dt);
        EXPECT_EQ(cabin.system->GetCabinPressure(), start) << dt;
        EXPECT_TRUE(std::isfinite(cabin.system->GetCabinClimbRate())) << dt;
    }
}

TEST(Pressurization, MessagesAnswerAndSetByDatum)
{
    Pressurized cabin(0.0, "<rate>\n300\n");
    CabinBench& bench = cabin.bench;
    struct Ask {
        uint32_t datum;
        double expected;
    } asks[] = {
        {'altS', 0.0}, {'ratS', 300.0}, {'swCP', 0.0}, {'swPC', 0.0}, {'difP', 0.0}, {'cRat', 500.0},
    };
    for (const Ask& a : asks) EXPECT_NEAR(bench.ask('pzat', HW::OTHER, a.datum), a.expected, 1e-9) << STag(a.datum).getText();
    // Another datum is taken and answers nothing of its own.
    EXPECT_EQ(bench.setInt('pzat', HW::OTHER, 7, 'zzzz'), 1);
    // Not its address: another hardware type or unit.
    EXPECT_EQ(bench.ask('pzat', HW::GAUGE, 'altS'), -12345.0);

    EXPECT_EQ(bench.setInt('pzat', HW::OTHER, 9000, 'altS'), 1);
    EXPECT_EQ(cabin.system->GetSelectedAltitude(), 9000);
    // The selected-altitude air moves with it.
    EXPECT_NEAR(cabin.system->GetSelectedAir().GetAltitude(), 9000.0, 1e-9);
    EXPECT_EQ(bench.setInt('pzat', HW::OTHER, 700, 'ratS'), 1);
    EXPECT_EQ(cabin.system->GetRateSetting(), 700);
    // A knob that sends reals sets the same.
    EXPECT_EQ(bench.setReal('pzat', HW::OTHER, 9500.0, 'altS'), 1);
    EXPECT_EQ(cabin.system->GetSelectedAltitude(), 9500);
    EXPECT_EQ(bench.setReal('pzat', HW::OTHER, 1.0, 'swPC'), 1);
    EXPECT_EQ(cabin.system->IsEnabled(), 1);
}

TEST(Pressurization, SwitchesPublishEveryPressAndTheCabinSwitchIsNormOrOff)
{
    struct Case {
        uint32_t datum;
        int32_t value;
        int32_t stored;
    } cases[] = {
        {'swCP', 1, 1}, {'swCP', 1, 1}, {'swCP', 2, 1}, {'swCP', -1, 1}, {'swCP', 0, 0},
        {'swPC', 1, 1}, {'swPC', 1, 1}, {'swPC', 0, 0},
    };
    Pressurized cabin(0.0, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(STag(c.datum).getText()) + " " + std::to_string(c.value));
        cabin.bench.listener.changes.clear();
        EXPECT_EQ(cabin.bench.setInt('pzat', HW::OTHER, c.value, c.datum), 1);
        EXPECT_EQ(c.datum == 'swCP' ? cabin.system->GetCabinSwitch() : cabin.system->IsEnabled(), c.stored);
        ASSERT_EQ(cabin.bench.listener.changes.size(), 1u);
        const auto& change = cabin.bench.listener.changes[0];
        EXPECT_EQ(change.group, static_cast<uint32_t>('pzat'));
        EXPECT_EQ(change.value, c.stored);
        EXPECT_EQ(change.datum, c.datum);
        EXPECT_EQ(change.hardware, HW::OTHER);
        EXPECT_EQ(change.unit, 1);
    }
}

} // namespace
