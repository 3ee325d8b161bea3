// The instruments as the program runs them: the user's airplane, with its
// pitot-static ports and an instrument of every kind in its vehicle file,
// gets the real classes from the program's start-up, and at 100 kt climbing
// at 500 ft/min the flight bar shows what its airspeed and vertical speed
// indicators read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/message_lookup.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/air.h"
#include "sim/situation.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/vehicle.h"
#include "support/headless_app.h"
#include "systems/container/systems.h"
#include "systems/instruments/deice.h"
#include "systems/instruments/gyros.h"
#include "systems/instruments/pitot_static.h"
#include "systems/instruments/vacuum.h"
#include "systems/program_world.h"

namespace {

class InstrumentProgramTest : public test_support::HeadlessAppTest { };

const char kInstrumentAirplane[] = "<bgno>\n"
                             "<engm>\n<bgno>\n<engn>\nengC\n<bgno>\n<endo>\n<endo>\n"
                             "<psys>\n<bgno>\n"
                             "<port>\n<bgno>\n<type>\nPITOT\n<grup>\n1\n<endo>\n"
                             "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<endo>\n"
                             "<endo>\n"
                             "<elec>\n"
                             "elec\n"
                             "<bgno>\n"
                             "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                             "<subs>\nsped\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nvsi_\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nalti\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nphsw\n<bgno>\n<aray>\n1\n1\n<endo>\n"
                             "<subs>\nsssw\n<bgno>\n<aray>\n1\n2\n<endo>\n"
                             "<subs>\nsuct\n<bgno>\n<pump>\n<bgno>\n<endo>\n<endo>\n"
                             "<subs>\natti\n<bgno>\n<endo>\n"
                             "<subs>\ngyro\n<bgno>\n<endo>\n"
                             "<subs>\nturn\n<bgno>\n<endo>\n"
                             "<subs>\nmcmp\n<bgno>\n<endo>\n"
                             "<subs>\nsdic\n<bgno>\n<endo>\n"
                             "<subs>\npdic\n<bgno>\n<aray>\n1\n1\n<endo>\n"
                             "<subs>\ncarb\n<bgno>\n<endo>\n"
                             "<endo>\n"
                             "<endo>\n";

// The classes the program's factory must make, in the file's order.
template <class T> bool isA(CSystems& systems, int32_t position)
{
    return dynamic_cast<T*>(systems.GetSubsystem(position)) != nullptr;
}

TEST_F(InstrumentProgramTest, TheFlightBarShowsTheIndicatedSpeedAndVerticalSpeed)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kInstrumentAirplane, systems_test::airplaneSituation(true), &error))
        << error;
    // The program's own start-up, in a child, so that none of its hooks
    // stays set for the other tests.
    EXPECT_EXIT(
        {
            systems_test::QuitAtOnce app;
            CVehicle* airplane = systems_test::startWithUserVehicle(app);
            if (!airplane->GetPorts() || !airplane->Air()) {
                std::fprintf(stderr, "no ports or no air\n");
                std::_Exit(3);
            }
            auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
            if (!systems || systems->GetSubsystems()->count() != 14) std::_Exit(5);
            const bool real = isA<CAirspeedIndicator>(*systems, 2) && isA<CVerticalSpeedIndicator>(*systems, 3) &&
                isA<CAltimeter>(*systems, 4) && isA<CPitotHeatControl>(*systems, 5) &&
                isA<CStaticSourceControl>(*systems, 6) && isA<CSuctionGage>(*systems, 7) &&
                isA<CAttitudeIndicator>(*systems, 8) && isA<CDirectionalGyro>(*systems, 9) &&
                isA<CTurnCoordinater>(*systems, 10) && isA<CMagneticCompass>(*systems, 11) &&
                isA<CSurfaceDeice>(*systems, 12) && isA<CPropellerDeice>(*systems, 13) &&
                isA<CEngineAntiIce>(*systems, 14);
            if (!real) {
                std::fprintf(stderr, "placeholders where instruments belong\n");
                std::_Exit(6);
            }
            // Level, climbing at 500 ft/min at a true speed that indicates
            // 100 kt in the air at its altitude; the ports sense it as the
            // vehicle's weather step has them.
            airplane->UpdateWeather();
            const double knot = 1.0 / 0.5920663114268798;
            const double trueSpeed = 100.0 * knot * std::sqrt(kCalibrationDensity / airplane->Air()->GetDensity());
            airplane->SetAngles(SVector());
            airplane->SetBodyAirVelocity(SVector(0.0, 500.0 / 60.0, trueSpeed));
            airplane->UpdateWeather();
            // One frame of the systems, as the vehicle runs them.
            gSituation->SetFrameSeconds(0.125f);
            systems->UpdateSystems();
            gOverlayMode = 3;
            SFlightBarValues values;
            if (!gStatusOverlayHooks.getFlightBarValues || !gStatusOverlayHooks.getFlightBarValues(gUserObject, values))
                std::_Exit(7);
            char speed[64];
            char climb[64];
            std::snprintf(speed, sizeof speed, "%s: %d kts", lookupMessage("Speed"), static_cast<int>(std::lround(values.speed)));
            std::snprintf(climb, sizeof climb, "%s: %d ft/min", lookupMessage("VS"),
                static_cast<int>(std::lround(values.verticalSpeed)));
            if (std::string(speed) != "Speed: 100 kts" || std::string(climb) != "VS: 500 ft/min") {
                std::fprintf(stderr, "flight bar: [%s] [%s] (%f, %f)\n", speed, climb, values.speed, values.verticalSpeed);
                std::_Exit(8);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
