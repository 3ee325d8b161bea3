#pragma once
// Ground control: taxi instructions to the active runway or to parking, the
// route shown on the pavement, a hold while the runway is in use and the
// hand-offs to the tower (before takeoff) or to clearance delivery (after
// landing). A tower that also serves as ground runs the same steps
// (CGroundSteps) in its own phases 1 to 6.
#include <cstdint>

#include "atc/goals/atc_goal.h"
#include "foundation/geodesy/position.h"

class CAirport;
class CStream;

// The ground service's state and steps, shared by the ground goal and a
// tower that serves as ground. Phases are the host goal's.
class CGroundSteps {
public:
    enum EPhase : int32_t {
        kIdle = 0,
        kTaxiToRunway = 1,
        kHoldPosition = 2,
        kTaxiToParking = 3,
        kLandedHandoff = 4,
        kTakeoffHandoff = 5,
        kGoodDay = 6,
    };
    // Slower than 8 knots counts as stopped on the runway (feet a second).
    static constexpr double kStoppedSpeed = 13.512;

    static const char* PhaseText(int32_t phase);

    // 'rxir' and 'rxtt'; false for another tag (left to the host).
    bool Answer(CATCGoal& host, STag tag);
    // The phase steps 1 to 6 while controllerToPilot has room. A tower
    // serving as ground (`asTower`) goes idle where ground would hand the
    // airplane to the tower.
    void Step(CATCGoal& host, bool asTower);
    // The taxi instruction to the active runway (phase 1).
    void TaxiToRunway(CATCGoal& host);

    int32_t pathExists = 0;
    SPosition taxiDestination;
    int32_t showedMessage = 0;

private:
    void ShowRoute(CATCGoal& host, bool userOnly);
    void FindTaxiAirport(CATCGoal& host);

    CAirport* taxiAirport = nullptr;
};

class CGoalGroundControl : public CATCGoal {
public:
    CGoalGroundControl() = default;
    // Chooses the voice.
    explicit CGoalGroundControl(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('gndc'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Ground Control"; }
    const char* GetPhaseText(int32_t value) const override;
    void GetStatusText(std::vector<std::string>& list, int32_t depth) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CGroundSteps steps;
};

// The first frequency of the site's facility offering the bit; false
// without one.
bool findSiteFrequency(const CATCSubscription& subscription, int32_t serviceBit, float& frequency);
