/*
 * Joins an electrical dependent to the add-on behind it, in both directions. Engine calls come in
 * through the overrides of CDLLDependent, which look up the matching entry in the add-on's
 * callback table and pass the instance record along. Calls from the add-on come in through the
 * free functions, which find the object behind a record with dllDependentOf. installDLLDependents
 * has to run first, since it registers how wrappers are made and retired and fills the service
 * table. After Detach the overrides see an empty callback table.
 */
#include "systems/addons/dll_dependent.h"

#include <new>

#include "foundation/streams/tagged_stream.h"
#include "shell/addons/dll_file.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_message.h"
#include "shell/addons/dll_records.h"

namespace {

// Here and in the services below, a record without a dependent is no error: a setter does nothing
// and a getter answers 0.
void dllDependentSetHardwareType(SDLLObject* instance, int32_t type)
{
    if (CDLLDependent* dependent = dllDependentOf(instance)) dependent->SetHardwareType(type);
}

int32_t dllDependentGetHardwareType(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetHardwareType() : 0;
}

void dllDependentSetIndication(SDLLObject* instance, double value)
{
    if (CDLLDependent* dependent = dllDependentOf(instance)) *dependent->GetIndicationAddress() = value;
}

double dllDependentGetIndication(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetIndication() : 0.0;
}

int32_t dllDependentGetUniqueId(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? static_cast<int32_t>(dependent->GetUnitId().getCode()) : 0;
}

int32_t dllDependentGetUnitNumber(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetUnitNumber() : 0;
}

void dllDependentSetState(SDLLObject* instance, int32_t state)
{
    if (CDLLDependent* dependent = dllDependentOf(instance)) dependent->SetState(state);
}

int32_t dllDependentGetState(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetState() : 0;
}

int32_t dllDependentIsActive(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->IsOn() : 0;
}

void dllDependentSetLoad(SDLLObject* instance, double amps)
{
    if (CDLLDependent* dependent = dllDependentOf(instance)) dependent->SetLoad(amps);
}

double dllDependentGetLoad(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetLoad() : 0.0;
}

void dllDependentSetVoltage(SDLLObject* instance, double volts)
{
    if (CDLLDependent* dependent = dllDependentOf(instance)) dependent->SetOwnVoltage(volts);
}

double dllDependentGetVoltage(SDLLObject* instance)
{
    const CDLLDependent* dependent = dllDependentOf(instance);
    return dependent ? dependent->GetOwnVoltage() : 0.0;
}

} // namespace

CDLLDependent::CDLLDependent(SDLLObject* instance, CDLLFile* file)
    : mInstance(instance)
    , mFile(file)
{
}

CDLLDependent::~CDLLDependent() { Detach(); }

void CDLLDependent::Detach()
{
    // This call comes first because Callbacks() needs mFile and the add-on needs its instance. A
    // second Detach, such as the destructor's after a retire, finds mFile null, gets the empty
    // table and does not call destroyInstance again.
    if (auto destroy = Callbacks().destroyInstance) destroy(mInstance);
    // Only a record that still names this object is cleared. The cast gives the CEventHandler
    // base, the form in which the maker below hands the wrapper out.
    if (mInstance && mInstance->wrapper == static_cast<CEventHandler*>(this)) mInstance->wrapper = nullptr;
    mInstance = nullptr;
    mFile = nullptr;
}

const SDLLModuleCallbacks& CDLLDependent::Callbacks() const
{
    // Value-initialised, so its callbacks are null and the tests at the call sites skip the
    // add-on. It is static because a reference to it is returned.
    static const SDLLModuleCallbacks none{};
    return mFile ? mFile->GetCallbacks() : none;
}

int CDLLDependent::EndRead()
{
    if (auto endRead = Callbacks().endRead) endRead(mInstance);
    return 0;
}

int CDLLDependent::ReadTag(STag tag, CStream& stream)
{
    if (auto readTag = Callbacks().readTag) {
        SDLLFile file = dllFileForStream(stream, true);
        // A nonzero answer means the add-on took the tag. On zero the same stream goes on to the
        // base class.
        if (readTag(mInstance, &file, static_cast<int32_t>(tag.getCode()))) return kTagHandled;
    }
    return CDependent::ReadTag(tag, stream);
}

void CDLLDependent::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (auto writeTags = Callbacks().writeTags) {
        // The file record lives on the stack for this one call, so the add-on must not keep its
        // address. The flag is false for writing, true in ReadTag.
        SDLLFile file = dllFileForStream(stream, false);
        writeTags(mInstance, &file);
    }
}

void CDLLDependent::Initialize()
{
    CDependent::Initialize();
    if (auto initialize = Callbacks().initialize) initialize(mInstance);
}

void CDLLDependent::Update(double dt)
{
    if (auto simulate = Callbacks().simulate) simulate(mInstance, static_cast<float>(dt));
}

int CDLLDependent::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (auto receive = Callbacks().receiveMessage; receive && message) {
        SDLLMessage flat;
        // The add-on gets a flattened form of the message, and nothing is carried back from it
        // here. A nonzero result ends the handling; on zero the base class gets the original
        // message.
        flattenMessage(*message, flat);
        if (const int result = receive(mInstance, &flat)) return result;
    }
    return CDependent::ReceiveMessage(id, group, message);
}

CDLLDependent* dllDependentOf(const SDLLObject* instance)
{
    return dynamic_cast<CDLLDependent*>(dllWrapperOf(instance, 'dpnd'));
}

void installDLLDependents()
{
    SDLLWrapperMaker maker;
    maker.make = [](SDLLObject* instance, CDLLFile* file) -> CEventHandler* {
        // A failed allocation gives null instead of an exception.
        return new (std::nothrow) CDLLDependent(instance, file);
    };
    // The dependent belongs to whoever asked for it: the vehicle's systems
    // it was made for delete it with the vehicle. When its add-on goes first
    // it only lets go of the add-on, so that it is never deleted twice.
    maker.retire = [](CEventHandler* wrapper) {
        if (auto* dependent = dynamic_cast<CDLLDependent*>(wrapper)) dependent->Detach();
    };
    setDLLWrapperMaker(EDLLWrapperKind::kDependent, maker);

    SDLLServices& provided = providedDLLServices();
    provided.dllDependentSetHardwareType = &dllDependentSetHardwareType;
    provided.dllDependentGetHardwareType = &dllDependentGetHardwareType;
    provided.dllDependentSetIndication = &dllDependentSetIndication;
    provided.dllDependentGetIndication = &dllDependentGetIndication;
    provided.dllDependentGetUniqueId = &dllDependentGetUniqueId;
    provided.dllDependentGetUnitNumber = &dllDependentGetUnitNumber;
    provided.dllDependentSetState = &dllDependentSetState;
    provided.dllDependentGetState = &dllDependentGetState;
    provided.dllDependentIsActive = &dllDependentIsActive;
    provided.dllDependentSetLoad = &dllDependentSetLoad;
    provided.dllDependentGetLoad = &dllDependentGetLoad;
    provided.dllDependentSetVoltage = &dllDependentSetVoltage;
    provided.dllDependentGetVoltage = &dllDependentGetVoltage;
}
