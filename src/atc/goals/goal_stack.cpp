#include "atc/goals/goal_stack.h"

#include "atc/goals/atc_goal.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"

CGoalStack::CGoalStack() = default;

CGoalStack::~CGoalStack() { CGoalStack::Clear(); }

void CGoalStack::Clear()
{
    while (count > 0) {
        int32_t phase = 0;
        Pop(phase).reset();
    }
}

void CGoalStack::Push(int32_t phase, std::unique_ptr<CATCGoal> goal)
{
    if (count >= kCapacity) VRK_RAISE("Push: ATC goal stack is full", gMsgInternalError);
    phases[static_cast<size_t>(count)] = phase;
    goals[static_cast<size_t>(count)] = std::move(goal);
    ++count;
}

std::unique_ptr<CATCGoal> CGoalStack::Pop(int32_t& phase)
{
    if (count <= 0) VRK_RAISE("Pop: ATC goal stack is empty", gMsgInternalError);
    --count;
    phase = phases[static_cast<size_t>(count)];
    return std::move(goals[static_cast<size_t>(count)]);
}

int32_t CGoalStack::GetStackedPhase(int32_t index) const
{
    return index >= 0 && index < count ? phases[static_cast<size_t>(index)] : 0;
}

CATCGoal* CGoalStack::GetStackedGoal(int32_t index) const
{
    return index >= 0 && index < count ? goals[static_cast<size_t>(index)].get() : nullptr;
}

void CGoalStack::BindStacked(CATCSubscription* subscription)
{
    for (int32_t i = 0; i < count; ++i)
        if (CATCGoal* goal = goals[static_cast<size_t>(i)].get()) goal->Bind(subscription);
}

int CGoalStack::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'cont': {
        int32_t read = 0;
        stream.ReadInt(read);
        if (read < 0 || read > kCapacity)
            VRK_RAISE_F(gMsgFileReadError, "ATC goal stack count %d is not between 0 and %d", read, kCapacity);
        Clear();
        // The pairs themselves follow in 'subs'.
        count = 0;
        pendingCount = read;
        return kTagHandled;
    }
    case 'subs': {
        for (int32_t i = 0; i < pendingCount; ++i) {
            int32_t phase = 0;
            stream.ReadInt(phase);
            Push(phase, readATCGoal(stream, true));
        }
        pendingCount = 0;
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CGoalStack::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (count < 1) return;
    stream.WriteTag('cont', " -- stack item count");
    stream.WriteInt(count);
    stream.WriteTag('subs', " -- subgoals");
    for (int32_t i = 0; i < count; ++i) {
        stream.WriteInt(phases[static_cast<size_t>(i)]);
        writeATCGoal(stream, goals[static_cast<size_t>(i)].get());
    }
}
