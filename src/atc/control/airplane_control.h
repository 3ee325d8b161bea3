#pragma once
// CAirplaneControl: the AI controller of one airplane. Its goal manager hands
// it the current goal each frame and the goal calls back the operation made
// for its class (double dispatch); the operations engage holds and steering
// loops of the embedded autopilot manager, whose outputs ApplyOutputs copies
// to the airplane's controls once per frame.
#include <cstdint>
#include <vector>

#include "atc/ai_goals/goal_classes.h"
#include "atc/ai_goals/goal_manager.h"
#include "atc/autopilot/autopilot_manager.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "sim/airplane/airplane_control.h"

class CAirplane;
class CSegment;
class CSegmentManager;
class CRadio;
class CBasicNavaid;
class CILS;

class CAirplaneControl : public CAirplaneControlRole {
public:
    // Flag of the vehicle control that marks an airplane control: the goal
    // manager then calls the goals' airplane steps.
    static constexpr int32_t kAirplaneFlag = 2;

    CAirplaneControl();
    ~CAirplaneControl() override;
    CAirplaneControl(const CAirplaneControl&) = delete;
    CAirplaneControl& operator=(const CAirplaneControl& other);

    // ---- the airplane's side
    void SetAirplane(CAirplane* airplane) override;
    void CopyContents(const CAirplaneControlRole& other) override;
    // The goals of this frame; a step that throws is told (once for each
    // goal type, never in a dialog: this runs every frame) and its goal, with
    // its sub-goals, removed, so it does not raise again every frame.
    void RunGoals() override;
    void DriveControls() override { ApplyOutputs(); }
    void DropAutopilotLoops() override { DeleteNormalLoops(); }
    void BeginAutomaticSequence() override { ResetForTakeoff(); }
    void ReleaseAutomaticControls() override { DisengageAutopilot(); }
    void GetNavigationTarget(int which, double& bearing, double& distance) override;
    const char* GetGoalLabel() override;
    CAutopilotTargetsRole& GetAutopilot() override { return mAutopilot; }
    void AddGoalFiles(StringList& files, int pass) override;

    // 'aglH' 'aglS' 'altH' 'altS' 'hdgH' 'hdgS' 'spdH' 'spdS' 'vrtH' 'atop';
    // nothing of them is written back. Then the progress a situation keeps.
    int ReadTag(STag tag, CStream& stream) override;
    // Into situation streams the progress (airplane_control_progress.cpp):
    // 'kept' first, the goals and segments, the airport and runway end, the
    // engaged loops and the target speed; other streams as the base.
    void WriteTags(CStream& stream) override;
    int EndRead() override;
    bool HasProgress() const override;

    // ---- the goal steps. Each does one step of its goal; until the steps
    // are filled in they end the frame's goal work (yield).
    void Perform(CAGoalEngines& goal) { PerformEngines(goal); }
    void Perform(CAGoalFuel& goal) { PerformFuel(goal); }
    void Perform(CAGoalRefuel& goal) { PerformFuel(goal); }
    void Perform(CAGoalLandNow& goal) { PerformGoal(goal); }
    void Perform(CAGoalGroundService& goal) { PerformGroundService(goal); }
    void Perform(CAGoalLand& goal) { PerformLand(goal); }
    void Perform(CAGoalStartEngines& goal) { PerformStartEngines(goal); }
    void Perform(CAGoalGoTo& goal) { PerformGoTo(goal); }
    void Perform(CAGoalTaxiToPark& goal) { PerformTaxiToPark(goal); }
    void Perform(CAGoalRandom& goal) { PerformRandom(goal); }
    void Perform(CAGoalSelfTerminate& goal) { PerformSelfTerminate(goal); }
    void Perform(CAGoalProcedureTurn& goal) { PerformProcedureTurn(goal); }
    void Perform(CAGoalTaxi& goal) { PerformTaxi(goal); }
    void Perform(CAGoalTeleport& goal) { PerformTeleport(goal); }
    void Perform(CAGoalTaxiToTakeoff& goal) { PerformTaxiToTakeoff(goal); }
    void Perform(CAGoalTaxiViaSegments& goal) { PerformTaxiViaSegments(goal); }
    void Perform(CAGoalDeadReckon& goal) { PerformDeadReckon(goal); }
    void Perform(CAGoalVORNav& goal) { PerformVORNav(goal); }
    void Perform(CAGoalVORSteer& goal) { PerformVORSteer(goal); }
    void Perform(CAGoalNDBNav& goal) { PerformNDBNav(goal); }
    void Perform(CAGoalNDBSteer& goal) { PerformNDBSteer(goal); }
    void Perform(CAGoalRNAVNav& goal) { PerformRNAVNav(goal); }
    void Perform(CAGoalRNAVSteer& goal) { PerformRNAVSteer(goal); }
    void Perform(CAGoalTakeoff& goal) { PerformTakeoff(goal); }
    void Perform(CAGoalApproach& goal) { PerformApproach(goal); }
    void Perform(CAGoalStandardLandingPattern& goal) { PerformLandingPattern(goal); }

    virtual void PerformEngines(CAGoalEngines& goal);
    virtual void PerformFuel(CGoal& goal);
    virtual void PerformLand(CAGoalLand& goal);
    virtual void PerformStartEngines(CAGoalStartEngines& goal);
    virtual void PerformGoTo(CAGoalGoTo& goal);
    virtual void PerformTaxiToPark(CAGoalTaxiToPark& goal);
    virtual void PerformRandom(CAGoalRandom& goal);
    virtual void PerformSelfTerminate(CAGoalSelfTerminate& goal);
    virtual void PerformProcedureTurn(CAGoalProcedureTurn& goal);
    virtual void PerformTaxi(CAGoalTaxi& goal);
    // Kind 0 of a taxi goal: along the current segment.
    virtual void PerformTaxiSegment(CAGoalTaxi& goal);
    // Kinds 1 and 2: to the current segment's near or far end.
    virtual void PerformTaxiToPoint(CAGoalTaxi& goal);
    // The service is taken as done at once, so an engine start that asked
    // for it goes on.
    virtual void PerformGroundService(CAGoalGroundService& goal);
    virtual void PerformTeleport(CAGoalTeleport& goal);
    virtual void PerformTaxiToTakeoff(CAGoalTaxiToTakeoff& goal);
    virtual void PerformTaxiViaSegments(CAGoalTaxiViaSegments& goal);
    virtual void PerformDeadReckon(CAGoalDeadReckon& goal);
    virtual void PerformVORNav(CAGoalVORNav& goal);
    virtual void PerformVORSteer(CAGoalVORSteer& goal);
    virtual void PerformNDBNav(CAGoalNDBNav& goal);
    virtual void PerformNDBSteer(CAGoalNDBSteer& goal);
    virtual void PerformRNAVNav(CAGoalRNAVNav& goal);
    virtual void PerformRNAVSteer(CAGoalRNAVSteer& goal);
    virtual void PerformTakeoff(CAGoalTakeoff& goal);
    virtual void PerformApproach(CAGoalApproach& goal);
    virtual void PerformLandingPattern(CAGoalStandardLandingPattern& goal);

    // ---- arrival (airplane_control_arrival.cpp). The approach's sub-steps
    // answer 1 once the airplane has landed, else 0 (the step has ended the
    // frame's work itself or changed the approach mode).
    virtual int PerformILSApproach(CAGoalApproach& goal);
    virtual int PerformLocalizerApproach(CAGoalApproach& goal);
    virtual int PerformVisualApproach(CAGoalApproach& goal);
    virtual void PerformProcedureTurnSteps(CAGoalProcedureTurn& goal);
    // The pattern's downwind leg, final glide slope and runway, in that
    // order, into the manager; 0 without a chosen runway end.
    virtual int BuildPatternSegments(CSegmentManager& pattern);

    // ---- managers
    virtual void DisengageAutopilot() { mAutopilot.DisengageAll(); }
    // New empty goal and segment managers; answers the segments.
    virtual CSegmentManager* ResetManagers();
    virtual CGoal* GetActiveGoal() const;
    virtual bool HasNoGoals() const;
    CGoalManager* GetGoalManager() const;
    virtual CSegmentManager* GetSegmentManager() const;
    // Range (ft) and heading (radians) of the current segment; 0 and 0 without one.
    virtual void GetSegmentRangeHeading(double& range, double& heading) const;
    // "Landing Segment", "Final Leg" ... by the segment's kind; others empty.
    virtual void GetSegmentName(const CSegment& segment, VRKStr& name) const;

    // ---- guidance
    // The segment heading against the track (10 ft or more above the
    // ground) or the heading, and the cross-track distance; both strict.
    virtual bool IsAligned(double angle, double distance) const;
    virtual bool IsAlignedClose() const;
    virtual bool IsAlignedTight() const;
    // Feet before a turn point at which to start a turn of the course change
    // at the bank (radians); 0 under 5 degrees.
    virtual double TurnAnticipationDistance(double courseChange, double bank) const;
    virtual bool IsTurnPointReached();
    // Degrees magnetic, with the variation of the navaid: an ILS's own when
    // it has one, else the airplane's; a VOR's or NDB's own, else the one at
    // the station (a radial does not turn as the airplane flies along it).
    virtual double GetMagneticHeading(const CBasicNavaid* navaid = nullptr) const;
    // Magnetic degrees to true radians, the variation chosen as above.
    virtual double MagneticToTrue(double degrees, const CBasicNavaid* navaid = nullptr) const;
    // A segment along a magnetic bearing through the navaid, as long as its
    // range, ending there (inbound) or starting there; appended and selected
    // unless the current segment is the same one (false).
    virtual bool BuildRadialSegment(const CBasicNavaid& navaid, double bearing, int32_t kind, bool inbound);
    // Lifts a kinematic airplane below the height to it; whether it moved.
    virtual bool RaiseToHeight(CAirplane& airplane, double height);

    // ---- the airport and its runways (airplane_control_airport.cpp). The
    // runway and end point into the embedded airport's list: every change of
    // the airport clears them.
    virtual bool FindNearestAirport();
    // By FAA (three characters) or ICAO identifier; exactly one record.
    virtual bool LoadAirport(const char* identifier);
    virtual void SetAirport(const CAirport& airport);
    virtual void SetRunway(CRunway* runway) { mRunway = runway; }
    virtual void SetRunwayEnd(CRunwayEndData* end) { mRunwayEnd = end; }
    virtual int ClearRunwayChoice();
    // The first runway whose first, then second, end has the designator.
    virtual bool ChooseRunwayEnd(const char* designator);
    virtual void ChooseRunwayEndIntoWind();
    virtual void ChooseNearestRunwayEnd();
    virtual void ChooseRunwayEndByBearing();
    // Under 5 knots of wind the nearest end, else the end into the wind.
    void ChooseRunwayEndByWindRule();
    // Degrees; -180/pi without runways.
    virtual double BearingToNearestRunwayEnd() const;
    // The wind at the airplane: speed ft/s, the direction it blows from in
    // degrees: its own weather's, else the one reported where it is. Calm
    // without weather.
    void GetWind(double& speed, double& direction) const;
    virtual void BuildRunwaySegment(CSegment& segment) const;
    virtual void BuildGlideSlopeSegment(CSegment& segment) const;
    // The same along a course (true radians).
    void BuildGlideSlopeSegment(CSegment& segment, double course) const;
    virtual void AddRunwaySegment();
    virtual void AddLandingSegment();
    // Along the ILS's course, or without one along the landing segment.
    virtual void AddGlideSlopeSegment(const CILS* ils = nullptr);
    virtual void SetTaxiLeadDistance(CSegment& segment) const;
    // A taxi route to the runway into the segments: none is planned (0),
    // and the taxi to takeoff goes straight to the runway.
    virtual int PlanTaxiRoute(CSegmentManager& route);
    virtual bool IsAlignedWithRunway() const;
    // On a 3-degree final to the end chosen by bearing, with an approach goal.
    virtual void ResetOnFinal();
    // New managers and a landing at the nearest airport, on the end by
    // bearing; without an airport the controls go back to the pilot.
    virtual void ResetAndLand();
    // New managers and a takeoff from the nearest airport; without one the
    // controls go back to the pilot.
    virtual void ResetForTakeoff();
    // New managers, the record's segments when it has any, and a goal of the
    // record's type with its values.
    virtual CGoal* ResetWithGoal(const CGoal& record, const CSegmentManager* segments);
    const CAirport& GetAirport() const { return mAirport; }
    CRunway* GetRunway() const { return mRunway; }
    CRunwayEndData* GetRunwayEnd() const { return mRunwayEnd; }

    // ---- radios (airplane_control_radio.cpp), named 'nav1' or 'nav2', and
    // 'adf1' for the direction finder that receives the NDBs (kHz)
    virtual bool HasRadio(STag radio) const { return NavRadio(radio) != nullptr; }
    // The station the radio receives; null without the radio or a station.
    CBasicNavaid* GetTunedStation(STag radio) const;
    // A goal that needs a radio the airplane lacks cannot work: told once
    // per airplane and radio on stderr (and in the ATC log when it is on);
    // the caller ends the goal.
    void ReportMissingRadio(STag radio, const CGoal& goal);
    // True at once when the radio is tuned to the frequency (the steps tune
    // every frame, and a tune searches the navaids), else the tune's answer.
    virtual bool TuneRadio(STag radio, double frequency);
    // The course selector of the radio, degrees: what its gauge answers, else
    // the course kept for it on the airplane.
    virtual double GetOBS(STag radio);
    // Sends the course rounded to whole degrees; kept on the airplane when
    // no gauge answers.
    virtual void SetOBS(STag radio, double course);
    virtual bool TuneRadioWithOBS(STag radio, double frequency, double course);
    // Tunes, and on an ILS sets the selector to its localizer course.
    virtual bool TuneRadioForILS(STag radio, double frequency);
    // Range (ft) and heading (radians) to the station nav 1 is tuned to.
    virtual void GetNavaidRangeBearing(double& range, double& bearing) const;

    // ---- holds and steering (the autopilot manager's)
    virtual void HoldSpeed(double v) { mAutopilot.HoldSpeed(v); }
    // The speed an en-route goal holds: its own, or in the air, when it names
    // none, the airplane's, kept in the goal (0 kt would stall it).
    double EnRouteSpeed(CGoal& goal) const;
    virtual void HoldAOA(double v) { mAutopilot.HoldAOA(v); }
    virtual void HoldVerticalRate(double v) { mAutopilot.HoldVerticalRate(v); }
    virtual void HoldHeadingToSegmentEnd();
    virtual void HoldHeading(double v) { mAutopilot.HoldHeading(v); }
    virtual void HoldAltitude(double v) { mAutopilot.HoldAltitude(v); }
    virtual void HoldAGL(double v) { mAutopilot.HoldAGL(v); }
    // Null: the current segment.
    virtual void SteerBeams(const CSegment* segment);
    virtual void SteerGroundSegment(const CSegment* segment);
    virtual void SteerGround(double v) { mAutopilot.HoldGroundSteering(v); }
    virtual void SteerLateral(const CSegment* segment);
    virtual void SteerLateralCurrent() { SteerLateral(nullptr); }
    virtual void SteerBeamsCurrent();
    virtual void SteerLateralDefault() { SteerLateral(nullptr); }
    virtual void HoldBrake(double v) { mAutopilot.HoldBrakes(v); }
    virtual void HoldFlap(double v) { mAutopilot.HoldFlaps(v); }
    virtual void SetConfigurationClimb();
    virtual void SetConfigurationCruise();
    virtual void SetConfigurationLanding();
    virtual void HoldCruiseSpeed();
    virtual bool IsAboveStallPlus10() const;
    virtual bool IsAboveStallPlus20() const;
    virtual void HoldClimbRate();
    // The autopilot off, then every control back to the pilot.
    virtual void ReleaseControls();
    virtual void SetKinematicState(int32_t state);
    virtual void DeleteNormalLoops() { mAutopilot.DeleteLoops(0); }

    // ---- the airplane's state
    virtual bool IsGearDown() const;
    virtual bool IsGearUp() const;
    // The speed at the pointer (feet per second) turned from true into
    // indicated airspeed at the airplane's air, or back.
    virtual void TrueToIndicated(double* speed) const;
    virtual void IndicatedToTrue(double* speed) const;

    // ---- the speed control: the speed a controller sets for the airplane
    // (feet per second). An engaged speed hold takes it over at once;
    // otherwise it is only kept, so a pilot flying by hand keeps the throttle
    // (and an airplane without a speed loop reports nothing).
    void SetTargetSpeed(double speed);
    double GetTargetSpeed() const { return mTargetSpeed; }

    // ---- the frame
    // The autopilot's outputs to the controls (flight model) or to the
    // velocities and the attitude (kinematic airplane).
    virtual void ApplyOutputs();
    // The second half of ApplyOutputs: the given outputs to a kinematic
    // airplane's velocity, attitude and turn indication.
    void ApplyKinematicOutputs(const SAutopilotOutputs& out);

    CAirplaneAutopilotManager& GetAutopilotManager() { return mAutopilot; }
    CAirplane* GetControlledAirplane() const { return mAirplane; }

    int32_t groundServiceRequest = 0;
    int32_t groundServiceDone = 0;
    // Seconds a takeoff waits off the ground for its runway segment; each
    // airplane has its own, so one on the ground does not refill another's.
    double takeoffCountdown = 10.0;

private:
    // Controls reset and the controlled flag cleared.
    void HandBackControls();
    // The frame's goal work for a step not filled in yet.
    void YieldGoal();
    // The Ez loops for the simple level, the normal ones for the flight model.
    void FollowSimulationLevel();
    // A failed step of the goal, told unless a goal of its type failed
    // before in this list of goals.
    void TellGoalFault(const CGoal* goal, const char* message);
    // Told, then the active goal's chain removed and the holds put back as
    // they were before the frame's goal work: what the failed step engaged
    // is released.
    void DropFailedGoal(CGoalManager& goals, const char* message, const std::vector<CAutopilot>& holds);
    const CSegment* CurrentSegment() const;
    // The progress items of a situation; kTagNotHandled for other tags.
    int ReadProgressTag(STag tag, CStream& stream);
    // A number of the progress, taken when finite; otherwise told as an AI
    // fault naming the airplane and the item, the field kept. True when
    // taken.
    bool ReadProgressNumber(CStream& stream, const char* item, double& field);
    // 'kept': no goals, segments, engaged loops, runway or target speed, so
    // that what the situation kept takes their place.
    void ForgetProgress();

    CRadio* NavRadio(STag radio) const;
    double VariationFor(const CBasicNavaid* navaid) const;
    // A 'getd' or 'setd' of the radio's course selector; whether one answered.
    bool SendObs(STag radio, int32_t id, int32_t& value);
    // The other end of the chosen runway.
    const CRunwayEndData* FarEnd() const;
    // The approaches' landing and glide-slope segments unless a glide slope
    // is current; along the ILS nav 1 is tuned to when asked and it is one.
    void AddApproachGlideSlope(bool alongStation);
    // The pattern altitude: the airport's pattern height (1000 ft when it
    // gives none) above the chosen end.
    double PatternAltitude() const;
    // The engine manager's tests; without engines all run and none does.
    bool AreEnginesRunning() const;
    bool IsAnyEngineRunning() const;
    // The airplane's longest side, feet.
    double AirplaneSize() const;
    // Removes the current taxi leg (a check when the current segment is not
    // one) and selects again what was current before it was added.
    void RemoveTaxiSegment();
    // Appends a copy of the route's current segment as a taxi leg: with its
    // turn onto the route's next segment, or the lead distance on the last.
    void TakeNextRouteSegment(CSegmentManager& route);

    CAirplane* mAirplane = nullptr;
    // The goal types whose failures were told since the goals were last reset.
    std::vector<uint32_t> mToldGoalFaults;
    CAirport mAirport;
    CRunway* mRunway = nullptr;
    CRunwayEndData* mRunwayEnd = nullptr;
    CAirplaneAutopilotManager mAutopilot;
    double mTargetSpeed = 0.0;
    // The radios whose lack ReportMissingRadio has told.
    std::vector<STag> mMissingRadiosTold;
};

// Sets the creator of ('cont', 'airc').
void registerAIAirplaneControl();
