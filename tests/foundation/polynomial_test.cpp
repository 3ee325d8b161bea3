/*
 * Checks polynomials given as text or as arrays, with the constant term first. Text passes through
 * SetText and ParseCoefficients before it affects Evaluate, and FormatCoefficients turns the
 * numbers back into text. The remaining tests cover the limit of ten coefficients, the precision
 * of the written text, and round trips through a stream and Clone.
 */
#include "foundation/math/polynomial.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"

namespace {

// The message of the engine exception an action raises, "" when none.
template <class Action> std::string polynomialError(Action action)
{
    try {
        action();
    } catch (const VRK_WinException& e) {
        // Each caught exception must carry the general user message and the module name; callers
        // then compare only the specific message.
        EXPECT_STREQ(e.getUserMessageText(), gMsgUnexpectedError);
        EXPECT_STREQ(e.getFile(), "core/polynom");
        return e.getMessage();
    }
    return "";
}

TEST(Polynomial, ParsesAndEvaluatesConstantTermFirst)
{
    CPolynomial p(VRKStr("1 2 3"));
    EXPECT_EQ(p.GetOrder(), 2);
    EXPECT_DOUBLE_EQ(p.Evaluate(2.0), 1 + 2 * 2 + 3 * 4);
    EXPECT_DOUBLE_EQ(p.Evaluate(-0.5), 1 - 1 + 0.75);
    p.FormatCoefficients();
    // A blank follows each coefficient, the last one included.
    EXPECT_STREQ(p.GetText().getText(), "1 2 3 ");

    // Tabs and runs of blanks separate words too.
    CPolynomial spaced(VRKStr("\t 0.5   -2\t4 "));
    EXPECT_EQ(spaced.GetOrder(), 2);
    EXPECT_DOUBLE_EQ(spaced.Evaluate(1.0), 2.5);
}

TEST(Polynomial, EmptyAndConstantPolynomials)
{
    CPolynomial fresh;
    EXPECT_EQ(fresh.GetOrder(), 0);
    EXPECT_EQ(fresh.Evaluate(7.0), 0.0);

    CPolynomial empty(VRKStr(""));
    // Empty text gives order -1, while a default-constructed polynomial has order 0; both evaluate
    // to 0.
    EXPECT_EQ(empty.GetOrder(), -1);
    EXPECT_EQ(empty.Evaluate(7.0), 0.0);

    // A shorter text leaves the higher coefficients unused.
    CPolynomial p(VRKStr("1 1 1"));
    p.SetText("5");
    // SetText alone does not change the coefficients in use; they follow only after parsing.
    p.ParseCoefficients();
    EXPECT_EQ(p.GetOrder(), 0);
    EXPECT_EQ(p.Evaluate(3.0), 5.0);
}

TEST(Polynomial, TenCoefficientsAtMost)
{
    CPolynomial ten(VRKStr("1 1 1 1 1 1 1 1 1 1"));
    EXPECT_EQ(ten.GetOrder(), 9);
    // Ten ones at x = 2 add up to 2^10 - 1.
    EXPECT_DOUBLE_EQ(ten.Evaluate(2.0), 1023.0);

    CPolynomial p;
    p.SetText("1 1 1 1 1 1 1 1 1 1 1");
    EXPECT_EQ(polynomialError([&] { p.ParseCoefficients(); }), "Exceeded Max Order");
    // The ten read before the eleventh stay, and are the ones in use.
    EXPECT_EQ(p.GetOrder(), 9);
    EXPECT_DOUBLE_EQ(p.Evaluate(2.0), 1023.0);

    const double values[11] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    CPolynomial q(VRKStr("4"));
    // Unlike parsing, which keeps the first ten, SetCoefficients refuses an oversized array before
    // changing anything, so the old constant 4 still applies.
    EXPECT_EQ(polynomialError([&] { q.SetCoefficients(values, 11); }), "Specification exceeds Max Order");
    EXPECT_EQ(q.GetOrder(), 0);
    EXPECT_EQ(q.Evaluate(1.0), 4.0);
    q.SetCoefficients(values, 10);
    EXPECT_EQ(q.GetOrder(), 9);
    EXPECT_DOUBLE_EQ(q.Evaluate(1.0), 55.0);
    EXPECT_STREQ(q.GetText().getText(), "4");  // the text is left alone
}

TEST(Polynomial, FormattedCoefficientsKeepSmallValues)
{
    // Six fixed decimals would turn these into 0; each coefficient comes back
    // as the single-precision value it was written from.
    const double values[4] = { 1500.25, -0.125, 3.3e-5, -1.7e-9 };
    CPolynomial p;
    p.SetCoefficients(values, 4);
    p.FormatCoefficients();
    CPolynomial back(p.GetText());
    // Fatal on purpose, since the loop below reads coefficients 0 to 3.
    ASSERT_EQ(back.GetOrder(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<float>(back.GetCoefficient(i)), static_cast<float>(values[i])) << i;
}

TEST(Polynomial, StreamsAndCopies)
{
    CPolynomial p(VRKStr("0.5 -2 0.25"));
    CMemoryStream stream(1024, 'sveh', true, kTextStream);
    p.WriteObject(stream);
    // The stream position gives the number of bytes written, so the text is taken by length.
    const std::string written(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    EXPECT_NE(written.find("<coef> -- Polynomial Coefficients --\n\t0.5 -2 0.25 \n"), std::string::npos)
        << written;

    // Writing left the position at the end; reading must start from the beginning.
    stream.Rewind();
    CPolynomial read;
    read.ReadObject(stream, true);
    EXPECT_EQ(read.GetOrder(), 2);
    EXPECT_DOUBLE_EQ(read.Evaluate(4.0), 0.5 - 8 + 4);

    // Clone hands over a raw pointer that the caller must delete.
    std::unique_ptr<CPolynomial> copy(read.Clone());
    EXPECT_EQ(copy->GetOrder(), 2);
    EXPECT_STREQ(copy->GetText().getText(), read.GetText().getText());
    EXPECT_DOUBLE_EQ(copy->Evaluate(4.0), read.Evaluate(4.0));
}

}  // namespace
