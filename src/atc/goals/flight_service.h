#pragma once
// CGoalFlightService ('fss_'): opens, extends and closes the flight plan and
// sets whether the flight is IFR or VFR. Requests are taken only while the
// airplane has a flight plan with a waypoint after the active one.
#include "atc/goals/atc_service.h"

class CGoalFlightService : public CATCServiceGoal {
public:
    CGoalFlightService() = default;
    // Chooses the voice.
    explicit CGoalFlightService(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('fss_'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Flight Service"; }
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

protected:
    bool Handle(STag tag) override;

private:
    bool HasPlanToFollow() const;
};
