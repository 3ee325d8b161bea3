/*
 * Lets the pilot open, extend or close a flight plan by menu and answers the request by radio.
 * ShowMenu offers the four requests, ReceiveMessage turns the choice into a pilot message, and
 * Handle composes the controller's reply. HasPlanToFollow guards both the menu and the choice.
 */
#include "atc/goals/flight_service.h"

#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "sim/navigation/flight_plan.h"

CGoalFlightService::CGoalFlightService(CATCSubscription* subscription)
{
    CGoalFlightService::Start(subscription);
}

void CGoalFlightService::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    ChooseVoice(0, kCommFlightService);
    if (atc) atc->useAbbreviatedCallsign = 0;
}

bool CGoalFlightService::HasPlanToFollow() const
{
    const CFlightPlan* plan = atc ? atc->GetFlightPlan() : nullptr;
    return plan && plan->GetNextWaypoint();
}

bool CGoalFlightService::Handle(STag tag)
{
    switch (tag.getCode()) {
    case 'clos':
        atc->PrepareControllerMessage(atc->msg);
        atc->AddPlanClosed();
        break;
    case 'extd':
        atc->PrepareControllerMessage(atc->msg);
        atc->AddPlanExtended();
        break;
    case 'ifrp':
    case 'vfrp':
        // Opening a plan is what sets the flight rules: 'vfrp' gives 1 and 'ifrp' gives 0.
        // CFlightFollowing::Start reads the same field to decide on advisories.
        atc->vfr = tag == STag('vfrp') ? 1 : 0;
        atc->PrepareControllerMessage(atc->msg);
        atc->AddPlanOpened();
        break;
    // Leaves before TransmitWaitAck, so a foreign tag sends nothing.
    default: return false;
    }
    TransmitWaitAck();
    return true;
}

void CGoalFlightService::Update(float seconds)
{
    CATCGoal::Update(seconds);
    AnswerRequests();
}

void CGoalFlightService::ShowMenu()
{
    if (IsATCWindowShown()) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    if (!HasPlanToFollow()) {
        OpenMenu("Flight Service", {"(No flight plan)"}, {});
        return;
    }
    OpenMenu("Flight Service", {},
        {"Open IFR flight plan", "Open VFR flight plan", "Extend flight plan 30 minutes", "Close flight plan"});
}

int CGoalFlightService::ReceiveMessage(int32_t, int32_t, EventMessage* message)
{
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    // The plan is checked again because it may have changed since the menu was opened.
    if (!atc || !IsClearAtAirplane() || !HasPlanToFollow()) return 0;
    // Checked before the message is prepared; it also means that the default case below can only
    // be choice 4.
    if (choice < 1 || choice > 4) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddIfrp(); break;
    case 2: atc->AddVfrp(); break;
    case 3: atc->AddExtendPlan(); break;
    default: atc->AddClosePlan(); break;
    }
    TransmitPilotMessage();
    return 1;
}
