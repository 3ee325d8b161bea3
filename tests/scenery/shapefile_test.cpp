/*
 * Checks shapefile export, import and attribute copying against exact byte layouts and against
 * outside tools. Polygon sets write .shp, .shx and .dbf files into a temporary current folder,
 * where shpdump, dbfdump and ogrinfo read them back; in the other direction shpcreate, shpadd,
 * dbfcreate, dbfadd and ogr2ogr make files that the sets import or copy from. For damaged input,
 * mainFile and sourceTable build well-formed bytes in memory, and the cases then spoil one place
 * before the file is loaded. File names are relative throughout, so the fixture has to enter its
 * folder before a test body runs. The tests that call run need the shapelib and GDAL command-line
 * tools on the path.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>

#include "foundation/streams/byte_order.h"
#include "polygon_test_support.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/esri_shape.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"

using namespace polygon_test;

namespace {

// A status of -1 means that the pipe could not be opened or that the command did not exit
// normally, so comparing with 0 covers those failures as well as an ordinary error code.
struct SRun {
    int status = -1;
    std::string output;
};

// Runs a command line in the current folder; stdout and stderr together.
SRun run(const std::string& command)
{
    SRun result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
    // The pipe is read to its end before pclose waits for the child; a child with more output than
    // the pipe holds would otherwise never finish.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The rings shpdump lists for each shape, as (x, y) points.
std::vector<std::vector<Points>> shpdumpRings(const std::string& output)
{
    std::vector<std::vector<Points>> shapes;
    std::istringstream lines(output);
    std::string line;
    // Group 2 is x, group 3 is y and group 4 the word "Ring" behind a vertex. The pattern is
    // anchored at the line start, so lines that begin with other text, such as the bounds, do not
    // count as vertices.
    const std::regex vertex(R"(^\s*(\+)?\s*\(([-0-9.e]+),([-0-9.e]+), [-0-9.e]+\)\s*(Ring)?)");
    while (std::getline(lines, line)) {
        if (line.rfind("Shape:", 0) == 0) {
            shapes.emplace_back();
            continue;
        }
        std::smatch m;
        // Coordinates printed before the first "Shape:" line belong to the file as a whole and are
        // passed over.
        if (shapes.empty() || !std::regex_search(line, m, vertex)) continue;
        // A vertex marked "Ring" opens a new ring and is also its first point. The line below
        // relies on this: the first vertex of a shape must carry the mark, or there is no ring to
        // append to.
        if (m[4].matched) shapes.back().emplace_back();
        shapes.back().back().emplace_back(std::stod(m[2]), std::stod(m[3]));
    }
    return shapes;
}

// Each line's words joined by one blank (column layouts vary by tool).
std::string words(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word, joined;
        while (fields >> word) joined += (joined.empty() ? "" : " ") + word;
        out += joined + "\n";
    }
    return out;
}

// Shoelace sum, negative for a clockwise ring with y up. The ring must repeat its first point at
// the end, because no edge is added from last to first. For (0,0) (0,10) (10,10) (10,0) (0,0) the
// terms are 0, -100, -100 and 0, which gives -100.
double signedArea(const Points& ring)
{
    double sum = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        sum += ring[i].first * ring[i + 1].second - ring[i].second * ring[i + 1].first;
    return sum / 2;
}

class Shapefiles : public ::testing::Test {
protected:
    // Declared before current_, which takes its path from it; members are destroyed in reverse, so
    // current_ is gone before the folder is.
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
};

TEST_F(Shapefiles, ExportedSquareHasThePublishedSizes)
{
    CComplexPolygonSet set;
    addOutline(set, kSquare);
    // The name has no extension here, while another test passes "three.shp"; both must lead to the
    // same three file names.
    set.ExportShapefile("square", true);
    const std::string shp = folder_.read("square.shp");
    const std::string shx = folder_.read("square.shx");
    const std::string dbf = folder_.read("square.dbf");
    // 100 bytes of file header, 8 of record header, 4 of shape type, 32 of bounding box, 4 each
    // for NumParts, NumPoints and the one Parts entry, and 5 points of 16 bytes make 236. The
    // square has four corners, and the fifth point closes the ring.
    ASSERT_EQ(shp.size(), 236u);
    ASSERT_EQ(shx.size(), 108u);
    // Reads four bytes as little-endian and swaps them, which gives the big-endian value whatever
    // the byte order of the host.
    auto big32 = [](const std::string& bytes, size_t at) {
        uint32_t value = loadLE32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
        swapBytes32(&value);
        return static_cast<int32_t>(value);
    };
    EXPECT_EQ(big32(shp, 0), 9994);
    // Lengths and offsets in these headers count 16-bit words: 236 / 2 = 118 for the main file and
    // 108 / 2 = 54 for the index.
    EXPECT_EQ(big32(shp, 24), 118);
    EXPECT_EQ(big32(shx, 24), 54);
    // The single index entry: the record starts at word 50, which is byte 100, and its content is
    // 64 words, the 236 - 108 = 128 bytes after the record header.
    EXPECT_EQ(big32(shx, 100), 50);
    EXPECT_EQ(big32(shx, 104), 64);
    // The index file starts with the main header but for its own length.
    EXPECT_EQ(shx.substr(0, 24), shp.substr(0, 24));
    EXPECT_EQ(shx.substr(28, 72), shp.substr(28, 72));
    // The header size 0x41 is 65 = 32 + one 32-byte field descriptor + the 0x0d end mark. The
    // record size 0x0b is 11: a blank deletion flag and the ten-character ID, here 0.
    const std::string expectedDbf = std::string("\x03\x63\x02\x0a\x01\x00\x00\x00\x41\x00\x0b\x00", 12) +
                                    std::string(20, '\0') + std::string("ID\0\0\0\0\0\0\0\0\0N\0\0\0\0\x0a", 17) +
                                    std::string(15, '\0') + "\x0d" + "          0" + "\x1a";
    EXPECT_EQ(dbf, expectedDbf);

    CComplexPolygonSet back;
    back.ImportShapefile("square.shp");
    ASSERT_EQ(back.GetPolygonCount(), 1);
    // Holds the start corner as well as the shape: export reverses and closes the ring, import
    // drops the closing point and reverses again, so the original order returns.
    EXPECT_EQ(outline(*back.GetPolygon(0)), kSquare);
    // Record indices count from 1, although the ID written to the table counts from 0.
    EXPECT_EQ(back.GetPolygon(0)->GetRecordIndex(), 1);
}

void addThreePolygons(CComplexPolygonSet& set)
{
    addOutline(set, kSquare);
    addOutline(set, {{20, 0}, {30, 0}, {25, 8}});
    addOutline(set, {{-8.5, -4.25}, {-2, -4.25}, {-2, 3}, {-5, 6}, {-8.5, 3}});
}

TEST_F(Shapefiles, ShapelibReadsOurShapesClockwise)
{
    CComplexPolygonSet set;
    addThreePolygons(set);
    set.ExportShapefile("three.shp", true);
    const SRun shapes = run("shpdump three.shp");
    ASSERT_EQ(shapes.status, 0) << shapes.output;
    EXPECT_NE(shapes.output.find("# of Shapes: 3"), std::string::npos) << shapes.output;
    const std::vector<std::vector<Points>> rings = shpdumpRings(shapes.output);
    ASSERT_EQ(rings.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rings[static_cast<size_t>(i)].size(), 1u);
        const Points& ring = rings[static_cast<size_t>(i)][0];
        // Shapefile outer rings run clockwise, the opposite of the order in which the set keeps
        // them.
        EXPECT_LT(signedArea(ring), 0.0) << "shape " << i << " is not clockwise";
        EXPECT_EQ(ring.front(), ring.back());
        // The expected ring is the outline backwards with its new first point repeated at the end:
        // (0,0) (10,0) (10,10) (0,10) becomes (0,10) (10,10) (10,0) (0,0) (0,10).
        Points expected = outline(*set.GetPolygon(i));
        std::reverse(expected.begin(), expected.end());
        expected.push_back(expected.front());
        EXPECT_EQ(ring, expected);
    }
    const SRun ids = run("dbfdump three.dbf");
    ASSERT_EQ(ids.status, 0) << ids.output;
    EXPECT_EQ(words(ids.output), "ID\n0\n1\n2\n");
}

TEST_F(Shapefiles, GdalReadsOurShapes)
{
    CComplexPolygonSet set;
    addThreePolygons(set);
    set.ExportShapefile("three", true);
    const SRun info = run("ogrinfo -al -ro three.shp");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Geometry: Polygon"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Feature Count: 3"), std::string::npos) << info.output;
    // GDAL reports a whole-number field of width 10 as Integer64, since ten digits can exceed 32
    // bits; a change of the ID column's width would show up here.
    EXPECT_NE(info.output.find("ID: Integer64 (10.0)"), std::string::npos) << info.output;
    for (const char* expected : {"ID (Integer64) = 0", "ID (Integer64) = 1", "ID (Integer64) = 2",
                                 "POLYGON ((0 10,10 10,10 0,0 0,0 10))", "POLYGON ((25 8,30 0,20 0,25 8))",
                                 "POLYGON ((-8.5 3.0,-5 6,-2 3,-2 -4.25,-8.5 -4.25,-8.5 3.0))"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
    // A warning need not change the exit status, so the text is searched for one.
    EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
}

TEST_F(Shapefiles, ImportsWhatShapelibWrites)
{
    // A polygon, a null shape and a record with two rings.
    ASSERT_EQ(run("shpcreate made polygon").status, 0);
    // shpadd takes x y pairs, "+" starts a further ring, and a call without coordinates makes the
    // null shape.
    ASSERT_EQ(run("shpadd made 0 0 0 10 10 10 10 0 0 0").status, 0);
    ASSERT_EQ(run("shpadd made").status, 0);
    ASSERT_EQ(run("shpadd made 20 0 20 10 30 10 30 0 20 0 + 22 2 24 2 24 4 22 2").status, 0);
    CComplexPolygonSet set;
    set.ImportShapefile("made.shp");
    ASSERT_EQ(set.GetPolygonCount(), 3);
    // Each ring counter-clockwise in the set, with its record's number.
    EXPECT_EQ(outline(*set.GetPolygon(0)), (Points{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(outline(*set.GetPolygon(1)), (Points{{30, 0}, {30, 10}, {20, 10}, {20, 0}}));
    // The second ring of record 3 already runs counter-clockwise, so it keeps its order and loses
    // only the closing point; the two clockwise rings above come back reversed.
    EXPECT_EQ(outline(*set.GetPolygon(2)), (Points{{22, 2}, {24, 2}, {24, 4}}));
    // The null shape adds no polygon but uses up number 2, and both rings of the last record carry
    // 3.
    const int32_t expectedRecords[] = {1, 3, 3};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(set.GetPolygon(i)->GetRecordIndex(), expectedRecords[i]);
    EXPECT_TRUE(set.Sorted());
    // Looking up a vertex by value must return that very object, which fails if the sorted vertex
    // list is out of order or holds equal vertices twice.
    for (int32_t i = 0; i < set.GetVertexCount(); ++i) EXPECT_EQ(set.LookUpVertex(*set.GetVertex(i)), set.GetVertex(i));
}

TEST_F(Shapefiles, ImportsAGeoJsonPolygonWithAHoleConvertedByGdal)
{
    folder_.write("hole.geojson",
                  R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"a"},)"
                  R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[8,0],[8,8],[0,8],[0,0]],)"
                  R"([[2,2],[2,4],[4,4],[4,2],[2,2]]]}}]})");
    const SRun convert = run("ogr2ogr -f 'ESRI Shapefile' hole.shp hole.geojson");
    ASSERT_EQ(convert.status, 0) << convert.output;
    CComplexPolygonSet set;
    set.ImportShapefile("hole.shp");
    ASSERT_EQ(set.GetPolygonCount(), 2);
    EXPECT_DOUBLE_EQ(set.GetPolygon(0)->Area(), 64.0);
    // The hole arrives as a polygon of its own: its area is a positive 4, it has the same
    // orientation as the outer ring, and it is not subtracted from the 64.
    EXPECT_DOUBLE_EQ(set.GetPolygon(1)->Area(), 4.0);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.GetPolygon(i)->GetRecordIndex(), 1);
        EXPECT_EQ(set.GetPolygon(i)->GetOrientation(), 1);
        EXPECT_EQ(set.GetPolygon(i)->GetVertexCount(), 4);
    }
}

// A dBASE table of `count` records with a character field "NAME" (8) and a
// numeric field "N" (6), record i holding "r<i>" and i.
std::string sourceTable(int count)
{
    std::string out(32, '\0');
    out[0] = 3;
    storeLE32(reinterpret_cast<uint8_t*>(out.data()) + 4, static_cast<uint32_t>(count));
    // Header size 97: the fixed 32 bytes, two field descriptors of 32 and the end mark. The record
    // size below is 15: the deletion flag plus widths 8 and 6.
    storeLE16(reinterpret_cast<uint8_t*>(out.data()) + 8, 32 + 2 * 32 + 1);
    storeLE16(reinterpret_cast<uint8_t*>(out.data()) + 10, 1 + 8 + 6);
    std::string name(32, '\0'), number(32, '\0');
    name.replace(0, 4, "NAME");
    // In a field descriptor, byte 11 holds the type letter and byte 16 the width.
    name[11] = 'C';
    name[16] = 8;
    number[0] = 'N';
    number[11] = 'N';
    number[16] = 6;
    out += name + number + "\x0d";
    for (int i = 0; i < count; ++i) {
        char record[32];
        // The leading blank is the deletion flag of a live record. The widths must agree with the
        // descriptors above, so that each record is 15 characters long.
        std::snprintf(record, sizeof record, " %-8s%6d", test_support::numbered("r", i).c_str(), i);
        out += record;
    }
    return out + "\x1a";
}

TEST_F(Shapefiles, ExportAttributesCopiesTheSourceRecordsOfThePolygons)
{
    folder_.write("source.dbf", sourceTable(500));
    CComplexPolygonSet set;
    // The third argument is the record index, counted from 1, so 57, 58 and 102 pick the rows r56,
    // r57 and r101.
    for (int32_t record : {57, 58, 102}) addOutline(set, {{0, 0}, {10, 0}, {10, 10.0 + record}}, record);
    set.ExportAttributes("source.dbf", "clipped.shp");
    const std::string table = folder_.read("clipped.dbf");
    const std::string source = folder_.read("source.dbf");
    const size_t header = 32 + 64 + 1;
    ASSERT_EQ(table.size(), header + 3 * 15 + 1);
    // Only the record count in bytes 4 to 7 may differ between the two headers; what lies before
    // and after it is copied from the source.
    EXPECT_EQ(table.substr(0, 4), source.substr(0, 4));
    EXPECT_EQ(loadLE32(reinterpret_cast<const uint8_t*>(table.data()) + 4), 3u);
    EXPECT_EQ(table.substr(8, header - 8), source.substr(8, header - 8));
    EXPECT_EQ(table.substr(header, 45), " r56         56 r57         57 r101       101");
    EXPECT_EQ(table.back(), '\x1a');
    const SRun dump = run("dbfdump clipped.dbf");
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(words(dump.output), "NAME N\nr56 56\nr57 57\nr101 101\n");
}

TEST_F(Shapefiles, ExportAttributesFromATableShapelibWrites)
{
    ASSERT_EQ(run("dbfcreate made -s NAME 8 -n VAL 5 0").status, 0);
    for (const char* values : {"abc 12", "def 7", "ghi 99"}) ASSERT_EQ(run(std::string("dbfadd made ") + values).status, 0);
    CComplexPolygonSet set;
    addOutline(set, kSquare, 3);
    addOutline(set, {{20, 0}, {30, 0}, {25, 8}}, 1);
    set.ExportAttributes("made.dbf", "out.shp");
    const SRun dump = run("dbfdump out.dbf");
    ASSERT_EQ(dump.status, 0) << dump.output;
    // Rows follow the order of the polygons, not that of the source: the first polygon has record
    // 3 (ghi) and the second record 1 (abc).
    EXPECT_EQ(words(dump.output), "NAME VAL\nghi 99\nabc 12\n");
}

TEST_F(Shapefiles, ExportAttributesRefusesWhatDoesNotFit)
{
    std::string source = sourceTable(5);
    folder_.write("five.dbf", source);
    CComplexPolygonSet set;
    addOutline(set, kSquare, 6);
    // The number in the message is the record index less one, not the polygon's position: index 6
    // in a table of five gives 5, and index 0 gives -1.
    EXPECT_EQ(raisedMessage([&] { set.ExportAttributes("five.dbf", "out.shp"); }), "Polygon 5 has a bad record index");
    set.GetPolygon(0)->SetRecordIndex(0);
    EXPECT_EQ(raisedMessage([&] { set.ExportAttributes("five.dbf", "out.shp"); }), "Polygon -1 has a bad record index");
    // 5 is the last valid index, so the refusals from here on come from the file names or the
    // table and not from the polygon.
    set.GetPolygon(0)->SetRecordIndex(5);
    EXPECT_NE(raisedMessage([&] { set.ExportAttributes("five.dbf", "noextension"); }).find("ptr != NULL"),
              std::string::npos);
    EXPECT_EQ(raisedMessage([&] { set.ExportAttributes("missing.dbf", "out.shp"); }), "Can't open original DBF file");

    // The table has 173 bytes: 97 of header, 75 of records and the end byte. Six records would
    // need 187, a header of 0x7fff exceeds the file, and one of 16 is smaller than the fixed 32
    // bytes. Keeping 20 bytes cuts into the fixed header, and dropping 10 leaves 163, short of the
    // 172 that the records reach.
    struct Case {
        size_t at;
        std::string bytes;
        size_t keep;  // bytes of the file kept
        const char* message;
    } cases[] = {
        {4, std::string("\x06\x00\x00\x00", 4), source.size(), "the records do not fit the file"},
        {8, std::string("\xff\x7f", 2), source.size(), "the header size does not fit the file"},
        {8, std::string("\x10\x00", 2), source.size(), "the header size does not fit the file"},
        {10, std::string("\x00\x00", 2), source.size(), "the record size is 0"},
        {0, "", 20, "the header is cut short"},
        {0, "", source.size() - 10, "the records do not fit the file"},
    };
    for (const Case& c : cases) {
        std::string bad = source;
        // Cases with empty bytes change nothing here and damage the file only through the cut
        // below.
        bad.replace(c.at, c.bytes.size(), c.bytes);
        folder_.write("bad.dbf", bad.substr(0, c.keep));
        const std::string message = raisedMessage([&] { set.ExportAttributes("bad.dbf", "out.shp"); });
        EXPECT_NE(message.find("bad.dbf"), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A main file of polygon records (empty ones are null shapes) written with
// the record writers.
std::string mainFile(const std::vector<Points>& shapes)
{
    std::string records;
    int32_t number = 0;
    for (const Points& ring : shapes) {
        SShapeRecordHeader header;
        header.RecordNumber = ++number;
        if (ring.empty()) {
            // Two words, the four bytes of the shape type alone.
            header.ContentLength = 2;
            header.Write(records);
            writeShapeType(records, SHAPE_NULL);
            continue;
        }
        SShapePolygon polygon;
        polygon.NumParts = 1;
        polygon.NumPoints = static_cast<int32_t>(ring.size());
        // Parts has one entry more than NumParts, an end mark equal to NumPoints, so that ring i
        // runs from Parts[i] up to Parts[i + 1].
        polygon.Parts = {0, polygon.NumPoints};
        for (const auto& [x, y] : ring) polygon.Points.push_back({x, y});
        // Sizeof leaves out the shape type, hence the 4; the division turns bytes into words. A
        // ring of five points gives (124 + 4) / 2 = 64.
        header.ContentLength = static_cast<int32_t>((polygon.Sizeof() + 4) / 2);
        header.Write(records);
        writeShapeType(records, SHAPE_POLYGON);
        polygon.Write(records);
    }
    // Built last because its length depends on the finished records, though it goes first in the
    // file.
    SShapeFileHeader header;
    header.FileLength = static_cast<int32_t>((100 + records.size()) / 2);
    std::string out;
    header.Write(out);
    return out + records;
}

const Points kClosedSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

TEST_F(Shapefiles, NullShapeBetweenTwoPolygonsKeepsTheRecordNumbers)
{
    folder_.write("null.shp", mainFile({kClosedSquare, {}, {{20, 0}, {20, 5}, {25, 0}, {20, 0}}}));
    CComplexPolygonSet set;
    set.ImportShapefile("null.shp");
    ASSERT_EQ(set.GetPolygonCount(), 2);
    EXPECT_EQ(set.GetPolygon(0)->GetRecordIndex(), 1);
    EXPECT_EQ(set.GetPolygon(1)->GetRecordIndex(), 3);
}

// Overwrites four bytes that must already exist. The file length and record headers are big-endian
// while versions, shape types and counts are little-endian, hence the flag.
void put32(std::string& bytes, size_t at, int32_t value, bool big)
{
    uint32_t v = static_cast<uint32_t>(value);
    if (big) swapBytes32(&v);
    storeLE32(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
}

TEST_F(Shapefiles, BadShapefilesAreRefusedNamingTheFile)
{
    const std::string good = mainFile({kClosedSquare});  // record at 100, shape at 112
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offsets 0 to 32 lie in the file header, 104 is the record's content length, 108 its shape
    // type, 144 NumParts, 148 NumPoints and 152 the first Parts entry. Lengths of 100 and 51 words
    // end the file at byte 200, inside the shape, and at byte 102, inside the record header. The
    // huge counts must end in a size mismatch: 0x7fffffff points of 16 bytes, or that many words
    // doubled, go beyond 32 bits.
    struct Case {
        size_t at;
        int32_t value;
        bool big;
        const char* message;
    } cases[] = {
        {0, 9995, true, "FileCode == 9994"},
        {28, 1001, false, "Version == 1000"},
        {32, 3, false, "mainFileHeader.ShapeType == SHAPE_POLYGON"},
        {24, 1000, true, "the file length in the header exceeds the file"},
        {24, 100, true, "byteCount == 0"},
        {24, 51, true, "byteCount == 0"},
        {108, 3, false, "shape type 3 is not a polygon"},
        {108, 8, false, "shape type 8 is not a polygon"},
        {144, -1, false, "NumParts >= 0"},
        {148, -5, false, "NumPoints >= 0"},
        {144, 0x10000000, false, "polygon.Sizeof() + sizeof(Integer) == mainFileRecordHeader.ContentLength * 2"},
        {148, 0x7fffffff, false, "polygon.Sizeof() + sizeof(Integer) == mainFileRecordHeader.ContentLength * 2"},
        {104, 0x7fffffff, true, "polygon.Sizeof() + sizeof(Integer) == mainFileRecordHeader.ContentLength * 2"},
        {152, 1, false, "Parts[0] == 0"},
        {152, 5, false, "Parts[0] == 0"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        put32(bad, c.at, c.value, c.big);
        folder_.write("bad.shp", bad);
        CComplexPolygonSet set;
        const std::string message = raisedMessage([&] { set.ImportShapefile("bad.shp"); });
        EXPECT_NE(message.find("bad.shp"), std::string::npos) << c.at << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.at << ": " << message;
    }

    // Two rings: the second must start after the first and below NumPoints.
    SShapePolygon rings;
    rings.NumParts = 2;
    rings.NumPoints = 4;
    rings.Points.resize(4);
    // The third number is the end mark. {0, 0, 4} leaves the first ring empty, and {0, 4, 4}
    // starts the second ring at point 4 when the last point is 3.
    for (const auto& [parts, message] : std::vector<std::pair<std::vector<int32_t>, const char*>>{
             {{0, 0, 4}, "the Parts entries increase"}, {{0, 4, 4}, "Parts[i] < NumPoints"}}) {
        rings.Parts = parts;
        std::string records;
        SShapeRecordHeader header{1, static_cast<int32_t>((rings.Sizeof() + 4) / 2)};
        header.Write(records);
        writeShapeType(records, SHAPE_POLYGON);
        rings.Write(records);
        SShapeFileHeader fileHeader;
        fileHeader.FileLength = static_cast<int32_t>((100 + records.size()) / 2);
        std::string file;
        fileHeader.Write(file);
        folder_.write("parts.shp", file + records);
        CComplexPolygonSet set;
        EXPECT_NE(raisedMessage([&] { set.ImportShapefile("parts.shp"); }).find(message), std::string::npos) << message;
    }

    // Every non-finite coordinate, in x and in y of a point inside the ring.
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double value : {nan, infinity, -infinity}) {
        // Points start at byte 156, so 172 is the x of the second point and 180 its y.
        for (const size_t at : {size_t{156 + 16}, size_t{156 + 16 + 8}}) {
            std::string nonFinite = good;
            nonFinite.replace(at, 8, std::string(reinterpret_cast<const char*>(&value), 8));
            folder_.write("nonfinite.shp", nonFinite);
            CComplexPolygonSet set;
            EXPECT_EQ(raisedMessage([&] { set.ImportShapefile("nonfinite.shp"); }),
                      "Bad shape file nonfinite.shp : a coordinate is not finite")
                << value << " at " << at;
            // A refused file must leave the set empty, without polygons from before the bad
            // coordinate.
            EXPECT_EQ(set.GetPolygonCount(), 0) << value << " at " << at;
        }
    }
    CComplexPolygonSet set;
    // 60 bytes is less than the 100-byte file header.
    folder_.write("short.shp", good.substr(0, 60));
    EXPECT_NE(raisedMessage([&] { set.ImportShapefile("short.shp"); }).find("Could not read whole amount"), std::string::npos);
    // A null record that claims content.
    std::string null = mainFile({{}});
    // Four words claim four bytes beyond the shape type. Those bytes are appended and the file
    // length is corrected, so the null shape's content is the only thing wrong.
    put32(null, 104, 4, true);
    null += std::string(4, '\0');
    put32(null, 24, static_cast<int32_t>(null.size() / 2), true);
    folder_.write("null.shp", null);
    EXPECT_NE(raisedMessage([&] { set.ImportShapefile("null.shp"); }).find("a null shape holds nothing but its type"),
              std::string::npos);
    EXPECT_EQ(raisedMessage([&] { set.ImportShapefile("missing.shp"); }), "Could not load file missing.shp");
}

TEST_F(Shapefiles, RecordWithoutPartsAddsNothing)
{
    CComplexPolygonSet set;
    SShapePolygon record;
    record.NumPoints = 3;
    // The only entry is the end mark, so no ring starts anywhere and the three points belong to
    // none.
    record.Parts = {3};
    record.Points = {{0, 0}, {1, 0}, {0, 1}};
    set.AddShapePolygon(record, 1);
    EXPECT_EQ(set.GetPolygonCount(), 0);
}

}  // namespace
