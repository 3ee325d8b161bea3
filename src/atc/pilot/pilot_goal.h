#pragma once
// The AI pilot's goals. An AI pilot is a tree of pilot goals: each goal is a
// small state machine on an integer phase that runs at most one sub-goal at
// a time and suspends its own (phase, sub-goal) pair on its stack while the
// sub-goal runs. Goals talk to ATC only through the airplane's com radio 1
// and command the airplane only through its airplane control.
//
// Phases 1000 (a read-back is being said), 1001 (success) and 1002 (failure)
// mean the same to every goal; `status` is 0 while a goal runs and 1 or 2
// once it has ended, and its parent then deletes it and resumes the pair it
// suspended for it.
//
// Units: feet, feet per second, radians (true), seconds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atc/goals/phase_goal_stack.h"
#include "avionics/radio/radio_transmission.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"
#include "sim/navigation/segment.h"

class CAirplane;
class CAirplaneControl;
class CAirport;
class CATCSite;
class CATCSubscription;
class CComm;
class CGoal;
class CPilotGoal;
class CRadio;
class CStream;

// What every goal of one AI pilot shares; the AI pilot owns it and every goal
// of its tree points to the same record. Nothing of it is streamed.
class CFlightInfo : public CStreamableObject {
public:
    CFlightInfo();
    // Deletes the two airports and the segments; the sites are released by
    // the AI pilot, which acquired them.
    ~CFlightInfo() override;
    CFlightInfo(const CFlightInfo&) = delete;
    CFlightInfo& operator=(const CFlightInfo&) = delete;

    std::unique_ptr<CAirport> start;  // the current leg leaves from here
    std::unique_ptr<CAirport> end;    // and goes here
    CATCSite* startSite = nullptr;    // acquired from the ATC manager
    CATCSite* endSite = nullptr;
    CAirplane* airplane = nullptr;
    // The subscription com radio 1 is tuned to now; null when none.
    CATCSubscription* atc = nullptr;
    CRadio* radio = nullptr;          // com radio 1
    // The site the current goal talks to: the start site while departing,
    // the end site while arriving.
    CATCSite* site = nullptr;
    // The flight-path segments the goals build for the airplane control.
    CSegmentManager segments;
    // Scratch record for messages being composed.
    CRadioTransmission transmission;
    // The last tuning that failed ("<site> <service> at freq <MHz>"), logged
    // once however often it is tried.
    std::string failedTune;
};

struct SPilotGoalStackTraits {
    static constexpr const char* kFull = "Push: Pilot Goal stack overflow";
    static constexpr const char* kEmpty = "Pop: Pilot Goal stack empty";
    static constexpr const char* kCountName = "Pilot goal stack";
    [[noreturn]] static void Raise(const char* message);
    static std::unique_ptr<CPilotGoal> Read(CStream& stream);
    static void Write(CStream& stream, CPilotGoal* goal);
};

extern template class TPhaseGoalStack<CPilotGoal, 19, SPilotGoalStackTraits>;

// The suspended (phase, sub-goal) pairs of a goal, oldest first; at most 19.
// The stack owns the goals it holds; a pair may hold no goal.
class CPilotGoalStack : public TPhaseGoalStack<CPilotGoal, 19, SPilotGoalStackTraits> {
public:
    CPilotGoalStack();
    ~CPilotGoalStack() override;
};

class CPilotGoal : public CPilotGoalStack {
public:
    static constexpr int32_t kPhaseTransmit = 1000;
    static constexpr int32_t kPhaseSuccess = 1001;
    static constexpr int32_t kPhaseFail = 1002;
    static constexpr int32_t kStatusRunning = 0;
    static constexpr int32_t kStatusSuccess = 1;
    static constexpr int32_t kStatusFailure = 2;

    // Made by the object factory before reading: info stays null until the
    // parent starts or binds it. Code makes goals with makePilotGoal, which
    // starts them with their flight information.
    CPilotGoal();
    // Clear.
    ~CPilotGoal() override;

    // Empties the stack and deletes the running sub-goal.
    void Clear() override;
    virtual STag GetTag() const { return STag('plgl'); }
    // Phase 0, status 0, no sub-goal, timer 0; keeps `info`.
    virtual void Start(CFlightInfo* flightInfo);
    // The base step: the running sub-goal, and when it has ended (status
    // other than 0) it is deleted and the pair pushed for it resumes; then
    // phase 1001 gives status 1 and 1002 status 2. Overrides call it first
    // and do their own work only while no sub-goal runs.
    virtual void Update();
    virtual const char* GetClassName() const { return "CPilotGoal"; }
    // "(depth: name,label) " and then the sub-goal's lines at depth + 1.
    virtual void Describe(std::vector<std::string>& list, int32_t depth) const;
    // For a kinematic airplane less than `feet` above the ground: lifts it
    // towards that height at its best climb (30 ft/s at least) over and
    // above its descent, this frame's share of it, never past the height;
    // one under the ground comes onto it at once. True when it moved it.
    virtual bool KeepAboveGround(CAirplane& airplane, double feet);
    // A kinematic airplane that has come below the ground under it (the
    // globe's surface) is put back onto it, and a descent that would take
    // it below in this frame's step comes down onto it; true when it was
    // below. One that is down (within a foot of the surface) is held on it
    // both ways, its vertical velocity 0, its nose lowered and its wings
    // levelled at 10 degrees a second, unless it is lifting off. One above
    // the ground and not descending onto it is left alone.
    static bool StayOnGround(CAirplane& airplane, bool liftingOff = false);
    // Whether this goal or one running under it takes the airplane off the
    // ground (a takeoff's lift-off, a leg in the air): the ground hold then
    // lets it climb.
    virtual bool LeavesTheGround() const;
    // The label of a phase for Describe; null for the base words ("none",
    // "success", "fail", "?").
    virtual const char* GetPhaseLabel(int32_t value) const;
    // After a tree was read, once the AI pilot knows its sites again: points
    // this goal, its sub-goal and its stacked goals at the record, and lets
    // each rebuild what it keeps of the sites (runway segments, references
    // to the subscription). Overrides call the base.
    virtual void Bind(CFlightInfo* flightInfo);

    // 'phas', 'stts', 'subg' after the stack's tags.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // ---- the sub-goal
    // Pushes (resumePhase, the running sub-goal), makes `goal` the running
    // sub-goal and shows `showPhase` while it runs.
    void StartSubGoal(int32_t resumePhase, std::unique_ptr<CPilotGoal> goal, int32_t showPhase);
    // Deletes the running sub-goal and resumes the newest suspended pair.
    // Only for a goal that pushed when its sub-goal started.
    void EndSubGoal();
    CPilotGoal* GetSubGoal() const { return subGoal.get(); }
    void SetSubGoal(std::unique_ptr<CPilotGoal> goal) { subGoal = std::move(goal); }

    // ---- ATC through com radio 1
    // Tunes com 1 to the comm record's frequency unless its subscription is
    // already of that service, and makes the subscription current (info.atc,
    // info.site). A radio left without a subscription (a frequency of 0 or
    // outside the band) writes "Failed to tune <site> <service> at freq
    // <MHz>" once to the ATC log and answers false; the goal then goes on as
    // at a field without that frequency.
    bool TuneTo(const CComm& comm, CATCSite* site);
    // Pushes the subscription's pending pilot message on the radio's send
    // queue (compose it first with PreparePilotMessage and a request
    // builder). False, nothing sent, while the queue is full: keep the phase
    // and try next frame.
    bool SendRequest();
    // Answers the oldest received message with a read-back and says it in a
    // CPilotTransmitWaitAck sub-goal (pushes (phase, sub-goal), phase 1000).
    // When no read-back can be built (the send queue is full) nothing is
    // said and no sub-goal starts, but the message leaves the receive queue
    // all the same, so its actions are taken once; the controller asks again.
    void Acknowledge(CATCSubscription* subscription);
    // The oldest received message when info.atc is set; null otherwise.
    const CRadioTransmission* PeekReply() const;
    // Reading replies: calls HearPhrase for every phrase of the oldest
    // received message, then acknowledges it when one of them asks for a
    // read-back. Goals that talk to ATC call it every update, also while a
    // sub-goal runs. Whether a message was there.
    bool ReadReplies();
    // One phrase of a received message; the goals act on the tags they know.
    virtual void HearPhrase(const SPhraseItem& phrase);

    // ---- the airplane control and the airplane
    CAirplane* Airplane() const;
    CAirplaneControl* Control() const;
    // Wheels or hull touch the ground (a kinematic airplane: within a foot
    // of it).
    bool IsOnGround() const;
    void CommandSpeed(double feetPerSecond);
    void CommandHeading(double radians);
    void CommandAltitude(double feet);
    void CommandVerticalRate(double feetPerSecond);
    // Null: along the current segment of the control's segment manager.
    void CommandSegment(const CSegment* segment);
    void CommandGroundSegment(const CSegment* segment);
    void ReleaseHolds();
    // Gear and flaps for a flight stage: 0 clean, 1 takeoff, 3 initial
    // climb, 5 approach and landing.
    void SetConfiguration(int32_t stage);
    void SetGear(bool down);
    void SetBrakes(float value);
    // New goal and segment managers on the control (a copy of `segments`
    // when given) and a control goal of the tag in them; null when the tag
    // makes none.
    CGoal* CreateControlGoal(STag tag, const CSegmentManager* segments);
    // The control's airport becomes a copy of `airport`, with the runway end
    // the site talks to (info.site's active end) chosen in it when it has one.
    void SetControlAirport(const CAirport* airport);

    // The situation's frame step (s); 0 without a situation.
    static float FrameSeconds();

    int32_t phase = 0;
    int32_t status = kStatusRunning;
    CFlightInfo* info = nullptr;
    float timer = 0.0f;  // seconds; zeroed by every start, not streamed

protected:
    std::unique_ptr<CPilotGoal> subGoal;
};

// A goal of class T, default-made and started with the flight information.
template <class T> std::unique_ptr<T> makePilotGoal(CFlightInfo* info)
{
    auto goal = std::make_unique<T>();
    goal->Start(info);
    return goal;
}

// A goal item as streams hold it: the type tag and the object ('null' for
// none). Reading makes it with the factory ('plgl', tag); an unknown tag
// gives none and the object is skipped.
std::unique_ptr<CPilotGoal> readPilotGoal(CStream& stream, bool nullAllowed);
void writePilotGoal(CStream& stream, CPilotGoal* goal);
// Goal items of an unknown type skipped by readPilotGoal since the count
// was last taken (the count is then 0 again).
int32_t takeSkippedPilotGoals();

// Says one message once the frequency is clear and ends after its duration.
class CPilotTransmitWaitAck : public CPilotGoal {
public:
    enum EPhase : int32_t { kWaitChannel = 0, kHaveChannel, kSayMessage };

    CPilotTransmitWaitAck() = default;
    void SetTransmission(const CRadioTransmission& message) { transmission = message; }

    void Start(CFlightInfo* flightInfo) override;
    STag GetTag() const override { return STag('tran'); }
    void Update() override;
    const char* GetClassName() const override { return "Transmit Wait Ack"; }
    // "(name,label) " without the depth.
    void Describe(std::vector<std::string>& list, int32_t depth) const override;
    const char* GetPhaseLabel(int32_t value) const override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CRadioTransmission transmission;
    float transmissionTime = 0.0f;  // seconds the message lasts
};

// The top goal: engine start, radio check, departure, the leg to the end
// airport, arrival, a wait on the ground, then the two airports swap and it
// departs again, for as long as the airplane exists.
class CAIPilot : public CPilotGoal {
public:
    enum EPhase : int32_t {
        kPhaseDepart = 10,
        kPhaseFlyTo = 11,
        kPhaseArrive = 12,
        kPhaseDelay = 13,
        kPhaseStartEngines = 14,
        kPhaseRadioCheck = 15,
        kPhaseDecide = 16,
    };
    static constexpr float kDelaySeconds = 60.0f;

    CAIPilot();
    // Releases both sites and deletes the record with its airports.
    ~CAIPilot() override;

    STag GetTag() const override { return STag('pilt'); }
    void Update() override;
    const char* GetClassName() const override { return "CAIPilot"; }
    void Describe(std::vector<std::string>& list, int32_t depth) const override;

    // A fresh record holding only the airplane, delay 60, phase 14: the
    // pilot was read from a stream and ResolveSites follows. The tree is
    // cleared and an earlier record freed.
    virtual void SetAirplane(CAirplane* airplane);
    // Takes both airports over (two objects, even of one airport) and plans
    // the cycle from the start airport; phase 14.
    virtual void Assign(CAirplane* airplane, CAirport* startAirport, CAirport* endAirport);
    // The status lines at (x, y), which move down a line each.
    virtual void DrawStatus(int& x, int& y);
    // After reading: both airports by their keys, both sites acquired anew,
    // com radio 1, and the tree bound to the record. An unknown airport or
    // an airplane without com radio 1 ends the pilot (status 2) with the
    // reason in the ATC log.
    virtual void ResolveSites();
    // The status lines DrawStatus prints.
    void GetStatusLines(std::vector<std::string>& list) const;
    // The leg's airports and sites change places; a flight plan of two or
    // more waypoints is reversed, keeping its active waypoint.
    void Swap();

    // 'strt', 'end_', 'dlyT' before the goal's tags.
    void BeginRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // A tree that lost a goal of an unknown type starts again at phase 14,
    // keeping its airports and delay.
    int EndRead() override;
    void WriteTags(CStream& stream) override;

    CFlightInfo* GetFlightInfo() const { return ownedInfo.get(); }

    VRKStr startName;  // airport keys as streamed
    VRKStr endName;
    float delayTimer = kDelaySeconds;

private:
    // Clears the tree, releases the record's sites and frees it.
    void DropFlightInfo();
    void Decide();
    void Fail(const char* reason);

    std::unique_ptr<CFlightInfo> ownedInfo;
};
