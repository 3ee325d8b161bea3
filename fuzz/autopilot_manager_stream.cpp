// Autopilot managers from arbitrary bytes: the input is read as a manager's
// object from a vehicle stream, in text and then in binary form, the manager
// is bound to a toy airplane and flies 50 frames in which the bytes pick the
// hold operations and their targets, in normal or ez mode. Reading may
// refuse the input with an engine exception; nothing may crash or hang, and
// no output may become not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "atc/autopilot/autopilot_loops.h"
#include "atc/autopilot/autopilot_manager.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/airplane.h"

namespace {

void managerGoesOn(const char*, const char*, int) { }

// A point-mass airplane in level flight at 200 ft/s.
class ManagerToyAirplane : public CAirplane {
public:
    ManagerToyAirplane()
    {
        mBodyVelocity = SVector(0, 0, 200);
        mAirspeed = 200;
        mInertialVelocity = SVector(0, 0, 200);
        mPosition.altitude = 500;
        mCGPosition.altitude = 500;
        SetTimeStep(1.0 / 30);
    }
    void Apply(const SVector& attitude)
    {
        mAngles = mAngles + attitude;
        if (!std::isfinite(mAngles.x) || !std::isfinite(mAngles.y) || !std::isfinite(mAngles.z)) mAngles = SVector();
    }
};

bool finiteAutopilotVector(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteOutputs(const SAutopilotOutputs& o)
{
    for (double value : {o.elevator, o.rudder, o.ailerons, o.throttle, o.flaps, o.brakes, o.elevatorTrim,
             o.rudderTrim, o.aileronTrim})
        if (!std::isfinite(value)) return false;
    return finiteAutopilotVector(o.ezVelocity) && finiteAutopilotVector(o.ezAttitude);
}

// One hold operation picked by a byte, with a target from the next one.
void holdOne(CAirplaneAutopilotManager& manager, uint8_t pick, uint8_t value)
{
    const double target = (value - 128) * 0.05;
    SPolarVector leg;
    leg.range = 6076.0 + value * 40.0;
    leg.pitch = (value % 7) * 0.01;
    leg.heading = target;
    const CSegment segment(SPosition(), leg, true);
    switch (pick % 20) {
    case 0: manager.HoldFlaps(target); break;
    case 1: manager.HoldBrakes(target); break;
    case 2: manager.HoldHeading(target); break;
    case 3: manager.HoldBank(target); break;
    case 4: manager.HoldPitch(target); break;
    case 5: manager.HoldSpeed(value); break;
    case 6: manager.HoldAOA(target); break;
    case 7: manager.HoldLateralBeam(segment); break;
    case 8: manager.HoldVerticalBeam(segment); break;
    case 9: manager.HoldGroundSegment(segment); break;
    case 10: manager.HoldGroundSteering(target); break;
    case 11: manager.HoldAltitude(value * 50.0); break;
    case 12: manager.HoldAGL(value * 10.0); break;
    case 13: manager.HoldVerticalRate(target * 10); break;
    case 14: manager.HoldPitchSpeed(value); break;
    case 15: manager.HoldMach(value / 256.0); break;
    case 16: manager.HoldYawDamper(target); break;
    case 17: manager.HoldAileronTrim(); break;
    case 18: manager.HoldElevatorTrim(); break;
    default: manager.Toggle(STag('ahdg'), target); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&managerGoesOn);
        setOtherExceptionReportHook([](const char*) { });
        installAutopilotLoops();
        return true;
    }();
    static_cast<void>(setUp);
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CAirplaneAutopilotManager manager;
        std::string bytes(reinterpret_cast<const char*>(data), size);
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('sveh'), false, mode);
        try {
            manager.ReadObject(stream, true);
        } catch (const VRK_BasicException&) {
            continue;
        }
        ManagerToyAirplane airplane;
        manager.SetAirplane(&airplane);
        if (size > 0 && (data[0] & 1)) manager.SetEzMode();
        for (int frame = 0; frame < 50; ++frame) {
            const size_t at = size > 0 ? (frame * 2) % size : 0;
            if (size > 1) holdOne(manager, data[at], data[(at + 1) % size]);
            manager.Update();
            if (!finiteOutputs(manager.GetOutputs())) std::abort();
            if (!std::isfinite(manager.GetFlightDirectorPitch()) || !std::isfinite(manager.GetFlightDirectorBank()))
                std::abort();
            airplane.Apply(manager.GetOutputs().ezAttitude);
        }
        CMemoryStream out(1 << 16, STag('sveh'), true, mode);
        manager.WriteObject(out);
    }
    return 0;
}
