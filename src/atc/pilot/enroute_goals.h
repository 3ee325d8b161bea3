#pragma once
// The en-route goal and the goals that hand work to the airplane control's
// own goal manager. CPilotFlyTo flies from the departure to the top of
// descent towards the end airport, along the flight plan when there is one;
// CPilotTaxiToParking takes a landed airplane off the runway to a parking
// place. The three wrappers create one control goal ('txvs', 'drkn', or one
// the caller makes, such as 'apro') and end once the control has no goal
// left; they never fail.
#include "atc/pilot/pilot_goal.h"

class CPilotFlyTo : public CPilotGoal {
public:
    // Nautical miles beyond which the top of descent is never reached.
    static constexpr double kDescentHorizon = 200.0;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('flyt'); }
    void Update() override;
    const char* GetClassName() const override { return "Fly To"; }
    // A leg in the air: one started on the ground away from both airports
    // climbs away from it.
    bool LeavesTheGround() const override { return true; }
    // Read back: the leg talks to the end site again.
    void Bind(CFlightInfo* flightInfo) override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Feet: the nearest whole thousand of 80 % of the ceiling, even
    // thousands for headings 0 to 179 degrees and odd ones otherwise.
    static double CruiseAltitude(double headingDegrees, double ceiling);
    // Whether an airplane `altitude` ft high flying at `cruiseSpeed` ft/s,
    // `milesToEnd` nm from an end airport at `endElevation` ft, has reached
    // its top of descent.
    static bool IsTopOfDescent(double milesToEnd, double altitude, double endElevation, double cruiseSpeed);

    float elevationTimer = 0.0f;  // streamed, not used
    float desiredHeading = 0.0f;  // radians
    float desiredSpeed = 0.0f;    // ft/s
    float desiredAltitude = 0.0f; // ft

private:
    void FollowFlightPlan();
};

class CPilotTaxiToParking : public CPilotGoal {
public:
    enum EPhase : int32_t { kPhaseTaxi = 10, kPhaseDone = 11 };
    // The way off the runway when the site knows no parking route: this far
    // to the right of the landing direction (ft), then half the runway on.
    static constexpr double kSideStep = 150.0;

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('txpk'); }
    void Update() override;
    const char* GetClassName() const override { return "Taxi To Parking"; }
    const char* GetPhaseLabel(int32_t value) const override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Fills the flight information's segments with the route to parking:
    // the site's, else the side step off the active runway. False when
    // neither can be built (no active runway).
    bool PlanRoute();

    SPosition taxiDestination;
};

// What the three wrappers share: the control's goals one step a frame,
// success once it has none.
class CPilotControlGoalWrapper : public CPilotGoal {
public:
    void Update() override;
    // "(depth: label) " and no sub-goal lines.
    void Describe(std::vector<std::string>& list, int32_t depth) const override;
    virtual std::string GetWrapperLabel() const { return "Vesper's code"; }
};

class CPilotTaxiViaSegments : public CPilotControlGoalWrapper {
public:
    // Points the control at the site's airport and active runway and gives
    // it a 'txvs' goal with a copy of the flight information's segments.
    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('txsg'); }
    const char* GetClassName() const override { return "Taxi Via segments"; }
};

class CPilotDeadReckon : public CPilotControlGoalWrapper {
public:
    STag GetTag() const override { return STag('dead'); }
    const char* GetClassName() const override { return "Dead reckon"; }
    // Starts the goal and gives the control a 'drkn' goal with the flight
    // information's segments: range ft, bearing degrees, altitude ft, speed
    // ft/s, and how it ends.
    virtual void Setup(CFlightInfo* flightInfo, int32_t mode, double range, double bearing, double altitude,
        double speed);
};

class CPilotVesperWrapper : public CPilotControlGoalWrapper {
public:
    // Points the control at the end airport and the site's active runway;
    // the caller then creates the control goal it wants.
    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('wrap'); }
    const char* GetClassName() const override { return "Vesper Wrapper"; }
    // The control's active goal's label, "Unknown Vesper goal" without one.
    std::string GetWrapperLabel() const override;
};
