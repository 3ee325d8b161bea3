// AI airplane controls from arbitrary bytes: the input is read as a control's
// object from a situation stream and from a vehicle stream, in text and in
// binary form, with goal files ('glfn') in a scratch world folder that names
// itself and a second file; the control then flies a kinematic airplane for
// 50 frames of goals and outputs. Reading may refuse the input with an engine
// exception; nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "atc/ai_goals/ai_goals_install.h"
#include "atc/autopilot/autopilot_loops.h"
#include "atc/control/airplane_control.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"

namespace {

void goalsGoOn(const char*, const char*, int) { }

class GoalToyAirplane : public CAirplane {
public:
    GoalToyAirplane()
    {
        mBodyVelocity = SVector(0, 0, 150);
        mAirspeed = 150;
        mPosition.altitude = 1500;
        mCGPosition.altitude = 1500;
        SetTimeStep(1.0 / 30);
        SetSimpleSimulation();
    }
};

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint32_t kind : {uint32_t('levl'), uint32_t('sveh')}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            GoalToyAirplane airplane;
            CAirplaneControl control;
            control.SetAirplane(&airplane);
            std::string bytes(reinterpret_cast<const char*>(data), size);
            CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag(kind), false, mode);
            try {
                control.ReadObject(stream, true);
            } catch (const VRK_BasicException&) {
                continue;
            }
            for (int frame = 0; frame < 50; ++frame) {
                control.RunGoals();
                control.ApplyOutputs();
            }
            CMemoryStream out(1 << 16, STag('levl'), true, mode);
            control.WriteObject(out);
        }
    }
    return 0;
}
