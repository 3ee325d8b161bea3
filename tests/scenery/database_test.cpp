// The record database: templates, opening rules, index searches, master-key
// searches, insertion, record lists and record arrays, read from a folder
// and from a KGX archive made by our own archive builder.
#include "scenery/database/database.h"

#include "database_fixture.h"
#include "foundation/archives/keg_builder.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "scenery/database/database_key.h"
#include "scenery/database/record_arrays.h"
#include "scenery/database/record_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace database_test;

namespace {

// --- templates ----------------------------------------------------------------

TEST(DatabaseTemplate, ReadsFieldsLabelsAndEmptySlots)
{
    // The blank third line counts as one of the three slots, so the latitude field is expected at
    // index 2 and not at index 1.
    const std::string text = "3\r\nakey,4,6,C,Airport Key, long\r\n\r\nalat,10,8,D,Latitude\r\n";
    SDatabaseTemplate t;
    ASSERT_TRUE(parseDatabaseTemplate(text.data(), text.size(), 0, t));
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.fields[0].id, STag('akey'));
    EXPECT_EQ(t.fields[0].offset, 4);
    EXPECT_EQ(t.fields[0].length, 6);
    EXPECT_EQ(t.fields[0].type, 'C');
    EXPECT_STREQ(t.fields[0].label, " long");  // the label runs from the last comma
    EXPECT_TRUE(t.fields[1].isEmpty());
    EXPECT_STREQ(t.fields[2].label, "Latitude");
    // The last field starts at 10 and takes 8 bytes, which gives 18.
    EXPECT_EQ(t.recordSize(), 18);
    EXPECT_EQ(t.find(STag('alat')), &t.fields[2]);
    EXPECT_EQ(t.find(STag('none')), nullptr);
}

// Each case gives a template, the record size to check it against (0 when there is none) and
// whether it must parse. The cases sit on both sides of a limit where there is one: 100 slots pass
// and 101 fail, and a field ending at byte 10 fits a record of 10 bytes but not one of 9.
TEST(DatabaseTemplate, RefusesWhatWouldOverflowOrMisread)
{
    const std::string longLabel(200, 'x');
    struct Case {
        std::string text;
        int32_t recordSize;
        bool ok;
    } cases[] = {
        {"0\n", 0, true},
        {"100\n" + std::string(100, '\n'), 0, true},
        {"101\n" + std::string(101, '\n'), 0, false},
        {"-1\n", 0, false},
        {"many\n", 0, false},
        {"", 0, false},
        {"2\nakey,4,6,C,Key\n", 0, false},          // fewer lines than the count
        {"1\nakey,4,6,X,Key\n", 0, false},          // unknown type
        {"1\nalat,4,4,D,Lat\n", 0, false},          // a D is 8 bytes
        {"1\natyp,4,8,I,Type\n", 0, false},         // an I is 4 bytes
        {"1\nakey,4,6,C,Key\n", 9, false},          // past a record of 9 bytes
        {"1\nakey,4,6,C,Key\n", 10, true},
        {"1\nakey,-4,6,C,Key\n", 0, false},
        {"1\nakey,4,0,C,Key\n", 0, false},
        {"1\nakey,4,99999999999,C,Key\n", 0, false},
        {"2\nakey,4,2,C,A\nbkey,20,2,C,B\n", 0, false},  // beyond the template's own size
        {"1\nakey\n", 0, false},
        {"1\nakey,4,6,C," + longLabel + "\n", 0, true},
    };
    for (const Case& c : cases) {
        SDatabaseTemplate t;
        std::string error;
        EXPECT_EQ(parseDatabaseTemplate(c.text.data(), c.text.size(), c.recordSize, t, &error), c.ok) << c.text;
        if (!c.ok) {
            // A refused template must come back with no fields, even when some lines before the
            // bad one were good, and with a reason in the error text.
            EXPECT_EQ(t.count, 0) << c.text;
            EXPECT_FALSE(error.empty());
        }
    }
    SDatabaseTemplate t;
    const std::string text = "1\nakey,4,6,C," + longLabel + "\n";
    ASSERT_TRUE(parseDatabaseTemplate(text.data(), text.size(), 0, t));
    // An overlong label is not an error: it is cut to kMaxDatabaseLabel characters.
    EXPECT_EQ(std::string(t.fields[0].label), std::string(kMaxDatabaseLabel, 'x'));
}

// --- keys ---------------------------------------------------------------------

TEST(DatabaseKey, GlobeTileKeyIsColumnThenRow)
{
    // Tiles are 5062.5 wide both ways. Columns wrap after 1296000 / 5062.5 = 256, so longitude
    // 1296000 is column 0 again, while 1295999 is still column 255. Rows start at 128 for latitude
    // 0. Just below zero is row 127, and exactly -5062.5 already belongs to row 126, so an edge in
    // the south goes to the tile below it.
    struct Case {
        double latitude, longitude;
        const char* key;
    } cases[] = {
        {0, 0, "000128"},
        {5062.5, 5062.5, "001129"},
        {-5062.5, 1296000, "000126"},
        {-1, 1295999, "255127"},
    };
    for (const Case& c : cases) {
        char key[kGlobeTileKeyLength];
        makeGlobeTileKey(c.latitude, c.longitude, key);
        EXPECT_STREQ(key, c.key) << c.latitude << " " << c.longitude;
    }
}

// Covers the filters by type, the two kinds made of two fields, and the key comparison. build
// returns false when the record is to be left out of the index.
TEST(DatabaseKey, KindsBuildTheirKeysAndLeaveRecordsOut)
{
    STable nav = navaidTable();
    SDatabaseField id{STag('naid'), 4, 6, 'C', "Identifier"};
    std::vector<uint8_t> record(129, 0);
    nav.setText(record, "naid", "ABCDEF");  // fills its field: no NUL
    nav.setText(record, "nnam", "NAME");
    nav.setInt(record, "ntyp", 0x08);
    // Must hold the longest key built below, the joined one of 6 + 30 = 36 bytes.
    uint8_t key[64];

    CDatabaseKey vor(EDatabaseKeyKind::kVOROnly, id);
    // The record's type is 8, which the VOR filter rejects and the NDB filter accepts.
    EXPECT_FALSE(vor.build(record.data(), 129, key));
    CDatabaseKey ndb(EDatabaseKeyKind::kNDBOnly, id);
    ASSERT_TRUE(ndb.build(record.data(), 129, key));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 6), "ABCDEF");
    // The type word lies past a short record: left out, nothing read.
    EXPECT_FALSE(ndb.build(record.data(), 90, key));

    // Joined text stops at the first field's end, the second follows at once.
    SDatabaseField name{STag('nnam'), 10, 30, 'C', "Name"};
    CDatabaseKey joined(EDatabaseKeyKind::kJoined, id, &name);
    // The key length is the sum of both field lengths, 6 + 30, although the text in it is only ten
    // characters long.
    EXPECT_EQ(joined.length(), 36);
    ASSERT_TRUE(joined.build(record.data(), 129, key));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 12), std::string("ABCDEFNAME\0\0", 12));

    // Primary/alternate: the primary's text stops at its own end.
    SDatabaseField shortField{STag('shrt'), 4, 3, 'C', "Short"};
    CDatabaseKey alternate(EDatabaseKeyKind::kPrimaryAlternate, shortField, &name);
    // Here the length is that of the longer field, 30 rather than 3 + 30, since the key has room
    // for either field and not for both.
    EXPECT_EQ(alternate.length(), 30);
    ASSERT_TRUE(alternate.build(record.data(), 129, key));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 5), std::string("ABC\0\0", 5));

    // Comparison ends at a NUL found in both keys, so the differing bytes X and Y after it do not
    // count.
    EXPECT_EQ(compareDatabaseKeys("AB\0X", "AB\0Y", 4), 0);
    // As a signed char, 0xC0 would be negative and sort before A; taken as 192 it sorts after.
    EXPECT_LT(compareDatabaseKeys("AB", "\xC0", 2), 0);  // unsigned
}

// --- record lists ---------------------------------------------------------------

TEST(RecordList, AddsDistinctElementsOfOneSize)
{
    // The first element fixes the element size at 4, so the 2-byte element is ignored, and the
    // second offer of 56 is dropped as a duplicate. That leaves 56 and 386.
    CRecordList list(STag('aprt'));
    const int32_t a = 56, b = 386;
    const int16_t small = 5;
    list.Add(&a, 4);
    list.Add(&small, 2);
    list.Add(&b, 4);
    list.Add(&a, 4);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetElementSize(), 4);
    EXPECT_EQ(list.GetCapacity(), CRecordList::kGrowth);
    EXPECT_EQ(list.GetAt(1), 386);
    // An index past the end gives 0 and is not an error.
    EXPECT_EQ(list.GetAt(2), 0);

    CRecordList other(STag('aprt'));
    const int32_t c = 716;
    other.Add(&b, 4);
    other.Add(&c, 4);
    // Joining 56, 386 with 386, 716 keeps the left list's order and adds only what is new: 56,
    // 386, 716.
    CRecordList sum = list + other;
    ASSERT_EQ(sum.GetCount(), 3);
    EXPECT_EQ(sum.GetAt(0), 56);
    EXPECT_EQ(sum.GetAt(2), 716);
    // An empty list on either side must not disturb the result, though it has no element size of
    // its own yet.
    EXPECT_EQ((list + CRecordList(STag('aprt'))).GetCount(), 2);
    EXPECT_EQ((CRecordList(STag('aprt')) + list).GetCount(), 2);

    CRecordList foreign(STag('navd'));
    foreign.Add(&c, 4);
    // Lists of different tables cannot be joined, as their offsets refer to different files. The
    // result is empty and carries the left list's table ID.
    CRecordList none = list + foreign;
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetTableID(), STag('aprt'));

    CRecordList copy = list;
    CRecordList& same = copy;
    // Assigns the list to itself through a reference; the elements must survive.
    copy = same;
    EXPECT_EQ(copy.GetCount(), 2);
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
    // Clear gives up the storage as well as the elements.
    EXPECT_EQ(copy.GetCapacity(), 0);
}

TEST(RecordList, LongListsKeepTheFirstOfEachElementInOrder)
{
    // Thousands of offsets, every third one given twice and every fifth
    // three times, spread over the list.
    CRecordList list(STag('aprt'));
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 3000; ++i) {
        const int32_t offset = 56 + 129 * i;
        list.Add(&offset, 4);
        expected.push_back(offset);
        if (i % 3 == 0) list.Add(&offset, 4);
        // Offers again an element from the middle of the list and then the newest one. At i = 10
        // these are 56 + 129 * 5 = 701 and 1346, both present already, so neither may change the
        // count or the order.
        if (i % 5 == 0 && i > 0) {
            const int32_t earlier = 56 + 129 * (i / 2);
            list.Add(&earlier, 4);
            list.Add(&offset, 4);
        }
    }
    ASSERT_EQ(list.GetCount(), 3000);
    for (int32_t i = 0; i < 3000; ++i) ASSERT_EQ(list.GetAt(i), expected[static_cast<size_t>(i)]) << i;
    CRecordList copy = list;
    // 56 is the first offset in the copied list, while 7 is not in it, since its smallest element
    // is 56. The copy must know its inherited elements and still grow without touching the
    // original.
    const int32_t fresh = 7, old = 56;
    copy.Add(&old, 4);
    copy.Add(&fresh, 4);
    EXPECT_EQ(copy.GetCount(), 3001);
    EXPECT_EQ(list.GetCount(), 3000);
    // After Clear, an offset that was in the list before must count as new again.
    list.Clear();
    list.Add(&old, 4);
    EXPECT_EQ(list.GetCount(), 1);
}

// --- tables in a folder and in an archive ---------------------------------------

enum class Source { kFolder, kArchive };

// Runs each test on the same five records, read once from loose files and once from an archive.
// SetUp always writes the loose files first, because the archive is built from them.
class DatabaseTest : public ::testing::TestWithParam<Source> {
protected:
    test_support::TempFolder folder;
    // Declared after the folder because its initialiser reads the folder's path, and so also
    // destroyed before it.
    test_support::CurrentFolder current{folder.path()};
    CKegManager keg;
    STable nav = navaidTable();

    void SetUp() override
    {
        // Five navaids; two share the identifier "VOR1".
        const struct {
            const char* id;
            const char* name;
            int32_t type;
        } rows[] = {{"ALPHA", "ALPHA NDB", 8}, {"BRAVO", "BRAVO VOR", 1}, {"VOR1", "FIRST", 1},
                    {"VOR1", "SECOND", 1},    {"ZULU", "ZULU", 9}};
        // The rows are in identifier order and nothing sorts them later. The records land at 56,
        // 185, 314, 443 and 572, the offsets that the index files below and the tests rely on.
        for (const auto& row : rows) {
            auto& r = nav.add();
            nav.setText(r, "naid", row.id);
            nav.setText(r, "nnam", row.name);
            nav.setInt(r, "ntyp", row.type);
        }
        nav.write(folder);
        // The identifier index, entries in key order; VOR1's two in index order 3, 2.
        folder.write("database/NAVVORID.DBI",
                     indexBytes("naid", 'C', 6,
                                {{"ALPHA", 56}, {"BRAVO", 56 + 129}, {"VOR1", 56 + 3 * 129}, {"VOR1", 56 + 2 * 129},
                                 {"ZULU", 56 + 4 * 129}}));
        // Every record under one key.
        folder.write("database/NAVTYPE.DBI",
                     indexBytes("ntyp", 'C', 2, {{"A", 56}, {"A", 185}, {"A", 314}, {"A", 443}, {"A", 572}}));
        if (GetParam() == Source::kArchive) {
            StringList files;
            for (const char* name : {"DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT", "DATABASE\\NAVVORID.DBI",
                                     "DATABASE\\NAVTYPE.DBI"})
                files.add(new VRKStr(name));
            CKegFile archive;
            ASSERT_TRUE(buildArchive(archive, "nav.kgx", "NAV", files));
            // With the loose files gone, only the archive can satisfy a read. The mount then names
            // the archive in another letter case than the one it was built with.
            std::filesystem::remove_all(folder.path() / "database");
            ASSERT_TRUE(keg.mount("nav.KGX", true));
        }
    }
    // Releases the archive while the scratch folder still exists; the folder member is destroyed
    // after this.
    void TearDown() override { keg.release(); }
};

TEST_P(DatabaseTest, NameOpensTheSameFilesWithOrWithoutExtension)
{
    for (const char* name : {"navaid", "navaid.dbd", "NAVAID.DBD"}) {
        CDatabase db;
        // The last argument is true only in the archive run; other tests leave it out and must
        // find the files in either place.
        db.Open(name, "rb", GetParam() == Source::kArchive);
        ASSERT_TRUE(db.isOpen()) << name;
        EXPECT_EQ(db.tableID(), STag('navd'));
        EXPECT_EQ(db.header().count, 5);
        EXPECT_EQ(db.getTemplate().count, 7);
        EXPECT_FALSE(db.hasIndex());  // NAVAID.DBI does not exist
    }
}

TEST_P(DatabaseTest, FindReturnsMatchesInIndexOrder)
{
    CDatabase db;
    db.OpenWithIndex("navaid", "navvorid");
    ASSERT_TRUE(db.hasIndex());
    struct Case {
        std::string key;
        // A length of 0 compares the whole key and a maximum of 0 sets no limit. So V with length
        // 1 finds both VOR1 entries, while V with length 0 finds none.
        int32_t length, maxCount;
        bool firstMatch;
        std::vector<int32_t> offsets;
    } cases[] = {
        {"VOR1", 0, 0, false, {56 + 3 * 129, 56 + 2 * 129}},
        {"VOR1", 0, 0, true, {56 + 3 * 129}},
        {"V", 1, 0, false, {56 + 3 * 129, 56 + 2 * 129}},
        {"V", 0, 0, false, {}},  // the whole key must match
        {"", 0, 3, false, {}},
        {"ALPHA", 6, 0, false, {56}},
        {"ZULU", 99, 0, false, {56 + 4 * 129}},  // never past the key length
        {"NONE", 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        db.setFirstMatch(c.firstMatch);
        std::string key = c.key;
        // Find receives a bare pointer, so the key is padded to the index's full 6 bytes before a
        // whole-key comparison reads it.
        key.resize(6, '\0');
        CRecordList list = db.Find(key.data(), c.length, c.maxCount);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < list.GetCount(); ++i) got.push_back(list.GetAt(i));
        EXPECT_EQ(got, c.offsets) << c.key << " " << c.length;
        // Holds for the empty results too: a search without matches still names its table.
        EXPECT_EQ(list.GetTableID(), STag('navd'));
    }
}

TEST_P(DatabaseTest, MaximumCountStopsTheList)
{
    CDatabase db;
    db.OpenWithIndex("navaid", "NAVTYPE.DBI");
    // The index has five entries under this key, and its keys are 2 bytes long, which the literal
    // fills together with its closing NUL. A maximum of 3 cuts the list short, and 0 returns all
    // five.
    EXPECT_EQ(db.Find("A", 0, 3).GetCount(), 3);
    EXPECT_EQ(db.Find("A", 0, 0).GetCount(), 5);
}

TEST_P(DatabaseTest, ReadsByOffsetAndWalksInOrder)
{
    CDatabase db;
    db.Open("navaid");
    std::vector<uint8_t> record(129);
    // Records are numbered from 1 and offsets count from the start of the file, so 56 + 2 * 129 =
    // 314 is record 3.
    ASSERT_EQ(db.ReadRecordAt(56 + 2 * 129, record.data(), 129), 1);
    EXPECT_EQ(db.currentRecord(), 3);
    EXPECT_STREQ(reinterpret_cast<char*>(&record[10]), "FIRST");
    // Offsets that name no record are refused.
    for (int32_t offset : {0, 55, 57, 56 + 5 * 129, -1}) EXPECT_EQ(db.ReadRecordAt(offset, record.data(), 129), 0);

    // walked starts at 1 because First already stands on a record. At the end Next returns false
    // and stays on record 5 instead of moving past it.
    db.First();
    EXPECT_EQ(db.currentRecord(), 1);
    int walked = 1;
    while (db.Next()) ++walked;
    EXPECT_EQ(walked, 5);
    EXPECT_FALSE(db.Next());
    EXPECT_EQ(db.currentRecord(), 5);

    // The whole identifier must match: BRAV is only a prefix of a stored one and finds nothing.
    EXPECT_EQ(db.FindMasterKey("BRAVO", record.data(), 129), 1);
    EXPECT_EQ(db.currentRecord(), 2);
    EXPECT_EQ(db.FindMasterKey("BRAV", record.data(), 129), 0);
    EXPECT_EQ(db.FindMasterKey("CHARLIE", record.data(), 129), 0);

    // A missing index gives empty lists and leaves the data file alone.
    const int32_t before = db.currentRecord();
    // The table was opened by its own name and has no NAVAID.DBI, so there is no index to search.
    EXPECT_EQ(db.Find("VOR1", 0).GetCount(), 0);
    EXPECT_EQ(db.currentRecord(), before);
}

TEST_P(DatabaseTest, RecordArraysReadListedRecords)
{
    CDatabase db;
    db.OpenWithIndex("navaid", "navvorid");
    CNavaidRecordArray navaids(db, db.Find("VOR1", 0));
    ASSERT_EQ(navaids.GetCount(), 2);
    SNavaidRecord record;
    // The index lists SECOND before FIRST, so finding FIRST at position 1 shows that the array
    // keeps the list's order and not the file's.
    ASSERT_TRUE(navaids.GetAt(1, record));
    EXPECT_STREQ(reinterpret_cast<char*>(&record.bytes[10]), "FIRST");
    EXPECT_FALSE(navaids.GetAt(2, record));
    navaids.Reset();
    EXPECT_EQ(navaids.GetCount(), 0);
    // Airport records are longer than these: none is copied.
    CAirportRecordArray airports(db, db.Find("VOR1", 0));
    EXPECT_EQ(airports.GetCount(), 0);
}

// Each TEST_P above runs once per value, so a change to the setup has to suit both sources.
INSTANTIATE_TEST_SUITE_P(FolderAndArchive, DatabaseTest, ::testing::Values(Source::kFolder, Source::kArchive));

// --- writing and damaged files ------------------------------------------------------

class DatabaseFileTest : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    STable nav = navaidTable();

    // Records go into the file in the order of these calls, so tests that search by master key add
    // them in identifier order. The returned reference is good until the next call.
    std::vector<uint8_t>& add(const char* id, const char* name)
    {
        auto& r = nav.add();
        nav.setText(r, "naid", id);
        nav.setText(r, "nnam", name);
        return r;
    }
};

TEST_F(DatabaseFileTest, InsertKeepsMasterOrderAndDuplicatesOnlyWhenAllowed)
{
    add("BRAVO", "B");
    add("DELTA", "D");
    nav.write(folder);
    CDatabase db;
    // Inserting and updating write to the file, so the table is opened for reading and writing.
    db.Open("navaid", "r+b");
    ASSERT_TRUE(db.isOpen());
    std::vector<uint8_t> record(129, 0);
    nav.setText(record, "naid", "CHARL");
    // CHARL sorts between BRAVO and DELTA and becomes record 2. Its name field is still all NULs,
    // which is why the final order lists it with nothing after the slash.
    db.InsertRecord(record.data(), 129, false);
    EXPECT_EQ(db.currentRecord(), 2);
    nav.setText(record, "naid", "BRAVO");
    nav.setText(record, "nnam", "NEW");
    // Duplicates are not allowed here, so the second BRAVO is refused and the count stays at 3.
    // The same record goes in further down, once the flag is true.
    db.InsertRecord(record.data(), 129, false);
    EXPECT_EQ(db.header().count, 3);
    db.InsertRecord(record.data(), 128, true);  // wrong length
    EXPECT_EQ(db.header().count, 3);
    db.InsertRecord(record.data(), 129, true);
    EXPECT_EQ(db.header().count, 4);
    EXPECT_EQ(db.currentRecord(), 1);  // before the equal one
    // Closed before the file is opened again, so that the second object checks what was written
    // and not what the first one holds in memory.
    db.Close();

    CDatabase reread;
    reread.Open("navaid");
    ASSERT_EQ(reread.header().count, 4);
    std::vector<std::string> order;
    // The loop has no step of its own: Next advances it and ends it. The test on currentRecord
    // keeps an empty table out of the body.
    for (reread.First(); reread.currentRecord() > 0;) {
        // The identifier is read up to a NUL. That works because those used here have five letters
        // in a 6-byte field; six would run on into the name.
        order.push_back(std::string(reinterpret_cast<const char*>(reread.recordBuffer() + 4)) + "/" +
                        reinterpret_cast<const char*>(reread.recordBuffer() + 10));
        if (!reread.Next()) break;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"BRAVO/NEW", "BRAVO/B", "CHARL/", "DELTA/D"}));
    // The fixture wrote a change time of 0, so any other value was put there by the insertions.
    EXPECT_NE(reread.header().changeTime, 0);

    // Updating needs a current record and the exact length.
    CDatabase update;
    update.Open("navaid", "r+b");
    nav.setText(record, "nnam", "CHANGED");
    // With no current record this call has nothing to update. After First, the same bytes replace
    // record 1, whose identifier is BRAVO as well, so the master order still holds.
    update.UpdateCurrentRecord(record.data(), 129);  // no current record yet
    update.First();
    update.UpdateCurrentRecord(record.data(), 129);
    EXPECT_STREQ(reinterpret_cast<const char*>(update.recordBuffer() + 10), "CHANGED");
}

TEST_F(DatabaseFileTest, LargeTablesReadTheSameRecordsInAnyOrder)
{
    // Enough records (and index entries) to fill several blocks of reading,
    // each record and entry naming its own number.
    constexpr int kCount = 700;
    std::vector<std::pair<std::string, int32_t>> entries;
    // Zero-padded numbers make text order equal to number order, which keeps both the records and
    // the index entries sorted. The name holds the plain number, so a misplaced read shows up as a
    // wrong name.
    for (int i = 0; i < kCount; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "N%04d", i);
        add(id, std::to_string(i).c_str());
        entries.emplace_back(id, 56 + i * 129);
    }
    nav.write(folder);
    folder.write("database/NAVAID.DBI", indexBytes("naid", 'C', 6, entries));

    CDatabase db;
    db.Open("navaid");
    ASSERT_TRUE(db.hasIndex());
    auto name = [&] { return std::string(reinterpret_cast<const char*>(db.recordBuffer() + 10)); };
    int walked = 0;
    // Checks two things at each step: the record number goes up by one, and the buffer holds that
    // record's own name. The break leaves before the increment, so walked ends at 699 and one is
    // added for the count.
    for (db.First(); db.currentRecord() == walked + 1; ++walked) {
        ASSERT_EQ(name(), std::to_string(walked));
        if (!db.Next()) break;
    }
    EXPECT_EQ(walked + 1, kCount);
    std::vector<uint8_t> record(129);
    // Jumps backwards from the last record in steps of 37, so the reads do not follow the file's
    // order.
    for (int i = kCount - 1; i >= 0; i -= 37) {
        ASSERT_EQ(db.ReadRecordAt(56 + i * 129, record.data(), 129), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[10])), std::to_string(i));
    }
    // Takes both ends of the table and three neighbours in between. Record i sits at 56 + i * 129
    // and is number i + 1, so an index search and a master-key search can be checked against the
    // same i.
    for (int i : {0, 126, 127, 128, 699}) {
        char id[8];
        std::snprintf(id, sizeof id, "N%04d", i);
        CRecordList found = db.FindText(id);
        ASSERT_EQ(found.GetCount(), 1) << id;
        EXPECT_EQ(found.GetAt(0), 56 + i * 129);
        EXPECT_EQ(db.FindMasterKey(id, record.data(), 129), 1);
        EXPECT_EQ(db.currentRecord(), i + 1);
    }
    // One past the last identifier, N0699, so a search that runs off the end would show here.
    EXPECT_EQ(db.FindText("N0700").GetCount(), 0);
}

TEST_F(DatabaseFileTest, DamagedHeadersDoNotOpen)
{
    add("ALPHA", "A");
    nav.write(folder);
    // One record makes 56 + 129 = 185 bytes. The cases cut this string or overwrite the count at
    // bytes 16 to 19 or the record size at 20 to 23.
    std::string bytes = nav.dataBytes();
    struct Case {
        const char* what;
        std::string data;
        bool opens;
    } cases[] = {
        {"whole", bytes, true},
        {"short header", bytes.substr(0, 40), false},
        {"truncated record", bytes.substr(0, bytes.size() - 1), false},
        {"record size 0", [&] { std::string b = bytes; b[20] = b[21] = 0; return b; }(), false},
        {"count past the end", [&] { std::string b = bytes; b[16] = 2; return b; }(), false},
        {"negative count", [&] { std::string b = bytes; b[19] = '\x80'; return b; }(), false},
        // An empty table whose records would be 741 MB each.
        {"record size beyond any table", [&] { std::string b = bytes.substr(0, 56); b.replace(16, 8, std::string("\0\0\0\0,38,", 8)); return b; }(), false},
    };
    for (const Case& c : cases) {
        // Replaces the data file only; the template written above stays valid, so the data decides
        // whether the table opens.
        folder.write("database/NAVAID.DBD", c.data);
        CDatabase db;
        db.Open("navaid");
        EXPECT_EQ(db.isOpen(), c.opens) << c.what;
    }

    // The last case left a damaged data file behind. It has to be whole again before the index
    // cases, which expect the table itself to open.
    folder.write("database/NAVAID.DBD", bytes);
    // 68 header bytes and one entry of 6 + 4 give 78 bytes. Two cases change the key length and
    // the entry size together, so that the rule linking them still holds and only the key length
    // itself, 0 or 1 << 30, is out of range.
    const std::string good = indexBytes("naid", 'C', 6, {{"ALPHA", 56}});
    struct IndexCase {
        const char* what;
        std::string data;
        bool opens;
    } indexCases[] = {
        {"good", good, true},
        {"entry size not key length + 4", [&] { std::string b = good; b[20] = 9; return b; }(), false},
        {"key length 0", [&] { std::string b = good; b[64] = 0; b[20] = 4; return b; }(), false},
        {"entries past the end", good.substr(0, good.size() - 1), false},
        {"not indx", "xndx" + good.substr(4), false},
        {"short", good.substr(0, 30), false},
        {"empty index of huge keys", [&] { std::string b = good.substr(0, 68); b[16] = 0; storeLE32(reinterpret_cast<uint8_t*>(&b[64]), 1 << 30); storeLE32(reinterpret_cast<uint8_t*>(&b[20]), (1 << 30) + 4); return b; }(), false},
    };
    for (const IndexCase& c : indexCases) {
        folder.write("database/NAVAID.DBI", c.data);
        CDatabase db;
        db.Open("navaid");
        // A damaged index must not keep the table from opening; it only leaves it without an
        // index, and Find then returns an empty list.
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(db.hasIndex(), c.opens) << c.what;
        EXPECT_EQ(db.Find("ALPHA", 0).GetCount(), c.opens ? 1 : 0) << c.what;
    }
}

// Inputs the fuzzer found, in its layout: a mode byte 1, the lengths of the
// data and template bytes (16 bits each), then the data, template and index.
TEST_F(DatabaseFileTest, FuzzFindingsOpenWithinBounds)
{
    for (const auto& entry : std::filesystem::directory_iterator(ZAV_TEST_DATA_DIR "/scenery")) {
        if (entry.path().extension() != ".fuzz") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GE(input.size(), 5u);
        std::string rest = input.substr(5);
        // The lengths are stored low byte first. The casts stop bytes of 0x80 and above from
        // turning negative where char is signed.
        size_t dataLength = static_cast<uint8_t>(input[1]) | (static_cast<uint8_t>(input[2]) << 8);
        size_t templateLength = static_cast<uint8_t>(input[3]) | (static_cast<uint8_t>(input[4]) << 8);
        // Lengths are cut to the bytes at hand, so substr stays in range. With 10 bytes left and
        // lengths of 8 and 5, the data gets 8, the template 2 and the index none.
        dataLength = std::min(dataLength, rest.size());
        templateLength = std::min(templateLength, rest.size() - dataLength);
        folder.write("database/FUZZ.DBD", rest.substr(0, dataLength));
        folder.write("database/FUZZ.DBT", rest.substr(dataLength, templateLength));
        folder.write("database/FUZZ.DBI", rest.substr(dataLength + templateLength));
        CDatabase db;
        db.Open("fuzz");
        // Refusing the input is a good outcome too; the size limits matter only for a table that
        // did open.
        if (!db.isOpen()) continue;
        EXPECT_LE(db.header().recordSize, kMaxDatabaseRecordSize) << entry.path();
        EXPECT_LE(db.indexHeader().keyLength, kMaxDatabaseRecordSize) << entry.path();
    }
}

TEST_F(DatabaseFileTest, EachOpenSeesTheFilesAsTheyAreNow)
{
    add("ALPHA", "First");
    nav.write(folder);
    std::vector<uint8_t> record(129);
    // Gives the name stored under an identifier, or "(none)" when the search fails, so one
    // comparison covers both outcomes.
    auto nameOf = [&](CDatabase& db, const char* id) {
        return db.FindMasterKey(id, record.data(), 129) ? std::string(reinterpret_cast<const char*>(&record[10]))
                                                        : std::string("(none)");
    };
    {
        CDatabase db;
        db.Open("navaid");
        EXPECT_EQ(nameOf(db, "ALPHA"), "First");
        EXPECT_EQ(nameOf(db, "BRAVO"), "(none)");
        EXPECT_STREQ(db.getTemplate().fields[1].label, "Navaid Name");
    }

    // Rewrites the data and template under the same names with another record count, name and
    // label. Anything kept from the first open would then show as an old value.
    nav.records.clear();
    add("ALPHA", "Second");
    add("BRAVO", "Third");
    nav.fields[1].label = "Station Name";
    nav.write(folder);
    {
        CDatabase db;
        db.Open("navaid");
        EXPECT_EQ(nameOf(db, "ALPHA"), "Second");
        EXPECT_EQ(nameOf(db, "BRAVO"), "Third");
        EXPECT_STREQ(db.getTemplate().fields[1].label, "Station Name");
    }

    // One template, two tables: each checks it against its own records, so
    // the shorter one, which the last field passes, has no fields.
    STable shorter = nav;
    shorter.name = "SHORT";
    // The last field ends at 93 + 36 = 129, beyond a record of 100 bytes. Only a data file is
    // written for this table, as it borrows the other one's template.
    shorter.recordSize = 100;
    shorter.records.assign(1, std::vector<uint8_t>(100, 0));
    folder.write("database/SHORT.DBD", shorter.dataBytes());
    CDatabase first, second;
    first.Open("navaid");
    second.OpenWithTemplate("SHORT", "navaid.dbt", false, STag('navd'));
    ASSERT_TRUE(second.isOpen());
    EXPECT_EQ(second.getTemplate().count, 0);
    EXPECT_EQ(first.getTemplate().count, 7);
    // The refusal for the shorter table must not stick: the same object, opened on the longer
    // records, gets all seven fields back.
    second.Open("navaid");
    EXPECT_EQ(second.getTemplate().count, 7);
}

TEST_F(DatabaseFileTest, DamagedTemplateLeavesTheTableWithoutFields)
{
    add("ALPHA", "A");
    nav.write(folder);
    folder.write("database/NAVAID.DBT", "1\nnaid,4,200,C,Identifier\n");  // past the 129-byte record
    CDatabase db;
    db.Open("navaid");
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.getTemplate().count, 0);
    std::vector<uint8_t> record(129);
    // ALPHA is in the file, but without fields there is no key to compare, so the search returns 0
    // rather than failing.
    EXPECT_EQ(db.FindMasterKey("ALPHA", record.data(), 129), 0);
}

TEST_F(DatabaseFileTest, SecondOpenClosesTheFirst)
{
    add("ALPHA", "A");
    nav.write(folder);
    STable ils = database_test::ilsTable();
    ils.add();
    ils.write(folder);
    CDatabase db;
    db.Open("navaid", "r+b");
    ASSERT_TRUE(db.isOpen());
    FILE* first = db.dataFile();
    (void)first;
    // Opened again without a Close in between. The record size of 130 shows that the header now
    // comes from the second table.
    db.Open("ils");
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.header().recordSize, 130);
    db.Close();
    EXPECT_FALSE(db.isOpen());
    // A second Close on a table that is already closed must do no harm.
    db.Close();
}

TEST_F(DatabaseFileTest, OpenWithTemplateCreatesAMissingTable)
{
    folder.write("database/ATSROUTE.DBT", "2\nrkey,4,8,C,Route\nrseq,12,4,I,Sequence\n");
    CDatabase db;
    // No data file exists, and the fourth-from-first rule does not apply: the true argument allows
    // it to be made, with the given tag as its table ID.
    db.OpenWithTemplate("ATSROUTE", "atsroute.dbt", true, STag('atsr'), "r+b");
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.tableID(), STag('atsr'));
    // The size comes from the template, whose last field starts at 12 and takes 4 bytes.
    EXPECT_EQ(db.header().recordSize, 16);
    EXPECT_EQ(db.header().count, 0);
    // The table is still open here, so the 56-byte header must have reached the file during the
    // open and not only on Close.
    EXPECT_EQ(folder.read("database/ATSROUTE.DBD").size(), 56u);
}

}  // namespace
