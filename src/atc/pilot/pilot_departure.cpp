/*
 * Takes a parked airplane to its climb away from the start airport: engine start, taxi to the
 * active runway, lining up and takeoff, each a pilot goal stepped by its Update once per frame.
 * CPilotDepart is the goal that ties the ground part together; it runs the taxi and the takeoff as
 * sub-goals and owns the runway segment that the takeoff only points at. Its phase moves on either
 * through its own Update or through controller phrases in HearPhrase. Where no ground or tower
 * service can be tuned, it claims the active runway from the site itself, and it releases it when
 * the departure is done.
 */
#include "atc/pilot/pilot_departure.h"

#include <algorithm>
#include <cmath>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/pilot/enroute_goals.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/air_vehicle.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"

namespace {

constexpr double kDepartPi = 3.1415926535898;
constexpr double kDepartDegree = kDepartPi / 180.0;
// Feet per second in one knot; the speeds compared here are in ft/s.
constexpr double kDepartKnot = 1.689;
// Service bits of the site's facilities.
constexpr int32_t kDepartTower = 1;
// Each service is a single bit, so failedServices can hold several of them in one integer.
constexpr int32_t kDepartGround = 4;
// A runway narrower than this still counts this wide for lining up (ft).
constexpr double kNarrowestRunway = 20.0;
constexpr double kAlignedAngle = 15.0 * kDepartDegree;

// Without a site or an active runway the width passed on is 0, which isAlignedWithRunway raises to
// its 20 ft minimum.
bool airplaneAligned(const CAirplane& airplane, const CSegment& segment, const CATCSite* site)
{
    const CRunway* runway = site ? site->GetActiveRunway() : nullptr;
    const double width = runway ? runway->width : 0.0;
    return isAlignedWithRunway(segment.GetHeading(), airplane.GetAngles().y,
        segment.GetCrossTrackDistance(airplane.GetPosition()), width);
}

} // namespace

// The segment runs from the active end to the opposite one, so its heading is the takeoff
// direction and its end point 0 is the threshold in use. The active end is recognised by comparing
// positions with the base end. On false the caller's segment is left untouched.
bool buildActiveRunwaySegment(const CATCSite& site, CSegment& segment)
{
    const CRunway* runway = site.GetActiveRunway();
    const CRunwayEndData* active = site.GetActiveRunwayEnd();
    if (!runway || !active) return false;
    const CRunwayEndData& first = runway->GetBaseEnd();
    const CRunwayEndData& other = active->position == first.position ? runway->GetReciprocalEnd() : first;
    segment.Set(active->position, other.position);
    return true;
}

// Headings are in radians, distances in feet, and both limits are exclusive. The difference is
// wrapped to within half a turn, so 359 and 1 degrees count as 2 apart. For a 150 ft runway the
// airplane must be less than 75 ft off the centreline and less than 15 degrees off its heading; a
// 12 ft strip is treated as 20 ft, which allows 10 ft.
bool isAlignedWithRunway(double segmentHeading, double airplaneHeading, double crossTrack, double runwayWidth)
{
    const double halfWidth = std::max(runwayWidth, kNarrowestRunway) * 0.5;
    return std::fabs(WrapRadiansPi(segmentHeading - airplaneHeading)) < kAlignedAngle
        && std::fabs(crossTrack) < halfWidth;
}

// ---- engine start

void CPilotStartEngines::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    timeoutTimer = 0.0f;
}

const char* CPilotStartEngines::GetPhaseLabel(int32_t value) const
{
    return value == kPhaseWaiting ? "Waiting for engine(s) to start" : nullptr;
}

void CPilotStartEngines::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (subGoal || status != kStatusRunning || !airplane) return;
    // The engine manager is the airplane's starter: without one nothing
    // can start.
    CEngineManager* engines = engineManagerOf(*airplane);
    switch (phase) {
    case 0:
        timeoutTimer = 0.0f;
        if (!engines) {
            status = kStatusFailure;
            return;
        }
        // Engines that already run are left alone; the waiting phase then reports success on the
        // next update.
        if (!engines->AreEnginesAllRunning()) airplane->StartEngines();
        phase = kPhaseWaiting;
        break;
    case kPhaseWaiting:
        timeoutTimer += FrameSeconds();
        if (timeoutTimer > kTimeout) status = kStatusFailure;
        // Engines that came to life in the last frame win over the timeout.
        if (engines && engines->AreEnginesAllRunning()) status = kStatusSuccess;
        break;
    default: break;
    }
}

// Takes only its own tag and leaves the rest to the base class. The tag must stay the same as the
// one in WriteTags, or a reloaded goal loses the time it has already waited.
int CPilotStartEngines::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'timr') return CPilotGoal::ReadTag(tag, stream);
    stream.ReadFloat(timeoutTimer);
    return kTagHandled;
}

void CPilotStartEngines::WriteTags(CStream& stream)
{
    CPilotGoal::WriteTags(stream);
    stream.WriteTag('timr', "---- timeout timer ----");
    stream.WriteFloat(timeoutTimer);
}

// ---- takeoff

void CPilotTakeoff::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    // Update has no case for phase 0, so the takeoff has to begin in a named phase.
    phase = kPhaseAlign;
}

const char* CPilotTakeoff::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseAlign: return "align";
    case kPhaseAccelerate: return "accelerate";
    case kPhaseLiftOff: return "lift off";
    default: return nullptr;
    }
}

// Works through align, accelerate, rotate and lift off, at most one phase per frame. It does
// nothing until the owner has set runwaySegment, and that segment must outlive this goal.
void CPilotTakeoff::Update()
{
    CPilotGoal::Update();
    CAirplane* airplane = Airplane();
    if (subGoal || status != kStatusRunning || !airplane || !runwaySegment) return;
    // Past stall speed + 10 kt a kinematic airplane's speed hold lets it
    // sink as it would in flight: until it lifts off, the runway holds it.
    StayOnGround(*airplane, LeavesTheGround());
    const CSegment& runway = *runwaySegment;
    // Indicated speed: the simple level flies true as indicated.
    const double speed = airplane->GetSpeed();
    const double stall = airplane->GetStallSpeed();
    switch (phase) {
    case kPhaseAlign:
        if (airplaneAligned(*airplane, runway, info->site)) {
            phase = kPhaseAccelerate;
            SetConfiguration(1);
        } else {
            CommandSpeed(CPilotDepart::kTaxiSpeed);
            CommandGroundSegment(&runway);
        }
        break;
    case kPhaseAccelerate:
        CommandSpeed(airplane->GetCruiseSpeed());
        CommandGroundSegment(&runway);
        // The margin is 10 knots, or 16.89 ft/s: with a stall speed of 80 ft/s the run goes on
        // until 96.89 ft/s is passed. From there the heading is held instead of the ground
        // segment.
        if (speed > stall + 10.0 * kDepartKnot) phase = kPhaseRotate;
        break;
    case kPhaseRotate:
        CommandSpeed(airplane->GetCruiseSpeed());
        CommandHeading(runway.GetHeading());
        // Twice the earlier margin, 33.78 ft/s above stall, before the gear goes up and the climb
        // is commanded.
        if (speed > stall + 20.0 * kDepartKnot) {
            SetGear(false);
            phase = kPhaseLiftOff;
        }
        break;
    case kPhaseLiftOff: {
        CommandSpeed(airplane->GetCruiseSpeed());
        CommandSegment(&runway);
        CommandVerticalRate(airplane->GetBestClimbRate());
        // Height is measured from the airport's altitude, not from the ground below. Without a
        // site the field counts as 0, so the altitude itself is compared with kDoneHeight.
        const double field = info->site ? info->site->GetAirportPosition().altitude : 0.0;
        if (airplane->GetPosition().altitude - field > kDoneHeight) status = kStatusSuccess;
        break;
    }
    default: break;
    }
}

// ---- taxi to the runway

CPilotTaxiToTakeoff::CPilotTaxiToTakeoff() = default;
CPilotTaxiToTakeoff::~CPilotTaxiToTakeoff() = default;

void CPilotTaxiToTakeoff::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    followSegments.reset();
}

const char* CPilotTaxiToTakeoff::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseTaxi: return "Taxi to takeoff";
    case kPhaseAlign: return "Align";
    default: return nullptr;
    }
}

void CPilotTaxiToTakeoff::Bind(CFlightInfo* flightInfo)
{
    CPilotGoal::Bind(flightInfo);
    // The follower is held in a member of its own, not as subGoal. When the phase says taxi but
    // there is no follower, going back to phase 0 plans a new route from where the airplane is
    // now.
    if (phase == kPhaseTaxi && !followSegments) phase = 0;
}

// Makes a short route to the runway end when no taxiway path exists, shaped by where the airplane
// lies as seen from that end. The bearing is taken relative to the runway heading: near 0 is along
// the runway, near 180 is behind the threshold, and positive is to the right. Headings are in
// degrees, width in feet, and the segments are appended to those already in the manager.
void CPilotTaxiToTakeoff::AppendDirectRoute(const SPosition& end, double runwayHeading, double width,
    const SPosition& from, CSegmentManager& segments)
{
    const double bearing = end.BearingTo(from) / kDepartDegree;
    const double diff = WrapDegrees180(bearing - runwayHeading);
    const double side = diff >= 0.0 ? 1.0 : -1.0;
    const auto moved = [&](double feet, double courseDegrees) {
        SPosition point;
        point.SetFromRangeBearing(end, feet, WrapDegrees360(courseDegrees) * kDepartDegree);
        return point;
    };
    // With heading 90 and the airplane at bearing 120, diff is 30 and side is 1, so the course is
    // 180. On a 150 ft runway the route starts 300 ft to that side, comes in to 75 ft, and ends at
    // the threshold.
    if (std::fabs(diff) < 90.0) {
        // Abeam the end: out to the side, then in to the threshold.
        const double course = runwayHeading + 90.0 * side;
        const SPosition outer = moved(2.0 * width, course);
        const SPosition inner = moved(width / 2.0, course);
        segments.Append(CSegment(outer, inner));
        segments.Append(CSegment(inner, end));
    } else if (std::fabs(diff) < 135.0) {
        // Between 90 and 135 degrees off, one diagonal leg is enough. With heading 90 and bearing
        // 200, diff is 110, and the leg starts one runway width away on course 225.
        segments.Append(CSegment(moved(width, runwayHeading + 135.0 * side), end));
    } else {
        // The airplane is well behind the threshold, so the last leg starts half a width out on
        // the straight line between the two.
        segments.Append(CSegment(moved(width / 2.0, bearing), end));
    }
}

// Replaces the shared segments with a path to the active runway and makes the first one current.
// The caller must have checked the airplane and the site, since both are used here without a test.
// It returns false only when there is neither a taxi path nor an active runway to head for
// directly.
bool CPilotTaxiToTakeoff::PlanRoute()
{
    CAirplane& airplane = *Airplane();
    CSegmentManager& segments = info->segments;
    segments.DeleteAll();
    const SPosition here = airplane.GetPosition();
    if (!info->site->FindTaxiPathToActiveRunway(here, airplane.GetAngles().y, segments)) {
        if (gEventManager) gEventManager->CreateEvent("No path via Taxiway.", 2, nullptr, 'taxi', 5);
        const CRunway* runway = info->site->GetActiveRunway();
        const CRunwayEndData* end = info->site->GetActiveRunwayEnd();
        if (!runway || !end) return false;
        // Cleared again so that nothing the failed search may have appended ends up ahead of the
        // direct route.
        segments.DeleteAll();
        AppendDirectRoute(end->position, end->trueHeading, runway->width, here, segments);
    }
    segments.SetCurrentIndex(0);
    return true;
}

void CPilotTaxiToTakeoff::Update()
{
    CPilotGoal::Update();
    if (subGoal || status != kStatusRunning || !Airplane()) return;
    switch (phase) {
    case 0:
        if (!info->site) {
            platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
            status = kStatusFailure;
            return;
        }
        if (!PlanRoute()) {
            status = kStatusFailure;
            return;
        }
        phase = kPhaseTaxi;
        followSegments = makePilotGoal<CPilotTaxiViaSegments>(info);
        break;
    case kPhaseTaxi:
        if (!followSegments) {
            platform::checkFailed("followSegments != NULL", ZAV_SOURCE_FILE, __LINE__);
            phase = 0;
            return;
        }
        // The follower is stepped by hand because it is not a sub-goal. Any end, failure included,
        // drops it and moves on to align, which succeeds on the next update.
        followSegments->Update();
        if (followSegments->status != kStatusRunning) {
            followSegments.reset();
            phase = kPhaseAlign;
        }
        break;
    case kPhaseAlign: status = kStatusSuccess; break;
    default: break;
    }
}

// ---- the departure

CPilotDepart::CPilotDepart() = default;
CPilotDepart::~CPilotDepart()
{
    // The takeoff below points at the runway segment: it goes first.
    Clear();
}

void CPilotDepart::Start(CFlightInfo* flightInfo)
{
    CPilotGoal::Start(flightInfo);
    runwaySegment.reset();
    failedServices = 0;
    if (!info) return;
    info->site = info->startSite;
    if (!info->site) platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
}

const char* CPilotDepart::GetPhaseLabel(int32_t value) const
{
    switch (value) {
    case kPhaseWaitReply: return "wait for reply";
    case kPhaseHoldShort: return "wait for taxi permission";
    case kPhaseTaxi: return "taxi to runway";
    case kPhaseBesideRunway: return "beside runway";
    case kPhaseAlign: return "align";
    case kPhaseTakeoff: return "takeoff";
    case kPhaseWaitHandoff: return "wait for handoff";
    case kPhaseContactTower: return "contact tower";
    default: return nullptr;
    }
}

// The segment is rebuilt from the site instead of being kept. The reset frees what a takeoff goal
// may still point at, so ShareRunwaySegment has to run afterwards even when nothing could be
// built: the takeoff then gets null and its Update returns early.
void CPilotDepart::Bind(CFlightInfo* flightInfo)
{
    info = flightInfo;
    if (info && info->startSite) info->site = info->startSite;
    CPilotGoal::Bind(flightInfo);
    runwaySegment.reset();
    if (info && info->site) BuildRunwaySegment();
    ShareRunwaySegment();
}

// An existing segment is kept, so calling this every frame is cheap and pointers already given out
// stay valid.
void CPilotDepart::BuildRunwaySegment()
{
    if (runwaySegment || !info || !info->site) return;
    auto made = std::make_unique<CSegment>();
    if (buildActiveRunwaySegment(*info->site, *made)) runwaySegment = std::move(made);
}

// A takeoff can be the running sub-goal or sit on the stack, so both are visited. The cast skips
// goals of other kinds.
void CPilotDepart::ShareRunwaySegment()
{
    const auto share = [this](CPilotGoal* goal) {
        if (auto* takeoff = dynamic_cast<CPilotTakeoff*>(goal)) takeoff->runwaySegment = runwaySegment.get();
    };
    share(subGoal.get());
    for (int32_t i = 0; i < GetCount(); ++i) share(GetStackedGoal(i));
}

bool CPilotDepart::IsAligned() const
{
    const CAirplane* airplane = Airplane();
    return airplane && runwaySegment && airplaneAligned(*airplane, *runwaySegment, info->site);
}

// A service that is found but cannot be tuned is marked and not tried again until Start clears the
// bits. One that the site does not have is not marked, just looked up again next time. The caller
// must make sure that info->site is set.
bool CPilotDepart::TuneToService(int32_t service)
{
    CComm comm;
    if ((failedServices & service) != 0 || !info->site->FindComm(service, comm)) return false;
    if (TuneTo(comm, info->site)) return true;
    failedServices |= service;
    return false;
}

// Used where no controller gives the clearance; on false the callers keep their phase and ask
// again next frame.
bool CPilotDepart::GrantRunway() { return info->site->ClaimActiveRunway(Airplane()); }

void CPilotDepart::ReleaseRunway()
{
    if (info && info->site) info->site->ReleaseActiveRunway(Airplane());
}

// Turns a controller's phrase into the phase that Update continues from; phrases not listed change
// nothing. This is how the waiting phases are left: 'xitr' starts the taxi, 'hldp' holds the
// airplane, 'gtto' lines it up and 'cdep' or 'trmd' ends the departure.
void CPilotDepart::HearPhrase(const SPhraseItem& phrase)
{
    switch (phrase.tag.getCode()) {
    case 'cdep':
    case 'trmd': phase = kPhaseDone; break;
    case 'ctwr':
        CommandSpeed(0.0);
        // Only a sub-goal that runs has a pair to go back to.
        if (subGoal) EndSubGoal();
        // Set after EndSubGoal, so that this phase stands whatever ending the sub-goal did to it.
        phase = kPhaseContactTower;
        break;
    case 'gtto': phase = kPhaseAlign; break;
    case 'hldp':
        phase = kPhaseHoldShort;
        timer = 0.0f;
        break;
    case 'xitr':
        CommandSpeed(0.0);
        phase = kPhaseTaxi;
        break;
    default: break;
    }
}

void CPilotDepart::Update()
{
    CPilotGoal::Update();
    if (status != kStatusRunning) return;
    if (!info || !info->site) {
        platform::checkFailed("info->site != NULL", ZAV_SOURCE_FILE, __LINE__);
        status = kStatusFailure;
        return;
    }
    // Comes before the sub-goal test, so that a reply can also be taken in during the taxi or the
    // takeoff. The status is tested again below because it may have changed by then.
    ReadReplies();
    CAirplane* airplane = Airplane();
    if (subGoal || status != kStatusRunning || !airplane) return;
    const CRunway* runway = info->site->GetActiveRunway();
    switch (phase) {
    case 0:
        SetConfiguration(3);
        if (TuneToService(kDepartGround)) {
            CommandSpeed(0.0);
            info->atc->PreparePilotMessage();
            info->atc->AddRxir();
            // A full send queue: the same call next frame.
            if (SendRequest()) {
                phase = kPhaseWaitReply;
                timer = 0.0f;
            }
        } else {
            info->atc = nullptr;
            // If the runway is taken, the phase stays 0 and the whole attempt repeats next frame.
            if (GrantRunway()) phase = kPhaseTaxi;
        }
        break;
    case kPhaseWaitReply:
        timer += FrameSeconds();
        // The same wait serves the ground and the tower call; without an answer in time the
        // departure fails.
        if (timer > kReplyTimeout) {
            status = kStatusFailure;
            timer = 0.0f;
        }
        break;
    case kPhaseHoldShort: break;
    case kPhaseTaxi:
        BuildRunwaySegment();
        SetBrakes(0.0f);
        // An airplane this high is flying, not taxiing: the gear goes back down, the runway is
        // given up and the goal fails.
        if (airplane->GetHeightAboveGround() > kTaxiCeiling) {
            SetGear(true);
            ReleaseRunway();
            status = kStatusFailure;
            break;
        }
        // The distance is to the threshold in use. On a 150 ft runway an airplane 400 ft away gets
        // a taxi route, while one 100 ft away counts as already beside the runway. Without a
        // segment the taxi is skipped too.
        if (runwaySegment && runway
            && airplane->GetPosition().DistanceTo(runwaySegment->GetEndPoint(0)) > runway->width) {
            StartSubGoal(kPhaseBesideRunway, makePilotGoal<CPilotTaxiToTakeoff>(info), kPhaseBesideRunway);
        } else {
            phase = kPhaseBesideRunway;
        }
        break;
    case kPhaseBesideRunway:
        CommandSpeed(0.0);
        // With a controller the airplane stands here until 'ctwr' sends it on to the tower;
        // without one it goes on by itself.
        if (info->atc) {
            phase = kPhaseWaitHandoff;
            timer = 0.0f;
        } else {
            phase = kPhaseContactTower;
        }
        break;
    case kPhaseAlign:
        BuildRunwaySegment();
        SetBrakes(0.0f);
        // No active runway yet: the phase stays and the segment is tried again next frame.
        if (!runwaySegment) break;
        if (!IsAligned()) {
            CommandSpeed(kTaxiSpeed);
            CommandGroundSegment(runwaySegment.get());
        } else {
            auto takeoff = makePilotGoal<CPilotTakeoff>(info);
            // Set before the goal is moved into StartSubGoal. The takeoff borrows this pointer, so
            // runwaySegment must not be reset while it runs unless the new one is shared again.
            takeoff->runwaySegment = runwaySegment.get();
            StartSubGoal(kPhaseTakeoff, std::move(takeoff), kPhaseTakeoff);
        }
        break;
    case kPhaseTakeoff:
        SetBrakes(0.0f);
        if (!info->atc) {
            phase = kPhaseDone;
        } else {
            phase = kPhaseWaitHandoff;
            timer = 0.0f;
        }
        break;
    // Reached both beside the runway and after the takeoff; the phrase that arrives decides where
    // it leads.
    case kPhaseWaitHandoff: break;
    case kPhaseDone:
        status = kStatusSuccess;
        // The claim ends with the departure, so the site can give the runway to another airplane.
        ReleaseRunway();
        SetConfiguration(0);
        break;
    case kPhaseContactTower:
        SetBrakes(0.0f);
        if (TuneToService(kDepartTower)) {
            info->atc->PreparePilotMessage();
            info->atc->AddTkof();
            if (SendRequest()) {
                phase = kPhaseWaitReply;
                timer = 0.0f;
            }
        } else {
            // Without a tower the airplane clears itself to line up once the claim succeeds. With
            // one, the reply 'gtto' leads to the same phase.
            if (GrantRunway()) phase = kPhaseAlign;
            info->atc = nullptr;
        }
        break;
    default: break;
    }
}
