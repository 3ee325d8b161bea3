// The system container: its entries, start-up, frame update and routing.
#include "systems/container/systems.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "platform/path.h"
#include "scenery/objects/world_object.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/body/simulated_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/container/check_set_manager.h"
#include "systems/electrical/battery.h"
#include "systems/network/announcer.h"

// Loads, wires, steps and saves the subsystems of one vehicle and routes messages among them.
// Subsystems sit in ssList by 1-based position, and saved games and topNdx refer to them by that
// position. A vehicle stream creates them; Initialize then connects them in passes and builds
// ssSimList and ssControlList, without which SimulateSystems and UpdateControlSystems do nothing.
// ReceiveMessage answers a message itself, hands it to the vehicle or offers it to the subsystems
// in list order until one returns 1. Some messages just set engineNumber, pendingName or
// pendingDelay, which a later UpdateSystems acts on.
SCheckSetHooks gCheckSetHooks;

namespace {

constexpr char kLogFileName[] = "subsystem.log";
constexpr char kAnnouncementFileName[] = "announce.svh";

void reportCheck(const char* expression, int line) { platform::checkFailed(expression, ZAV_SOURCE_FILE, line); }

// The delay after the comma of a 'Wait' text; anything but a number is 0.
float parseDelay(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod leaves end at text when it finds no number, and infinities, NaN and overflow fail
    // isfinite. Text after the number is ignored, so "2.5 s" gives 2.5.
    if (end == text || !std::isfinite(value)) return 0.0f;
    return static_cast<float>(value);
}

} // namespace

// A virtual call made during construction resolves to this class, so an Init override in a derived
// class does not run from here.
CSystems::CSystems(STag tag) { Init(tag); }

CSystems::~CSystems()
{
    // The subsystems go while the lists still exist, because DeleteSubsystems empties the
    // reference lists before it deletes what they point to.
    DeleteSubsystems();
    delete ssList;
    delete checklists;
    delete ssSimList;
    delete ssControlList;
    // Closed after the subsystems are gone, since they can obtain this pointer through
    // GetLogFilePointer.
    if (logFile) std::fclose(logFile);
}

// Sets every pointer without freeing an earlier value and allocates a new ssList, so it suits a
// freshly constructed object.
void CSystems::Init(STag tag)
{
    containerTag = tag;
    vehicle = nullptr;
    ssList = new CSubsystemList;
    ssSimList = nullptr;
    ssControlList = nullptr;
    substituteStart = 0;
    ftsCounter = 0;
    tellAnnouncements = 0;
    topNdx = 0;
    engineNumber = 0;
    electricalUpdate = 0;
    startState = kIdle;
    checklists = nullptr;
    logFile = nullptr;
    // An empty name means that no checklist is waiting; RunPendingChecklist tests its length.
    pendingName = VRKStr("");
    pendingDelay = 0.0f;
}

// ---------------------------------------------------------------- streams

int CSystems::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'subs':
        ReadSubsystemEntry(stream);
        return kTagHandled;
    case 'chck':
        ReadChecklists(stream);
        return kTagHandled;
    case 'dbug':
        // A repeated 'dbug' tag keeps the open log, as opening it again would truncate the file.
        // If the first open failed, the next tag tries again.
        if (!logFile) OpenLog();
        return kTagHandled;
    case 'tell':
        tellAnnouncements = 1;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

// A vehicle stream builds the set by appending one subsystem per entry, while a situation stream
// loads saved state into the subsystems already there. The situation entry therefore carries a
// position after its type tag, which WriteTags writes in the same order. For other stream kinds
// the object is skipped.
void CSystems::ReadSubsystemEntry(CStream& stream)
{
    STag type;
    stream.ReadTagValue(type);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kVehicleStream) {
        CreateByTag(type)->ReadObject(stream, true);
        return;
    }
    if (kind != kSituationStream) {
        stream.SkipObject();
        return;
    }
    int32_t ndx = 0;
    stream.ReadInt(ndx);
    // Every check is made before the position is used.
    const bool positive = VRK_CHECK(ndx > 0);
    // This tests the upper bound alone, so a negative position passes it; the positive test covers
    // that side. With two subsystems in the list, position 3 fails here.
    const bool inList = ssList && ssList->count() >= ndx;
    if (!inList) reportCheck("ssList && (ssList->GetCount() >= ndx)", __LINE__);
    // The short circuit keeps at() from being called with a position outside 1 to count, and from
    // narrowing such a value to 16 bits.
    const bool sameType = positive && inList && ssList->at(static_cast<uint16_t>(ndx))->GetTag() == type;
    if (positive && inList && !sameType) reportCheck("(*ssList)[ndx]->tag == type", __LINE__);
    // One failed check of the three is enough to end up here, so state is not read into a
    // subsystem of another type.
    if (!sameType) VRK_RAISE("Saved game is not compatible with SVH File", gMsgUnexpectedError);
    ssList->at(static_cast<uint16_t>(ndx))->ReadObject(stream, true);
}

void CSystems::ReadChecklists(CStream& stream)
{
    const STag kind = stream.GetStreamTag();
    if (!gCheckSetHooks.create) {
        // Kept as it came, so that writing the file again loses nothing.
        SRawItem item = readRawItem('chck', stream);
        // One item is kept per stream kind, so a second read of the same kind replaces the first
        // instead of writing two items later.
        for (SKeptChecklist& kept : mKeptChecklists) {
            if (kept.streamKind == kind) {
                kept.item = std::move(item);
                return;
            }
        }
        mKeptChecklists.push_back({kind, std::move(item)});
        return;
    }
    // A vehicle stream starts over with a new manager, bound before it reads its object. Other
    // stream kinds read into the manager that exists, so the vehicle stream has to come first.
    if (kind.getCode() == kVehicleStream) {
        delete checklists;
        checklists = gCheckSetHooks.create();
        if (checklists) checklists->Bind(this);
    }
    // Reached with null when the hook returned none or when a stream of another kind arrives
    // before a manager exists. Skipping the object leaves the stream at the next tag.
    if (!VRK_CHECK(checklists)) {
        stream.SkipObject();
        return;
    }
    checklists->ReadObject(stream, true);
}

void CSystems::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const bool situation = stream.GetStreamTag().getCode() == kSituationStream;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        CSubsystem* subsystem = ssList->at(i);
        if (!subsystem) continue;
        stream.WriteTag('subs', "-- Subsystem Entry --");
        stream.WriteTagValue(subsystem->GetTag());
        // The position counts empty slots too, because they are passed over without renumbering.
        // It must match the list that the vehicle file builds when the situation is read back.
        if (situation) stream.WriteInt(i);
        subsystem->WriteObject(stream);
    }
    if (checklists) {
        stream.WriteTag('chck', "-- Checklist List --");
        checklists->WriteObject(stream);
        return;
    }
    for (const SKeptChecklist& kept : mKeptChecklists) {
        // Kept items go back only into the kind of stream they came from, so a vehicle item does
        // not end up in a saved situation.
        if (kept.streamKind == stream.GetStreamTag()) writeRawItem(stream, kept.item);
    }
}

bool CSystems::HoldsNothing() const
{
    return (!ssList || ssList->count() == 0) && !checklists && mKeptChecklists.empty();
}

void CSystems::OpenLog()
{
    const std::string path = platform::resolvePath(kLogFileName);
    logFile = std::fopen(path.c_str(), "w");
}

void CSystems::WriteAnnouncements()
{
    const std::string path = platform::resolvePath(kAnnouncementFileName);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!VRK_CHECK(f)) return;
    {
        // The inner block destroys the stream before fclose, so the stream does not outlive the
        // file it writes to.
        CFileStream stream(f, 'sveh', true, kTextStream);
        for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
            if (auto* announcement = dynamic_cast<CAnnouncement*>(ssList->at(i))) announcement->WriteAnnouncers(stream);
        }
    }
    std::fclose(f);
}

// ---------------------------------------------------------------- the set

CSubsystem* CSystems::CreateByTag(STag tag)
{
    uint32_t type = tag.getCode();
    switch (type) {
    case 'eMAP':
    case 'eEGT':
    case 'eCHT':
    case 'eITT':
    case 'oilT':
        // The engine gauges share one class.
        type = 'egag';
        break;
    default:
        break;
    }
    // Positions are 16-bit, so a full list raises before anything is created that would have to be
    // freed.
    if (ssList && ssList->count() == UINT16_MAX) VRK_RAISE("Too many subsystems", gMsgUnexpectedError);
    CSubsystem* made = CreateSubsystem(STag(type));
    // The original tag is stored, not the class tag. An 'eEGT' entry is made as 'egag' but is
    // still found by FindSubsystemOfType and written again as 'eEGT'.
    made->SetTag(tag);
    made->SetOwner(vehicle);
    ssList->add(made);
    return made;
}

// Takes a 32-bit position and tests it before narrowing; otherwise 65537 would turn into 1 and
// return the wrong subsystem.
CSubsystem* CSystems::GetSubsystem(int32_t position) const
{
    if (!ssList || position < 1 || position > ssList->count()) return nullptr;
    return ssList->at(static_cast<uint16_t>(position));
}

CSubsystem* CSystems::FindSubsystemOfType(STag type) const
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        CSubsystem* subsystem = ssList->at(i);
        if (subsystem && subsystem->GetTag() == type) return subsystem;
    }
    return nullptr;
}

void CSystems::DeleteSubsystems()
{
    // The reference lists name the subsystems about to go.
    if (ssSimList) ssSimList->removeAll();
    if (ssControlList) ssControlList->removeAll();
    // Deleting from the back leaves the positions of the remaining subsystems unchanged while the
    // list shrinks.
    if (!ssList) return;
    while (ssList->count() > 0) delete static_cast<CSubsystem*>(ssList->removeAt(ssList->count()));
}

void CSystems::Reset()
{
    DeleteSubsystems();
    if (ssSimList) ssSimList->removeAll();
    if (ssControlList) ssControlList->removeAll();
}

// Stores the owner and passes it to the subsystems already in the list; later ones get it in
// CreateByTag. It does not register the vehicle as a receiver, which Initialize does.
void CSystems::SetVehicle(CVehicle* owner)
{
    vehicle = owner;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->SetOwner(owner);
    }
    if (checklists) checklists->Bind(this);
}

CSystems* CSystems::Clone()
{
    // The constructor gives the copy an empty ssList and no log file. The log stays with this
    // container, as two owners would both close it.
    auto* copy = new CSystems(containerTag);
    copy->vehicle = vehicle;
    copy->topNdx = topNdx;
    copy->engineNumber = engineNumber;
    copy->startState = startState;
    copy->pendingDelay = pendingDelay;
    copy->pendingName = pendingName;
    copy->Reset();
    delete copy->ssSimList;
    delete copy->ssControlList;
    // The reference lists point at the original's subsystems, so they are not copied. Initialize
    // builds the copy's own from the cloned set.
    copy->ssSimList = nullptr;
    copy->ssControlList = nullptr;
    if (!VRK_CHECK(copy->ssList)) return copy;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) copy->ssList->add(subsystem->Clone());
    }
    delete copy->checklists;
    copy->checklists = checklists ? checklists->Clone() : nullptr;
    // Bound to the copy, so that the cloned checklists send their actions to it and not to this
    // container.
    if (copy->checklists) copy->checklists->Bind(copy);
    copy->mKeptChecklists = mKeptChecklists;
    return copy;
}

void CSystems::AddSoundFiles(StringList& files)
{
    if (checklists) checklists->AddSoundFiles(files);
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->AddSoundFiles(files);
    }
}

// ---------------------------------------------------------------- start-up

void CSystems::Initialize()
{
    const uint16_t count = ssList ? ssList->count() : 0;
    CEventHandler* vehicleHandler = vehicle;
    for (uint16_t i = 1; i <= count; ++i) {
        CSubsystem* subsystem = ssList->at(i);
        if (!subsystem) continue;
        subsystem->SetOwner(vehicle);
        // Initialized again (a restart, a clone): the vehicle is already a
        // receiver, and a second entry would deliver every message twice.
        const CEventHandlerList* receivers = subsystem->GetReceivers();
        if (vehicleHandler && (!receivers || receivers->find(vehicleHandler) == 0))
            subsystem->AddReceiver(vehicleHandler);
        subsystem->Initialize();
        subsystem->Announce();
    }
    for (uint16_t i = 1; i <= count; ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->Connect();
    }
    topNdx = 0;
    // Each battery overwrites the one before, so the last one wins: with batteries at positions 2
    // and 5, topNdx becomes 5.
    for (uint16_t i = 1; i <= count; ++i) {
        if (dynamic_cast<CBattery*>(ssList->at(i))) topNdx = i;
    }
    if (vehicle && vehicle->IsLoFidelitySim()) {
        if (topNdx < 1) topNdx = 1;
    } else if (topNdx <= 0) {
        reportCheck("vehicle->IsLoFidelitySim() || topNdx > 0", __LINE__);
        topNdx = 1;
    }
    for (uint16_t i = 1; i <= count; ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->UpdateState();
    }
    BuildReferenceLists();
    if (tellAnnouncements) WriteAnnouncements();
}

// Rebuilds both lists from ssList. A list is created when its first member turns up, so null means
// there are none, and a subsystem that is both simulated and a control appears in both. The lists
// refer to subsystems that ssList owns.
void CSystems::BuildReferenceLists()
{
    delete ssSimList;
    delete ssControlList;
    ssSimList = nullptr;
    ssControlList = nullptr;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        CSubsystem* subsystem = ssList->at(i);
        if (!subsystem) continue;
        if (subsystem->IsSimulated()) {
            if (!ssSimList) ssSimList = new (std::nothrow) CSubsystemList(true);
            if (VRK_CHECK(ssSimList)) ssSimList->add(subsystem);
        }
        if (subsystem->IsControl()) {
            if (!ssControlList) ssControlList = new (std::nothrow) CSubsystemList(true);
            if (VRK_CHECK(ssControlList)) ssControlList->add(subsystem);
        }
    }
}

// ---------------------------------------------------------------- frames

double CSystems::GetFrameTime() const { return simulationFrameSeconds(); }

CEngineManager* CSystems::EngineManager() const { return vehicle ? engineManagerOf(*vehicle) : nullptr; }

// Returns the condition's value on every call but reports a failing expression once per container.
// The pointer itself is stored, not a copy of the text, so callers must pass a string that
// outlives the container, such as a literal.
bool CSystems::CheckOnce(bool holds, const char* expression, int line)
{
    if (holds) return true;
    for (const char* reported : mReportedChecks) {
        if (std::strcmp(reported, expression) == 0) return false;
    }
    mReportedChecks.push_back(expression);
    reportCheck(expression, line);
    return false;
}

// The electrical pass and the engine sequences need a fully simulated vehicle; the loop over the
// subsystems at the end runs in any case.
void CSystems::UpdateSystems()
{
    const double dt = GetFrameTime();
    if (vehicle && vehicle->IsFullSimulation()) {
        CheckOnce(topNdx > 0, "topNdx > 0", __LINE__);
        if (electricalUpdate) {
            // The old maxima are zeroed before UpdateLoads, so that a voltage from an earlier pass
            // does not remain as the maximum.
            ResetMaxVoltages();
            // An empty container has no source to run the pass from.
            if (CSubsystem* source = GetSubsystem(topNdx)) source->UpdateLoads();
            // Cleared after the pass, so a request raised while the loads are being updated is
            // dropped together with the one just served.
            ClearElectricalUpdate();
        }
        if (substituteStart) {
            // The checklist is queued and advanced once before the engines are preset to running.
            // The regular advance below follows, so the checklists move twice in this frame.
            SubstituteEngineStart();
            AdvanceChecklists();
            InstantEngineStart();
            substituteStart = 0;
        }
        AdvanceChecklists();
        RunPendingChecklist();
        PostEngineStart();
        PostEngineStop();
        // The sequence ended with no engine awaited and no checklist running, yet the engines did
        // not reach the state that returns it to kIdle. It is marked here and EngineStop is called
        // on the next update, not in this one.
        if (startState == kStopPending) {
            EngineStop();
        } else if (engineNumber == 0 && (startState == kStarting || startState == kStopping) &&
            (!checklists || !checklists->IsRunning())) {
            startState = kStopPending;
        }
    }
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        CSubsystem* subsystem = ssList->at(i);
        if (!subsystem) continue;
        // Simulated and control subsystems are updated each frame with the frame time. The others
        // are updated when TimeToUpdate returns a step, and with that step.
        if (subsystem->IsSimulated() || subsystem->IsControl()) {
            subsystem->Update(dt);
        } else if (const double step = subsystem->TimeToUpdate(dt); step != 0.0) {
            subsystem->Update(step);
        }
    }
}

void CSystems::SimulateSystems()
{
    const double dt = GetFrameTime();
    for (uint16_t i = 1; ssSimList && i <= ssSimList->count(); ++i) {
        CSubsystem* subsystem = ssSimList->at(i);
        if (!subsystem) continue;
        // UpdateSystems does not ask TimeToUpdate of a simulated subsystem, so its period is
        // applied here, to Simulate.
        if (const double step = subsystem->TimeToUpdate(dt); step != 0.0) subsystem->Simulate(step);
    }
}

void CSystems::UpdateControlSystems()
{
    for (uint16_t i = 1; ssControlList && i <= ssControlList->count(); ++i) {
        if (CSubsystem* subsystem = ssControlList->at(i)) subsystem->UpdateControls();
    }
}

void CSystems::ResetMaxVoltages()
{
    // SetMaxVoltage takes an address, hence the named zero.
    const double none = 0.0;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->SetMaxVoltage(&none);
    }
}

void CSystems::NotifyHookA(int32_t argument)
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->VehicleHookA(argument);
    }
}

void CSystems::NotifyHookB(int32_t argument)
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->VehicleHookB(argument);
    }
}

void CSystems::NotifyHookC()
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->VehicleHookC();
    }
}

void CSystems::NotifyHookD()
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->VehicleHookD();
    }
}

void CSystems::ResumeSystems()
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->Resume();
    }
}

void CSystems::PauseSystems()
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        if (CSubsystem* subsystem = ssList->at(i)) subsystem->Pause();
    }
}

int CSystems::LinkAnnouncer(CAnnouncer* announcer)
{
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        auto* announcement = dynamic_cast<CAnnouncement*>(ssList->at(i));
        // The first announcement that takes the announcer ends the search, so it is linked once at
        // most.
        if (announcement && announcement->LinkAnnouncer(announcer) == 1) return 1;
    }
    return 0;
}

void CSystems::DrawFTS()
{
    int x = 10;
    int y = 65;
    PrintTextLine(&x, &y, "FTS:%d", ftsCounter);
    // Starting again from zero makes the printed number the count since the previous draw.
    ftsCounter = 0;
}

// ---------------------------------------------------------------- messages

int CSystems::Broadcast(int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    int answer = CEventHandler::Broadcast(id, group, message);
    // The vehicle is asked when no receiver of the container answered 1. Its answer then replaces
    // the first one, and the final answer is also stored in the message for the sender.
    if (answer != 1 && vehicle) answer = vehicle->Broadcast(id, group, message);
    message->SetResult(answer);
    return answer;
}

int CSystems::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    if (group == 'aCam') {
        // Without a vehicle or a camera manager the message counts as handled, so it is not
        // offered to the subsystems.
        if (!vehicle || !vehicle->GetCameraManager()) return 1;
        // The vehicle hands back the camera messages it does not take; one
        // coming back while this one is out goes no further.
        if (mHandingCameraMessage) return 0;
        // The destructor clears the flag on each way out, including an exception. It stays set
        // during Distribute as well, so a camera message raised by a subsystem in that time is
        // also turned away.
        struct SHanding {
            bool& flag;
            explicit SHanding(bool& f) : flag(f) { flag = true; }
            ~SHanding() { flag = false; }
        } handing(mHandingCameraMessage);
        if (vehicle->ReceiveMessage(id, group, message) == 1) return 1;
        return Distribute(id, group, message);
    }
    if (id == 'refr' && AnswerComponent(group, message)) return 1;
    if (id == 'setd' && group == 'Wait') {
        QueueWaitingChecklist(message);
        return 1;
    }
    if (id == 'setd' && group == 'mEng') {
        int32_t engine = 0;
        message->GetInt(engine);
        // Engine 0 is stored as 1, because 0 in engineNumber means that no engine is awaited. A
        // negative number is kept and stands for all engines in PostEngineStart and
        // PostEngineStop.
        engineNumber = engine == 0 ? 1 : engine;
        return 1;
    }
    return Distribute(id, group, message);
}

// Returns 1 for a known group even when the component is null, and 0 for an unknown group, which
// ReceiveMessage then passes on to the subsystems.
int CSystems::AnswerComponent(int32_t group, EventMessage* message)
{
    void* component = nullptr;
    const char* missing = nullptr;
    switch (group) {
    case 'ENGM':
        component = EngineManager();
        missing = "vehicle->engine";
        break;
    case 'FUEL':
        component = vehicle ? vehicle->GetFuelManager() : nullptr;
        missing = "vehicle->fuel";
        break;
    case 'GEAR':
        component = vehicle ? vehicle->GetGearManager() : nullptr;
        missing = "vehicle->gearManager";
        break;
    case 'LITE':
        component = vehicle ? vehicle->GetLightManager() : nullptr;
        missing = "vehicle->vehicleLightManager";
        break;
    case 'PORT':
        component = vehicle ? vehicle->GetPorts() : nullptr;
        missing = "vehicle->pitotStaticSystem";
        break;
    case 'RADO':
        // The radio manager as the vehicle holds it.
        component = vehicle ? vehicle->GetRadioManager() : nullptr;
        missing = "vehicle->radio";
        break;
    case 'SFX_':
        component = vehicle ? vehicle->GetSoundEffects() : nullptr;
        missing = "vehicle->sfx";
        break;
    case 'SUSP':
        component = vehicle ? vehicle->GetSuspensionManager() : nullptr;
        missing = "vehicle->suspension";
        break;
    case 'SYST':
        component = this;
        break;
    case 'VEHO':
        component = vehicle;
        missing = "vehicle";
        break;
    default:
        return 0;
    }
    // A component the vehicle lacks answers null, so the asker's own denial
    // runs.
    if (!component && missing) reportCheck(missing, __LINE__);
    // The pointer travels as void*, so the receiver must cast it back to exactly the type that was
    // stored.
    message->SetVoid(component, this);
    return 1;
}

// Holds a single waiting checklist, so a new message replaces one still counting down. "Taxi,2.5"
// gives the name "Taxi" and a delay of 2.5 seconds; "Taxi" alone gives no delay.
void CSystems::QueueWaitingChecklist(EventMessage* message)
{
    const char* text = nullptr;
    VRKStr* string = nullptr;
    char* chars = nullptr;
    if (message->GetString(string) && string) text = string->getText();
    else if (message->GetCharPtr(chars) && chars) text = chars;
    if (!text) return;
    const char* comma = std::strchr(text, ',');
    // A comma in first place leaves no name before it, so the whole text is taken as the name.
    if (comma && comma > text) {
        pendingName = VRKStr(std::string(text, static_cast<size_t>(comma - text)).c_str());
        pendingDelay = parseDelay(comma + 1);
    } else {
        pendingName = VRKStr(text);
        pendingDelay = 0.0f;
    }
}

int CSystems::Distribute(int32_t id, int32_t group, EventMessage* message)
{
    // A change concerns only the subsystem that published it.
    if (id == 'chan' || !message) return 0;
    for (uint16_t i = 1; ssList && i <= ssList->count(); ++i) {
        CSubsystem* subsystem = ssList->at(i);
        // The sender is passed over so that it does not receive its own message back.
        if (!subsystem || static_cast<CEventHandler*>(subsystem) == message->GetSender()) continue;
        if (subsystem->ReceiveMessage(id, group, message) == 1) return 1;
    }
    return 0;
}

// The message lives on the stack for the length of the broadcast; what is returned is the handler
// recorded in it as receiver.
CEventHandler* CSystems::FindResponder(STag targetId, int32_t hardwareType, int32_t unitNumber)
{
    EventMessage message(this);
    message.SetUser(EventMessage::HARDWARE, hardwareType);
    message.SetUser(EventMessage::UNIT, unitNumber);
    message.Broadcast('getd', static_cast<int32_t>(targetId.getCode()), 0);
    return message.GetReceiver();
}

void CSystems::SendChange(STag targetId, double* stored, double value, int32_t hardware, int32_t engine)
{
    // An unchanged value sends nothing. The new value is stored before the broadcast, so a
    // receiver that reads it back sees the new one.
    if (!stored || *stored == value) return;
    *stored = value;
    EventMessage message(this, value, hardware, engine);
    message.Broadcast('chan', static_cast<int32_t>(targetId.getCode()), 0);
}

void CSystems::SendChange(STag targetId, int32_t* stored, int32_t value, int32_t hardware, int32_t engine)
{
    if (!stored || *stored == value) return;
    *stored = value;
    EventMessage message(this, value, hardware, engine);
    message.Broadcast('chan', static_cast<int32_t>(targetId.getCode()), 0);
}

void CSystems::SendSet(STag targetId, int32_t value)
{
    EventMessage message(this, value, 0, 0);
    const auto group = static_cast<int32_t>(targetId.getCode());
    message.SetId('setd');
    message.SetGroup(group);
    message.SetSystem(0);
    // Goes straight to ReceiveMessage instead of Broadcast, so the container's own 'setd' cases
    // are tried first and then its subsystems, but not its receivers. The fields set above are
    // those a broadcast would otherwise supply.
    ReceiveMessage('setd', group, &message);
}
