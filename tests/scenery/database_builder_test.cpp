// The database builder: index files of every kind and the index sets, the
// re-sort, export and import with crafted export files, and the menu run on
// scripted keys.
#include "scenery/database/database_editor.h"

#include "database_console_script.h"
#include "database_fixture.h"
#include "foundation/archives/keg_file.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/database/record_list.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace database_test;

namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

// Where record `index` of `size` bytes starts in a database file.
int32_t offset(int32_t index, int32_t size) { return 56 + index * size; }

// Gives each test its own folder as the current directory, since the editor is called with
// relative paths such as DATABASE\AIRPORT.DBD. The order of the members matters: current is built
// from folder.path(), and reverse destruction ends it before the folder goes.
class DatabaseBuilderTest : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    test_support::CurrentFolder current{folder.path()};
    CConsoleScript script;
    CDatabaseEditor editor;

    Entries entries(const char* name) { return indexEntries(folder.read(std::string("database/") + name)); }
    // An index file starts with 68 bytes: 56 of general header, then the description of the key
    // field. An index without entries is exactly this long.
    std::string header(const char* name) { return folder.read(std::string("database/") + name).substr(0, 68); }
};

STable airports()
{
    // The rows are chosen for the gaps in them. Blank states, codes and names show which indexes
    // leave a record out, and the position of a row here is the record index that the tests pass
    // to offset().
    STable t = airportTable();
    const struct {
        const char *key, *country, *state, *faa, *icao, *name;
        double lat, lon;
    } rows[] = {
        {"A001", "US", "WA", "SEA", "KSEA", "SEATTLE", 170000, 1180000},
        {"A002", "US", "OR", "PDX", "K1", "PORTLAND", 164000, 1180000},  // ICAO of 2: under its FAA
        {"A003", "CA", "BC", "", "CYVR", "VANCOUVER", 177000, 1170000},
        {"A004", "US", "WA", "1", "K2", "NOWHERE", 0, 0},  // neither longer than 2
        {"A005", "US", "", "", "", "", -5062.5, 5062.5},
    };
    for (const auto& r : rows) {
        auto& rec = t.add();
        t.setText(rec, "akey", r.key);
        t.setText(rec, "actr", r.country);
        t.setText(rec, "asta", r.state);
        t.setText(rec, "afaa", r.faa);
        t.setText(rec, "aica", r.icao);
        t.setText(rec, "anam", r.name);
        t.setDouble(rec, "alat", r.lat);
        t.setDouble(rec, "alon", r.lon);
    }
    return t;
}

std::string tileKey(double lat, double lon)
{
    // Uses the same key function as the program, so expectations built from it check which records
    // land under which tile, not how a key is spelled. Two literal keys in the airport test cover
    // the spelling.
    char key[kGlobeTileKeyLength];
    makeGlobeTileKey(lat, lon, key);
    return key;
}

TEST_F(DatabaseBuilderTest, AirportIndexSetListsItsEntries)
{
    const STable t = airports();
    t.write(folder);
    // A stale index file is deleted first, whatever its spelling.
    folder.write("database/airport.dbi", indexBytes("akey", 'C', 6, {{"OLD", 56}}));
    editor.BuildAirportIndexes();
    // Size of an airport record in bytes; A002, the second record, therefore starts at 56 + 330 =
    // 386.
    const int32_t s = 330;

    EXPECT_EQ(entries("AIRPORT.DBI"), (Entries{{"A001", offset(0, s)}, {"A002", offset(1, s)}, {"A003", offset(2, s)},
                                               {"A004", offset(3, s)}, {"A005", offset(4, s)}}));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "database/airport.dbi"));
    // The key joins country and state, so CA and BC give CABC. A005 has no state and stays in as
    // plain US, which sorts ahead of USOR.
    EXPECT_EQ(entries("APRTSTAT.DBI"), (Entries{{"CABC", offset(2, s)}, {"US", offset(4, s)}, {"USOR", offset(1, s)},
                                                {"USWA", offset(0, s)}, {"USWA", offset(3, s)}}));
    const std::string seattle = tileKey(170000, 1180000), portland = tileKey(164000, 1180000);
    const std::string vancouver = tileKey(177000, 1170000);
    Entries glob{{seattle, offset(0, s)}, {portland, offset(1, s)}, {vancouver, offset(2, s)}, {"000128", offset(3, s)},
                 {"001126", offset(4, s)}};
    std::stable_sort(glob.begin(), glob.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Entries got = entries("APRTGLOB.DBI");
    // Equal keys may come in any order: compare as sorted lists.
    std::sort(got.begin(), got.end());
    std::sort(glob.begin(), glob.end());
    EXPECT_EQ(got, glob);
    // Records without an FAA code, A003 and A005, are left out. The one-character code of A004 is
    // kept: the length rule belongs to the ICAO index alone.
    EXPECT_EQ(entries("APRTFAA.DBI"), (Entries{{"1", offset(3, s)}, {"PDX", offset(1, s)}, {"SEA", offset(0, s)}}));
    // A002 appears as PDX because its ICAO code K1 is too short and the FAA code takes its place.
    // A004 has no code longer than 2 and A005 has none, so three of the five records remain.
    EXPECT_EQ(entries("APRTICAO.DBI"),
              (Entries{{"CYVR", offset(2, s)}, {"KSEA", offset(0, s)}, {"PDX", offset(1, s)}}));
    // Four records share the key US, so their order among themselves is left open and just the
    // total and the first entry are checked.
    Entries countries = entries("APRTCTRY.DBI");
    ASSERT_EQ(countries.size(), 5u);
    EXPECT_EQ(countries[0], (std::pair<std::string, int32_t>{"CA", offset(2, s)}));
    EXPECT_EQ(entries("APRTNAME.DBI"), (Entries{{"NOWHERE", offset(3, s)}, {"PORTLAND", offset(1, s)},
                                                {"SEATTLE", offset(0, s)}, {"VANCOUVER", offset(2, s)}}));

    // Headers: key field, type, key length and entry size.
    struct Case {
        const char* file;
        const char* field;
        char type;
        int32_t keyLength;
    } cases[] = {{"AIRPORT.DBI", "akey", 'C', 6},  {"APRTSTAT.DBI", "actr", 'C', 6},
                 {"APRTGLOB.DBI", "ltln", 'C', 7}, {"APRTICAO.DBI", "aica", 'C', 5},
                 {"APRTNAME.DBI", "anam", 'C', 40}};
    // The key field's tag is at byte 56, its type at 61 and its length at 64. Byte 20 holds the
    // entry size, which is the key plus a 4-byte record offset: 6 + 4 = 10 for AIRPORT.DBI. A
    // joined index names the first of its fields, as APRTSTAT.DBI does with actr.
    for (const Case& c : cases) {
        const std::string h = header(c.file);
        const auto* b = reinterpret_cast<const uint8_t*>(h.data());
        EXPECT_EQ(h.substr(0, 4), "indx");
        EXPECT_EQ(loadLE32(b + 8), 1u);
        EXPECT_NE(loadLE32(b + 12), 0u);
        EXPECT_EQ(h.substr(56, 4), c.field) << c.file;
        EXPECT_EQ(h[61], c.type) << c.file;
        EXPECT_EQ(static_cast<int32_t>(loadLE32(b + 64)), c.keyLength) << c.file;
        EXPECT_EQ(static_cast<int32_t>(loadLE32(b + 20)), c.keyLength + 4) << c.file;
    }

    // The readers find them through the same keys.
    CDatabase db;
    db.OpenWithIndex("airport", "aprtglob");
    // Reads the new index back through the database class. Seattle is the one airport in its tile,
    // so a count of 1 shows that the key and the offset both survive the round trip.
    EXPECT_EQ(db.Find(seattle.c_str(), 0).GetCount(), 1);
}

TEST_F(DatabaseBuilderTest, NavaidAndILSSetsFilterByType)
{
    STable nav = navaidTable();
    const struct {
        const char *id, *name;
        int32_t type;
    } rows[] = {{"SEA", "SEATTLE", 0x01}, {"BF", "BOEING", 0x08}, {"BOTH", "BOTH", 0x09}, {"DME", "DME", 0x04}};
    for (const auto& r : rows) {
        auto& rec = nav.add();
        nav.setText(rec, "naid", r.id);
        nav.setText(rec, "nnam", r.name);
        nav.setInt(rec, "ntyp", r.type);
        nav.setDouble(rec, "nlat", 170000);
        nav.setDouble(rec, "nlon", 1180000);
    }
    nav.write(folder);
    editor.BuildNavaidIndexes();
    const int32_t s = 129;
    EXPECT_EQ(entries("NAVVORID.DBI"), (Entries{{"BOTH", offset(2, s)}, {"SEA", offset(0, s)}}));
    EXPECT_EQ(entries("NAVNDBID.DBI"), (Entries{{"BF", offset(1, s)}, {"BOTH", offset(2, s)}}));
    EXPECT_EQ(entries("NAVVORNM.DBI"), (Entries{{"BOTH", offset(2, s)}, {"SEATTLE", offset(0, s)}}));
    EXPECT_EQ(entries("NAVNDBNM.DBI"), (Entries{{"BOEING", offset(1, s)}, {"BOTH", offset(2, s)}}));
    EXPECT_EQ(entries("NAVAID.DBI").size(), 4u);

    STable ils = database_test::ilsTable();
    // 64 is 0x40, and 0x50 is the same bit plus 0x10. ILSLOCAL.DBI takes the first and leaves out
    // the second, so having bit 0x40 set is not enough to get in.
    for (int32_t type : {64, 0x50}) {
        auto& rec = ils.add();
        ils.setText(rec, "iapt", type == 64 ? "A001" : "A002");
        ils.setText(rec, "irwy", "16L");
        ils.setInt(rec, "ityp", type);
        ils.setDouble(rec, "ilat", 170000);
        ils.setDouble(rec, "ilon", 1180000);
    }
    ils.write(folder);
    editor.BuildILSIndexes();
    const std::string tile = tileKey(170000, 1180000);
    // The key is airport followed by runway, A001 and 16L giving A00116L. ILS records are 130
    // bytes, so the second starts at 186.
    EXPECT_EQ(entries("ILS.DBI"), (Entries{{"A00116L", offset(0, 130)}, {"A00216L", offset(1, 130)}}));
    EXPECT_EQ(entries("ILSGLOB.DBI").size(), 2u);
    EXPECT_EQ(entries("ILSLOCAL.DBI"), (Entries{{tile, offset(0, 130)}}));
}

TEST_F(DatabaseBuilderTest, BuildingTwiceExtendsAndAnEmptyTableGivesNoEntries)
{
    STable t = airports();
    t.write(folder);
    editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\TWICE.DBI", STag('asta'), true);
    // The second call finds the file in place and merges into it instead of starting over. Four of
    // the five airports have a state, so two rounds give 8 entries, sorted as a whole: both BC
    // entries come first.
    editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\TWICE.DBI", STag('asta'), true);
    const Entries twice = entries("TWICE.DBI");
    ASSERT_EQ(twice.size(), 8u);
    for (size_t i = 1; i < twice.size(); ++i) EXPECT_LE(twice[i - 1].first, twice[i].first);
    EXPECT_EQ(twice[0].first, "BC");
    EXPECT_EQ(twice[1].first, "BC");
    // Keys of another length cannot join an index.
    EXPECT_THROW(editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\TWICE.DBI", STag('anam'), true),
                 VRK_WinException);
    EXPECT_EQ(entries("TWICE.DBI").size(), 8u);

    STable empty = airportTable();
    // Replaces the table of five airports with one that has no records, so the index below
    // consists of its 68-byte header.
    empty.write(folder);
    editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\EMPTY.DBI", STag('akey'), true);
    EXPECT_EQ(folder.read("database/EMPTY.DBI").size(), 68u);
}

TEST_F(DatabaseBuilderTest, RaisesForMissingTemplateFieldOrTextlessJoin)
{
    STable t = airports();
    t.write(folder);
    struct Case {
        std::function<void()> build;
        const char* message;
    } cases[] = {
        {[&] { editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\X.DBI", STag('none'), true); },
         "Index field not found!"},
        {[&] { editor.BuildJoinedIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\X.DBI", STag('akey'), STag('alat'), true); },
         "Fields comprising joined index key MUST be CHAR!"},
        {[&] {
             // Deleting the template spoils the table for whatever runs after it, so this case has
             // to stay last.
             std::filesystem::remove(folder.path() / "database/AIRPORT.DBT");
             editor.BuildIndex("DATABASE\\AIRPORT.DBD", "DATABASE\\X.DBI", STag('akey'), true);
         },
         "No template file (DATABASE\\AIRPORT.DBT) found."},
    };
    for (const Case& c : cases) {
        try {
            c.build();
            ADD_FAILURE() << c.message;
        } catch (const VRK_WinException& e) {
            EXPECT_STREQ(e.getMessage(), c.message);
        }
    }
    // A data file that does not open builds nothing.
    editor.BuildIndex("DATABASE\\NONE.DBD", "DATABASE\\X.DBI", STag('akey'), true);
    // X.DBI is the target of the three throwing calls as well, so this also shows that none of
    // them left a partly built file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "database/X.DBI"));
}

TEST_F(DatabaseBuilderTest, SortPutsRecordsInMasterOrderAndKeepsTrailingBytes)
{
    STable t = navaidTable();
    for (const char* id : {"ZULU", "ALPHA", "MIKE", "BRAVO"}) t.setText(t.add(), "naid", id);
    t.write(folder);
    // Four bytes that belong to no record follow the last one. The sort must move the records and
    // keep these at the end, so the size stays 56 + 4 * 129 + 4 = 576.
    folder.write("database/NAVAID.DBD", t.dataBytes() + "tail");
    editor.SortByMasterKey("DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT");
    const std::string bytes = folder.read("database/NAVAID.DBD");
    ASSERT_EQ(bytes.size(), 56u + 4 * 129 + 4);
    std::vector<std::string> ids;
    // The identifier starts 4 bytes into a record and ends at its NUL, so building the string from
    // a pointer stops at the right place.
    for (int i = 0; i < 4; ++i) ids.emplace_back(bytes.c_str() + 56 + i * 129 + 4);
    EXPECT_EQ(ids, (std::vector<std::string>{"ALPHA", "BRAVO", "MIKE", "ZULU"}));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "tail");
    EXPECT_TRUE(script.saw("Sorting database by master records (100%)..."));
}

// --- export and import ------------------------------------------------------------

std::string exportFile(const std::string& name, int32_t recordSize, const std::vector<std::vector<uint8_t>>& records,
                       int32_t count = INT32_MIN)
{
    // Lays out an export file: 32 bytes of table name padded with NULs, the record size at 32, the
    // record count at 36 and the records from 40 on. Leaving count at INT32_MIN writes the real
    // number; another value lets a test state a count that does not match the records.
    std::string bytes = name;
    bytes.resize(32, '\0');
    put32(bytes, static_cast<uint32_t>(recordSize));
    put32(bytes, static_cast<uint32_t>(count == INT32_MIN ? static_cast<int32_t>(records.size()) : count));
    for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    return bytes;
}

TEST_F(DatabaseBuilderTest, ExportThenImportReplacesAndAddsRecords)
{
    STable t = navaidTable();
    for (const char* id : {"ALPHA", "BRAVO", "CHARL"}) {
        auto& r = t.add();
        t.setText(r, "naid", id);
        t.setText(r, "nnam", "OLD");
    }
    t.write(folder);

    // Another installation flags BRAVO (changed) and DELTA (new) and exports them.
    test_support::TempFolder other;
    STable theirs = navaidTable();
    for (const char* id : {"BRAVO", "DELTA", "ECHO"}) {
        auto& r = theirs.add();
        theirs.setText(r, "naid", id);
        theirs.setText(r, "nnam", "NEW");
        // Byte 2 of a record is its export flag. ECHO stays unflagged and must not turn up in the
        // export file or, later, in the importing table.
        if (std::string(id) != "ECHO") r[2] = 1;
    }
    theirs.write(other);
    {
        // Makes the other folder current for this block, so the same relative paths reach the
        // other table. The import further down relies on the first folder being current again once
        // the block ends.
        test_support::CurrentFolder there(other.path());
        // Answers the file name prompt without an extension; the file read back below is out.DEX.
        script.steps = {std::string("out\r")};
        editor.ExportRecords("DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT");
        script.steps.clear();
        editor.ResetExportFlags("DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT");
        const std::string reset = other.read("database/NAVAID.DBD");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(reset[56 + i * 129 + 2], 0) << i;  // the last one too
    }
    const std::string dex = other.read("out.DEX");
    // A 40-byte header and the two flagged records, BRAVO and DELTA, make 298 bytes.
    ASSERT_EQ(dex.size(), 40u + 2 * 129);
    EXPECT_STREQ(dex.c_str(), "NAVAID.DBD");
    EXPECT_EQ(loadLE32(reinterpret_cast<const uint8_t*>(dex.data()) + 36), 2u);
    folder.write("in.dex", dex);

    EXPECT_EQ(editor.ImportRecords("in.dex"), kImportNavaid);
    const std::string once = folder.read("database/NAVAID.DBD");
    // A second import of the same file must find both records by key and overwrite them. If it
    // appended instead, the table would grow and the comparison below would fail.
    EXPECT_EQ(editor.ImportRecords("in.dex"), kImportNavaid);
    const std::string twice = folder.read("database/NAVAID.DBD");
    EXPECT_EQ(once.substr(56), twice.substr(56));  // the change time may differ

    CDatabase db;
    db.Open("navaid");
    ASSERT_EQ(db.header().count, 4);
    std::vector<std::string> rows;
    for (db.First();; ) {
        // The identifier is 5 characters from byte 4, cut at the first NUL by c_str(), and the
        // name follows at byte 10. A replaced record reads BRAVO/NEW.
        rows.push_back(std::string(reinterpret_cast<const char*>(db.recordBuffer() + 4), 5).c_str() +
                       std::string("/") + reinterpret_cast<const char*>(db.recordBuffer() + 10));
        if (!db.Next()) break;
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"ALPHA/OLD", "BRAVO/NEW", "CHARL/OLD", "DELTA/NEW"}));
}

TEST_F(DatabaseBuilderTest, CraftedExportFilesChangeNothing)
{
    STable t = navaidTable();
    t.setText(t.add(), "naid", "ALPHA");
    t.write(folder);
    // A complete table outside the database folder. If an import followed a path out of that
    // folder, it would find a table it could change, and the comparison with the saved bytes would
    // show it.
    folder.write("elsewhere/X.DBD", t.dataBytes());
    folder.write("elsewhere/X.DBT", t.templateText());
    const std::string before = folder.read("database/NAVAID.DBD");
    const std::string outside = folder.read("elsewhere/X.DBD");
    std::vector<uint8_t> record(129, 0);
    std::memcpy(&record[4], "ZED", 3);
    std::string noNul = exportFile("NAVAID.DBD", 129, {record});
    // NAVAID.DBD takes 10 characters, so filling bytes 10 to 31 leaves the 32-byte name field
    // without an end. Reading it as a C string would run on into the record size.
    std::memset(noNul.data() + 10, 'A', 22);
    // Each file breaks one rule and is otherwise well formed, so a refusal can be traced to that
    // rule. The wrong size case, for example, agrees with itself, one record of 128 bytes, and
    // disagrees just with the table's 129.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"up and out", exportFile("..\\elsewhere\\X.DBD", 129, {record})},
        {"slash", exportFile("../elsewhere/X.DBD", 129, {record})},
        {"drive", exportFile("C:X.DBD", 129, {record})},
        {"dots", exportFile("..X.DBD", 129, {record})},
        {"not a table", exportFile("NAVAID.DBT", 129, {record})},
        {"no NUL", noNul},
        {"wrong size", exportFile("NAVAID.DBD", 128, {std::vector<uint8_t>(128, 0)})},
        {"count past the end", exportFile("NAVAID.DBD", 129, {record}, 2)},
        {"negative count", exportFile("NAVAID.DBD", 129, {record}, -5)},
        {"short header", std::string("NAVAID.DBD\0", 11)},
        {"missing table", exportFile("NONE.DBD", 129, {record})},
    };
    for (const Case& c : cases) {
        folder.write("crafted.dex", c.bytes);
        // 0 means that nothing was imported. Both tables are compared byte for byte after each
        // file, so a change made before the refusal would show as well.
        EXPECT_EQ(editor.ImportRecords("crafted.dex"), 0) << c.what;
        EXPECT_EQ(folder.read("database/NAVAID.DBD"), before) << c.what;
        EXPECT_EQ(folder.read("elsewhere/X.DBD"), outside) << c.what;
    }
    EXPECT_EQ(editor.ImportRecords("missing.dex"), 0);
}

// --- the menu ---------------------------------------------------------------------------

TEST_F(DatabaseBuilderTest, MenuDrawsItsRowsAndLeavesOnEsc)
{
    // A key without a menu row has to leave the menu running. Were it to end the run, the Esc
    // after it would stay unused in the script.
    script.steps = {std::string("?"), std::string("\x1b")};
    editor.RunMenu();
    EXPECT_TRUE(script.finished());
    const struct {
        int row;
        const char* text;
    } rows[] = {{0, "ZAV! Database Editor"},
                {5, "3. Create atsgraph.kgx (needed by router) from atsroute.dbd"},
                {14, "A. Create FAA/ICAO index"},
                {24, "I. Re-Sort database by master record keys"},
                {29, "M. Reset export flags from database"}};
    for (const auto& r : rows) {
        const SText* text = script.find(r.text);
        ASSERT_NE(text, nullptr) << r.text;
        EXPECT_EQ(text->x, 0);
        // Rows are counted in text lines from the top of the screen, so the check holds whatever
        // the line height is.
        EXPECT_EQ(text->y, r.row * databaseLineHeight()) << r.text;
    }
}

TEST_F(DatabaseBuilderTest, MenuCreatesATableAndBuildsAnIndexFromPrompts)
{
    // The first line gives the number of fields, and the others give tag, offset, length, type and
    // label. The last field starts at 10 and is 4 long, so a record is 14 bytes, the size expected
    // in the new table's header.
    folder.write("database/WIDGET.DBT", "2\nwkey,4,6,C,Key\nwval,10,4,I,Value\n");
    // Three visits to the menu: 1 creates the table from its name and tag, 4 asks for table, field
    // and index name, and L opens the import prompt. The first Esc cancels that prompt and the
    // second leaves the menu, so dropping either would leave the run out of step.
    script.steps = {std::string("1"),        std::string("WIDGET\r"), std::string("wdgt\r"), std::string(" "),
                    std::string("4"),        std::string("WIDGET\r"), std::string("wkey\r"), std::string("WKEY\r"),
                    std::string(" "),        std::string("L"),        std::string("\x1b"),   std::string("\x1b")};
    editor.RunMenu();
    EXPECT_TRUE(script.finished());
    const std::string data = folder.read("database/WIDGET.DBD");
    ASSERT_EQ(data.size(), 56u);
    EXPECT_EQ(data.substr(0, 4), "wdgt");
    EXPECT_EQ(loadLE32(reinterpret_cast<const uint8_t*>(data.data()) + 20), 14u);
    EXPECT_TRUE(script.saw("Database created."));
    EXPECT_TRUE(script.saw("Press any key."));
    EXPECT_TRUE(script.saw("Index Field ID : "));
    EXPECT_EQ(folder.read("database/WKEY.DBI").size(), 68u);
    const SText* finished = script.find("Create Index Finished.  Press any key.");
    ASSERT_NE(finished, nullptr);
    // The closing message is placed from the bottom, two text lines above the edge of a screen 480
    // high.
    EXPECT_EQ(finished->y, 480 - 2 * databaseLineHeight());
    EXPECT_TRUE(script.saw("Import Filename [.DEX] : "));
}

TEST_F(DatabaseBuilderTest, ConfirmationGuardsTheIndexSets)
{
    STable t = airports();
    t.write(folder);
    // The lower-case key opens the same screen as the upper-case one. The answer n leads back to
    // the menu, so the set has to be chosen again and confirmed with y before the index checked
    // below is built.
    script.steps = {std::string("b"), std::string("n\r"), std::string("B"), std::string("y\r"), std::string("\x1b")};
    editor.RunMenu();
    const SText* title = script.find("Auto Create Airport Indexes");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->y, 0);
    EXPECT_EQ(script.find("Do you want to continue? (Y/N) : ")->y, 6 * databaseLineHeight());
    EXPECT_EQ(script.find("has completed.")->y, 4 * databaseLineHeight());
    EXPECT_EQ(entries("AIRPORT.DBI").size(), 5u);
}

TEST_F(DatabaseBuilderTest, ImportFromTheMenuOffersTheRebuild)
{
    STable t = navaidTable();
    auto& r = t.add();
    t.setText(r, "naid", "ALPHA");
    t.setInt(r, "ntyp", 1);
    t.write(folder);
    std::vector<uint8_t> record(129, 0);
    std::memcpy(&record[4], "BRAVO", 5);
    // Byte 89 is where the navaid type lies in the record. With 1 there, BRAVO counts as a VOR and
    // has a place in the index checked at the end.
    storeLE32(&record[89], 1);
    // The table name is in lower case on purpose: it has to match NAVAID.DBD all the same.
    folder.write("new.dex", exportFile("navaid.dbd", 129, {record}));
    script.steps = {std::string("L"), std::string("new\r"), std::string("y\r"), std::string("\x1b")};
    editor.RunMenu();
    EXPECT_TRUE(script.saw("Indexes need to be rebuilt.  Rebuild now? [Y/N] : "));
    // No index existed before the run, so the file comes from the rebuild that y agreed to. BRAVO
    // sits at 56 + 129 = 185, behind the record that was already there.
    EXPECT_EQ(entries("NAVVORID.DBI"), (Entries{{"ALPHA", 56}, {"BRAVO", 56 + 129}}));
}

TEST_F(DatabaseBuilderTest, RouterArchiveHoldsTheGraphTables)
{
    // The hook is a lambda without captures, so it reaches the test's folder through a static
    // pointer.
    static test_support::TempFolder* where = &folder;
    // Takes the place of the step that works out the graph tables. It writes one table where the
    // archive should pick it up and one in a subfolder, which must be left out.
    gBuildRouteGraphTablesHook = [] {
        where->write("database/ATS0102.DBD", "graph");
        where->write("database/sub/ATS9999.DBD", "deeper");
    };
    folder.write("database/ATSROUTE.DBT", "0\n");
    folder.write("database/ATSROUTE.DBD", "routes");
    folder.write("database/NAVAID.DBD", "other");
    script.steps = {std::string("3"), std::string("\x1b")};
    editor.RunMenu();
    // Cleared before the folder goes away, so that a later test does not call a hook that writes
    // through a dangling pointer.
    gBuildRouteGraphTablesHook = nullptr;
    CKegFile archive("atsgraph.KGX", true);
    EXPECT_STREQ(archive.getVolumeName(), "ATS Router Info");
    std::vector<std::string> names;
    for (uint32_t i = 0; i < archive.getCount(); ++i) {
        SKegMember member;
        archive.getMember(i, member);
        names.emplace_back(member.name);
    }
    // The archive takes the generated table and the route template. The route data, the navaid
    // table and the file in the subfolder stay out, and members are stored under their DATABASE
    // path.
    EXPECT_EQ(names, (std::vector<std::string>{"DATABASE\\ATS0102.DBD", "DATABASE\\ATSROUTE.DBT"}));
}

}  // namespace
