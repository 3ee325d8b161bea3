/*
 * Tests a coefficient curve that has a cruise side and an optional landing side, each given as a
 * constant, a table or a polynomial, with a blend value choosing between the sides. The tests read
 * a curve from stream text, set the blend and evaluate it. Clones and round trips are judged by
 * expectSameCurve, which compares results at several blends instead of comparing stored items. The
 * airfoil test builds on this, as an airfoil carries one such curve for lift and one for drag.
 */
#include "sim/aero_cf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/containers/lookup_table.h"
#include "foundation/math/polynomial.h"
#include "sim/airfoil.h"
#include "sim_stream.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Items of a coefficient as stream text (between its frame lines).
const char* kCruiseConstant = "<cof1>\n2\n";
// A constant is a slope through zero, not a fixed value: the cruise constant 2 gives 6 at x = 3.
// The two sides differ so that a result shows which one answered.
const char* kLandingConstant = "<cof2>\n4\n";
// Interpolates to x / 2, so x = 4 gives 2.
const char* kCruiseTable = "<tbl1>\n<bgno>\n<fmt1>\n0 0\n10 5\n<endf>\n<endo>\n";
// Interpolates to x + 1, so x = 5 gives 6.
const char* kLandingTable = "<tbl2>\n<bgno>\n<fmt1>\n0 1\n10 11\n<endf>\n<endo>\n";
// Coefficients run from the lowest power up: 1 + 3x, which is 7 at x = 2.
const char* kCruisePolynomial = "<ply1>\n<bgno>\n<coef>\n1 3\n<endo>\n";
// This is x², giving 9 at x = 3.
const char* kLandingPolynomial = "<ply2>\n<bgno>\n<coef>\n0 0 1\n<endo>\n";

void readCoefficient(CAeroCf& cf, const std::string& items)
{
    readObject(cf, "<bgno>\n" + items + "<endo>\n", 'sveh');
}

// Evaluate takes its argument by address, so the pointer goes to the local copy. The scale
// multiplies the finished result.
double at(CAeroCf& cf, double x, double scale = 1.0)
{
    return cf.Evaluate(&x, scale);
}

// Leaves both curves at blend 1, so a caller that needs another blend must set it again
// afterwards. The points -3 and 12 lie outside the tables' range of 0 to 10, which brings the
// behaviour beyond the ends into the comparison.
void expectSameCurve(CAeroCf& a, CAeroCf& b)
{
    EXPECT_EQ(a.GetTwoSided(), b.GetTwoSided());
    EXPECT_EQ(a.GetCruiseConstant(), b.GetCruiseConstant());
    EXPECT_EQ(a.GetLandingConstant(), b.GetLandingConstant());
    for (double blend : {0.0, 0.25, 1.0}) {
        a.SetBlend(blend);
        b.SetBlend(blend);
        EXPECT_EQ(a.GetMode(), b.GetMode()) << blend;
        for (double x : {-3.0, 0.0, 2.5, 7.0, 12.0}) EXPECT_DOUBLE_EQ(at(a, x, 2.0), at(b, x, 2.0)) << x;
    }
}

TEST(AeroCf, NothingReadIsZeroEverywhere)
{
    CAeroCf cf;
    readCoefficient(cf, "");
    // With no items the curve counts as a cruise constant of zero, so evaluating it is still
    // valid.
    EXPECT_EQ(cf.GetMode(), CAeroCf::kCruiseConstant);
    for (double x : {-10.0, 0.0, 3.0}) EXPECT_EQ(at(cf, x), 0.0);
}

TEST(AeroCf, BlendChoosesTheRepresentation)
{
    struct Case {
        std::string items;
        double blend;
        int mode;
        double x, value;
    } cases[] = {
        // One-sided: the blend is ignored.
        {kCruiseConstant, 0.7, CAeroCf::kCruiseConstant, 3, 6},
        {kCruiseTable, 0.7, CAeroCf::kCruiseTable, 4, 2},
        {kCruisePolynomial, 0.7, CAeroCf::kCruisePolynomial, 2, 7},
        // A table wins over a polynomial, a polynomial over the constant.
        {std::string(kCruiseConstant) + kCruisePolynomial + kCruiseTable, 0.0, CAeroCf::kCruiseTable, 4, 2},
        // Two-sided, blend 0: the cruise side.
        {std::string(kCruiseConstant) + kLandingConstant, 0.0, CAeroCf::kCruiseConstant, 1, 2},
        // Blend 0.5 of slopes 2 and 4 at x = 1.
        {std::string(kCruiseConstant) + kLandingConstant, 0.5, CAeroCf::kBlend, 1, 3},
        // Blend 1: the landing side alone.
        {std::string(kCruiseConstant) + kLandingConstant, 1.0, CAeroCf::kLandingConstant, 1, 4},
        {std::string(kCruiseConstant) + kLandingTable, 1.0, CAeroCf::kLandingTable, 5, 6},
        {std::string(kCruiseConstant) + kLandingPolynomial, 1.0, CAeroCf::kLandingPolynomial, 3, 9},
        {std::string(kCruiseConstant) + kLandingPolynomial + kLandingTable, 1.0, CAeroCf::kLandingTable, 5, 6},
        // Blend of a table and a polynomial at x = 4: 2 + (16 - 2) × 0.25.
        {std::string(kCruiseTable) + kLandingPolynomial, 0.25, CAeroCf::kBlend, 4, 2 + (16 - 2) * 0.25},
    };
    for (const Case& c : cases) {
        CAeroCf cf;
        readCoefficient(cf, c.items);
        // Checked before SetBlend: reading has to leave the curve ready to use on the cruise side.
        EXPECT_EQ(cf.GetBlend(), 0.0) << "prepared at the end of reading";
        cf.SetBlend(c.blend);
        EXPECT_EQ(cf.GetMode(), c.mode) << c.items << " blend " << c.blend;
        EXPECT_DOUBLE_EQ(at(cf, c.x), c.value) << c.items;
        EXPECT_DOUBLE_EQ(at(cf, c.x, 2.0), 2 * c.value) << c.items;
        // The blend is remembered even by a one-sided curve, whose result ignores it.
        EXPECT_EQ(cf.IsBlend(c.blend), 1);
        EXPECT_EQ(cf.IsBlend(c.blend + 0.125), 0);
    }
}

TEST(AeroCf, CloneIsDeep)
{
    CAeroCf cf;
    readCoefficient(cf, std::string(kCruiseTable) + kLandingPolynomial);
    cf.SetBlend(0.5);
    std::unique_ptr<CAeroCf> copy(cf.Clone());
    // Different pointers show that the items themselves were copied. Sharing them would tie the
    // copy's life to the original's.
    EXPECT_NE(copy->GetCruiseTable(), cf.GetCruiseTable());
    EXPECT_NE(copy->GetLandingPolynomial(), cf.GetLandingPolynomial());
    // Must come before expectSameCurve, which overwrites the blend of both curves.
    EXPECT_EQ(copy->GetBlend(), 0.5);
    expectSameCurve(*copy, cf);
    // The copy outlives its original's items.
    CAeroCf* original = new CAeroCf(cf);
    // The same demand on the copy constructor: the original is deleted before the copy is
    // evaluated.
    CAeroCf second(*original);
    delete original;
    // The comparison above left the blend at 1, and the copy took that over. Going back to 0
    // selects the cruise table, which gives 4 / 2 = 2.
    second.SetBlend(0.0);
    EXPECT_DOUBLE_EQ(at(second, 4), 2);
}

TEST(AeroCf, RoundTripsKeepTheSides)
{
    // The last entry is the edge case of a landing constant of 0: it has to come back with the
    // same number of sides it was read with.
    const std::string items[] = {
        kCruiseConstant,
        kCruiseTable,
        kCruisePolynomial,
        std::string(kCruiseConstant) + kLandingConstant,
        std::string(kCruiseTable) + kLandingTable,
        std::string(kCruisePolynomial) + kLandingPolynomial,
        "<cof2>\n0\n",
    };
    for (const std::string& text : items) {
        for (int32_t mode : sim_test::kModes) {
            CAeroCf cf;
            readCoefficient(cf, text);
            CAeroCf back;
            readObject(back, writeObject(cf, 'sveh', mode), 'sveh', mode);
            // Comparing the number of sides matters here, since a landing side lost on the way
            // would make the curve ignore the blend.
            expectSameCurve(back, cf);
        }
    }
    // A one-sided coefficient writes no landing item.
    CAeroCf one;
    readCoefficient(one, kCruiseConstant);
    const std::string written = writeObject(one, 'sveh');
    EXPECT_NE(written.find("<cof1> -- Cruise Coefficient --"), std::string::npos) << written;
    EXPECT_EQ(written.find("<cof2>"), std::string::npos) << written;
}

TEST(AeroCf, WritesNothingIntoOtherStreams)
{
    CAeroCf cf;
    readCoefficient(cf, std::string(kCruiseTable) + kLandingConstant);
    // The items belong to vehicle streams, so even a curve with both sides filled must leave these
    // kinds without any.
    for (STag kind : {STag('levl'), STag('fdef'), STag('none')}) {
        const std::string written = writeObject(cf, kind);
        EXPECT_EQ(written.find("<cof"), std::string::npos) << written;
        EXPECT_EQ(written.find("<tbl"), std::string::npos) << written;
    }
}

TEST(Airfoil, WritesItsSevenItemsIntoAnyStream)
{
    CAirfoil foil;
    readObject(foil,
               "<bgno>\n<name>\nNACA 2412\n<lift>\n<bgno>\n" + std::string(kCruiseTable) + kLandingConstant +
                   "<endo>\n<drag>\n<bgno>\n" + kCruisePolynomial + "<endo>\n<cLmx>\n1.6\n<cLmn>\n-1.2\n"
                   "<samx>\n0.28\n<samn>\n-0.25\n<endo>\n",
               'sveh');
    EXPECT_STREQ(foil.name.getText(), "NACA 2412");
    EXPECT_EQ(foil.maxLift, 1.6);
    EXPECT_EQ(foil.minStallAngle, -0.25);
    // Lift was given a cruise table and a landing constant, so it has two sides. Drag has a cruise
    // polynomial alone.
    EXPECT_EQ(foil.lift.GetTwoSided(), 1);
    EXPECT_EQ(foil.drag.GetMode(), CAeroCf::kCruisePolynomial);

    for (int32_t mode : sim_test::kModes) {
        CAirfoil back;
        readObject(back, writeObject(foil, 'sveh', mode), 'sveh', mode);
        EXPECT_STREQ(back.name.getText(), "NACA 2412");
        EXPECT_EQ(back.maxLift, foil.maxLift);
        EXPECT_EQ(back.minLift, foil.minLift);
        EXPECT_EQ(back.maxStallAngle, foil.maxStallAngle);
        EXPECT_EQ(back.minStallAngle, foil.minStallAngle);
        expectSameCurve(back.lift, foil.lift);
        expectSameCurve(back.drag, foil.drag);
    }

    const char* comments[] = {"<name> -- Airfoil Name --", "<lift> -- Lift vs AOA Data --",
                              "<drag> -- Drag vs AOA Data --", "<cLmx> -- Max Lift Cf --",
                              "<cLmn> -- Min Lift Cf --", "<samx> -- Max Stall Angle of Attack --",
                              "<samn> -- Min Stall Angle of Attack --"};
    const std::string level = writeObject(foil, 'levl');
    // Carries the position of the last label found, so the loop checks the order of the items as
    // well as their presence.
    size_t previous = 0;
    for (const char* comment : comments) {
        const size_t found = level.find(comment);
        // Has to stop the test: npos is the largest size_t, so a missing label would pass the
        // order check below.
        ASSERT_NE(found, std::string::npos) << comment;
        EXPECT_GT(found, previous) << comment;
        previous = found;
    }
    EXPECT_EQ(level.find("<cof1>"), std::string::npos) << "coefficients stay empty outside vehicle streams";

    std::unique_ptr<CAirfoil> copy(foil.Clone());
    // Cloning the airfoil must copy its curves' tables too, not just the pointers to them.
    EXPECT_NE(copy->lift.GetCruiseTable(), foil.lift.GetCruiseTable());
    expectSameCurve(copy->lift, foil.lift);
}

} // namespace
