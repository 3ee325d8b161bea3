#pragma once
// CGoalStack: the (phase, sub-goal) pairs an ATC goal has suspended while a
// sub-goal runs, at most eight, oldest first. The stack owns the goals it
// holds; a pair may hold no goal.
#include <cstdint>
#include <memory>

#include "atc/goals/phase_goal_stack.h"

class CATCGoal;
class CATCSubscription;
class CStream;

struct SATCGoalStackTraits {
    static constexpr const char* kFull = "Push: ATC goal stack is full";
    static constexpr const char* kEmpty = "Pop: ATC goal stack is empty";
    static constexpr const char* kCountName = "ATC goal stack";
    [[noreturn]] static void Raise(const char* message);
    static std::unique_ptr<CATCGoal> Read(CStream& stream);
    static void Write(CStream& stream, CATCGoal* goal);
};

extern template class TPhaseGoalStack<CATCGoal, 8, SATCGoalStackTraits>;

class CGoalStack : public TPhaseGoalStack<CATCGoal, 8, SATCGoalStackTraits> {
public:
    CGoalStack();
    ~CGoalStack() override;

protected:
    // Binds every stacked goal to the subscription.
    void BindStacked(CATCSubscription* subscription);
};
