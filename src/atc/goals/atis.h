#pragma once
// CGoalATIS ('atis'): the airport's recorded information, said again and
// again in an ATIS voice whenever its frequency is free: identifier,
// information letter (from the hour), time, wind, visibility, precipitation,
// clouds, temperature, dew point, altimeter and the frequency to call next.
// The letter it gives is kept in the subscription's atisCode.
#include <cstdint>

#include "atc/goals/atc_goal.h"

class CWeatherStatus;

class CGoalATIS : public CATCGoal {
public:
    CGoalATIS() = default;
    // Chooses the voice; without an ATIS speaker the broadcast has no words.
    explicit CGoalATIS(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('atis'); }
    // Runs no sub-goal and does not call the base update: the root sends
    // the broadcast queued here.
    void Update(float seconds) override;
    const char* GetClassName() const override { return "ATIS"; }

    // Composes the broadcast for a weather report at a time of day into the
    // subscription's msg.
    void ComposeBroadcast(const CWeatherStatus& weather, int32_t hours, int32_t minutes);

private:
    void AddATISPhrase(int32_t phrase);

    // Seconds since the last broadcast and between two; the interval stays
    // 0, so the broadcast restarts whenever the frequency is free.
    float broadcastTimer = 0.0f;
    float repeatInterval = 0.0f;
};
