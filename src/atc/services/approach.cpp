/*
 * Guides an airplane on approach to a site's active runway, from the pilot's first request until
 * the tower takes over. A menu choice becomes a message in atc->pilotToController; Update takes it
 * from there, sets phase and, under IFR, the segment to follow, and replies through atc->msg. Both
 * goals start no new phase message while controllerToPilot is full, so the phase simply waits for
 * a later frame. PrepareControllerMessage must come before the Add calls, and TransmitWaitAck or
 * Say after them. After a goal is read from a stream, Bind must run before Update, because it
 * hands the subscription on to the follow goal.
 */
#include "atc/services/approach.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/control/airplane_control.h"
#include "atc/goals/atc_top.h"
#include "atc/goals/squawk_nag.h"
#include "atc/services/ground_control.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/navigation/comm.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"

namespace {

void reportApproachCheck(const char* check) { platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__); }

// Speeds are feet a second here: 250 knots times 1.689 is 422.25.
constexpr double kMaxApproachSpeed = 250.0 * 1.689;
// 20 degrees off the centre line.
constexpr double kApproachLinedUp = 0.3639;
constexpr double kRadiansToDegreesApproach = 180.0 / 3.1415926535898;
// DistanceTo gives feet, so the VFR goal works in statute miles while the IFR goal compares a and
// b in nautical miles. Limits can't be carried from one goal to the other unconverted.
constexpr double kFeetPerStatuteMileApproach = 5280.0;
// An airplane this close above its ceiling (feet) is level at it.
constexpr double kCeilingMargin = 100.0;

// The chute's ends in statute miles (along, across).
struct SChuteLeg {
    double fromAlong, fromAcross, toAlong, toAcross;
};
// The order matters to the code below: ChooseStart takes index 0 for an airplane with b below zero
// and 1 otherwise, and index 2 is the final course. The first two legs run outward, from -5 to 15
// along, and the third comes back in from 15 to 6.
constexpr SChuteLeg kChute[CGoalIFRApproach::kSegmentCount] = {
    {-5.0, -5.0, 15.0, -5.0},
    {-5.0, 5.0, 15.0, 5.0},
    {15.0, 0.0, 6.0, 0.0},
};

// Takes the oldest pilot request, but only when there is room to answer it. With controllerToPilot
// full the request stays queued and is found again on a later frame; once popped it is gone,
// whether or not the caller replies.
bool popRequest(CATCSubscription& atc, STag& tag)
{
    if (atc.pilotToController.IsEmpty() || atc.controllerToPilot.IsFull()) return false;
    tag = atc.pilotToController.PeekTag();
    atc.pilotToController.Pop();
    return true;
}

} // namespace

// An airplane cruising at 300 knots (506.7 feet a second) is held to 422.25, while one approaching
// at 120 knots (202.68) keeps its own speed.
double approachSpeedLimit(double speed) { return std::min(speed, kMaxApproachSpeed); }

// ---- IFR

CGoalIFRApproach::CGoalIFRApproach() = default;

CGoalIFRApproach::CGoalIFRApproach(CATCSubscription* subscription) { CGoalIFRApproach::Start(subscription); }

// Puts the goal back to idle: phase 0 has no case in Update, so nothing is said until the pilot
// asks for the approach. The base's Start runs first because the phase is set again after it and
// BuildSegments needs atc.
void CGoalIFRApproach::Start(CATCSubscription* subscription)
{
    CFlightFollowing::Start(subscription);
    phase = 0;
    if (atc) atc->useAbbreviatedCallsign = 0;
    ChooseVoice(0, kCommApproach);
    BuildSegments();
    // -1 stands for no altitude chosen yet. CheckAltitude reports it and says nothing, so
    // ChooseStart has to run before it.
    desiredAltitude = -1;
    followSegment.reset();
    currentSegment = 0;
    altitudeNagTimer = 0.0f;
    handoffTimer = 0.0f;
    approachGranted = 0;
    assignedSquawk = 0;
    finalAltitude = 0;
}

// Turns the runway-relative table into positions for this site's runway. Without a subscription
// there is no runway to measure from, and the segments stay as they were.
void CGoalIFRApproach::BuildSegments()
{
    if (!atc) return;
    for (int32_t i = 0; i < kSegmentCount; ++i) {
        const SChuteLeg& leg = kChute[i];
        segments[static_cast<size_t>(i)] = CSegment(atc->PointFromRunway(leg.fromAlong, leg.fromAcross),
            atc->PointFromRunway(leg.toAlong, leg.toAcross));
    }
}

void CGoalIFRApproach::Bind(CATCSubscription* subscription)
{
    CFlightFollowing::Bind(subscription);
    // The restart waits until here because dalt, falt and fllw are written after curs: values
    // cleared while reading curs would be filled in again by the tags that follow. assignedSquawk
    // is left alone, so a code already handled is not asked for twice.
    if (restartIdle) {
        restartIdle = false;
        phase = 0;
        followSegment.reset();
        approachGranted = 0;
        desiredAltitude = -1;
        finalAltitude = 0;
    }
    if (followSegment) followSegment->Bind(subscription);
}

const char* CGoalIFRApproach::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kGotoChute: return "Goto chute";
    case kAlignForApproach: return "Align for approach";
    case kHandoffToTower: return "Handoff to tower";
    case kAIOnGlideslope: return "AI Plane on glideslope";
    default: return CFlightFollowing::GetPhaseText(value);
    }
}

// The follow goal and the subgoal are separate and can both exist, so both are listed one level
// below this goal's own line.
void CGoalIFRApproach::GetStatusText(std::vector<std::string>& list, int32_t depth) const
{
    list.push_back(StatusLine(depth));
    if (followSegment) followSegment->GetStatusText(list, depth + 1);
    if (subgoal) subgoal->GetStatusText(list, depth + 1);
}

// The transmitter's altitude serves as the field elevation; the altitude limits below are counted
// up from it.
double CGoalIFRApproach::Elevation() const { return atc ? atc->GetTransmitterPosition().altitude : 0.0; }

// The cone has its tip 5 miles out on the centre line and opens outward, 20 degrees to either side
// for its first 2 miles and 30 beyond. At a = 6, b = 0.5 the angle is about 27 degrees over 1
// mile, so the answer is no; at a = 9, b = 2 it is the same angle over 4 miles, and the answer is
// yes.
bool CGoalIFRApproach::IsInCone(double a, double b)
{
    if (a < 5.0) return false;
    const double along = a - 5.0;
    double angle = std::fabs(std::atan2(b, along)) * kRadiansToDegreesApproach;
    if (angle > 90.0) angle = 180.0 - angle;
    return along >= 2.0 ? angle < 30.0 : angle < 20.0;
}

// Compares the airplane first with a ceiling set by its distance, then with desiredAltitude. The
// caller must have prepared atc->msg, and must transmit it if it wants the order heard.
bool CGoalIFRApproach::CheckAltitude(double a, double b)
{
    const CVehicle* vehicle = atc->GetVehicle();
    if (!vehicle) return false;
    if (desiredAltitude == -1) {
        reportApproachCheck("desiredAltitude != -1");
        return false;
    }
    // Straight-line distance in nautical miles. At 20 miles from a field at 600 feet the ceiling
    // is 12,000 + 600 = 12,600 feet, and a descent to it is ordered above 12,700.
    const double d = std::sqrt(a * a + b * b);
    double ceiling = 20000.0;
    if (d < 15.0) ceiling = 5000.0;
    else if (d < 30.0) ceiling = 12000.0;
    else if (d < 60.0) ceiling = 15000.0;
    ceiling += Elevation();
    const double altitude = vehicle->GetPosition().altitude;
    // Told to descend to the ceiling, an airplane holds what it was told
    // (the ceiling's whole feet) give or take a little: that is not above it.
    if (altitude > ceiling + kCeilingMargin) {
        // The ceiling comes before desiredAltitude, so a high airplane is brought down in steps:
        // to the ceiling of its distance first, and to the desired altitude once it is no longer
        // above that ceiling.
        atc->AddDescend(static_cast<float>(std::trunc(ceiling)));
        return true;
    }
    // Within 1,000 feet either way counts as holding the altitude, which keeps small deviations
    // from setting off a new order.
    if (altitude < desiredAltitude - 1000.0) {
        atc->AddClimb(static_cast<float>(desiredAltitude));
        return true;
    }
    if (altitude > desiredAltitude + 1000.0) {
        atc->AddDescend(static_cast<float>(desiredAltitude));
        return true;
    }
    return false;
}

// Picks the phase, the segment and the altitude from where the airplane is when the approach is
// granted. It sends nothing itself; AnswerRequest or the tower phase does the talking.
void CGoalIFRApproach::ChooseStart(double a, double b)
{
    const int32_t elevation = static_cast<int32_t>(Elevation());
    if (IsInCone(a, b)) {
        // An airplane in the cone but still 7 miles or more out is led along the final course
        // first. At a = 9, b = 2 that is segment 2; at a = 6, b = 0.3 the ratio is 0.05 and the
        // airplane goes straight to the tower.
        if ((a != 0.0 && std::fabs(b / a) >= kApproachLinedUp) || a >= 7.0) {
            currentSegment = 2;
            phase = kAlignForApproach;
        } else {
            phase = kHandoffToTower;
        }
        desiredAltitude = RoundAltitude(elevation + 2000);
        return;
    }
    // The leg on the airplane's own side is chosen, so it need not cross the centre line to reach
    // it. An airplane exactly on the line gets the right-hand one.
    currentSegment = b >= 0.0 ? 1 : 0;
    desiredAltitude = RoundAltitude(elevation + 4000);
    phase = kGotoChute;
}

// Both tests and acts: on success it moves the phase to the tower hand-off and sends a last
// heading. The caller should then say nothing more in that frame.
bool CGoalIFRApproach::IsEstablished(double a, double b)
{
    // Written as a negated condition so that a = 0 never passes: b / a is then infinite, or not a
    // number when b is 0 too, and neither compares below the limit.
    if (!(std::fabs(b / a) < kApproachLinedUp && a < 6.0)) return false;
    phase = kHandoffToTower;
    atc->PrepareControllerMessage(atc->msg);
    if (followSegment) atc->AddVectors(followSegment->GetHeading());
    TransmitWaitAck();
    return true;
}

// Repeats the follow goal's heading as a message of its own. With no follow goal no phrase is
// added, and the count test keeps an empty message from being sent.
void CGoalIFRApproach::SayHeading()
{
    atc->PrepareControllerMessage(atc->msg);
    if (followSegment) atc->AddVectors(followSegment->GetHeading());
    if (atc->msg.phraseCount > 0) TransmitWaitAck();
}

// Pushes the order straight onto the radio's queue instead of going through atc->msg, so the
// controller's own message is untouched. Both phrase ids are -1; the tag carries the order and
// atcID names the subscription it comes from.
void CGoalIFRApproach::SendCopilotMessage()
{
    CRadio* radio = atc->GetRadio();
    if (!radio) return;
    CRadioTransmission order;
    order.phraseCount = 1;
    order.phrases[0].phraseId = -1;
    order.phrases[0].readbackPhraseId = -1;
    order.phrases[0].tag = STag('iils');
    order.atcID = atc->GetId();
    radio->GetQueue().Push(order);
}

// Works on an airplane whose control is a CAirplaneControl. For another vehicle or control the
// casts give null and the speed is left alone.
void CGoalIFRApproach::LimitSpeed(double speed)
{
    const auto* airplane = dynamic_cast<const CAirplane*>(atc->GetVehicle());
    auto* control = airplane ? dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) : nullptr;
    if (control) control->SetTargetSpeed(approachSpeedLimit(speed));
}

// currentSegment must already be chosen, as it picks the segment here. A follow goal still in
// place, as after a repeated approach request, is reported and replaced.
void CGoalIFRApproach::StartFollowing()
{
    if (followSegment) {
        reportApproachCheck("followSegment == NULL");
        followSegment.reset();
    }
    followSegment = std::make_unique<CGoalFollowSegment>(atc, segments[static_cast<size_t>(currentSegment)]);
}

// Answers at most one request a frame. Headings come from the follow goal, so a vector request is
// dropped without a reply when there is none, while an approach request creates one first.
void CGoalIFRApproach::AnswerRequest(double a, double b)
{
    STag tag;
    if (!popRequest(*atc, tag)) return;
    if (tag == STag('rapp')) {
        if (!followSegment) return;
        atc->PrepareControllerMessage(atc->msg);
        atc->AddVectors(followSegment->GetHeading());
        CheckAltitude(a, b);
        TransmitWaitAck();
    } else if (tag == STag('tapp')) {
        approachGranted = 1;
        ChooseStart(a, b);
        // The present phase and subgoal are handed to Push before the squawk goal takes the
        // subgoal's place. assignedSquawk is then set so that a repeated request doesn't start the
        // same nagging again.
        if (!assignedSquawk && atc->NeedsNewSquawkCode()) {
            Push(phase, std::move(subgoal));
            subgoal = std::make_unique<CGoalSquawkNag>(atc);
            assignedSquawk = 1;
        }
        // Close in and lined up there is no segment to fly. The tower phase in Update sends the
        // message, once no subgoal is in the way.
        if (phase == kHandoffToTower) return;
        StartFollowing();
        atc->PrepareControllerMessage(atc->msg);
        atc->AddAppr(0);
        atc->AddVectors(followSegment->GetHeading());
        CheckAltitude(a, b);
        TransmitWaitAck();
    } else if (!subgoal) {
        // A tag unknown here is reported only when no subgoal is active.
        reportApproachCheck("0");
    }
}

// Runs one frame in a fixed order: the base's update, a pilot request, the step of the current
// phase, then the reminders. a and b are measured once at the top, so the whole frame judges the
// same position.
void CGoalIFRApproach::Update(float seconds)
{
    if (!atc) return;
    const double a = atc->AlongRunwayDistance();
    const double b = atc->CrossRunwayDistance();
    // Calls CATCGoal directly, past CFlightFollowing::Update, which is how the traffic advisories
    // stay out of the approach.
    CATCGoal::Update(seconds);
    AnswerRequest(a, b);
    const CVehicle* vehicle = atc->GetVehicle();
    const auto* airplane = dynamic_cast<const CAirplane*>(vehicle);
    // Becomes true while a segment is being followed and no new course was given in this frame; it
    // lets the reminders at the end run.
    bool goOn = false;
    if (!subgoal && !atc->controllerToPilot.IsFull()) {
        switch (phase) {
        case kGotoChute:
            if (airplane) LimitSpeed(airplane->GetCruiseSpeed());
            if (!followSegment) {
                reportApproachCheck("followSegment != NULL");
                break;
            }
            followSegment->Update(seconds);
            goOn = true;
            if (IsInCone(a, b)) {
                // From here the limit comes from the approach speed instead of the cruise speed
                // set on the frames before.
                if (airplane) LimitSpeed(airplane->GetApproachSpeed());
                phase = kAlignForApproach;
                currentSegment = 2;
                desiredAltitude = RoundAltitude(static_cast<int32_t>(Elevation()) + 3000);
                // The follow goal is reused: the new segment has to be in place before Start, and
                // the heading is read after it, so that the message gives the course of the final
                // segment and not of the leg just left.
                followSegment->segment = segments[2];
                followSegment->Start(atc);
                atc->PrepareControllerMessage(atc->msg);
                atc->AddVectors(followSegment->GetHeading());
                CheckAltitude(a, b);
                TransmitWaitAck();
                goOn = false;
            }
            break;
        case kAlignForApproach:
            if (!followSegment) {
                reportApproachCheck("followSegment != NULL");
                break;
            }
            followSegment->Update(seconds);
            goOn = true;
            // Inside 10 miles the airplane gets its last altitude, 800 feet above the field before
            // rounding. finalAltitude makes this happen once per approach, even if no order was
            // needed.
            if (a < 10.0 && finalAltitude == 0) {
                atc->PrepareControllerMessage(atc->msg);
                desiredAltitude = RoundAltitude(static_cast<int32_t>(Elevation()) + 800);
                // Already within 1,000 ft of it: nothing to say.
                if (CheckAltitude(a, b)) TransmitWaitAck();
                finalAltitude = 1;
                if (vehicle && vehicle->GetAIPilot()) SendCopilotMessage();
            }
            // The altitude order above may have left a subgoal; the test for being established
            // then waits for a later frame, so the two messages don't overlap.
            if (!subgoal && IsEstablished(a, b)) goOn = false;
            break;
        case kHandoffToTower: {
            float frequency = 0.0f;
            atc->PrepareControllerMessage(atc->msg);
            // The phase is cleared before anything is sent, so the hand-off is said once and the
            // goal falls idle. Without a tower frequency the closing message goes out through Say,
            // with no acknowledgement awaited.
            phase = 0;
            if (findSiteFrequency(*atc, kCommTower, frequency)) {
                if (followSegment) atc->AddVectors(followSegment->GetHeading());
                atc->AddContactTower(frequency);
                atc->AddGddy();
                TransmitWaitAck();
            } else {
                atc->AddTrmd();
                Say();
            }
            break;
        }
        case kAIOnGlideslope: IsEstablished(a, b); break;
        default: break;
        }
    }
    if (goOn && !subgoal) {
        // A returnValue of 1 makes the controller give the heading, and that takes the place of
        // the altitude reminder for this frame.
        if (atc->returnValue == 1) {
            SayHeading();
        } else {
            altitudeNagTimer += seconds;
            if (altitudeNagTimer > kAltitudeNagInterval) {
                // The 90 seconds start over even when the altitude turns out to be fine. Frames
                // with a subgoal or a full queue don't count toward them.
                altitudeNagTimer = 0.0f;
                atc->PrepareControllerMessage(atc->msg);
                if (CheckAltitude(a, b)) TransmitWaitAck();
            }
        }
    }
    // Cleared on each frame, also when a subgoal kept it from being used, so an old result can't
    // trigger a heading later.
    atc->returnValue = 0;
}

// The order of the entries fixes the choice numbers that ReceiveMessage tests: 1 for the approach,
// 2 for a vector. The second appears only after the approach is granted, since it needs a segment
// to follow.
void CGoalIFRApproach::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    if (approachGranted) OpenMenu("<<1>> Approach", {}, {"Request approach for landing", "Request approach vector"});
    else OpenMenu("<<1>> Approach", {}, {"Request approach for landing"});
}

// The subgoal sees the message first, because its menu is the one shown while it exists. A choice
// of -1 is consumed without sending anything; 0 is returned for what this goal does not handle.
int CGoalIFRApproach::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || !IsClearAtAirplane()) return 0;
    // The grant is tested again here, so a 2 is refused unless the menu could have offered it.
    if (choice != 1 && !(choice == 2 && approachGranted)) return 0;
    atc->PreparePilotMessage(atc->msg);
    if (choice == 1) atc->AddTapp();
    else atc->AddRapp();
    TransmitPilotMessage();
    return 1;
}

int CGoalIFRApproach::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lttd': stream.ReadFloat(altitudeNagTimer); break;
    case 'hndf': stream.ReadFloat(handoffTimer); break;
    case 'curs':
        stream.ReadInt(currentSegment);
        // A segment the chute lacks is refused: the approach starts over.
        if (currentSegment < 0 || currentSegment >= kSegmentCount) {
            currentSegment = 0;
            restartIdle = true;
        }
        break;
    case 'seg0': segments[0].ReadObject(stream, true); break;
    case 'seg1': segments[1].ReadObject(stream, true); break;
    case 'seg2': segments[2].ReadObject(stream, true); break;
    case 'pprc': stream.ReadInt(approachGranted); break;
    case 'ssgn': stream.ReadInt(assignedSquawk); break;
    case 'dalt': stream.ReadInt(desiredAltitude); break;
    case 'falt': stream.ReadInt(finalAltitude); break;
    case 'fllw':
        // Read without a subscription; Bind supplies it afterwards.
        followSegment = std::make_unique<CGoalFollowSegment>();
        followSegment->ReadObject(stream, true);
        break;
    default: return CFlightFollowing::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CGoalIFRApproach::WriteTags(CStream& stream)
{
    CFlightFollowing::WriteTags(stream);
    stream.WriteTag('lttd', "---- altitudeNagTimer ----");
    stream.WriteFloat(altitudeNagTimer);
    stream.WriteTag('hndf', "---- handoffTimer ----");
    stream.WriteFloat(handoffTimer);
    stream.WriteTag('curs', "---- current segment ----");
    stream.WriteInt(currentSegment);
    stream.WriteTag('seg0', "---- segment0 ----");
    segments[0].WriteObject(stream);
    stream.WriteTag('seg1', "---- segment1 ----");
    segments[1].WriteObject(stream);
    stream.WriteTag('seg2', "---- segment2 ----");
    segments[2].WriteObject(stream);
    stream.WriteTag('pprc', "---- approachGranted ----");
    stream.WriteInt(approachGranted);
    stream.WriteTag('ssgn', "---- assignedSquawk ----");
    stream.WriteInt(assignedSquawk);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteInt(desiredAltitude);
    stream.WriteTag('falt', "---- finalAltitude ----");
    stream.WriteInt(finalAltitude);
    // Written only when it exists. A stream without this tag leaves the reader without a follow
    // goal.
    if (followSegment) {
        stream.WriteTag('fllw', "---- follow segment subgoal ----");
        followSegment->WriteObject(stream);
    }
}

// ---- VFR

CGoalVFRApproach::CGoalVFRApproach(CATCSubscription* subscription) { CGoalVFRApproach::Start(subscription); }

void CGoalVFRApproach::Start(CATCSubscription* subscription)
{
    CFlightFollowing::Start(subscription);
    phase = 0;
    if (atc) atc->useAbbreviatedCallsign = 0;
    ChooseVoice(0, kCommApproach);
    approachGranted = 0;
    contacted = 0;
}

const char* CGoalVFRApproach::GetPhaseText(int32_t value) const
{
    switch (value) {
    case kHandoffToTower: return "Handoff to tower";
    case kContacted: return "Contacted";
    default: return CFlightFollowing::GetPhaseText(value);
    }
}

// Without a vehicle the distance is 0, which lies inside both limits used in Update.
double CGoalVFRApproach::DistanceMiles() const
{
    const CVehicle* vehicle = atc ? atc->GetVehicle() : nullptr;
    if (!vehicle) return 0.0;
    return vehicle->GetPosition().DistanceTo(atc->GetTransmitterPosition()) / kFeetPerStatuteMileApproach;
}

// Works from the distance to the transmitter alone: there are no segments or altitude orders. A
// request sets the phase, and the phase is then acted on below in the same frame if the queue has
// room.
void CGoalVFRApproach::Update(float seconds)
{
    if (!atc) return;
    const double r = DistanceMiles();
    CATCGoal::Update(seconds);
    STag tag;
    if (popRequest(*atc, tag)) {
        switch (tag.getCode()) {
        case 'flfw':
            phase = kContacted;
            atc->PrepareControllerMessage(atc->msg);
            atc->AddRoger();
            Say();
            useFlightFollowing = 1;
            break;
        case 'rvta':
            phase = kContacted;
            atc->PrepareControllerMessage(atc->msg);
            atc->AddVectorsToAirport();
            TransmitWaitAck();
            break;
        case 'tapp':
            atc->PrepareControllerMessage(atc->msg);
            // Beyond 7 miles the approach is granted and the airplane keeps coming until the
            // 6-mile test below. Asked for at 6.5 miles, it leads to the tower at once.
            if (r > 7.0) {
                phase = kContacted;
                atc->AddAppr(0);
                TransmitWaitAck();
                approachGranted = 1;
            } else {
                phase = kHandoffToTower;
            }
            break;
        default:
            if (!subgoal) reportApproachCheck("0");
            break;
        }
    }
    // Leaves the phase as it is, so a hand-off that finds the queue full is tried again on the
    // next frame.
    if (atc->controllerToPilot.IsFull()) return;
    if (phase == kHandoffToTower) {
        float frequency = 0.0f;
        atc->PrepareControllerMessage(atc->msg);
        phase = 0;
        if (findSiteFrequency(*atc, kCommTower, frequency)) {
            atc->AddContactTower(frequency);
            atc->AddGddy();
            TransmitWaitAck();
        } else {
            atc->AddTrmd();
            Say();
        }
    } else if (phase == kContacted) {
        // The squawk goal is started while the desired code differs from 1200, with the current
        // phase and subgoal given to Push first.
        if (!subgoal && atc->desiredSquawkCode != 1200) {
            Push(phase, std::move(subgoal));
            subgoal = std::make_unique<CGoalSquawkNag>(atc);
        }
        // Takes effect on the next frame, since the hand-off branch has already been passed in
        // this one.
        if (r < 6.0) phase = kHandoffToTower;
    }
}

void CGoalVFRApproach::ShowMenu()
{
    if (IsATCWindowShown() || !atc) return;
    if (subgoal) {
        subgoal->ShowMenu();
        return;
    }
    if (approachGranted)
        OpenMenu("<<1>> Approach", {},
            {"Request approach for landing", "Request vector to airport", "Request flight following"});
    else OpenMenu("<<1>> Approach", {}, {"Request approach for landing"});
}

int CGoalVFRApproach::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (subgoal && subgoal->ReceiveMessage(id, group, message)) return 1;
    int32_t choice = 0;
    if (!GetChoice(message, choice)) return 0;
    if (choice == -1) return 1;
    if (!atc || !IsClearAtAirplane()) return 0;
    // The upper limit follows the menu: one entry before the grant, three after it. Keep the two
    // in step when adding a choice.
    if (choice < 1 || choice > (approachGranted ? 3 : 1)) return 0;
    atc->PreparePilotMessage(atc->msg);
    switch (choice) {
    case 1: atc->AddTapp(); break;
    case 2: atc->AddRvta(); break;
    default: atc->AddFlfw(); break;
    }
    TransmitPilotMessage();
    return 1;
}

int CGoalVFRApproach::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pprc': stream.ReadInt(approachGranted); break;
    case 'cntc': stream.ReadInt(contacted); break;
    default: return CFlightFollowing::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// The base's tags come first; ReadTag looks up its own two and passes the rest to the base.
void CGoalVFRApproach::WriteTags(CStream& stream)
{
    CFlightFollowing::WriteTags(stream);
    stream.WriteTag('pprc', "---- approachGranted ----");
    stream.WriteInt(approachGranted);
    stream.WriteTag('cntc', "---- contacted ----");
    stream.WriteInt(contacted);
}
