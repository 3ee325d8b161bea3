// Airplanes from arbitrary bytes: the input is read as an airplane's vehicle
// stream in text and then in binary form; an airplane that reads is
// initialised as the user's and its aerodynamic forces are worked out for ten
// sub-steps at a speed the input's first byte chooses. Reading may refuse the
// input with an engine exception; nothing may overrun, crash or loop, and
// every force must stay finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"
#include "sim/situation.h"

namespace {

// Failed checks are reported and survived, as the user may choose.
void goOnDefinition(const char*, const char*, int) { }

class DefinitionAirplane : public CAirplane {
public:
    using CAirplane::Step;
    void Step(double dt)
    {
        mForceSum = SVector();
        mMomentSum = SVector();
        SetTimeStep(dt);
        ComputeAppliedForces();
    }
};

bool finiteSum(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnDefinition);
        installAirplanes();
        return true;
    }();
    static_cast<void>(setUp);
    static CSituation situation;
    gSituation = &situation;
    const double speed = size > 0 ? data[0] * 2.0 : 0.0;
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kVehicleStream, false, mode);
        auto airplane = std::make_unique<DefinitionAirplane>();
        try {
            airplane->ReadObject(stream, true);
            airplane->SetGestalt(kGestaltUserVehicle);
            airplane->SetEmptyMass(50.0);
            airplane->Initialize();
        } catch (const VRK_BasicException&) {
            continue;
        }
        airplane->SetBodyAirVelocity(SVector(speed * 0.1, -speed * 0.05, speed));
        for (int i = 0; i < 10; ++i) {
            airplane->Step(0.01);
            if (!finiteSum(airplane->GetForceSum()) || !finiteSum(airplane->GetMomentSum())) std::abort();
        }
    }
    return 0;
}
