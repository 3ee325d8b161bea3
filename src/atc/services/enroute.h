#pragma once
// The en-route services. CGoalDeparture ('dprt') takes a flight after the
// tower: flight following, altitude changes, vectors to the next waypoint
// and the hand-off to the centre 40 nautical miles out. CGoalCenter follows
// a flight along its plan: a vector for every new waypoint, a warning when
// more than 3 nautical miles off the leg, the hand-off to the next sector
// and, near the destination, to its approach or tower. The centre transmits
// from the airplane's position and is never written to a stream, so a
// restored tree starts it afresh.
#include <cstdint>
#include <memory>
#include <string>

#include "atc/goals/atc_goal.h"
#include "atc/goals/flight_following.h"

class CAirport;
class CFPWaypoint;

// The magnetic heading from the airplane to a place as controllers say it:
// the bearing in degrees (radians x 180 / 3.1415) less the variation,
// wrapped into 0..359 and truncated.
int32_t vectorHeading(const CATCSubscription& atc, const SPosition& to);

class CGoalDeparture : public CFlightFollowing {
public:
    enum EPhase : int32_t { kTakeoff = 5000, kTrafficUpdate = 5020, kGoodDay = 5030, kHandoffCenter = 5050 };
    static constexpr float kVectorInterval = 900.0f;     // seconds
    static constexpr double kHandoffMiles = 40.0;        // nautical miles

    CGoalDeparture() { phase = kTakeoff; }
    // Chooses the voice.
    explicit CGoalDeparture(CATCSubscription* subscription);

    void Start(CATCSubscription* subscription) override;
    STag GetTag() const override { return STag('dprt'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Departure"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    float takeoffTimer = 0.0f;
};

class CGoalCenter : public CATCGoal {
public:
    enum EPhase : int32_t { kFlying = 3000 };
    static constexpr float kCheckInterval = 120.0f;     // seconds
    static constexpr double kOffCourseFeet = 18228.0;   // 3 nautical miles

    // Chooses the first controller voice; a destination the navigation
    // database lacks leaves the centre without one.
    explicit CGoalCenter(CATCSubscription* subscription);
    ~CGoalCenter() override;

    STag GetTag() const override { return STag('cntr'); }
    void Update(float seconds) override;
    const char* GetClassName() const override { return "Center"; }
    const char* GetPhaseText(int32_t value) const override;
    void ShowMenu() override;
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;
    // Never written: a restored tree starts the centre afresh.
    void WriteTags(CStream&) override {}

    const CAirport* GetDestinationAirport() const { return destAirport.get(); }
    float checkTimer = kCheckInterval;

private:
    void FindDestinationAirport();
    bool HasRoute() const;
    void HandOffForDescent();
    void CheckSector();
    void CheckCourse(float seconds);
    void CheckWaypoint();

    std::unique_ptr<CAirport> destAirport;
    std::string lastWaypoint;
};
