#pragma once
// CGoalClearance ('cler'): clearance delivery. At an airport with an ATIS
// the clearance goes only to a pilot who has the current information letter;
// the others are sent to the ATIS first.
#include <cstdint>

#include "atc/goals/atc_service.h"

class CGoalClearance : public CATCServiceGoal {
public:
    enum EMenuState : int32_t { kNoFlightPlan = 0, kContactATISFirst, kClearanceOffered };

    CGoalClearance() = default;
    // Chooses the voice.
    explicit CGoalClearance(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('cler'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Clearance Delivery"; }
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int32_t GetMenuState() const { return menuState; }

protected:
    bool Handle(STag tag) override;

private:
    int32_t menuState = kNoFlightPlan;
};

// The ATIS facility of the subscription's airport: its first frequency, 0
// without one.
float findATISFrequency(const CATCSubscription& subscription, bool& hasATIS);
