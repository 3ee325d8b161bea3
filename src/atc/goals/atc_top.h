#pragma once
// CGoalATCTop ('atop'): the root of a subscription's goal tree. It answers
// radio checks and altimeter requests itself and runs the service of the
// tuned facility below it; a facility of several services (or of none it
// knows) waits until the user picks one from the ATC menu.
#include <array>
#include <cstdint>
#include <memory>

#include "atc/goals/atc_goal.h"
#include "scenery/navigation/comm.h"

// The service goal a facility type bit spawns; raises when the service
// cannot start (no voice for it).
using ATCServiceMaker = std::unique_ptr<CATCGoal> (*)(CATCSubscription& subscription);

// The maker of one facility type bit (kCommTower ..., comm.h; null takes it
// away). Bits without a maker make the root wait as for an unknown type.
void setATCServiceMaker(int32_t typeBit, ATCServiceMaker maker);
ATCServiceMaker getATCServiceMaker(int32_t typeBit);

class CGoalATCTop : public CATCGoal {
public:
    enum EPhase : int32_t { kTuneToService = 0, kUseService, kSpawnService, kChooseService, kWaitForActivation };
    static constexpr int32_t kMaxServices = 8;

    CGoalATCTop();
    explicit CGoalATCTop(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('atop'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "ATC Top"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // A root restored in the middle of a service it no longer has starts it
    // afresh.
    void Bind(CATCSubscription* subscription) override;

    int32_t GetServiceCount() const { return serviceCount; }

private:
    void AnswerRadioCheck();
    void SpawnService();
    void OpenServiceMenu();

    int32_t serviceCount = 0;
    std::array<int32_t, kMaxServices> serviceTypes {};
    // A service that failed to start is reported once while the root waits.
    bool spawnFailed = false;
};
