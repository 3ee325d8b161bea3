/*
 * Fits ATC goals into the shared phase stack: the traits send its errors and streaming to the ATC
 * functions, and the explicit instantiation compiles the members once, where CATCGoal is complete.
 */
#include "atc/goals/goal_stack.h"

#include "atc/goals/atc_goal.h"
#include "atc/goals/phase_goal_stack_impl.h"
#include "foundation/errors/vrk_exception.h"

void SATCGoalStackTraits::Raise(const char* message)
{
    VRK_RAISE(message, gMsgInternalError);
}

std::unique_ptr<CATCGoal> SATCGoalStackTraits::Read(CStream& stream)
{
    return readATCGoal(stream, true);
}

void SATCGoalStackTraits::Write(CStream& stream, CATCGoal* goal)
{
    writeATCGoal(stream, goal);
}

template class TPhaseGoalStack<CATCGoal, 8, SATCGoalStackTraits>;

CGoalStack::CGoalStack() = default;

CGoalStack::~CGoalStack() = default;

void CGoalStack::BindStacked(CATCSubscription* subscription)
{
    // Pairs stacked without a goal give null and are passed over.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CATCGoal* goal = GetStackedGoal(i)) goal->Bind(subscription);
}
