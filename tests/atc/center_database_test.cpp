// The centre areas: shapelib-made outlines read back as GDAL reads them,
// lookups at positions, a radio tuning the area's frequency, the cache of
// cell groups, and the faults of the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/atc_windows_fixture.h"
#include "atc/center_fixture.h"
#include "atc/centers/center_database.h"
#include "avionics/radio/comm_radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/comm.h"
#include "sim/vehicle/vehicle.h"
#include "support/temp_folder.h"
#include "support/thrown_message.h"

namespace {

using center_test::makeCenterShapefiles;
using center_test::runTool;
using center_test::writeOneLeafIndex;

// Builds small shapefiles and a cell index in a temporary folder, then asks the centre database
// for the area at a position, directly in degrees or through FindCenterFrequency in arc-seconds. A
// query loads the records of the position's cell into a cached group and tests the point against
// their outlines. The database outlives a test, so it is reset whenever the files change. Further
// on a radio tunes an area through its own hook, and the cache is tried by itself. This helper
// makes the arc-second positions, with west counted on eastward: -85 becomes 1296000 - 306000 =
// 990000.
SPosition degreesAt(double latitude, double longitude)
{
    return SPosition(latitude * 3600.0, longitude < 0.0 ? 1296000.0 + longitude * 3600.0 : longitude * 3600.0, 0.0);
}

class CenterAreas : public ::testing::Test {
protected:
    // Reset on both sides of a test: groups read from this folder must not answer another test's
    // queries. The reset in the destructor runs before the members go, so while the folder still
    // exists.
    CenterAreas() { resetCenterDatabase(); }
    ~CenterAreas() override { resetCenterDatabase(); }

    // What the first query raises, "" when it raises nothing.
    static std::string firstFault(double latitude = 35.0, double longitude = -95.0)
    {
        // Without the reset a cell loaded earlier would answer from the cache, and a fault in the
        // files would not show.
        resetCenterDatabase();
        float frequency = 0.0f;
        VRKStr name;
        return test_support::thrownBy([&] { centerDatabase().Find(latitude, longitude, frequency, name); });
    }

    // Declared before current_, which takes its path; members are destroyed in reverse, so
    // current_ goes first. The relative paths such as database/centerdb.dbf depend on it.
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_ {folder_.path()};
};

TEST_F(CenterAreas, TheShapelibFilesHoldWhatGdalReads)
{
    ASSERT_TRUE(makeCenterShapefiles());
    // A second reader's opinion: ogrinfo has to be installed, or the status check below fails the
    // test.
    const center_test::SToolRun info = runTool("ogrinfo -al -ro database/centerdb.shp");
    ASSERT_EQ(info.status, 0) << info.output;
    for (const char* expected : {"NAME (String) = WESTVILLE CENTER", "NAME (String) = EASTON CENTER",
             "FREQ (Real) = 127.850", "FREQ (Real) = 133.425", "Feature Count: 2"})
        EXPECT_NE(info.output.find(expected), std::string::npos) << expected << "\n" << info.output;
    // The record layout the database reads: 82 bytes, the name at 10 and
    // the frequency at 72.
    std::ifstream dbf("database/centerdb.dbf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(dbf)), std::istreambuf_iterator<char>());
    // The fixed part of a dBASE header is 32 bytes, so the length bytes at 8 to 11 are there to be
    // read after this check.
    ASSERT_GT(bytes.size(), 32u);
    // Both lengths are little-endian. The casts to uint8_t keep a byte above 127 from turning
    // negative where char is signed.
    const int headerLength = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    const int recordLength = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    // One byte of deletion flag, then 9 for ID, 62 for NAME and 10 for FREQ: 82. The same sum puts
    // the name at 1 + 9 = 10 and the frequency at 10 + 62 = 72.
    EXPECT_EQ(recordLength, 82);
    ASSERT_GE(bytes.size(), static_cast<size_t>(headerLength + 2 * recordLength));
    EXPECT_EQ(bytes.substr(static_cast<size_t>(headerLength) + 10, 16), "WESTVILLE CENTER");
    // Numbers are right-aligned with three decimals: three blanks fill the seven characters up to
    // the field's ten.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(headerLength) + 72, 10), "   127.850");
}

TEST_F(CenterAreas, PositionsFindTheirArea)
{
    ASSERT_TRUE(makeCenterShapefiles());
    writeOneLeafIndex();
    struct Case {
        SPosition position;
        bool found;
        float frequency;
        const char* name;
    };
    const Case cases[] = {
        // 100 W kept as 936,000 arc-seconds.
        {SPosition(126000.0, 936000.0, 0.0), true, 127.85f, "WESTVILLE CENTER"},
        {degreesAt(35.0, -85.0), true, 133.425f, "EASTON CENTER"},
        // In the index cell, outside both outlines.
        {degreesAt(45.0, -95.0), false, 0.0f, ""},
        {degreesAt(35.0, -75.0), false, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither -1 nor "stale" is an expected answer, so a miss has to overwrite both, with 0
        // and an empty name.
        float frequency = -1.0f;
        VRKStr name("stale");
        EXPECT_EQ(FindCenterFrequency(c.position, frequency, name), c.found);
        EXPECT_FLOAT_EQ(frequency, c.frequency);
        EXPECT_STREQ(name.getText(), c.name);
    }
}

TEST_F(CenterAreas, ACellListingMoreThanFiftyRecordsLoadsFifty)
{
    ASSERT_TRUE(makeCenterShapefiles());
    // Fifty good numbers, then numbers no file holds: were they read, the
    // load would fail.
    std::vector<int32_t> records;
    // Alternates 1 and 2, the two records of the file, so both areas are among the first fifty
    // entries.
    for (int i = 0; i < 50; ++i) records.push_back(1 + i % 2);
    for (int i = 0; i < 10; ++i) records.push_back(999);
    writeOneLeafIndex(records);
    float frequency = 0.0f;
    VRKStr name;
    EXPECT_TRUE(centerDatabase().Find(35.0, -85.0, frequency, name));
    EXPECT_STREQ(name.getText(), "EASTON CENTER");
}

TEST_F(CenterAreas, NineCellsRecycleTheLeastRecentlyUsedGroup)
{
    ASSERT_TRUE(makeCenterShapefiles());
    // 16 leaves of 10 x 5 degrees under four interior nodes.
    center_test::SIndexBytes root;
    // The root covers 110 W to 70 W and 30 N to 50 N. Each quadrant takes 20 by 10 degrees of it
    // and is split again in the same order, lower left, lower right, upper right, upper left.
    root.tag("bgno").tag("regn").f64(-110).f64(30).f64(-70).f64(50).tag("prnt");
    const char* quadrants[] = {"ll__", "lr__", "ur__", "ul__"};
    const double west[] = {-110, -90, -90, -110};
    const double south[] = {30, 30, 40, 40};
    int32_t node = 1;
    for (int q = 0; q < 4; ++q) {
        root.tag(quadrants[q]).tag("bgno").tag("regn").f64(west[q]).f64(south[q]).f64(west[q] + 20).f64(south[q] + 10);
        root.tag("prnt");
        for (int k = 0; k < 4; ++k) {
            // The root's corner offsets halved: 0 or 20 degrees becomes 0 or 10, and below 0 or 10
            // becomes 0 or 5. For q = 1 and k = 2 the leaf starts at -90 + 10 = -80 and 30 + 5 =
            // 35, and is node 7.
            const double w = west[q] + (west[k] - west[0]) / 2;
            const double s = south[q] + (south[k] - south[0]) / 2;
            // The node number is the cache's key, counted up from 1 over all the leaves: 4 * q + k
            // + 1.
            root.tag(quadrants[k]).leaf(w, s, w + 10, s + 5, node++, {1, 2});
        }
        root.tag("endo");
    }
    root.tag("endo");
    center_test::writeCenterIndex(root);

    // The centres of nine different cells; the last is new.
    const double places[][2] = {{32.5, -105}, {32.5, -95}, {37.5, -95}, {37.5, -105}, {32.5, -85},
        {32.5, -75}, {37.5, -75}, {37.5, -85}, {42.5, -75}};
    CCenterDatabase& database = centerDatabase();
    float frequency = 0.0f;
    VRKStr name;
    for (int i = 0; i < 8; ++i) database.Find(places[i][0], places[i][1], frequency, name);
    EXPECT_EQ(database.GetCache().GetUsedCount(), 8);
    // Asking for the first place again moves its group to the front, which leaves node 2 as the
    // oldest.
    EXPECT_TRUE(database.Find(places[0][0], places[0][1], frequency, name));
    EXPECT_STREQ(name.getText(), "WESTVILLE CENTER");
    // No outline covers this place, yet its cell is loaded and takes up a group like the others.
    EXPECT_FALSE(database.Find(places[8][0], places[8][1], frequency, name));
    // The ninth cell took the group of the second, the least recently used.
    EXPECT_FALSE(database.GetCache().Holds(2));
    EXPECT_TRUE(database.GetCache().Holds(1));
    EXPECT_TRUE(database.GetCache().Holds(10));
    // Ten queries were made, nine of them the first to their cell: each query ends in one hit, and
    // each first visit adds a miss. The Holds calls above count as neither.
    EXPECT_EQ(database.GetCache().GetHits(), 10u);
    EXPECT_EQ(database.GetCache().GetMisses(), 9u);
    EXPECT_EQ(database.GetCache().GetUsedCount(), 8);
}

TEST_F(CenterAreas, BrokenFilesAreRefusedNamingTheFile)
{
    struct Case {
        const char* what;
        const char* kind;
        const char* nameWidth;
        std::vector<int32_t> records;
        const char* remove;
        const char* fault;
    };
    // A name of 20 characters makes a record of 1 + 9 + 20 + 10 = 40 bytes instead of 82, which
    // the last case expects to be refused. "arc" is shapelib's word for polylines.
    const Case cases[] = {
        {"polyline records", "arc", "62", {1}, nullptr, "Polygon data expected in shapefile"},
        {"no attribute file", "polygon", "62", {1}, "database/centerdb.dbf", "Can't open centerdb.dbf"},
        {"no index file", "polygon", "62", {1}, "database/centerdb.shx", "Can't open centerdb.shx"},
        {"no outlines", "polygon", "62", {1}, "database/centerdb.shp", "Can't open centerdb.shp"},
        {"short records", "polygon", "20", {1}, nullptr, "centerdb.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty place, so a file removed or made differently by the case
        // before can't linger.
        std::filesystem::remove_all("database");
        ASSERT_TRUE(makeCenterShapefiles(c.kind, c.nameWidth));
        writeOneLeafIndex(c.records);
        // Removed after the tools and the index writer are done, so the set was complete but for
        // this one file.
        if (c.remove) std::filesystem::remove(c.remove);
        const std::string fault = firstFault();
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        // The broken cell is remembered: the next query reads no file.
        float none = -1.0f;
        VRKStr nothing("stale");
        EXPECT_FALSE(centerDatabase().Find(35.0, -95.0, none, nothing));
        // Still the one miss of firstFault's query: the second found the cell in the cache, though
        // its load had failed.
        EXPECT_EQ(centerDatabase().GetCache().GetMisses(), 1u);
        // A radio's query reports it and finds nothing.
        resetCenterDatabase();
        // After the reset the fault arises anew, this time beneath FindCenterFrequency, which must
        // not let it through to the radio.
        float frequency = -1.0f;
        VRKStr name("stale");
        EXPECT_FALSE(FindCenterFrequency(degreesAt(35.0, -95.0), frequency, name));
        EXPECT_EQ(frequency, 0.0f);
        EXPECT_STREQ(name.getText(), "");
    }
}

// Record 1 with a hole that record 2 fills, record 3 of two outer rings
// apart, and record 4 an area with a hole and nothing in it.
bool makeAreasWithHoles()
{
    // Points are longitude then latitude, and + starts another ring. In a shapefile outer rings
    // run clockwise and holes counterclockwise: that is what makes the second ring of records 1
    // and 4 a hole and that of record 3 a further area. The dbfadd rows must follow the order of
    // the shpadd lines, since an outline and its attributes share the record number.
    return center_test::runInCenterFolder({
        "shpcreate centerdb polygon",
        "shpadd centerdb -105 30 -105 40 -90 40 -90 30 -105 30 + -100 33 -95 33 -95 37 -100 37 -100 33",
        "shpadd centerdb -100 33 -100 37 -95 37 -95 33 -100 33",
        "shpadd centerdb -88 31 -88 33 -85 33 -85 31 -88 31 + -84 35 -84 38 -81 38 -81 35 -84 35",
        "shpadd centerdb -80 30 -80 40 -72 40 -72 30 -80 30 + -78 33 -74 33 -74 37 -78 37 -78 33",
        "dbfcreate centerdb -s ID 9 -s NAME 62 -n FREQ 10 3",
        "dbfadd centerdb ZOA \"OUTER CENTER\" 127.85",
        "dbfadd centerdb NCT \"INNER CENTER\" 135.65",
        "dbfadd centerdb ZTW \"TWIN CENTER\" 133.425",
        "dbfadd centerdb ZHO \"HOLLOW CENTER\" 128.3",
    });
}

TEST_F(CenterAreas, APointInAHoleIsOutsideItsRecord)
{
    ASSERT_TRUE(makeAreasWithHoles());
    struct Case {
        double latitude, longitude;
        const char* name;  // "" for none
    };
    // 35 N 97.5 W lies within record 1's outer ring but in its hole, so record 2 must answer. 34 N
    // 86.5 W is within the box around record 3's two rings but in neither of them. 35 N 76 W is in
    // the hole of record 4, which nothing fills.
    const Case cases[] = {
        {31.0, -102.0, "OUTER CENTER"},
        {35.0, -97.5, "INNER CENTER"},
        {36.5, -82.5, "TWIN CENTER"},
        {32.0, -86.5, "TWIN CENTER"},
        {34.0, -86.5, ""},
        {31.0, -79.0, "HOLLOW CENTER"},
        {35.0, -76.0, ""},
    };
    // Whichever order the index lists the records in.
    for (const std::vector<int32_t>& order : {std::vector<int32_t> {1, 2, 3, 4}, std::vector<int32_t> {4, 3, 2, 1}}) {
        // With record 1 listed first, a lookup that took no notice of holes would answer OUTER
        // CENTER at the inner point; listed last, it could pass by luck.
        writeOneLeafIndex(order);
        // The cell's group was loaded in the previous order, so it has to go before the new index
        // counts.
        resetCenterDatabase();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.latitude) + ", " + std::to_string(c.longitude));
            float frequency = -1.0f;
            VRKStr name("stale");
            // An empty expected name stands for no area, so its first character gives the expected
            // result.
            EXPECT_EQ(centerDatabase().Find(c.latitude, c.longitude, frequency, name), *c.name != 0);
            EXPECT_STREQ(name.getText(), c.name);
        }
    }
}

TEST_F(CenterAreas, ABadRecordNumberLosesOnlyItsOwnArea)
{
    ASSERT_TRUE(makeAreasWithHoles());
    struct Case {
        const char* what;
        int32_t bad;
        const char* fault;
    };
    const Case cases[] = {
        {"a record past the index", 9, "record 9 is outside the file"},
        {"record 0", 0, "record 0 is not a record number"},
        {"a negative record", -3, "record -3 is not a record number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cells, west and east of 90 W, both listing the bad number
        // among the good ones.
        const std::vector<int32_t> records = {1, c.bad, 2, 3};
        // Good records stand before and after the bad one, so finding 2 and 3 shows that the load
        // goes on past it.
        center_test::SIndexBytes root;
        root.tag("bgno").tag("regn").f64(-110).f64(30).f64(-70).f64(50).tag("prnt");
        root.tag("ll__").leaf(-110, 30, -90, 40, 1, records);
        root.tag("lr__").leaf(-90, 30, -70, 40, 2, records);
        root.tag("endo");
        center_test::writeCenterIndex(root);
        resetCenterDatabase();
        ::testing::internal::CaptureStderr();
        float frequency = 0.0f;
        VRKStr name;
        EXPECT_TRUE(centerDatabase().Find(31.0, -102.0, frequency, name));
        EXPECT_STREQ(name.getText(), "OUTER CENTER");
        EXPECT_TRUE(centerDatabase().Find(35.0, -97.5, frequency, name));
        EXPECT_STREQ(name.getText(), "INNER CENTER");
        EXPECT_FLOAT_EQ(frequency, 135.65f);
        EXPECT_TRUE(centerDatabase().Find(36.5, -82.5, frequency, name));
        EXPECT_STREQ(name.getText(), "TWIN CENTER");
        // The first two places lie in the western cell and the third in the eastern one: two loads
        // for three queries.
        EXPECT_EQ(centerDatabase().GetCache().GetMisses(), 2u);
        const std::string told = ::testing::internal::GetCapturedStderr();
        // Named with its file, and told once for the two cells.
        EXPECT_NE(told.find(std::string("centerdb.shx : ") + c.fault), std::string::npos) << told;
        // The first and the last occurrence are the same, so the text was told once; the check
        // above has made sure that it is there at all.
        EXPECT_EQ(told.find(c.fault), told.rfind(c.fault)) << told;
    }
}

TEST_F(CenterAreas, DamagedOffsetsAndAMissingIndexAreFaultsToo)
{
    ASSERT_TRUE(makeCenterShapefiles());
    writeOneLeafIndex();
    // The first record's offset in the index file far past the outlines:
    // that record's area is lost and told, naming the file, the other one
    // stays.
    {
        // Opened for reading and writing, since opening for output alone would empty the file. The
        // block closes the stream, so the bytes are on disk before the database reads them.
        std::fstream shx("database/centerdb.shx", std::ios::binary | std::ios::in | std::ios::out);
        // A .shx file has a header of 100 bytes, then for each record a big-endian offset and
        // length of four bytes each, so this is record 1's offset. It counts 16-bit words:
        // 0x10000000 words are 512 MB, far beyond the outlines.
        shx.seekp(100);
        const char far[4] = {0x10, 0, 0, 0};
        shx.write(far, 4);
    }
    ::testing::internal::CaptureStderr();
    // Nothing is raised: losing one record is told on stderr, and the query goes on with the rest.
    EXPECT_EQ(firstFault(35.0, -95.0), "");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("centerdb.shp : record 1"), std::string::npos);
    {
        float frequency = 0.0f;
        VRKStr name;
        EXPECT_FALSE(centerDatabase().Find(35.0, -95.0, frequency, name));
        EXPECT_TRUE(centerDatabase().Find(35.0, -85.0, frequency, name));
        EXPECT_STREQ(name.getText(), "EASTON CENTER");
    }
    std::filesystem::remove("database/centerdb.qti");
    // A missing cell index, unlike one bad record, is raised to the caller.
    EXPECT_NE(firstFault().find("centerdb.qti"), std::string::npos);
    // Read once: later queries find nothing without raising.
    float frequency = 0.0f;
    VRKStr name;
    EXPECT_FALSE(centerDatabase().Find(35.0, -95.0, frequency, name));
}

// ---- a radio on a centre frequency

class CenterTuning : public atc_test::ATCWindowTest {
protected:
    // The manager before this one is saved by a member initializer, which runs ahead of this body,
    // so the replacement here can't overwrite what the destructor restores.
    CenterTuning()
    {
        resetCenterDatabase();
        gATCManager = &manager;
    }
    ~CenterTuning() override
    {
        // The radio holds a subscription at a site of this manager, so it goes first, while
        // gATCManager still points there. Left to member destruction, it would go after the old
        // manager was back in place.
        radio.reset();
        gATCManager = previous;
        resetCenterDatabase();
    }
    CATCManager* previous = gATCManager;
    CATCManager manager;
    CVehicle vehicle;
    std::unique_ptr<CCommRadio> radio;
};

TEST_F(CenterTuning, TuningTheAreasFrequencySubscribesAtTheCentre)
{
    ASSERT_TRUE(makeCenterShapefiles());
    writeOneLeafIndex();
    ASSERT_NE(gRadioATCHooks.findCenterRegion, nullptr);
    // Set before the radio is tuned, since the area is looked up at the vehicle's position: 35 N
    // 100 W, in WESTVILLE CENTER.
    vehicle.SetPosition(SPosition(126000.0, 936000.0, 9000.0));
    radio = std::make_unique<CCommRadio>(&vehicle, STag('comm'));
    radio->SetCircuitState(1);
    radio->SetFrequency(127.85);
    ASSERT_NE(radio->GetComm(), nullptr);
    EXPECT_EQ(radio->GetComm()->GetType(), 64);
    EXPECT_STREQ(radio->GetComm()->GetName().getText(), "WESTVILLE CENTER");
    ASSERT_NE(radio->GetSubscription(), nullptr);
    ASSERT_NE(radio->GetSubscription()->GetSite(), nullptr);
    // The site is plainly "Center", whatever the area; the area's own name is on the radio's comm
    // above.
    EXPECT_STREQ(radio->GetSubscription()->GetSite()->GetName().getText(), "Center");
    EXPECT_EQ(manager.PrintSites(), "0: Center, 0 ai ref, 1 subs\n");
}

} // namespace

namespace {

// The default of 0 marks a fresh entry, told apart from the inserted ones, whose values equal
// their keys.
struct SCachedNumber {
    int value = 0;
};

TEST(MoveToFrontCache, AMissMakesAnEntryOnlyWithAutoCreateAndTheOldestIsRecycled)
{
    CMoveToFrontCache<SCachedNumber, 3> cache;
    // Auto-create is on after Init: a miss hands out a fresh entry.
    SCachedNumber* made = cache.Find(7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 0);
    EXPECT_TRUE(cache.Holds(7));
    cache.SetAutoCreate(false);
    // With auto-create off a miss gives null and leaves no entry, so the next two inserts just
    // fill the three places.
    EXPECT_EQ(cache.Find(8), nullptr);
    EXPECT_FALSE(cache.Holds(8));
    for (uint32_t key : {1u, 2u}) cache.Insert(SCachedNumber{static_cast<int>(key)}, key);
    EXPECT_EQ(cache.GetUsedCount(), 3);
    // 7 and 2 used again: 1 is the least recently used.
    cache.Find(7);
    EXPECT_EQ(cache.Find(2)->value, 2);
    cache.Insert(SCachedNumber{9}, 9);
    EXPECT_FALSE(cache.Holds(1));
    EXPECT_EQ(cache.Find(9)->value, 9);
    EXPECT_EQ(cache.GetHits(), 3u);
    EXPECT_EQ(cache.GetMisses(), 2u);
    cache.Clear();
    EXPECT_EQ(cache.GetUsedCount(), 0);
    EXPECT_FALSE(cache.Holds(9));
}

} // namespace
