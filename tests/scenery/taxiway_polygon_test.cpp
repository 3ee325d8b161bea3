// Taxiway polygons and lights: stripes, fillet aprons, texture coordinates,
// their stream items, light lines, merging and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "scenery/polygon_test_support.h"
#include "scenery/taxiways/taxiway_light.h"
#include "scenery/taxiways/taxiway_polygon.h"
#include "support/throwing_assertions.h"

namespace {

using polygon_test::raisedMessage;

// The tests share one set, empty at the start, and fill it mostly through add, which hands back
// the set's own polygon. Later calls on the set, such as ApplyTexture, show through that pointer.
class TaxiwayPolygons : public ::testing::Test {
protected:
    CTaxiwayPolygon* add(const polygon_test::Points& points)
    {
        // The local polygon is gone when add returns, so the result is fetched from the set.
        // Taking the last index relies on AddPolygon appending.
        CTaxiwayPolygon polygon(&set);
        for (const auto& [x, z] : points) polygon.AddPoint(x, z);
        set.AddPolygon(polygon);
        return set.GetTaxiwayPolygon(set.GetPolygonCount() - 1);
    }
    // The set written as a text stream and read back into `into`.
    std::string writeText(CTaxiwayPolygonSet& from)
    {
        // The buffer holds 1 << 16 = 65536 bytes. The position after the write is the length of
        // the text, so the string gets what was written and not the whole buffer.
        CMemoryStream stream(1 << 16, STag('pset'), true, kTextStream);
        from.WriteObject(stream);
        return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    }
    static void readText(std::string text, CTaxiwayPolygonSet& into)
    {
        // The stream is given the address of the string's own characters. The by-value copy stays
        // alive until ReadObject returns, and the caller's text can be used again.
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('pset'), false, kTextStream);
        into.ReadObject(stream, true);
    }

    CTaxiwayPolygonSet set;
    test_support::ThrowingAssertions assertions;
};

TEST_F(TaxiwayPolygons, AddPolygonStampsTheSetsKindAndMakesItPositive)
{
    // A second set with another kind shows that the current kind belongs to the set. If the two
    // shared it, the later call on set would change other as well and the last check would fail.
    CTaxiwayPolygonSet other;
    other.SetCurrentKind(kTaxiwayCentreline);
    set.SetCurrentKind(kTaxiwayEdgeMarking);
    // In this order the signed area is -100, so a positive area afterwards means that the set
    // reversed the vertices.
    const CTaxiwayPolygon* p = add({{0, 0}, {0, 10}, {10, 10}, {10, 0}});  // clockwise
    EXPECT_EQ(p->kind, kTaxiwayEdgeMarking);
    EXPECT_GT(p->SignedArea(), 0.0);
    EXPECT_EQ(other.GetCurrentKind(), kTaxiwayCentreline);
}

TEST_F(TaxiwayPolygons, StripesAreChainsOfQuadrilaterals)
{
    const SVector points[3] = {SVector(0, 0, 0), SVector(0, 0, 100), SVector(100, 0, 100)};
    set.AddStripe(points, 3, 2.0);
    ASSERT_EQ(set.GetPolygonCount(), 2);
    const polygon_test::Points first = polygon_test::outline(*set.GetPolygon(0));
    // The stripe goes up the z axis and turns right at (0, 100). Half its width is 1, so the
    // mitred end lies at z = 100 - 1 = 99 on the inside of the turn and at 100 + 1 = 101 on the
    // outside. The free end is cut square at z = 0.
    const polygon_test::Points expected = {{1, 0}, {1, 99}, {-1, 101}, {-1, 0}};
    ASSERT_EQ(first.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(first[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(first[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ(set.GetTaxiwayPolygon(1)->automated, 1);
    // Three points were accepted and eleven are refused; where the limit lies between them is not
    // pinned here.
    SVector eleven[11];
    for (int i = 0; i < 11; ++i) eleven[i] = SVector(i * 10.0, 0, (i % 2) * 10.0);
    EXPECT_EQ(raisedMessage([&] { set.AddStripe(eleven, 11, 1.0); }), "Not enough static space for stripe");
}

TEST_F(TaxiwayPolygons, FilletApronIsTheCornerAndTheArc)
{
    // The corner and the 5 arc points make the 6 vertices expected below.
    set.AddFilletPolygon(SVector(100, 0, 0), SVector(0, 0, 0), SVector(0, 0, 100), 30.0, 5);
    ASSERT_EQ(set.GetPolygonCount(), 1);
    const polygon_test::Points outline = polygon_test::outline(*set.GetPolygon(0));
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_TRUE(set.GetPolygon(0)->IsValidCounterClockwise());
    // The arc runs from 30 ft along one leg to 30 ft along the other.
    EXPECT_EQ(std::count(outline.begin(), outline.end(), std::make_pair(0.0, 0.0)), 1);
    // The pairs are compared without a tolerance, so the ends of the arc must come out as exactly
    // 30 and 0.
    EXPECT_NE(std::find(outline.begin(), outline.end(), std::make_pair(30.0, 0.0)), outline.end());
    EXPECT_NE(std::find(outline.begin(), outline.end(), std::make_pair(0.0, 30.0)), outline.end());
    // These legs are atan(1 / 100), about 0.57 degrees, off a straight line, so there is no corner
    // to fill and the count stays at 1.
    set.AddFilletPolygon(SVector(100, 0, 0), SVector(0, 0, 0), SVector(-100, 0, 1), 30.0, 5);  // straight
    EXPECT_EQ(set.GetPolygonCount(), 1);
}

TEST_F(TaxiwayPolygons, RemoveAutomatedKeepsHandMadePolygons)
{
    add({{0, 0}, {10, 0}, {10, 10}});
    set.AddStripe2(SVector(0, 0, 50), SVector(100, 0, 50), 1.0);
    set.RemoveAutomated();
    ASSERT_EQ(set.GetPolygonCount(), 1);
    // Three vertices show that the triangle is what survived, since a stripe's polygon has four.
    EXPECT_EQ(set.GetVertexCount(), 3);
    CTaxiwayPolygonSet pavement;
    // No kind was set in this test, so finding the triangle here also pins pavement as the kind a
    // new set starts with.
    set.SelectKind(kTaxiwayPavement, pavement);
    EXPECT_EQ(pavement.GetPolygonCount(), 1);
}

TEST_F(TaxiwayPolygons, TextureCoordinatesOnRepeatBoundariesFollowTheirNeighbour)
{
    // One repeat is 256 ft, with u = x / 256 and v = 1 - z / 256. At x = 256 the texture could as
    // well start again at 0; the neighbour at x = 128 has u = 0.5, so 1 is the value that
    // continues it. The points at 128 are there to settle this along two of the sides.
    CTaxiwayPolygon* p = add({{0, 0}, {128, 0}, {256, 0}, {256, 128}, {256, 256}, {0, 256}});
    set.ApplyTexture(1.0, 256.0, "gatespie.raw");
    EXPECT_EQ(p->GetTextureName(), "gatespie.raw");
    const float u[6] = {0, 0.5f, 1, 1, 1, 0};
    const float v[6] = {1, 1, 1, 0.5f, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(p->u[i], u[i]) << i;
        EXPECT_FLOAT_EQ(p->v[i], v[i]) << i;
    }
    // This name has 16 characters. It must be refused before the polygon is touched, as the old
    // name is still there afterwards.
    EXPECT_NE(raisedMessage([&] { set.ApplyTexture(1.0, 256.0, "sixteen_chars.rw"); }), "");
    EXPECT_EQ(p->GetTextureName(), "gatespie.raw");
}

TEST_F(TaxiwayPolygons, TextureItemsRoundTripAndOddCountsAreIgnored)
{
    CTaxiwayPolygon* p = add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    p->SetTextureName("gatespie.raw");
    p->automated = 1;
    p->u[1] = 0.25f;
    p->v[2] = 0.75f;
    polygon_test::Points twenty;
    // Steps of 0.314159 radians, about 18 degrees, take 20 points once round a circle. They run
    // counter-clockwise, so the order needs no reversing.
    for (int i = 0; i < 20; ++i) twenty.emplace_back(100 + 50 * std::cos(i * 0.314159), 50 * std::sin(i * 0.314159));
    add(twenty)->u[3] = 0.5f;
    const std::string text = writeText(set);
    // The first and last match are at the same place when the tag occurs once. Were it missing
    // altogether, the coordinates read back below would be wrong.
    EXPECT_EQ(text.find("<txtc>"), text.rfind("<txtc>")) << "only the 4-vertex polygon writes coordinates";
    ASSERT_NE(text.find("<auto> ---- automated ----"), std::string::npos) << text;
    ASSERT_NE(text.find("<txtr> ---- texture name ----"), std::string::npos) << text;

    CTaxiwayPolygonSet back;
    readText(text, back);
    ASSERT_EQ(back.GetPolygonCount(), 2);
    const CTaxiwayPolygon* q = back.GetTaxiwayPolygon(0);
    EXPECT_EQ(q->GetTextureName(), "gatespie.raw");
    EXPECT_EQ(q->automated, 1);
    EXPECT_FLOAT_EQ(q->u[1], 0.25f);
    EXPECT_FLOAT_EQ(q->v[2], 0.75f);

    // 17 pairs are not read; the rest of the polygon is.
    std::string odd = text;
    // The count stands on the line after the tag, behind its tabs. It is the single digit 4, so
    // replacing one character is enough to turn it into 17.
    const size_t at = odd.find("<txtc>");
    size_t count = odd.find('\n', at) + 1;
    while (odd[count] == '\t') ++count;
    odd.replace(count, 1, "17");
    CTaxiwayPolygonSet oddBack;
    readText(odd, oddBack);
    ASSERT_EQ(oddBack.GetPolygonCount(), 2);
    // The coordinate stays at 0 instead of 0.25, while both polygons and the four vertices arrive,
    // so the reader keeps its place after the refused item.
    EXPECT_FLOAT_EQ(oddBack.GetTaxiwayPolygon(0)->u[1], 0.0f);
    EXPECT_EQ(oddBack.GetPolygon(0)->GetVertexCount(), 4);
}

TEST_F(TaxiwayPolygons, ALongTextureNameInAFileIsRefused)
{
    add({{0, 0}, {10, 0}, {10, 10}})->SetTextureName("short.raw");
    // The long name is put in by editing the written text, so it is the reader's own check that
    // has to raise.
    std::string text = writeText(set);
    const size_t at = text.find("short.raw");
    text.replace(at, 9, "a_name_of_twenty_chars");
    CTaxiwayPolygonSet back;
    EXPECT_NE(raisedMessage([&] { readText(text, back); }).find("texture name"), std::string::npos);
}

TEST_F(TaxiwayPolygons, ModelLineNamesTheTextureAndScalesCoordinates)
{
    CTaxiwayPolygon* p = add({{0, 0}, {10, 0}, {20, 10}});
    p->SetTextureName("gatespie.raw");
    p->u[0] = 1.0f;
    p->v[2] = 0.5f;
    std::string out;
    p->WriteModelPolygon(out);
    // The vertices come out last to first and the coordinates are scaled by 255: v[2] = 0.5 gives
    // 127.50 and u[0] = 1 gives 255.00.
    EXPECT_EQ(out, "1,3,gatespie.raw\n2,0.00,127.50\n1,0.00,0.00\n0,255.00,0.00\n");
}

// ---- lights ----

TEST(TaxiwayLights, LightLinesLeaveRoomForTheFilletLights)
{
    struct Case {
        double length;
        bool added;
        double start, end, spacing;
    };
    // The 450 ft line is divided into five steps of 90 ft and both end points are left out, so its
    // lights stand at 90, 180, 270 and 360. The 250 ft line is too short and adds nothing; its
    // zeros are never compared.
    for (const Case& c : {Case{250.0, false, 0, 0, 0}, Case{450.0, true, 90.0, 360.0, 90.0}}) {
        CTaxiwayLightList lights;
        lights.AddLightLine(kTaxiwayEdgeLight, SVector(0, 0, 0), SVector(c.length, 0, 0), kTaxiwayLightBlue, false);
        ASSERT_EQ(lights.GetCount(), c.added ? 1 : 0) << c.length;
        if (!c.added) continue;
        const CTaxiwayLight& l = lights.Get(0);
        EXPECT_EQ(l.line, 1);
        EXPECT_NEAR(l.point1.x, c.start, 1e-9);
        EXPECT_NEAR(l.point2.x, c.end, 1e-9);
        EXPECT_FLOAT_EQ(l.spacing, static_cast<float>(c.spacing));
        EXPECT_EQ(CTaxiwayLightList::LightPositions(l).size(), 4u);
    }
    CTaxiwayLightList kept;
    // With both flags true, a line of the length dropped above is kept and still has four lights.
    kept.AddLightLine2(kTaxiwayEdgeLight, SVector(0, 0, 0), SVector(250, 0, 0), kTaxiwayLightBlue, true, true);
    ASSERT_EQ(kept.GetCount(), 1);
    EXPECT_EQ(CTaxiwayLightList::LightPositions(kept.Get(0)).size(), 4u);
}

TEST(TaxiwayLights, MergeKeepsTheLaterOfTwoCloseLights)
{
    // The limit is strict: lights 0.5 ft apart merge, while at exactly 1 ft both stay.
    for (double gap : {0.5, 1.0}) {
        CTaxiwayLightList lights;
        CTaxiwayLight a;
        a.point1 = SVector(10, 0, 10);
        a.kind = kTaxiwayEdgeLight;
        CTaxiwayLight line;
        line.line = 1;
        // The line starts at the same point as a, yet it must survive, because merging concerns
        // single lights.
        line.point1 = SVector(10, 0, 10);
        line.point2 = SVector(300, 0, 10);
        CTaxiwayLight b;
        b.point1 = SVector(10 + gap, 0, 10);
        lights.Add(a);
        lights.Add(line);
        lights.Add(b);
        lights.Merge();
        ASSERT_EQ(lights.GetCount(), gap < 1.0 ? 2 : 3) << gap;
        // Only a was given the edge kind, so a last light of the default centreline kind is b, the
        // later one.
        EXPECT_EQ(lights.Get(lights.GetCount() - 1).kind, kTaxiwayCentrelineLight);
    }
}

TEST(TaxiwayLights, ClipKeepsWhatLiesInTheHalfOpenTile)
{
    CTaxiwayLightList lights;
    CTaxiwayLight single;
    for (double x : {0.0, 99.9, 100.0}) {
        single.point1 = SVector(x, 0, 50);
        lights.Add(single);
    }
    CTaxiwayLight line;
    line.line = 1;
    line.spacing = 50;
    line.point1 = SVector(-100, 0, 20);
    line.point2 = SVector(300, 0, 60);
    lights.Add(line);
    CTaxiwayLightList tile;
    lights.ClipTo(SVector(0, 0, 0), SVector(100, 0, 100), tile);
    // The singles at 0 and 99.9 are kept and the one at 100 falls to the next tile, which with the
    // cut line makes three.
    ASSERT_EQ(tile.GetCount(), 3);
    EXPECT_DOUBLE_EQ(tile.Get(1).point1.x, 99.9);
    // The line climbs 40 ft in z over 400 ft in x, or 0.1 per foot: z is 20 + 10 = 30 at x = 0 and
    // 20 + 20 = 40 at x = 100.
    const CTaxiwayLight& cut = tile.Get(2);
    EXPECT_NEAR(cut.point1.x, 0.0, 1e-9);
    EXPECT_NEAR(cut.point1.z, 30.0, 1e-9);
    EXPECT_NEAR(cut.point2.x, 100.0, 1e-9);
    EXPECT_NEAR(cut.point2.z, 40.0, 1e-9);
}

TEST(TaxiwayLights, FilletLightsAndRuns)
{
    CTaxiwayLightList lights;
    SCornerArc fillet = lights.AddFilletLights(kTaxiwayEdgeLight, SVector(0, 0, -300), SVector(0, 0, 0),
                                               SVector(300, 0, 0), 40.0, kTaxiwayLightBlue, 12);
    // The run below is built from this arc, so there is no point in going on without a valid one.
    ASSERT_TRUE(fillet.valid);
    EXPECT_EQ(lights.GetCount(), CTaxiwayPolygonSet::kMaxFilletPoints);
    CTaxiwayLightList run;
    run.AddFilletLightRun(kTaxiwayCentrelineLight, SVector(0, 0, -300), SVector(300, 0, 0), fillet, kTaxiwayLightGreen);
    // The run is a line up to the arc, seven lights round it and a line away from it, so the lines
    // are at indexes 0 and 8 and meet the arc 40 ft from the corner.
    ASSERT_EQ(run.GetCount(), 1 + 7 + 1);
    EXPECT_EQ(run.Get(0).line, 1);
    EXPECT_NEAR(run.Get(0).point2.z, -40.0, 1e-3);
    EXPECT_EQ(run.Get(8).line, 1);
    EXPECT_NEAR(run.Get(8).point1.x, 40.0, 1e-3);
}

}  // namespace
