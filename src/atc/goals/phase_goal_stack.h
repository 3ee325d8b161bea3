#pragma once
// TPhaseGoalStack: the (phase, sub-goal) pairs a goal has suspended while a
// sub-goal runs, oldest first, at most Capacity. The stack owns the goals it
// holds; a pair may hold no goal. ATC goals and the AI pilot's goals each
// keep one; Traits names what differs between them:
//   static constexpr const char* kFull, kEmpty: the faults of Push and Pop;
//   static constexpr const char* kCountName: the stack in a read error;
//   [[noreturn]] static void Raise(const char* message);
//   static std::unique_ptr<Goal> Read(CStream&); static void Write(CStream&, Goal*).
// The member definitions are in phase_goal_stack_impl.h, included and
// instantiated once by the file that owns each kind of goal, where the goal
// type is complete.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/streams/streamable_object.h"

template <class Goal, int32_t Capacity, class Traits>
class TPhaseGoalStack : public CStreamableObject {
public:
    static constexpr int32_t kCapacity = Capacity;

    TPhaseGoalStack();
    // Deletes every stacked goal.
    ~TPhaseGoalStack() override;
    TPhaseGoalStack(const TPhaseGoalStack&) = delete;
    TPhaseGoalStack& operator=(const TPhaseGoalStack&) = delete;

    // 'cont' and 'subs'; a count outside 0..Capacity is a read error.
    int ReadTag(STag tag, CStream& stream) override;
    // Nothing while the stack is empty.
    void WriteTags(CStream& stream) override;
    // Pops every pair and deletes its goal.
    virtual void Clear();

    // Raises Traits::kFull when Capacity pairs are held.
    void Push(int32_t phase, std::unique_ptr<Goal> goal);
    // The newest pair; raises Traits::kEmpty.
    std::unique_ptr<Goal> Pop(int32_t& phase);

    int32_t GetCount() const { return count; }
    int32_t GetStackedPhase(int32_t index) const;
    Goal* GetStackedGoal(int32_t index) const;

private:
    void DeletePairs();

    int32_t count = 0;
    std::array<int32_t, Capacity> phases {};
    std::array<std::unique_ptr<Goal>, Capacity> goals;
    // Pairs announced by 'cont' that the following 'subs' brings.
    int32_t pendingCount = 0;
};
