/*
 * Keeps the pairs in two parallel arrays: slots 0 to count - 1 are in use and the newest pair sits
 * at count - 1. Push and Pop work at that end only. A saved stack is rebuilt in two steps, 'cont'
 * giving the number of pairs and 'subs' the pairs themselves, pushed in the oldest-first order in
 * which WriteTags put them out.
 */
#pragma once
// The members of TPhaseGoalStack, for the one file per kind of goal that
// instantiates it.
#include <utility>

#include "atc/goals/phase_goal_stack.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"

template <class Goal, int32_t Capacity, class Traits>
TPhaseGoalStack<Goal, Capacity, Traits>::TPhaseGoalStack() = default;

template <class Goal, int32_t Capacity, class Traits>
TPhaseGoalStack<Goal, Capacity, Traits>::~TPhaseGoalStack()
{
    // Uses the plain helper, as a virtual Clear called from a destructor would not reach an
    // override in a derived class.
    DeletePairs();
}

template <class Goal, int32_t Capacity, class Traits>
void TPhaseGoalStack<Goal, Capacity, Traits>::DeletePairs()
{
    while (count > 0) {
        // The count drops before the goal is deleted, so the pair being destroyed is already
        // outside the stack.
        --count;
        goals[static_cast<size_t>(count)].reset();
    }
}

template <class Goal, int32_t Capacity, class Traits>
void TPhaseGoalStack<Goal, Capacity, Traits>::Clear()
{
    DeletePairs();
}

template <class Goal, int32_t Capacity, class Traits>
void TPhaseGoalStack<Goal, Capacity, Traits>::Push(int32_t phase, std::unique_ptr<Goal> goal)
{
    // With Capacity 8 the ninth Push raises before anything is stored, and the eight held pairs
    // stay as they are.
    if (count >= Capacity) Traits::Raise(Traits::kFull);
    phases[static_cast<size_t>(count)] = phase;
    goals[static_cast<size_t>(count)] = std::move(goal);
    ++count;
}

template <class Goal, int32_t Capacity, class Traits>
std::unique_ptr<Goal> TPhaseGoalStack<Goal, Capacity, Traits>::Pop(int32_t& phase)
{
    if (count <= 0) Traits::Raise(Traits::kEmpty);
    --count;
    phase = phases[static_cast<size_t>(count)];
    // The move leaves the slot null and makes the caller the owner.
    return std::move(goals[static_cast<size_t>(count)]);
}

template <class Goal, int32_t Capacity, class Traits>
int32_t TPhaseGoalStack<Goal, Capacity, Traits>::GetStackedPhase(int32_t index) const
{
    // An index out of range gives 0, which can also be a real phase; compare with GetCount to tell
    // them apart.
    return index >= 0 && index < count ? phases[static_cast<size_t>(index)] : 0;
}

template <class Goal, int32_t Capacity, class Traits>
Goal* TPhaseGoalStack<Goal, Capacity, Traits>::GetStackedGoal(int32_t index) const
{
    return index >= 0 && index < count ? goals[static_cast<size_t>(index)].get() : nullptr;
}

template <class Goal, int32_t Capacity, class Traits>
int TPhaseGoalStack<Goal, Capacity, Traits>::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'cont': {
        int32_t read = 0;
        stream.ReadInt(read);
        if (read < 0 || read > Capacity)
            VRK_RAISE_F(gMsgFileReadError, "%s count %d is not between 0 and %d", Traits::kCountName, read, Capacity);
        // The pairs themselves follow in 'subs'; the stack comes before the
        // goal's other tags, so only pairs are dropped here.
        DeletePairs();
        pendingCount = read;
        return kTagHandled;
    }
    case 'subs': {
        const int32_t pairs = pendingCount;
        // Reset before the loop, so a second 'subs' without its own 'cont' pushes nothing.
        pendingCount = 0;
        for (int32_t i = 0; i < pairs; ++i) {
            int32_t phase = 0;
            stream.ReadInt(phase);
            Push(phase, Traits::Read(stream));
        }
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

template <class Goal, int32_t Capacity, class Traits>
void TPhaseGoalStack<Goal, Capacity, Traits>::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (count < 1) return;
    // 'cont' has to come before 'subs', because reading the pairs relies on the count kept from
    // it.
    stream.WriteTag('cont', " -- stack item count");
    stream.WriteInt(count);
    stream.WriteTag('subs', " -- subgoals");
    for (int32_t i = 0; i < count; ++i) {
        stream.WriteInt(phases[static_cast<size_t>(i)]);
        Traits::Write(stream, goals[static_cast<size_t>(i)].get());
    }
}
