#pragma once
// The tower's landing sub-goals and the multicom service. The landing goals
// report their outcome through the subscription's returnValue: 1 landed at
// the airport, 2 landed elsewhere (the goal ends with status 2 then, as after
// "Cancel landing" or a missed approach, which set no returnValue).
// Multicom says nothing: the pilots' reports only keep the site's runway
// holder up to date.
#include <cstdint>

#include "atc/goals/atc_goal.h"

// The landing check both landing goals run: true when the goal has ended.
bool checkLanded(CATCGoal& goal);

class CGoalVFRLanding : public CATCGoal {
public:
    enum EPhase : int32_t { kFlyToEntry = 0, kDownwind, kBase, kFinal, kExtendedDownwind };
    // Seconds of extended downwind before the airplane is sent around.
    static constexpr float kExtendLimit = 60.0f;

    CGoalVFRLanding() = default;
    explicit CGoalVFRLanding(CATCSubscription* subscription) { CGoalVFRLanding::Start(subscription); }

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('vfrl'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "VFR landing"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    float extendDownwindTimer = 0.0f;
    int32_t clearedToLand = 0;

private:
    void ClearToLand();
};

class CGoalIFRLanding : public CATCGoal {
public:
    enum EPhase : int32_t { kOnFinal = 110, kMissedApproach = 111 };

    CGoalIFRLanding() { phase = kOnFinal; }
    explicit CGoalIFRLanding(CATCSubscription* subscription) { CGoalIFRLanding::Start(subscription); }

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('ifrl'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "IFR landing"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t clearedToLand = 0;
};

class CGoalMulticom : public CATCGoal {
public:
    CGoalMulticom() = default;
    explicit CGoalMulticom(CATCSubscription* subscription) { CGoalMulticom::Start(subscription); }

    STag GetTag() const override { return STag('mult'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Multicom"; }
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
};
