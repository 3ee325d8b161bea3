/*
 * Owns a list of movable parts and passes calls on to them. The list is made when the first part
 * arrives, from a stream or a copy, so a null list means no parts and the walks below return at
 * once. Parts are read or copied first and then given the model and their driving values, because
 * those calls reach just the parts present at the time.
 */
#include "sim/aero_part_manager.h"

#include <memory>
#include <new>

#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"

CAeroPartManager::~CAeroPartManager()
{
    DeleteParts();
}

void CAeroPartManager::DeleteParts()
{
    delete parts; // an owning list deletes its parts
    parts = nullptr;
}

int CAeroPartManager::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'part') {
        CAeroPart* part = new (std::nothrow) CAeroPart;
        if (part == nullptr)
            raiseException("No memory for new aero part", gMsgOutOfMemory, "core/AEROPART", __LINE__);
        // The part joins the list before it is read, so if reading throws, the list already owns
        // it. If it cannot join, its data is skipped to keep the stream in step.
        if (AddPart(part) == nullptr) {
            delete part;
            stream.SkipObject();
            return kTagHandled;
        }
        part->ReadObject(stream, true);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CAeroPartManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag() != 'sveh' || parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) {
        stream.WriteTag('part', "-- Aero Movable Part --");
        walk.next()->WriteObject(stream);
    }
}

CAeroPartManager* CAeroPartManager::Clone() const
{
    std::unique_ptr<CAeroPartManager> copy(new (std::nothrow) CAeroPartManager);
    if (!copy)
        raiseException("No memory to clone aero part manager", gMsgOutOfMemory, "core/AEROPART", __LINE__);
    // Copying may throw part way; the unique pointer then deletes the half-filled manager.
    copy->CopyFrom(*this);
    return copy.release();
}

CAeroPart* CAeroPartManager::AddPart(CAeroPart* part)
{
    if (part == nullptr) return nullptr;
    if (parts == nullptr) {
        parts = new (std::nothrow) CAeroPartList;
        if (parts == nullptr) {
            platform::checkFailed("partList", __FILE__, __LINE__);
            return nullptr;
        }
    }
    parts->add(part);
    return part;
}

void CAeroPartManager::CopyFrom(const CAeroPartManager& other)
{
    // Onto itself the parts would be deleted before they were copied.
    if (&other == this) return;
    DeleteParts();
    if (other.parts == nullptr) return;
    CAeroPartIter walk(other.parts);
    while (!walk.isDone()) {
        // AddPart leaves a part it could not take to the caller, so the pointer lets go just after
        // a success and otherwise deletes the clone.
        std::unique_ptr<CAeroPart> copy(walk.next()->Clone());
        if (AddPart(copy.get()) != nullptr) copy.release();
    }
}

void CAeroPartManager::AttachAll()
{
    if (parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) walk.next()->AttachToModel();
}

void CAeroPartManager::UpdateAll()
{
    if (parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) walk.next()->Update();
}

void CAeroPartManager::SetModel(CArticPartModel* model)
{
    if (parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) walk.next()->model = model;
}

void CAeroPartManager::BindControl(const VRKStr& name, const double* value)
{
    if (parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) {
        CAeroPart* part = walk.next();
        // The walk goes on after a match, as several parts may share one control. The address is
        // stored, so the value must outlive its use by the part.
        if (part->controlName == name) part->controlValue = value;
    }
}

void CAeroPartManager::BindDeploy(const VRKStr& name, const double* value)
{
    if (parts == nullptr) return;
    CAeroPartIter walk(parts);
    while (!walk.isDone()) {
        CAeroPart* part = walk.next();
        if (part->deployName == name) part->deployValue = value;
    }
}

int CAeroPartManager::GetPartCount() const
{
    return parts != nullptr ? parts->count() : 0;
}

CAeroPart* CAeroPartManager::GetPart(int position) const
{
    // With three parts, positions 1 to 3 are valid and 0 or 4 gives null.
    if (parts == nullptr || position < 1 || position > parts->count()) return nullptr;
    return parts->at(static_cast<uint16_t>(position));
}
