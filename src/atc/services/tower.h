#pragma once
// CGoalTower ('towr'): takeoff clearances, holds short of the runway,
// transit clearances and the approach request that starts a landing
// sub-goal; hand-offs to departure (after takeoff) and ground (after
// landing); a squawk nag and flight following built in. A tower whose
// facility also serves as ground answers the taxi requests with the ground
// service's steps.
#include <cstdint>

#include "atc/goals/flight_following.h"
#include "atc/services/ground_control.h"

class CGoalTower : public CFlightFollowing {
public:
    enum EPhase : int32_t {
        kTakeoff = 2000,
        kHoldShort = 2001,
        kVFRLanding = 2002,
        kHandoffGround = 2006,
        kHandoffTakeoff = 2007,
        kGoodDay = 2008,
        kIFRLanding = 2009,
    };
    // Instructions repeated at most this many times after the first.
    static constexpr int32_t kMaxSquawkNags = 3;
    static constexpr float kSquawkInterval = 20.0f;  // seconds

    CGoalTower() = default;
    // Chooses the voice.
    explicit CGoalTower(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('towr'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Tower"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    bool ServesAsGround() const;

    float squawkTimer = 0.0f;
    int32_t squawkNagging = 0;
    int32_t serviceFlags = 0;
    // 1 once the tower has handed the airplane on or ended its service,
    // until the airplane calls the tower again: no squawk nag meanwhile.
    int32_t handedOff = 0;
    CGroundSteps groundSteps;

private:
    bool AnswerRequest(STag tag);
    void NagSquawk(float seconds);
    void StepPhase();
    void ClearForTakeoff();
    void RequestTakeoff();
    void RequestApproach();
};
