/*
 * Lets add-ons read and change the running situation through plain functions and flat records
 * instead of engine classes. An object entry looks up the caller's handle anew on every call,
 * answers 0 when no suitable object is found, and otherwise copies values between the engine's
 * types and the caller's record. The return value tells whether the call worked; a value that was
 * asked for travels through the out pointer. The entries for time, fog, view and run state use
 * gSituation and other engine globals instead of a handle. installDLLSimServices puts the
 * functions into the shared service table, so it has to run before an add-on calls through that
 * table.
 */
#include "systems/addons/dll_sim_services.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/type_registry.h"
#include "foundation/time/vrk_time.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/addons/dll_message.h"
#include "shell/addons/dll_records.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/body/simulated_object.h"
#include "sim/dll_object_handles.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/wheels/suspension_manager.h"

namespace {

// Brace initialisation refuses a narrowing conversion, so the fields of SDLLVector must be able to
// hold the engine's components without loss; changing their type to a smaller one stops this line
// from compiling.
SDLLVector dllVector(const SVector& vector) { return SDLLVector{vector.x, vector.y, vector.z}; }
SVector engineVector(const SDLLVector& vector) { return SVector(vector.x, vector.y, vector.z); }

// An entry that reads one value of a simulated object into the caller's space.
template <class Out, class Read> int32_t readSimulated(SDLLObjectHandle* handle, Out* out, Read read)
{
    CSimulatedObject* object = dllSimulatedObject(handle);
    // On failure the caller's variable is left untouched, so an add-on has to look at the return
    // value before it uses what is in there.
    if (!object || !out) return 0;
    *out = read(*object);
    return 1;
}

// The expression is pasted into a lambda without captures whose parameter is called o, so it can
// use o and globals but nothing from the handle or the out pointer. A comma outside parentheses
// would split the macro argument in two.
#define ZAV_SIMULATED_VECTOR(name, expression)                                                          \
    int32_t name(SDLLObjectHandle* handle, SDLLVector* out)                                             \
    {                                                                                                   \
        return readSimulated(handle, out, [](const CSimulatedObject& o) { return dllVector(expression); }); \
    }
// The cast brings whatever the expression yields down to float, which keeps about seven
// significant digits.
#define ZAV_SIMULATED_FLOAT(name, expression)                                                               \
    int32_t name(SDLLObjectHandle* handle, float* out)                                                      \
    {                                                                                                       \
        return readSimulated(handle, out, [](const CSimulatedObject& o) { return static_cast<float>(expression); }); \
    }

// Velocity relative to the air is velocity over the ground minus the wind, and both must be in the
// same axes: inertial with GetWind, body with GetBodyWind. For example, 200 along an axis with a
// wind of 30 along the same axis gives 170. True airspeed is the length of the body version of
// that difference. The x acceleration with gravity divides the gravity force by the mass, and
// takes the gravity part as 0 for a massless object so that it never divides by zero. Weight is
// mass times 32.174, so a mass of 100 gives 3217.4.
ZAV_SIMULATED_VECTOR(dllGetBodyVelocity, o.GetBodyVelocity())
ZAV_SIMULATED_VECTOR(dllGetInertialVelocity, o.GetInertialVelocity())
ZAV_SIMULATED_VECTOR(dllGetAngularVelocity, o.GetBodyAngularVelocity())
ZAV_SIMULATED_VECTOR(dllGetInertialAcceleration, o.GetInertialAcceleration())
ZAV_SIMULATED_VECTOR(dllGetBodyAcceleration, o.GetBodyAcceleration())
ZAV_SIMULATED_VECTOR(dllGetBodyForce, o.GetNonGravityForce())
ZAV_SIMULATED_VECTOR(dllGetBodyGravityForce, o.GetGravityForce())
ZAV_SIMULATED_VECTOR(dllGetAirVelocity, o.GetInertialVelocity() - o.GetWind())
ZAV_SIMULATED_VECTOR(dllGetBodyAirVelocity, o.GetBodyVelocity() - o.GetBodyWind())
ZAV_SIMULATED_VECTOR(dllGetWind, o.GetWind())
ZAV_SIMULATED_VECTOR(dllGetBodyWind, o.GetBodyWind())
ZAV_SIMULATED_FLOAT(dllGetSpeed, o.GetSpeed())
ZAV_SIMULATED_FLOAT(dllGetVerticalSpeed, o.GetInertialVelocity().y)
ZAV_SIMULATED_FLOAT(dllGetVerticalAcceleration, o.GetVerticalAcceleration())
ZAV_SIMULATED_FLOAT(dllGetBodyAccelerationXWithGravity,
    o.GetBodyAcceleration().x + (o.GetTotalMass() != 0.0 ? o.GetGravityForce().x / o.GetTotalMass() : 0.0))
ZAV_SIMULATED_FLOAT(dllGetHeightAboveGround, o.GetModelHeightAboveGround())
ZAV_SIMULATED_FLOAT(dllGetAltitude, o.GetPosition().altitude)
ZAV_SIMULATED_FLOAT(dllGetWeight, o.GetTotalMass() * 32.174)
ZAV_SIMULATED_FLOAT(dllGetTrueAirspeed, (o.GetBodyVelocity() - o.GetBodyWind()).Length())
ZAV_SIMULATED_FLOAT(dllGetWindSpeed, o.GetWindSpeed())
ZAV_SIMULATED_FLOAT(dllGetWindDirection, WrapDegrees360(o.GetWindDirection()))
ZAV_SIMULATED_FLOAT(dllGetHeadwind, o.GetHeadwind())
ZAV_SIMULATED_FLOAT(dllGetBodyWindZ, o.GetBodyWind().z)
ZAV_SIMULATED_FLOAT(dllGetLargestExtent, o.GetBoundingBoxMaxExtent())
// The air data come from the object's weather data; without any the object
// answers the standard day (59 F, 29.92 inHg, 1116.39 ft/s).
ZAV_SIMULATED_FLOAT(dllGetPressureAltitude, o.GetPressureAltitude())
ZAV_SIMULATED_FLOAT(dllGetDensityAltitude, o.GetDensityAltitude())
ZAV_SIMULATED_FLOAT(dllGetOutsideAirTemperature, o.GetAirTemperature())
ZAV_SIMULATED_FLOAT(dllGetAirPressure, o.GetAirPressure())
ZAV_SIMULATED_FLOAT(dllGetTotalAirTemperature, o.GetTotalAirTemperature())
ZAV_SIMULATED_FLOAT(dllGetMachNumber, o.GetMachNumber())

#undef ZAV_SIMULATED_VECTOR
#undef ZAV_SIMULATED_FLOAT

int32_t dllGetObjectGroundFlag(SDLLObjectHandle* handle, int32_t* out)
{
    // The lambda returns the engine's own type and the assignment in readSimulated converts it to
    // the caller's int32_t.
    return readSimulated(handle, out, [](const CSimulatedObject& o) { return o.GetGroundContact(); });
}

// -1 on open terrain, else the surface word the scenery under it gave.
int32_t dllGetObjectContactSurface(SDLLObjectHandle* handle, int32_t* out)
{
    return readSimulated(handle, out, [](const CSimulatedObject& o) { return o.GetGroundType(); });
}

// 0 while the vehicle is off the ground; on wheels 0 (none touch), 2 (all)
// or 3 (some); otherwise what its bounding surfaces report.
int32_t dllGetVehicleGroundContact(SDLLObjectHandle* handle, int32_t* out)
{
    CVehicle* found = dllVehicle(handle);
    if (!found || !out) return 0;
    // This starting value is also the answer for a vehicle that is on the ground but has neither a
    // usable suspension manager nor bounding surfaces.
    int32_t state = 0;
    if (found->GetGroundContact()) {
        // Wheels are asked only under full simulation. A vehicle with a suspension manager that is
        // not fully simulated falls through to its bounding surfaces, so the two kinds of answer
        // are never mixed in one call.
        if (found->IsFullSimulation() && found->GetSuspensionManager())
            state = found->GetSuspensionManager()->GetContactSummary();
        else if (const CBoundingSurfaceManager* surfaces = found->GetBoundingSurfaces())
            state = surfaces->GetContactState();
    }
    *out = state;
    return 1;
}

// 1 when every gear is up (or down); a vehicle without a gear manager
// answers 1 to both.
int32_t dllIsVehicleGearUp(SDLLObjectHandle* handle, int32_t* out)
{
    CVehicle* found = dllVehicle(handle);
    if (!found || !out) return 0;
    *out = found->IsGearUp() ? 1 : 0;
    return 1;
}

// This is asked of the vehicle separately and is not the opposite of dllIsVehicleGearUp: while
// some gears are up and others down, both entries answer 0 through the out pointer.
int32_t dllIsVehicleGearDown(SDLLObjectHandle* handle, int32_t* out)
{
    CVehicle* found = dllVehicle(handle);
    if (!found || !out) return 0;
    *out = found->IsGearDown() ? 1 : 0;
    return 1;
}

int32_t dllAreVehicleBrakesApplied(SDLLObjectHandle* handle, int32_t* out)
{
    CVehicle* found = dllVehicle(handle);
    if (!found || !out) return 0;
    // A vehicle without a suspension manager still counts as a successful call: it returns 1 and
    // writes 0, meaning that no brake is applied.
    const CSuspensionManager* wheels = found->GetSuspensionManager();
    *out = wheels && wheels->AnyBrakeApplied() ? 1 : 0;
    return 1;
}

// An entry that changes one value of a simulated object.
template <class In, class Write> int32_t writeSimulated(SDLLObjectHandle* handle, const In* in, Write write)
{
    CSimulatedObject* object = dllSimulatedObject(handle);
    // Both checks come before the write, so a failed call changes nothing in the object.
    if (!object || !in) return 0;
    write(*object, *in);
    return 1;
}

// The velocities an add-on sets are over the ground; the object keeps its
// air velocity and derives its ground velocities and its speed from that, so
// the wind goes in first.
int32_t dllSetBodyVelocity(SDLLObjectHandle* handle, SDLLVector* velocity)
{
    return writeSimulated(handle, velocity,
        [](CSimulatedObject& o, const SDLLVector& v) { o.SetBodyAirVelocity(engineVector(v) + o.GetBodyWind()); });
}

int32_t dllSetInertialVelocity(SDLLObjectHandle* handle, SDLLVector* velocity)
{
    return writeSimulated(handle, velocity,
        [](CSimulatedObject& o, const SDLLVector& v) { o.SetInertialAirVelocity(engineVector(v) + o.GetWind()); });
}

int32_t dllSetAngularVelocity(SDLLObjectHandle* handle, SDLLVector* velocity)
{
    return writeSimulated(handle, velocity,
        [](CSimulatedObject& o, const SDLLVector& v) { o.SetBodyAngularVelocity(engineVector(v)); });
}

int32_t dllSetSpeed(SDLLObjectHandle* handle, float* speed)
{
    return writeSimulated(handle, speed,
        [](CSimulatedObject& o, float s) { o.SetBodyAirVelocity(SVector(0.0, 0.0, s) + o.GetBodyWind()); });
}

// ---- objects of the situation

int32_t dllLoadObject(const char* name, SDLLObjectHandle* out)
{
    // The situation is required from the start because it receives the object at the end; without
    // one the file is not even opened.
    if (!name || !out || !gSituation) return 0;
    // An object file is a description ('sveh'): read as situation state a
    // vehicle's systems and radios would be looked for, not made.
    CKegFileStream stream("", name, "rt", kStaticDataStream, true, kTextStream);
    // The file must contain a 'wobj' tag, and the value read after it is the subtype that picks
    // the creation callback. A file without the tag, or with a subtype that has no creator, ends
    // the call before any object exists.
    if (!stream.IsOpen() || !stream.FindTag('wobj')) return 0;
    STag subtype;
    stream.ReadTagValue(subtype);
    CreationCallback create = getTypeCreator('wobj', subtype);
    if (!create) return 0;
    // The unique_ptr owns the new object until the cast has shown that it is a CWorldObject, so an
    // object of another class is deleted on the early return. After release the raw pointer is
    // handed to the situation, and nothing may return between those two steps or the object would
    // leak.
    std::unique_ptr<CStreamableObject> made(create());
    auto* object = dynamic_cast<CWorldObject*>(made.get());
    if (!object) return 0;
    made.release();
    // The object reads its contents before it joins the situation, so the situation does not
    // receive a half-filled object.
    object->ReadObject(stream, true);
    gSituation->AddWorldObject(object);
    *out = SDLLObjectHandle{object->GetSerialNumber(), 'wobj', static_cast<int32_t>(subtype.getCode())};
    return 1;
}

int32_t dllRemoveObject(SDLLObjectHandle* handle)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object) return 0;
    // The handle holds a serial number and not a pointer, so the caller's record is left as it is
    // here. Whether it still names an object can be asked with dllObjectExists.
    gSituation->RemoveWorldObject(object, true);
    return 1;
}

// Builds an engine message from the flat record, sends it, and writes the message's final state
// back over the same record. The record is therefore both input and output, and an add-on that
// wants to keep its original id, group or value must copy them before the call.
void dllSendMessage(SDLLMessage* flat)
{
    if (!flat) return;
    EventMessage message(gSituation);
    message.SetId(flat->id);
    message.SetGroup(flat->group);
    message.SetResult(flat->result);
    // The cast does no check, so the receiver field must hold either null or a pointer that really
    // is a CEventHandler pointer.
    message.SetReceiver(static_cast<CEventHandler*>(flat->receiver));
    for (int field = 0; field < EventMessage::kUserFields; ++field) message.SetUser(field, flat->user[field]);
    // The data type decides which member of the value is read, for example value.i for kTypeInt
    // and value.p for the pointer types. Any other type leaves the message without a value.
    // Pointers are passed on as they are, so what they point to must stay alive during the call.
    switch (flat->dataType) {
    case EventMessage::kTypeChar: message.SetChar(flat->value.c); break;
    case EventMessage::kTypeInt: message.SetInt(flat->value.i); break;
    case EventMessage::kTypeReal: message.SetReal(flat->value.r); break;
    case EventMessage::kTypeIntPtr: message.SetIntPtr(static_cast<int32_t*>(flat->value.p)); break;
    case EventMessage::kTypeRealPtr: message.SetRealPtr(static_cast<double*>(flat->value.p)); break;
    case EventMessage::kTypeCharPtr: message.SetCharPtr(static_cast<char*>(flat->value.p)); break;
    case EventMessage::kTypeVoid: message.SetVoid(flat->value.p); break;
    default: break;
    }
    // A message with a receiver goes to that one handler; a null receiver turns the same call into
    // a broadcast.
    if (message.GetReceiver())
        message.Send(flat->id, flat->group, message.GetSystem());
    else
        message.Broadcast(flat->id, flat->group, message.GetSystem());
    // Results are read from the message and not from the earlier input, since handlers may have
    // changed it on the way. The sender is filled in only here; a sender the add-on put into the
    // record is not used.
    flat->id = message.GetId();
    flat->group = message.GetGroup();
    flat->dataType = message.GetDataType();
    flat->result = message.GetResult();
    flat->sender = message.GetSender();
    flat->receiver = message.GetReceiver();
    for (int field = 0; field < EventMessage::kUserFields; ++field) flat->user[field] = message.GetUser(field);
    copyMessageValue(message, *flat);
}

bool isNavaidModel(const CWorldObject* object)
{
    // find answers 0 for an object that is not in the list, which fits lists whose positions start
    // at 1.
    return gSituation && gSituation->GetNavaidModelObjectList().find(object) != 0;
}

// The first match wins, so the order matters. A navaid model that is also a CModelObject is
// reported as 'nmdl' only because the list is searched before the cast to CModelObject; with those
// two lines swapped it would come out as 'mobj'.
int32_t subtypeOf(CWorldObject* object)
{
    if (dynamic_cast<CAirplane*>(object)) return 'plan';
    if (dynamic_cast<CAirport*>(object)) return 'airp';
    if (isNavaidModel(object)) return 'nmdl';
    if (dynamic_cast<CModelObject*>(object)) return 'mobj';
    return 'wobj';
}

// Copies serial numbers and type codes into a linked list for the add-on, which gives it back
// through dllFreeObjectList. With airplanes set, the entries are marked 'plan' without testing the
// objects, so the flag may be used only with a list that holds nothing but airplanes.
int32_t listObjects(const CWorldObjectList& list, SDLLObjectListEntry** head, bool airplanes)
{
    CDLLListBuilder<SDLLObjectListEntry> builder(head);
    // Positions run from 1 up to and including count().
    for (uint16_t position = 1; position <= list.count(); ++position) {
        CWorldObject* object = list.at(position);
        // Empty places are passed over, so the returned count can be smaller than the length of
        // the engine's list.
        if (!object) continue;
        SDLLObjectListEntry* entry = builder.Append();
        // When no further entry can be made the loop stops, and the caller gets the entries built
        // so far with a count that matches them.
        if (!entry) break;
        entry->id = object->GetSerialNumber();
        entry->type = 'wobj';
        entry->subtype = airplanes ? 'plan' : subtypeOf(object);
    }
    return builder.Count();
}

int32_t dllListAirplanes(SDLLObjectListEntry** head)
{
    return gSituation ? listObjects(gSituation->GetAirplaneList(), head, true) : 0;
}

int32_t dllListObjects(SDLLObjectListEntry** head)
{
    return gSituation ? listObjects(gSituation->GetWorldObjects(), head, false) : 0;
}

void dllFreeObjectList(SDLLObjectListEntry* first) { freeDLLList(first); }

int32_t dllGetUserObject(SDLLObjectHandle* out)
{
    // The handle is cleared before the search, so when there is no situation or no controlled
    // object the caller gets 0 and an empty handle, not the remains of an earlier call.
    if (!out) return 0;
    *out = SDLLObjectHandle{};
    CWorldObject* user = gSituation ? gSituation->FindControlled() : nullptr;
    if (!user) return 0;
    int32_t subtype = 'wobj';
    // A simulated object reports its own type code. The cast to CModelObject comes second so that
    // it catches only objects that are not simulated; everything else stays 'wobj'.
    if (dynamic_cast<CSimulatedObject*>(user)) subtype = static_cast<int32_t>(user->GetType().getCode());
    else if (dynamic_cast<CModelObject*>(user)) subtype = 'mobj';
    *out = SDLLObjectHandle{user->GetSerialNumber(), 'wobj', subtype};
    return 1;
}

// Tests run from the narrowest class to the widest, because a cast also succeeds for derived
// classes. The codes differ from those of subtypeOf: this entry tells 'vehi' and 'sobj' apart but
// has no code for airports or navaid models, so the two answers should not be compared with each
// other.
int32_t dllGetObjectKind(SDLLObjectHandle* handle, int32_t* out)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object || !out) return 0;
    if (dynamic_cast<CAirplane*>(object)) *out = 'plan';
    else if (dynamic_cast<CVehicle*>(object)) *out = 'vehi';
    else if (dynamic_cast<CSimulatedObject*>(object)) *out = 'sobj';
    else if (dynamic_cast<CModelObject*>(object)) *out = 'mobj';
    else *out = 'wobj';
    return 1;
}

int32_t dllObjectExists(SDLLObjectHandle* handle) { return dllWorldObject(handle) ? 1 : 0; }

int32_t dllGetObjectPosition(SDLLObjectHandle* handle, SDLLPosition* out)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object || !out) return 0;
    // The record takes longitude as a double, while the engine keeps it in a type of its own that
    // needs the explicit cast.
    const SPosition& position = object->GetPosition();
    *out = SDLLPosition{position.latitude, static_cast<double>(position.longitude), position.altitude};
    return 1;
}

int32_t dllSetObjectPosition(SDLLObjectHandle* handle, SDLLPosition* position)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object || !position) return 0;
    object->SetPosition(SPosition(position->latitude, position->longitude, position->altitude, 1));
    return 1;
}

int32_t dllGetObjectOrientation(SDLLObjectHandle* handle, SDLLVector* out)
{
    // Angles belong to CModelObject, so a handle to a plain world object has a position but gets 0
    // here.
    CModelObject* object = dllModelObject(handle);
    if (!object || !out) return 0;
    *out = dllVector(object->GetAngles());
    return 1;
}

int32_t dllSetObjectOrientation(SDLLObjectHandle* handle, SDLLVector* angles)
{
    CModelObject* object = dllModelObject(handle);
    if (!object || !angles) return 0;
    object->SetAngles(engineVector(*angles));
    return 1;
}

// Clears size bytes and copies at most size - 1 characters.
void copyIntoBuffer(char* buffer, int32_t size, const char* text)
{
    if (!buffer || size <= 0) return;
    copyDLLText(buffer, static_cast<size_t>(size), text);
}

// Returns 1 whenever the object exists, even if the buffer is null or its size is not positive; in
// that case nothing is copied.
int32_t dllGetObjectName(SDLLObjectHandle* handle, char* buffer, int32_t size)
{
    CModelObject* object = dllModelObject(handle);
    if (!object) return 0;
    copyIntoBuffer(buffer, size, object->GetName().getText());
    return 1;
}

int32_t dllSetObjectName(SDLLObjectHandle* handle, const char* name)
{
    CModelObject* object = dllModelObject(handle);
    if (!object) return 0;
    // A null name is replaced here so that SetName is never handed a null pointer.
    object->SetName(name ? name : "");
    return 1;
}

int32_t dllGetVehicleTailNumber(SDLLObjectHandle* handle, char* buffer, int32_t size)
{
    CVehicle* found = dllVehicle(handle);
    if (!found) return 0;
    copyIntoBuffer(buffer, size, found->GetTailNumber().getText());
    return 1;
}

int32_t dllSetVehicleTailNumber(SDLLObjectHandle* handle, const char* text)
{
    CVehicle* found = dllVehicle(handle);
    if (!found) return 0;
    found->SetTailNumber(text ? text : "");
    return 1;
}

// The first radio of the vehicle's manager that shares a kind bit with the
// mask and has unit number 0; a radio whose band does not hold the frequency
// refuses it.
int32_t dllTuneVehicleRadio(SDLLObjectHandle* handle, int32_t kindMask, int32_t, float frequency)
{
    // Three answers are possible: 0 when the handle names no vehicle, -1 when there is no radio
    // manager, no matching radio or the frequency is refused, and 1 once the radio is tuned. The
    // third parameter has no name and does not influence the choice of radio.
    CVehicle* found = dllVehicle(handle);
    if (!found) return 0;
    const SRadioEntry& entry = gVehicleEquipmentHooks.radio;
    CEquipment* manager = found->GetRadioManager();
    // The radio code is reached only through these function pointers, and all three must be set
    // before any of them is called.
    if (!manager || !entry.firstOfKind || !entry.accepts || !entry.tune) return -1;
    // Unit 0 here is any unit, as it addresses every unit in subsystem
    // messages: vehicles number their radios from 1.
    void* radio = entry.firstOfKind(*manager, kindMask);
    // The frequency is widened once, so accepts and tune see exactly the same number.
    const double tuned = frequency;
    if (!radio || !entry.accepts(radio, tuned)) return -1;
    entry.tune(radio, tuned, 0);
    return 1;
}

// A longitude difference wrapped into plus or minus 648000 arc-seconds.
double wrappedLongitude(double difference)
{
    while (difference > 648000.0) difference -= 1296000.0;
    while (difference < -648000.0) difference += 1296000.0;
    return difference;
}

// Tells whether an object lies strictly inside the box between two opposite corners, which may be
// given in either order. Points on an edge are outside, and so is everything when both corners
// share a latitude or a longitude.
int32_t dllIsObjectInBox(SDLLObjectHandle* handle, SDLLPosition* corner1, SDLLPosition* corner2)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object || !corner1 || !corner2) return 0;
    const SPosition& position = object->GetPosition();
    const double lat = position.latitude;
    const bool latitudeInside = (lat > corner1->latitude && lat < corner2->latitude) ||
        (lat > corner2->latitude && lat < corner1->latitude);
    // The box spans the shorter way from the first corner's longitude to the
    // second's, across the date line when that is shorter.
    const double width = wrappedLongitude(corner2->longitude - corner1->longitude);
    // Both differences are measured from the first corner, which makes the date line vanish. With
    // corners at 640000 and -640000 the width is -1280000, wrapped to 16000. An object at -645000
    // has an offset of -1285000, wrapped to 11000, and is inside because 11000 lies between 0 and
    // 16000.
    const double offset = wrappedLongitude(static_cast<double>(position.longitude) - corner1->longitude);
    const bool longitudeInside =
        (width > 0.0 && offset > 0.0 && offset < width) || (width < 0.0 && offset < 0.0 && offset > width);
    return latitudeInside && longitudeInside ? 1 : 0;
}

// The object's simplification is its default camera set: a vehicle also
// gives up its cockpit, fuel and radio equipment and its flight recorder.
int32_t dllSimplifyObject(SDLLObjectHandle* handle)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object) return 0;
    object->CreateDefaultCameras();
    return 1;
}

int32_t dllIsObjectAtAirport(SDLLObjectHandle* handle, const char* key)
{
    CWorldObject* object = dllWorldObject(handle);
    if (!object || !key) return 0;
    const CWorldObjectList& airports = gSituation->GetAirportList();
    for (uint16_t position = 1; position <= airports.count(); ++position) {
        auto* airport = dynamic_cast<CAirport*>(airports.at(position));
        // The comparison is exact, including upper and lower case, and the first airport with this
        // key settles the answer. An unknown key gives 0, the same as an object outside the
        // airport.
        if (airport && std::strcmp(airport->GetKey().getText(), key) == 0)
            return airport->Contains(object->GetPosition()) ? 1 : 0;
    }
    return 0;
}

// ---- the situation's state

int32_t dllSetFogColor(int32_t red, int32_t green, int32_t blue)
{
    // The colour is stored before the situation is checked, so it remains in these globals even
    // when the call returns 0.
    fogConstantR = red;
    fogConstantG = green;
    fogConstantB = blue;
    if (!gSituation) return 0;
    gSituation->UpdateFogColour();
    return 1;
}

// The current camera of the camera object; 0 without a camera object or camera.
int32_t dllIsInteriorView(void)
{
    auto* object = dynamic_cast<CModelObject*>(gCameraObject);
    return object && object->IsInteriorView() ? 1 : 0;
}

int32_t dllIsExteriorView(void)
{
    auto* object = dynamic_cast<CModelObject*>(gCameraObject);
    return object && object->IsExteriorView() ? 1 : 0;
}

// Both flags must be exactly 1; any other value, even a non-zero one, counts as not running.
int32_t dllIsSimulationRunning(void) { return gSimulateFlag == 1 && gSimulationRunning == 1 ? 1 : 0; }

// The caller must provide room for three values. They are zeroed first, so without a situation the
// date reads as three zeros. The same pointer is returned, null included.
int32_t* dllGetDate(int32_t* out)
{
    if (!out) return out;
    out[0] = out[1] = out[2] = 0;
    if (gSituation) gSituation->GetTime().GetDate(out[0], out[1], out[2]);
    return out;
}

int32_t dllSetDate(int32_t month, int32_t day, int32_t year)
{
    if (!gSituation) return 0;
    // The change is made on a copy of the current time, and only SetTimeOfDay makes it take effect
    // in the situation.
    CVRKTime time = gSituation->GetTime();
    time.SetDate(month, day, year);
    gSituation->SetTimeOfDay(time);
    return 1;
}

// Works like dllGetDate but needs room for four values: hour, minute, second and millisecond, the
// same layout that dllAddSeconds expects.
int32_t* dllGetTime(int32_t* out)
{
    if (!out) return out;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (gSituation) gSituation->GetTime().GetTime(out[0], out[1], out[2], out[3]);
    return out;
}

int32_t dllSetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    if (!gSituation) return 0;
    CVRKTime time = gSituation->GetTime();
    time.SetTime(hour, minute, second, millisecond);
    gSituation->SetTimeOfDay(time);
    return 1;
}

int32_t dllGetDayPeriod(void)
{
    // Phases 0, 2 and 3 become 1, 3 and 4. Phase 1, any other number and the -1 that stands for a
    // missing situation all become 2.
    switch (gSituation ? gSituation->GetDayPhase() : -1) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return 2;
    }
}

// Adds seconds, which may be negative, to a time of four values in place and returns the new
// millisecond part, or 0 for a null pointer. It works only on the caller's array: the situation's
// clock is not touched and a passed midnight is not reported.
int32_t dllAddSeconds(int32_t* time, float seconds)
{
    if (!time) return 0;
    const int64_t total = static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
    // The first cast makes the whole sum 64 bits wide. Adding 1.25 seconds to 23:59:59.500 gives
    // 86399500 + 1250 = 86400750, and the remainder by one day is 750, so the result is
    // 00:00:00.750.
    int64_t milliseconds = ((static_cast<int64_t>(time[0]) * 60 + time[1]) * 60 + time[2]) * 1000 + time[3] + total;
    constexpr int64_t kDay = 24LL * 3600 * 1000;
    milliseconds %= kDay;
    // The remainder of a negative number is negative or zero in C++. Taking half a second from
    // midnight gives -500, which this turns into 86399500, or 23:59:59.500.
    if (milliseconds < 0) milliseconds += kDay;
    time[3] = static_cast<int32_t>(milliseconds % 1000);
    time[2] = static_cast<int32_t>(milliseconds / 1000 % 60);
    time[1] = static_cast<int32_t>(milliseconds / 60000 % 60);
    time[0] = static_cast<int32_t>(milliseconds / 3600000);
    return time[3];
}

} // namespace

// The functions above are local to this source file, so the table is how they are reached from
// outside: a new service needs a line here as well as a field in SDLLServices. Fields that are not
// assigned here keep their earlier content.
void installDLLSimServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllLoadObject = &dllLoadObject;
    p.dllRemoveObject = &dllRemoveObject;
    p.dllSendMessage = &dllSendMessage;
    p.dllListAirplanes = &dllListAirplanes;
    p.dllListObjects = &dllListObjects;
    p.dllFreeObjectList = &dllFreeObjectList;
    p.dllGetUserObject = &dllGetUserObject;
    p.dllGetObjectKind = &dllGetObjectKind;
    p.dllObjectExists = &dllObjectExists;
    p.dllGetObjectPosition = &dllGetObjectPosition;
    p.dllSetObjectPosition = &dllSetObjectPosition;
    p.dllGetObjectOrientation = &dllGetObjectOrientation;
    p.dllSetObjectOrientation = &dllSetObjectOrientation;
    p.dllGetBodyVelocity = &dllGetBodyVelocity;
    p.dllSetBodyVelocity = &dllSetBodyVelocity;
    p.dllGetInertialVelocity = &dllGetInertialVelocity;
    p.dllSetInertialVelocity = &dllSetInertialVelocity;
    p.dllGetAngularVelocity = &dllGetAngularVelocity;
    p.dllSetAngularVelocity = &dllSetAngularVelocity;
    p.dllGetSpeed = &dllGetSpeed;
    p.dllSetSpeed = &dllSetSpeed;
    p.dllGetVerticalSpeed = &dllGetVerticalSpeed;
    p.dllGetInertialAcceleration = &dllGetInertialAcceleration;
    p.dllGetBodyAcceleration = &dllGetBodyAcceleration;
    p.dllGetVerticalAcceleration = &dllGetVerticalAcceleration;
    p.dllGetBodyAccelerationXWithGravity = &dllGetBodyAccelerationXWithGravity;
    p.dllGetObjectName = &dllGetObjectName;
    p.dllSetObjectName = &dllSetObjectName;
    p.dllGetVehicleTailNumber = &dllGetVehicleTailNumber;
    p.dllSetVehicleTailNumber = &dllSetVehicleTailNumber;
    p.dllGetHeightAboveGround = &dllGetHeightAboveGround;
    p.dllGetAltitude = &dllGetAltitude;
    p.dllGetBodyForce = &dllGetBodyForce;
    p.dllGetBodyGravityForce = &dllGetBodyGravityForce;
    p.dllGetWeight = &dllGetWeight;
    p.dllGetAirVelocity = &dllGetAirVelocity;
    p.dllGetBodyAirVelocity = &dllGetBodyAirVelocity;
    p.dllGetTrueAirspeed = &dllGetTrueAirspeed;
    p.dllGetWind = &dllGetWind;
    p.dllGetBodyWind = &dllGetBodyWind;
    p.dllGetWindSpeed = &dllGetWindSpeed;
    p.dllGetWindDirection = &dllGetWindDirection;
    p.dllGetHeadwind = &dllGetHeadwind;
    p.dllGetBodyWindZ = &dllGetBodyWindZ;
    p.dllGetLargestExtent = &dllGetLargestExtent;
    p.dllGetObjectGroundFlag = &dllGetObjectGroundFlag;
    p.dllGetPressureAltitude = &dllGetPressureAltitude;
    p.dllGetDensityAltitude = &dllGetDensityAltitude;
    p.dllGetOutsideAirTemperature = &dllGetOutsideAirTemperature;
    p.dllGetAirPressure = &dllGetAirPressure;
    p.dllGetTotalAirTemperature = &dllGetTotalAirTemperature;
    p.dllGetMachNumber = &dllGetMachNumber;
    p.dllGetVehicleGroundContact = &dllGetVehicleGroundContact;
    p.dllIsVehicleGearUp = &dllIsVehicleGearUp;
    p.dllIsVehicleGearDown = &dllIsVehicleGearDown;
    p.dllAreVehicleBrakesApplied = &dllAreVehicleBrakesApplied;
    p.dllGetObjectContactSurface = &dllGetObjectContactSurface;
    p.dllSimplifyObject = &dllSimplifyObject;
    p.dllIsInteriorView = &dllIsInteriorView;
    p.dllIsExteriorView = &dllIsExteriorView;
    p.dllTuneVehicleRadio = &dllTuneVehicleRadio;
    p.dllIsObjectInBox = &dllIsObjectInBox;
    p.dllIsObjectAtAirport = &dllIsObjectAtAirport;
    p.dllSetFogColor = &dllSetFogColor;
    p.dllIsSimulationRunning = &dllIsSimulationRunning;
    p.dllGetDate = &dllGetDate;
    p.dllSetDate = &dllSetDate;
    p.dllGetTime = &dllGetTime;
    p.dllSetTime = &dllSetTime;
    p.dllGetDayPeriod = &dllGetDayPeriod;
    p.dllAddSeconds = &dllAddSeconds;
}
