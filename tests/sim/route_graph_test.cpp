// The lat/lon graph, the route-planning elements over the navigation
// database, and the airway cells a router would read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/objects/type_registry.h"
#include "foundation/archives/keg_file.h"
#include "scenery/database/database_editor.h"
#include "scenery/database_fixture.h"
#include "sim/navigation/airway_cells.h"
#include "sim/navigation/route_graph.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

// Checks graph nodes and edges through cloning, streaming and creation by tag, then the sorting of
// routes into cell tables. Expected values are worked out by hand, down to the byte sizes of the
// files written. The airway tests share a fixture that puts a small fix table, its key index and a
// route table in a temporary folder and makes that the current folder, because BuildAirwayCells is
// given a bare file name. Positions are in arc seconds, so the latitude below is 144000 / 3600 =
// 40 degrees.
const SPosition kGraphOrigin(144000.0, 1026000.0, 0.0);

TEST(RouteGraph, NodesEdgesAndTheirCopies)
{
    installRouteGraph();
    CLatLonGraphNode a;
    a.name = "ALPHA";
    a.position = kGraphOrigin;
    CLatLonGraphNode b;
    b.name = "alpha";
    b.position = kGraphOrigin.OffsetBy(SVector(0, 0, 6076));
    CLatLonGraphEdge plain;
    plain.from = &a;
    plain.to = &b;
    plain.ComputeLength();
    // The two edge types measure the same gap in different units. An offset of 6076 feet, about
    // one nautical mile, gives 1.0 here and 6076 for the CPlanEdge below.
    EXPECT_NEAR(plain.length, 1.0F, 1e-4F);
    // The node's list holds a bare pointer to an edge on the stack. The clone starts with no
    // edges, so copying a node does not copy its links.
    a.edges.push_back(&plain);
    std::unique_ptr<CLatLonGraphNode> copy(a.Clone());
    EXPECT_TRUE(copy->edges.empty());
    EXPECT_STREQ(copy->name.getText(), "ALPHA");
    EXPECT_EQ(copy->position, a.position);
    // The sign must flip when the arguments swap, and nodes equal in name and position must tie.
    // The names differ only in case, yet the two nodes do not compare as equal.
    EXPECT_EQ(gLatLonGraphNodeFilter.Compare(a, b), -1);
    EXPECT_EQ(gLatLonGraphNodeFilter.Compare(b, a), 1);
    EXPECT_EQ(gLatLonGraphNodeFilter.Compare(a, *copy), 0);

    CPlanEdge planned;
    planned.from = &a;
    planned.to = &b;
    planned.altitude = 9000;
    planned.ComputeLength();
    EXPECT_NEAR(planned.length, 6076.0F, 0.5F);
    // An edge read from a stream has no nodes: its length stays 0.
    for (int32_t mode : sim_test::kModes) {
        CPlanEdge read;
        sim_test::readObject(read, sim_test::writeObject(planned, 'none', mode), 'none', mode);
        EXPECT_EQ(read.length, 0.0F);
        EXPECT_EQ(read.altitude, 9000);
    }

    // The factory makes each element under its pair.
    struct SCase {
        uint32_t base;
        uint32_t sub;
        uint32_t type;
    };
    // Each element is registered under a base tag and a sub tag, and a new object must already
    // carry the sub tag as its type.
    const SCase cases[] = { { 'lnod', 'plwy', 'plwy' }, { 'lnod', 'plar', 'plar' }, { 'lnod', 'plfx', 'plfx' },
        { 'ledg', 'plne', 'plne' } };
    for (const SCase& c : cases) {
        CreationCallback create = getTypeCreator(STag(c.base), STag(c.sub));
        ASSERT_NE(create, nullptr);
        std::unique_ptr<CStreamableObject> made(create());
        // An object that is neither a node nor an edge, or a creator that returns null, ends in
        // the failure branch, which prints the sub tag.
        if (auto* node = dynamic_cast<CLatLonGraphNode*>(made.get())) EXPECT_EQ(node->type, STag(c.type));
        else if (auto* edge = dynamic_cast<CLatLonGraphEdge*>(made.get())) EXPECT_EQ(edge->type, STag(c.type));
        else ADD_FAILURE() << STag(c.sub).getText();
    }
}

TEST(RouteGraph, AirportsKeepTheirRunwayKey)
{
    test_support::TempFolder folder;
    // Declared after the folder, so it is destroyed first, while the folder still exists.
    test_support::CurrentFolder current(folder.path());
    CPlanAirport field;
    field.name = "SMP";
    field.displayName = "SAMPLE FIELD";
    field.position = kGraphOrigin;
    std::string text = sim_test::writeObject(field, 'none');
    // An empty runway key is left out of the stream altogether; the tag appears only once the key
    // is set.
    EXPECT_EQ(text.find("<rnky>"), std::string::npos);
    field.runwayKey = "SMP36";
    text = sim_test::writeObject(field, 'none');
    EXPECT_NE(text.find("<rnky>"), std::string::npos);
    CPlanAirport read;
    sim_test::readObject(read, text, 'none');
    EXPECT_STREQ(read.name.getText(), "SMP");
    EXPECT_STREQ(read.displayName.getText(), "SAMPLE FIELD");
    EXPECT_STREQ(read.runwayKey.getText(), "SMP36");
    // No table: the key finds nothing and the node keeps its position.
    read.LoadFromDatabase();
    EXPECT_NEAR(read.position.latitude, kGraphOrigin.latitude, 1e-6);
}

TEST(AirwayCells, CellsOfPositions)
{
    struct SCase {
        double latitude;
        double longitude;
        int32_t cell;
    };
    // The values fit column * 100 + row, with cells 81000 arc seconds (22.5 degrees) wide. For the
    // first row, 1026000 / 81000 gives column 12 and (144000 + 324000) / 81000 gives row 5, hence
    // 1205. Longitude 1296000 wraps to column 0, the north pole gets row 8, and a latitude beyond
    // the pole, a negative longitude or a NaN gives -1.
    const SCase cases[] = {
        { 144000, 1026000, 1205 }, { 162000, 1080000, 1306 }, { 0, 1295999, 1504 }, { 0, 0, 4 }, { -0.0001, 0, 3 },
        { 324000, 0, 8 }, { 162000, 1296000, 6 }, { 324000.5, 0, -1 }, { 0, -1, -1 }, { std::nan(""), 0, -1 },
    };
    for (const SCase& c : cases) EXPECT_EQ(airwayCellOf(c.latitude, c.longitude), c.cell) << c.latitude << " " << c.longitude;
}

// Fixes A and C in cell 1205, B in 1306; routes A-C, C-B and C to a fix that
// is not in the table.
class AirwayCellTables : public ::testing::Test {
protected:
    AirwayCellTables()
        : current(folder.path())
    {
        database_test::STable fixes { "WAYPOINT", "wayp",
            { { "wkey", 4, 10, 'C', "Key" }, { "wide", 14, 24, 'C', "Identifier" }, { "wflg", 47, 8, 'C', "Flags" },
                { "wlat", 55, 8, 'D', "Latitude" }, { "wlon", 63, 8, 'D', "Longitude" },
                { "wrst", 71, 34, 'C', "Rest" } },
            105, {} };
        // By the cell rule tested above, C lies in column 1027000 / 81000 = 12 and row (145000 +
        // 324000) / 81000 = 5, the same cell as A.
        const struct {
            const char* key;
            double latitude;
            double longitude;
        } rows[] = { { "A", 144000, 1026000 }, { "B", 162000, 1080000 }, { "C", 145000, 1027000 } };
        std::vector<std::pair<std::string, int32_t>> entries;
        for (const auto& row : rows) {
            auto& record = fixes.add();
            fixes.setText(record, "wkey", row.key);
            fixes.setDouble(record, "wlat", row.latitude);
            fixes.setDouble(record, "wlon", row.longitude);
            // The index stores the byte offset of each record: a 56-byte header, then records of
            // 105 bytes, so A is at 56, B at 161 and C at 266. The size is read before the entry
            // is added, so the first offset has no record in front of it.
            entries.emplace_back(row.key, 56 + static_cast<int32_t>(entries.size()) * 105);
        }
        fixes.write(folder);
        folder.write("database/WAYKEY.DBI", database_test::indexBytes("wkey", 'C', 10, entries));

        routes = { "ATSROUTE", "atsr",
            { { "rkey", 4, 27, 'C', "Route" }, { "rfx1", 31, 24, 'C', "First Fix" }, { "rfx2", 55, 24, 'C', "Second Fix" },
                { "rrst", 79, 32, 'C', "Rest" } },
            111, {} };
        // One route stays inside a cell, one crosses into another, and one has an end that cannot
        // be looked up.
        const char* legs[][3] = { { "V1", "A", "C" }, { "V2", "C", "B" }, { "V3", "C", "NOWHERE" } };
        for (const auto& leg : legs) {
            auto& record = routes.add();
            routes.setText(record, "rkey", leg[0]);
            routes.setText(record, "rfx1", leg[1]);
            routes.setText(record, "rfx2", leg[2]);
            routes.setText(record, "rrst", "REST OF THE RECORD");
        }
        routes.write(folder);
    }

    std::string record(size_t i) const { return std::string(routes.records[i].begin(), routes.records[i].end()); }

    // The folder must be declared before current, whose initialiser uses its path; members are
    // built in the order of declaration.
    test_support::TempFolder folder;
    test_support::CurrentFolder current;
    // Kept as a member so that the tests can compare the cell files with the source records byte
    // for byte.
    database_test::STable routes;
};

TEST_F(AirwayCellTables, EachRouteInTheCellsOfItsEnds)
{
    // The second run meets the cell files of the first. The same sizes again show that they are
    // rebuilt, not appended to.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const SAirwayCellReport report = BuildAirwayCells("atsroute.dbd");
        EXPECT_EQ(report.routes, 3);
        EXPECT_EQ(report.missingFix, 1);
        // V1 is written once because both its ends share a cell, V2 twice because its ends do not,
        // and V3 not at all.
        EXPECT_EQ(report.written, 3);
        const std::string inside = folder.read("database/ats1205.dbd");
        const std::string across = folder.read("database/ats1306.dbd");
        // A 56-byte header and two records of 111 bytes make 278; the other cell has one record,
        // 56 + 111 = 167.
        ASSERT_EQ(inside.size(), 278u);
        ASSERT_EQ(across.size(), 167u);
        EXPECT_EQ(inside.substr(0, 4), "atsr");
        EXPECT_EQ(inside.substr(56, 111), record(0));
        EXPECT_EQ(inside.substr(167, 111), record(1));
        EXPECT_EQ(across.substr(56, 111), record(1));
    }
    // The route table itself is never taken for a cell.
    EXPECT_TRUE(std::filesystem::exists(folder.file("database/ATSROUTE.DBD")));
}

// The console's router archive, with the hook the program installs: the
// cell tables of both runs are listed once each, beside the route template.
TEST_F(AirwayCellTables, TheRouterArchiveListsTheCellTables)
{
    // The hook is a global, so it is put back before the checks at the end of the test.
    void (*const previous)() = gBuildRouteGraphTablesHook;
    installAirwayCells();
    std::vector<std::string> names;
    for (int run = 1; run <= 2; ++run) {
        CDatabaseEditor editor;
        editor.BuildRouterArchive();
        // Opened inside the loop body, so the archive object is gone before the next run builds
        // the file again.
        CKegFile archive("atsgraph.KGX", true);
        EXPECT_STREQ(archive.getVolumeName(), "ATS Router Info");
        // Only the last run's list is kept. A cell table added twice by the second run would show
        // up in the comparison below.
        names.clear();
        for (uint32_t i = 0; i < archive.getCount(); ++i) {
            SKegMember member;
            archive.getMember(i, member);
            names.emplace_back(member.name);
        }
    }
    gBuildRouteGraphTablesHook = previous;
    EXPECT_EQ(names,
        (std::vector<std::string> { "DATABASE\\ATS1205.DBD", "DATABASE\\ATS1306.DBD", "DATABASE\\ATSROUTE.DBT" }));
    EXPECT_EQ(folder.read("database/ats1205.dbd").size(), 278u);
}

} // namespace
