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
#include "foundation/objects/event_message.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/message_lookup.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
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
                             "<port>\n<bgno>\n<type>\nSTATIC\n<grup>\n1\n<inie>\n<stat>\n0\n<endo>\n"
                             "<endo>\n"
                             "<elec>\n"
                             "elec\n"
                             "<bgno>\n"
                             "<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                             "<subs>\nsped\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nvsi_\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nalti\n<bgno>\n<gNum>\n1\n<endo>\n"
                             "<subs>\nphsw\n<bgno>\n<aray>\n1\n1\n<endo>\n"
                             "<subs>\nsssw\n<bgno>\n<aray>\n1\n3\n<endo>\n"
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

// Ports 1 (pitot) and 2 (static) sense the air; port 3 is the alternate
// static source, off until the static source switch enables it.
//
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

// On a standard day the altimeter, set to 29.92, reads the height from its
// static port, whose pressure the vehicle's weather step gives in psf; the
// alternate static source senses 0.05 inHg (3.54 psf) more and lowers the
// reading by what that pressure is worth at the height. The pitot heat key
// asks the heat switch for its state and sets the inverse. In a child.
[[noreturn]] void checkAltimeterAndPitotHeat()
{
    useStandardDay = 1;
    systems_test::QuitAtOnce app;
    CVehicle* airplane = systems_test::startWithUserVehicle(app);
    gSimulateFlag = 1;
    auto* systems = dynamic_cast<CSystems*>(airplane->GetSystems());
    auto* altimeter = systems ? dynamic_cast<CAltimeter*>(systems->GetSubsystem(4)) : nullptr;
    auto* heat = systems ? dynamic_cast<CPitotHeatControl*>(systems->GetSubsystem(5)) : nullptr;
    auto* source = systems ? dynamic_cast<CStaticSourceControl*>(systems->GetSubsystem(6)) : nullptr;
    if (!altimeter || !heat || !source || !airplane->GetPorts()) std::_Exit(5);
    gSituation->SetFrameSeconds(0.125f);
    altimeter->SetKollsman(29.92);
    struct Case {
        double feet;
        double alternateLower; // ft
    };
    const Case cases[] = {{0.0, 46.0}, {2000.0, 49.0}, {12000.0, 67.0}};
    for (const Case& c : cases) {
        SPosition at = airplane->GetPosition();
        at.altitude = c.feet;
        airplane->SetPosition(at);
        airplane->PlacementChanged();
        airplane->SetBodyAirVelocity(SVector());
        source->SetAlternateSource(0);
        airplane->UpdateWeather();
        systems->UpdateSystems();
        const double reading = altimeter->GetIndicatedAltitude();
        source->SetAlternateSource(1);
        airplane->UpdateWeather();
        systems->UpdateSystems();
        const double alternate = altimeter->GetIndicatedAltitude();
        std::fprintf(stderr, "%.0f ft: %.1f, alternate %.1f\n", c.feet, reading, alternate);
        if (std::fabs(reading - c.feet) > 20.0 || std::fabs(reading - alternate - c.alternateLower) > 2.0)
            std::_Exit(6);
    }
    // The key, twice: the heaters of the ports the switch lists.
    auto* plane = dynamic_cast<CAirplane*>(airplane);
    if (!plane) std::_Exit(7);
    for (int on : {1, 0}) {
        plane->KeyPitotHeat();
        systems->UpdateSystems();
        std::fprintf(stderr, "key: switch %d, heater %d\n", heat->GetState(), heat->GetHeater());
        if (heat->GetState() != on || heat->GetHeater() != on) std::_Exit(8);
    }
    std::_Exit(0);
}

TEST_F(InstrumentProgramTest, TheAltimeterReadsTheHeightOfItsStaticPort)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kInstrumentAirplane, systems_test::airplaneSituation(true), &error))
        << error;
    EXPECT_EXIT(checkAltimeterAndPitotHeat(), ::testing::ExitedWithCode(0), "");
}

} // namespace
