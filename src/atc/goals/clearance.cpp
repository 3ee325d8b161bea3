/*
 * Offers a clearance request in a menu and answers it by radio. ShowMenu picks one of three menu
 * states and keeps it in menuState, which ReceiveMessage reads to decide whether a choice may go
 * out as a pilot message. Handle answers the 'cldl' tag with the clearance, or with the ATIS
 * frequency when the pilot's letter is not the one for the present hour.
 */
#include "atc/goals/clearance.h"

#include <cctype>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "foundation/time/vrk_time.h"
#include "scenery/navigation/comm.h"
#include "sim/situation.h"

// hasATIS is set on every path, also without a site, so callers test it and not the returned
// frequency.
float findATISFrequency(const CATCSubscription& subscription, bool& hasATIS)
{
    CComm atis;
    const CATCSite* site = subscription.GetSite();
    hasATIS = site && site->FindComm(kCommATIS, atis);
    return hasATIS ? static_cast<float>(atis.GetFrequency(0)) : 0.0f;
}

CGoalClearance::CGoalClearance(CATCSubscription* subscription) { CGoalClearance::Start(subscription); }

void CGoalClearance::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    menuState = kNoFlightPlan;
    ChooseVoice(0, kCommClearance);
    if (atc) atc->useAbbreviatedCallsign = 0;
}

bool CGoalClearance::Handle(STag tag)
{
    if (tag != STag('cldl')) return false;
    bool hasATIS = false;
    const float atisFrequency = findATISFrequency(*atc, hasATIS);
    atc->PrepareControllerMessage(atc->msg);
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    // Hours 0 to 23 give 'A' to 'X': at hour 14 the letter is 'O', and an atisCode of 'o' matches
    // it too.
    const char current = static_cast<char>('A' + now.hour);
    const bool informed = std::toupper(static_cast<unsigned char>(atc->atisCode)) == current;
    if (!hasATIS || informed) atc->AddClearance();
    else atc->AddContactATIS(atisFrequency);
    TransmitWaitAck();
    return true;
}

void CGoalClearance::Update(float seconds)
{
    CATCGoal::Update(seconds);
    AnswerRequests();
}

void CGoalClearance::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    constexpr const char* kTitle = "<<1>> Clearance Delivery";
    if (!atc->GetFlightPlan()) {
        menuState = kNoFlightPlan;
        OpenMenu(kTitle, {"(No flight plan to clear)"}, {});
        return;
    }
    bool hasATIS = false;
    findATISFrequency(*atc, hasATIS);
    // Having some letter is enough to be offered the request. Handle checks that it is the current
    // one, so a pilot with an old letter can ask and is then sent to the ATIS.
    if (hasATIS && atc->atisCode < 1) {
        menuState = kContactATISFirst;
        OpenMenu(kTitle, {"(Contact ATIS first)"}, {});
        return;
    }
    menuState = kClearanceOffered;
    OpenMenu(kTitle, {}, {"Request clearance"});
}

int CGoalClearance::ReceiveMessage(int32_t, int32_t, EventMessage* message)
{
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || !IsClearAtAirplane()) return 0;
    // The other two menus hold nothing to request: the choice counts as handled and nothing is
    // sent.
    if (menuState != kClearanceOffered) return 1;
    if (choice != 1) return 0;
    atc->PreparePilotMessage(atc->msg);
    atc->AddRequestClearance();
    TransmitPilotMessage();
    return 1;
}
