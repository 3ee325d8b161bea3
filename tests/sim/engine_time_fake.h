#pragma once
// Engine-time instruments for a vehicle: an engine item whose Hobbs meter and
// tach timer answer the vehicle's 'getd'/'setd' messages (groups 'HOBS' and
// 'TAKT', hardware 6), either of them left out when a test asks. Installed in
// the engine entry for the life of the object.
#include <string>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace vehicle_test {

class FakeEngineTime : public CStreamableObject {
public:
    double hobbs = 0.0;
    double tach = 0.0;
    bool hasHobbs = true;
    bool hasTach = true;
    int wrongHardware = 0;
};

class EngineTimeInstruments {
public:
    EngineTimeInstruments(bool hobbs = true, bool tach = true) : mSaved(gVehicleEquipmentHooks.engine)
    {
        gVehicleEquipmentHooks.engine = SEngineEntry();
        sHobbs = hobbs;
        sTach = tach;
        gVehicleEquipmentHooks.engine.create = [](CVehicle&, STag) -> CEquipment* {
            auto* item = new FakeEngineTime;
            item->hasHobbs = sHobbs;
            item->hasTach = sTach;
            return item;
        };
        gVehicleEquipmentHooks.engine.receiveMessage = [](CEquipment& item, int32_t id, int32_t group,
                                                          EventMessage* message) {
            auto& engine = static_cast<FakeEngineTime&>(item);
            if (!message || (group != 'HOBS' && group != 'TAKT')) return 0;
            if (message->GetHardware() != 6) {
                ++engine.wrongHardware;
                return 0;
            }
            const bool hobbs = group == 'HOBS';
            if (hobbs ? !engine.hasHobbs : !engine.hasTach) return 0;
            double& hours = hobbs ? engine.hobbs : engine.tach;
            if (id == 'getd') message->SetReal(hours);
            else if (id == 'setd') message->GetReal(hours);
            else return 0;
            return 1;
        };
    }
    ~EngineTimeInstruments() { gVehicleEquipmentHooks.engine = mSaved; }
    EngineTimeInstruments(const EngineTimeInstruments&) = delete;
    EngineTimeInstruments& operator=(const EngineTimeInstruments&) = delete;

    // The vehicle-file item that gives a vehicle its engine item.
    static std::string EngineItem() { return "<engm>\n<bgno>\n<endo>\n"; }
    static FakeEngineTime& Of(CVehicle& vehicle) { return static_cast<FakeEngineTime&>(*vehicle.GetEngineManager()); }

private:
    static inline bool sHobbs = true;
    static inline bool sTach = true;
    SEngineEntry mSaved;
};

} // namespace vehicle_test
