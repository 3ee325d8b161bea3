// A vehicle's gear manager from arbitrary bytes: the input is read as the
// vehicle's 'germ' item from a vehicle stream and then from a situation
// stream, in text and in binary form, on a vehicle whose model records every
// placement. The gear then settles and runs 200 frames in which the input's
// bytes toggle the gear or send single gears up and down, with the speed
// limits checked each frame, and writes its part report into a scratch
// folder. Nothing may overrun, crash or loop, and every placement stays a
// number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "scratch_folder.h"
#include "sim/sim_stream.h"
#include "support/fuzz_set_up.h"
#include "systems/gear/gear_install.h"
#include "systems/gear_fixtures.h"

namespace {

bool finiteGearVector(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void readGear(gear_test::GearVehicle& vehicle, const std::string& bytes, STag kind, int32_t mode)
{
    try {
        vehicle.ReadGear(bytes, kind, mode);
    } catch (const VRK_BasicException&) {
    }
}

void checkPlacements(gear_test::GearModel& model)
{
    for (const auto& [name, part] : model.parts)
        if (!finiteGearVector(part.position) || !finiteGearVector(part.rotation)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] { installGearAndLights(); });
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CScratchFolder scratch("gear");
    std::error_code ignored;
    std::filesystem::create_directory("world", ignored);
    for (int32_t mode : sim_test::kModes) {
        gear_test::GearVehicle vehicle;
        gear_test::GearModel& model = vehicle.GiveModel();
        vehicle.PlaceAt(300.0, 300.0);
        vehicle.SetKnots(120.0);
        readGear(vehicle, bytes, kVehicleStream, mode);
        readGear(vehicle, bytes, kSituationStream, mode);
        CGearManager* gear = vehicle.Gear();
        if (!gear) continue;
        try {
            gear->Settle();
        } catch (const VRK_BasicException&) {
        }
        checkPlacements(model);
        const int32_t gears = gear->GetGearCount();
        for (int frame = 0; frame < 200; ++frame) {
            const uint8_t byte = size ? data[static_cast<size_t>(frame) % size] : 0;
            if (byte % 7 == 0) gear->ToggleAll();
            else if (byte % 7 == 1 && gears > 0) gear->CommandGear(1 + byte / 7 % gears, byte & 8);
            vehicle.SetKnots(byte);
            gear->Update(1.0 / 30.0);
            gear->CheckSpeedLimits();
            checkPlacements(model);
            if (!std::isfinite(gear->GetClock()) || !std::isfinite(gear->GetTravel())) std::abort();
        }
        gear->WritePartReport();
    }
    return 0;
}
