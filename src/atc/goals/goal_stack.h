#pragma once
// CGoalStack: the (phase, sub-goal) pairs an ATC goal has suspended while a
// sub-goal runs, at most eight, oldest first. The stack owns the goals it
// holds; a pair may hold no goal.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/streams/streamable_object.h"

class CATCGoal;
class CATCSubscription;

class CGoalStack : public CStreamableObject {
public:
    static constexpr int32_t kCapacity = 8;

    CGoalStack();
    // Clears the stack.
    ~CGoalStack() override;
    CGoalStack(const CGoalStack&) = delete;
    CGoalStack& operator=(const CGoalStack&) = delete;

    // 'cont' and 'subs'; a count outside 0..8 is a read error.
    int ReadTag(STag tag, CStream& stream) override;
    // Nothing while the stack is empty.
    void WriteTags(CStream& stream) override;
    // Pops every pair and deletes its goal.
    virtual void Clear();

    // Raises "Push: ATC goal stack is full" when eight pairs are held.
    void Push(int32_t phase, std::unique_ptr<CATCGoal> goal);
    // The newest pair; raises "Pop: ATC goal stack is empty".
    std::unique_ptr<CATCGoal> Pop(int32_t& phase);

    int32_t GetCount() const { return count; }
    int32_t GetStackedPhase(int32_t index) const;
    CATCGoal* GetStackedGoal(int32_t index) const;

protected:
    // Binds every stacked goal to the subscription.
    void BindStacked(CATCSubscription* subscription);

private:
    int32_t count = 0;
    std::array<int32_t, kCapacity> phases {};
    std::array<std::unique_ptr<CATCGoal>, kCapacity> goals;
    // Pairs announced by 'cont' that the following 'subs' brings.
    int32_t pendingCount = 0;
};
