/*
 * Flies an AI airplane back and forth between two airports. An Update first keeps a grounded
 * airplane on the surface, then runs the current sub goal or, when there is none, takes one step
 * of the phase machine: engines, radio check, decision, flight, arrival and a wait. After the wait
 * the airports are swapped and the trip runs the other way. The goals share one flight record,
 * owned here, with the airplane, both airports, their ATC sites and the radio. Saving keeps the
 * airports as keys, so after a load ResolveSites has to rebuild the airports and sites from them.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "atc/atc_log.h"
#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/pilot/pilot_errors.h"
#include "atc/pilot/pilot_goal.h"
#include "avionics/radio/radio.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/instance.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_object.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"

namespace {

// Position distances are in feet, so they are divided by this to compare with miles; 2 nm is
// 12,152 ft.
constexpr double kPilotFeetPerNauticalMile = 6076.0;
// An airplane on the ground this near an airport (nm) is at that airport.
constexpr double kPilotAtAirportMiles = 2.0;
// The room (ft) under its ceiling an AI airplane stranded on the ground away
// from both airports needs to climb away and fly on.
constexpr double kPilotStrandedLift = 2000.0;

// Null both when the airplane has no plan and when its plan is of another kind; callers test for
// it.
CFlightPlan* flightPlanOf(const CAirplane& airplane) { return dynamic_cast<CFlightPlan*>(airplane.GetFlightPlan()); }

// The cast is unchecked, so whatever the airplane returns for (1, 1) must be a CRadio or null.
CRadio* comRadioOneOf(const CAirplane& airplane) { return static_cast<CRadio*>(airplane.GetRadio(1, 1)); }

// A null site gives an empty name, so status lines and saved comments can be built before the
// sites exist.
VRKStr siteNameOf(const CATCSite* site) { return site ? site->GetName() : VRKStr(""); }

// A goal the object factory makes by its tag, started with the record; null
// when the tag makes none.
std::unique_ptr<CPilotGoal> makeRegisteredPilotGoal(STag tag, CFlightInfo* info)
{
    std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance(STag('plgl'), tag) : nullptr);
    auto* goal = dynamic_cast<CPilotGoal*>(made.get());
    if (!goal) return nullptr;
    // Ownership moves over once the cast has succeeded; until then the first pointer still deletes
    // an object of the wrong kind.
    made.release();
    std::unique_ptr<CPilotGoal> owned(goal);
    // Started here, so callers pass StartSubGoal a goal that already knows the flight record.
    owned->Start(info);
    return owned;
}

bool isAtAirport(const CAirport* airport, const SPosition& position)
{
    if (!airport) return false;
    // Either test is enough: inside the airport's own area, or less than 2 nm from its position.
    return airport->Contains(position) || airport->GetPosition().DistanceTo(position) / kPilotFeetPerNauticalMile < kPilotAtAirportMiles;
}

} // namespace

CAIPilot::CAIPilot() { phase = kPhaseStartEngines; }

CAIPilot::~CAIPilot() { DropFlightInfo(); }

// Releases pair with the FindOrCreateSiteForAirport calls in Assign and ResolveSites. They must
// come before the reset, because the site pointers live in the record. Without a record just the
// goal tree is cleared.
void CAIPilot::DropFlightInfo()
{
    // The tree points into the record: it goes first.
    Clear();
    if (!ownedInfo) return;
    if (gATCManager) {
        if (ownedInfo->startSite) gATCManager->ReleaseSiteForAirport(ownedInfo->startSite);
        if (ownedInfo->endSite) gATCManager->ReleaseSiteForAirport(ownedInfo->endSite);
    }
    ownedInfo.reset();
    // info points at the record just freed; Update and Describe test it for null.
    info = nullptr;
}

// Builds a record that holds just the airplane, without airports, sites or radio. ResolveSites can
// fill those in from startName and endName.
void CAIPilot::SetAirplane(CAirplane* airplane)
{
    DropFlightInfo();
    ownedInfo = std::make_unique<CFlightInfo>();
    ownedInfo->airplane = airplane;
    delayTimer = kDelaySeconds;
    Start(ownedInfo.get());
    phase = kPhaseStartEngines;
}

// Takes ownership of both airports at once, so they are freed even when a check below ends the
// call. The airplane is merely pointed to and must outlive the record.
void CAIPilot::Assign(CAirplane* airplane, CAirport* startAirport, CAirport* endAirport)
{
    if (!airplane) platform::checkFailed("a != NULL", ZAV_SOURCE_FILE, __LINE__);
    if (!startAirport) platform::checkFailed("start != NULL", ZAV_SOURCE_FILE, __LINE__);
    if (!endAirport) platform::checkFailed("end != NULL", ZAV_SOURCE_FILE, __LINE__);
    std::unique_ptr<CAirport> start(startAirport);
    // One object given twice is still owned once.
    std::unique_ptr<CAirport> end(endAirport == startAirport ? nullptr : endAirport);
    // The same airport given twice leaves start set and end null, which picks the first message; a
    // missing pointer picks the second. Testing before DropFlightInfo means a refused call leaves
    // the earlier assignment in place.
    if (!airplane || !start || !end)
        raisePilotError(start && startAirport == endAirport
                ? "CAIPilot owns its start and end pointers so they can't be the same pointer"
                : "CAIPilot needs an airplane and two airports");

    DropFlightInfo();
    ownedInfo = std::make_unique<CFlightInfo>();
    CFlightInfo& record = *ownedInfo;
    record.airplane = airplane;
    record.start = std::move(start);
    record.end = std::move(end);
    delayTimer = kDelaySeconds;
    if (gATCManager) {
        if (!record.startSite) record.startSite = gATCManager->FindOrCreateSiteForAirport(*record.start);
        if (!record.endSite) record.endSite = gATCManager->FindOrCreateSiteForAirport(*record.end);
    }
    // Departing first: the start site is the one talked to.
    record.site = record.startSite;
    // The keys outlive the airport objects: WriteTags saves them and ResolveSites loads the
    // airports again by them.
    startName = record.start->GetKey();
    endName = record.end->GetKey();
    record.radio = comRadioOneOf(*airplane);
    if (!record.radio) raisePilotError("Spawned airplane must have a com radio");
    // Started once airports, sites and radio are all in the record, as goals read them from there.
    Start(ownedInfo.get());
    phase = kPhaseStartEngines;
}

void CAIPilot::Fail(const char* reason)
{
    // The reason goes through "%s", so a percent sign in an airport key is printed and not taken
    // as a format.
    writeATCLog("%s", reason);
    // Update does nothing while the status is not running, so a failed pilot stops here.
    status = kStatusFailure;
}

// Replaces the record's airports, sites and radio, working from the saved keys and keeping the
// airplane. On a missing airport or radio it fails the pilot and returns with the record partly
// filled.
void CAIPilot::ResolveSites()
{
    if (!ownedInfo) return;
    CFlightInfo& record = *ownedInfo;
    info = &record;
    if (gATCManager) {
        if (record.startSite) gATCManager->ReleaseSiteForAirport(record.startSite);
        if (record.endSite) gATCManager->ReleaseSiteForAirport(record.endSite);
    }
    // Cleared straight after the release: an early return below would otherwise leave
    // DropFlightInfo pointers to release a second time.
    record.startSite = nullptr;
    record.endSite = nullptr;
    record.site = nullptr;
    record.atc = nullptr;
    record.start.reset();
    record.end.reset();
    for (VRKStr* name : {&startName, &endName}) {
        // The airport loads its runways and facilities with it.
        auto airport = std::make_unique<CAirport>(name->getText(), true);
        // A failed lookup shows as an airport whose key differs from the one asked for, so the two
        // must match exactly. An empty name is refused outright.
        if (name->getLength() == 0 || std::strcmp(airport->GetKey().getText(), name->getText()) != 0) {
            char reason[160];
            std::snprintf(reason, sizeof reason, "AI pilot: airport %s is not in the database", name->getText());
            Fail(reason);
            return;
        }
        (name == &startName ? record.start : record.end) = std::move(airport);
    }
    if (gATCManager) {
        record.startSite = gATCManager->FindOrCreateSiteForAirport(*record.start);
        record.endSite = gATCManager->FindOrCreateSiteForAirport(*record.end);
    }
    record.site = record.startSite;
    record.radio = record.airplane ? comRadioOneOf(*record.airplane) : nullptr;
    if (!record.radio) {
        Fail("Spawned airplane must have a com radio");
        return;
    }
    // Bind and not Start, because a Start such as CPilotFlyTo's computes its targets afresh and
    // would overwrite the values just loaded.
    Bind(&record);
}

// Turns the trip round: A to B becomes B to A. Airports, sites and names must change together, or
// the saved keys would no longer match the record.
void CAIPilot::Swap()
{
    if (!info) return;
    std::swap(info->start, info->end);
    std::swap(info->startSite, info->endSite);
    std::swap(startName, endName);
    info->site = info->startSite;
    CFlightPlan* plan = info->airplane ? flightPlanOf(*info->airplane) : nullptr;
    // A plan with fewer than two waypoints has no direction to reverse and is left alone.
    if (plan && plan->GetCount() >= 2) plan->Reverse();
}

void CAIPilot::Update()
{
    if (!info || !info->airplane) platform::checkFailed("info != NULL && info->airplane != NULL", ZAV_SOURCE_FILE, __LINE__);
    // Tests the record again in case checkFailed returns, and also stops a pilot that has finished
    // or failed.
    if (!info || !info->airplane || status != kStatusRunning) return;
    // Whatever runs, an airplane on the ground stays on it (on the surface,
    // level) until a takeoff lifts it off: the turnaround waits on the
    // ground, and the next leg starts there.
    StayOnGround(*info->airplane, LeavesTheGround());
    // While a sub goal exists the phase machine below waits; the next phase runs on a later
    // Update, even when the sub goal ends in this one.
    if (subGoal) {
        subGoal->Update();
        // The swap must come before EndSubGoal, while phase and the sub goal's result can still be
        // read. The arrival that follows is then at the airport the leg started from.
        if (subGoal->status != kStatusRunning) {
            // The leg towards the end airport failed: go back where it came from.
            if (phase == kPhaseFlyTo && subGoal->status != kStatusSuccess) Swap();
            EndSubGoal();
        }
        return;
    }
    CAirplane& airplane = *info->airplane;
    switch (phase) {
    case kPhaseStartEngines: {
        auto engines = makeRegisteredPilotGoal(STag('seng'), info);
        // StartSubGoal takes first the phase to continue with, then the goal, then the phase that
        // stands while the goal runs.
        if (engines) StartSubGoal(kPhaseRadioCheck, std::move(engines), kPhaseStartEngines);
        else phase = kPhaseRadioCheck;
        break;
    }
    case kPhaseRadioCheck:
        if ((!info->radio || !info->radio->IsPowered()) && airplane.TestGestalt(kGestaltUserVehicle)) {
            if (gEventManager) gEventManager->CreateEvent("Please turn on COM radio 1 first.", 2, nullptr, 'finl', 5);
            // The phase still moves on below, but the failure status keeps Update from acting on
            // it.
            status = kStatusFailure;
        }
        phase = kPhaseDecide;
        break;
    case kPhaseDecide: Decide(); break;
    case kPhaseArrive: {
        // Set first, so that without an arrival goal the pilot goes straight to the wait.
        phase = kPhaseDelay;
        auto arrive = makeRegisteredPilotGoal(STag('arrv'), info);
        if (arrive) StartSubGoal(kPhaseDelay, std::move(arrive), kPhaseArrive);
        break;
    }
    case kPhaseDelay:
        // Still in the air after the arrival, for instance when it failed: Decide then sends the
        // airplane towards the end airport again.
        if (!IsOnGround()) {
            phase = kPhaseDecide;
            break;
        }
        // Counts down by frame time, and just while the airplane is on the ground.
        delayTimer -= FrameSeconds();
        if (delayTimer < 0.0f) {
            delayTimer = kDelaySeconds;
            // Comes before the plan restart and the departure goal, so both see the new direction.
            Swap();
            CFlightPlan* plan = flightPlanOf(airplane);
            if (plan && plan->GetCount() > 0) plan->RestartActive(true);
            // The airports are swapped already: a departure that fails leaves
            // the airplane at its new start, so it decides again from there
            // rather than waiting here and swapping them back.
            auto depart = makeRegisteredPilotGoal(STag('dprt'), info);
            if (depart) StartSubGoal(kPhaseDecide, std::move(depart), kPhaseDepart);
        }
        break;
    default: break;
    }
}

// Chooses from where the airplane is now, not from what it did before, so it also serves after a
// failed goal or a load. On the ground at the start it departs, on the ground at the end it waits,
// and in the air it flies to the end. The start is tested first, so it wins when both airports are
// near.
void CAIPilot::Decide()
{
    CAirplane& airplane = *info->airplane;
    const SPosition& position = airplane.GetPosition();
    if (IsOnGround()) {
        if (isAtAirport(info->start.get(), position)) {
            auto depart = makeRegisteredPilotGoal(STag('dprt'), info);
            // Without a departure goal the phase stays kPhaseDecide and the next Update tries
            // again.
            if (depart) StartSubGoal(kPhaseDecide, std::move(depart), kPhaseDepart);
            return;
        }
        if (isAtAirport(info->end.get(), position)) {
            delayTimer = kDelaySeconds;
            phase = kPhaseDelay;
            SetGear(true);
            return;
        }
        // A fully simulated airplane is not lifted away. The phase stays kPhaseDecide, so the
        // position is tested again on the next Update.
        if (airplane.IsFullSimulation()) {
            if (gEventManager) gEventManager->CreateEvent("Too far from any known runway", 2, nullptr, 'tooF', 5);
            return;
        }
        // With a ceiling of 14,000 ft, ground at 12,000 ft or higher fails and ground at 11,999 ft
        // still flies on.
        if (position.altitude + kPilotStrandedLift >= airplane.GetCeiling()) {
            Fail("Logic Hole");
            return;
        }
        // Stranded: the leg climbs away from here as from the air (its
        // terrain guard lifts the airplane at a climb, not in one frame).
    }
    auto flyTo = makeRegisteredPilotGoal(STag('flyt'), info);
    if (flyTo) StartSubGoal(kPhaseArrive, std::move(flyTo), kPhaseFlyTo);
    else phase = kPhaseArrive;
}

// Adds one line for this pilot, then lets the sub goal add its own one level deeper. Phases
// without words here are left to the base class.
void CAIPilot::Describe(std::vector<std::string>& list, int32_t depth) const
{
    const char* what = nullptr;
    const char* joint = "";
    switch (phase) {
    case kPhaseDepart: what = "Depart"; joint = " from "; break;
    case kPhaseFlyTo: what = info && info->site ? "Fly to" : "Fly To"; joint = " "; break;
    case kPhaseArrive: what = "Arrive"; joint = " at "; break;
    default: break;
    }
    char line[256];
    if (what) {
        if (info && info->site)
            std::snprintf(line, sizeof line, "(%d: %s,%s%s%s) ", static_cast<int>(depth), GetClassName(), what, joint,
                info->site->GetName().getText());
        else
            std::snprintf(line, sizeof line, "(%d: %s,%s) ", static_cast<int>(depth), GetClassName(), what);
    } else if (phase == kPhaseDelay) {
        std::snprintf(line, sizeof line, "(%d: %s,Delay before departure %g) ", static_cast<int>(depth), GetClassName(),
            static_cast<double>(delayTimer));
    } else {
        CPilotGoal::Describe(list, depth);
        return;
    }
    list.emplace_back(line);
    if (subGoal) subGoal->Describe(list, depth + 1);
}

// Lists a heading, the route when the plan has waypoints, then the goal tree. It also works
// without a record, leaving the names empty.
void CAIPilot::GetStatusLines(std::vector<std::string>& list) const
{
    // The airplane by its name in the situation, else by its tail number.
    VRKStr name;
    if (info && info->airplane) name = info->airplane->HasName() ? info->airplane->GetName() : info->airplane->GetTailNumber();
    char line[256];
    std::snprintf(line, sizeof line, "AI Pilot %s : %s to %s", name.getText(),
        siteNameOf(info ? info->startSite : nullptr).getText(), siteNameOf(info ? info->endSite : nullptr).getText());
    list.emplace_back(line);
    const CFlightPlan* plan = info && info->airplane ? flightPlanOf(*info->airplane) : nullptr;
    if (plan && plan->GetCount() > 0) {
        std::string route;
        for (int32_t i = 0; i < plan->GetCount(); ++i) {
            const CFPWaypoint* waypoint = plan->GetAt(i);
            // Three waypoints give "A -> B -> C"; a null one keeps its arrow but adds no name.
            if (i > 0) route += " -> ";
            if (waypoint) route += waypoint->GetName();
        }
        list.push_back(route);
    }
    Describe(list, 0);
}

void CAIPilot::DrawStatus(int& x, int& y)
{
    std::vector<std::string> lines;
    GetStatusLines(lines);
    for (const std::string& line : lines) PrintTextLine(&x, &y, "%s", line.c_str());
}

void CAIPilot::BeginRead()
{
    CPilotGoal::BeginRead();
    // The result is dropped on purpose: taking the count here clears what an earlier read left, so
    // EndRead sees just the goals skipped in this one.
    takeSkippedPilotGoals();
}

int CAIPilot::EndRead()
{
    const int answer = CPilotGoal::EndRead();
    // A tree that lost a goal in loading cannot be resumed. It is dropped and the pilot begins
    // again at the engines, keeping the keys and timer just read; Decide then works from the
    // airplane's position.
    if (takeSkippedPilotGoals() > 0) {
        Clear();
        phase = kPhaseStartEngines;
        status = kStatusRunning;
    }
    return answer;
}

// Reads the airport keys but loads no airport; that is left to ResolveSites.
int CAIPilot::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'strt': stream.ReadString(startName); break;
    case 'end_': stream.ReadString(endName); break;
    case 'dlyT': stream.ReadFloat(delayTimer); break;
    default: return CPilotGoal::ReadTag(tag, stream);
    }
    return kTagHandled;
}

// Site names go into the tag comments for a human reader, while the values ReadTag loads are the
// airport keys.
void CAIPilot::WriteTags(CStream& stream)
{
    std::string comment = std::string("---- leave ") + siteNameOf(info ? info->startSite : nullptr).getText() + " ----";
    stream.WriteTag('strt', comment.c_str());
    stream.WriteString(startName);
    comment = std::string("---- goto ") + siteNameOf(info ? info->endSite : nullptr).getText() + " ----";
    stream.WriteTag('end_', comment.c_str());
    stream.WriteString(endName);
    stream.WriteTag('dlyT', "---- delayTimer ----");
    stream.WriteFloat(delayTimer);
    CPilotGoal::WriteTags(stream);
}
