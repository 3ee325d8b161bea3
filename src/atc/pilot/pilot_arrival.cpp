/*
 * Flies an airplane from the end of its cruise to a parking place. CPilotArrive runs an approach
 * goal, a landing goal and the taxi goal as sub-goals. Each goal keeps a phase: Update acts on it
 * frame by frame, and HearPhrase changes it when a controller's words arrive. The goals share one
 * CFlightInfo with the site, the radio service and the segments; a null info->atc means there is
 * nobody to talk to. The final is flown by a goal inside the airplane's control while a wrapper
 * sub-goal waits for it. Bind puts segments and control goal back after a saved situation is read.
 */
#include "atc/pilot/pilot_arrival.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "atc/ai_goals/goal_classes.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/control/airplane_control.h"
#include "atc/pilot/enroute_goals.h"
#include "atc/pilot/pilot_departure.h"
#include "avionics/radio/radio.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "scenery/objects/world_globals.h"
#include "sim/airplane/airplane.h"

namespace {

constexpr double kArrivePi = 3.1415926535898;
constexpr double kArriveDegree = kArrivePi / 180.0;
// Speeds are kept in ft/s and distances in ft, so knots are multiplied by this factor and nautical
// miles by the next one: 100 knots become 168.9 ft/s.
constexpr double kArriveKnot = 1.689;
constexpr double kArriveMile = 6076.0;
// Service bits of the site's facilities.
constexpr int32_t kArriveTower = 1;
constexpr int32_t kArriveGround = 4;
constexpr int32_t kArriveApproach = 8;
constexpr int32_t kArriveMulticom = 512;
// The final starts this high above the touchdown point (ft).
constexpr double kFinalHeight = 1000.0;
// Degrees, used for a runway end whose own glidePathAngle is 0.
constexpr double kDefaultGlideAngle = 3.0;
// What the control's approach does once landed: nothing, the pilot goes on.
constexpr int32_t kApproachThenNothing = 3;
// A visual approach.
constexpr int32_t kVisualApproach = 0;
// 250 knots, or 422.25 ft/s: the visual approach and the flight to the pattern use the cruise
// speed, but no more than this.
constexpr double kTopSpeed = 250.0 * kArriveKnot;

// The current segment; null, without a report, when none is current (before
// the first or past the last).
const CSegment* currentSegment(const CSegmentManager& segments)
{
    // Positions count from 1 while GetAt counts from 0, so position 2 reads entry 1. The range
    // test comes first because position 0 would otherwise ask for entry -1.
    const int32_t position = segments.GetCurrentPosition();
    return position > 0 && position <= segments.GetEntryCount() ? segments.GetAt(position - 1) : nullptr;
}

double milesBetween(const SPosition& a, const SPosition& b) { return a.DistanceTo(b) / kArriveMile; }

// On the short final of a glide-slope segment (within 200 ft of height on a
// 3-degree path from its touchdown end) the landing goes down to the runway,
// which a terrain guard would keep it from.
bool onShortFinal(const CAirplane& airplane, const CSegmentManager& segments)
{
    // The kind test matters on the downwind, which passes abeam the runway: however near the
    // touchdown point is there, the caller's terrain guard stays on.
    if (segments.GetEntryCount() == 0 || segments.GetCurrentKind() != GlideSlopeSegment) return false;
    // 200 / tan(3 degrees) is about 3816 ft, or 0.63 nautical miles. The 3 degrees are fixed here,
    // also for a runway end that has another glide path angle.
    const double shortFinal = 200.0 / std::tan(3.0 * kArriveDegree);
    const CSegment* current = currentSegment(segments);
    return current && airplane.GetPosition().DistanceTo(current->GetEndPoint(1)) <= shortFinal;
}

// The active runway's elevation; the airport's without one.
double runwayElevation(const CATCSite* site)
{
    // A null site gives 0, which lets PatternAltitude pass its site on without a test.
    if (!site) return 0.0;
    if (const CRunway* runway = site->GetActiveRunway()) return runway->elevation;
    return site->GetAirportPosition().altitude;
}

// A facility of the site with one of the service bits, tuned; false when the
// site has none or com 1 could not be tuned to it.
bool tuneToService(CPilotGoal& goal, int32_t service)
{
    // goal.info must not be null, though its site may be. TuneTo runs only after FindComm has
    // filled comm, and callers use info->atc without a further test once this returns true.
    CComm comm;
    return goal.info->site && goal.info->site->FindComm(service, comm) && goal.TuneTo(comm, goal.info->site);
}

// The control's approach for the final (the segment at `from` on), and the
// wrapper that waits for it. The approach is made first: the wrapper then
// chooses the runway in the control's fresh goals.
std::unique_ptr<CPilotGoal> makeFinalApproach(CPilotGoal& owner, const SPosition& from)
{
    CFlightInfo* info = owner.info;
    const double runway = runwayElevation(info->site);
    // Starts as the runway's elevation, which stays in use should worldGroundElevation leave the
    // value as it is.
    double ground = runway;
    worldGroundElevation(from, ground);
    // Should no control goal be made, the wrapper is returned all the same and ends once the
    // control has nothing left to do. The end of the wrapper therefore does not prove a landing;
    // CPilotArrive asks HasLanded for that.
    if (CGoal* goal = owner.CreateControlGoal(STag('apro'), &info->segments)) {
        goal->SetCompletionMode(kVisualApproach);
        if (auto* approach = dynamic_cast<CAGoalApproach*>(goal)) approach->afterApproach = kApproachThenNothing;
        goal->speed = owner.Airplane() ? owner.Airplane()->GetApproachSpeed() : 0.0;
        // High enough for both the runway and the ground under the start of the final: with the
        // runway at 500 ft and that ground at 1600 ft, the choice is between 1500 and 1700, and
        // 1700 wins.
        goal->altitude = std::max(runway + 1000.0, ground + 100.0);
        CAirplaneControl* control = owner.Control();
        // The control must start on the segment that is current for the pilot. In a visual pattern
        // that is position 2, the final, so index 1 is set; left at the first entry, the control
        // would begin with the downwind.
        if (CSegmentManager* own = control ? control->GetSegmentManager() : nullptr)
            own->SetCurrentIndex(info->segments.GetCurrentPosition() - 1);
    }
    return makePilotGoal<CPilotVesperWrapper>(info);
}

void useEndSite(CFlightInfo* info)
{
    if (!info) return;
    // The end site is stored even when it is null, and the check below only reports that, so code
    // that runs later still has to test info->site.
    info->site = info->endSite;
    if (!info->site) platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
}

} // namespace

bool buildFinalSegment(const CATCSite& site, CSegment& segment)
{
    const CRunwayEndData* end = site.GetActiveRunwayEnd();
    // Without an active runway end the segment is left as it came in, so the caller must look at
    // the result before using it.
    if (!end) return false;
    const SPosition touchdown = end->GetTouchdownPosition();
    const double heading = end->trueHeading * kArriveDegree;
    // An angle of 0 in the runway data counts as not given and becomes 3 degrees. It would also
    // make the sine below 0 and the division by it meaningless.
    const double glide = (end->glidePathAngle != 0.0f ? end->glidePathAngle : kDefaultGlideAngle) * kArriveDegree;
    SPosition start;
    // The start lies behind the touchdown point, on the landing heading turned by 180 degrees.
    // With 3 degrees, 1000 / sin(3 degrees) gives about 19107 ft, or 3.1 nautical miles. The
    // altitude is set afterwards from the touchdown point's own.
    start.SetFromRangeBearing(touchdown, kFinalHeight / std::sin(glide), heading + kArrivePi);
    start.altitude = touchdown.altitude + kFinalHeight;
    segment.Set(start, touchdown);
    segment.SetKind(GlideSlopeSegment);
    return true;
}

// ---- the arrival

void CPilotArrive::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    handedToGround = 0;
    useEndSite(info);
}

const char* CPilotArrive::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseLand: return "land";
    case kPhaseTaxiToParking: return "taxi to parking";
    case kPhaseIFRApproach: return "IFR approach";
    case kPhaseLanded: return "landed";
    case kPhaseWaitReply: return "wait for reply";
    case kPhaseDone: return "done";
    case kPhaseWaitHandoff: return "wait for handoff";
    case kPhaseContactGround: return "contact ground";
    case kPhaseDoneTaxiing: return "done taxiing";
    case kPhaseVFRApproach: return "VFR approach";
    default: return nullptr;
    }
}

void CPilotArrive::Bind(CFlightInfo* flightInfo)
{
    info = flightInfo;
    // Done before the base class binds, so that whatever runs in there already finds the end site
    // and not the one the flight left from.
    if (info && info->endSite) info->site = info->endSite;
    CPilotGoal::Bind(flightInfo);
}

// Tells whether the airplane is on the ground with its way to parking still to come. The taxi
// phase without a sub-goal counts as not yet taxiing, because Update creates the taxi goal only on
// its next pass; a call that ends the contact in that gap must not skip the taxi.
bool CPilotArrive::IsDownBeforeTaxi() const
{
    const CAirplane* airplane = Airplane();
    if (!airplane || !airplane->HasLanded()) return false;
    const bool taxiing = phase == kPhaseTaxiToParking && subGoal;
    return !taxiing && phase != kPhaseDoneTaxiing && phase != kPhaseWaitHandoff && phase != kPhaseDone;
}

void CPilotArrive::HearPhrase(const SPhraseItem& phrase)
{
    switch (phrase.tag.getCode()) {
    // Sent off the frequency once down (a tower's last call, a ground
    // without a route), the airplane still leaves the runway: the taxi to
    // parking, with its way off the runway, comes first.
    case 'ccld':
    case 'trmd': phase = IsDownBeforeTaxi() ? kPhaseTaxiToParking : kPhaseDone; break;
    case 'cgnd':
        phase = kPhaseContactGround;
        // Remembered beside the phase: when the landing sub-goal ends and kPhaseLanded follows,
        // this flag still leads on to the ground controller, even if HasLanded is false at that
        // moment.
        handedToGround = 1;
        break;
    case 'txtp': phase = kPhaseTaxiToParking; break;
    default: break;
    }
}

void CPilotArrive::ReleaseRunway()
{
    if (info->atc) info->atc->ReleaseRunway();
}

// Runs the base class first, then the ground hold and the replies, and only then the phase. While
// a sub-goal runs, the switch is not reached. StartSubGoal takes the phase that follows the
// sub-goal, the sub-goal, and the phase to show while it runs, so a complete arrival goes from the
// approach to kPhaseLand, kPhaseLanded, kPhaseContactGround and the taxi to kPhaseDone.
void CPilotArrive::Update()
{
    CPilotGoal::Update();
    if (status != kStatusRunning) return;
    if (!info) {
        platform::checkFailed("info != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    // The final's holds go on descending at touchdown: the airplane comes
    // down onto the runway and no further, whichever goal runs.
    CAirplane* airplane = Airplane();
    if (airplane) StayOnGround(*airplane);
    ReadReplies();
    // Tested again because ReadReplies can have ended this goal or changed what runs under it.
    if (subGoal || status != kStatusRunning || !airplane || !info->site) return;
    switch (phase) {
    case 0: {
        if (!info->start || !info->end) break;
        const SPosition& here = airplane->GetPosition();
        CommandSpeed(airplane->GetCruiseSpeed());
        CommandHeading(airplane->GetAngles().y);
        CommandAltitude(here.altitude);
        const double toEnd = milesBetween(here, info->end->GetPosition());
        // Already this close, there is no room for an approach goal, and the landing starts at
        // once.
        if (toEnd < kLandingRange) {
            phase = kPhaseLand;
            break;
        }
        // DescentDistance is given the speed in knots, hence the division: 422.25 ft/s go in as
        // 250. Until the distance needed for the descent exceeds the distance left, the airplane
        // holds its present height, heading and cruise speed.
        const double descent = DescentDistance(static_cast<float>(here.altitude),
            static_cast<float>(info->end->GetElevation()), static_cast<float>(airplane->GetCruiseSpeed() / kArriveKnot),
            static_cast<float>(toEnd));
        if (descent > toEnd) phase = kPhaseChooseApproach;
        break;
    }
    case kPhaseChooseApproach: {
        CComm approach;
        // An instrument approach needs both an approach facility at the site and an airplane
        // classified above 2; otherwise the visual one is flown. The choice is kept in vfr, since
        // kPhaseLand must pick the landing that matches once the approach is over.
        if (info->site->FindComm(kArriveApproach, approach) && airplane->GetClassification() > 2) {
            StartSubGoal(kPhaseLand, makePilotGoal<CPilotIFRApproach>(info), kPhaseIFRApproach);
            vfr = 0;
        } else {
            StartSubGoal(kPhaseLand, makePilotGoal<CPilotVFRApproach>(info), kPhaseVFRApproach);
            vfr = 1;
        }
        break;
    }
    case kPhaseLand:
        if (vfr) StartSubGoal(kPhaseLanded, makePilotGoal<CPilotVFRLand>(info), kPhaseLand);
        else StartSubGoal(kPhaseLanded, makePilotGoal<CPilotIFRLand>(info), kPhaseLand);
        break;
    case kPhaseLanded:
        // A landing goal can also end with the airplane still in the air, after being sent around
        // for example. Without a hand-off to ground, the arrival then chooses an approach anew.
        if (airplane->HasLanded() || handedToGround) {
            phase = kPhaseContactGround;
            SetGear(true);
        } else {
            phase = kPhaseChooseApproach;
        }
        break;
    case kPhaseContactGround:
        // Tries a ground controller, then the multicom frequency, then does without radio. If
        // SendRequest refuses, the phase stays as it is and the call is tried again on the next
        // frame. Only the ground controller is waited for; after the multicom report the taxi
        // begins at once.
        if (tuneToService(*this, kArriveGround)) {
            info->atc->PreparePilotMessage();
            info->atc->AddRxtt();
            if (SendRequest()) {
                phase = kPhaseWaitReply;
                timer = 0.0f;
            }
        } else if (tuneToService(*this, kArriveMulticom)) {
            info->atc->PreparePilotMessage();
            info->atc->AddDrtr();
            if (SendRequest()) phase = kPhaseTaxiToParking;
        } else {
            // Clearing the service matters later: kPhaseDoneTaxiing waits for a last call whenever
            // info->atc is set.
            info->atc = nullptr;
            phase = kPhaseTaxiToParking;
        }
        break;
    case kPhaseWaitReply:
        timer += FrameSeconds();
        // No answer in time fails the whole arrival. The taxi instruction 'txtp' leaves this phase
        // through HearPhrase.
        if (timer > kReplyTimeout) {
            status = kStatusFailure;
            timer = 0.0f;
        }
        break;
    case kPhaseTaxiToParking:
        // The heights and speeds still held from the final must go before the taxi goal steers the
        // airplane. The runway is given back after the taxi goal has been made, as its route may
        // start from the active runway.
        ReleaseHolds();
        StartSubGoal(kPhaseDoneTaxiing, makePilotGoal<CPilotTaxiToParking>(info), kPhaseTaxiToParking);
        ReleaseRunway();
        break;
    case kPhaseDoneTaxiing:
        CommandSpeed(0.0);
        // With a controller the airplane stands and waits for the call that ends the contact. That
        // call and the timeout both lead to kPhaseDone, so silence here does no harm to the
        // arrival's success.
        if (info->atc) {
            phase = kPhaseWaitHandoff;
            timer = 0.0f;
            ReleaseRunway();
        } else {
            phase = kPhaseDone;
        }
        break;
    case kPhaseWaitHandoff:
        timer += FrameSeconds();
        if (timer > kReplyTimeout) {
            timer = 0.0f;
            phase = kPhaseDone;
        }
        break;
    case kPhaseDone:
        ReleaseRunway();
        SetBrakes(0.0f);
        status = kStatusSuccess;
        break;
    default: break;
    }
}

int CPilotArrive::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'hndd': stream.ReadInt(handedToGround); break;
    case 'vfr_': stream.ReadInt(vfr); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Each tag written here has its case in ReadTag, and the base class adds its own tags. A new field
// needs both sides, or its value is lost when a situation is read back.
void CPilotArrive::WriteTags(CStream& stream)
{
    stream.WriteTag('hndd', "---- handedToGround ----");
    stream.WriteInt(handedToGround);
    stream.WriteTag('vfr_', "---- vfr ----");
    stream.WriteInt(vfr);
    CPilotGoal::WriteTags(stream);
}

// ---- the IFR approach

void CPilotIFRApproach::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    desiredHeading = 0.0f;
    desiredAltitude = 0.0f;
    vectorTimer = 0.0f;
    useEndSite(info);
    BuildFinal();
}

// Makes the final the one and only segment and the current one. When no final can be built, the
// list keeps what it held. Start and Bind both call this, as finalSegment is not among the saved
// tags.
void CPilotIFRApproach::BuildFinal()
{
    if (!info || !info->site || !buildFinalSegment(*info->site, finalSegment)) return;
    info->segments.DeleteAll();
    info->segments.Append(finalSegment);
    info->segments.SetCurrentIndex(0);
}

const char* CPilotIFRApproach::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseFollowVectors: return "follow vectors";
    case kPhaseRequestVector: return "request vector";
    case kPhaseWaitReply: return "wait for reply";
    case kPhaseFinal: return "use localizer/glideslope";
    default: return nullptr;
    }
}

void CPilotIFRApproach::Bind(CFlightInfo* flightInfo)
{
    info = flightInfo;
    if (info && info->endSite) info->site = info->endSite;
    CPilotGoal::Bind(flightInfo);
    BuildFinal();
    // The control's approach is not saved with the airplane: a final read
    // back is flown again.
    if (phase == kPhaseFinal && dynamic_cast<CPilotVesperWrapper*>(subGoal.get()) && info && info->site) {
        subGoal.reset();
        subGoal = makeFinalApproach(*this, finalSegment.GetEndPoint(0));
    }
}

void CPilotIFRApproach::HearPhrase(const SPhraseItem& phrase)
{
    const uint32_t tag = phrase.tag.getCode();
    // The hand-off to the tower ends the approach in any phase: approach
    // control hands the airplane over from its vectors without clearing an
    // ILS approach first, and the landing follows with the tower.
    if (tag == 'ctwr' || tag == 'trmd') {
        // The phase is set although a final may be running under this goal: Clear drops what is
        // left, and the next Update reports success.
        phase = kPhaseDone;
        Clear();
        return;
    }
    // Once cleared for the final, later headings or altitudes must not pull the airplane off it.
    if (phase == kPhaseFinal) return;
    switch (tag) {
    case 'altv':
    case 'clmb':
    case 'desc':
    case 'main':
        // The altitude comes from the radio service, not from the phrase, so info->atc must be set
        // here. An altitude alone does not restart vectorTimer: only a new heading counts as a
        // vector.
        desiredAltitude = info->atc->desiredAltitude;
        CommandAltitude(desiredAltitude);
        phase = kPhaseFollowVectors;
        break;
    case 'vcwy':
        // Controllers give magnetic headings and the control takes true ones in radians. Magnetic
        // 80 with a variation of 10 becomes 90 degrees true, and then about 1.571.
        desiredHeading = static_cast<float>(Airplane()->GetMagneticVariation() + info->atc->desiredMagneticHeading);
        CommandHeading(desiredHeading * kArriveDegree);
        phase = kPhaseFollowVectors;
        vectorTimer = 0.0f;
        break;
    case 'iils':
        // Cleared for the approach: the message is taken as heard, and the
        // control flies the final.
        info->radio->GetQueue().Pop();
        subGoal.reset();
        StartSubGoal(kPhaseDone, makeFinalApproach(*this, finalSegment.GetEndPoint(0)), kPhaseFinal);
        break;
    default: break;
    }
}

void CPilotIFRApproach::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (!airplane) {
        platform::checkFailed("Airplane() != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    if (status != kStatusRunning) return;
    // Runs ahead of the sub-goal test, so the 500 ft guard also works while the control flies the
    // final.
    KeepAboveGround(*airplane, 500.0);
    ReadReplies();
    if (subGoal || status != kStatusRunning) return;
    switch (phase) {
    case 0:
        // Holds the present height until a controller assigns another one.
        CommandAltitude(airplane->GetPosition().altitude);
        if (tuneToService(*this, kArriveApproach)) {
            info->atc->PreparePilotMessage();
            info->atc->AddTapp();
            if (!SendRequest()) break;
            info->atc->vfr = 0;
            timer = 0.0f;
            phase = kPhaseWaitReply;
        }
        // Without an approach facility the wait runs all the same, so the
        // goal fails after it.
        [[fallthrough]];
    case kPhaseWaitReply:
        timer += FrameSeconds();
        if (timer > kReplyTimeout) {
            status = kStatusFailure;
            timer = 0.0f;
        }
        break;
    case kPhaseFollowVectors:
        vectorTimer += FrameSeconds();
        // Too long without a new heading, the pilot asks for one. The timer is cleared here so
        // that the wait starts from zero when vectors begin again.
        if (vectorTimer > kVectorTimeout) {
            phase = kPhaseRequestVector;
            vectorTimer = 0.0f;
        }
        // Less than 3000 ft above the runway the airplane changes its configuration for the
        // landing: with the runway at 600 ft, that is below 3600 ft.
        if (airplane->GetPosition().altitude - runwayElevation(info->site) < 3000.0) SetConfiguration(5);
        break;
    case kPhaseRequestVector:
        if (!info->atc) {
            platform::checkFailed("info->atc != NULL", ZAV_SOURCE_FILE, __LINE__);
            status = kStatusFailure;
            break;
        }
        info->atc->PreparePilotMessage();
        info->atc->AddRapp();
        // The phase moves on only when the request was really sent; otherwise the next frame tries
        // again.
        if (SendRequest()) {
            phase = kPhaseWaitReply;
            timer = 0.0f;
        }
        break;
    case kPhaseDone: status = kStatusSuccess; break;
    default: break;
    }
}

int CPilotIFRApproach::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'dhed': stream.ReadFloat(desiredHeading); break;
    case 'dalt': stream.ReadFloat(desiredAltitude); break;
    case 'vctr': stream.ReadFloat(vectorTimer); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CPilotIFRApproach::WriteTags(CStream& stream)
{
    stream.WriteTag('dhed', "---- desiredHeading ----");
    stream.WriteFloat(desiredHeading);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteFloat(desiredAltitude);
    stream.WriteTag('vctr', "---- vectorTimer ----");
    stream.WriteFloat(vectorTimer);
    CPilotGoal::WriteTags(stream);
}

// ---- the VFR approach

void CPilotVFRApproach::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    desiredHeading = 0.0f;
    desiredAltitude = 0.0f;
    useEndSite(info);
}

const char* CPilotVFRApproach::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseFollowVector: return "follow vector";
    case kPhaseRequestVector: return "request vector";
    case kPhaseWaitReply: return "wait for reply";
    default: return nullptr;
    }
}

void CPilotVFRApproach::Bind(CFlightInfo* flightInfo)
{
    info = flightInfo;
    if (info && info->endSite) info->site = info->endSite;
    CPilotGoal::Bind(flightInfo);
}

// The nearer the airport, the lower the limit. At 20 miles from a field at 400 ft the result is
// 12400 ft. A distance right on a limit falls into the outer band, so exactly 15 miles gives 12000
// ft above the field, not 5000.
double CPilotVFRApproach::AltitudeCeiling(double milesToAirport, double airportElevation)
{
    double above = 20000.0;
    if (milesToAirport < 15.0) above = 5000.0;
    else if (milesToAirport < 30.0) above = 12000.0;
    else if (milesToAirport < 60.0) above = 15000.0;
    return airportElevation + above;
}

void CPilotVFRApproach::HearPhrase(const SPhraseItem& phrase)
{
    switch (phrase.tag.getCode()) {
    // The answer to the first call leads to a second one, in which the pilot asks for a vector.
    case 'appr': phase = kPhaseRequestVector; break;
    case 'clmb':
    case 'desc':
    case 'main':
        desiredAltitude = info->atc->desiredAltitude;
        CommandAltitude(desiredAltitude);
        phase = kPhaseFollowVector;
        break;
    case 'vcwy':
        desiredHeading = static_cast<float>(Airplane()->GetMagneticVariation() + info->atc->desiredMagneticHeading);
        CommandHeading(desiredHeading * kArriveDegree);
        phase = kPhaseFollowVector;
        break;
    case 'ctwr':
    // Handed to the tower or sent off the frequency, the approach has done its part, and
    // CPilotArrive goes on with the landing.
    case 'trmd': status = kStatusSuccess; break;
    default: break;
    }
}

void CPilotVFRApproach::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (!airplane) {
        platform::checkFailed("Airplane() != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    if (status != kStatusRunning) return;
    ReadReplies();
    if (subGoal || status != kStatusRunning) return;
    switch (phase) {
    case 0:
        CommandAltitude(airplane->GetPosition().altitude);
        CommandSpeed(std::min(kTopSpeed, airplane->GetCruiseSpeed()));
        // Without an approach facility nobody will send vectors. With the service cleared,
        // kPhaseFollowVector ends the goal with success on the next frame.
        if (!tuneToService(*this, kArriveApproach)) {
            info->atc = nullptr;
            phase = kPhaseFollowVector;
            break;
        }
        info->atc->vfr = 1;
        info->atc->PreparePilotMessage();
        info->atc->AddTapp();
        if (!SendRequest()) break;
        phase = kPhaseWaitReply;
        timer = 0.0f;
        [[fallthrough]];
    case kPhaseWaitReply:
        timer += FrameSeconds();
        if (timer > kReplyTimeout) {
            status = kStatusFailure;
            timer = 0.0f;
        }
        break;
    case kPhaseFollowVector: {
        if (!info->atc) {
            status = kStatusSuccess;
            break;
        }
        if (!info->end) break;
        // Caps an assigned altitude as the airport comes closer. With 13000 ft assigned, 29 miles
        // out and a field at 500 ft, the limit is 12500 ft. It is stored in desiredAltitude too,
        // so the command is repeated only when the limit drops further.
        const double ceiling = AltitudeCeiling(
            milesBetween(airplane->GetPosition(), info->end->GetPosition()), info->end->GetElevation());
        if (desiredAltitude > ceiling) {
            desiredAltitude = static_cast<float>(ceiling);
            CommandAltitude(ceiling);
        }
        break;
    }
    case kPhaseRequestVector:
        if (!info->atc) {
            platform::checkFailed("info->atc != NULL", ZAV_SOURCE_FILE, __LINE__);
            status = kStatusFailure;
            break;
        }
        info->atc->PreparePilotMessage();
        info->atc->AddRvta();
        if (SendRequest()) {
            phase = kPhaseWaitReply;
            timer = 0.0f;
        }
        break;
    default: break;
    }
}

int CPilotVFRApproach::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'dhed': stream.ReadFloat(desiredHeading); break;
    case 'dalt': stream.ReadFloat(desiredAltitude); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CPilotVFRApproach::WriteTags(CStream& stream)
{
    stream.WriteTag('dhed', "---- desiredHeading ----");
    stream.WriteFloat(desiredHeading);
    stream.WriteTag('dalt', "---- desiredAltitude ----");
    stream.WriteFloat(desiredAltitude);
    CPilotGoal::WriteTags(stream);
}

// ---- the IFR landing

void CPilotIFRLand::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    gotHandoff = 0;
    // What the approach left in the list is removed; phase 0 builds the final anew.
    if (info) info->segments.DeleteAll();
}

const char* CPilotIFRLand::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseWaitHandoff: return "wait for handoff";
    case kPhaseFinal: return "final";
    case kPhaseLanded: return "landed";
    case kPhaseWaitReply: return "wait for reply";
    default: return nullptr;
    }
}

// Empties the list before the final is built, unlike CPilotIFRApproach::BuildFinal, so a failure
// leaves no segments. Code after it must look at the entry count, as Bind and kPhaseFinal do. info
// must not be null.
void CPilotIFRLand::UseFinalSegment()
{
    CSegment final;
    info->segments.DeleteAll();
    if (!info->site || !buildFinalSegment(*info->site, final)) return;
    info->segments.Append(final);
    info->segments.SetCurrentIndex(0);
}

void CPilotIFRLand::Bind(CFlightInfo* flightInfo)
{
    CPilotGoal::Bind(flightInfo);
    // In phase 0 the first Update builds the segment itself, so there is nothing to restore.
    if (!info || phase == 0) return;
    UseFinalSegment();
    if (phase == kPhaseFinal && dynamic_cast<CPilotVesperWrapper*>(subGoal.get()) && info->segments.GetEntryCount()) {
        subGoal.reset();
        subGoal = makeFinalApproach(*this, info->segments.GetAt(0)->GetEndPoint(0));
    }
}

void CPilotIFRLand::HearPhrase(const SPhraseItem& phrase)
{
    switch (phrase.tag.getCode()) {
    case 'capp':
    case 'miss':
    case 'trmd':
        gotHandoff = 0;
        phase = kPhaseFail;
        break;
    case 'cgnd':
        CommandSpeed(0.0);
        gotHandoff = 1;
        // Only a sub-goal that runs has a pair to go back to.
        if (subGoal) EndSubGoal();
        // Set after EndSubGoal, so that this phase stands and not the one the sub-goal's end goes
        // back to. With gotHandoff set, kPhaseLanded then leads straight to kPhaseDone.
        phase = kPhaseLanded;
        break;
    case 'clnd': phase = kPhaseFinal; break;
    default: break;
    }
}

void CPilotIFRLand::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (!airplane) {
        platform::checkFailed("info->airplane != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    if (status != kStatusRunning) return;
    // Held 100 ft up all the way, the airplane would never touch down: the
    // guard leaves the short final and the airplane landed alone.
    const bool landed = phase == kPhaseLanded || phase == kPhaseWaitHandoff || phase == kPhaseDone;
    if (!landed && !onShortFinal(*airplane, info->segments)) KeepAboveGround(*airplane, 100.0);
    ReadReplies();
    if (subGoal || status != kStatusRunning) return;
    switch (phase) {
    case 0:
        CommandSpeed(airplane->GetApproachSpeed());
        UseFinalSegment();
        // An instrument landing needs a tower; the visual landing can do without one.
        if (!tuneToService(*this, kArriveTower)) {
            status = kStatusFailure;
            break;
        }
        info->atc->PreparePilotMessage();
        info->atc->AddTapp();
        if (SendRequest()) {
            phase = kPhaseWaitReply;
            timer = 0.0f;
        }
        break;
    case kPhaseWaitReply:
        timer += FrameSeconds();
        // Unlike in the approaches, silence is no failure here: the airplane is already lined up
        // for the runway and flies the final anyway.
        if (timer > kReplyTimeout) {
            phase = kPhaseFinal;
            timer = 0.0f;
        }
        break;
    case kPhaseFinal: {
        const CSegment* final = info->segments.GetEntryCount() ? info->segments.GetAt(0) : nullptr;
        // Without a built final, the airplane's own position serves for the ground height from
        // which the approach altitude is worked out.
        const SPosition from = final ? final->GetEndPoint(0) : airplane->GetPosition();
        StartSubGoal(kPhaseLanded, makeFinalApproach(*this, from), kPhaseFinal);
        break;
    }
    case kPhaseLanded:
        // A missing controller or a hand-off that came during the final leaves nothing to wait
        // for.
        if (!info->atc || gotHandoff) {
            phase = kPhaseDone;
        } else {
            phase = kPhaseWaitHandoff;
            timer = 0.0f;
        }
        SetGear(true);
        break;
    case kPhaseWaitHandoff:
        timer += FrameSeconds();
        // No hand-off in time still counts as a landing; CPilotArrive calls the ground controller
        // itself.
        if (timer > kHandoffTimeout) {
            phase = kPhaseDone;
            timer = 0.0f;
        }
        break;
    case kPhaseDone: status = kStatusSuccess; break;
    default: break;
    }
}

int CPilotIFRLand::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'hand') return CPilotGoal::ReadTag(tag, stream);
    stream.ReadInt(gotHandoff);
    return kTagHandled;
}

void CPilotIFRLand::WriteTags(CStream& stream)
{
    stream.WriteTag('hand', "---- gotHandoff ----");
    stream.WriteInt(gotHandoff);
    CPilotGoal::WriteTags(stream);
}

// ---- the VFR landing

CPilotVFRLand::CPilotVFRLand() = default;
CPilotVFRLand::~CPilotVFRLand() = default;

void CPilotVFRLand::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    // Feet above the runway end. The values set here make a left-hand pattern, flown unless the
    // tower names the other side before the pattern is built.
    patternAltitudeAGL = 1000.0f;
    leftPattern = 1;
    spiralDirection = 1;
    clearedForApproach = 0;
    gotHandoff = 0;
    if (info) info->segments.DeleteAll();
}

const char* CPilotVFRLand::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case 0: return "";
    case kPhaseToPattern: return "fly to pattern";
    case kPhaseEnterPattern: return "enter pattern";
    case kPhaseDownwind: return "downwind";
    case kPhaseBase: return "base";
    case kPhaseFinal: return "final";
    case kPhaseWaitReply: return "wait for reply";
    case kPhaseSpiral: return "spiral down";
    case kPhaseWaitHandoff: return "wait for handoff";
    case kPhaseInitPattern: return "init fly to pattern";
    default: return nullptr;
    }
}

void CPilotVFRLand::Describe(std::vector<std::string>& list, int32_t depth) const
{
    // Only the wait for a hand-off shows its running time, as in "wait for handoff 4.5"; other
    // phases use the base class's line. The sub-goal's lines must be added by hand here, since the
    // base class is passed by.
    if (phase != kPhaseWaitHandoff) {
        CPilotGoal::Describe(list, depth);
        return;
    }
    char line[256];
    std::snprintf(line, sizeof line, "(%d: %s,%s %g) ", static_cast<int>(depth), GetClassName(),
        GetPhaseLabel(phase), static_cast<double>(timer));
    list.emplace_back(line);
    if (subGoal) subGoal->Describe(list, depth + 1);
}

// Height above sea level: 1000 ft above a runway end at 433 ft gives 1433 ft. A missing runway
// end, site or info falls back to runwayElevation, which accepts a null site.
double CPilotVFRLand::PatternAltitude() const
{
    const CRunwayEndData* end = info && info->site ? info->site->GetActiveRunwayEnd() : nullptr;
    return patternAltitudeAGL + (end ? end->position.altitude : runwayElevation(info ? info->site : nullptr));
}

// Builds downwind, final and landing from the active runway and puts them into info->segments in
// that order, so index 0 is the downwind and index 1 the final. Downwind, Base and Bind rely on
// these numbers. On failure the three members are empty, but info->segments keeps its old entries.
bool CPilotVFRLand::BuildPattern()
{
    runwaySegment.reset();
    finalSegment.reset();
    downwindSegment.reset();
    const CATCSite* site = info ? info->site : nullptr;
    const CRunway* runway = site ? site->GetActiveRunway() : nullptr;
    const CRunwayEndData* active = site ? site->GetActiveRunwayEnd() : nullptr;
    if (!runway || !active) return false;
    auto landing = std::make_unique<CSegment>();
    auto final = std::make_unique<CSegment>();
    if (!buildActiveRunwaySegment(*site, *landing) || !buildFinalSegment(*site, *final)) return false;
    // Negative is to the left. Landing on heading 360 with left traffic, aside points to 270, so
    // the downwind lies west of the runway.
    const double turn = leftPattern ? -kArrivePi / 2.0 : kArrivePi / 2.0;
    const double aside = landing->GetHeading() + turn;
    SPosition runwayEnd;
    // The downwind starts abeam the far end of the runway and ends abeam the start of the final,
    // which makes it run against the landing direction.
    runwayEnd.SetFromRangeBearing(active->position, runway->length, landing->GetHeading());
    SPosition downwindStart;
    downwindStart.SetFromRangeBearing(runwayEnd, kDownwindOffset, aside);
    SPosition downwindEnd;
    downwindEnd.SetFromRangeBearing(final->GetEndPoint(0), kDownwindOffset, aside);
    auto downwind = std::make_unique<CSegment>(downwindStart, downwindEnd);
    downwind->SetRelativeCourse(turn);
    downwind->SetKind(DownwindSegment);
    // Also the turn from base to final; Base takes its heading from it.
    final->SetRelativeCourse(turn);
    final->SetKind(GlideSlopeSegment);
    landing->SetKind(LandingSegment);

    CSegmentManager& segments = info->segments;
    segments.DeleteAll();
    segments.Append(*downwind);
    segments.Append(*final);
    segments.Append(*landing);
    segments.SetCurrentIndex(0);
    runwaySegment = std::move(landing);
    finalSegment = std::move(final);
    downwindSegment = std::move(downwind);
    return true;
}

void CPilotVFRLand::Bind(CFlightInfo* flightInfo)
{
    CPilotGoal::Bind(flightInfo);
    // Before the pattern is first built (the call to the tower) there is
    // nothing to rebuild.
    if (!info || phase == 0 || phase == kPhaseWaitReply || phase == kPhaseInitPattern) return;
    // Segments are not saved, so they are built again from the runway and the saved pattern side.
    // Building makes the downwind current, and the base and final phases must then move on to
    // index 1.
    if (!BuildPattern()) return;
    if (phase == kPhaseBase || phase == kPhaseFinal) info->segments.SetCurrentIndex(1);
    if (phase == kPhaseFinal && dynamic_cast<CPilotVesperWrapper*>(subGoal.get())) {
        subGoal.reset();
        subGoal = makeFinalApproach(*this, finalSegment->GetEndPoint(0));
    }
}

void CPilotVFRLand::HearPhrase(const SPhraseItem& phrase)
{
    switch (phrase.tag.getCode()) {
    case 'gord':
        // Only a sub-goal that runs has a pair to go back to.
        if (subGoal) EndSubGoal();
        // Going around builds the pattern again from the start. The phase is set after EndSubGoal
        // so that it stands.
        phase = kPhaseInitPattern;
        break;
    case 'appr':
        clearedForApproach = 1;
        phase = kPhaseInitPattern;
        break;
    case 'ccld':
    case 'trmd':
        gotHandoff = 0;
        CommandSpeed(0.0);
        Clear();
        phase = kPhaseDone;
        break;
    case 'cgnd':
        Clear();
        CommandSpeed(0.0);
        // The phase is left alone: kPhaseLanded and kPhaseWaitHandoff both look at this flag and
        // finish without waiting.
        gotHandoff = 1;
        break;
    case 'extd':
        phase = kPhaseDownwind;
        SetConfiguration(5);
        break;
    // The tower names the side as "left traffic" or "right traffic", the
    // pattern instructions as "left" or "right pattern".
    case 'lfpt':
    // Only the field changes. The side takes effect when BuildPattern next runs, so a side named
    // after that does not move the pattern already being flown.
    case 'tpfl': leftPattern = 1; break;
    case 'rtpt':
    case 'tptr': leftPattern = 0; break;
    case 'tbas': phase = kPhaseBase; break;
    default: break;
    }
}

// Returns what KeepAboveGround reports, which Spiral uses to give up its descent. Airplane() must
// not be null; Update has tested it before the call.
bool CPilotVFRLand::GuardTerrain()
{
    CAirplane& airplane = *Airplane();
    if (onShortFinal(airplane, info->segments)) return false;
    return KeepAboveGround(airplane, 200.0);
}

void CPilotVFRLand::ShareSegments()
{
    CAirplaneControl* control = Control();
    if (!control) return;
    // A control read back from a situation that did not keep its segments
    // has none: without them the downwind would steer nothing.
    if (!control->GetSegmentManager()) control->SetSegments(new CSegmentManager);
    CSegmentManager* own = control->GetSegmentManager();
    if (!own) return;
    const CSegmentManager& pattern = info->segments;
    // Downwind calls this frame after frame, so the lists are compared first and copied only when
    // they differ. An unchanged list in the control is not torn down while it is being followed.
    bool same = own->GetEntryCount() == pattern.GetEntryCount();
    for (int32_t i = 0; same && i < pattern.GetEntryCount(); ++i) same = *own->GetAt(i) == *pattern.GetAt(i);
    if (!same) {
        own->DeleteAll();
        for (int32_t i = 0; i < pattern.GetEntryCount(); ++i) own->Append(*pattern.GetAt(i));
    }
    if (own->GetCurrentPosition() != pattern.GetCurrentPosition())
        own->SetCurrentIndex(pattern.GetCurrentPosition() - 1);
}

void CPilotVFRLand::ToDownwind()
{
    phase = kPhaseDownwind;
    SetConfiguration(5);
    if (!info->atc) return;
    info->atc->PreparePilotMessage();
    // The report is sent once and not waited for; the downwind goes on even if SendRequest
    // refuses.
    info->atc->AddTrbs();
    SendRequest();
}

// Brings the airplane to the start of the downwind by dead reckoning legs. After a leg the phase
// is the one in resume, so a leg that resumes kPhaseToPattern comes back here to be judged again
// from the new position. High enough, the airplane goes on to kPhaseEnterPattern instead.
void CPilotVFRLand::ToPattern(double speed0, double patternAlt)
{
    CAirplane& airplane = *Airplane();
    const SPosition& here = airplane.GetPosition();
    CSegmentManager& segments = info->segments;
    CommandSpeed(speed0);
    if (!currentSegment(segments)) return;
    const double distance = segments.GetFlatDistanceFromStart(here);
    const double bearing = WrapDegrees360(segments.GetBearingToEnd(here, 0) / kArriveDegree);
    int32_t resume = kPhaseToPattern;
    double range = 0.0;
    double course = bearing;
    if (here.altitude > patternAlt + 1000.0) {
        resume = kPhaseEnterPattern;
        // More than 1000 ft above the pattern, the leg ends 2 miles short, which leaves room for
        // the spiral.
        range = distance - 2.0 * kArriveMile;
    } else if (distance < 3.0 * kArriveMile) {
        // Too close to join, the airplane first flies one mile on the landing heading, then this
        // method looks again.
        range = kArriveMile;
        const CRunwayEndData* end = info->site->GetActiveRunwayEnd();
        course = end ? end->trueHeading : bearing;
    } else {
        // From 10 miles away the leg is 7 miles long and ends 3 miles from the downwind's start.
        range = distance - 3.0 * kArriveMile;
    }
    // The dead reckoning leg flies a magnetic course; the pattern's bearings
    // are true.
    course = WrapDegrees360(course - airplane.GetMagneticVariation());
    auto reckon = std::make_unique<CPilotDeadReckon>();
    // The 1050 ft are chosen against the 1000 ft tested above. With the pattern at 1500 ft the leg
    // is flown at 2550, above the 2500 limit, so the next pass resumes at kPhaseEnterPattern.
    // There 2550 is below 3000, and the downwind follows without a spiral. At 1000 ft or less the
    // legs would repeat.
    reckon->Setup(info, 2, range, course, patternAlt + 1050.0, speed0);
    StartSubGoal(resume, std::move(reckon), resume);
}

void CPilotVFRLand::Spiral(double patternAlt, bool lifted)
{
    CAirplane& airplane = *Airplane();
    const SPosition& here = airplane.GetPosition();
    const CSegmentManager& segments = info->segments;
    const double speed = airplane.GetSpeed();
    // Distance over speed is the time left to the downwind's start, and each second allows 20 ft
    // above the pattern: 6076 ft at 200 ft/s is about 30 seconds, or 608 ft. At 1 ft/s or less the
    // division is left out.
    const double distance = currentSegment(segments) ? segments.GetFlatDistanceFromStart(here) : 0.0;
    // Down to the pattern by the time the downwind's start is reached.
    const double target = patternAlt + (speed > 1.0 ? 20.0 * distance / speed : 0.0);
    const double heading = airplane.GetAngles().y;
    // Taken from the present heading each time, so the goal stays 90 degrees ahead and the
    // airplane keeps turning: to the right for 1, to the left for -1.
    const double turned = heading + spiralDirection * 90.0 * kArriveDegree;
    // The terrain guard has just raised the airplane, so going on down would work against it.
    if (lifted) {
        ToDownwind();
        return;
    }
    if (here.altitude <= target) {
        const double off = currentSegment(segments) ? WrapRadiansPi(segments.GetCurrentHeading() - heading) : 0.0;
        // Low enough, the spiral is left only when the nose is within 30 degrees of the downwind's
        // course. Until then the turn goes on, and within 100 ft above the pattern it is flown
        // level at 50 ft over it.
        if (std::fabs(off) <= 30.0 * kArriveDegree) {
            ToDownwind();
            return;
        }
        if (here.altitude <= patternAlt + 100.0) CommandAltitude(patternAlt + 50.0);
        else CommandVerticalRate(kSpiralRate);
        CommandHeading(turned);
        CommandSpeed(airplane.GetApproachSpeed());
        return;
    }
    CommandHeading(turned);
    CommandSpeed(airplane.GetApproachSpeed());
    CommandVerticalRate(kSpiralRate);
}

void CPilotVFRLand::Downwind(double patternAlt)
{
    CAirplane& airplane = *Airplane();
    CSegmentManager& segments = info->segments;
    // Set on each pass, because 'extd' can bring the airplane back here after the list had moved
    // on to the final.
    segments.SetCurrentIndex(0);
    const CSegment* downwind = currentSegment(segments);
    if (!downwind || downwind->GetKind() != DownwindSegment) {
        platform::checkFailed("segment->GetType() == DownwindSegment", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    ShareSegments();
    CommandSegment(nullptr);
    const double approach = airplane.GetApproachSpeed();
    CommandSpeed(approach + 20.0 * kArriveKnot);
    const double diff = patternAlt - airplane.GetPosition().altitude;
    // With the pattern at 1500 ft, an airplane at 1800 descends at the spiral's rate; at 1600 it
    // is told the altitude itself.
    if (diff <= -200.0) CommandVerticalRate(kSpiralRate);
    else CommandAltitude(patternAlt);
    const CAirplaneControl* control = Control();
    // The base turn waits until height, speed and alignment have settled and the airplane is more
    // than 3 miles past the downwind's start. The speed limit is 5 knots above the commanded
    // speed, so small overshoots do not hold it up.
    const bool onDownwind = std::fabs(diff) < 100.0 && airplane.GetSpeed() < approach + 25.0 * kArriveKnot
        && segments.GetFlatDistanceFromStart(airplane.GetPosition()) > 3.0 * kArriveMile && control
        && control->IsAlignedClose();
    if (!onDownwind) return;
    if (!segments.Next()) {
        platform::checkFailed("segments.Next()", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    phase = kPhaseBase;
    if (!info->atc) return;
    info->atc->PreparePilotMessage();
    info->atc->AddTrdw();
    SendRequest();
}

void CPilotVFRLand::Base(double patternAlt)
{
    CAirplane& airplane = *Airplane();
    CSegmentManager& segments = info->segments;
    // Set here and not left to Downwind, as 'tbas' can start the base directly.
    segments.SetCurrentIndex(1);
    const CSegment* final = currentSegment(segments);
    const CAirplaneControl* control = Control();
    if (!final) {
        status = kStatusFailure;
        return;
    }
    // The relative course is the turn still to come. Landing on 360 with left traffic it is -90,
    // so the base is flown on 360 + 90, which is east, towards the final from the downwind in the
    // west.
    CommandHeading(final->GetHeading() - final->GetRelativeCourse());
    CommandSpeed(airplane.GetApproachSpeed() + 10.0 * kArriveKnot);
    CommandAltitude(patternAlt);
    const double lead =
        control ? control->TurnAnticipationDistance(final->GetRelativeCourse(), 30.0 * kArriveDegree) : 0.0;
    // The turn begins before the final's line is reached, by the distance the turn itself needs.
    // Without a control the lead is 0 and the line has to be crossed first.
    if (final->GetCrossTrackDistance(airplane.GetPosition()) >= lead) return;
    if (!segments.Next()) {
        platform::checkFailed("segments.Next()", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    if (!info->atc) {
        // No one to report to: straight on to the final.
        phase = kPhaseFinal;
        return;
    }
    // A service that is neither a tower nor subscribed at this site cannot take the report, so the
    // airplane joins the pattern again.
    if ((info->atc->GetServiceBits() & kArriveTower) == 0 && !info->site->HasSubscription(info->atc)) {
        phase = kPhaseToPattern;
        return;
    }
    info->atc->PreparePilotMessage();
    info->atc->AddTrfn();
    SendRequest();
    phase = kPhaseFinal;
}

void CPilotVFRLand::Update()
{
    CAirplane* airplane = Airplane();
    if (!airplane) {
        platform::checkFailed("info->airplane != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    const double speed0 = std::min(kTopSpeed, airplane->GetCruiseSpeed());
    CPilotGoal::Update();
    if (status != kStatusRunning) return;
    // Runs even while a sub-goal flies the airplane, and before the replies; the result is kept
    // for the spiral further down.
    const bool lifted = GuardTerrain();
    ReadReplies();
    if (subGoal || status != kStatusRunning || !info->site) return;
    const double patternAlt = PatternAltitude();
    const double altitude = airplane->GetPosition().altitude;
    switch (phase) {
    case 0: {
        CommandSpeed(speed0);
        CComm tower;
        // A tower is called first, unless approach clearance was already given. Without one, the
        // pilot counts as cleared and goes straight to building the pattern, on the multicom
        // frequency if there is one.
        if (info->site->FindComm(kArriveTower, tower) && clearedForApproach == 0 && TuneTo(tower, info->site)) {
            // A field without approach control: the tower is the first to
            // hear that this is a visual arrival, whatever flight rules the
            // radio's last service kept.
            info->atc->vfr = 1;
            info->atc->PreparePilotMessage();
            info->atc->AddTapp();
            if (SendRequest()) {
                phase = kPhaseWaitReply;
                timer = 0.0f;
            }
            break;
        }
        if (!tuneToService(*this, kArriveMulticom)) info->atc = nullptr;
        clearedForApproach = 1;
        phase = kPhaseInitPattern;
        break;
    }
    case kPhaseWaitReply:
        timer += FrameSeconds();
        if (timer > kReplyTimeout) {
            status = kStatusFailure;
            timer = 0.0f;
        }
        break;
    case kPhaseInitPattern:
        // BuildPattern keeps the old entries when it fails, so the list is emptied here first.
        info->segments.DeleteAll();
        if (!BuildPattern()) {
            status = kStatusFailure;
            break;
        }
        phase = kPhaseToPattern;
        break;
    case kPhaseToPattern: ToPattern(speed0, patternAlt); break;
    case kPhaseEnterPattern:
        // Up to 1500 ft above the pattern, the downwind's own descent takes care of the rest;
        // higher up, the airplane spirals down.
        if (altitude <= patternAlt + 1500.0) {
            ToDownwind();
            break;
        }
        phase = kPhaseSpiral;
        {
            const double off = currentSegment(info->segments)
                ? WrapRadiansPi(info->segments.GetCurrentHeading() - airplane->GetAngles().y)
                : 0.0;
            // Chosen once, on entry, so the turn does not change sides midway. With the downwind
            // on 180, a heading of 20 is 160 degrees off and gives a left spiral; a heading of 120
            // is 60 off and gives a right one.
            spiralDirection = std::fabs(off) >= 90.0 * kArriveDegree ? -1 : 1;
        }
        break;
    case kPhaseSpiral: Spiral(patternAlt, lifted); break;
    case kPhaseDownwind: Downwind(patternAlt); break;
    case kPhaseBase: Base(patternAlt); break;
    case kPhaseFinal:
        // Base has stepped past the final to the landing segment. It must be current again, since
        // makeFinalApproach hands the current position to the control and onShortFinal asks for a
        // glide-slope segment.
        info->segments.SetCurrentIndex(1);
        if (const CSegment* final = currentSegment(info->segments))
            StartSubGoal(kPhaseLanded, makeFinalApproach(*this, final->GetEndPoint(0)), kPhaseFinal);
        break;
    case kPhaseLanded:
        if (info->atc && gotHandoff == 0) {
            phase = kPhaseWaitHandoff;
            timer = 0.0f;
        } else {
            status = kStatusSuccess;
            SetGear(true);
        }
        break;
    case kPhaseWaitHandoff:
        timer += FrameSeconds();
        // The hand-off and the timeout end the same way, in success on the following frame.
        if (timer > kHandoffTimeout || gotHandoff) {
            phase = kPhaseDone;
            timer = 0.0f;
        }
        break;
    case kPhaseDone: status = kStatusSuccess; break;
    default: break;
    }
}

int CPilotVFRLand::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'pttr': stream.ReadFloat(patternAltitudeAGL); break;
    case 'lftP': stream.ReadInt(leftPattern); break;
    case 'sprl': stream.ReadInt(spiralDirection); break;
    case 'clrd': stream.ReadInt(clearedForApproach); break;
    case 'hndo': stream.ReadInt(gotHandoff); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// The pattern's segments are not written. Bind builds them again, and for that leftPattern must be
// read back first.
void CPilotVFRLand::WriteTags(CStream& stream)
{
    stream.WriteTag('pttr', "---- patternAltitudeAGL ----");
    stream.WriteFloat(patternAltitudeAGL);
    stream.WriteTag('lftP', "---- leftPattern ----");
    stream.WriteInt(leftPattern);
    stream.WriteTag('sprl', "---- spiralDirection ----");
    stream.WriteInt(spiralDirection);
    stream.WriteTag('clrd', "---- clearedForApproach ----");
    stream.WriteInt(clearedForApproach);
    stream.WriteTag('hndo', "---- gotHandoff ----");
    stream.WriteInt(gotHandoff);
    CPilotGoal::WriteTags(stream);
}
