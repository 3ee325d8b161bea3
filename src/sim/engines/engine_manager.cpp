// The engine manager's list, streams and questions; its input (keys,
// joystick levers, control sets) is in engine_manager_input.cpp.
#include "sim/engines/engine_manager.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_object.h"
#include "shell/controls/control_manager.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_control_set.h"
#include "sim/vehicle/vehicle.h"

namespace {

constexpr const char* kEngineManagerSource = "core/SIMENGN";

} // namespace

// owner may be null, as in Clone; GetAir and GetVehicle then give null until SetVehicle supplies a
// vehicle.
CEngineManager::CEngineManager(CVehicle* owner) : keys(std::make_unique<CControlManager>()), vehicle(owner)
{
    keys->SetOwner(this);
    keys->AddDevice('keyb');
    keys->AddDevice('joys');
    keys->AddDevice('PFC ');
}

CEngineManager::~CEngineManager()
{
    DeleteEngines();
    DeleteControlSets();
}

CEngine* CEngineManager::GetEngine(int n) const
{
    // Numbers start at 1, so engine 1 sits at index 0, and both 0 and count + 1 give null. Nothing
    // is reported here; Checked is the variant that reports.
    if (n < 1 || n > GetEngineCount()) return nullptr;
    return engines[static_cast<size_t>(n - 1)].get();
}

CEngine* CEngineManager::Checked(int n, const char* condition) const
{
    // A number from data or from another subsystem never indexes past the list.
    if (!engineCheck(n >= 1 && n <= GetEngineCount(), condition, kEngineManagerSource)) return nullptr;
    return GetEngine(n);
}

// Takes ownership of the engine and ignores null. The vehicle is not passed on, so an engine added
// after SetVehicle has to get it some other way.
void CEngineManager::AddEngine(CEngine* engine)
{
    if (engine) engines.emplace_back(engine);
}

// ---------------------------------------------------------------- streams

int CEngineManager::ReadTag(STag tag, CStream& stream)
{
    // The kind of stream decides what an 'engn' entry means: a vehicle stream creates a new
    // engine, while a situation stream carries a number and restores the state of an engine
    // already in the list. The vehicle therefore has to be read before its situation.
    const uint32_t kind = stream.GetStreamTag().getCode();
    switch (tag.getCode()) {
    case 'engn': {
        STag subtype;
        stream.ReadTagValue(subtype);
        // A control-set file gives control sets only: its engines would be
        // added again at every rebuild.
        if (readingControlSetFile) {
            // The subtype has already been read, so only the engine's object remains to be passed
            // over.
            stream.SkipObject();
            return kTagHandled;
        }
        if (kind == 'sveh') {
            std::unique_ptr<CEngine> engine(CreateEngine(subtype));
            engine->ReadObject(stream, true);
            engine->SetVehicle(vehicle);
            engines.push_back(std::move(engine));
            return kTagHandled;
        }
        if (kind == kSituationStream) {
            int32_t n = 0;
            // The number stands between the subtype and the object, the order in which
            // WriteEngines puts them.
            stream.ReadInt(n);
            CEngine* engine = Checked(n, "engineList->GetCount() >= ndx");
            if (engine) engine->ReadObject(stream, true);
            else stream.SkipObject();
            return kTagHandled;
        }
        stream.SkipObject();
        return kTagHandled;
    }
    case 'cSet': {
        auto set = std::make_unique<CEngineControlSet>();
        set->ReadObject(stream, true);
        controlSets.push_back(std::move(set));
        return kTagHandled;
    }
    case 'csfn': {
        VRKStr name;
        stream.ReadString(name);
        // The name is read before this test so that the stream moves past it even when it is
        // refused. A name met inside a control-set file is ignored, which keeps one such file from
        // loading another; a refused name leaves controlSetFile as it was.
        if (readingControlSetFile || !isSafeDataFileName(name.getText())) return kTagHandled;
        controlSetFile = name;
        LoadControlSetFile();
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CEngineManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    WriteEngines(stream);
    // Engines go into whatever stream is given, but control sets belong to the vehicle's
    // definition and stay out of situations.
    if (stream.GetStreamTag() != 'sveh') return;
    for (const auto& set : controlSets) {
        stream.WriteTag('cSet', "-- Engine Control Set --");
        set->WriteObject(stream);
    }
}

void CEngineManager::WriteEngines(CStream& stream)
{
    const bool situation = stream.GetStreamTag() == kSituationStream;
    int number = 0;
    for (const auto& engine : engines) {
        ++number;
        stream.WriteTag('engn', "---- engine entry ----");
        stream.WriteTagValue(engine->GetTypeTag());
        // Only a situation needs the number, to find the existing engine on reading; in a vehicle
        // stream the order of the entries gives it.
        if (situation) stream.WriteInt(number);
        engine->WriteObject(stream);
    }
}

// Returns 1 when the file was read, and 0 when there is no name, a load is already under way or
// the file does not open. The file passes through ReadTag like any other stream, so its sets are
// appended to those already present; a caller that wants to replace them must empty the list
// first.
int CEngineManager::LoadControlSetFile()
{
    if (controlSetFile.getText()[0] == '\0' || readingControlSetFile) return 0;
    CKegFileStream file("world", controlSetFile.getText(), "rb", 'sveh', false, kTextStream);
    if (!file.IsOpen()) return 0;
    readingControlSetFile = true;
    try {
        ReadObject(file, true);
    } catch (...) {
        // The flag has to fall on failure too: left standing, it would make ReadTag skip every
        // later 'engn' entry and make this method return 0 from then on.
        readingControlSetFile = false;
        throw;
    }
    readingControlSetFile = false;
    return 1;
}

// ---------------------------------------------------------------- copies

void CEngineManager::CopyFrom(const CEngineManager& other)
{
    // Copying onto itself would delete the engines before they could be cloned.
    if (&other == this) return;
    rebuild = 1;
    DeleteEngines();
    for (const auto& engine : other.engines) {
        if (CEngine* copy = engine->Clone()) engines.emplace_back(copy);
    }
    focusPosition = other.focusPosition;
    focused = nullptr;
    if (other.focused) {
        int n = 0;
        for (int i = 1; i <= other.GetEngineCount(); ++i) {
            if (other.GetEngine(i) == other.focused) n = i;
        }
        // The focus is carried over by position, since other's pointer refers to an engine of
        // other's list. If n stays 0, or lies past the end because a Clone gave null, Checked
        // returns null and the focus falls back to all engines (position 0).
        focused = Checked(n, "engineList->GetCount() >= ndx");
        if (!focused) focusPosition = 0;
    }
    controlSetFile = other.controlSetFile.getText();
    // This also nulls the channel pointers. They are not copied from other, because those point at
    // sets that other owns.
    DeleteControlSets();
    for (const auto& set : other.controlSets) {
        auto copy = std::make_unique<CEngineControlSet>();
        copy->CopyFrom(*set);
        controlSets.push_back(std::move(copy));
    }
}

// The caller owns the result. CopyFrom does not touch the manager's vehicle pointer, so the copy
// has none until SetVehicle is called.
CEngineManager* CEngineManager::Clone() const
{
    auto* copy = new (std::nothrow) CEngineManager(nullptr);
    if (!copy) raiseException("No memory for new engine manager", gMsgOutOfMemory, kEngineManagerSource, __LINE__);
    copy->CopyFrom(*this);
    return copy;
}

// Creates an engine of the same type tag and then copies the state into it. A VRK_BasicException
// from the creation is turned into the same out-of-memory exception that a null result raises, so
// a caller sees one kind of failure for both.
void CEngineManager::AddEngineCopy(const CEngine& engine)
{
    CEngine* copy = nullptr;
    try {
        copy = CreateEngine(engine.GetTypeTag());
    } catch (const VRK_BasicException&) {
        copy = nullptr;
    }
    if (!copy) raiseException("No memory for new engine", gMsgOutOfMemory, kEngineManagerSource, __LINE__);
    copy->CopyFrom(engine);
    engines.emplace_back(copy);
}

void CEngineManager::DeleteEngines()
{
    engines.clear();
    // focused points into the list without owning anything, so it must be dropped together with
    // the engines; position 0 then stands for all engines.
    focused = nullptr;
    focusPosition = 0;
    iteration = 0;
}

void CEngineManager::ClearEngineList()
{
    // The engines belong to someone else from here on.
    for (auto& engine : engines) static_cast<void>(engine.release());
    // Every pointer has been released by now, so clearing destroys no engine. Whoever calls this
    // must already hold the engines elsewhere, or they are lost.
    engines.clear();
    focused = nullptr;
    focusPosition = 0;
    iteration = 0;
}

void CEngineManager::DeleteControlSets()
{
    // The entries of channels are plain pointers to these sets and would dangle if they were not
    // nulled below.
    controlSets.clear();
    for (auto& channel : channels) {
        for (auto*& set : channel) set = nullptr;
    }
}

// ---------------------------------------------------------------- iteration

void CEngineManager::ResetIteration() { iteration = 0; }

// One past the last, so that PreviousEngine starts with the last engine: with 3 engines, 4 steps
// back to 3.
void CEngineManager::ResetIterationToEnd() { iteration = GetEngineCount() + 1; }

CEngine* CEngineManager::NextEngine()
{
    if (engines.empty()) return nullptr;
    // Wraps round instead of ending: with 3 engines the positions run 1, 2, 3, 1. Null comes only
    // from an empty list, so a caller's loop has to count its steps by GetEngineCount.
    iteration = iteration >= GetEngineCount() ? 1 : iteration + 1;
    return GetEngine(iteration);
}

CEngine* CEngineManager::PreviousEngine()
{
    if (engines.empty()) return nullptr;
    iteration = iteration <= 1 ? GetEngineCount() : iteration - 1;
    return GetEngine(iteration);
}

// ---------------------------------------------------------------- whole list

void CEngineManager::AddFiles(StringList& files)
{
    if (controlSetFile.getText()[0] != '\0') {
        // Only a file of its own on disk is listed, not an archive member.
        CFileStream file("world", controlSetFile.getText(), "rb", 'sveh', false, kTextStream);
        if (file.IsOpen()) files.add(new VRKStr((std::string("world\\") + controlSetFile.getText()).c_str()));
    }
    for (auto& engine : engines) engine->AddFiles(files);
}

void CEngineManager::AddFilesPass2(StringList& files)
{
    for (auto& engine : engines) engine->AddFilesPass2(files);
}

void CEngineManager::AddFilesPass3(StringList& files)
{
    for (auto& engine : engines) engine->AddFilesPass3(files);
}

void CEngineManager::DrawDebugText(int* x, int* y)
{
    for (auto& engine : engines) engine->DrawDebugText(x, y);
}

// Remembered as well as passed on, because ReadTag hands the stored vehicle to engines that are
// read later.
void CEngineManager::SetVehicle(CVehicle* owner)
{
    vehicle = owner;
    for (auto& engine : engines) engine->SetVehicle(owner);
}

// APUs are not left out here, nor in the moment, the fire alarms or the average RPM, unlike in the
// throttle and running-state questions below.
SVector CEngineManager::GetTotalForce()
{
    SVector sum;
    for (auto& engine : engines) sum += engine->GetForce();
    return sum;
}

SVector CEngineManager::GetTotalMoment()
{
    SVector sum;
    for (auto& engine : engines) sum += engine->GetMoment();
    return sum;
}

double CEngineManager::GetFirstStaticThrust() { return engines.empty() ? 0.0 : engines.front()->GetStaticThrust(); }

int CEngineManager::GetAPUCount()
{
    return static_cast<int>(std::count_if(engines.begin(), engines.end(), [](auto& e) { return e->IsAPU() != 0; }));
}

CEngine* CEngineManager::GetAPU(int i)
{
    int seen = 0;
    for (auto& engine : engines) {
        // i counts APUs only, from 1, since seen grows just for them: in a list of two engines
        // followed by two APUs, GetAPU(2) gives the fourth entry. An i of 0 or less matches
        // nothing.
        if (engine->IsAPU() && ++seen == i) return engine.get();
    }
    return nullptr;
}

void CEngineManager::SetFireAlarms(int on)
{
    for (auto& engine : engines) engine->SetFireAlarm(on);
}

int CEngineManager::IsAnyFireAlarm()
{
    return std::any_of(engines.begin(), engines.end(), [](auto& e) { return e->GetFireAlarm() != 0; }) ? 1 : 0;
}

void CEngineManager::SetAllRunningAt(double x)
{
    for (auto& engine : engines) engine->SetRunningAt(x);
}

void CEngineManager::PresetAllRunning()
{
    for (auto& engine : engines) engine->PresetRunning();
}

float CEngineManager::GetAverageRPMFraction()
{
    // No engine, no fraction (rather than 0 / 0).
    if (engines.empty()) return 0.0f;
    float sum = 0.0f;
    for (auto& engine : engines) sum += engine->GetRPMFraction();
    // Capped after averaging, not per engine: fractions of 1.1 and 0.7 give 0.9, while 1.1 and 1.0
    // give 1.
    return std::min(1.0f, sum / static_cast<float>(engines.size()));
}

double CEngineManager::GetMinimumThrottle()
{
    // Starting at 1 makes this the answer when the list holds no engine but APUs;
    // GetMaximumThrottle gives 0 in that case.
    double least = 1.0;
    for (auto& engine : engines) {
        if (!engine->IsAPU()) least = std::min(least, engine->GetThrottle());
    }
    return least;
}

double CEngineManager::GetMaximumThrottle()
{
    double most = 0.0;
    for (auto& engine : engines) {
        if (!engine->IsAPU()) most = std::max(most, engine->GetThrottle());
    }
    return most;
}

// An engine still stopping counts as stopped here, whereas AreEnginesAllOff accepts only
// kEngineOff. With nothing but APUs, or no engine, both give 1, and so does AreEnginesAllRunning;
// a caller that needs a real running engine should ask IsAnyEngineRunning.
int CEngineManager::AreEnginesAllStopped()
{
    for (auto& engine : engines) {
        const int32_t state = engine->GetState();
        if (!engine->IsAPU() && state != kEngineOff && state != kEngineStopping) return 0;
    }
    return 1;
}

int CEngineManager::AreEnginesAllRunning()
{
    for (auto& engine : engines) {
        if (!engine->IsAPU() && engine->GetState() != kEngineRunning) return 0;
    }
    return 1;
}

int CEngineManager::IsAnyEngineRunning()
{
    for (auto& engine : engines) {
        if (!engine->IsAPU() && engine->GetState() == kEngineRunning) return 1;
    }
    return 0;
}

int CEngineManager::AreEnginesAllOff()
{
    for (auto& engine : engines) {
        if (!engine->IsAPU() && engine->GetState() != kEngineOff) return 0;
    }
    return 1;
}

void CEngineManager::UnlockThrottles()
{
    for (auto& engine : engines) engine->UnlockThrottle();
}

void CEngineManager::LockThrottles()
{
    for (auto& engine : engines) engine->LockThrottle();
}

void CEngineManager::SetIcing(int on)
{
    for (auto& engine : engines) engine->SetIcing(on);
}

void CEngineManager::InitializeEngines()
{
    int number = 0;
    for (auto& engine : engines) {
        // The number equals the engine's position, the same n that GetEngine takes, and is set
        // first so that it is in place when Initialize runs.
        engine->SetEngineNumber(++number);
        engine->Initialize();
    }
    rebuild = 1;
}

void CEngineManager::Simulate(double dt)
{
    for (auto& engine : engines) {
        // The step must be set before Simulate, which takes no argument. Each engine finishes its
        // whole step, fire included, before the next one begins.
        engine->SetTimeStep(dt);
        engine->Simulate();
        engine->UpdateFire();
    }
}

void CEngineManager::AnimateEngines()
{
    for (auto& engine : engines) engine->Animate();
}

void CEngineManager::AttachToModel()
{
    for (auto& engine : engines) engine->AttachToModel();
}

CAir* CEngineManager::GetAir() { return vehicle ? vehicle->Air() : nullptr; }
CVehicle* CEngineManager::GetVehicle() { return vehicle; }

// ---------------------------------------------------------------- one engine by number

namespace {

// These two differ only in the text reported; the test in Checked is the same, and it also refuses
// numbers below 1.
constexpr const char* kInRange = "engineList->GetCount() >= n";
constexpr const char* kInRangeInline = "engineList->GetCount() >= engNum";

// For lever settings: 1.3 becomes 1 and -0.2 becomes 0.
double clampUnit(double x) { return std::clamp(x, 0.0, 1.0); }

} // namespace

// Defines a manager method that forwards to the engine's method of the same name and gives 0 for a
// number out of range. A new getter of this kind also needs its declaration in the class and a
// method of that name in CEngine whose result converts to double.
#define ENGINE_GETTER(name, condition)                                                                                 \
    double CEngineManager::name(int n)                                                                                 \
    {                                                                                                                  \
        CEngine* engine = Checked(n, condition);                                                                       \
        return engine ? engine->name() : 0.0;                                                                          \
    }
ENGINE_GETTER(GetThrottle, kInRangeInline)
ENGINE_GETTER(GetRPM, kInRangeInline)
ENGINE_GETTER(GetMixture, kInRange)
ENGINE_GETTER(GetPropellerLever, kInRange)
ENGINE_GETTER(GetEGT, kInRange)
ENGINE_GETTER(GetITT, kInRange)
ENGINE_GETTER(GetCHT, kInRange)
ENGINE_GETTER(GetManifoldPressure, kInRange)
ENGINE_GETTER(GetOilTemperature, kInRange)
ENGINE_GETTER(GetOilPressure, kInRange)
ENGINE_GETTER(GetCarburetorIce, kInRange)
ENGINE_GETTER(GetN1, kInRange)
ENGINE_GETTER(GetN2, kInRange)
ENGINE_GETTER(GetTorque, kInRange)
ENGINE_GETTER(GetConditionLever, kInRange)
ENGINE_GETTER(GetThrust, kInRange)
ENGINE_GETTER(GetFuelFlow, kInRange)
ENGINE_GETTER(GetAirflow, kInRange)
#undef ENGINE_GETTER

int CEngineManager::GetStarter(int n)
{
    CEngine* engine = Checked(n, kInRange);
    return engine ? engine->GetStarter() : 0;
}

int CEngineManager::GetIgniter(int n, int which)
{
    CEngine* engine = Checked(n, kInRange);
    return engine ? engine->GetIgniter(which) : 0;
}

void CEngineManager::SetStarter(int n, int on)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetStarter(on);
}

void CEngineManager::SetIgniter(int n, int which, int on)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetIgniter(which, on);
}

void CEngineManager::SetDeice(int n, int on)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetDeice(on);
}

void CEngineManager::SetFeather(int n, int on)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetFeather(on);
}

void CEngineManager::SetThrottle(int n, double x)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetThrottle(clampUnit(x));
}

void CEngineManager::SetMixture(int n, double x)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetMixture(clampUnit(x));
}

void CEngineManager::SetPropellerLever(int n, double x)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetPropellerLever(clampUnit(x));
}

void CEngineManager::SetConditionLever(int n, double x)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetConditionLever(clampUnit(x));
}

void CEngineManager::AddPrime(int n, double x)
{
    // Passed on unclamped, as an amount to add and not a lever position.
    if (CEngine* engine = Checked(n, kInRange)) engine->AddPrime(x);
}

void CEngineManager::SetCarburetorIce(int n, double x)
{
    if (CEngine* engine = Checked(n, kInRange)) engine->SetCarburetorIce(x);
}

int CEngineManager::IsEngineRunning(int n)
{
    CEngine* engine = Checked(n, kInRange);
    return engine && engine->GetState() == kEngineRunning;
}

// A number out of range is neither running nor off by these two questions, yet GetEngineState
// gives kEngineOff for it; the two ways of asking are not interchangeable there.
int CEngineManager::IsEngineOff(int n)
{
    CEngine* engine = Checked(n, kInRange);
    return engine && engine->GetState() == kEngineOff;
}

int32_t CEngineManager::GetEngineState(int n)
{
    // From here on the lookups go through GetEngine, so a number out of range is passed over
    // without a report.
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetState() : kEngineOff;
}

int CEngineManager::GetFireEnable(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetFireEnable() : 0;
}

void CEngineManager::SetFireEnable(int n, int on)
{
    if (CEngine* engine = GetEngine(n)) engine->SetFireEnable(on);
}

int CEngineManager::GetHasExtinguisher(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetHasExtinguisher() : 0;
}

void CEngineManager::SetHasExtinguisher(int n, int on)
{
    if (CEngine* engine = GetEngine(n)) engine->SetHasExtinguisher(on);
}

int CEngineManager::GetFireExtinguishing(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetFireExtinguishing() : 0;
}

void CEngineManager::SetFireExtinguishing(int n, int on)
{
    if (CEngine* engine = GetEngine(n)) engine->SetFireExtinguishing(on);
}

void CEngineManager::SetCowlFlap(int n, double x)
{
    if (CEngine* engine = GetEngine(n)) engine->SetCowlFlap(clampUnit(x));
}

void CEngineManager::SetReverser(int n, double x)
{
    // Unlike the cowl flap, the reverser value goes to the engine without being limited to 0 … 1.
    if (CEngine* engine = GetEngine(n)) engine->SetReverser(x);
}

double CEngineManager::GetReverser(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetReverser() : 0.0;
}

void CEngineManager::SetHighPower(int n, double on)
{
    // Truncated toward zero; a value no int holds counts as off.
    const bool fits = on > -2147483648.0 && on < 2147483648.0;
    // 1.9 becomes 1 and -0.5 becomes 0. A NaN fails both comparisons and so gives 0 too; the test
    // comes first because converting a double outside the range of int is undefined.
    if (CEngine* engine = GetEngine(n)) engine->SetHighPower(fits ? static_cast<int>(on) : 0);
}

int CEngineManager::GetHighPower(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetHighPower() : 0;
}

int CEngineManager::GetBetaMode(int n)
{
    CEngine* engine = GetEngine(n);
    return engine ? engine->GetBetaMode() : 0;
}

// The engine does not take ownership of the subsystem, so whoever offers it must keep it alive for
// as long as the engine may use it.
void CEngineManager::AttachControl(int n, CSystemRole* dependent)
{
    if (CEngine* engine = GetEngine(n)) engine->AttachControl(dependent);
}
