/*
 * Checks a table that turns x into y with straight lines between points, with polynomial curves,
 * and with the end values held outside the range unless a curve extends it. Tables are filled by
 * hand or from stream text, and Prepare works out what lookups between points need. The stream
 * tests go through readTable and writeTable, where the stream's tag decides whether entries are
 * written. Entries are numbered from 1.
 */
#include "foundation/containers/lookup_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "foundation/math/polynomial.h"
#include "foundation/errors/vrk_exception.h"

namespace {

// A table read from stream text (a text stream over exactly these bytes).
void readTable(CTable& table, const std::string& text, STag streamTag = 'sveh')
{
    std::string bytes = text;
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), streamTag, true, kTextStream);
    table.ReadObject(stream, true);
}

std::string writeTable(CTable& table, STag streamTag)
{
    CMemoryStream stream(8192, streamTag, true, kTextStream);
    table.WriteObject(stream);
    // The position after writing is the number of bytes written, so the unused end of the buffer
    // is left out.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

// A rise of 10 per unit up to x = 10, then level at 100, already prepared: 9.5 gives 95, 25 gives
// the last y, 100, and -5 the first, 0.
void fillRamp(CTable& table)
{
    table.AddPoint(0, 0);
    table.AddPoint(10, 100);
    table.AddPoint(20, 100);
    table.Prepare();
}

TEST(LookupTable, InterpolatesAndHoldsTheEnds)
{
    CTable table;
    fillRamp(table);
    EXPECT_TRUE(table.IsPrepared());
    struct Case {
        double x, y;
    } cases[] = { { 5, 50 }, { 10, 100 }, { 15, 100 }, { 25, 100 }, { -5, 0 }, { 0, 0 }, { 20, 100 },
        { 9.5, 95 }, { 0.25, 2.5 } };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(table.Lookup(c.x), c.y) << c.x;
}

TEST(LookupTable, ResultsDoNotDependOnTheOrderOfLookups)
{
    std::vector<double> xs = { 1, 12, 3, -4, 30, 10, 0, 20, 19.5 };
    const std::vector<double> expected = { 10, 100, 30, 0, 100, 100, 0, 100, 100 };
    std::vector<size_t> order(xs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    int permutations = 0;
    // A new table for each order keeps one run's lookups from affecting the next. The first four
    // indices start sorted, so next_permutation goes through all 4! = 24 orders before it returns
    // false; the other five lookups follow in a fixed order.
    do {
        CTable table;
        fillRamp(table);
        for (size_t i : order) ASSERT_DOUBLE_EQ(table.Lookup(xs[i]), expected[i]) << xs[i];
        ++permutations;
    } while (std::next_permutation(order.begin(), order.begin() + 4) && permutations < 24);
    // Every order of the first four, each followed by the rest.
    EXPECT_EQ(permutations, 24);
}

TEST(LookupTable, EqualXValuesAreAStep)
{
    CTable table;
    table.AddPoint(0, 0);
    table.AddPoint(10, 0);
    table.AddPoint(10, 100);
    table.AddPoint(20, 100);
    table.Prepare();
    // Below x = 10 the level is 0, and at 10 itself the later entry's 100 counts. The segment
    // between the two equal entries has no width, so a plain division would give a slope of 100 /
    // 0. The list reaches 10 both from below and from above.
    const std::vector<std::pair<double, double>> cases = { { 5, 0 }, { 9.999, 0 }, { 10, 100 }, { 15, 100 },
        { 10, 100 }, { 9.999, 0 }, { 20, 100 }, { 10, 100 }, { -1, 0 }, { 10, 100 } };
    for (auto [x, y] : cases) {
        double value = table.Lookup(x);
        EXPECT_FALSE(std::isnan(value));
        EXPECT_DOUBLE_EQ(value, y) << x;
    }
}

TEST(LookupTable, PolynomialEntries)
{
    // Points (0, 0) and (10, 100), then up to 20 the curve 0 + 1 x, which
    // also carries on beyond the table.
    CTable table;
    table.AddPoint(0, 0);
    table.AddPoint(10, 100);
    // A curve covers the stretch from the entry before it up to its own x, so 15 gives 0 + 1 * 15
    // although the line before it ended at 100.
    table.AddPolynomial(20, new CPolynomial(VRKStr("0 1")));
    table.Prepare();
    EXPECT_DOUBLE_EQ(table.Lookup(15), 15);
    EXPECT_DOUBLE_EQ(table.Lookup(25), 25);
    EXPECT_DOUBLE_EQ(table.Lookup(1000), 1000);
    EXPECT_DOUBLE_EQ(table.Lookup(5), 50);

    // A curve at the first entry extends the table below it.
    CTable below;
    below.AddPolynomial(0, new CPolynomial(VRKStr("1 2")));
    below.AddPoint(10, 100);
    below.Prepare();
    // Coefficients run from the constant upwards: 1 + 2 * -3 = -5.
    EXPECT_DOUBLE_EQ(below.Lookup(-3), -5);
}

TEST(LookupTable, ReadsTextBlocks)
{
    CTable table;
    // A fmt1 line holds x and y and may carry further words; a fmt3 line holds x and then the
    // coefficients, constant first. The closing endf counts even in the middle of a line.
    readTable(table,
        "<bgno>\n"
        "\t<fmt1> -- points --\n"
        "\t\t0 0\n"
        "\t\t10\t100   trailing words\n"
        "\t<endf>\n"
        "\t<fmt3>\n"
        "20 0 1\n"
        "30 -5 0.5 0.01\n"
        "end of block <endf> here\n"
        "<endo>\n");
    ASSERT_EQ(table.GetEntries().count(), 4);
    EXPECT_EQ(table.GetEntries().at(2)->x, 10);
    EXPECT_EQ(table.GetEntries().at(2)->y, 100);
    ASSERT_NE(table.GetEntries().at(4)->polynomial, nullptr);
    EXPECT_EQ(table.GetEntries().at(4)->polynomial->GetOrder(), 2);
    table.Prepare();
    EXPECT_DOUBLE_EQ(table.Lookup(5), 50);
    EXPECT_DOUBLE_EQ(table.Lookup(15), 15);
    // Past the last entry its curve carries on: -5 + 0.5 * 40 + 0.01 * 1600 = 31.
    EXPECT_DOUBLE_EQ(table.Lookup(40), -5 + 20 + 16);
}

TEST(LookupTable, ReadsDataEntries)
{
    CTable table;
    // Here each entry is a nested object: xxyy holds x and y on separate lines, xply holds x and
    // an inner object with the coefficients.
    readTable(table,
        "<bgno>\n"
        "<data>\n<bgno>\n<xxyy>\n1.5\n-2\n<endo>\n"
        "<data>\n<bgno>\n<xply>\n4\n<bgno>\n<coef>\n3 0 1\n<endo>\n<endo>\n"
        "<endo>\n");
    ASSERT_EQ(table.GetEntries().count(), 2);
    EXPECT_EQ(table.GetEntries().at(1)->x, 1.5);
    EXPECT_EQ(table.GetEntries().at(1)->y, -2);
    EXPECT_EQ(table.GetEntries().at(2)->x, 4);
    ASSERT_NE(table.GetEntries().at(2)->polynomial, nullptr);
    EXPECT_DOUBLE_EQ(table.GetEntries().at(2)->Evaluate(2), 7);
}

TEST(LookupTable, UnendedBlockIsAnError)
{
    CTable table;
    try {
        readTable(table, "<bgno>\n<fmt1>\n0 0\n10 100\n");
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "CTable::ReadTag - Table block ends without <endf>");
        EXPECT_STREQ(e.getFile(), "core/table");
    }
    // The points read before the error stay in the table.
    EXPECT_EQ(table.GetEntries().count(), 2);
}

TEST(LookupTable, WrittenIntoVehicleStreamsReadsBack)
{
    CTable table;
    table.AddPoint(0, 0.1);
    table.AddPoint(10, 100.5);
    table.AddPolynomial(20, new CPolynomial(VRKStr("0.25 1 -3e-7")));
    const std::string text = writeTable(table, 'sveh');
    EXPECT_NE(text.find("<data> ---- table entry ----"), std::string::npos) << text;
    EXPECT_NE(text.find("<xxyy> ---- x,y pair ----"), std::string::npos) << text;
    EXPECT_NE(text.find("<xply> -- Table Polynomial --"), std::string::npos) << text;

    CTable back;
    readTable(back, text);
    ASSERT_EQ(back.GetEntries().count(), 3);
    for (uint16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.GetEntries().at(i)->x, table.GetEntries().at(i)->x) << i;
        EXPECT_EQ(back.GetEntries().at(i)->y, table.GetEntries().at(i)->y) << i;
    }
    ASSERT_NE(back.GetEntries().at(3)->polynomial, nullptr);
    table.Prepare();
    back.Prepare();
    // Points come back exactly; curves as their single-precision coefficients.
    for (double x : { -1.0, 3.0, 10.0, 14.0, 20.0, 300.0 }) EXPECT_NEAR(back.Lookup(x), table.Lookup(x), 1e-6) << x;

    // Into any other stream only the frame is written.
    EXPECT_EQ(writeTable(table, 'levl'),
        "<bgno> ========== BEGIN OBJECT ==========\n<endo> ========== END OBJECT ==========\n");
}

TEST(LookupTable, CopiesCarryTheirLinesAndLookUpAtOnce)
{
    CTable table;
    fillRamp(table);
    table.AddPolynomial(30, new CPolynomial(VRKStr("0 2")));
    table.GetEntries().at(4)->slope = 0;  // not prepared again
    // The copy reports itself as not prepared yet looks up correctly, because the slopes from
    // fillRamp's Prepare come along with the entries: 5 * 10 = 50. The last entry's curve needs no
    // slope: 2 * 40 = 80.
    std::unique_ptr<CTable> copy(table.Clone());
    EXPECT_FALSE(copy->IsPrepared());
    ASSERT_EQ(copy->GetEntries().count(), 4);
    EXPECT_NE(copy->GetEntries().at(4)->polynomial, table.GetEntries().at(4)->polynomial);
    EXPECT_DOUBLE_EQ(copy->Lookup(5), 50);
    EXPECT_DOUBLE_EQ(copy->Lookup(40), 80);
    // Emptying the original must not reach the copy, which has its own entries.
    table.Clear();
    EXPECT_DOUBLE_EQ(copy->Lookup(12), 100);
}

TEST(LookupTable, EmptyAndUnpreparedTables)
{
    CTable empty;
    EXPECT_EQ(empty.Lookup(3), 0.0);
    CTable unprepared;
    unprepared.AddPoint(0, 7);
    unprepared.AddPoint(10, 9);
    EXPECT_FALSE(unprepared.IsPrepared());
    // Outside the range only the end values are needed, so these lookups work without Prepare.
    EXPECT_EQ(unprepared.Lookup(-1), 7.0);
    EXPECT_EQ(unprepared.Lookup(11), 9.0);
}

}  // namespace
