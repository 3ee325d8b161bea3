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
int32_t dllGetPartPosition(SDLLObjectHandle* handle, const char* part, SDLLVector* out)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !out) return 0;
    SVector feet;
    parts->GetPartPosition(part, feet);
    *out = dllVector(feet);
    return 1;
}

int32_t dllSetPartPosition(SDLLObjectHandle* handle, const char* part, SDLLVector* feet)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !feet) return 0;
    parts->SetPartPosition(part, engineVector(*feet));
    return 1;
}

int32_t dllGetPartRotation(SDLLObjectHandle* handle, const char* part, SDLLVector* out)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !out) return 0;
    SVector radians;
    parts->GetPartRotation(part, radians);
    *out = dllVector(radians);
    return 1;
}

int32_t dllSetPartRotation(SDLLObjectHandle* handle, const char* part, SDLLVector* radians)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !radians) return 0;
    parts->SetPartRotation(part, engineVector(*radians));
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

int32_t dllRotatePart(SDLLObjectHandle* handle, const char* part, SDLLVector* radians)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts || !radians) return 0;
    parts->RotatePart(part, engineVector(*radians));
    return 1;
}

int32_t dllShowPart(SDLLObjectHandle* handle, const char* part)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts) return 0;
    parts->ShowPart(part);
    return 1;
}

int32_t dllHidePart(SDLLObjectHandle* handle, const char* part)
{
    CArticModelManager* parts = partsOf(handle, part);
    if (!parts) return 0;
    parts->HidePart(part);
    return 1;
}

} // namespace

void installDLLPartServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllGetPartPosition = &dllGetPartPosition;
    p.dllSetPartPosition = &dllSetPartPosition;
    p.dllGetPartRotation = &dllGetPartRotation;
    p.dllSetPartRotation = &dllSetPartRotation;
    p.dllGetPartPlacement = &dllGetPartPlacement;
    p.dllSetPartPlacement = &dllSetPartPlacement;
    p.dllRotatePart = &dllRotatePart;
    p.dllShowPart = &dllShowPart;
    p.dllHidePart = &dllHidePart;
}
