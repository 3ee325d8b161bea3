/*
 * Finds traffic near the user's airplane, queues the targets not yet announced and has a sub-goal
 * say them one at a time. FollowTraffic first books the answer to the last advisory, then searches
 * when the interval has run out, then starts the next advisory. The sub-goal waits for a free
 * frequency, speaks, waits for the pilot's reply and leaves the result in the subscription's
 * returnValue, which both goals share. The entries of infos from nextInfo up to infoCount are the
 * ones still to be said, and only these are saved.
 */
#include "atc/goals/flight_following.h"

#include <memory>

#include "atc/atc_subscription.h"
#include "atc/goals/transmit_wait_ack.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

// ---- CFlightFollowing

CFlightFollowing::CFlightFollowing() = default;

CFlightFollowing::CFlightFollowing(CATCSubscription* subscription) { CFlightFollowing::Start(subscription); }

// Advisories are switched on only for a subscription whose vfr is 0. The timer starts at 60, past
// the 30 second interval, and the empty lists make every target new.
void CFlightFollowing::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    useFlightFollowing = subscription && subscription->vfr == 0 ? 1 : 0;
    checkTrafficTimer = kFirstSearchTimer;
    infoCount = 0;
    nextInfo = 0;
    knownTrafficCount = 0;
}

const char* CFlightFollowing::GetPhaseText(int32_t value) const
{
    return value == kPhaseTrafficUpdate ? "traffic update" : CATCGoal::GetPhaseText(value);
}

bool CFlightFollowing::IsKnown(int32_t identity) const
{
    for (int32_t i = 0; i < knownTrafficCount; ++i)
        if (knownTraffic[static_cast<size_t>(i)] == identity) return true;
    return false;
}

// Replaces the whole list, so targets still waiting from the last search are dropped. They are not
// in knownTraffic yet, so they can be found again. At most kMaxInfos new targets are kept; known
// ones take up no place.
void CFlightFollowing::Search()
{
    CTrafficInfo found[CATCSubscription::kMaxTrafficFound];
    int32_t count = 0;
    atc->FindTraffic(found, count);
    infoCount = 0;
    nextInfo = 0;
    for (int32_t i = 0; i < count && infoCount < kMaxInfos; ++i) {
        if (IsKnown(found[i].identity)) continue;
        infos[static_cast<size_t>(infoCount++)] = found[i];
    }
}

// Runs after the base update and starts at most one advisory a call. Airplanes flown by an AI
// pilot get none.
void CFlightFollowing::FollowTraffic(float seconds)
{
    if (!atc || !useFlightFollowing) return;
    const CVehicle* vehicle = atc->GetVehicle();
    if (!vehicle || vehicle->GetAIPilotObject()) return;
    // An answer counts only once the phase has left kPhaseTrafficUpdate. Either answer, 1 or 2,
    // makes the target known and moves to the next one. Without an answer returnValue is still 0,
    // so nextInfo stays and the same target is said again unless a search replaces the list first.
    if (phase != kPhaseTrafficUpdate && atc->returnValue != 0 && nextInfo != infoCount) {
        if (knownTrafficCount < kMaxKnown)
            knownTraffic[static_cast<size_t>(knownTrafficCount++)] = infos[static_cast<size_t>(nextInfo)].identity;
        ++nextInfo;
        // Cleared so that one answer is not booked for the following target as well.
        atc->returnValue = 0;
    }
    const CRadio* radio = atc->GetRadio();
    // The timer stands still while a sub-goal runs or the radio has messages queued, so the 30
    // seconds between searches are quiet time and an advisory does not cut into other traffic.
    if (subgoal || (radio && !radio->GetQueue().IsEmpty())) return;
    checkTrafficTimer += seconds;
    if (checkTrafficTimer > kSearchInterval) {
        checkTrafficTimer = 0.0f;
        Search();
    }
    if (nextInfo == infoCount) return;
    atc->PrepareControllerMessage(atc->msg);
    atc->AddTraffic(infos[static_cast<size_t>(nextInfo)]);
    // The current phase is pushed before it is overwritten. The sub-goal takes its own copy of the
    // message, so later use of atc->msg does not change the advisory.
    Push(phase, std::move(subgoal));
    phase = kPhaseTrafficUpdate;
    subgoal = std::make_unique<CGoalSendTrafficUpdate>(atc, atc->msg);
    atc->returnValue = 0;
}

void CFlightFollowing::Update(float seconds)
{
    CATCGoal::Update(seconds);
    FollowTraffic(seconds);
}

int CFlightFollowing::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sFlg': stream.ReadInt(useFlightFollowing); break;
    case 'chck': stream.ReadFloat(checkTrafficTimer); break;
    case 'knwn': {
        int32_t count = 0;
        stream.ReadInt(count);
        if (count < 0 || count > kMaxKnown)
            VRK_RAISE_F(gMsgFileReadError, "Known traffic count %d is not between 0 and %d", count, kMaxKnown);
        // Serial numbers of another run name other airplanes: read and
        // dropped.
        for (int32_t i = 0; i < count; ++i) {
            int32_t identity = 0;
            stream.ReadInt(identity);
        }
        // The list starts empty after loading, so targets announced before the save can be
        // announced again.
        knownTrafficCount = 0;
        break;
    }
    case 'info': {
        int32_t count = 0;
        int32_t next = 0;
        stream.ReadInt(count);
        stream.ReadInt(next);
        // With next at least 0 and not above count, a negative count is refused as well. The upper
        // limit keeps the loop below inside infos.
        if (next < 0 || next > count || count > kMaxInfos)
            VRK_RAISE_F(gMsgFileReadError, "Traffic info %d of %d is not within 0 to %d", next, count, kMaxInfos);
        infoCount = count;
        nextInfo = next;
        // Entries below next were already answered and are not in the stream. With a count of 5
        // and next at 2, three records are read into places 2, 3 and 4, where they stood when
        // saved.
        for (int32_t i = next; i < count; ++i) infos[static_cast<size_t>(i)].ReadObject(stream, true);
        break;
    }
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CFlightFollowing::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('sFlg', "---- useFlightFollowing ----");
    stream.WriteInt(useFlightFollowing);
    stream.WriteTag('chck', "---- checkTrafficTimer ----");
    stream.WriteFloat(checkTrafficTimer);
    if (knownTrafficCount > 0) {
        stream.WriteTag('knwn', "---- knownTrafficCount ----");
        stream.WriteInt(knownTrafficCount);
        for (int32_t i = 0; i < knownTrafficCount; ++i) stream.WriteInt(knownTraffic[static_cast<size_t>(i)]);
    }
    // With nothing left to say the tag is left out; the condition matches the one FollowTraffic
    // uses to stop.
    if (nextInfo != infoCount) {
        stream.WriteTag('info', "---- traffic info ----");
        stream.WriteInt(infoCount);
        stream.WriteInt(nextInfo);
        for (int32_t i = nextInfo; i < infoCount; ++i) infos[static_cast<size_t>(i)].WriteObject(stream);
    }
}

// ---- CGoalSendTrafficUpdate

CGoalSendTrafficUpdate::CGoalSendTrafficUpdate(CATCSubscription* subscription, const CRadioTransmission& message)
    : transmission(message)
{
    CATCGoal::Start(subscription);
    // Keeps the advisory as first worded. The reminder in Update overwrites transmission, and "say
    // again" takes the original back from here.
    if (subscription) subscription->lastTransmission = message;
}

void CGoalSendTrafficUpdate::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    timer = 0.0f;
    transmissionTime = 0.0f;
    repeatCount = 0;
}

void CGoalSendTrafficUpdate::Bind(CATCSubscription* subscription)
{
    CATCGoal::Bind(subscription);
    if (subscription) subscription->ReAddress(transmission);
}

const char* CGoalSendTrafficUpdate::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kWaitChannel: return "waiting for channel";
    case kHaveChannel: return "have channel";
    case kSayMessage: return "say message";
    case kWaitResponse: return "wait for response";
    default: return CATCGoal::GetPhaseText(value);
    }
}

// Moves on by at most one phase a call. A silent pilot gets one reminder and then the goal fails;
// a reply ends it with success, and "say again" sends it back to waiting for the channel.
void CGoalSendTrafficUpdate::Update(float seconds)
{
    if (!atc || !gFrequencySpectrum) return;
    switch (phase) {
    case kWaitChannel:
        if (gFrequencySpectrum->IsFrequencyClear(transmission.frequency, transmission.llPos)) phase = kHaveChannel;
        break;
    case kHaveChannel:
        phase = kSayMessage;
        // Taken before sending, since kSayMessage has only this duration to tell when the words
        // are over.
        transmissionTime = transmission.GetDuration();
        gFrequencySpectrum->Transmit(transmission);
        break;
    case kSayMessage:
        timer += seconds;
        if (timer > transmissionTime) {
            phase = kWaitResponse;
            timer = 0.0f;
        }
        break;
    case kWaitResponse: {
        // The wait for a reply counts only while the frequency is clear, so other voices on it do
        // not use up the pilot's time.
        if (gFrequencySpectrum->IsFrequencyClear(transmission.frequency, transmission.llPos)) {
            timer += seconds;
            if (timer > kReadbackWait) {
                if (repeatCount == 0) {
                    timer = 0.0f;
                    atc->PrepareControllerMessage(transmission);
                    atc->AddPhrase(transmission, 1030, STag('cpy?'), -1);
                    repeatCount = 1;
                    // Goes straight to kHaveChannel because the frequency was found clear just
                    // above.
                    phase = kHaveChannel;
                } else {
                    status = kStatusFailure;
                }
            }
        }
        // The reply is looked at after the timeout, so one that is there in the same update as the
        // second timeout still turns the failure into success. Tags other than these three stay in
        // the queue.
        const STag tag = atc->pilotToController.PeekTag();
        if (tag == STag('tfst')) {
            status = kStatusSuccess;
            atc->returnValue = 1;
            atc->pilotToController.Pop();
        } else if (tag == STag('ngcn')) {
            status = kStatusSuccess;
            atc->returnValue = 2;
            atc->pilotToController.Pop();
        } else if (tag == STag('syag')) {
            // The pilot is listening, so the reminder becomes available again.
            repeatCount = 0;
            phase = kWaitChannel;
            transmission = atc->lastTransmission;
            atc->pilotToController.Pop();
        }
        break;
    }
    default: break;
    }
}

void CGoalSendTrafficUpdate::ShowMenu()
{
    if (IsATCWindowShown() || phase != kWaitResponse) return;
    OpenMenu(nullptr, {}, {"Say again", "Traffic in sight", "Negative contact"});
}

int CGoalSendTrafficUpdate::ReceiveMessage(int32_t, int32_t, EventMessage* message)
{
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || choice < 1 || choice > 3 || !IsClearAtAirplane()) return 0;
    atc->PreparePilotMessage(atc->msg);
    if (choice == 1) atc->AddSayAgain();
    else if (choice == 2) atc->AddTrafficInSight();
    else atc->AddNegativeContact();
    TransmitPilotMessage();
    // The advisory has been answered: it leaves the radio's incoming queue,
    // but only when it is the message waiting there.
    CRadio* radio = atc->GetRadio();
    if (choice != 1 && radio && radio->GetQueue().PeekTag() == STag('traf')) radio->GetQueue().Pop();
    return 1;
}

int CGoalSendTrafficUpdate::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'trns': transmission.ReadObject(stream, true); break;
    case 'tmr_': stream.ReadFloat(timer); break;
    case 'time': stream.ReadFloat(transmissionTime); break;
    case 'rptC': stream.ReadInt(repeatCount); break;
    default: return CATCGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CGoalSendTrafficUpdate::WriteTags(CStream& stream)
{
    CATCGoal::WriteTags(stream);
    stream.WriteTag('trns', "---- transmission ----");
    transmission.WriteObject(stream);
    stream.WriteTag('tmr_', "---- timer ----");
    stream.WriteFloat(timer);
    stream.WriteTag('time', "---- transmissionTime ----");
    stream.WriteFloat(transmissionTime);
    stream.WriteTag('rptC', "---- repeatCount ----");
    stream.WriteInt(repeatCount);
}
