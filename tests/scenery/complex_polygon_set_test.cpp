/*
 * Exercises a set of polygons that share one pool of vertices, kept in order of x so that points
 * can be looked up and joined within a tolerance. Most tests build a set through addOutline,
 * change it, then compare pool and outlines by coordinates, or by pointer where identity matters.
 * The text reader can bypass the sort, which gives pools with duplicates or in file order. The
 * file tests run inside a temporary current folder, write a set, read it into a second one and
 * compare the two. Damaged files must raise a message that names the file and the reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/counting_stream.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "polygon_test_support.h"
#include "support/temp_folder.h"

using namespace polygon_test;

namespace {

// Takes the plan coordinates first and the height last, whereas SVector has the height in the
// middle.
SVector P(double x, double z, double y = 0.0) { return SVector(x, y, z); }

TEST(ComplexPolygonSet, FindVertexWithinTheTolerance)
{
    CComplexPolygonSet set;
    SComplexVertex* first = set.AddVertex(P(10, 0), false);
    // With the default tolerance a point 0.1 away gives back the existing vertex, while one 0.3
    // away gets its own.
    EXPECT_EQ(set.AddVertex(P(10.1, 0), false), first);
    SComplexVertex* second = set.AddVertex(P(10.3, 0), false);
    EXPECT_NE(second, first);
    EXPECT_EQ(pool(set), (Points{{10, 0}, {10.3, 0}}));
    // Same x, 1.0 away in z: at the start of the run of equal x.
    SComplexVertex* third = set.AddVertex(P(10, 1.0), false);
    // The new vertex with z 1 stands ahead of the one with z 0 at the same x, and the pool still
    // counts as sorted, so the order within a run of equal x carries no meaning.
    EXPECT_EQ(set.GetVertexIndex(third), 0);
    EXPECT_TRUE(set.Sorted());
    int32_t index = 99;
    EXPECT_EQ(set.FindVertex(P(5, 0), index), nullptr);
    // On a miss the index names the vertex the point would follow: -1 ahead of the whole pool, 2
    // behind the last of three.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.FindVertex(P(20, 0), index), nullptr);
    EXPECT_EQ(index, 2);  // after the last vertex
}

TEST(ComplexPolygonSet, AddVertexKeepsALargePoolSorted)
{
    CComplexPolygonSet set;
    set.SetTolerance(0.0);
    std::vector<SComplexVertex*> added;
    // 7919 shares no factor with 1000, so x runs through all 1000 values in scrambled order,
    // twice. Points i and i + 1000 have the same x but different z, since 1000 % 13 is 12, so all
    // 2000 points are distinct and each x has a run of two to search.
    for (int i = 0; i < 2000; ++i) added.push_back(set.AddVertex(P((i * 7919) % 1000, i % 13), false));
    EXPECT_TRUE(set.Sorted());
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(set.LookUpVertex(*added[static_cast<size_t>(i)]), added[static_cast<size_t>(i)]);
        EXPECT_EQ(set.GetVertex(set.GetVertexIndex(added[static_cast<size_t>(i)])), added[static_cast<size_t>(i)]);
    }
}

TEST(ComplexPolygonSet, AddPolygonTakesACounterClockwiseCopyIntoItsOwnPool)
{
    CComplexPolygonSet other;
    std::unique_ptr<CComplexPolygon> clockwise = other.NewPolygon(&other);
    for (const auto& [x, z] : Points{{0, 0}, {0, 10}, {10, 10}, {10, 0}}) clockwise->AddPoint(x, z);
    CComplexPolygonSet set;
    // The second argument is the vertex count from which the self-crossing test is left out; four
    // corners are far below 500, so the test runs here.
    ASSERT_TRUE(set.AddPolygon(*clockwise, 500));
    ASSERT_EQ(set.GetPolygonCount(), 1);
    const CComplexPolygon& stored = *set.GetPolygon(0);
    EXPECT_EQ(stored.GetPolygonSet(), &set);
    EXPECT_EQ(stored.GetOrientation(), 1);
    // An index of zero or more shows that the vertex belongs to this set's pool and is not still
    // one of the other set's.
    for (const SComplexVertex* v : stored.GetVertices()) EXPECT_GE(set.GetVertexIndex(v), 0);
    EXPECT_EQ(set.GetVertexCount(), 4);

    // The edges (0,0)-(10,10) and (10,0)-(0,10) cross at (5,5). A refusal must leave the polygon
    // count as it was.
    std::unique_ptr<CComplexPolygon> bowTie = other.NewPolygon(&other);
    for (const auto& [x, z] : Points{{0, 0}, {10, 10}, {10, 0}, {0, 10}}) bowTie->AddPoint(x, z);
    EXPECT_FALSE(set.AddPolygon(*bowTie, 500));
    EXPECT_EQ(set.GetPolygonCount(), 1);
    EXPECT_TRUE(set.AddPolygon(*bowTie, 4));  // at the limit the test is skipped
}

// A set read from a text stream without its end-of-read sort: the pool in
// the order given, the polygons naming pool indices.
void readText(CComplexPolygonSet& set, std::string text)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('pset'), false, kTextStream);
    set.ReadObject(stream, false);
}

TEST(ComplexPolygonSet, MergeCoincidentVerticesKeepsTheFirstOccurrence)
{
    // Pool: A B A' C B' A'' D (primes exact copies); two polygons over the copies.
    CComplexPolygonSet set;
    // The first polygon names 2, 1, 3, that is A' B C, and the second 5, 4, 3, 6, that is A'' B' C
    // D. Both therefore refer to copies that the merge takes away.
    readText(set,
             "<bgno>\n<vert>\n7\n1,0,1\n5,0,1\n1,0,1\n5,0,5\n5,0,1\n1,0,1\n1,0,5\n"
             "<poly>\n<bgno>\n<pvrt>\n3\n2\n1\n3\n<endo>\n"
             "<poly>\n<bgno>\n<pvrt>\n4\n5\n4\n3\n6\n<endo>\n<endo>\n");
    SComplexVertex* a = set.GetVertex(0);
    SComplexVertex* b = set.GetVertex(1);
    set.MergeCoincidentVertices();
    // The survivors keep their order in the pool and are not sorted: D at x 1 still follows C at x
    // 5.
    EXPECT_EQ(pool(set), (Points{{1, 1}, {5, 1}, {5, 5}, {1, 5}}));
    EXPECT_EQ(set.GetPolygon(0)->GetVertex(0), a);
    EXPECT_EQ(set.GetPolygon(1)->GetVertex(0), a);
    EXPECT_EQ(set.GetPolygon(1)->GetVertex(1), b);
}

TEST(ComplexPolygonSet, ReduceVerticesFollowsTheWeldChain)
{
    CComplexPolygonSet set;
    set.SetTolerance(0.0);
    addOutline(set, {{0, 0}, {0.6, 0}, {1.2, 0}, {1.2, 10}, {0, 10}});
    // Each step of 0.6 is within the distance of 1.0, but 1.2 is too far from 0 to be joined
    // directly; only the chain through 0.6 brings it there.
    set.ReduceVertices(1.0);
    // 0.6 welds into 0, 1.2 into 0.6 and so into 0: the polygon keeps three corners.
    EXPECT_EQ(outline(*set.GetPolygon(0)), (Points{{0, 0}, {1.2, 10}, {0, 10}}));
    EXPECT_EQ(set.GetVertexCount(), 3);
}

TEST(ComplexPolygonSet, RemoveVertexHandsBackWhatItTookOut)
{
    CComplexPolygonSet set;
    CComplexPolygon* triangle = addOutline(set, {{0, 0}, {10, 0}, {0, 10}});
    addOutline(set, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    SComplexVertex* corner = set.LookUpVertex(P(10, 0));
    // Without the corner the triangle would have two vertices, so it leaves the set, while the
    // square goes on as a triangle. The result owns both the vertex and the polygon, which keeps
    // the raw pointers usable in the checks below.
    CComplexPolygonSet::SRemovedVertex removed = set.RemoveVertex(corner);
    EXPECT_EQ(removed.vertex.get(), corner);
    ASSERT_EQ(removed.polygons.size(), 1u);
    EXPECT_EQ(removed.polygons[0].get(), triangle);
    EXPECT_EQ(set.GetPolygonCount(), 1);
    EXPECT_EQ(set.GetPolygon(0)->GetVertexCount(), 3);
    // The triangle has already left the set, so removing it again finds nothing and returns null.
    EXPECT_EQ(set.RemovePolygon(triangle), nullptr);
}

TEST(ComplexPolygonSet, CleanupOnWriteAndSituationStreams)
{
    CComplexPolygonSet set;
    addOutline(set, kSquare);
    set.AddVertex(P(50, 50), true);  // used by nothing
    CCountingStream situation(STag('levl'), true, kTextStream);
    set.WriteTags(situation);
    // A stream tagged 'levl' receives no bytes, yet the write call still changes the set: the
    // unused vertex is dropped.
    EXPECT_EQ(situation.GetCount(), 0);
    EXPECT_EQ(set.GetVertexCount(), 4);  // Cleanup ran all the same
    for (uint32_t tag : {'levl', 'sveh'}) {
        CCountingStream stream(STag(tag), true, kBinaryStream);
        set.GetPolygon(0)->WriteTags(stream);
        EXPECT_EQ(stream.GetCount(), 0);
    }
    // The same polygon does write under the set's own tag, so the zeros above come from the
    // stream's tag and not from an empty polygon.
    CCountingStream data(STag('pset'), true, kBinaryStream);
    set.GetPolygon(0)->WriteTags(data);
    EXPECT_GT(data.GetCount(), 0);
}

TEST(ComplexPolygonSet, CoordinateConversions)
{
    CComplexPolygonSet set;
    set.AddVertex(P(648000 + 3600, 7200, 5), true);  // 180 deg + 1 deg east in arc-seconds
    set.ArcSecondsToDegrees();
    // 651600 / 3600 is 181 degrees, which wraps to -179.
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->x, -179.0);
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->z, 2.0);
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->y, 5.0);
    set.DegreesToArcSeconds();
    // The way back turns -179 into 181 before scaling, so x returns to 651600 and not to -644400.
    // The height, kept by the first conversion, is set to 0 by this one.
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->x, 651600.0);
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->z, 7200.0);
    EXPECT_DOUBLE_EQ(set.GetVertex(0)->y, 0.0);
}

TEST(ComplexPolygonSet, PickPolygonTakesTheSmallestUnderThePixel)
{
    CComplexPolygonSet set;
    addOutline(set, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The smallest square is added second of three, so neither the first nor the last hit in the
    // list would give the right answer.
    CComplexPolygon* inner = addOutline(set, {{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    addOutline(set, {{-100, -100}, {200, -100}, {200, 200}, {-100, 200}});
    // Straight down from 1,000 ft over (50, 50): the window's centre pixel
    // sees the ground under the eye.
    SProjection projection{320 << 16, -240 * 65536, 320 << 16, 240 << 16};
    // Projection and clip window are global state; they are saved here and put back at the end so
    // that later tests find them unchanged.
    const SProjection savedProjection = currentProjection();
    const SClipWindow savedClip = currentClipWindow();
    setProjection(projection);
    setClipWindow({0, 0, 639, 479});
    // Positions are in 1/256 ft, so 1000 * 256 is 1,000 ft up; the height is the middle argument.
    setViewPosition(50 * 256, 1000 * 256, 50 * 256);
    CComplexPolygon* picked = nullptr;
    // 16384 is a quarter of a 65536 turn. Both signs are tried, and a pitch that finds no ground
    // under the pixel is skipped. Should both be skipped, the null pick fails the final check.
    for (int32_t pitch : {16384, -16384}) {
        setViewAngles(pitch, 0, 0);
        SVector ground;
        if (!screenToGroundPoint(320, 240, ground)) continue;
        EXPECT_NEAR(ground.x, 50, 1.0);
        EXPECT_NEAR(ground.z, 50, 1.0);
        EXPECT_NEAR(ground.y, 0, 1.0);
        picked = set.PickPolygon(320, 240);
    }
    EXPECT_EQ(picked, inner);
    setProjection(savedProjection);
    setClipWindow(savedClip);
}

// Gives each test a fresh temporary folder as current folder, with the data and models subfolders
// in which the set looks for its files.
class PolygonSetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_.path() / "data");
        std::filesystem::create_directories(folder_.path() / "models");
    }
    test_support::TempFolder folder_;
    // Must be declared after folder_, whose path it takes. Members are destroyed in reverse order,
    // so this one ends before the folder object does.
    test_support::CurrentFolder current_{folder_.path()};
};

// The neighbours share corners: the first square gives four vertices, the second adds two and the
// triangle one, so the pool holds 7. The first outline also carries record index 4 for the round
// trip.
void fillSample(CComplexPolygonSet& set)
{
    addOutline(set, kSquare, 4);
    addOutline(set, {{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    addOutline(set, {{-5.5, 3.25}, {0, 0}, {0, 10}});
}

// Compares by coordinates, since the two sets own different vertices. The last check makes sure
// that the polygons of b refer to b's own pool.
void expectSameSets(const CComplexPolygonSet& a, const CComplexPolygonSet& b)
{
    EXPECT_EQ(pool(a), pool(b));
    ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount());
    for (int32_t i = 0; i < a.GetPolygonCount(); ++i) {
        EXPECT_EQ(outline(*a.GetPolygon(i)), outline(*b.GetPolygon(i)));
        EXPECT_EQ(a.GetPolygon(i)->GetRecordIndex(), b.GetPolygon(i)->GetRecordIndex());
        for (const SComplexVertex* v : b.GetPolygon(i)->GetVertices()) EXPECT_GE(b.GetVertexIndex(v), 0);
    }
}

TEST_F(PolygonSetFiles, DataFileReadsBackTheSamePoolAndPolygons)
{
    CComplexPolygonSet set;
    fillSample(set);
    set.SaveData("sample.pst");
    CComplexPolygonSet back;
    back.AddVertex(P(1, 1), true);  // LoadData starts afresh
    back.LoadData("sample.pst");
    expectSameSets(set, back);
    // The seven sample vertices and nothing more: the one added before loading must be gone.
    EXPECT_EQ(back.GetVertexCount(), 7);
}

TEST_F(PolygonSetFiles, ModelTextReadsBackTheSamePoolAndPolygons)
{
    CComplexPolygonSet set;
    fillSample(set);
    set.SaveAsModel("sample.mdl");
    const std::string text = folder_.read("models/sample.mdl");
    // The text starts with the vertex count, then the pool in rising x, so the triangle's corner
    // at -5.5 comes first.
    EXPECT_EQ(text.rfind("7\r\n-5.500000,0.000000,3.250000\r\n", 0), 0u) << text;
    CComplexPolygonSet back;
    back.LoadModel("sample.mdl");
    EXPECT_EQ(pool(set), pool(back));
    ASSERT_EQ(back.GetPolygonCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(outline(*set.GetPolygon(i)), outline(*back.GetPolygon(i)));
}

TEST_F(PolygonSetFiles, ModelTextWithAnUnsortedPoolFindsItsVertices)
{
    // The pool is listed in falling x: the set sorts it before the polygons
    // are resolved, so no vertex is made twice.
    folder_.write("models/unsorted.mdl",
                  "4\n10,0,10\n10,0,0\n0,0,10\n0,0,0\n1\n1,4,x\n2,0.0,255.0\n0,0.0,255.0\n1,0.0,255.0\n3,0.0,255.0\n0\n0\n");
    CComplexPolygonSet set;
    set.LoadModel("unsorted.mdl");
    EXPECT_EQ(set.GetVertexCount(), 4);
    EXPECT_TRUE(set.Sorted());
    ASSERT_EQ(set.GetPolygonCount(), 1);
    // The references 2, 0, 1, 3 count in file order and give (0,10), (10,10), (10,0), (0,0), which
    // is clockwise. The stored outline is the reverse. Had the indices been applied to the sorted
    // pool, other corners would result.
    EXPECT_EQ(outline(*set.GetPolygon(0)), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST_F(PolygonSetFiles, PolygonModelFileListsItsOwnOutline)
{
    CComplexPolygonSet set;
    CComplexPolygon* square = addOutline(set, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    square->SaveAsModel("one.mdl");
    // The vertices are listed counterclockwise from (10,0), and the references count down from 3
    // to 0, so the polygon line itself runs clockwise from (0,0).
    EXPECT_EQ(folder_.read("models/one.mdl"),
              "4\r\n10.000000,0.000000,0.000000\r\n10.000000,0.000000,10.000000\r\n0.000000,0.000000,10.000000\r\n"
              "0.000000,0.000000,0.000000\r\n1\r\n1,4,x\r\n3,0.0,255.0\r\n2,0.0,255.0\r\n1,0.0,255.0\r\n"
              "0,0.0,255.0\r\n0\r\n0\r\n");
}

TEST_F(PolygonSetFiles, BadModelTextIsRefusedNamingTheFile)
{
    // Counts are refused when too large for the file or negative. A reference must name a listed
    // vertex: with one vertex only index 0 is valid, so 1 fails.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1\n0,0,0\n", "unexpected end of file"},
        {"2\n0,0,0\n", "the vertex count does not fit the file"},
        {"99999999\n0,0,0\n", "the vertex count does not fit the file"},
        {"-1\n", "the vertex count does not fit the file"},
        {"1\nnan,0,0\n0\n", "a coordinate is not a number"},
        {"1\n0,0\n0\n", "too few fields on a line"},
        {"1\n0,0,0\n1\n1,1,x\n1,0.0,255.0\n", "vertex != NULL"},
        {"1\n0,0,0\n1\n1,5,x\n0,0.0,255.0\n", "the polygon's vertex count does not fit the file"},
        {"1\n0,0,0\n1\n1,-3,x\n", "the polygon's vertex count does not fit the file"},
        {"x\n", "a number was expected"},
    };
    for (const Case& c : cases) {
        folder_.write("models/bad.mdl", c.text);
        CComplexPolygonSet set;
        const std::string message = raisedMessage([&] { set.LoadModel("bad.mdl"); });
        EXPECT_NE(message.find("models\\bad.mdl"), std::string::npos) << c.text << " -> " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
    }
    // A file that can't be opened gives a fixed message without its name, hence the comparison in
    // full.
    EXPECT_EQ(raisedMessage([] { CComplexPolygonSet().LoadModel("missing.mdl"); }), "Can't open file for reading");
}

TEST_F(PolygonSetFiles, BadDataFileIsRefusedNamingTheFile)
{
    CComplexPolygonSet set;
    addOutline(set, kSquare, 2);
    set.SaveData("good.pst");
    const std::string good = folder_.read("data/good.pst");
    // Binary layout: "<vert>" line, count, 4 vectors, "<poly>", "<bgno>",
    // "<rndx>", 2, "<pvrt>", count 4, 4 indices.
    const size_t vert = good.find("<vert>");
    const size_t pvrt = good.find("<pvrt>");
    ASSERT_NE(vert, std::string::npos);
    ASSERT_NE(pvrt, std::string::npos);
    // In the binary form a zero byte ends the tag, and the four-byte count starts right after it.
    const size_t vertCount = good.find('\0', vert) + 1;
    const size_t pvrtCount = good.find('\0', pvrt) + 1;
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string copy = good;
        // Overwrites the same number of bytes, so everything behind the patch keeps its place and
        // only the chosen value is wrong.
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string nanBytes(reinterpret_cast<const char*>(&nan), 8);
    // The patches put in a huge and a negative count, a coordinate that is not a number, and the
    // indices 4 and -1, just outside the pool's 0 to 3. The byte strings need an explicit length
    // because a zero byte would otherwise end them.
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {patched(vertCount, std::string("\xff\xff\xff\x7f", 4)), "the vertex count does not fit the file"},
        {patched(vertCount, std::string("\xff\xff\xff\xff", 4)), "the vertex count does not fit the file"},
        {patched(vertCount + 4, nanBytes), "a coordinate is not a number"},
        {patched(pvrtCount, std::string("\x00\x00\x00\x10", 4)), "the vertex reference count does not fit the file"},
        {patched(pvrtCount + 4, std::string("\x04\x00\x00\x00", 4)), "v != NULL"},
        {patched(pvrtCount + 4, std::string("\xff\xff\xff\xff", 4)), "v != NULL"},
    };
    for (const Case& c : cases) {
        folder_.write("data/bad.pst", c.bytes);
        CComplexPolygonSet back;
        const std::string message = raisedMessage([&] { back.LoadData("bad.pst"); });
        EXPECT_NE(message.find(".\\data\\bad.pst"), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Cut short: the stream runs out before the object ends.
    folder_.write("data/short.pst", good.substr(0, good.size() / 2));
    CComplexPolygonSet back;
    EXPECT_NE(raisedMessage([&] { back.LoadData("short.pst"); }), "");
    EXPECT_EQ(raisedMessage([&] { back.LoadData("missing.pst"); }), "Could not open file .\\data\\missing.pst");
}

TEST(ComplexPolygonSet, PolygonReadBeforeThePoolIsRefused)
{
    CComplexPolygonSet set;
    // References are resolved as they are read, so with the pool still empty even index 0 finds no
    // vertex.
    const std::string message =
        raisedMessage([&] { readText(set, "<bgno>\n<poly>\n<bgno>\n<pvrt>\n1\n0\n<endo>\n<endo>\n"); });
    EXPECT_NE(message.find("v != NULL"), std::string::npos) << message;
}

}  // namespace
