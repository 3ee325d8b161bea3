// Stability-derivative airplanes from arbitrary bytes: the input is read as a
// 'tpln' object's vehicle stream in text and then in binary form; an airplane
// that reads is initialised as the user's, given a body air velocity,
// acceleration and body rates the input's first bytes choose, and its applied
// forces are worked out for ten sub-steps. Reading may refuse the input with
// an engine exception; nothing may overrun, crash or loop, and every force
// and moment must stay finite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/derivative_airplane.h"
#include "sim/situation.h"

namespace {

// Failed checks are reported and survived, as the user may choose.
void goOnDerivative(const char*, const char*, int) { }

class DerivativeAirplane : public TAirplane {
public:
    void RunSubStep(double dt, const SVector& acceleration)
    {
        mForceSum = SVector();
        mMomentSum = SVector();
        mBodyAcceleration = acceleration;
        SetTimeStep(dt);
        ComputeAppliedForces();
    }
};

// A signed value from one input byte, or 0 past the end.
double byteAt(const uint8_t* data, size_t size, size_t i, double scale)
{
    return i < size ? (static_cast<int>(data[i]) - 128) * scale : 0.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnDerivative);
        installAirplanes();
        return true;
    }();
    static_cast<void>(setUp);
    static CSituation situation;
    gSituation = &situation;
    const SVector velocity(byteAt(data, size, 0, 0.5), byteAt(data, size, 1, 0.5), byteAt(data, size, 2, 4.0));
    const SVector acceleration(byteAt(data, size, 3, 0.5), byteAt(data, size, 4, 0.5), byteAt(data, size, 5, 0.5));
    const SVector rates(byteAt(data, size, 6, 0.02), byteAt(data, size, 7, 0.02), byteAt(data, size, 8, 0.02));
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kVehicleStream, false, mode);
        auto airplane = std::make_unique<DerivativeAirplane>();
        try {
            airplane->ReadObject(stream, true);
            airplane->SetGestalt(kGestaltUserVehicle);
            airplane->SetEmptyMass(50.0);
            airplane->Initialize();
        } catch (const VRK_BasicException&) {
            continue;
        }
        airplane->SetBodyAirVelocity(velocity);
        airplane->SetBodyAngularVelocity(rates);
        for (int i = 0; i < 10; ++i) {
            airplane->RunSubStep(0.01, acceleration);
            if (!isFiniteVector(airplane->GetForceSum()) || !isFiniteVector(airplane->GetMomentSum())) std::abort();
        }
        // The figures a pilot's aids read from the model.
        static_cast<void>(airplane->GetBestGlideAngle());
        static_cast<void>(airplane->GetStallSpeedFromDerivatives());
    }
    return 0;
}
