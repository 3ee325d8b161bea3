#pragma once
// How the add-on services find the situation's object a handle names: by
// the world object's unique serial number, tested against the class the
// entry needs. Every lookup gives null for a null handle, no situation, an
// unknown id or an object of another class.
struct SDLLObjectHandle;
class CModelObject;
class CSimulatedObject;
class CVehicle;
class CWorldObject;

CWorldObject* dllWorldObject(const SDLLObjectHandle* handle);
CModelObject* dllModelObject(const SDLLObjectHandle* handle);
CSimulatedObject* dllSimulatedObject(const SDLLObjectHandle* handle);
// Vehicles are looked up among the objects the situation steps.
CVehicle* dllVehicle(const SDLLObjectHandle* handle);
