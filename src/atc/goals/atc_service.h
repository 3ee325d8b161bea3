#pragma once
// What the services that answer pilot requests share: the oldest request of
// pilotToController is taken while controllerToPilot has room; a request the
// service does not handle stays for a running sub-goal, or is reported and
// dropped when none runs.
#include "atc/goals/atc_goal.h"

class CATCServiceGoal : public CATCGoal {
protected:
    // Calls `Handle` with the oldest request's tag after the base update;
    // Handle answers whether it acted on it (the request is then popped).
    void AnswerRequests();
    virtual bool Handle(STag tag) = 0;
};
