#pragma once
// CGoalTransmitWaitAck ('tack'): says one controller message once the
// frequency is clear and waits for the pilot's read-back. A pilot who stays
// silent for 10 s of clear frequency is asked whether he copied, twice at
// most; then the goal fails.
#include <cstdint>

#include "atc/goals/atc_goal.h"
#include "avionics/radio/radio_transmission.h"

class CGoalTransmitWaitAck : public CATCGoal {
public:
    enum EPhase : int32_t { kWaitChannel = 0, kHaveChannel, kSayMessage, kWaitReadback, kSayReadbackCorrect };

    CGoalTransmitWaitAck() = default;
    // The message is copied here and into the subscription's
    // lastTransmission.
    CGoalTransmitWaitAck(CATCSubscription* subscription, const CRadioTransmission& message);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('tack'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Transmit Wait Ack"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // The message is addressed anew to the subscription it is bound to.
    void Bind(CATCSubscription* subscription) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CRadioTransmission transmission;
    float timer = 0.0f;             // seconds since on the air or the last repeat
    float transmissionTime = 0.0f;  // seconds the message lasts
    int32_t repeatCount = 0;
};
