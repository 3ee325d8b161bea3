#pragma once
// The sample data folder of a program test with one airplane in it: the
// sample world, the airplane's vehicle file plane.air, the situation file
// planes.sit that places it (the sample world brings the magnetic model it
// takes its variation from); and an application that quits at its first
// frame.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/path.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace systems_test {

class QuitAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// In the child of a death test: the program's own start-up, then the
// situation planes.sit (or the one named). Ends the child with 4 when the
// start fails and with 2 when the situation does not load.
inline void startWithPlanes(QuitAtOnce& app, const char* situation = "planes")
{
    installZaveditServices();
    if (!app.InitInstance()) std::_Exit(4);
    try {
        gSituation->LoadSituationFile(situation, 1);
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "load: %s\n", e.getMessage());
        std::_Exit(2);
    }
}

// One airplane of the full simulation whose vehicle file is plane.air; the
// user's vehicle when asked.
inline std::string airplaneSituation(bool user)
{
    return std::string("<bgno>\n<vers>\n100\n<time>\n7/1/2021 12:00:00\n<wobj>\nplan\n<bgno>\n"
                       "<geop>\n37 46'40.0031\"N\n111 06'40.0122\"E\n1200.\n<type>\nplan\n<flag>\n-536865741\n"
                       "<name>\nplane\n<stat>\nplane.air\n") +
        (user ? "<user>\n" : "") + "<endo>\n<endo>\n";
}

// startWithPlanes, then the user's vehicle; the child ends with 3 without
// one.
inline CVehicle* startWithUserVehicle(QuitAtOnce& app, const char* situation = "planes")
{
    startWithPlanes(app, situation);
    auto* vehicle = dynamic_cast<CVehicle*>(gUserObject);
    if (!vehicle) {
        std::fprintf(stderr, "no user vehicle\n");
        std::_Exit(3);
    }
    return vehicle;
}

// False, with the error, when the sample world could not be written.
inline bool writeAirplaneWorld(const std::filesystem::path& data, const char* airplane, const std::string& situation,
    std::string* error)
{
    if (!writeSampleWorld(data.string(), error)) return false;
    // Into the sample's own world folder, whatever its spelling.
    const std::string world = platform::resolvePath("world", data.string());
    std::ofstream(world + "/plane.air", std::ios::binary) << airplane;
    std::ofstream(world + "/planes.sit", std::ios::binary) << situation;
    return true;
}

} // namespace systems_test
