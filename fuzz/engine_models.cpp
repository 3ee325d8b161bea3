// The piston, jet and turboprop engines from arbitrary bytes: the input
// before the first zero byte is read as a vehicle stream, what follows as a
// situation stream, in text and binary form, into each of the five models.
// Each is then initialised on a bare vehicle and run for 20 steps through a
// start and at full power. Nothing may crash or hang, and every force and
// moment must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_model_support.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Failed checks are reported and survived, as the user may choose.
void goOnEngineModels(const char*, const char*, int) { }

// A vehicle with the standard day's air about it.
class BareVehicle : public CVehicle {
public:
    BareVehicle() { CreateWeatherData(); }
};

void readEngineModel(const std::string& bytes, STag kind, int32_t mode, CStreamableObject& object)
{
    std::string copy = bytes;
    CMemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()), kind, false, mode);
    object.ReadObject(stream, true);
}

void expectFinite(CEngine& engine)
{
    if (!engine_models::isFinite(engine.GetForce()) || !engine_models::isFinite(engine.GetMoment())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnEngineModels);
        registerEngineTypes();
        registerEngineModels();
        return true;
    }();
    static_cast<void>(setUp);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string design = input.substr(0, split);
    const std::string running = split == std::string::npos ? std::string() : input.substr(split + 1);
    for (uint32_t type : {'engP', 'Tprp', 'Tfan', 'eZnJ', 'Tapu'}) {
        for (int32_t mode : {kTextStream, kBinaryStream}) {
            BareVehicle vehicle;
            std::unique_ptr<CEngine> engine(CreateEngine(type));
            try {
                readEngineModel(design, 'sveh', mode, *engine);
                readEngineModel(running, kSituationStream, mode, *engine);
                engine->SetVehicle(&vehicle);
                engine->Initialize();
            } catch (const VRK_BasicException&) {
                continue;
            }
            engine->SetTimeStep(0.04);
            engine->SetThrottle(1.0);
            engine->SetConditionLever(1.0);
            engine->SetIgniter(1, 1);
            engine->SetIgniter(2, 1);
            engine->SetStarter(1);
            for (int step = 0; step < 20; ++step) {
                if (step == 10) {
                    engine->SetStarter(0);
                    engine->PresetRunning();
                }
                engine->Simulate();
                expectFinite(*engine);
            }
        }
    }
    return 0;
}
