/*
 * Checks a quad tree that maps a point to a leaf's node number and its list of record numbers.
 * Broken and hand-made trees are built byte by byte with SBinary, written to the scratch folder
 * and loaded by name, so the reader is tested apart from the writer. Larger trees come from
 * buildTree, whose numbering lets each expected answer be calculated from the coordinates. Polygon
 * sets are reached through the global functions given to setPolygonSetAccess, so a test must
 * install the fake ones before it writes or reads such sets.
 */
#include "foundation/containers/quad_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "keg_test_util.h"

namespace {

// A binary tagged stream put together byte by byte: tag lines NUL-ended,
// numbers little-endian.
struct SBinary {
    std::string bytes;

    SBinary& tag(const char* name)
    {
        bytes += std::string("<") + name + ">";
        bytes.push_back('\0');
        return *this;
    }
    SBinary& i32(int32_t value)
    {
        // Shifting the unsigned form yields the bytes of negative numbers too, lowest byte first
        // whatever the machine's own order.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    SBinary& f64(double value)
    {
        uint64_t bits;
        // Copying the bytes is the permitted way to see a double's bits; reading it through an
        // integer pointer would break the aliasing rules.
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    // Corners are given as lower first, lower second, upper first, upper second coordinate, so the
    // lower-right quarter of 0 to 100 is 50, 0, 100, 50.
    SBinary& region(double a, double b, double c, double d) { return tag("regn").f64(a).f64(b).f64(c).f64(d); }
    SBinary& leaf(int32_t node, const std::vector<int32_t>& records)
    {
        tag("leaf").tag("nodn").i32(node);
        // An empty list writes no 'rndx' tag at all rather than a count of 0. The two cases fail
        // at different times: a zero count on loading, a missing list on the first query.
        if (!records.empty()) {
            tag("rndx").i32(static_cast<int32_t>(records.size()));
            for (int32_t r : records) i32(r);
        }
        return *this;
    }
};

// A polygon set as the scenery would keep it: here only record numbers,
// streamed under 'recs'.
class CFakePolygonSet : public CStreamableObject {
public:
    std::vector<int32_t> mRecords;
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'recs') {
            int32_t count = 0;
            stream.ReadInt(count);
            mRecords.resize(static_cast<size_t>(count));
            for (int32_t& r : mRecords) stream.ReadInt(r);
            return kTagHandled;
        }
        // Tags this class does not know belong to the base class.
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        // ReadTag depends on this layout: the count comes first, then that many record numbers.
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('recs', "");
        stream.WriteInt(static_cast<int32_t>(mRecords.size()));
        for (int32_t r : mRecords) stream.WriteInt(r);
    }
};

CStreamableObject* makeFakeSet()
{
    return new CFakePolygonSet;
}
int32_t fakeCount(CStreamableObject& set)
{
    // The cast is unchecked, so these functions may only be given sets made as CFakePolygonSet, as
    // makeFakeSet and buildTree do.
    return static_cast<int32_t>(static_cast<CFakePolygonSet&>(set).mRecords.size());
}
int32_t fakeRecord(CStreamableObject& set, int32_t index)
{
    return static_cast<CFakePolygonSet&>(set).mRecords[static_cast<size_t>(index)];
}

struct SAnswer {
    // The odd starting values reveal which results a query leaves unwritten.
    int32_t node = -99;
    int32_t count = -99;
    std::vector<int32_t> records;
};

SAnswer query(const CQuadTreeIndex& index, double first, double second, int32_t capacity = 64)
{
    SAnswer answer;
    // Four spare places past the capacity hold the marker -7. Records are collected up to the
    // first marker, so a query that writes too far returns too many of them. Test records must
    // therefore never be -7.
    std::vector<int32_t> buffer(static_cast<size_t>(capacity) + 4, -7);
    index.Query(first, second, answer.node, buffer.data(), answer.count, capacity);
    for (size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == -7) break;
        answer.records.push_back(buffer[i]);
    }
    return answer;
}

std::string loadError(const char* name)
{
    CQuadTreeIndex index;
    try {
        index.Load(name);
    } catch (const VRK_WinException& e) {
        return e.getMessage();
    }
    return "";
}

class QuadTreeTest : public kegtest::ScratchFolder {
protected:
    void TearDown() override
    {
        // The access functions are global; clearing them keeps one test's fake sets out of the
        // next.
        setPolygonSetAccess({ nullptr, nullptr, nullptr });
        ScratchFolder::TearDown();
    }

    static void writeIndex(const SBinary& root, const char* name = "database/centerdb.qti")
    {
        // The root node is itself an object inside the index object, so an outer pair of begin and
        // end tags goes around the bytes passed in.
        SBinary file;
        file.tag("bgno").tag("root");
        file.bytes += root.bytes;
        file.tag("endo");
        kegtest::writeFile(name, file.bytes);
    }
};

// An interior root over (0, 0)-(100, 100) with three leaves; the upper-right
// quadrant is missing.
SBinary threeLeaves()
{
    SBinary root;
    root.tag("bgno").region(0, 0, 100, 100).tag("prnt");
    root.tag("ll__").tag("bgno").region(0, 0, 50, 50).leaf(1, { 10, 11 }).tag("endo");
    root.tag("lr__").tag("bgno").region(50, 0, 100, 50).leaf(2, { 20 }).tag("endo");
    root.tag("ul__").tag("bgno").region(0, 50, 50, 100).leaf(4, { 40, 41, 42 }).tag("endo");
    root.tag("endo");
    return root;
}

TEST_F(QuadTreeTest, QueriesAFileBuiltByHand)
{
    writeIndex(threeLeaves());
    CQuadTreeIndex index;
    // The name is given without its folder and in capitals, yet must find the lower-case file
    // under database.
    index.Load("CENTERDB.QTI");
    struct Case {
        double first, second;
        int32_t node;
        std::vector<int32_t> records;
    } cases[] = {
        { 25, 25, 1, { 10, 11 } },
        { 75, 25, 2, { 20 } },
        { 25, 75, 4, { 40, 41, 42 } },
        { 50, 50, 1, { 10, 11 } },         // on both midlines: lower left
        { 50.001, 50, 2, { 20 } },
        { 50, 50.001, 4, { 40, 41, 42 } },
        { -500, 900, 4, { 40, 41, 42 } },  // outside the region: by the midlines only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        SAnswer a = query(index, c.first, c.second);
        EXPECT_EQ(a.node, c.node);
        EXPECT_EQ(a.count, static_cast<int32_t>(c.records.size()));
        EXPECT_EQ(a.records, c.records);
    }
    // The missing upper-right child: no records, node number untouched.
    SAnswer none = query(index, 75, 75);
    // The count is written even when there is no leaf, so callers have to look at it before using
    // the node number.
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.node, -99);
    EXPECT_TRUE(none.records.empty());
}

TEST_F(QuadTreeTest, ALeafRootAnswersEverywhere)
{
    SBinary root;
    root.tag("bgno").region(0, 0, 1, 1).leaf(7, { 3 }).tag("endo");
    writeIndex(root);
    CQuadTreeIndex index;
    index.Load("centerdb.qti");
    // With no midline to compare against, a lone leaf answers for points far outside its region
    // too.
    for (auto [x, y] : std::vector<std::pair<double, double>> { { 0.5, 0.5 }, { -10, 20 }, { 1e9, -1e9 } }) {
        SAnswer a = query(index, x, y);
        EXPECT_EQ(a.node, 7);
        EXPECT_EQ(a.records, std::vector<int32_t> { 3 });
    }
    // An index that was never loaded has no root and reports 0 records instead of failing.
    CQuadTreeIndex empty;
    EXPECT_EQ(query(empty, 0, 0).count, 0);
}

TEST_F(QuadTreeTest, CopiesNoMoreThanTheCapacity)
{
    std::vector<int32_t> records;
    for (int32_t i = 0; i < 120; ++i) records.push_back(1000 + i);
    SBinary root;
    root.tag("bgno").region(0, 0, 1, 1).leaf(3, records).tag("endo");
    writeIndex(root);
    CQuadTreeIndex index;
    index.Load("centerdb.qti");
    SAnswer a = query(index, 0.5, 0.5, 50);
    // The count is the leaf's full number, not the number copied. With 120 records and room for
    // 50, a caller that trusts the count alone would read past its buffer.
    EXPECT_EQ(a.count, 120);
    ASSERT_EQ(a.records.size(), 50u);  // the sentinel after them is untouched
    EXPECT_EQ(a.records.back(), 1049);
    EXPECT_EQ(query(index, 0.5, 0.5, 0).records.size(), 0u);
}

TEST_F(QuadTreeTest, MissingFileRaises)
{
    CQuadTreeIndex index;
    try {
        index.Load("centerdb.qti");
        // FAIL() leaves the test by returning, not by throwing, so the handler below does not
        // catch it.
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Could not load file database\\centerdb.qti");
        EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
        EXPECT_STREQ(e.getFile(), "Core/quadindx");
    }
}

TEST_F(QuadTreeTest, BrokenFilesRaise)
{
    auto leafWithCount = [](int32_t count) {
        SBinary root;
        root.tag("bgno").region(0, 0, 1, 1).tag("leaf").tag("nodn").i32(1).tag("rndx").i32(count);
        // As many numbers follow as the count promises, so the 5000 case is refused for its count
        // and not for missing data. A negative count writes none.
        for (int32_t i = 0; i < count && i < 5000; ++i) root.i32(i);
        root.tag("endo");
        return root;
    };
    struct Case {
        const char* name;
        SBinary root;
        const char* expected;
    } cases[] = {
        { "no records", leafWithCount(0), "recordCount > 0 && recordCount < 5000" },
        { "5000 records", leafWithCount(5000), "recordCount > 0 && recordCount < 5000" },
        { "negative count", leafWithCount(-3), "recordCount > 0 && recordCount < 5000" },
        { "node -1", SBinary().tag("bgno").tag("leaf").tag("nodn").i32(-1).tag("endo"), "nodeNumber != -1" },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIndex(c.root);
        EXPECT_NE(loadError("centerdb.qti").find(c.expected), std::string::npos) << loadError("centerdb.qti");
    }
    // The comma makes the file be written before it is loaded. 4999 is the largest count accepted.
    EXPECT_EQ((writeIndex(leafWithCount(4999)), loadError("centerdb.qti")), "");

    // Cut short inside the tree.
    SBinary whole = threeLeaves();
    for (size_t cut : { size_t(0), size_t(5), whole.bytes.size() / 2, whole.bytes.size() - 3 }) {
        SBinary part;
        part.bytes = whole.bytes.substr(0, cut);
        writeIndex(part);
        std::string file = kegtest::readFile("database/centerdb.qti");
        // The last seven bytes are the closing tag added by writeIndex, six characters and a NUL.
        // Without them the file ends inside the tree, even for the cut of 0.
        kegtest::writeFile("database/centerdb.qti", file.substr(0, file.size() - 7));
        EXPECT_NE(loadError("centerdb.qti").find("Stream corrupt"), std::string::npos) << cut;
    }

    // Nesting no real index has.
    SBinary deep;
    // The reader has to stop with a depth error of its own; following 100000 nested nodes by
    // recursion could exhaust the stack.
    const int levels = 100000;
    for (int i = 0; i < levels; ++i) deep.tag("bgno").tag("prnt").tag("ll__");
    writeIndex(deep);
    EXPECT_NE(loadError("centerdb.qti").find("depth"), std::string::npos);
}

TEST_F(QuadTreeTest, ALeafWithoutRecordsIsAnError)
{
    SBinary root;
    root.tag("bgno").region(0, 0, 1, 1).leaf(5, {}).tag("endo");
    writeIndex(root);
    CQuadTreeIndex index;
    // Loading accepts such a leaf; the error comes only when a query reaches it.
    index.Load("centerdb.qti");
    int32_t node = 0, count = 0, records[4];
    try {
        index.Query(0.5, 0.5, node, records, count, 4);
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_NE(std::string(e.getMessage()).find("node->recordList != NULL"), std::string::npos);
    }
}

// A tree of `levels` levels of interior nodes over (0, 0)-(size, size), its
// leaves numbered row by row, each with polygons numbered from its number.
CQuadTreeIndexNode* buildTree(double x0, double y0, double size, int levels, int cellsPerSide)
{
    auto* node = new CQuadTreeIndexNode;
    node->region = { x0, y0, x0 + size, y0 + size };
    if (levels == 0) {
        // The numbering assumes that the whole tree starts at (0, 0) and is 1024 wide. With 16
        // cells per side a cell is 64, so the leaf at (128, 64) is column 2, row 1 and gets number
        // 1 x 16 + 2 = 18.
        const double cell = 1024.0 / cellsPerSide;
        const int column = static_cast<int>(x0 / cell);
        const int row = static_cast<int>(y0 / cell);
        node->nodeNumber = row * cellsPerSide + column;
        auto* set = new CFakePolygonSet;
        // A leaf has between 1 and 5 polygons, numbered from ten times its own number: leaf 18 has
        // 18 % 5 + 1 = 4 of them, 180 to 183.
        for (int i = 0; i <= node->nodeNumber % 5; ++i) set->mRecords.push_back(node->nodeNumber * 10 + i);
        node->polygons = set;
        return node;
    }
    node->isLeaf = false;
    const double half = size / 2;
    node->lowerLeft = buildTree(x0, y0, half, levels - 1, cellsPerSide);
    node->lowerRight = buildTree(x0 + half, y0, half, levels - 1, cellsPerSide);
    node->upperRight = buildTree(x0 + half, y0 + half, half, levels - 1, cellsPerSide);
    node->upperLeft = buildTree(x0, y0 + half, half, levels - 1, cellsPerSide);
    return node;
}

TEST_F(QuadTreeTest, AnswersQueriesOverAGeneratedIndex)
{
    setPolygonSetAccess({ makeFakeSet, fakeCount, fakeRecord });
    const int levels = 4;
    // Each level halves a side, so 4 levels make 16 cells per side. The two values must agree or
    // the leaf numbers would no longer match their places.
    const int cells = 1 << levels;
    {
        // The inner block ends the stream's life before the file is read back.
        CQuadTreeIndex built;
        built.SetRoot(buildTree(0, 0, 1024, levels, cells));
        std::filesystem::create_directories("database");
        // Into an index stream a leaf writes its polygons' record numbers.
        CFileStream stream("database", "centerdb.qti", "wb", 'ndex', true, kBinaryStream);
        built.WriteObject(stream);
    }
    const std::string bytes = kegtest::readFile("database/centerdb.qti");
    // The writer puts a blank between the tag and the NUL, which the hand-made files leave out;
    // loading works with both forms.
    EXPECT_NE(bytes.find(std::string("<rndx> ") + '\0'), std::string::npos);
    EXPECT_EQ(bytes.find("<shap>"), std::string::npos);

    CQuadTreeIndex index;
    index.Load("centerdb.qti");
    // The fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(0.0, 1024.0);
    const double cell = 1024.0 / cells;
    for (int i = 0; i < 2000; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        // This formula suits points off the cell edges; a point exactly on an edge belongs to the
        // lower or left cell, as checked after the loop.
        const int expectedNode = static_cast<int>(y / cell) * cells + static_cast<int>(x / cell);
        SAnswer a = query(index, x, y);
        ASSERT_EQ(a.node, expectedNode) << x << ", " << y;
        ASSERT_EQ(a.count, expectedNode % 5 + 1);
        ASSERT_EQ(a.records.front(), expectedNode * 10);
        ASSERT_EQ(a.records.back(), expectedNode * 10 + expectedNode % 5);
    }
    // Cell corners lie on midlines: they belong to the cell below and left.
    EXPECT_EQ(query(index, cell, cell).node, 0);
    // The centre goes to column 7 of row 7, which is leaf 7 x 16 + 7 = 119.
    EXPECT_EQ(query(index, 512, 512).node, (cells / 2 - 1) * cells + cells / 2 - 1);
}

TEST_F(QuadTreeTest, OtherStreamsCarryThePolygonSets)
{
    setPolygonSetAccess({ makeFakeSet, fakeCount, fakeRecord });
    CQuadTreeIndex built;
    built.SetRoot(buildTree(0, 0, 1024, 1, 2));
    // The stream's type decides what a leaf writes: 'ndex' streams get record numbers, this one
    // the complete polygon sets.
    CFileStream out("", "shapes.qti", "wb", 'shps', true, kBinaryStream);
    built.WriteObject(out);
    // The stream stays in scope, so it has to be closed by hand before the file is read.
    out.Close();
    const std::string bytes = kegtest::readFile("shapes.qti");
    EXPECT_NE(bytes.find("<shap>"), std::string::npos);
    EXPECT_EQ(bytes.find("<rndx>"), std::string::npos);

    CQuadTreeIndex back;
    CFileStream in("", "shapes.qti", "rb", 'shps', false, kBinaryStream);
    back.ReadObject(in, true);
    ASSERT_NE(back.GetRoot(), nullptr);
    ASSERT_NE(back.GetRoot()->upperRight, nullptr);
    auto* set = dynamic_cast<CFakePolygonSet*>(back.GetRoot()->upperRight->polygons);
    ASSERT_NE(set, nullptr);
    // With two cells per side the upper-right leaf is number 1 x 2 + 1 = 3, so it has four
    // polygons starting at 30.
    EXPECT_EQ(set->mRecords, (std::vector<int32_t> { 30, 31, 32, 33 }));

    // Without the scenery's polygon sets the polygons are passed over.
    setPolygonSetAccess({ nullptr, nullptr, nullptr });
    CQuadTreeIndex plain;
    CFileStream again("", "shapes.qti", "rb", 'shps', false, kBinaryStream);
    plain.ReadObject(again, true);
    // Skipping the sets must not lose the reader's place: the nodes around them still arrive with
    // their numbers.
    EXPECT_EQ(plain.GetRoot()->upperRight->nodeNumber, 3);
}

TEST_F(QuadTreeTest, PolygonsWithoutRecordNumbersCannotBeIndexed)
{
    // Each polygon claims to have no record number. An index stream stores nothing else about a
    // polygon, so writing must fail instead of storing -1.
    setPolygonSetAccess({ makeFakeSet, fakeCount, [](CStreamableObject&, int32_t) { return int32_t(-1); } });
    CQuadTreeIndex built;
    // Zero levels make a tree of one leaf, number 0, with a single polygon.
    built.SetRoot(buildTree(0, 0, 1024, 0, 1));
    CFileStream stream("", "bad.qti", "wb", 'ndex', false, kBinaryStream);
    try {
        built.WriteObject(stream);
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_NE(std::string(e.getMessage()).find("poly->GetRecordIndex() != -1"), std::string::npos);
    }
}

}  // namespace
