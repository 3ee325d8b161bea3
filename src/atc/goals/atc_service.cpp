/*
 * Answers pilot requests one per call, leaving the oldest queued until Handle acts on it or, with
 * no sub-goal running, it is reported and dropped.
 */
#include "atc/goals/atc_service.h"

#include "atc/atc_subscription.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

void CATCServiceGoal::AnswerRequests()
{
    if (!atc || atc->pilotToController.IsEmpty() || atc->controllerToPilot.IsFull()) return;
    const STag tag = atc->pilotToController.PeekTag();
    if (Handle(tag)) {
        atc->pilotToController.Pop();
        return;
    }
    if (subgoal) return;
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    atc->pilotToController.Pop();
}
