/*
 * Creates engines by subtype, loads and saves them as tagged streams, copies them, and gives the
 * default behaviour that engine models override. Tags read from a vehicle or included engine file
 * fill the design fields, and those from a situation fill the running state. The owner then sets
 * the vehicle and engine number and attaches the controls before Initialize binds the movable
 * parts. Each step, Simulate calls three update hooks that do nothing here, so a plain CEngine
 * keeps the speed and state it was given.
 */
#include "sim/engines/engine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <new>
#include <vector>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_object.h"
#include "sim/aero_part_manager.h"
#include "sim/air.h"
#include "sim/artic_part_model.h"
#include "sim/engines/engine_controls.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Source name passed along with the line number in each exception raised here.
constexpr const char* kSource = "core/SIMENGN";

} // namespace

namespace {

// The kinds of included file being read, outermost first.
std::vector<uint32_t> gOpenIncludes;

// An engine file and the propeller file it names: no deeper.
constexpr size_t kMaxIncludeDepth = 2;

} // namespace

// The names stand in the order of EEngineState, which starts at 1, so kEngineStarting (4) reads
// index 3, "STARTING". A new state needs its name at the matching place and the upper bound moved.
// The range test keeps a bad value read from a stream out of the array.
const char* engineStateName(int32_t state)
{
    static const char* const kNames[] = {"OFF", "RUNNING", "STOPPING", "STARTING", "MOTORING"};
    if (state < kEngineOff || state > kEngineMotoring) return "UNKNOWN";
    return kNames[state - kEngineOff];
}

// The caller owns the engine returned. Failure is raised, never returned as null. A creator that
// runs out of memory and gives null is reported the same way as a missing one.
CEngine* CreateEngine(STag subtype)
{
    CStreamableObject* made = nullptr;
    // Without a running situation the factory's table still knows the creators.
    if (gInstance) {
        made = gInstance->CreateInstance('engn', subtype);
    } else if (CreationCallback create = getTypeCreator('engn', subtype)) {
        made = create();
    }
    if (made == nullptr) raiseException("Engine is not registered", gMsgUnexpectedError, kSource, __LINE__);
    auto* engine = dynamic_cast<CEngine*>(made);
    // The tag is compared as well as the class, because a creator could build a valid engine of
    // some other subtype. The object is deleted before raising, as no one else holds it yet.
    if (engine == nullptr || engine->GetTypeTag() != subtype) {
        delete made;
        raiseException("CreateEngine: wrong engine type returned", gMsgUnexpectedError, kSource, __LINE__);
    }
    return engine;
}

// Must run before the first CreateEngine('engC'). The nothrow new turns a failed allocation into
// null, which CreateEngine then reports.
void registerEngineTypes()
{
    setTypeCreator('engn', 'engC', []() -> CStreamableObject* { return new (std::nothrow) CCarEngine; });
}

CEngine::CEngine(STag type) : typeTag(type) { }

// The movable parts are the only pointer the engine owns; the vehicle and the attached controls
// are left alone.
CEngine::~CEngine() { delete movableParts; }

// ---------------------------------------------------------------- streams

void readIncludedEngineFile(CStreamableObject& object, const VRKStr& name, uint32_t kind)
{
    // The stack of open kinds is shared by all objects being read. With 'ngnf' open, a 'prpf'
    // inside it is read as the second level, while another 'ngnf' is skipped by the kind test and
    // anything deeper by the size test.
    if (gOpenIncludes.size() >= kMaxIncludeDepth) return;
    if (std::find(gOpenIncludes.begin(), gOpenIncludes.end(), kind) != gOpenIncludes.end()) return;
    if (!isSafeDataFileName(name.getText())) return;
    CKegFileStream file("world", name.getText(), "rb", 'sveh', false, kTextStream);
    if (!file.IsOpen()) return;
    gOpenIncludes.push_back(kind);
    try {
        object.ReadObject(file, true);
    } catch (...) {
        // The entry is removed on failure too. Left behind, it would make every later include of
        // this kind be skipped silently.
        gOpenIncludes.pop_back();
        throw;
    }
    gOpenIncludes.pop_back();
}

void CEngine::ReadEngineFile(const VRKStr& name) { readIncludedEngineFile(*this, name, 'ngnf'); }

// Fills one field per tag and passes unknown tags to the base class. Tags without a value, such as
// 'igni' or 'fire', set their flag by being present; when absent, the field keeps what it had, so
// a load into a used engine does not clear it.
int CEngine::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bPos': stream.ReadVector(position); return kTagHandled;
    case 'irpm': stream.ReadDouble(idleRPM); return kTagHandled;
    // Both tags set the rated RPM; WriteTags writes only 'rrpm'.
    case 'rrpm':
    case 'mrpm': stream.ReadDouble(ratedRPM); return kTagHandled;
    case 'rbhp': stream.ReadDouble(ratedBHP); return kTagHandled;
    case 'srpm': stream.ReadDouble(starterMaxRPM); return kTagHandled;
    case 'nGt_': stream.ReadDouble(negativeGRate); return kTagHandled;
    case 'cowT': stream.ReadDouble(cowlCoolingTemperature); return kTagHandled;
    case 'cowD': stream.ReadDouble(cowlDrag); return kTagHandled;
    case 'extr': hasExtinguisher = 1; return kTagHandled;
    case 'eprt': {
        // A repeated 'eprt' replaces the earlier list. The pointer is cleared at once so that a
        // raise below cannot leave the destructor a deleted list to delete again.
        delete movableParts;
        movableParts = nullptr;
        auto* parts = new (std::nothrow) CAeroPartManager;
        if (parts == nullptr) raiseException("No memory for new engine parts", gMsgOutOfMemory, kSource, __LINE__);
        // Stored before reading, so the engine already owns the list if ReadObject throws.
        movableParts = parts;
        parts->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'ngnf':
        stream.ReadString(engineFile);
        // The named file is read at this point in the stream, so its values replace those of
        // earlier tags, and tags that follow 'ngnf' replace the file's.
        ReadEngineFile(engineFile);
        return kTagHandled;
    case 'drpm': stream.ReadDouble(rpm); return kTagHandled;
    case 'thro': stream.ReadDouble(throttle); return kTagHandled;
    case 'igni': ignition = 1; return kTagHandled;
    case 'sttr': starter = 1; return kTagHandled;
    case 'ignr': stream.ReadLong(igniters); return kTagHandled;
    case 'stat': stream.ReadInt(state); return kTagHandled;
    case 'fire': fireEnable = 1; return kTagHandled;
    case 'extg': fireExtinguishing = 1; return kTagHandled;
    case 'alrm': fireAlarm = 1; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CEngine::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The stream's own tag decides which half of the engine is written: a vehicle file gets the
    // design and returns early, a situation gets the running state, and any other kind gets only
    // what the base class writes.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == 'sveh') {
        stream.WriteTag('bPos', "-- Location WRT CG --");
        stream.WriteVector(position);
        stream.WriteTag('irpm', "-- idle rpm --");
        stream.WriteDouble(idleRPM);
        stream.WriteTag('rrpm', "-- rpm at rated bhp--");
        stream.WriteDouble(ratedRPM);
        stream.WriteTag('rbhp', "-- rated bhp --");
        stream.WriteDouble(ratedBHP);
        stream.WriteTag('srpm', "-- starter's max rpm --");
        stream.WriteDouble(starterMaxRPM);
        if (hasExtinguisher) stream.WriteTag('extr', "-- Engine Fire Extinguisher --");
        // Optional design values are written only above 0. Leaving them out loses nothing, since a
        // new engine starts them at 0.
        if (negativeGRate > 0.0) {
            stream.WriteTag('nGt_', "-- Negitive G Rate (g/s) --");
            stream.WriteDouble(negativeGRate);
        }
        if (cowlCoolingTemperature > 0.0) {
            stream.WriteTag('cowT', "-- Cowl Cooling Temperature --");
            stream.WriteDouble(cowlCoolingTemperature);
        }
        if (cowlDrag > 0.0) {
            stream.WriteTag('cowD', "-- Cowl Drag Coefficient --");
            stream.WriteDouble(cowlDrag);
        }
        if (movableParts) {
            stream.WriteTag('eprt', "-- Movable Engine Parts List --");
            movableParts->WriteObject(stream);
        }
        return;
    }
    if (kind != kSituationStream) return;
    // Running values still at their default of 0 are left out, which keeps a situation file short
    // and reads back the same into a new engine.
    if (rpm != 0.0) {
        stream.WriteTag('drpm', "-- current rpm --");
        stream.WriteDouble(rpm);
    }
    if (throttle != 0.0) {
        stream.WriteTag('thro', "-- current throttle --");
        stream.WriteDouble(throttle);
    }
    if (ignition) stream.WriteTag('igni', "-- ignition On --");
    if (starter) stream.WriteTag('sttr', "-- Starter Enabled --");
    if (igniters != 0) {
        stream.WriteTag('ignr', "-- Igniter State --");
        stream.WriteLong(igniters);
    }
    // An engine that is off says nothing: a new engine writes nothing here.
    if (state != 0 && state != kEngineOff) {
        stream.WriteTag('stat', "-- Engine Status --");
        stream.WriteInt(state);
    }
    if (fireEnable) stream.WriteTag('fire', "-- Engine Fire Enable --");
    if (fireExtinguishing) stream.WriteTag('extg', "-- Engine Fire Extinguishing --");
    if (fireAlarm) stream.WriteTag('alrm', "-- Fire Alarm Enabler --");
}

// ---------------------------------------------------------------- copies

void CEngine::CopyFrom(const CEngine& other)
{
    // Without this test, copying an engine onto itself would delete its movable parts and then
    // clone the deleted list.
    if (&other == this) return;
    // The fuel source, the engine number and the icing flag belong to where
    // the engine sits, not to its design.
    rpm = other.rpm;
    fuelFlow = other.fuelFlow;
    airflow = other.airflow;
    fuelAirRatio = other.fuelAirRatio;
    working = other.working;
    throttle = other.throttle;
    oilTemperature = other.oilTemperature;
    oilPressure = other.oilPressure;
    netTorque = other.netTorque;
    thrust = other.thrust;
    force = other.force;
    moment = other.moment;
    ignition = other.ignition;
    timeStep = other.timeStep;
    starter = other.starter;
    idleRPM = other.idleRPM;
    ratedRPM = other.ratedRPM;
    starterMaxRPM = other.starterMaxRPM;
    ratedBHP = other.ratedBHP;
    position = other.position;
    negativeGRate = other.negativeGRate;
    typeTag = other.typeTag;
    state = other.state;
    // The vehicle pointer, like the control pointers below, is shared with the source and not
    // owned. A copy meant for another aircraft needs SetVehicle and AttachControl again.
    vehicle = other.vehicle;
    engineFile = other.engineFile.getText();
    fireEnable = other.fireEnable;
    hasExtinguisher = other.hasExtinguisher;
    fireExtinguishing = other.fireExtinguishing;
    fireAlarm = other.fireAlarm;
    igniters = other.igniters;
    cowlFlap = other.cowlFlap;
    cowlCoolingTemperature = other.cowlCoolingTemperature;
    cowlDrag = other.cowlDrag;
    thrustAxis = other.thrustAxis;
    reverser = other.reverser;
    laggedLoadFactor = other.laggedLoadFactor;
    highPower = other.highPower;
    skipFuelCheck = other.skipFuelCheck;
    throttleControl = other.throttleControl;
    mixtureControl = other.mixtureControl;
    propellerControl = other.propellerControl;
    engineAntiIce = other.engineAntiIce;
    primeControl = other.primeControl;
    idleControl = other.idleControl;
    thrustReverseControl = other.thrustReverseControl;
    // The parts are cloned, not shared, because each engine deletes its own list.
    delete movableParts;
    movableParts = other.movableParts ? other.movableParts->Clone() : nullptr;
}

// The factory builds the object so that the copy has the same subclass as this engine, then
// CopyFrom fills it. The caller owns the result. Only a failure to create gives null; an exception
// from CopyFrom passes on to the caller, and the unique_ptr frees the half-made copy.
CEngine* CEngine::Clone() const
{
    std::unique_ptr<CEngine> copy;
    try {
        copy.reset(CreateEngine(typeTag));
    } catch (const VRK_BasicException&) {
        return nullptr;
    }
    copy->CopyFrom(*this);
    return copy.release();
}

// ---------------------------------------------------------------- set-up

CEventHandler* CEngine::FindDependent(STag dataTag)
{
    // The broadcast carries the engine number so that a system serving one engine can tell whether
    // it is meant. SetEngineNumber must therefore come before this call, or the question goes out
    // for engine 0.
    EventMessage message(vehicle ? static_cast<CEventHandler*>(vehicle) : nullptr);
    message.SetUser(EventMessage::HARDWARE, 0);
    message.SetUser(EventMessage::ENGINE, engineNumber);
    message.Broadcast('getd', static_cast<int32_t>(dataTag.getCode()), 0);
    return message.GetReceiver();
}

void CEngine::AddFiles(StringList& files)
{
    // An engine with no file of its own adds nothing; otherwise the name is listed under the world
    // folder.
    if (engineFile.getText()[0] == '\0') return;
    files.add(new VRKStr((std::string("world\\") + engineFile.getText()).c_str()));
}

void CEngine::AddFilesPass2(StringList&) { }
void CEngine::AddFilesPass3(StringList&) { }

// Call after the parts are read, SetVehicle is done and the controls are attached. The model is
// handed over before AttachAll, and it is null when there is no vehicle or its model manager is
// not a CArticPartModel.
void CEngine::Initialize()
{
    if (!movableParts) return;
    CArticPartModel* model = nullptr;
    if (vehicle) model = dynamic_cast<CArticPartModel*>(vehicle->GetModelManager());
    movableParts->SetModel(model);
    movableParts->AttachAll();
    // The reverser parts are bound only here, so a thrust reverse control attached later does not
    // move them until Initialize runs again.
    if (thrustReverseControl) movableParts->BindDeploy(VRKStr("REVERSER"), thrustReverseControl->GetValue());
}

// The tests are independent, not a chain of else, because one subsystem may fill several roles and
// must then land in each field. Attaching a second subsystem of the same role replaces the first,
// and a null argument changes nothing.
void CEngine::AttachControl(CSystemRole* dependent)
{
    if (auto* c = dynamic_cast<CThrottleControlRole*>(dependent)) throttleControl = c;
    if (auto* c = dynamic_cast<CMixtureControlRole*>(dependent)) mixtureControl = c;
    if (auto* c = dynamic_cast<CPropellerControlRole*>(dependent)) propellerControl = c;
    if (auto* c = dynamic_cast<CEngineAntiIceRole*>(dependent)) engineAntiIce = c;
    if (auto* c = dynamic_cast<CPrimeControlRole*>(dependent)) primeControl = c;
    if (auto* c = dynamic_cast<CFuelSourceRole*>(dependent)) fuelSource = c;
    if (auto* c = dynamic_cast<CIdleControlRole*>(dependent)) idleControl = c;
    if (auto* c = dynamic_cast<CThrustReverseControlRole*>(dependent)) thrustReverseControl = c;
}

// ---------------------------------------------------------------- frame

void CEngine::Simulate()
{
    UpdateStarter();
    UpdateCore();
    UpdateState();
}

void CEngine::Animate()
{
    if (movableParts) movableParts->UpdateAll();
}

// Does nothing for a vehicle at full fidelity. Otherwise the state comes from shaft speed alone,
// which overwrites states such as starting or stopping.
void CEngine::FollowLoFidelityVehicle()
{
    if (!vehicle || !vehicle->IsLoFidelitySim()) return;
    timeStep = vehicle->GetTimeStep();
    state = rpm > 0.0 ? kEngineRunning : kEngineOff;
}

// Empty hooks for engine models to override.
void CEngine::AttachToModel() { }
void CEngine::UpdateStarter() { }
void CEngine::UpdateCore() { }
void CEngine::UpdateState() { }

void CEngine::UnlockThrottle()
{
    if (throttleControl) throttleControl->Unlock();
}

void CEngine::LockThrottle()
{
    if (throttleControl) throttleControl->Lock();
}

// Goes through the virtual PrintState, so a model that prints more there shows it in the debug
// text as well.
void CEngine::DrawDebugText(int* x, int* y) { PrintState(x, y); }

void CEngine::PrintState(int* x, int* y) { PrintTextLine(x, y, "State: %s", engineStateName(state)); }

float CEngine::GetRPMFactor()
{
    // Equal or reversed limits would make the division below meaningless, so the engine counts as
    // idling.
    if (ratedRPM <= idleRPM) return 1.0f;
    // With idle at 600 and rated at 2600, 1600 RPM gives 1 + 1000 / 2000 = 1.5. Speeds below idle
    // stay at 1, but there is no upper limit: 3600 RPM gives 2.5.
    return static_cast<float>(1.0 + std::max(0.0, rpm - idleRPM) / (ratedRPM - idleRPM));
}

// These defaults call the virtual GetRPMFactor, so overriding that one method changes all three.
float CEngine::GetShaftFactor() { return GetRPMFactor(); }
float CEngine::GetSpoolFactor() { return GetRPMFactor(); }
float CEngine::GetRPMFraction() { return GetRPMFactor() - 1.0f; }

// ---------------------------------------------------------------- questions and settings

SVector CEngine::GetPosition() { return position; }
void CEngine::SetVehicle(CVehicle* v) { vehicle = v; }
void CEngine::SetTimeStep(double dt) { timeStep = dt; }
SVector CEngine::GetForce() { return force; }
SVector CEngine::GetMoment() { return moment; }
double CEngine::GetThrottle() { return throttle; }
double CEngine::GetRPM() { return rpm; }
double CEngine::GetTorque() { return netTorque; }
double CEngine::GetThrust() { return thrust; }
// Quantities the base engine does not model read as 0, so a caller can ask any engine for them
// without knowing its type.
double CEngine::GetStaticThrust() { return 0.0; }
int CEngine::IsRunning() { return state == kEngineRunning; }
int CEngine::IsStarting() { return state == kEngineStarting; }
double CEngine::GetEGT() { return 0.0; }
double CEngine::GetCHT() { return 0.0; }
double CEngine::GetITT() { return 0.0; }
double CEngine::GetManifoldPressure() { return 0.0; }
double CEngine::GetOilTemperature() { return oilTemperature; }
double CEngine::GetOilPressure() { return oilPressure; }
double CEngine::GetN1() { return 0.0; }
double CEngine::GetN2() { return 0.0; }
double CEngine::GetMixture() { return 0.0; }
double CEngine::GetPropellerLever() { return 0.0; }
double CEngine::GetCarburetorIce() { return 0.0; }
double CEngine::GetConditionLever() { return 0.0; }
int32_t CEngine::GetState() { return state; }
void CEngine::SetStarter(int on) { starter = on; }
int CEngine::GetStarter() { return starter; }

int CEngine::GetIgniter(int which)
{
    // Igniters are numbered 1 and 2; any other number reads as off here and is ignored by
    // SetIgniter.
    if (which != 1 && which != 2) return 0;
    return (igniters >> (which - 1)) & 1;
}

void CEngine::SetIgniter(int which, int on)
{
    if (which != 1 && which != 2) return;
    // Igniter 2 is the bit of value 2. With igniter 1 already on, switching 2 on takes the mask
    // from 1 to 3, and switching 1 off then leaves 2.
    const int32_t bit = 1 << (which - 1);
    igniters = on ? (igniters | bit) : (igniters & ~bit);
}

void CEngine::SetThrottle(double x)
{
    // Written so that NaN lands on 0.
    throttle = x >= 0.0 ? std::min(x, 1.0) : 0.0;
}

// Levers and settings the base engine lacks are accepted and ignored, so callers need not test the
// engine's type first.
void CEngine::SetMixture(double) { }
void CEngine::SetPropellerLever(double) { }
void CEngine::SetCarburetorIce(double) { }
void CEngine::SetDeice(int) { }
void CEngine::SetFeather(int) { }
void CEngine::SetConditionLever(double) { }
void CEngine::AddPrime(double) { }
void CEngine::SetReverser(double x) { reverser = x; }
double CEngine::GetReverser() { return reverser; }
double CEngine::GetFuelFlow() { return fuelFlow; }
double CEngine::GetAirflow() { return airflow; }
int CEngine::GetHighPower() { return highPower; }
void CEngine::SetHighPower(int on) { highPower = on; }
int CEngine::IsAPU() { return 0; }
int CEngine::GetBetaMode() { return 0; }

int32_t CEngine::SetRunningAt(double x)
{
    // With idle at 600 and rated at 2600, x = 0.5 gives 1600 RPM and a running engine. The
    // fraction is not clamped, so a value above 1 goes past rated RPM.
    rpm = idleRPM + (ratedRPM - idleRPM) * x;
    state = x != 0.0 ? kEngineRunning : kEngineOff;
    return state;
}

CAir* CEngine::GetAir() { return vehicle ? vehicle->Air() : nullptr; }
CVehicle* CEngine::Vehicle() { return vehicle; }
void CEngine::SetEngineNumber(int32_t number) { engineNumber = number; }

// An engine with no fuel source attached always has fuel. With one attached, a set skipFuelCheck
// answers yes once and is cleared by that call, so the next call asks the source; calling this is
// therefore not free of side effects.
int CEngine::IsFuelAvailable()
{
    if (fuelSource && !skipFuelCheck) return fuelSource->IsFuelAvailable();
    skipFuelCheck = 0;
    return 1;
}

void CEngine::ConsumeFuel()
{
    // The demand is set to 0 with the ignition off, rather than left alone, so the source does not
    // keep the last flow it was given.
    if (fuelSource) fuelSource->SetDemand(ignition ? fuelFlow : 0.0);
}

void CEngine::GetLocalAirVelocity(SVector& velocity)
{
    if (!vehicle) {
        velocity = SVector();
        return;
    }
    // An engine away from the centre of gravity also moves with the vehicle's rotation, so the
    // cross product of the turn rate and its position is added. At position zero the term vanishes
    // and the vehicle's own air velocity remains.
    velocity = vehicle->GetBodyAirVelocity() + vehicle->GetBodyAngularVelocity().Cross(position);
}

double CEngine::GetDensity()
{
    // Without a vehicle or its air the density is 0, so callers that divide by it must test first.
    CAir* air = vehicle ? GetAir() : nullptr;
    return air ? air->GetDensity() : 0.0;
}

void CEngine::PresetRunning() { }
// The flag describes this installed engine, so CopyFrom does not carry it over.
void CEngine::SetIcing(int on) { icing = on; }
