#pragma once
// Recording fakes for every equipment entry of a vehicle: each item is a
// streamable object with one value ('valu') that logs the calls the vehicle
// makes to it; an item that read 'empt' holds nothing. Checks that report and
// go on are collected instead of ending the program.
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace vehicle_test {

enum EItem { kCockpit, kFuel, kEngine, kSystems, kGear, kLights, kRadio, kSound, kPilot, kFlightPlan, kItemCount };
inline const char* const kItemNames[kItemCount] = {"cockpit", "fuel", "engine", "systems", "gear", "lights", "radio",
    "sound", "pilot", "flightPlan"};

inline std::vector<std::string> gCalls;
inline int gLiveItems = 0;

class FakeItem : public CStreamableObject {
public:
    FakeItem(int which, STag type) : which(which), type(type) { ++gLiveItems; }
    ~FakeItem() override { --gLiveItems; }
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag.getCode() == 'valu') return stream.ReadInt(value), kTagHandled;
        if (tag.getCode() == 'empt') return empty = true, kTagHandled;
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('valu');
        stream.WriteInt(value);
    }

    int which;
    STag type;
    int32_t value = 0;
    bool empty = false;
    CVehicle* owner = nullptr;
};

inline FakeItem& fake(CEquipment& item) { return static_cast<FakeItem&>(item); }
inline void logCall(CEquipment& item, const char* call)
{
    gCalls.push_back(std::string(kItemNames[fake(item).which]) + "." + call);
}

template <int W> void fill(SEquipmentEntry& entry)
{
    entry.create = [](CVehicle& vehicle, STag type) -> CEquipment* {
        auto* item = new FakeItem(W, type);
        item->owner = &vehicle;
        return item;
    };
    entry.clone = [](const CEquipment& item, CVehicle& vehicle) -> CEquipment* {
        auto* copy = new FakeItem(W, static_cast<const FakeItem&>(item).type);
        copy->value = static_cast<const FakeItem&>(item).value;
        copy->owner = &vehicle;
        return copy;
    };
    entry.holdsNothing = [](CEquipment& item) { return fake(item).empty; };
    entry.initialize = [](CEquipment& item) { logCall(item, "initialize"); };
    entry.step = [](CEquipment& item, double) { logCall(item, "step"); };
    entry.postStep = [](CEquipment& item) { logCall(item, "postStep"); };
}

// Every entry filled with the fakes for the life of the object; the tables
// as they were come back afterwards.
class RecordingEquipment {
public:
    RecordingEquipment() : mSaved(gVehicleEquipmentHooks), mVehicle(gVehicleHooks)
    {
        gCalls.clear();
        // Entries the program installed earlier would take the fakes for
        // their own items.
        gVehicleEquipmentHooks = SVehicleEquipmentHooks();
        SVehicleEquipmentHooks& h = gVehicleEquipmentHooks;
        fill<kCockpit>(h.cockpit);
        fill<kFuel>(h.fuel);
        fill<kEngine>(h.engine);
        fill<kSystems>(h.systems);
        fill<kGear>(h.gear);
        fill<kLights>(h.lights);
        fill<kRadio>(h.radio);
        fill<kSound>(h.sound);
        fill<kPilot>(h.pilot);
        fill<kFlightPlan>(h.flightPlan);
        h.systems.typeOf = [](CEquipment& item) { return fake(item).type; };
        h.engine.throttle = [](CEquipment& item, int32_t) { return static_cast<float>(fake(item).value); };
        h.engine.setAllThrottles = [](CEquipment& item, float value) { fake(item).value = static_cast<int32_t>(value); };
    }
    ~RecordingEquipment()
    {
        gVehicleEquipmentHooks = mSaved;
        gVehicleHooks = mVehicle;
    }
    RecordingEquipment(const RecordingEquipment&) = delete;
    RecordingEquipment& operator=(const RecordingEquipment&) = delete;

private:
    SVehicleEquipmentHooks mSaved;
    SVehicleHooks mVehicle;
};

// Failed checks that the program goes on after, in order.
class RecordingChecks {
public:
    RecordingChecks() : mPrevious(platform::setAssertionHandler(&record)) { failed().clear(); }
    ~RecordingChecks() { platform::setAssertionHandler(mPrevious); }
    RecordingChecks(const RecordingChecks&) = delete;
    RecordingChecks& operator=(const RecordingChecks&) = delete;
    static std::vector<std::string>& failed()
    {
        static std::vector<std::string> list;
        return list;
    }

private:
    static void record(const char* expression, const char*, int) { failed().push_back(expression); }
    platform::AssertionHandler mPrevious;
};

} // namespace vehicle_test
