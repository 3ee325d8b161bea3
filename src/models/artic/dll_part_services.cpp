#include "models/artic/dll_part_services.h"

#include "models/artic/artic_model_manager.h"
#include "scenery/objects/model_object.h"
#include "shell/addons/dll_records.h"
#include "sim/dll_object_handles.h"

namespace {

// The articulated model manager of the model object the handle names; null
// for another object or a manager that is not articulated. A null part name
// finds nothing either.
CArticModelManager* partsOf(const SDLLObjectHandle* handle, const char* part)
{
    CModelObject* object = dllModelObject(handle);
    if (!object || !part) return nullptr;
    return dynamic_cast<CArticModelManager*>(object->GetModelManager());
}

SDLLVector dllVector(const SVector& vector) { return SDLLVector{vector.x, vector.y, vector.z}; }
SVector engineVector(const SDLLVector& vector) { return SVector(vector.x, vector.y, vector.z); }

// Positions in feet, angles in radians; a missing part reads as zeros.
template <void (CArticModelManager::*kGet)(const char*, SVector&)>
int32_t getPartVector(SDLLObjectHandle* handle, const char* part, SDLLVector* out)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !out) return 0;
    SVector value;
    (parts->*kGet)(part, value);
    *out = dllVector(value);
    return 1;
}

// Set in every level of detail that has the part; turning adds to the part's
// rotation (radians to the tree's angle units).
template <void (CArticModelManager::*kSet)(const char*, const SVector&)>
int32_t setPartVector(SDLLObjectHandle* handle, const char* part, SDLLVector* in)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !in) return 0;
    (parts->*kSet)(part, engineVector(*in));
    return 1;
}

int32_t dllGetPartPlacement(SDLLObjectHandle* handle, const char* part, SDLLVector* position, SDLLVector* angles)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !position || !angles) return 0;
    // The manager leaves both untouched for a missing part.
    SVector feet;
    SVector radians;
    parts->GetPartWorldPose(part, feet, radians);
    *position = dllVector(feet);
    *angles = dllVector(radians);
    return 1;
}

int32_t dllSetPartPlacement(SDLLObjectHandle* handle, const char* part, SDLLVector* position, SDLLVector* angles)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !position || !angles) return 0;
    parts->SetPartWorldPose(part, engineVector(*position), engineVector(*angles));
    return 1;
}

// Shows or hides the part in every level of detail.
template <void (CArticModelManager::*kSwitch)(const char*)> int32_t switchPart(SDLLObjectHandle* handle, const char* part)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts) return 0;
    (parts->*kSwitch)(part);
    return 1;
}

} // namespace

void installDLLPartServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllGetPartPosition = &getPartVector<&CArticModelManager::GetPartPosition>;
    p.dllSetPartPosition = &setPartVector<&CArticModelManager::SetPartPosition>;
    p.dllGetPartRotation = &getPartVector<&CArticModelManager::GetPartRotation>;
    p.dllSetPartRotation = &setPartVector<&CArticModelManager::SetPartRotation>;
    p.dllGetPartPlacement = &dllGetPartPlacement;
    p.dllSetPartPlacement = &dllSetPartPlacement;
    p.dllRotatePart = &setPartVector<&CArticModelManager::RotatePart>;
    p.dllShowPart = &switchPart<&CArticModelManager::ShowPart>;
    p.dllHidePart = &switchPart<&CArticModelManager::HidePart>;
}
