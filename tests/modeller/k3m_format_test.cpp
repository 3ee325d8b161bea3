// The K3M number and name forms and the orientation angles both exporters
// write: glibc's "%g", CR LF line ends, negative zeros kept, headings never
// negative.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modeller/k3m/k3m_angles.h"
#include "modeller/k3m/k3m_text.h"

namespace {

using namespace modeller;

// With six significant digits %g keeps 0.00012 in plain form, since its exponent is -4, but turns
// to exponents for 1e-05 and from a million up, as in 1.2e+06. Exponents have at least two digits,
// and negative zero keeps its sign.
TEST(K3mText, NumbersPrintAsPrintfGivesThem)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {1.5, "1.5"}, {0.00012, "0.00012"}, {1.2e6, "1.2e+06"}, {1e-5, "1e-05"},
        {static_cast<float>(7 * 0.08333333333333333), "0.583333"}, {-0.0, "-0"}, {NAN, "nan"}, {INFINITY, "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(k3mFormat("%g", c.value), c.expected) << c.expected;
    // Ten digits show the rounding to float: pi / 4 as a double would print 0.7853981634.
    EXPECT_EQ(k3mFormat("%.10g", static_cast<double>(static_cast<float>(M_PI / 4))), "0.7853981853");
    EXPECT_EQ(k3mFormat("%f", 0.5), "0.500000");
}

TEST(K3mText, LinesEndWithCrLfAndSectionsCarryTheirCount)
{
    CK3mText text;
    text.line("%d,%d", 1, 2);
    text.raw("door left");
    text.section("partTree", 2);
    EXPECT_EQ(text.text(), "1,2\r\ndoor left\r\npartTree 2\r\n");
}

// Names stand between double quotes on one line, so a quote or line break would end them early.
// Quotes become apostrophes and CR and LF one space each; commas may stay.
TEST(K3mText, NamesLoseQuotesAndLineBreaks)
{
    EXPECT_EQ(k3mSafeName("a \"b\"\r\nc, d"), "a 'b'  c, d");
}

struct SAngleCase {
    SK3mVectorF forward, right, up;
    const char* expected;  // "%g,%g,%g" of p, b, h
};

// Angles lie between 0 and two pi, so looking straight up is 4.71239, not -1.5708. With a vertical
// forward axis the heading has to come from the other axes: the two cases facing down differ just
// in right and up, and give 1.5708 and -0.
TEST(K3mAngles, SinglePrecisionAnglesOfTypicalAxes)
{
    const SAngleCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, "-0,0,0"},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, "-0,0,1.5708"},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, "-0,0,3.14159"},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, "-0,0,4.71239"},
        {{0, -1, 0}, {0, 0, -1}, {-1, 0, 0}, "1.5708,0,1.5708"},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, "1.5708,0,-0"},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, "4.71239,0,-0"},
    };
    for (const SAngleCase& c : cases) {
        const SK3mAngles<float> a = ComputeOrientationAngles(c.forward, c.right, c.up);
        EXPECT_EQ(k3mFormat("%g,%g,%g", a.p, a.b, a.h), c.expected) << c.expected;
    }
    const SK3mAngles<float> east = ComputeOrientationAngles(SK3mVectorF{1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    EXPECT_EQ(east.h, 1.5707964f);
}

// The expected values differ from the true 3 pi / 2, 4.71238898038469, from the twelfth decimal
// on. Putting M_PI in place of the constants would change them.
TEST(K3mAngles, DoublePrecisionUsesTheSecondExportersConstants)
{
    const SK3mAngles<double> west = ComputeOrientationAngles(SK3mVectorD{-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_EQ(k3mFormat("%.17g", west.h), "4.7123889803851036");
    EXPECT_EQ(ComputeOrientationAngles(SK3mVectorD{0, 1, 0}, {1, 0, 0}, {0, 0, -1}).p, 4.71238898038);
}

// 0.866 is a rounded cosine, and atan2 would be about 1.3e-5 off the expected angles. The angle
// has to come from the sine, with the cosine choosing the quadrant.
TEST(K3mAngles, HeadingNeverNegativeAndZeroKeepsItsSign)
{
    EXPECT_FLOAT_EQ(AngleFromSineCosine(-1.0f, 0.0f), 4.712389f);
    EXPECT_FLOAT_EQ(AngleFromSineCosine(-0.5f, 0.866f), static_cast<float>(2 * M_PI - M_PI / 6));
    // Negative zero equals zero in a comparison, so the sign bit is tested itself.
    EXPECT_TRUE(std::signbit(AngleFromSineCosine(-0.0f, 1.0f)));
    EXPECT_FLOAT_EQ(AngleFromSineCosine(0.5f, -0.866f), static_cast<float>(M_PI - M_PI / 6));
}

// The inputs are pitch, bank and heading, already in the range the function returns; a negative
// pitch would come back with two pi added.
TEST(K3mAngles, AxesFromAnglesRoundTrip)
{
    const float angles[][3] = {{0.3f, 0.2f, 1.1f}, {5.9f, 0.7f, 4.0f}, {0, 0, 3.0f}};
    for (const auto& in : angles) {
        const SK3mAxes axes = AxesFromAngles(in[0], in[1], in[2]);
        const SK3mAngles<float> out = ComputeOrientationAngles(axes.forward, axes.right, axes.up);
        EXPECT_NEAR(out.p, in[0], 1e-4);
        EXPECT_NEAR(out.b, in[1], 1e-4);
        EXPECT_NEAR(out.h, in[2], 1e-4);
    }
}

}  // namespace
