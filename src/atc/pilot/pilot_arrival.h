#pragma once
// The arrival goals: from the end of the leg to a parking place at the end
// airport. CPilotArrive chooses an IFR approach (CPilotIFRApproach, then
// CPilotIFRLand on the final) or a VFR one (CPilotVFRApproach, then
// CPilotVFRLand, which works a traffic pattern), and hands the landed
// airplane to the taxi to parking.
//
// Units: feet, feet per second (1 knot = 1.689 ft/s), nautical miles of
// 6076 ft, radians (true) for the holds and degrees where said.
#include <cstdint>
#include <memory>
#include <vector>

#include "atc/pilot/pilot_goal.h"

class CATCSite;

// The final approach to the site's active runway end: from 1000 / sin(g) ft
// before its touchdown point on the reciprocal course, 1000 ft above it, to
// the touchdown point (g the end's glide-slope angle, 3 degrees when it has
// none); kind GlideSlopeSegment. False without an active runway.
bool buildFinalSegment(const CATCSite& site, CSegment& segment);

class CPilotArrive : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseLand = 10,
        kPhaseTaxiToParking = 12,
        kPhaseIFRApproach = 13,
        kPhaseLanded = 15,
        kPhaseWaitReply = 17,
        kPhaseDone = 18,
        kPhaseWaitHandoff = 19,
        kPhaseContactGround = 20,
        kPhaseDoneTaxiing = 21,
        kPhaseVFRApproach = 22,
        kPhaseChooseApproach = 23,
    };
    // Nearer than this (nm) the airplane lands straight away.
    static constexpr double kLandingRange = 10.0;
    static constexpr float kReplyTimeout = 30.0f;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('arrv'); }
    void Update() override;
    const char* GetClassName() const override { return "Arrive"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t handedToGround = 0;
    int32_t vfr = 1;  // kept when the goal starts again

private:
    void ReleaseRunway();
    // Down on the runway with the taxi to parking still ahead of it.
    bool IsDownBeforeTaxi() const;
};

class CPilotIFRApproach : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseFollowVectors = 10,
        kPhaseRequestVector = 11,
        kPhaseWaitReply = 12,
        kPhaseDone = 13,
        kPhaseFinal = 14,
    };
    static constexpr float kReplyTimeout = 60.0f;
    // Seconds on one vector before asking for another.
    static constexpr float kVectorTimeout = 180.0f;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('ifra'); }
    void Update() override;
    const char* GetClassName() const override { return "IFR Approach"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    float desiredHeading = 0.0f;   // degrees true
    float desiredAltitude = 0.0f;  // ft
    float vectorTimer = 0.0f;      // s
    CSegment finalSegment;         // not streamed

private:
    void BuildFinal();
};

class CPilotVFRApproach : public CPilotGoal {
public:
    enum EPhase : int32_t { kPhaseFollowVector = 10, kPhaseRequestVector = 11, kPhaseWaitReply = 12 };
    static constexpr float kReplyTimeout = 60.0f;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('vfra'); }
    void Update() override;
    const char* GetClassName() const override { return "VFR Approach"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The highest a controller's altitude may send the airplane (ft): the
    // end airport's elevation plus 5000 ft within 15 nm, 12000 within 30,
    // 15000 within 60, else 20000.
    static double AltitudeCeiling(double milesToAirport, double airportElevation);

    float desiredHeading = 0.0f;   // degrees true
    float desiredAltitude = 0.0f;  // ft
};

class CPilotIFRLand : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseDone = 14,
        kPhaseWaitHandoff = 15,
        kPhaseFinal = 16,
        kPhaseLanded = 17,
        kPhaseWaitReply = 18,
    };
    static constexpr float kReplyTimeout = 60.0f;
    static constexpr float kHandoffTimeout = 30.0f;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('ifrl'); }
    void Update() override;
    const char* GetClassName() const override { return "IFR Land"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t gotHandoff = 0;

private:
    // The final segment as the only segment of the flight information.
    void UseFinalSegment();
};

class CPilotVFRLand : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseToPattern = 10,
        kPhaseEnterPattern = 11,
        kPhaseDownwind = 12,
        kPhaseBase = 13,
        kPhaseFinal = 14,
        kPhaseWaitReply = 16,
        kPhaseSpiral = 17,
        kPhaseDone = 18,
        kPhaseLanded = 19,
        kPhaseWaitHandoff = 20,
        kPhaseInitPattern = 21,
    };
    // The downwind leg lies this far beside the runway (ft).
    static constexpr double kDownwindOffset = 9114.0;
    static constexpr float kReplyTimeout = 120.0f;
    static constexpr float kHandoffTimeout = 60.0f;
    // The spiral down to the pattern: ft/s, and the turn off the heading.
    static constexpr double kSpiralRate = -20.0;

    CPilotVFRLand();
    ~CPilotVFRLand() override;
    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('vfrl'); }
    void Update() override;
    const char* GetClassName() const override { return "VFR Land"; }
    const char* GetPhaseLabel(int32_t value) const override;
    void Describe(std::vector<std::string>& list, int32_t depth) const override;
    void HearPhrase(const SPhraseItem& phrase) override;
    // The pattern is the site's: built again and put back into the flight
    // information's segments.
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Builds the runway, final and downwind segments for the site's active
    // runway on the pattern side and gives the flight information's
    // segments downwind, final, runway in that order (the downwind current).
    // False without an active runway.
    bool BuildPattern();
    // Pattern altitude above the active runway end (ft).
    double PatternAltitude() const;

    float patternAltitudeAGL = 1000.0f;
    int32_t leftPattern = 1;
    int32_t spiralDirection = 1;
    int32_t clearedForApproach = 0;
    int32_t gotHandoff = 0;
    std::unique_ptr<CSegment> runwaySegment;
    std::unique_ptr<CSegment> finalSegment;
    std::unique_ptr<CSegment> downwindSegment;

private:
    void ToDownwind();
    void ToPattern(double speed0, double patternAlt);
    void Spiral(double patternAlt, bool lifted);
    void Downwind(double patternAlt);
    void Base(double patternAlt);
    // The airplane control steers along the flight information's current
    // segment: its segment manager gets the same segments and position.
    void ShareSegments();
    // The terrain guard; whether it lifted the airplane.
    bool GuardTerrain();
};
