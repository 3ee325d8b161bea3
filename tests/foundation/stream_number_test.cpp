/*
 * Checks how the streams turn numbers into text and back: the general and the fixed form of
 * doubles, and the reading of integers and decimal numbers. Tables pin exact texts, so a change in
 * rounding or in the choice between fixed and exponent form shows up here. For wider cover,
 * streamSignificantDigits() is compared with referenceDigits(), which gets the same digits
 * independently from an exact expansion, and random doubles are written and read back. The random
 * generators have fixed seeds, so a failing run can be repeated.
 */
#include "foundation/streams/stream_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string general(double value)
{
    char text[kStreamDoubleTextSize];
    int length = formatStreamDouble(value, text);
    // The returned length leaves out the terminating null.
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    return text;
}

std::string fixed(double value, int decimals)
{
    // Room for the largest double: 309 whole digits, a sign, a point and six decimals take 317
    // characters.
    char text[400];
    formatFixedDecimals(value, decimals, text, sizeof text);
    return text;
}

TEST(StreamNumber, GeneralFormOfDoubles)
{
    struct Case {
        double value;
        const char* text;
    };
    // Trailing zeros are dropped but the point stays, so 1.0 gives "1." and 1e100 gives "1.e+100".
    // The exponent has a sign and at least three digits. The sign of a negative zero is kept.
    const Case cases[] = {
        { 1.0, "1." },
        { 0.05, "5.0000000000000003e-002" },
        { static_cast<double>(0.1f), "0.10000000149011612" },
        { 0.1, "0.10000000000000001" },
        { 2.5, "2.5" },
        { -3.25, "-3.25" },
        { 0.0, "0." },
        { -0.0, "-0." },
        { 100.0, "100." },
        { 123456.789, "123456.789" },
        { 1e-5, "1.0000000000000001e-005" },
        { 0.09, "8.9999999999999997e-002" }, // exponent -2: exponent form
        { 0.5, "0.5" }, // exponent -1: still fixed
        { 1e30, "1000000000000000000000000000000." }, // exponent 30: fixed, zeros past 17 digits
        { 1e31, "9999999999999999600000000000000." }, // the double lies below 10^31
        { 1e32, "1.0000000000000001e+032" }, // exponent 32: exponent form
        { 1e100, "1.e+100" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { 4.9406564584124654e-324, "4.9406564584124654e-324" },
        { -2.5e-7, "-2.4999999999999999e-007" },
        // The exact value ends in ...125: a dropped 5 rounds away from zero.
        { 100000000000000.125, "100000000000000.13" },
        { 9.99999999999999999e-2, "0.10000000000000001" },
    };
    for (const Case& c : cases) EXPECT_EQ(general(c.value), c.text) << c.text;
}

// The __extension__ keeps pedantic builds from warning about a type outside the standard.
__extension__ typedef unsigned __int128 UInt128;

// The digits the slow way, as the streams first took them: a long exact
// expansion from the runtime (up to the whole of it when the digits behind
// the 18th read as zeros), then rounded half up by hand.
void referenceDigits(double value, char digits[kStreamSignificantDigits], int* exp10)
{
    constexpr int kDigits = kStreamSignificantDigits;
    std::string text(1100, '\0');
    // No double has more than 767 significant digits, so 780 decimals hold the exact value and the
    // library does no rounding of its own. A shorter text could already be rounded, and rounding
    // it again below could give a wrong last digit.
    auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific, 780);
    text.resize(static_cast<size_t>(result.ptr - text.data()));
    char all[kDigits + 1];
    all[0] = text[0];
    // The index is one ahead to step over the point at text[1]: in "1.25e+00" the second digit is
    // text[2].
    for (int i = 1; i <= kDigits; ++i) all[i] = text[static_cast<size_t>(i) + 1];
    *exp10 = std::stoi(text.substr(text.find('e') + 1));
    std::memcpy(digits, all, kDigits);
    // The digits are exact, so the first one dropped decides alone: 5 or more means at least half,
    // and a tie goes up.
    if (all[kDigits] < '5') return;
    int i = kDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // The index falls below 0 only if every digit was a nine. 9.99...9 then becomes 10, written as
    // a 1 before the zeros left by the loop, with the exponent one higher.
    if (i >= 0) {
        ++digits[i];
    } else {
        digits[0] = '1';
        ++*exp10;
    }
}

TEST(StreamNumber, SignificantDigitsMatchTheExactExpansion)
{
    // Random bit patterns (every exponent, subnormals), integers, short
    // decimals, powers of two and their neighbours, and the ties: m × 2^-k
    // with m odd and m × 5^k of 18 digits, whose 18th digit is an exact 5.
    std::mt19937_64 generator(43);
    std::vector<double> values;
    for (int i = 0; i < 40000; ++i) {
        // The shift clears the sign bit, so the patterns are not negative. Infinities and NaNs can
        // still come out and are skipped in the loop that compares.
        values.push_back(std::bit_cast<double>(generator() >> 1));
        // The random shift gives integers of all lengths; without it nearly all would be close to
        // 64 bits long.
        values.push_back(static_cast<double>(generator() >> (generator() % 64)));
        values.push_back(static_cast<double>(generator() % 100000000) / 1e6);
        values.push_back(std::ldexp(static_cast<double>(generator() >> 11), static_cast<int>(generator() % 140) - 110));
    }
    for (int e = -1074; e < 1024; ++e) {
        const double power = std::ldexp(1.0, e);
        // The bound 1e308 lies above the largest power, 2^1023 or about 9e307, so the third value
        // is the neighbour above. The neighbour below the smallest power is 0, which is skipped
        // later.
        values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)});
    }
    for (int k = 1; k <= 25; ++k) {
        UInt128 five = 1;
        for (int i = 0; i < k; ++i) five *= 5;
        // The smallest m for which m × 5^k has 18 digits, by division rounded up: for k = 2 it is
        // 10^17 / 25 = 4 × 10^15.
        const UInt128 low = (static_cast<UInt128>(100000000000000000ull) + five - 1) / five;
        UInt128 high = (static_cast<UInt128>(1000000000000000000ull) - 1) / five;
        // From 2^53 on, a double can no longer hold every odd number, and a rounded m would not be
        // a tie. For k = 1 low is 2 × 10^16, above this cap, so the loop below adds nothing.
        if (high >= (uint64_t { 1 } << 53)) high = (uint64_t { 1 } << 53) - 1;
        for (int i = 0; low <= high && i < 300; ++i) {
            // The lowest bit is set to make m odd. With an even m the product would end in 0 and
            // not in 5.
            const uint64_t m = (static_cast<uint64_t>(low) + generator() % static_cast<uint64_t>(high - low + 1)) | 1;
            values.push_back(std::ldexp(static_cast<double>(m), -k));
        }
    }
    values.insert(values.end(), {0.1, 0.05, 1.0, 9.9999999999999995e16, 1e17, 1e-6, 9.99999999999999955e-7,
                                   std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()});
    for (double value : values) {
        // Written as a negation so that NaN, for which every comparison is false, is dropped along
        // with zero.
        if (!(value > 0) || !std::isfinite(value)) continue;
        // These arrays have no terminating null, which is why shown() takes a count.
        char want[kStreamSignificantDigits], got[kStreamSignificantDigits];
        int wantExp = 0, gotExp = 0;
        referenceDigits(value, want, &wantExp);
        streamSignificantDigits(value, got, &gotExp);
        // Built by appending: GCC 12 takes the temporaries of operator+ for
        // an overrun of the short string.
        auto shown = [](const char* digits, size_t count, int exponent) {
            std::string text(digits, count);
            text += ' ';
            text += std::to_string(exponent);
            return text;
        };
        ASSERT_EQ(shown(got, sizeof got, gotExp), shown(want, sizeof want, wantExp)) << std::hexfloat << value;
    }
}

TEST(StreamNumber, GeneralFormReadsBackExactly)
{
    std::mt19937_64 random(20240613);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        uint64_t pattern = bits(random);
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = general(value);
        const double back = streamToDouble(text.c_str());
        // 17 significant digits are enough to tell any two doubles apart, so the same bits must
        // come back. Comparing bytes also catches a lost sign of zero, which == would let pass.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

TEST(StreamNumber, SpecialValuesGetTheRuntimeTexts)
{
    // The test that reads texts back skips these values, so they are covered here.
    EXPECT_EQ(general(std::numeric_limits<double>::infinity()), "1.#INF");
    EXPECT_EQ(general(-std::numeric_limits<double>::infinity()), "-1.#INF");
    EXPECT_EQ(general(std::numeric_limits<double>::quiet_NaN()), "1.#QNAN");
}

TEST(StreamNumber, FixedDecimalsRoundSeventeenDigitsAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Rounding happens twice, first to 17 significant digits and then to the wanted decimals, so
    // results can differ from printf. With no decimals the point goes too: 2.5 gives "3". A
    // negative value that rounds to zero keeps its sign.
    const Case cases[] = {
        { 2.5, 6, "2.500000" },
        { 2.5, 0, "3" },
        { 0.125, 2, "0.13" },
        { -0.125, 2, "-0.13" },
        { 1.0, 6, "1.000000" },
        { 0.0, 6, "0.000000" },
        { -1e-9, 6, "-0.000000" },
        { 9.9999996, 6, "10.000000" },
        // Exactly 0.12345649999999999680: 17 digits give 0.12345650000000000,
        // and that 5 rounds up (the runtime's "%.6f" would give 0.123456).
        { 0.1234565, 6, "0.123457" },
        { 0.0000005, 6, "0.000000" }, // 17 digits: 4.9999999999999998e-7
        { 123456789.123456789, 6, "123456789.123457" },
        { -180.5, 6, "-180.500000" },
        { 1e20, 6, "100000000000000000000.000000" },
    };
    for (const Case& c : cases) EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.text;
}

TEST(StreamNumber, FixedDecimalsStopAtTheCapacity)
{
    char text[8];
    int length = formatFixedDecimals(123456.5, 6, text, sizeof text);
    // The full text would be "123456.500000". The capacity of 8 includes the terminating null, so
    // 7 characters remain and the text is cut, not rounded.
    EXPECT_EQ(length, 7);
    EXPECT_STREQ(text, "123456.");
}

TEST(StreamNumber, DecimalConversion)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reading stops at the first character that does not fit, and gives 0 if no digit came before
    // it. Numbers out of range stop at the nearest limit of int32_t and do not wrap.
    const Case cases[] = {
        { "12", 12 },
        { "  -3", -3 },
        { "\t+7x", 7 },
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "- 5", 0 },
        { "1.9", 1 },
        { "99999999999", 2147483647 },
        { "-99999999999", -2147483647 - 1 },
        { "-2147483648", -2147483647 - 1 },
    };
    for (const Case& c : cases) EXPECT_EQ(streamToInt(c.text), c.value) << c.text;
}

TEST(StreamNumber, FloatingConversionTakesTheLongestDecimalPrefix)
{
    struct Case {
        const char* text;
        double value;
        int used; // characters that belong to the number, leading blanks included
    };
    const Case cases[] = {
        { "1.5", 1.5, 3 },
        { "  -.5", -0.5, 5 },
        { "3.", 3.0, 2 },
        { "1.5e3x", 1500.0, 5 },
        { "2e", 2.0, 1 }, // an exponent without digits is not taken
        { "2e+", 2.0, 1 },
        { "7E-2", 0.07, 4 },
        { ".e5", 0.0, 0 },
        { "0x10", 0.0, 1 }, // no hexadecimal: the 0 alone
        { "inf", 0.0, 0 }, // no words either
        { "nan", 0.0, 0 },
        { "", 0.0, 0 },
        { "5.0000000000000003e-002", 0.05, 23 },
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(streamToDouble(c.text, &end), c.value) << c.text;
        // A value of 0 alone does not say whether a number was there: "0x10" uses one character,
        // while "nan" uses none and leaves end at the start of the text.
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
    EXPECT_EQ(streamToDouble("1e400"), std::numeric_limits<double>::infinity());
    // Too small a number becomes zero. The sign is not checked here, because -0.0 and 0.0 compare
    // equal.
    EXPECT_EQ(streamToDouble("-1e-400"), 0.0);
}

} // namespace
