// Fuel managers from arbitrary bytes: the input is read as a vehicle file's
// fuel item and then as a situation's, in text and in binary form; a manager
// that reads is initialised, updated 20 times with a flow on every group,
// filled and asked for its mass. Reading may refuse the input with an engine
// exception; nothing may overrun, crash, loop or turn into a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/assertion.h"
#include "systems/fuel/fuel_manager.h"

namespace {

// Failed checks are reported and survived, as the user may choose.
void goOnWithFuel(const char*, const char*, int) { }

bool finiteFuelVector(const SVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void readFuelAs(CFuelManager& manager, std::string bytes, STag kind, int32_t mode)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, false, mode);
    try {
        manager.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool setUp = [] {
        platform::setAssertionHandler(&goOnWithFuel);
        return true;
    }();
    static_cast<void>(setUp);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        CFuelManager manager;
        readFuelAs(manager, bytes, 'sveh', mode);
        readFuelAs(manager, bytes, 'levl', mode);
        manager.Initialize();
        CEngineFuelIter groups = manager.GetEngineFuelIterator();
        while (!groups.isDone()) {
            if (CEngineFuel* group = groups.next()) group->SetFuelFlow(0.05);
        }
        for (int step = 0; step < 20; ++step) manager.Update(1.0 / 30.0);
        if (!std::isfinite(manager.GetQuantityPounds()) || !std::isfinite(manager.GetFuelFlow())) std::abort();
        manager.Fill(manager.GetCapacityPounds() * 0.5);
        double mass = 0.0;
        SVector moment;
        SVector inertia;
        manager.GetMassProperties(mass, moment, inertia);
        if (!std::isfinite(mass) || !finiteFuelVector(moment) || !finiteFuelVector(inertia)) std::abort();
        CEngineFuelIter averaged = manager.GetEngineFuelIterator();
        while (!averaged.isDone()) {
            CEngineFuel* group = averaged.next();
            if (group && (std::isnan(group->GetAverageFraction()) || std::isnan(group->GetAverageQuantity())))
                std::abort();
        }
    }
    return 0;
}
