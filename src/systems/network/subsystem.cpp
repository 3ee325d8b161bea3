/*
 * Implements the state, streaming and messaging that aircraft systems share. A subsystem starts
 * from its type tag and takes its settings through ReadTag; SetOwner belongs before Initialize,
 * which hands the owner to the sound and copies the address fields into msgInfo. Requests and
 * changes travel as temporary EventMessages, and Broadcast passes on to the owner what the
 * receivers leave unanswered. The owner also leads to the container, and so to the log and the
 * electrical update; without it those calls do nothing. msgInfo and sound belong to the subsystem
 * and are deleted before they are replaced.
 */
#include "systems/network/subsystem.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/stream_number.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/network/dependent.h"
#include "systems/network/subsystem_container.h"

CSubsystem::CSubsystem(STag typeId)
    : id(typeId)
    , unitId(typeId)
{
}

CSubsystem::~CSubsystem()
{
    delete msgInfo;
    if (sound) sound->SetState(0);
    delete sound;
}

CSubsystem& CSubsystem::operator=(const CSubsystem& other)
{
    // Copying onto itself would delete msgInfo and the sound before reading from them.
    if (this == &other) return *this;
    // The debug flag and the list of reported checks are not copied; the target keeps its own.
    id = other.id;
    tag = other.tag;
    unitId = other.unitId;
    unitNumber = other.unitNumber;
    hardwareType = other.hardwareType;
    owner = other.owner;
    indication = other.indication;
    lagRate = other.lagRate;
    updatePeriod = other.updatePeriod;
    updateTimer = other.updateTimer;
    simulated = other.simulated;
    control = other.control;
    // Follows the hardware type, so a copied switch still publishes.
    quietState = other.quietState;
    CopyMessage(&msgInfo, other.msgInfo);
    // The copy plays the same file, but not the original's voice.
    if (sound) sound->SetState(0);
    delete sound;
    sound = nullptr;
    if (other.sound) {
        sound = new SSubsystemSound;
        sound->name = other.sound->name;
        sound->owner = other.sound->owner;
    }
    return *this;
}

// ---------------------------------------------------------------- streams

int CSubsystem::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'unId':
        stream.ReadTagValue(unitId);
        return kTagHandled;
    case 'uNum':
        ReadUnitNumber(stream);
        return kTagHandled;
    case 'Indn':
        stream.ReadDouble(indication);
        return kTagHandled;
    case 'timK':
        stream.ReadDouble(lagRate);
        return kTagHandled;
    case 'updt': {
        double period = 0.0;
        // Goes through SetUpdatePeriod, not straight into the field, so that a period from a file
        // is also clamped at 0 and starts with a full timer.
        stream.ReadDouble(period);
        SetUpdatePeriod(period);
        return kTagHandled;
    }
    // The tag alone sets the flag; no value is read after it.
    case 'dbug':
        debug = 1;
        return kTagHandled;
    case 'fWAV':
        ReadSoundName(stream);
        return kTagHandled;
    case 'endo':
        // A plain dependent is found by its address alone: it must have one.
        VRK_CHECK((unitId != 0) || (id != CDependent::kSignature));
        return CStreamableObject::ReadTag(tagRead, stream);
    // Handled apart from the default case, so begin and end lines do not reach the ReadUnknownTag
    // hook, where a derived class may collect items.
    case 'bgno':
        return CStreamableObject::ReadTag(tagRead, stream);
    default:
        return ReadUnknownTag(tagRead, stream);
    }
}

int CSubsystem::ReadUnknownTag(STag tagRead, CStream& stream)
{
    return CStreamableObject::ReadTag(tagRead, stream);
}

void CSubsystem::ReadUnitNumber(CStream& stream)
{
    // Written as an integer; the binary form has no line to read.
    if (!stream.IsText()) {
        stream.ReadInt(unitNumber);
        return;
    }
    VRKStr line;
    stream.ReadString(line);
    const char* text = line.getText();
    // Only a leading quote marks a code. 'ENG1 becomes 0x454E4731; the minimum length of 5 counts
    // the quote and the four characters that fromChars is given. A shorter code fails the check
    // and leaves unitNumber as it was.
    if (text[0] != '\'') {
        unitNumber = streamToInt(text);
        return;
    }
    // 'ENG1: the four characters as a code, the first in the high byte.
    if (VRK_CHECK(std::strlen(text) >= 5)) unitNumber = static_cast<int32_t>(STag::fromChars(text + 1).getCode());
}

void CSubsystem::ReadSoundName(CStream& stream)
{
    VRKStr name;
    stream.ReadString(name);
    // The old sound goes before the new name is judged, so an empty or refused name leaves the
    // subsystem without a sound.
    if (sound) sound->SetState(0);
    delete sound;
    sound = nullptr;
    // A name from data opens below the data folder only.
    if (name.getLength() == 0 || !isSafeDataFileName(name.getText())) return;
    sound = new SSubsystemSound;
    sound->name = name;
    sound->owner = owner;
}

void CSubsystem::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // A situation stream takes only the indication, which changes in use; the settings below go to
    // vehicle streams, and other kinds get nothing from this class beyond the base's items.
    if (kind == kSituationStream) {
        if (indication != 0.0) {
            stream.WriteTag('Indn', "-- gage indication --");
            stream.WriteDouble(indication);
        }
        return;
    }
    if (kind != kVehicleStream) return;
    // Values that a new subsystem has anyway are left out: unit number 1, lag 0, period 0. The
    // unit id differs: it starts as the type tag and is written whenever it is not 0. A unit
    // number read from 'ENG1 goes out as its integer value, 1162757937.
    if (unitNumber != 1) {
        stream.WriteTag('uNum', "-- unit number --");
        stream.WriteInt(unitNumber);
    }
    if (unitId != 0) {
        stream.WriteTag('unId', "-- unique Id --");
        stream.WriteTagValue(unitId);
    }
    if (lagRate != 0.0) {
        stream.WriteTag('timK', "-- lag time constant --");
        stream.WriteDouble(lagRate);
    }
    if (updatePeriod != 0.0) {
        stream.WriteTag('updt', "-- update rate (sec) --");
        stream.WriteDouble(updatePeriod);
    }
    if (sound) {
        stream.WriteTag('fWAV', "-- WAV File --");
        stream.WriteString(sound->name);
    }
}

void CSubsystem::ReadMessage(CStream& stream, EventMessage** dst)
{
    // *dst must be null or a message that may be deleted here. The new message is stored before it
    // is read, so *dst still holds it if reading throws.
    delete *dst;
    *dst = new EventMessage(this);
    EventMessageReader reader(*dst);
    reader.ReadObject(stream, true);
}

void CSubsystem::WriteMessage(CStream& stream, EventMessage* const* src)
{
    if (!src || !*src) return;
    EventMessageReader reader(*src);
    reader.WriteObject(stream);
}

void CSubsystem::CopyMessage(EventMessage** dst, const EventMessage* src)
{
    // src must not be the message that *dst points to, as that one is deleted first. *dst is
    // cleared before the copy is made, so a failed allocation leaves null and no dangling pointer.
    delete *dst;
    *dst = nullptr;
    if (!src) return;
    *dst = new EventMessage(*src);
    (*dst)->SetSender(this);
    (*dst)->SetReceiver(nullptr);
}

// ---------------------------------------------------------------- life

void CSubsystem::AddSoundFiles(StringList& files)
{
    if (sound && sound->name.getLength() > 0) addSoundFiles(sound->name.getText(), files);
}

void CSubsystem::VehicleHookA(int32_t) { }
void CSubsystem::VehicleHookB(int32_t) { }

void CSubsystem::Pause()
{
    if (sound) sound->SetState(0);
}

void CSubsystem::Resume() { }
void CSubsystem::VehicleHookC() { }

void CSubsystem::Initialize()
{
    delete msgInfo;
    // The nothrow form turns a failed allocation into null, which the check reports; the subsystem
    // then goes on without an own message, and PrintInfo allows for that.
    msgInfo = new (std::nothrow) EventMessage(this);
    if (VRK_CHECK(msgInfo)) {
        // The address is copied here once: a hardware type or unit number changed later does not
        // show in msgInfo until Initialize runs again.
        msgInfo->SetGroup(static_cast<int32_t>(unitId.getCode()));
        msgInfo->SetUser(EventMessage::HARDWARE, hardwareType);
        msgInfo->SetUser(EventMessage::UNIT, unitNumber);
    }
    // The sound may have been read before the owner was known, and SetOwner does not update it.
    if (sound) sound->owner = owner;
}

void CSubsystem::VehicleHookD() { }
void CSubsystem::Simulate(double) { }
void CSubsystem::Update(double) { }
void CSubsystem::UpdateControls() { }
void CSubsystem::Announce() { }
void CSubsystem::UpdateLoads() { }
void CSubsystem::SetMaxVoltage(const double*) { }
void CSubsystem::Connect() { }
void CSubsystem::UpdateState() { }

CSubsystem* CSubsystem::Clone()
{
    // Every class that can be copied has its own Clone: this one is reached
    // only by a class that forgot it.
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    // The type tag selects the class of the copy, but the assignment below is the base operator,
    // which is not virtual: fields of derived classes keep their newly created values. Each
    // derived class therefore needs its own Clone.
    CSubsystem* copy = CreateSubsystem(id);
    *copy = *this;
    return copy;
}

double CSubsystem::TimeToUpdate(double dt)
{
    if (updatePeriod <= 0.0) return dt;
    updateTimer += dt;
    // A long frame leaves its surplus in the timer: one period per call.
    if (updatePeriod <= updateTimer) {
        updateTimer -= updatePeriod;
        return updatePeriod;
    }
    return 0.0;
}

void CSubsystem::SetUpdatePeriod(double period)
{
    updatePeriod = period < 0.0 ? 0.0 : period;
    updateTimer = updatePeriod;
}

void CSubsystem::SetOwner(CVehicle* vehicle) { owner = vehicle; }

CSubsystemContainer* CSubsystem::GetSystems() const
{
    // A missing owner, a null container and a container of another class all end as null, so
    // callers need a single test.
    return owner ? dynamic_cast<CSubsystemContainer*>(owner->GetSystems()) : nullptr;
}

FILE* CSubsystem::GetLogFilePointer() const
{
    CSubsystemContainer* systems = GetSystems();
    return systems ? systems->GetLogFilePointer() : nullptr;
}

void CSubsystem::RequestElectricalUpdate()
{
    if (CSubsystemContainer* systems = GetSystems()) systems->RequestElectricalUpdate();
}

bool CSubsystem::CheckOnce(bool holds, const char* expression, const char* file, int line)
{
    if (holds) return true;
    // Texts are compared, not places: the same expression checked on two lines is reported once
    // for this subsystem. The pointer is stored without a copy, so the text must outlive the
    // subsystem, as a string literal does.
    for (const char* reported : mReportedChecks) {
        if (std::strcmp(reported, expression) == 0) return false;
    }
    mReportedChecks.push_back(expression);
    platform::checkFailed(expression, file, line);
    return false;
}

// ---------------------------------------------------------------- messages

int CSubsystem::Broadcast(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    message->AddReceipt();
    int result = CEventHandler::Broadcast(messageId, group, message);
    // Only a result of 1 ends the search; after any other the owner is tried, and its result
    // replaces the first.
    if (result != 1 && owner) {
        message->AddReceipt();
        result = owner->Broadcast(messageId, group, message);
    }
    return result;
}

template <class T>
bool CSubsystem::RequestTypedAddress(
    STag targetId, T** out, HardwareType hardware, int32_t dataType, const char* check)
{
    if (!out) return false;
    EventMessage message(this);
    // The pointer that *out holds on entry goes into the message, so the caller must initialize it
    // before asking.
    if constexpr (std::is_same_v<T, int32_t>) message.SetIntPtr(*out);
    else if constexpr (std::is_same_v<T, double>) message.SetRealPtr(*out);
    else message.SetVoid(static_cast<void*>(*out));
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.Broadcast('refr', static_cast<int32_t>(targetId.getCode()), 0);
    // An answer of another type is not an address of the kind asked for.
    *out = nullptr;
    if (message.GetDataType() == dataType) {
        if constexpr (std::is_same_v<T, int32_t>) message.GetIntPtr(*out);
        else if constexpr (std::is_same_v<T, double>) message.GetRealPtr(*out);
        else {
            // A void pointer carries no type, so the answerer must have stored it as a CSubsystem
            // pointer. With two base classes, the address of another base could differ and the
            // cast would not correct it.
            void* answer = nullptr;
            message.GetVoid(answer);
            *out = static_cast<CSubsystem*>(answer);
        }
    }
    if (*out) return true;
    if (GetLogFilePointer()) {
        Log("\nAddress Request Denied\n");
        Log("Address Id: %s\n", targetId.getText());
        Log("Address Hardware: %s\n", hardwareTypeLabel(hardware).c_str());
    } else {
        // The text "v", "i" or "r" tells which overload asked, since file and line are the same
        // for all three.
        platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__);
    }
    return false;
}

bool CSubsystem::RequestAddress(STag targetId, CSubsystem** out, HardwareType hardware)
{
    return RequestTypedAddress(targetId, out, hardware, EventMessage::kTypeVoid, "v");
}

bool CSubsystem::RequestAddress(STag targetId, int32_t** out, HardwareType hardware)
{
    return RequestTypedAddress(targetId, out, hardware, EventMessage::kTypeIntPtr, "i");
}

bool CSubsystem::RequestAddress(STag targetId, double** out, HardwareType hardware)
{
    return RequestTypedAddress(targetId, out, hardware, EventMessage::kTypeRealPtr, "r");
}

template <class T>
int CSubsystem::SendTypedChange(STag targetId, T* stored, T value, HardwareType hardware, int32_t unit)
{
    // Stored before it is sent, so a receiver that reads the value back sees the new one, and
    // sending the same value again from there returns 0 instead of looping. The comparison is
    // exact: 24.0 to 24.0 sends nothing, 24.0 to 24.001 does, and a NaN counts as changed at every
    // call.
    if (!stored || *stored == value) return 0;
    *stored = value;
    EventMessage message(this);
    if constexpr (std::is_same_v<T, double>) message.SetReal(value);
    else message.SetInt(value);
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetUser(EventMessage::UNIT, unit);
    message.Broadcast('chan', static_cast<int32_t>(targetId.getCode()), 0);
    return 1;
}

int CSubsystem::SendChange(STag targetId, double* stored, double value, HardwareType hardware, int32_t unit)
{
    return SendTypedChange(targetId, stored, value, hardware, unit);
}

int CSubsystem::SendChange(STag targetId, int32_t* stored, int32_t value, HardwareType hardware, int32_t unit)
{
    return SendTypedChange(targetId, stored, value, hardware, unit);
}

int CSubsystem::SendChange(double* stored, double value)
{
    // Calls the virtual form with the full address, so a class that overrides that one also
    // catches changes sent to its own address.
    return SendChange(unitId, stored, value, hardwareType, unitNumber);
}

int CSubsystem::SendChange(int32_t* stored, int32_t value)
{
    return SendChange(unitId, stored, value, hardwareType, unitNumber);
}

CEventHandler* CSubsystem::FindResponder(STag targetId, HardwareType hardware, int32_t unit)
{
    EventMessage message(this);
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetUser(EventMessage::UNIT, unit);
    message.Broadcast('getd', static_cast<int32_t>(targetId.getCode()), 0);
    // Any value in the answer is dropped with the local message; only who answered matters. The
    // caller does not own the returned object.
    return message.GetReceiver();
}

// ---------------------------------------------------------------- log

void CSubsystem::Log(const char* format, ...) const
{
    // Looked up at every call, so logging follows the container's current file.
    FILE* log = GetLogFilePointer();
    if (!log) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(log, format, arguments);
    va_end(arguments);
}

void CSubsystem::PrintInfo()
{
    if (!GetLogFilePointer()) return;
    Log("Unit Id: %s\n", unitId.getText());
    // Until Initialize has run there is normally no own message, and the fields are printed
    // directly.
    if (msgInfo) {
        PrintMessage(msgInfo);
        return;
    }
    Log("Message Info is not defined yet\n");
    Log("Hardware: %s\n", hardwareTypeLabel(hardwareType).c_str());
    Log("Unit Number: %d\n", unitNumber);
}

void CSubsystem::PrintMessage(const EventMessage* message)
{
    if (!message || !GetLogFilePointer()) return;
    // Fields of 0 get no line, so a unit number of 0, meaning any unit, is not printed. Groups and
    // data tags appear both as a number and as tag text.
    if (const int32_t group = message->GetGroup())
        Log("Group: (%d) %s\n", group, STag(static_cast<uint32_t>(group)).getText());
    if (const int32_t unit = message->GetUser(EventMessage::UNIT)) Log("Unit Number: %d\n", unit);
    if (const int32_t hardware = message->GetUser(EventMessage::HARDWARE))
        Log("Hardware: %s\n", hardwareTypeLabel(hardware).c_str());
    if (const int32_t engine = message->GetUser(EventMessage::ENGINE)) Log("Engine: %d\n", engine);
    if (const int32_t tank = message->GetUser(EventMessage::TANK)) Log("Tank: %d\n", tank);
    if (const int32_t gear = message->GetUser(EventMessage::GEAR)) Log("Gear: %d\n", gear);
    if (const int32_t data = message->GetUser(EventMessage::DATATAG))
        Log("Data Tag: (%d) %s\n", data, STag(static_cast<uint32_t>(data)).getText());
}
