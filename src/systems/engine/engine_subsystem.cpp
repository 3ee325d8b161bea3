/*
 * Ties a subsystem to one engine by its number and passes settings and readings between it and the
 * engine manager. Connect finds the manager; until then the setters do nothing and the getters
 * give 0. The setters and getters fetch the manager through Engines() at each call, so a changed
 * engine number takes effect at the next one; GetStatus alone goes to the manager directly.
 * Changed values take another path: the SendChange overloads end in one template, which stores the
 * value and then broadcasts 'chan'.
 */
#include "systems/engine/engine_subsystem.h"

#include <type_traits>

#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine_manager.h"

CEngineSubsystem::CEngineSubsystem(STag type)
    : CDependent(type)
{
    // Each class sets its own.
    hardwareType = HW::UNKNOWN;
}

CEngineSubsystem& CEngineSubsystem::operator=(const CEngineSubsystem& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    engineNumber = other.engineNumber;
    // Both objects then point at the same manager, which neither owns. Assigning attaches nothing
    // here: AttachControl is called from Connect, so a copy has to be connected itself.
    engineManager = other.engineManager;
    rpmOption = other.rpmOption;
    return *this;
}

CSubsystem* CEngineSubsystem::Clone()
{
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    // The copy is a plain CEngineSubsystem and loses what a derived class adds, so each derived
    // class needs its own Clone.
    auto* copy = new CEngineSubsystem(id);
    *copy = *this;
    return copy;
}

int CEngineSubsystem::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'eNum':
        // Stored as read, without a range check; Engines() tests the number at each use, when the
        // manager's engine count is known.
        stream.ReadInt(engineNumber);
        return kTagHandled;
    case 'rpmO':
        stream.ReadInt(rpmOption);
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

void CEngineSubsystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // Only a number other than the default is written: engine 2 writes 'eNum' 2, engine 1 writes
    // nothing and relies on the member's initial value when read back.
    if (engineNumber != 1) {
        stream.WriteTag('eNum', "-- engine number --");
        stream.WriteInt(engineNumber);
    }
    if (rpmOption >= 1) {
        stream.WriteTag('rpmO', "-- Rpm Option (0=rpm, 1=N1, 2=N2) --");
        stream.WriteInt(rpmOption);
    }
}

void CEngineSubsystem::Initialize()
{
    CDependent::Initialize();
    if (!msgInfo) {
        platform::checkFailed("msgInfo", ZAV_SOURCE_FILE, __LINE__);
        return;
    }
    // The message keeps the number it gets here. SetEngineNumber changes only the member, so the
    // number must be set before Initialize for the two to agree.
    msgInfo->SetUser(EventMessage::ENGINE, engineNumber);
}

void CEngineSubsystem::Connect()
{
    CDependent::Connect();
    // The cast is unchecked and rests on 'ENGM' naming a CEngineManager. The attachment uses the
    // number of this moment; a later SetEngineNumber does not move it.
    engineManager = static_cast<CEngineManager*>(RequestComponent('ENGM'));
    if (engineManager) engineManager->AttachControl(engineNumber, this);
}

// ---------------------------------------------------------------- changes

template <class T>
int CEngineSubsystem::SendEngineChange(
    STag targetId, T* stored, T value, HardwareType hardware, int32_t unit, int32_t engine)
{
    // Equal values send nothing, which keeps an unchanged value from being broadcast at each call.
    // With 0.5 stored, sending 0.5 returns 0; sending 0.6 stores it, broadcasts and returns 1. The
    // store comes first, so a receiver that asks back during the broadcast already finds the new
    // value.
    if (!stored || *stored == value) return 0;
    *stored = value;
    EventMessage message(this);
    // Chosen at compile time: a double travels as a real, an int32_t as an integer.
    if constexpr (std::is_same_v<T, double>) message.SetReal(value);
    else message.SetInt(value);
    message.SetUser(EventMessage::HARDWARE, hardware);
    message.SetUser(EventMessage::UNIT, unit);
    message.SetUser(EventMessage::ENGINE, engine);
    message.Broadcast('chan', static_cast<int32_t>(targetId.getCode()), 0);
    return 1;
}

int CEngineSubsystem::SendChange(STag targetId, double* stored, double value, HardwareType hardware, int32_t engine)
{
    // Unit 0 counts as any unit in AddressMatches, so this form addresses by engine alone.
    return SendEngineChange(targetId, stored, value, hardware, 0, engine);
}

int CEngineSubsystem::SendChange(STag targetId, int32_t* stored, int32_t value, HardwareType hardware, int32_t engine)
{
    return SendEngineChange(targetId, stored, value, hardware, 0, engine);
}

int CEngineSubsystem::SendChange(double* stored, double value)
{
    const STag target = unitId.getCode() != 0 ? unitId : tag;
    return SendEngineChange(target, stored, value, hardwareType, unitNumber, engineNumber);
}

int CEngineSubsystem::SendChange(int32_t* stored, int32_t value)
{
    const STag target = unitId.getCode() != 0 ? unitId : tag;
    return SendEngineChange(target, stored, value, hardwareType, unitNumber, engineNumber);
}

// ---------------------------------------------------------------- addressing

bool CEngineSubsystem::AddressMatches(const EventMessage& message, bool checkUnit) const
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    const int32_t engine = message.GetUser(EventMessage::ENGINE);
    // Zero is the wildcard in both fields. For engine 2, a message with ENGINE 0 or 2 passes and
    // one with 1 fails; UNIT is ignored unless checkUnit is set.
    if (checkUnit && unit != 0 && unit != unitNumber) return false;
    return engine == 0 || engine == engineNumber;
}

bool CEngineSubsystem::IsRequestTo(
    int32_t messageId, int32_t group, STag address, const EventMessage& message, bool testHardware) const
{
    if (messageId != 'getd' && messageId != 'setd') return false;
    if (group != static_cast<int32_t>(address.getCode())) return false;
    // Here 0 is no wildcard: the hardware type must be equal when it is tested.
    return !testHardware || message.GetUser(EventMessage::HARDWARE) == hardwareType;
}

// ---------------------------------------------------------------- engine operations

CEngineManager* CEngineSubsystem::Engines() const
{
    // Numbers start at 1, so with two engines 1 and 2 pass while 0 and 3 give null.
    if (!engineManager || engineNumber < 1 || engineNumber > engineManager->GetEngineCount()) return nullptr;
    return engineManager;
}

double CEngineSubsystem::GetOptionSpeed()
{
    switch (rpmOption) {
    case kRpm:
        return GetRpm();
    case kN1:
        return GetN1Percent();
    case kN2:
        return GetN2Percent();
    default:
        return 0.0;
    }
}

void CEngineSubsystem::SetThrottle(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetThrottle(engineNumber, x);
}

void CEngineSubsystem::SetMixture(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetMixture(engineNumber, x);
}

void CEngineSubsystem::SetPropPitch(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetPropellerLever(engineNumber, x);
}

void CEngineSubsystem::AddPrime(double x)
{
    if (CEngineManager* engines = Engines()) engines->AddPrime(engineNumber, x);
}

void CEngineSubsystem::SetCarbHeat(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetCarburetorIce(engineNumber, x);
}

void CEngineSubsystem::SetStarter(int on)
{
    if (CEngineManager* engines = Engines()) engines->SetStarter(engineNumber, on);
}

void CEngineSubsystem::SetIgniter(int on) { SetIgniterN(on, unitNumber); }

void CEngineSubsystem::SetIgniterN(int on, int n)
{
    // Only the engine number is guarded here; the igniter number n goes to the manager as given.
    // IsIgniterOn reads back the igniter of unitNumber, so it shows the effect of SetIgniter but
    // not of another n.
    if (CEngineManager* engines = Engines()) engines->SetIgniter(engineNumber, n, on);
}

void CEngineSubsystem::SetFeather(int on)
{
    if (CEngineManager* engines = Engines()) engines->SetFeather(engineNumber, on);
}

void CEngineSubsystem::SetIdleLever(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetConditionLever(engineNumber, x);
}

void CEngineSubsystem::SetReverser(double x)
{
    if (CEngineManager* engines = Engines()) engines->SetReverser(engineNumber, x);
}

// Builds one guarded getter. The call text is pasted into the body, so it must name the local
// variable 'engines'; without a manager, type() yields 0 or 0.0. The manager gives N1 and N2 as
// fractions and those getters scale them: 0.95 becomes 95.0 percent.
#define ENGINE_SUBSYSTEM_GETTER(type, name, call)                                                                      \
    type CEngineSubsystem::name()                                                                                      \
    {                                                                                                                  \
        CEngineManager* engines = Engines();                                                                           \
        return engines ? call : type();                                                                                \
    }
ENGINE_SUBSYSTEM_GETTER(double, GetThrottle, engines->GetThrottle(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetMixture, engines->GetMixture(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetPropPitch, engines->GetPropellerLever(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetCarbHeat, engines->GetCarburetorIce(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetEngineFuelFlow, engines->GetFuelFlow(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetAirFlow, engines->GetAirflow(engineNumber))
ENGINE_SUBSYSTEM_GETTER(int, IsStarterOn, engines->GetStarter(engineNumber))
ENGINE_SUBSYSTEM_GETTER(int, IsIgniterOn, engines->GetIgniter(engineNumber, unitNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetRpm, engines->GetRPM(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetIdleLever, engines->GetConditionLever(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetN1Percent, engines->GetN1(engineNumber) * 100.0)
ENGINE_SUBSYSTEM_GETTER(double, GetN2Percent, engines->GetN2(engineNumber) * 100.0)
ENGINE_SUBSYSTEM_GETTER(int, IsRunning, engines->IsEngineRunning(engineNumber))
ENGINE_SUBSYSTEM_GETTER(double, GetReverser, engines->GetReverser(engineNumber))
ENGINE_SUBSYSTEM_GETTER(int, IsBetaMode, engines->GetBetaMode(engineNumber))
#undef ENGINE_SUBSYSTEM_GETTER

int32_t CEngineSubsystem::GetStatus()
{
    // The manager answers OFF for a number outside its list.
    return engineManager ? engineManager->GetEngineState(engineNumber) : 0;
}
