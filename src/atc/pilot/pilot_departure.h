#pragma once
// The departure goals: they take a parked airplane into the air.
// CPilotStartEngines starts the engines; CPilotDepart asks ground for taxi
// and the tower for takeoff, taxis with CPilotTaxiToTakeoff, lines up and
// takes off with CPilotTakeoff, and is done once the tower hands the
// airplane over (or, at a field without a tower, once it is airborne).
//
// Units: feet, feet per second (1 knot = 1.689 ft/s), radians (true)
// unless said.
#include <cstdint>
#include <memory>
#include <vector>

#include "atc/pilot/pilot_goal.h"

class CATCSite;
class CPilotTaxiViaSegments;
class CRunway;

// Runway and end used by the departure and the landings: the site's active
// runway as a segment from the active end's threshold to the other end's.
// False (segment untouched) when the site has no active runway.
bool buildActiveRunwaySegment(const CATCSite& site, CSegment& segment);

// Lined up: heading within 15 degrees of the segment's and less than half
// the runway's width (at least 20 ft) off its line.
bool isAlignedWithRunway(double segmentHeading, double airplaneHeading, double crossTrack, double runwayWidth);

class CPilotStartEngines : public CPilotGoal {
public:
    enum EPhase : int32_t { kPhaseWaiting = 10 };
    static constexpr float kTimeout = 60.0f;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('seng'); }
    void Update() override;
    const char* GetClassName() const override { return "Start engine(s)"; }
    const char* GetPhaseLabel(int32_t value) const override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    float timeoutTimer = 0.0f;
};

class CPilotTakeoff : public CPilotGoal {
public:
    enum EPhase : int32_t { kPhaseAlign = 101, kPhaseAccelerate = 102, kPhaseRotate = 103, kPhaseLiftOff = 104 };
    // Above the airport (ft) at which the takeoff is done.
    static constexpr double kDoneHeight = 1000.0;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('tkof'); }
    void Update() override;
    const char* GetClassName() const override { return "Takeoff"; }
    const char* GetPhaseLabel(int32_t value) const override;
    // From the lift-off on: until then the runway holds the airplane.
    bool LeavesTheGround() const override { return phase == kPhaseLiftOff || CPilotGoal::LeavesTheGround(); }

    // The departure's runway segment; the departure outlives this goal.
    const CSegment* runwaySegment = nullptr;
};

class CPilotTaxiToTakeoff : public CPilotGoal {
public:
    enum EPhase : int32_t { kPhaseTaxi = 100, kPhaseAlign = 101 };

    CPilotTaxiToTakeoff();
    ~CPilotTaxiToTakeoff() override;
    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('txtk'); }
    void Update() override;
    const char* GetClassName() const override { return "Taxi To Takeoff"; }
    const char* GetPhaseLabel(int32_t value) const override;
    // The taxi goal is not streamed: a taxi read back plans its route again.
    void Bind(CFlightInfo* flightInfo) override;

    // Fills the flight information's segments with the site's taxi route to
    // the active runway, else the direct route; false without an active
    // runway.
    bool PlanRoute();
    // The direct route to the runway end at `end` (runway heading in degrees,
    // width ft) from `from`: one or two segments appended to `segments`.
    static void AppendDirectRoute(const SPosition& end, double runwayHeading, double width, const SPosition& from,
        CSegmentManager& segments);

    std::unique_ptr<CPilotTaxiViaSegments> followSegments;
};

class CPilotDepart : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseWaitReply = 12,
        kPhaseHoldShort = 13,
        kPhaseTaxi = 14,
        kPhaseBesideRunway = 15,
        kPhaseAlign = 16,
        kPhaseTakeoff = 17,
        kPhaseWaitHandoff = 18,
        kPhaseDone = 19,
        kPhaseContactTower = 20,
    };
    static constexpr float kReplyTimeout = 60.0f;
    // Higher than this above the ground while taxiing, the airplane is not
    // taxiing at all (ft).
    static constexpr double kTaxiCeiling = 50.0;
    static constexpr double kTaxiSpeed = 5.0 * 1.689;

    CPilotDepart();
    ~CPilotDepart() override;
    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('dprt'); }
    void Update() override;
    const char* GetClassName() const override { return "Depart"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    // The runway segment is the site's: made again, and handed to the
    // takeoff that uses it.
    void Bind(CFlightInfo* flightInfo) override;

    bool IsAligned() const;
    const CSegment* GetRunwaySegment() const { return runwaySegment.get(); }

    std::unique_ptr<CSegment> runwaySegment;

private:
    void BuildRunwaySegment();
    // Hands the runway segment to every takeoff of the tree below.
    void ShareRunwaySegment();
    // A facility of the site (service bits) that com 1 could be tuned to;
    // one that failed to tune is not tried again.
    bool TuneToService(int32_t service);
    bool GrantRunway();
    void ReleaseRunway();

    int32_t failedServices = 0;  // service bits whose tune failed
};
