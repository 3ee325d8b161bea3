// A flight plan in the running program: the user's airplane, with a virtual
// GPS and a plan file of three user waypoints (its own place, 2 nm and 4 nm
// north of it; the first active), loaded by the program's situation. The
// receiver's leg follows the plan, and moved past the second waypoint the
// airplane sequences it within two frames; an add-on's active-waypoint
// service then answers the second waypoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "avionics/radio/radio.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "scenery/database/database_editor.h"
#include "gps/radio/gps_radio.h"
#include "scenery/objects/world_globals.h"
#include "shell/addons/dll_manager.h"
#include "sim/navigation/flight_plan.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "shell/controls/vehicle_control.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/vehicle/vehicle.h"
#include "sim_stream.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

// Where planes.sit places the airplane (arc seconds, feet).
const SPosition kPlanStart(37 * 3600.0 + 46 * 60.0 + 40.0031, 111 * 3600.0 + 6 * 60.0 + 40.0122, 1200.0);
constexpr double kPlanProgramMile = 6076.0;

// The airplane: a battery and the virtual GPS, the radio manager holding
// the receiver, and the plan file.
const char* const kPlanAirplane = "<bgno>\n<elec>\nelec\n<bgno>\n<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                                  "<subs>\nvgps\n<bgno>\n<endo>\n<endo>\n"
                                  "<rdmn>\n<bgno>\n<rdio>\nvgps\n1\n<bgno>\n<endo>\n<endo>\n"
                                  "<fplf>\nplan.fpl\n<endo>\n";

std::string threeWaypointPlan()
{
    CFlightPlan plan;
    const char* names[] = { "START", "TWO", "FOUR" };
    for (int i = 0; i < 3; ++i) {
        auto waypoint = std::make_unique<CFPUserWaypoint>();
        waypoint->position = kPlanStart.OffsetBy(SVector(0.0, 0.0, 2.0 * kPlanProgramMile * i));
        waypoint->SetName(names[i]);
        plan.Append(std::move(waypoint));
    }
    plan.SetPosition(1);
    return sim_test::writeObject(plan, 'none');
}

// Positions equal to a tenth of a foot, horizontally.
bool sameSpot(const SPosition& a, const SPosition& b)
{
    SPosition flat = b;
    flat.altitude = a.altitude;
    return a.VectorFrom(flat).Length() < 0.1;
}

// In the child: the step that failed as the exit code, 0 when all held.
int planSteps()
{
    // The situation's start installs the navigation: the segments of the
    // vehicles' controls, the plan's entry, its waypoints and the route
    // elements, and the airway cells of the router archive. Earlier tests
    // of this process may have installed them: they are taken away first.
    const uint32_t kinds[][2] = { { 'sway', 'sarw' }, { 'sway', 'snav' }, { 'sway', 'wywy' }, { 'sway', 'usrw' },
        { 'lnod', 'plwy' }, { 'lnod', 'plar' }, { 'lnod', 'plfx' }, { 'ledg', 'plne' } };
    for (const auto& kind : kinds) setTypeCreator(STag(kind[0]), STag(kind[1]), nullptr);
    gVehicleControlHooks.newSegments = nullptr;
    gVehicleEquipmentHooks.flightPlan = SFlightPlanEntry();
    gBuildRouteGraphTablesHook = nullptr;
    systems_test::QuitAtOnce app;
    CVehicle* airplane = systems_test::startWithUserVehicle(app);
    if (!gVehicleControlHooks.newSegments || !gBuildRouteGraphTablesHook) return 21;
    for (const auto& kind : kinds)
        if (!getTypeCreator(STag(kind[0]), STag(kind[1]))) return 22;
    if (!airplane->GetFlightPlan()) return 10;
    if (flightPlanWaypointCount(*airplane) != 3) return 11;
    auto* gps = dynamic_cast<CVirtualGPS*>(static_cast<CRadio*>(airplane->GetRadio(CRadio::kGPS, 1)));
    if (!gps) return 12;
    SFlightPlanWaypoint first;
    if (!flightPlanWaypointAt(*airplane, 0, first)) return 13;
    if (std::fabs(first.legDistance - 2.0 * kPlanProgramMile) > 1.0) {
        std::fprintf(stderr, "leg distance %.3f\n", first.legDistance);
        return 14;
    }
    const SPosition two = kPlanStart.OffsetBy(SVector(0.0, 0.0, 2.0 * kPlanProgramMile));
    const SPosition four = kPlanStart.OffsetBy(SVector(0.0, 0.0, 4.0 * kPlanProgramMile));
    // The receiver's leg, built at its first update.
    gps->Update(1.0 / 30);
    const CSegment* leg = gps->GetActiveSegment();
    if (!leg || !sameSpot(leg->GetEndPoint(0), kPlanStart) || !sameSpot(leg->GetEndPoint(1), two)) return 15;

    const int32_t revision = flightPlanChangeCount(*airplane);
    // Flying, as the program flies once out of the editor.
    gEditorMode = 0;
    gSimulateFlag = 1;
    SPosition moved = kPlanStart.OffsetBy(SVector(0.0, 0.0, 2.1 * kPlanProgramMile));
    moved.altitude = airplane->GetPosition().altitude;
    airplane->SetPosition(moved);
    airplane->PlacementChanged();
    for (int frame = 0; frame < 2; ++frame) gSituation->RunFrame();
    leg = gps->GetActiveSegment();
    if (!leg || !sameSpot(leg->GetEndPoint(0), two) || !sameSpot(leg->GetEndPoint(1), four)) {
        SFlightPlanWaypoint now;
        GetCurrentWaypoint(*airplane, now);
        const SVector from = airplane->GetPosition().VectorFrom(kPlanStart);
        std::fprintf(stderr, "active %s, revision %d, airplane at (%.1f, %.1f, %.1f), leg %p\n", now.name.c_str(),
            flightPlanChangeCount(*airplane) - revision, from.x, from.y, from.z, static_cast<const void*>(leg));
        return 16;
    }
    if (flightPlanChangeCount(*airplane) != revision + 1) {
        std::fprintf(stderr, "revision %d, was %d\n", flightPlanChangeCount(*airplane), revision);
        return 17;
    }

    // The add-on's active waypoint (service 99).
    if (!gDLLServices.dllGetActiveWaypoint) return 18;
    SDLLFlightPlanWaypoint active = {};
    gDLLServices.dllGetActiveWaypoint(&active);
    if (active.kind != 4 || std::string(active.part.name) != "TWO") return 19;
    return 0;
}

class FlightPlanProgram : public test_support::HeadlessAppTest {};

TEST_F(FlightPlanProgram, TheUsersPlanSequencesInTheRunningSituation)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", kPlanAirplane, systems_test::airplaneSituation(true),
        &error))
        << error;
    std::ofstream((mRoot / "data" / "plan.fpl").string(), std::ios::binary) << threeWaypointPlan();
    EXPECT_EXIT(
        {
            int failed = 0;
            try {
                failed = planSteps();
            } catch (const VRK_BasicException& exception) {
                std::fprintf(stderr, "raised: %s\n", exception.getMessage());
                failed = 20;
            }
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
