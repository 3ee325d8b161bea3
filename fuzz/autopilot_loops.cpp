// Autopilot loops from arbitrary bytes: the first byte picks one of the loop
// types the registry creates (its index, modulo their number), which reads
// the rest as a vehicle stream in text and then in binary form, writes itself
// back and flies 60 frames of a toy airplane. Reading may refuse the input
// with an engine exception; nothing may crash or loop, and every output
// channel must stay finite and inside its bounds. One type an input: with
// all 35 reading every input, each refusing most inputs with an exception,
// the target was slow; through the first byte the fuzzer still reaches every
// type.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"

namespace {

void goOnLoops(const char*, const char*, int) { }

// A point-mass airplane in level flight at 200 ft/s.
class ToyAirplane : public CAirplane {
public:
    ToyAirplane()
    {
        mBodyVelocity = SVector(0, 0, 200);
        mAirspeed = 200;
        mInertialVelocity = SVector(0, 0, 200);
        mPosition.altitude = 5000;
        SetTimeStep(1.0 / 30);
    }
    void Apply(const SVector& attitude)
    {
        mAngles = mAngles + attitude;
        if (!std::isfinite(mAngles.x) || !std::isfinite(mAngles.y) || !std::isfinite(mAngles.z)) mAngles = SVector();
    }
};

bool inside(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }
bool finiteLoopVector(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr uint32_t kLoopTypes[] = {'ayaw', 'ahdg', 'apit', 'avrh', 'aalt', 'aagl', 'pspd', 'mach', 'paoa', 'abrk',
    'aspd', 'aaoa', 'aflp', 'pdmp', 'ydmp', 'cord', 'gnds', 'etrm', 'atrm', 'rtrm', 'zyaw', 'zhdg', 'zpit', 'zvrh',
    'zalt', 'zagl', 'zspd', 'zaoa', 'zgnd', 'albs', 'zlbs', 'avbs', 'zvbs', 'gdss', 'zgds'};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnLoops);
        setOtherExceptionReportHook([](const char*) { });
        installAutopilotLoops();
        return true;
    }();
    static_cast<void>(setUp);
    if (size < 1) return 0;
    const uint32_t type = kLoopTypes[data[0] % std::size(kLoopTypes)];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        std::unique_ptr<CStreamableObject> object(getTypeCreator('aplt', type)());
        auto* loop = dynamic_cast<CAirplaneAutopilot*>(object.get());
        if (!loop) std::abort();
        std::string bytes = input;
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('sveh'), false, mode);
        try {
            loop->ReadObject(stream, true);
        } catch (const VRK_BasicException&) {
            continue;
        }
        CMemoryStream out(1 << 16, STag('sveh'), true, mode);
        loop->WriteObject(out);
        ToyAirplane airplane;
        SAutopilotOutputs outputs;
        loop->SetAirplane(&airplane);
        loop->SetOutputs(&outputs);
        loop->SetTarget(size > 1 ? data[1] : 0.0);
        for (int frame = 0; frame < 60; ++frame) {
            outputs = SAutopilotOutputs();
            loop->Update();
            for (double surface : {outputs.elevator, outputs.rudder, outputs.ailerons, outputs.elevatorTrim,
                     outputs.rudderTrim, outputs.aileronTrim, outputs.flaps})
                if (!inside(surface, -1.0, 1.0)) std::abort();
            if (!inside(outputs.throttle, 0.0, 1.0) || !inside(outputs.brakes, 0.0, 1.0)) std::abort();
            if (!finiteLoopVector(outputs.ezVelocity) || !finiteLoopVector(outputs.ezAttitude)) std::abort();
            airplane.Apply(outputs.ezAttitude);
        }
    }
    return 0;
}
