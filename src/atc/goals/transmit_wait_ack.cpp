/*
 * Carries one message through a chain of phases in Update: wait for a clear frequency, transmit,
 * let the message's duration pass, then wait for the pilot's answer if one is needed. Answers
 * arrive through the subscription's pilotToController queue, whether they come from this goal's
 * menu or from elsewhere. The subscription's lastTransmission keeps the original message, because
 * the goal's own copy is overwritten when it asks the pilot whether he copied.
 */
#include "atc/goals/transmit_wait_ack.h"

#include "atc/atc_subscription.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"

CGoalTransmitWaitAck::CGoalTransmitWaitAck(CATCSubscription* subscription, const CRadioTransmission& message)
    : transmission(message)
{
    CATCGoal::Start(subscription);
    if (subscription) subscription->lastTransmission = message;
}

void CGoalTransmitWaitAck::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    repeatCount = 0;
    timer = 0.0f;
    transmissionTime = 0.0f;
}

void CGoalTransmitWaitAck::Bind(CATCSubscription* subscription)
{
    CATCGoal::Bind(subscription);
    // The message carries addressing of its own, which binding the goal alone would leave
    // unchanged.
    if (subscription) subscription->ReAddress(transmission);
}

const char* CGoalTransmitWaitAck::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kWaitChannel: return "waiting for channel";
    case kHaveChannel: return "have channel";
    case kSayMessage: return "say message";
    case kWaitReadback: return "wait for readback";
    case kSayReadbackCorrect: return "say readback correct";
    default: return CATCGoal::GetPhaseText(value);
    }
}

void CGoalTransmitWaitAck::Update(float seconds)
{
    // Without a subscription or a frequency spectrum the goal stands still; neither phase nor
    // status changes.
    if (!atc || !gFrequencySpectrum) return;
    switch (phase) {
    case kWaitChannel:
        if (gFrequencySpectrum->IsFrequencyClear(transmission.frequency, transmission.llPos)) phase = kHaveChannel;
        break;
    case kHaveChannel:
        // The phase moves on first: a message whose waves fail is reported
        // once, not every frame.
        phase = kSayMessage;
        // Measured for every transmission, as the message may by now be the question and not the
        // original.
        transmissionTime = transmission.GetDuration();
        gFrequencySpectrum->Transmit(transmission);
        break;
    case kSayMessage:
        timer += seconds;
        if (timer > transmissionTime) {
            // A message that needs no read-back is finished as soon as its duration has passed.
            if (transmission.NeedsReadback()) {
                phase = kWaitReadback;
                timer = 0.0f;
            } else {
                status = kStatusSuccess;
            }
        }
        break;
    case kWaitReadback: {
        // Only clear time counts towards the wait, so other traffic on the frequency does not use
        // up the pilot's time to answer.
        if (gFrequencySpectrum->IsFrequencyClear(transmission.frequency, transmission.llPos)) {
            timer += seconds;
            if (timer > kReadbackWait) {
                // The first two expiries find 0 and 1 and ask again; the third finds 2 and fails
                // the goal.
                if (repeatCount > 1) {
                    status = kStatusFailure;
                } else {
                    timer = 0.0f;
                    atc->PrepareControllerMessage(transmission);
                    // Read-back 0: the question itself wants an answer.
                    atc->AddPhrase(transmission, 1030, STag('cpy?'), 0);
                    ++repeatCount;
                    // Skips kWaitChannel, since the frequency was found clear in this same update.
                    phase = kHaveChannel;
                }
            }
        }
        // The queue is read even in an update where the wait ran out, so an answer already there
        // still turns the result into success.
        const CRadioTransmission* oldest = atc->pilotToController.Front();
        if (!oldest) break;
        if (atc->GetId() != oldest->atcID) platform::checkFailed("atc->id == r->atcID", ZAV_SOURCE_FILE, __LINE__);
        const STag tag = atc->pilotToController.PeekTag();
        if (tag == STag('rdbk') || tag == STag('rogr')) {
            atc->pilotToController.Pop();
            status = kStatusSuccess;
        } else if (tag == STag('syag')) {
            repeatCount = 0;
            phase = kWaitChannel;
            // The goal's copy may hold the question by now; the pilot is to hear the original
            // message again.
            transmission = atc->lastTransmission;
            atc->pilotToController.Pop();
        }
        break;
    }
    case kSayReadbackCorrect:
        if (timer > transmissionTime) status = kStatusSuccess;
        break;
    default: break;
    }
}

void CGoalTransmitWaitAck::ShowMenu()
{
    if (IsATCWindowShown() || phase != kWaitReadback) return;
    // The order of the items fixes the choices in ReceiveMessage: 1 is "Say again", 2 is
    // "Readback".
    OpenMenu(nullptr, {}, {"Say again", "Readback"});
}

int CGoalTransmitWaitAck::ReceiveMessage(int32_t, int32_t, EventMessage* message)
{
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    // Choice -1 is swallowed without effect, so the goal goes on waiting for an answer.
    if (choice == -1) return 1;
    // The pilot cannot speak over others: while the frequency is busy at the airplane the choice
    // is not taken.
    if (!atc || (choice != 1 && choice != 2) || !IsClearAtAirplane()) return 0;
    if (choice == 1) {
        atc->PreparePilotMessage(atc->msg);
        atc->AddSayAgain();
        TransmitPilotMessage();
        if (CRadio* radio = atc->GetRadio()) radio->GetQueue().Clear();
        return 1;
    }
    atc->SendReadback();
    return 1;
}

int CGoalTransmitWaitAck::ReadTag(STag tag, CStream& stream)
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

void CGoalTransmitWaitAck::WriteTags(CStream& stream)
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
