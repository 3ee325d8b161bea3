/*
 * Resolves add-on handles by a linear search of the situation's object lists on each call, then
 * narrows the result with dynamic_cast. Nothing is cached, so a handle whose object has left the
 * list simply gives null.
 */
#include "sim/dll_object_handles.h"

#include "scenery/objects/model_object.h"
#include "shell/addons/dll_contract.h"
#include "sim/body/simulated_object.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"

namespace {

CWorldObject* findIn(const CWorldObjectList& list, const SDLLObjectHandle* handle)
{
    if (!handle) return nullptr;
    // Positions in the list count from 1, and an entry may be null.
    for (uint16_t position = 1; position <= list.count(); ++position) {
        CWorldObject* object = list.at(position);
        if (object && object->GetSerialNumber() == handle->id) return object;
    }
    return nullptr;
}

} // namespace

CWorldObject* dllWorldObject(const SDLLObjectHandle* handle)
{
    return gSituation ? findIn(gSituation->GetWorldObjects(), handle) : nullptr;
}

CModelObject* dllModelObject(const SDLLObjectHandle* handle) { return dynamic_cast<CModelObject*>(dllWorldObject(handle)); }

CSimulatedObject* dllSimulatedObject(const SDLLObjectHandle* handle)
{
    return dynamic_cast<CSimulatedObject*>(dllWorldObject(handle));
}

CVehicle* dllVehicle(const SDLLObjectHandle* handle)
{
    // Searches the simulated objects only, so a vehicle missing from that list gives null even if
    // it is a world object.
    return gSituation ? dynamic_cast<CVehicle*>(findIn(gSituation->GetSimulatedObjects(), handle)) : nullptr;
}
