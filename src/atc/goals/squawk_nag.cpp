/*
 * Works in two phases driven by Update: the first pass asks the subscription for a code and says
 * it, and later passes go to Nag, which times the repeats and watches the transponder. The
 * assigned code lives in the subscription's desiredSquawkCode, so the goal itself saves only its
 * timer and repeat count beside the base goal's data. Once status leaves kStatusRunning, Update
 * does nothing more.
 */
#include "atc/goals/squawk_nag.h"

#include <cstdio>

#include "atc/atc_subscription.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

CGoalSquawkNag::CGoalSquawkNag() { phase = kAssignCode; }

CGoalSquawkNag::CGoalSquawkNag(CATCSubscription* subscription) { CGoalSquawkNag::Start(subscription); }

void CGoalSquawkNag::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    phase = kAssignCode;
    squawkTimer = 0.0f;
    nagCount = 0;
}

const char* CGoalSquawkNag::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kAssignCode: return "Assign code";
    case kNagging: return "nagging";
    default: return CATCGoal::GetPhaseText(value);
    }
}

void CGoalSquawkNag::SayCode()
{
    atc->PrepareControllerMessage(atc->msg);
    atc->AddSquawk();
    TransmitWaitAck();
}

void CGoalSquawkNag::Nag(float seconds)
{
    const int32_t assigned = atc->desiredSquawkCode;
    // With -1 no code is assigned any longer, so the goal ends without reporting radar contact.
    if (assigned == -1) {
        status = kStatusSuccess;
        return;
    }
    // With kMaxNags at 3, the fourth repeat brings nagCount to 4 and the next call ends in
    // failure.
    if (nagCount > kMaxNags) {
        status = kStatusFailure;
        return;
    }
    const CVehicle* vehicle = atc->GetVehicle();
    // Low flight or a correct code holds the timer where it is; it is not set back to zero.
    if (vehicle && vehicle->GetHeightAboveGround() > kNagHeight && atc->GetTransponderCode() != assigned) {
        squawkTimer += seconds;
        if (squawkTimer > kNagInterval) {
            squawkTimer = 0.0f;
            SayCode();
            ++nagCount;
        }
    }
    // An AI pilot sets its code as told: radar contact at once.
    if (atc->GetTransponderCode() != assigned && !(vehicle && vehicle->GetAIPilotObject())) return;
    atc->PrepareControllerMessage(atc->msg);
    atc->AddRadarContact();
    Say();
    status = kStatusSuccess;
}

void CGoalSquawkNag::Update(float seconds)
{
    CATCGoal::Update(seconds);
    if (!atc || status != kStatusRunning) return;
    if (phase == kAssignCode) {
        // Kept before the assignment overwrites it: getting the same code back means there is
        // nothing new to tell the pilot.
        const int32_t held = atc->desiredSquawkCode;
        atc->desiredSquawkCode = atc->NewSquawkCode();
        if (atc->desiredSquawkCode == held) {
            status = kStatusSuccess;
            return;
        }
        // Set before SayCode, so the transmission starts with the goal already in its new phase.
        phase = kNagging;
        SayCode();
    } else if (phase == kNagging) {
        Nag(seconds);
    }
}

void CGoalSquawkNag::ShowMenu()
{
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    if (phase != kAssignCode || IsATCWindowShown() || !atc) return;
    char code[16];
    std::snprintf(code, sizeof code, "%04d", atc->desiredSquawkCode);
    VRKStr line("(You must tune your transponder to <<1>>)");
    line.substitute(code);
    OpenMenu(nullptr, {line.getText()}, {});
}

int CGoalSquawkNag::ReceiveMessage(int32_t, int32_t, EventMessage* message)
{
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    // Only choice -1 is taken here, and it fails the goal; other choices are reported as not
    // handled.
    if (choice != -1) return 0;
    status = kStatusFailure;
    return 1;
}

int CGoalSquawkNag::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'timr': stream.ReadFloat(squawkTimer); break;
    case 'ngCn': stream.ReadInt(nagCount); break;
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CGoalSquawkNag::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('timr', "---- squawkTimer ----");
    stream.WriteFloat(squawkTimer);
    stream.WriteTag('ngCn', "---- nagCount ----");
    stream.WriteInt(nagCount);
}
