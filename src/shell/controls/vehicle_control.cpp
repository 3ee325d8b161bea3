/*
 * Gives a vehicle's control its optional goals and segments, both owned here, and a word of flags.
 * Goal calls are passed on to mGoals and do nothing without it. The objects are created through
 * gVehicleControlHooks while a stream is read, so the hooks must be installed before that. The key
 * and axis queries answer with fixed values.
 */
#include "shell/controls/vehicle_control.h"

#include "foundation/streams/tagged_stream.h"

SVehicleControlHooks gVehicleControlHooks;

CVehicleControl::CVehicleControl(STag type)
    : CControl(type)
{
}

CVehicleControl::~CVehicleControl()
{
    delete mSegments;
    delete mGoals;
}

bool CVehicleControl::IsInputDevice() const
{
    return true;
}

bool CVehicleControl::IsDeviceAvailable() const
{
    return true;
}

int CVehicleControl::IsBindingDown(const CKey*)
{
    return 0;
}

int CVehicleControl::IsKeyDown(int32_t)
{
    return 0;
}

bool CVehicleControl::IsAxisAvailable(int)
{
    return false;
}

void CVehicleControl::UpdateGoals()
{
    if (!mGoals) return;
    // Steps first, so Update works on the state after the step.
    mGoals->Step();
    mGoals->Update();
}

void CVehicleControl::StepGoals()
{
    if (mGoals) mGoals->Step();
}

void CVehicleControl::GoalOperation1(int32_t value)
{
    if (mGoals) mGoals->Operation1(value);
}

void CVehicleControl::GoalOperation2(int32_t value)
{
    if (mGoals) mGoals->Operation2(value);
}

void CVehicleControl::GoalOperation3(int32_t value)
{
    if (mGoals) mGoals->Operation3(value);
}

void CVehicleControl::PerformGoal(CStreamableObject&)
{
    if (mGoals) mGoals->GoalDone();
}

// Ends the current goal, loads the goal file again and then yields, in that order.
void CVehicleControl::RepeatGoals(CStreamableObject&)
{
    if (!mGoals) return;
    mGoals->GoalDone();
    mGoals->LoadGoalFile();
    mGoals->Yield();
}

void CVehicleControl::AttachGoals()
{
    if (mGoals) mGoals->SetOwner(this);
}

// True only when every bit of the mask is set, so a mask of 0 is always true.
bool CVehicleControl::TestFlags(int32_t mask) const
{
    return (mFlags & mask) == mask;
}

void CVehicleControl::SetFlags(int32_t mask)
{
    mFlags |= mask;
}

// Flips each bit on its own and returns true only if none was set before: flags 1 with mask 3
// become 2, and the result is false.
bool CVehicleControl::ToggleFlags(int32_t mask)
{
    const bool wasClear = (mFlags & mask) == 0;
    mFlags ^= mask;
    return wasClear;
}

// Clears only when the whole mask is set: flags 1 with mask 3 stay 1.
void CVehicleControl::ClearFlags(int32_t mask)
{
    if (TestFlags(mask)) mFlags &= ~mask;
}

void CVehicleControl::SetGoals(CVehicleGoals* goals)
{
    // Setting the object already held must not delete it.
    if (goals == mGoals) return;
    delete mGoals;
    mGoals = goals;
}

void CVehicleControl::SetSegments(CVehicleSegments* segments)
{
    if (segments == mSegments) return;
    delete mSegments;
    mSegments = segments;
}

int CVehicleControl::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'segm') {
        if (!mSegments && gVehicleControlHooks.newSegments) mSegments = gVehicleControlHooks.newSegments();
        // Without an object to read into, the tag is reported as not handled.
        if (!mSegments) return kTagNotHandled;
        mSegments->ReadObject(stream, true);
        // A manager read with no entries is deleted again, so a non-null pointer after this tag
        // means there is content.
        if (mSegments->GetEntryCount() == 0) SetSegments(nullptr);
        return kTagHandled;
    }
    if (tag == 'gols') {
        if (!mGoals && gVehicleControlHooks.newGoals) mGoals = gVehicleControlHooks.newGoals(*this);
        if (!mGoals) return kTagNotHandled;
        mGoals->ReadObject(stream, true);
        if (mGoals->GetEntryCount() == 0) SetGoals(nullptr);
        return kTagHandled;
    }
    return CControl::ReadTag(tag, stream);
}

void CVehicleControl::WriteTags(CStream& stream)
{
    CControl::WriteTags(stream);
    // Segments are kept with the situation ('levl', the scenery's situation
    // stream, which this layer cannot name), not with the vehicle's files.
    if (stream.GetStreamTag() == 'levl' && mSegments) {
        stream.WriteTag('segm', "-- segment manager entry --");
        mSegments->WriteObject(stream);
    }
    // Goals go into every stream, unlike segments.
    if (mGoals) {
        stream.WriteTag('gols', "---- goal manager entry ----");
        mGoals->WriteObject(stream);
    }
}

int CVehicleControl::EndRead()
{
    // Goals never stay without a segment manager after reading if the hook can make one, even when
    // an empty one was dropped above.
    if (mGoals && !mSegments && gVehicleControlHooks.newSegments) mSegments = gVehicleControlHooks.newSegments();
    return CControl::EndRead();
}

// Copies the segments, goals and flags; the CControl part is left as it is.
void CVehicleControl::CopyFrom(const CVehicleControl& other)
{
    if (&other == this) return;
    SetSegments(other.mSegments ? other.mSegments->Clone() : nullptr);
    SetGoals(other.mGoals ? other.mGoals->Clone() : nullptr);
    // The cloned goals must belong to this control, not to the one they were copied from.
    if (mGoals) mGoals->SetOwner(this);
    mFlags = other.mFlags;
}
