// Flight plans: sequencing as the vehicle flies, reversing, the waypoints'
// records, variations and icons, what a plan file keeps, and the vehicle's
// entry that the GPS receivers and the map read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/streams/byte_order.h"
#include "scenery/database/record_builder.h"
#include "scenery/database_fixture.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/sample_airport.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

// Latitude and longitude in arc seconds: 40 * 3600 and 285 * 3600, with altitude 0.
const SPosition kPlanOrigin(144000.0, 1026000.0, 0.0);

// Offsets in feet from the origin: x is east, y is up and z is north.
SPosition planPoint(double x, double y, double z) { return kPlanOrigin.OffsetBy(SVector(x, y, z)); }

// Returned as the base type, ready to be moved into CFlightPlan::Append, which takes ownership.
std::unique_ptr<CFPWaypoint> userWaypoint(const SPosition& where, const char* name = "")
{
    auto waypoint = std::make_unique<CFPUserWaypoint>();
    waypoint->position = where;
    waypoint->SetName(name);
    return waypoint;
}

// A scratch current folder with the magnetic model, at a fixed date, and a
// waypoint table of two fixes: "FIXA" with a variation of -12.5 degrees and
// "FIXB" without one.
class FlightPlanTest : public ::testing::Test {
protected:
    FlightPlanTest()
        : current(folder.path())
    {
        // The model is copied to the relative path it is loaded from, inside the scratch folder
        // that is current for the whole test.
        std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/wmm/WMM2020.COF", std::ios::binary);
        folder.write("DATA/MAGVAR.DAT",
            std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
        // Magnetic variation depends on the date, so a fixed one keeps the modelled values the
        // same from run to run. The plus sign turns the lambda into a plain function pointer, and
        // the hook that was there before is kept for the destructor.
        previousTime = setSimulationTimeHook(+[] {
            CVRKTime t;
            t.SetDate(7, 1, 2021);
            return t;
        });
        installFlightPlans();
    }
    ~FlightPlanTest() override { setSimulationTimeHook(previousTime); }

    void writeFixes()
    {
        // Each column gives its name, byte offset, width, type and label. The offsets count from
        // the start of the record: 'wflg' at 47 is where IconNamesByRecord stores a fix's flags.
        database_test::STable fixes { "WAYPOINT", "wayp",
            { { "wkey", 4, 10, 'C', "Key" }, { "wide", 14, 24, 'C', "Identifier" }, { "wflg", 47, 4, 'I', "Flags" },
                { "wlat", 55, 8, 'D', "Latitude" }, { "wlon", 63, 8, 'D', "Longitude" },
                { "wvar", 71, 8, 'D', "Variation" } },
            kWaypointRecordSize, {} };
        // A variation of 0 stands for none given, which makes FIXB the fix whose value has to come
        // from the magnetic model.
        const struct {
            const char* key;
            SPosition at;
            int32_t flags;
            double variation;
        } rows[] = { { "FIXA", planPoint(0, 0, 20000), 6, -12.5 }, { "FIXB", planPoint(20000, 0, 0), 0, 0.0 } };
        std::vector<std::pair<std::string, int32_t>> entries;
        for (const auto& row : rows) {
            auto& record = fixes.add();
            fixes.setText(record, "wkey", row.key);
            fixes.setText(record, "wide", row.key);
            fixes.setInt(record, "wflg", row.flags);
            fixes.setDouble(record, "wlat", row.at.latitude);
            fixes.setDouble(record, "wlon", row.at.longitude.value());
            fixes.setDouble(record, "wvar", row.variation);
            // The index points at byte offsets in the table file: FIXA at 56 and FIXB one record
            // size later. The size of entries is read before the new one is added, so it is the
            // number of the current row.
            entries.emplace_back(row.key, 56 + static_cast<int32_t>(entries.size()) * kWaypointRecordSize);
        }
        fixes.write(folder);
        folder.write("database/WAYKEY.DBI", database_test::indexBytes("wkey", 'C', 10, entries));
    }

    // Three user waypoints: W1 the origin, W2 a mile north, W3 a mile east of
    // W2; the first active.
    void planThreeMiles(CFlightPlan& plan)
    {
        plan.Append(userWaypoint(kPlanOrigin, "W1"));
        plan.Append(userWaypoint(planPoint(0, 0, 6076), "W2"));
        plan.Append(userWaypoint(planPoint(6076, 0, 6076), "W3"));
        // Positions count from 1, and 0 means that no waypoint is active.
        plan.SetPosition(1);
    }

    // The sample field (runway 36 named), a user waypoint "HOME" and the fix
    // FIXA, the second active; the sample airport and the fixes written.
    void planOfRecords(CFlightPlan& plan)
    {
        // The records must exist before the keys are set below, because SetDatabaseKey looks them
        // up at once.
        writeSampleAirport();
        writeFixes();
        auto airport = std::make_unique<CFPAirportWaypoint>();
        airport->SetDatabaseKey("SMP", "SMP36", "36");
        plan.Append(std::move(airport));
        plan.Append(userWaypoint(planPoint(0, 0, 5000), "HOME"));
        auto fix = std::make_unique<CFPWaypointWaypoint>();
        fix->SetDatabaseKey("FIXA");
        plan.Append(std::move(fix));
        plan.SetPosition(2);
    }

    // Must stay ahead of the next member, whose initializer uses this folder's path. Members are
    // destroyed in reverse, so the working folder is restored before this one goes.
    test_support::TempFolder folder;
    test_support::CurrentFolder current;
    SimulationTimeHook previousTime = nullptr;
};

TEST_F(FlightPlanTest, SequencesOnHorizontalDistanceFromTheActiveWaypoint)
{
    struct SCase {
        const char* name;
        SPosition at;
        int32_t position;
        int32_t touches;
    };
    // The first leg is 6076 feet long, and the plan moves on only when the vehicle is farther than
    // that from W1, measured horizontally. At 6077 it advances. At 30000 it is past both legs but
    // still advances just once, and 35000 feet of height add nothing.
    const SCase cases[] = {
        { "exactly as far as the next waypoint", planPoint(0, 0, 6076), 1, 0 },
        { "a foot farther", planPoint(0, 0, 6077), 2, 1 },
        { "far beyond, one leg a call", planPoint(0, 0, 30000), 2, 1 },
        { "high above the active waypoint", planPoint(0, 35000, 100), 1, 0 },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFlightPlan plan;
        planThreeMiles(plan);
        // Taken after the plan is built, so only changes made by the update are counted.
        const int32_t revision = plan.GetRevision();
        plan.UpdateActiveLeg(c.at);
        EXPECT_EQ(plan.GetPosition(), c.position);
        EXPECT_EQ(plan.GetRevision(), revision + c.touches);
    }
    // Past W2 by a foot the next leg starts at W2: no second advance there.
    CFlightPlan plan;
    planThreeMiles(plan);
    plan.UpdateActiveLeg(planPoint(0, 0, 6077));
    const int32_t revision = plan.GetRevision();
    // The active waypoint is now W2, one foot away, which is far short of its own 6076 foot leg.
    // Calling again from the same place must therefore change neither position nor revision.
    plan.UpdateActiveLeg(planPoint(0, 0, 6077));
    EXPECT_EQ(plan.GetPosition(), 2);
    EXPECT_EQ(plan.GetRevision(), revision);
    // The legs: a mile north, then a mile east.
    EXPECT_NEAR(plan.GetAt(0)->legDistance, 6076.0, 1.0);
    // A leg belongs to the waypoint it starts from. Its course is in radians clockwise from north,
    // so due east is pi / 2, and the last waypoint has no leg and keeps a length of 0.
    EXPECT_NEAR(plan.GetAt(1)->legCourse, 3.14159265 / 2, 1e-3);
    EXPECT_EQ(plan.GetAt(2)->legDistance, 0.0);
}

TEST_F(FlightPlanTest, EmptyPlanAndReverse)
{
    CFlightPlan empty;
    EXPECT_EQ(empty.GetFirstWaypoint(), nullptr);
    EXPECT_EQ(empty.GetLastWaypoint(), nullptr);
    EXPECT_EQ(empty.GetCurrentWaypoint(), nullptr);
    EXPECT_EQ(empty.GetNextWaypoint(), nullptr);
    // Neither call has anything to work on, so the revision stays at 0. RestartActive below raises
    // it even for an empty plan.
    empty.Reverse();
    empty.UpdateActiveLeg(kPlanOrigin);
    EXPECT_EQ(empty.GetRevision(), 0);
    empty.RestartActive(false);
    EXPECT_EQ(empty.GetRevision(), 1);

    CFlightPlan plan;
    for (int i = 0; i < 5; ++i) plan.Append(userWaypoint(planPoint(0, 0, 1000.0 * i)));
    plan.SetPosition(2);
    const CFPWaypoint* active = plan.GetCurrentWaypoint();
    const int32_t revision = plan.GetRevision();
    // The active waypoint stays the same object while its position is mirrored: with five
    // waypoints, 2 becomes 5 + 1 - 2 = 4. The whole reversal counts as one revision.
    plan.Reverse();
    EXPECT_EQ(plan.GetPosition(), 4);
    EXPECT_EQ(plan.GetCurrentWaypoint(), active);
    EXPECT_EQ(plan.GetRevision(), revision + 1);
    // The legs follow the new order: southward now.
    EXPECT_NEAR(plan.GetAt(0)->legCourse, 3.14159265, 1e-3);

    // Without an active waypoint (no 'indx' read) the plan stays put.
    CFlightPlan idle;
    planThreeMiles(idle);
    idle.SetPosition(0);
    idle.UpdateActiveLeg(planPoint(0, 0, 30000));
    EXPECT_EQ(idle.GetPosition(), 0);
}

TEST_F(FlightPlanTest, FixesTakeTheirRecordsVariation)
{
    writeFixes();
    CFPWaypointWaypoint given;
    given.SetDatabaseKey("FIXA");
    EXPECT_FLOAT_EQ(given.GetMagneticVariation(), -12.5F);
    // Takes radians and returns degrees: 1 radian is 57.29578 degrees, and subtracting a variation
    // of -12.5 gives 69.79578.
    EXPECT_FLOAT_EQ(given.ToMagnetic(1.0F), 69.79578F);
    EXPECT_EQ(given.variationComputed, 0);
    EXPECT_EQ(given.GetName(), "FIXA");
    EXPECT_EQ(given.position.flag, 1);
    EXPECT_NEAR(given.position.latitude, planPoint(0, 0, 20000).latitude, 1e-9);

    CFPWaypointWaypoint modelled;
    modelled.SetDatabaseKey("FIXB");
    // The record's 0 sends this fix to the model, evaluated at its own position, and the flag
    // tells that value apart from one read from a record.
    EXPECT_EQ(modelled.variationComputed, 1);
    EXPECT_FLOAT_EQ(modelled.GetMagneticVariation(), static_cast<float>(modelled.position.GetMagneticVariation()));
    // Guards the comparison above, which would also hold if both sides were 0 for want of a model.
    EXPECT_NE(modelled.GetMagneticVariation(), 0.0F);

    // A key without a record keeps what the waypoint had.
    CFPWaypointWaypoint missing;
    missing.position = planPoint(1, 2, 3);
    missing.SetDatabaseKey("NOSUCH");
    EXPECT_EQ(missing.position, planPoint(1, 2, 3));
}

TEST_F(FlightPlanTest, IconNamesByRecord)
{
    CFPAirportWaypoint field;
    // The values go straight into the raw record bytes, so no database is needed. Together these
    // three select picture 11; the untouched record further down gets 13.
    field.airport.bytes[251] = 2;
    field.airport.bytes[258] = 1;
    storeLE32(field.airport.bytes + 113, 4);
    EXPECT_EQ(field.GetIconName(false, false, false), "Icons\\Fp-Ico11.bmp");
    // With both of the first two flags set the first one wins and gives the Sel picture; the
    // second alone gives Rte. The third flag switches to the UI symbols.
    EXPECT_EQ(field.GetIconName(true, true, false), "Icons\\Fp-Sel11.bmp");
    EXPECT_EQ(field.GetIconName(false, true, false), "Icons\\Fp-Rte11.bmp");
    EXPECT_EQ(field.GetIconName(false, false, true), "UI\\AD-icon2.bmp");
    CFPAirportWaypoint plain;
    EXPECT_EQ(plain.GetIconName(false, false, false), "Icons\\Fp-Ico13.bmp");
    EXPECT_EQ(plain.GetIconName(false, false, true), "UI\\AD-icon3.bmp");
    // No row matches these values, and the name is then empty instead of some default picture.
    EXPECT_EQ(AirportIconName(AirportIconRow(-1, 0, 0), false, false, false), "");

    struct SCase {
        int32_t flags;
        const char* icon;
        const char* symbol;
    };
    // Icons and symbols are numbered separately: flags of 0x18 give icon 01 but symbol 2. Only bit
    // 0x10 separates that case from 0x08.
    const SCase navaids[] = { { 0x11, "Icons\\Fp-Ico04.bmp", "UI\\ND-Icon4.bmp" },
        { 0x18, "Icons\\Fp-Ico01.bmp", "UI\\ND-Icon2.bmp" }, { 0x08, "Icons\\Fp-Ico02.bmp", "UI\\ND-Icon3.bmp" } };
    for (const SCase& c : navaids) {
        CFPNavaidWaypoint navaid;
        storeLE32(navaid.navaid.bytes + 89, static_cast<uint32_t>(c.flags));
        EXPECT_EQ(navaid.GetIconName(false, false, false), c.icon) << c.flags;
        EXPECT_EQ(navaid.GetIconName(false, false, true), c.symbol) << c.flags;
    }
    // Flags of 6 and 2 differ only in bit 4, which decides between W1 and W2; with neither bit set
    // the fix gets W3.
    const SCase fixes[] = { { 6, "Icons\\Fp-IcoW1.bmp", "UI\\WD-IconR.bmp" },
        { 2, "Icons\\Fp-IcoW2.bmp", "UI\\WD-IconO.bmp" }, { 0, "Icons\\Fp-IcoW3.bmp", "UI\\WD-IconY.bmp" } };
    for (const SCase& c : fixes) {
        CFPWaypointWaypoint fix;
        storeLE32(fix.fix.bytes + 47, static_cast<uint32_t>(c.flags));
        EXPECT_EQ(fix.GetIconName(false, false, false), c.icon) << c.flags;
        EXPECT_EQ(fix.GetIconName(false, false, true), c.symbol) << c.flags;
    }
    CFPUserWaypoint user;
    // The two flags are swapped on each pass, and a user waypoint shows the same picture both
    // times.
    for (bool selected : { false, true }) EXPECT_EQ(user.GetIconName(selected, !selected, false), "Icons\\Fp-IcoWU.bmp");
}

TEST_F(FlightPlanTest, APlanFileReadsBackWithItsRecords)
{
    writeSampleAirport();
    writeFixes();
    CFlightPlan plan;
    auto airport = std::make_unique<CFPAirportWaypoint>();
    airport->SetDatabaseKey("SMP", "SMP36", "36");
    // Name, identifier and position come from the airport record as soon as the key is set, before
    // any file is written.
    EXPECT_EQ(airport->GetName(), "SAMPLE FIELD");
    EXPECT_EQ(airport->GetIdentifier(), "SMP");
    EXPECT_EQ(airport->position.altitude, 197.0);
    EXPECT_EQ(airport->position.flag, 1);
    plan.Append(std::move(airport));
    plan.Append(userWaypoint(planPoint(0, 0, 5000), "HOME"));
    auto fix = std::make_unique<CFPWaypointWaypoint>();
    fix->SetDatabaseKey("FIXA");
    plan.Append(std::move(fix));
    plan.SetPosition(2);

    const std::string text = sim_test::writeObject(plan, 'none');
    EXPECT_EQ(text.find("<extd>"), std::string::npos);
    EXPECT_NE(text.find("<rnky>"), std::string::npos);
    CFlightPlan copy;
    sim_test::readObject(copy, text, 'none');
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetPosition(), 2);
    // Writing the copy again must give the same text, which covers the saved fields that have no
    // check of their own here.
    EXPECT_EQ(sim_test::writeObject(copy, 'none'), text);
    EXPECT_EQ(copy.GetAt(0)->GetName(), "SAMPLE FIELD");
    EXPECT_EQ(copy.GetAt(1)->GetName(), "HOME");
    // The fix has its variation again after reading, the same -12.5 that its record holds.
    EXPECT_FLOAT_EQ(copy.GetAt(2)->GetMagneticVariation(), -12.5F);

    // The vehicle's reads.
    SFlightPlanWaypoint out;
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    ASSERT_TRUE(entry.waypointAt(copy, 0, out));
    EXPECT_EQ(out.kind, STag('sarw'));
    EXPECT_EQ(out.identifier, "SMP");
    // The end text "36" was set before saving, but it is empty after the trip through the file.
    EXPECT_EQ(out.runwayEndText, "");
    EXPECT_NEAR(out.legDistance, copy.GetAt(0)->legDistance, 1e-9);
    // The entry counts from 0 while the plan counts from 1, so position 2 is index 1.
    EXPECT_EQ(entry.currentIndex(copy), 1);
    VRKStr key;
    // The plan ends at a fix, which gives no destination key. Reversing puts the airport last, and
    // its key is then returned.
    EXPECT_FALSE(entry.destinationKey(copy, key));
    copy.Reverse();
    ASSERT_TRUE(entry.destinationKey(copy, key));
    EXPECT_STREQ(key.getText(), "SMP");
}

TEST_F(FlightPlanTest, APlanFileWritesItsCommentedForm)
{
    CFlightPlan plan;
    planOfRecords(plan);
    const std::string written = sim_test::writeObject(plan, 'none');
    const std::string path = std::string(ZAV_TEST_DATA_DIR) + "/sim/flight_plan.none.txt";
    // With this variable set, the expected file is replaced by the current output first, so the
    // comparison below then passes by construction. The temporary stream is closed at the end of
    // the statement, before the file is read.
    if (std::getenv("ZAV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
    std::ifstream file(path, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, so this stops the test with a clear
    // cause.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
}

TEST_F(FlightPlanTest, BadPlanFilesKeepWhatTheyCan)
{
    CFlightPlan plan;
    planThreeMiles(plan);
    const std::string text = sim_test::writeObject(plan, 'none');
    const size_t index = text.find("<indx>");
    ASSERT_NE(index, std::string::npos);
    // The search starts after the six characters of the tag and finds the saved position, which is
    // 1.
    const size_t value = text.find('1', index + 6);
    struct SCase {
        const char* index;
        int32_t position;
    };
    // A position past the end is brought back to the count, so 9 becomes 3. A negative one becomes
    // 0, leaving no waypoint active.
    for (const SCase& c : { SCase { "9", 3 }, SCase { "-3", 0 } }) {
        std::string edited = text;
        edited.replace(value, 1, c.index);
        CFlightPlan copy;
        sim_test::readObject(copy, edited, 'none');
        EXPECT_EQ(copy.GetPosition(), c.position) << c.index;
    }

    // An unknown kind between two good waypoints: those two stay.
    std::string unknown = text;
    // The inner search finds the first waypoint, and the outer one starts just beyond it to reach
    // the second, W2.
    const size_t second = unknown.find("<wpnt>", unknown.find("<wpnt>") + 1);
    ASSERT_NE(second, std::string::npos);
    const size_t kind = unknown.find("usrw", second);
    // Only the kind changes, so the waypoint's body is still in the stream and the reader has to
    // get past it to reach W3.
    unknown.replace(kind, 4, "zzzz");
    CFlightPlan kept;
    sim_test::readObject(kept, unknown, 'none');
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_EQ(kept.GetAt(0)->GetName(), "W1");
    EXPECT_EQ(kept.GetAt(1)->GetName(), "W3");

    // A fix whose key has no record keeps the position it was saved with.
    CFlightPlan lost;
    auto fix = std::make_unique<CFPWaypointWaypoint>();
    // The key is set directly, so nothing is looked up until the plan is read back. This test
    // writes no fix table, so that lookup finds no record.
    fix->key = "GONE";
    fix->position = planPoint(100, 0, 200);
    lost.Append(std::move(fix));
    CFlightPlan reread;
    sim_test::readObject(reread, sim_test::writeObject(lost, 'none', kBinaryStream), 'none', kBinaryStream);
    ASSERT_EQ(reread.GetCount(), 1);
    EXPECT_EQ(reread.GetAt(0)->position, planPoint(100, 0, 200));
}

} // namespace
