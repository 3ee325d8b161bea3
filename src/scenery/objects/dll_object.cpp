/*
 * Forwards a world object's events to the callbacks of the add-on that made it. Each forwarding
 * method fetches the table through Callbacks and tests its one pointer, so an add-on may supply
 * any subset. Tags being read and messages go to the add-on first and fall back to the model
 * object; writing and initialising run the model object first. The instance record is handed to
 * the add-on with each call.
 */
#include "scenery/objects/dll_object.h"

#include <cstring>

#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "shell/addons/dll_file.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_message.h"

CDLLObject::CDLLObject(SDLLObject* instance, CDLLFile* file)
    : mInstance(instance)
    , mFile(file)
{
    // The situation steps an object every frame only with this flag.
    if (Callbacks().simulate) SetGestalt(kGestaltSimulated);
}

CDLLObject::~CDLLObject()
{
    if (auto destroy = Callbacks().destroyInstance) destroy(mInstance);
    if (mInstance && mInstance->wrapper == static_cast<CEventHandler*>(this)) mInstance->wrapper = nullptr;
}

const SDLLModuleCallbacks& CDLLObject::Callbacks() const
{
    // An empty table stands in when there is no file, so callers need to test only the callback
    // and not the file.
    static const SDLLModuleCallbacks none{};
    return mFile ? mFile->GetCallbacks() : none;
}

int CDLLObject::EndRead()
{
    if (auto endRead = Callbacks().endRead) endRead(mInstance);
    return 0;
}

int CDLLObject::ReadTag(STag tag, CStream& stream)
{
    if (auto readTag = Callbacks().readTag) {
        SDLLFile file = dllFileForStream(stream, true);
        // A non-zero answer means the add-on took the tag. Otherwise the model object gets its
        // turn.
        if (readTag(mInstance, &file, static_cast<int32_t>(tag.getCode()))) return kTagHandled;
    }
    return CModelObject::ReadTag(tag, stream);
}

void CDLLObject::WriteTags(CStream& stream)
{
    CModelObject::WriteTags(stream);
    if (auto writeTags = Callbacks().writeTags) {
        SDLLFile file = dllFileForStream(stream, false);
        writeTags(mInstance, &file);
    }
}

void CDLLObject::Initialize()
{
    CModelObject::Initialize();
    if (auto initialize = Callbacks().initialize) initialize(mInstance);
}

void CDLLObject::Simulate()
{
    // The frame time is kept in 1/65536 s.
    if (auto simulate = Callbacks().simulate) simulate(mInstance, static_cast<float>(gFrameTime / 65536.0));
}

void CDLLObject::UpdateSound()
{
    if (auto update = Callbacks().updateSounds) update(mInstance);
}

void CDLLObject::PauseSounds()
{
    if (auto pause = Callbacks().pause) pause(mInstance);
}

void CDLLObject::ResumeSounds()
{
    if (auto resume = Callbacks().resume) resume(mInstance);
}

int CDLLObject::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // The add-on sees a flattened record instead of the message itself. A non-zero result ends the
    // handling; zero, a missing callback or a null message leads to the model object.
    if (auto receive = Callbacks().receiveMessage; receive && message) {
        SDLLMessage flat;
        flattenMessage(*message, flat);
        if (const int result = receive(mInstance, &flat)) return result;
    }
    return CModelObject::ReceiveMessage(id, group, message);
}

void installDLLObjectMaker()
{
    SDLLWrapperMaker maker;
    maker.make = [](SDLLObject* instance, CDLLFile* file) -> CEventHandler* { return new CDLLObject(instance, file); };
    // The cast back is valid because make creates nothing but CDLLObject. The object made there is
    // owned by the manager until this deletes it, and Shutdown must run while it is still whole.
    maker.retire = [](CEventHandler* wrapper) {
        // Deleting a world object takes it out of the situation's lists.
        auto* object = static_cast<CDLLObject*>(wrapper);
        object->Shutdown();
        delete object;
    };
    setDLLWrapperMaker(EDLLWrapperKind::kWorldObject, maker);
}
