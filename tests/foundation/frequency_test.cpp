// The exact radio frequency: setting with a number of places, equality
// across places, and the checks that report and go on.
#include "foundation/math/frequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/assertion.h"

namespace {

// The expression texts of failed checks, in the order they were reported. SetUp empties it, so a
// count in a test starts from zero.
std::vector<std::string> gChecks;
void recordCheck(const char* expression, const char*, int) { gChecks.push_back(expression); }

// Puts recordCheck in place of the platform's assertion handler for the length of a test, so a
// failed check is recorded and the code under test goes on. TearDown puts back the handler that
// setAssertionHandler returned.
class Frequency : public ::testing::Test {
protected:
    void SetUp() override
    {
        gChecks.clear();
        previous = platform::setAssertionHandler(recordCheck);
    }
    void TearDown() override { platform::setAssertionHandler(previous); }
    platform::AssertionHandler previous = nullptr;
};

SFrequency make(double value, int16_t places)
{
    SFrequency f;
    f.Set(value, places);
    return f;
}

TEST_F(Frequency, SetRoundsToTheLastPlace)
{
    const struct {
        double value;
        int16_t places;
        uint32_t scaled;
        double back;
    } cases[] = {
        {118.1, 3, 118100, 118.1},     {118.0999, 3, 118100, 118.1}, {110.29999, 3, 110300, 110.3},
        {118.1, 1, 1181, 118.1},       {118.105, 3, 118105, 118.105}, {0.0, 3, 0, 0.0},
        {123.45, 0, 123, 123.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // 118.0999 at 3 places scales to 118099.9 and must round up to 118100; cutting it off
        // would give 118099.
        const SFrequency f = make(c.value, c.places);
        EXPECT_EQ(f.scaled, c.scaled);
        EXPECT_EQ(f.fix, c.places);
        EXPECT_DOUBLE_EQ(f.Get(), c.back);
    }
    EXPECT_DOUBLE_EQ(roundFrequency3(110.29999), 110.3);
    EXPECT_TRUE(gChecks.empty());
}

TEST_F(Frequency, ValuesThatNameNoFrequencyStoreZero)
{
    // At 3 places 4294968.0 would need 4294968000, just above the 32-bit limit of 4294967295.
    for (double value : {-1.0, -0.7, std::numeric_limits<double>::quiet_NaN(), 1e300,
                         std::numeric_limits<double>::infinity(), 4294968.0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(make(value, 3).scaled, 0u);
    }
    // The largest value the 32 bits hold still fits.
    EXPECT_EQ(make(4294967.295, 3).scaled, 4294967295u);
}

TEST_F(Frequency, PlacesOutsideTheRangeAreReportedAndClamped)
{
    const SFrequency high = make(118.1, 7);
    EXPECT_EQ(high.fix, 5);
    // Seven places become five: 118.1 * 100000 = 11810000.
    EXPECT_EQ(high.scaled, 11810000u);
    const SFrequency low = make(118.1, -1);
    EXPECT_EQ(low.fix, 0);
    EXPECT_EQ(low.scaled, 118u);
    ASSERT_EQ(gChecks.size(), 2u);
    EXPECT_EQ(gChecks[0], "(fix >= 0) & (fix <= 5)");

    // Filling the fields directly goes round Set and its clamp, so Get meets 9 places itself and
    // adds the third report.
    SFrequency broken {1181, 9};
    EXPECT_DOUBLE_EQ(broken.Get(), 1181.0);  // divides by 1 and goes on
    EXPECT_EQ(gChecks.size(), 3u);
}

TEST_F(Frequency, EqualityAcrossPlacesIsSymmetric)
{
    const struct {
        SFrequency a, b;
        bool equal;
    } cases[] = {
        {make(118.10, 2), make(118.100, 3), true},
        {make(118.1, 1), make(118.100, 3), true},
        {make(118.105, 3), make(118.10, 2), false},
        {make(118.1, 1), make(118.105, 3), false},
        {make(118.1, 3), make(118.1, 3), true},
        {make(118.1, 3), make(118.2, 3), false},
        {make(118.0, 0), make(118.00001, 5), false},
    };
    for (const auto& c : cases) {
        // 118.105 against 118.10 is 118105 against 11810. Dropping the finer value's last digit
        // would make them look equal, so the comparison has to keep the finer places.
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.scaled << "/" << c.a.fix << " " << c.b.scaled << "/" << c.b.fix;
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    // Same places compare by the scaled value alone.
    EXPECT_TRUE((SFrequency {5, 2} == SFrequency {5, 2}));
}

TEST_F(Frequency, ShiftDigitsStopsAtTheEnds)
{
    SFrequency f = make(118.1, 1);
    // From one place, ten more stop at five, so 1181 grows by 10^4. Going from two places to none
    // leaves 11810 / 100 = 118, and the dropped digit is gone.
    f.ShiftDigits(10);
    EXPECT_EQ(f.fix, 5);
    EXPECT_EQ(f.scaled, 11810000u);
    f.ShiftDigits(-3);
    EXPECT_EQ(f.fix, 2);
    EXPECT_EQ(f.scaled, 11810u);
    f.ShiftDigits(-9);
    EXPECT_EQ(f.fix, 0);
    EXPECT_EQ(f.scaled, 118u);
}

}  // namespace
