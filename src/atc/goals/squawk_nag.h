#pragma once
// CGoalSquawkNag ('snag'): assigns a transponder code, repeats the
// instruction every 20 s above 500 ft until the transponder shows it, then
// reports radar contact. After the fourth repeat it gives up (status 2).
#include <cstdint>

#include "atc/goals/atc_goal.h"

class CGoalSquawkNag : public CATCGoal {
public:
    enum EPhase : int32_t { kAssignCode = 91, kNagging = 92 };
    static constexpr float kNagInterval = 20.0f;     // seconds
    static constexpr double kNagHeight = 500.0;      // feet above ground
    static constexpr int32_t kMaxNags = 3;

    CGoalSquawkNag();
    explicit CGoalSquawkNag(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('snag'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Squawk nag"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    float squawkTimer = 0.0f;
    int32_t nagCount = 0;

private:
    void SayCode();
    void Nag(float seconds);
};
