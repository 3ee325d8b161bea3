// A flight plan from arbitrary bytes, read over a small waypoint table in a
// scratch folder from a plain stream and a situation stream, in text and in
// binary form; then sequenced at five positions, reversed, and every
// waypoint read as the vehicle's readers do. The same bytes are read as a
// segment manager and as each route-graph element. Nothing may crash, hang
// or write outside the scratch folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/navigation/route_graph.h"
#include "sim/navigation/segment.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/temp_folder.h"

namespace {

// A folder of its own with a one-record waypoint table and its index; the
// reads work in it as their current folder.
const std::filesystem::path& planScratch()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zav-fuzz-plan-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path root(pattern);
        std::filesystem::create_directories(root / "database");
        std::string table(56, '\0');
        table.replace(0, 4, "wayp");
        table[16] = 1;
        table[20] = 105;
        std::string record(105, '\0');
        record.replace(4, 4, "FIXA");
        record.replace(14, 4, "FIXA");
        std::ofstream(root / "database" / "WAYPOINT.DBD", std::ios::binary) << table + record;
        std::ofstream(root / "database" / "WAYPOINT.DBT", std::ios::binary)
            << "2\r\nwkey,4,10,C,Key\r\nwrst,14,91,C,Rest\r\n";
        std::string index = "indx";
        auto put = [&index](uint32_t v) {
            for (int i = 0; i < 4; ++i) index.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        put(0);
        put(1);
        put(0);
        put(1);
        put(14);
        index.append(32, '\0');
        index += "wkey";
        index.push_back('\0');
        index.push_back('C');
        index.append(2, '\0');
        put(10);
        index += std::string("FIXA\0\0\0\0\0\0", 10);
        put(56);
        std::ofstream(root / "database" / "WAYKEY.DBI", std::ios::binary) << index;
        return root;
    }();
    return folder;
}

template <class T>
void readFrom(T& object, const std::string& bytes, STag kind, int32_t mode)
{
    std::string copy = bytes;
    CMemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()), kind, false, mode);
    try {
        object.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

void exercisePlan(CFlightPlan& plan)
{
    const SPosition origin(144000.0, 1026000.0, 0.0);
    const SVector offsets[] = { { 0, 0, 0 }, { 0, 0, 6077 }, { 0, 35000, 100 }, { -50000, 0, 50000 }, { 1e7, 0, 1e7 } };
    try {
        for (const SVector& offset : offsets) plan.UpdateActiveLeg(origin.OffsetBy(offset));
        plan.Reverse();
        const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
        for (int32_t i = -1; i <= plan.GetCount(); ++i) {
            SFlightPlanWaypoint out;
            if (entry.waypointAt) entry.waypointAt(plan, i, out);
        }
        for (int32_t i = 0; i < plan.GetCount(); ++i) {
            CFPWaypoint* waypoint = plan.GetAt(i);
            waypoint->GetIconName(i & 1, i & 2, i & 4);
            waypoint->GetMagneticCourse();
        }
        std::unique_ptr<CFlightPlan> copy(plan.Clone());
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::CurrentFolder inside(planScratch());
    installFlightPlans();
    installRouteGraph();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (STag kind : { STag('none'), STag('levl') }) {
        for (int32_t mode : { kTextStream, kBinaryStream }) {
            CFlightPlan plan;
            readFrom(plan, bytes, kind, mode);
            exercisePlan(plan);
            CSegmentManager segments;
            readFrom(segments, bytes, kind, mode);
            segments.GetCurrentKind();
            CPlanWaypoint waypoint;
            readFrom(waypoint, bytes, kind, mode);
            CPlanAirport airport;
            readFrom(airport, bytes, kind, mode);
            airport.LoadFromDatabase();
            CPlanFix fix;
            readFrom(fix, bytes, kind, mode);
            fix.LoadFromDatabase();
            CPlanEdge edge;
            readFrom(edge, bytes, kind, mode);
        }
    }
    return 0;
}
