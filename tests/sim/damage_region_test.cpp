/*
 * Checks a damage region, a named box with hit points and a list of scrape points, and the scrape
 * point itself. Coordinates are integers of 1/256 foot, and a point also holds its place in feet,
 * which has to agree with them. The stream tests write an object and read the result into a new
 * one; the stream's kind decides whether the contents are carried at all. The remaining tests
 * change a region or point directly and compare the integers, including rounding, limits and
 * ownership of the points.
 */
#include "sim/damage_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/math/transform.h"
#include "foundation/errors/vrk_exception.h"
#include "sim_stream.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Takes a pointer to three consecutive integers, so it serves corners and point locations alike;
// the label tells cases apart when one fails.
void expectTriple(const int32_t* values, int32_t x, int32_t y, int32_t z, const char* what = "")
{
    EXPECT_EQ(values[0], x) << what;
    EXPECT_EQ(values[1], y) << what;
    EXPECT_EQ(values[2], z) << what;
}

void setBox(CDamageRegion& region, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    const int32_t low[3] = {x0, y0, z0};
    const int32_t high[3] = {x1, y1, z1};
    region.SetBox(low, high);
}

TEST(DamageRegion, NewRegion)
{
    CDamageRegion region;
    EXPECT_STREQ(region.name.getText(), "noname");
    expectTriple(region.minimum, 0, 0, 0);
    expectTriple(region.maximum, 0, 0, 0);
    // One hit point is the default, and it is the one value that the writer leaves out.
    EXPECT_EQ(region.hitPoints, 1);
    EXPECT_EQ(region.GetScrapePointCount(), 0);
    EXPECT_EQ(region.GetScrapePoint(0), nullptr);
}

TEST(DamageRegion, CornersInFeetRoundHalfUpThenTruncate)
{
    // A corner is feet times 256, plus a half, cut towards zero. So -1.0 gives -256 + 0.5 = -255.5
    // and then -255, while -0.001 gives 0.244 and then 0. Values beyond the integer range stop at
    // its ends, and a value that is no number becomes 0.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"1.0", 256}, {"2.5", 640}, {"-1.0", -255}, {"0.001", 0}, {"-0.001", 0},
                 {"1e30", 2147483647}, {"-1e30", -2147483647 - 1}, {"nan", 0}};
    for (const Case& c : cases) {
        CDamageRegion region;
        const std::string v = std::string(c.text) + "\n";
        readObject(region, "<bgno>\n<fmin>\n" + v + v + v + "<fmax>\n" + v + v + v + "<endo>\n", 'fdef');
        expectTriple(region.minimum, c.expected, c.expected, c.expected, c.text);
        expectTriple(region.maximum, c.expected, c.expected, c.expected, c.text);
    }
}

TEST(DamageRegion, HitPointsWrittenOnlyWhenNotOne)
{
    // Leaving out 1 loses nothing, since a new region starts with it. 0 has to be written, or it
    // would come back as 1.
    struct Case {
        int32_t hitPoints;
        bool written;
    } cases[] = {{1, false}, {0, true}, {5, true}};
    for (const Case& c : cases) {
        CDamageRegion region;
        region.hitPoints = c.hitPoints;
        const std::string text = writeObject(region, 'fdef');
        EXPECT_EQ(text.find("<hitp> ---- hit points ----") != std::string::npos, c.written) << text;
    }
}

TEST(DamageRegion, RoundTripsInDamageStreamsOnly)
{
    CDamageRegion region;
    region.name = "left wing";
    setBox(region, -512, 0, 100, 2048, 256, 900);
    region.hitPoints = 3;
    // The region owns the points it is given, so they are allocated here and not deleted.
    region.AddScrapePoint(new CScrapePoint(&region, 10, -20, 30));
    CScrapePoint* second = new CScrapePoint(&region, 1, 2, 3);
    // Only the second point is marked, so the values read back also show that the points kept
    // their order.
    second->collisionPoint = 1;
    region.AddScrapePoint(second);

    for (STag kind : {STag('fdef'), STag('levl'), STag('fedf')}) {
        for (int32_t mode : sim_test::kModes) {
            CDamageRegion back;
            readObject(back, writeObject(region, kind, mode), kind, mode);
            EXPECT_STREQ(back.name.getText(), "left wing");
            expectTriple(back.minimum, -512, 0, 100);
            expectTriple(back.maximum, 2048, 256, 900);
            EXPECT_EQ(back.hitPoints, 3);
            ASSERT_EQ(back.GetScrapePointCount(), 2);
            expectTriple(back.GetScrapePoint(0)->location, 10, -20, 30);
            EXPECT_EQ(back.GetScrapePoint(0)->collisionPoint, 0);
            EXPECT_EQ(back.GetScrapePoint(1)->collisionPoint, 1);
            // A point read back refers to the region that holds it now, not to the one that was
            // written.
            EXPECT_EQ(back.GetScrapePoint(1)->region, &back);
            EXPECT_DOUBLE_EQ(back.GetScrapePoint(0)->feet.y, -20 / 256.0);
        }
    }
    const std::string text = writeObject(region, 'fdef');
    const char* order[] = {"<name> ---- name ----", "<min_> ---- min point of bound box ----",
                           "<max_> ---- max point of bound box ----", "<hitp>", "<scrp> ---- Scrape point ----",
                           "<loc_> ---- location ----", "<clls> ---- collision point ----"};
    size_t previous = 0;
    for (const char* item : order) {
        // Each search starts at the beginning and finds the first occurrence, so the items of the
        // second scrape point do not affect the order check.
        const size_t found = text.find(item);
        ASSERT_NE(found, std::string::npos) << item << "\n" << text;
        EXPECT_GE(found, previous) << item;
        previous = found;
    }
    // In other kinds of stream neither the region nor a point written by itself puts out its data.
    for (STag kind : {STag('sveh'), STag('none')}) {
        const std::string other = writeObject(region, kind);
        EXPECT_EQ(other.find("<name>"), std::string::npos) << other;
        EXPECT_EQ(other.find("<scrp>"), std::string::npos) << other;
        CScrapePoint point(nullptr, 1, 2, 3);
        EXPECT_EQ(writeObject(point, kind).find("<loc_>"), std::string::npos);
    }
}

TEST(DamageRegion, GrowMoveAndScale)
{
    CDamageRegion region;
    // The first point replaces the zero box of a new region. If the origin counted as a corner,
    // the minimum would remain 0, 0, 0.
    region.GrowToInclude(100, 200, 300);
    expectTriple(region.minimum, 100, 200, 300, "the origin is not kept");
    expectTriple(region.maximum, 100, 200, 300);
    region.GrowToInclude(-50, 250, 300);
    expectTriple(region.minimum, -50, 200, 300);
    expectTriple(region.maximum, 100, 250, 300);

    setBox(region, 0, 0, 0, 100, 100, 100);
    // The move in x would reach 500 and stops at the maximum, 100. The other two axes move freely
    // to -20 and 30, which then limit the next move of the maximum.
    region.MoveMin(500, -20, 30);
    expectTriple(region.minimum, 100, -20, 30, "never beyond the maximum");
    region.MoveMax(-1000, 10, -30);
    expectTriple(region.maximum, 100, 110, 70, "never below the minimum");
    // 100 + 2147483647 does not fit in 32 bits; the corner stops at the largest integer instead of
    // wrapping to a negative one.
    region.MoveMax(2147483647, 0, 0);
    EXPECT_EQ(region.maximum[0], 2147483647);

    setBox(region, -100, 3, 10, 100, 7, 1000);
    // Fractions are dropped here: 3 * 1.5 = 4.5 gives 4, and 7 * 1.5 = 10.5 gives 10.
    region.ScaleBox(1.5f);
    expectTriple(region.minimum, -150, 4, 15);
    expectTriple(region.maximum, 150, 10, 1500);
}

TEST(DamageRegion, TransformMovesCornersAndPoints)
{
    CDamageRegion region;
    setBox(region, 0, 0, 0, 256, 512, 768);
    region.AddScrapePoint(new CScrapePoint(&region, 256, 0, 0));
    STransform shift;
    // The shift is in feet, so it adds 256, 512 and -256 to the integers. The point's x goes from
    // 256 to 512, and its feet follow to 2.0.
    shift.SetTranslation(1.0, 2.0, -1.0);
    region.Transform(shift);
    expectTriple(region.minimum, 256, 512, -256);
    expectTriple(region.maximum, 512, 1024, 512);
    expectTriple(region.GetScrapePoint(0)->location, 512, 512, -256);
    EXPECT_DOUBLE_EQ(region.GetScrapePoint(0)->feet.x, 2.0);
}

TEST(DamageRegion, ScrapePointListOperations)
{
    CDamageRegion region;
    CScrapePoint* a = new CScrapePoint(&region, 1, 1, 1);
    CScrapePoint* b = new CScrapePoint(&region, 2, 2, 2);
    region.AddScrapePoint(a);
    region.AddScrapePoint(b);
    EXPECT_EQ(region.GetScrapePoint(-1), nullptr);
    EXPECT_EQ(region.GetScrapePoint(2), nullptr);
    EXPECT_EQ(region.GetScrapePoint(1), b);
    CScrapePoint stranger(nullptr, 0, 0, 0);
    // Removing a point that is not in the list changes nothing. Removing the first one closes the
    // gap, so b moves to index 0.
    region.RemoveScrapePoint(&stranger);
    EXPECT_EQ(region.GetScrapePointCount(), 2);
    region.RemoveScrapePoint(a);
    EXPECT_EQ(region.GetScrapePointCount(), 1);
    EXPECT_EQ(region.GetScrapePoint(0), b);
    delete a; // a removed point is the caller's
}

TEST(DamageRegion, AssignAndCloneCopyThePoints)
{
    CDamageRegion region;
    region.name = "tail";
    setBox(region, 1, 2, 3, 4, 5, 6);
    region.hitPoints = 7;
    CScrapePoint* point = new CScrapePoint(&region, 9, 8, 7);
    point->collisionPoint = 1;
    point->height = 3.5;
    region.AddScrapePoint(point);

    // Assigning a region to itself must keep its points; the same object is still there, not a
    // copy of it.
    region.Assign(region);
    EXPECT_EQ(region.GetScrapePointCount(), 1);
    EXPECT_EQ(region.GetScrapePoint(0), point);

    std::unique_ptr<CDamageRegion> copy(region.Clone());
    EXPECT_STREQ(copy->name.getText(), "tail");
    expectTriple(copy->minimum, 1, 2, 3);
    expectTriple(copy->maximum, 4, 5, 6);
    EXPECT_EQ(copy->hitPoints, 7);
    ASSERT_EQ(copy->GetScrapePointCount(), 1);
    CScrapePoint* cloned = copy->GetScrapePoint(0);
    EXPECT_NE(cloned, point);
    expectTriple(cloned->location, 9, 8, 7);
    EXPECT_EQ(cloned->collisionPoint, 1);
    EXPECT_EQ(cloned->height, 0.0) << "scratch fields are not copied";
    EXPECT_EQ(cloned->region, copy.get()) << "a copy refers to the region that holds it";

    // Assigning a region without points drops the own ones.
    CDamageRegion empty;
    copy->Assign(empty);
    EXPECT_EQ(copy->GetScrapePointCount(), 0);
    EXPECT_STREQ(copy->name.getText(), "noname");
}

TEST(ScrapePoint, MoveTouchesOnlyNonZeroDeltas)
{
    CScrapePoint point(nullptr, 100, 256, -77);
    // Moving by 0.5 ft takes y from 1.0 to 1.5, or 384. The location is cut without adding a half,
    // unlike corners read in feet: below, z becomes -77 + 25.6 = -51.4 and then -51.
    point.Move(0, 0.5, 0);
    EXPECT_DOUBLE_EQ(point.feet.y, 1.5);
    expectTriple(point.location, 100, 384, -77);
    EXPECT_DOUBLE_EQ(point.feet.x, 100 / 256.0);
    point.Move(-1.0 / 256, 0, 0.1);
    EXPECT_EQ(point.location[0], 99);
    EXPECT_EQ(point.location[2], static_cast<int32_t>((-77 / 256.0 + 0.1) * 256.0));
    EXPECT_EQ(point.GetLocation().y, 1.5);
}

} // namespace
