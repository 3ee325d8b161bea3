#include "foundation/stream_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string general(double value)
{
    char text[kStreamDoubleTextSize];
    int length = formatStreamDouble(value, text);
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    return text;
}

std::string fixed(double value, int decimals)
{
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
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

TEST(StreamNumber, SpecialValuesGetTheRuntimeTexts)
{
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
    EXPECT_EQ(length, 7);
    EXPECT_STREQ(text, "123456.");
}

TEST(StreamNumber, DecimalConversion)
{
    struct Case {
        const char* text;
        int32_t value;
    };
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
        EXPECT_EQ(end - c.text, c.used) << c.text;
    }
    EXPECT_EQ(streamToDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(streamToDouble("-1e-400"), 0.0);
}

} // namespace
