// AI airplane controls from arbitrary bytes: the input is read as a control's
// object from a situation stream and from a vehicle stream, in text and in
// binary form, with goal files ('glfn') in a scratch world folder that names
// itself and a second file; the control, given the sample field, then flies
// its kinematic airplane for 200 frames in a world of flat ground (on the
// ground beside the runway, or 1500 ft up). Reading may refuse the input with
// an engine exception, and a goal step may fail with one, which the control
// contains; nothing may crash or hang, and the airplane's state never turns
// into NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "atc/ai_world_fixture.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "platform/crt_random.h"
#include "sim/airplane/airplane.h"

namespace {

void goalsGoOn(const char*, const char*, int) { }

// The world lives as long as the process and is never taken down: at exit
// the lists its airplanes would leave are already gone.
ai_world::AIWorld* gGoalWorld = nullptr;

bool isFiniteState(const CAirplane& airplane)
{
    const SPosition& at = airplane.GetPosition();
    const SVector& angles = airplane.GetAngles();
    const SVector velocity = airplane.GetGroundVelocity();
    const double values[] = {at.latitude, at.longitude.value(), at.altitude, angles.x, angles.y, angles.z,
        velocity.x, velocity.y, velocity.z, airplane.GetSpeed()};
    for (double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}
// A scratch folder whose world folder holds goal files naming each other.
void makeScratchWorld()
{
    std::error_code ignored;
    const std::filesystem::path root = std::filesystem::temp_directory_path(ignored) / "zav-fuzz-goals";
    std::filesystem::create_directories(root / "world", ignored);
    const std::string entry = "<bgno>\n<endo>\n";
    std::ofstream(root / "world" / "self.gol") << "<bgno>\n<goal>\nfuel\n" << entry << "<glfn>\nself.gol\n<endo>\n";
    std::ofstream(root / "world" / "a.gol") << "<bgno>\n<goal>\ntkof 0 2\n" << entry << "<goal>\ntaxi 1 0\n" << entry
                                            << "<glfn>\nb.gol\n<endo>\n";
    std::ofstream(root / "world" / "b.gol") << "<bgno>\n<goal>\nrept\n" << entry << "<glfn>\na.gol\n<endo>\n";
    std::filesystem::current_path(root, ignored);
}

} // namespace

// The scratch folder becomes the current folder before any input is read:
// corpus folders are to be given with absolute paths.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::setAssertionHandler(&goalsGoOn);
    setOtherExceptionReportHook([](const char*) { });
    installAutopilotLoops();
    installAIGoals();
    makeScratchWorld();
    gGoalWorld = new ai_world::AIWorld(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ai_world::AIWorld& world = *gGoalWorld;
    for (uint32_t kind : {uint32_t('levl'), uint32_t('sveh')}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            platform::crtSrand(1);
            std::unique_ptr<ai_world::AIAirplane> airplane = world.MakeAirplane();
            const bool flying = kind == 'sveh';
            airplane->Place(world.threshold36.OffsetBy(SVector(1500.0, 0.0, -500.0)), flying ? 1500.0 : 0.0,
                flying ? 0.0 : 270.0, flying ? ai_world::kCruise : 0.0);
            CAirplaneControl& control = *ai_world::AIWorld::ControlOf(*airplane);
            control.SetAirport(*world.airport);
            std::string bytes(reinterpret_cast<const char*>(data), size);
            CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag(kind), false, mode);
            try {
                control.ReadObject(stream, true);
            } catch (const VRK_BasicException&) {
                continue;
            }
            for (int frame = 0; frame < 200; ++frame) {
                ai_world::AIWorld::Frame(*airplane);
                if (!isFiniteState(*airplane)) {
                    std::fprintf(stderr, "goal_manager_stream: the airplane's state is not finite in frame %d\n", frame);
                    std::abort();
                }
            }
            CMemoryStream out(1 << 16, STag('levl'), true, mode);
            control.WriteObject(out);
        }
    }
    return 0;
}
