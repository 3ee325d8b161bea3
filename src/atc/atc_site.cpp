/*
 * Runs one control site: an airport, or a site called "Center" when no airport loaded, with its
 * active runway, its taxiway graph and its radio subscriptions. Init loads the airport first,
 * because the graph, the weather record and the wind-based runway choice all depend on it.
 * Subscribe ties a radio to a conversation and a controller listener, Update advances the
 * conversations, and Unsubscribe takes the ties apart again. ReadTag restores only names, numbers
 * and unbound subscriptions, so Resolve has to follow it to load the airport, find the runway's
 * user and bind the conversations to a radio.
 */
#include "atc/atc_site.h"

#include <cmath>
#include <new>

#include "atc/atc_log.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_goal.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/radio.h"
#include "foundation/math/frequency.h"
#include "foundation/math/units.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/comm.h"
#include "scenery/objects/model_object.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "sim/navigation/segment.h"
#include "foundation/archives/keg_manager.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"

namespace {

// The wind a weather record reports before it has read any observation.
constexpr double kDefaultWindFrom = 90.0;
// Airplanes below this height stand on the runway.
constexpr double kOnRunwayHeight = 50.0;
// The takeoff position: feet beside the runway's edge and before the
// threshold.
constexpr double kTakeoffBeside = 200.0;
// Negative because longitudinal offsets count from the threshold down the runway, so places before
// it are below zero.
constexpr double kTakeoffBefore = -130.0;
// Feet from the threshold to the entry point of a runway without taxiways.
constexpr double kEntryBeside = 250.0;

// Brings an angle into -180 to 180, both ends included, so that its absolute value is the smaller
// angle between two headings. A difference of 350 becomes -10.
double wrapDegrees(double degrees)
{
    while (degrees > 180.0) degrees -= 360.0;
    while (degrees < -180.0) degrees += 360.0;
    return degrees;
}

// Scores a runway from 0 to 4, one point for each localizer and glide slope, with both ends added
// together. The score ranks whole runways; which end is used is decided later by the wind.
int32_t ilsScore(const CRunway& runway)
{
    int32_t score = 0;
    for (const CRunwayEndData* end : {&runway.GetBaseEnd(), &runway.GetReciprocalEnd()}) {
        if (end->localizer) ++score;
        if (end->glideSlope) ++score;
    }
    return score;
}

// Compares after converting both values to SFrequency in the same way. Callers mix float and
// double, and a float 118.3 widened to double is about 118.300003, so comparing the raw values
// would miss a match.
bool sameFrequency(double a, double b)
{
    SFrequency first {};
    SFrequency second {};
    first.Set(a, 3);
    second.Set(b, 3);
    return first == second;
}

// A subscription may have no vehicle, and the log's %s must not be handed a null pointer.
const char* callSignOf(const CATCSubscription& subscription)
{
    const CVehicle* vehicle = subscription.GetVehicle();
    return vehicle ? vehicle->GetCallSign().getText() : "";
}

} // namespace

// The graph object exists from construction on and is later cleared and refilled, not replaced,
// which is why the other methods use it without a null check.
CATCSite::CATCSite() : taxiwayGraph(std::make_unique<CTaxiwayGraph>()) {}

// Radios keep a pointer to their subscription, so each one is told to let go while the object
// still exists. The list is cleared only after that loop.
CATCSite::~CATCSite()
{
    writeATCLog("site %s destructed\n", GetName().getText());
    for (auto& subscription : subscriptions) {
        if (CRadio* radio = subscription->GetRadio()) radio->ReleaseSubscription(subscription.get());
        if (gFrequencySpectrum && subscription->atcListener >= 0) gFrequencySpectrum->Untune(subscription->atcListener);
    }
    subscriptions.clear();
}

// Can be called again to move the site to another airport. The runway pointers lead into the
// airport object, so they have to be dropped whenever it is replaced. An empty or unknown key
// leaves a site without airport or active runway, though the key itself is kept.
void CATCSite::Init(const VRKStr& key)
{
    airportKey = key;
    airport.reset();
    activeRunway = nullptr;
    activeRunwayEnd = nullptr;
    activeRunwayUser = nullptr;
    if (key.getLength() > 0) {
        auto loaded = std::make_unique<CAirport>(key.getText(), true);
        // An unknown key leaves a default airport without a key.
        if (loaded->GetKey().getLength() > 0) airport = std::move(loaded);
    }
    airportPosition = airport ? airport->GetPosition() : SPosition();
    LoadTaxiwayGraph();

    // The weather record registers itself with the global weather and
    // leaves it when it goes; without a global weather there is none.
    weather.reset();
    // Used as it stands when there is no global weather: 90 turns into 270 below, which favours
    // the runway end heading nearest to east.
    double windFrom = kDefaultWindFrom;
    if (gWeather) {
        weather = std::make_unique<CObjectWeatherData>(airportPosition);
        // A fresh record answers its defaults until its timers run; the
        // runway is chosen for the weather reported now.
        weather->valueStale = kStaleTemperature | kStaleAltimeter | kStaleWindHeading | kStaleWindSpeed |
                              kStaleWindGust | kStaleDewPoint;
        windFrom = weather->GetWindHeading();
    }
    // The report says where the wind comes from; the runway faces it.
    const double blowsTo = std::fmod(windFrom + 180.0, 360.0);
    ChooseActiveRunway(static_cast<float>(blowsTo));
}

// Prefers the FAA identifier and falls back to the ICAO one. TuneController also uses this name to
// register the controller's listener.
VRKStr CATCSite::GetName() const
{
    if (!airport) return VRKStr("Center");
    if (airport->mFAAIdentifier.getLength() > 0) return airport->mFAAIdentifier;
    return airport->mICAOIdentifier;
}

// ---- runway

void CATCSite::ChooseActiveRunway(float wind)
{
    windHeading = wind;
    if (!airport) return;
    CRunway* best = nullptr;
    // Starting at -1 lets a runway without any ILS (score 0) be chosen. As only a higher score
    // replaces the best, the first runway in the list wins a tie.
    int32_t bestScore = -1;
    CRunwayIter walk(airport->GetRunways());
    while (CRunway* runway = walk.next()) {
        const int32_t score = ilsScore(*runway);
        if (score > bestScore) {
            best = runway;
            bestScore = score;
        }
    }
    if (!best) return;
    // The end whose heading is more than 90 degrees from the wind's direction of travel faces into
    // the wind. With wind 270 (air coming from 90) and a base heading of 80, the difference -190
    // wraps to 170, so the base end is taken. At exactly 90 the reciprocal end is taken.
    const double d = wrapDegrees(best->GetBaseEnd().trueHeading - wind);
    SetActiveRunway(best, std::fabs(d) > 90.0 ? &best->GetBaseEnd() : &best->GetReciprocalEnd());
}

void CATCSite::SetActiveRunway(CRunway* runway, CRunwayEndData* end)
{
    activeRunway = runway;
    activeRunwayEnd = end;
    if (!runway || !end) return;
    // The axis is the reverse of the along vector, so AlongRunwayDistance is positive on the
    // approach side of the threshold and negative down the runway. Both axes have unit length,
    // which lets the distance methods use a plain dot product.
    runwayAxis = -runway->GetAlongVector(*end).GetNormalized();
    runwayCrossAxis = runway->GetAcrossVector(*end).GetNormalized();
}

// Grants the runway to one vehicle at a time. The holder may ask again and gets true, while others
// get false until it is released. For a new claim, another airplane low over or standing on the
// runway refuses it. Without a situation that check is skipped.
bool CATCSite::ClaimActiveRunway(CVehicle* vehicle)
{
    if (activeRunwayUser) return activeRunwayUser == vehicle;
    if (!activeRunway || !vehicle) return false;
    if (gSituation) {
        // The airplane list ends; the situation's object walk goes round
        // and round for the viewpoint keys, so it cannot serve here.
        CWorldObjectIter walk(gSituation->GetAirplaneList());
        while (CWorldObject* each = walk.next()) {
            if (each == vehicle) continue;
            CModelObject* model = asModelObject(each);
            // A model at exactly the claimant's position is not counted as another airplane in the
            // way.
            if (!model || model->GetPosition() == vehicle->GetPosition()) continue;
            if (model->GetHeightAboveGround() < kOnRunwayHeight && activeRunway->Contains(model->GetPosition()))
                return false;
        }
    }
    activeRunwayUser = vehicle;
    return true;
}

// Only the holder can give the runway up; a call for another vehicle changes nothing, so
// Unsubscribe may call this without asking who holds it.
void CATCSite::ReleaseActiveRunway(const CVehicle* vehicle)
{
    if (activeRunwayUser == vehicle) activeRunwayUser = nullptr;
}

// Signed distance in nautical miles from the active threshold. The 0.0 returned without an active
// runway looks the same as standing at the threshold, so callers that care must check for a runway
// first.
double CATCSite::AlongRunwayDistance(const SPosition& position) const
{
    if (!activeRunwayEnd) return 0.0;
    return position.VectorFrom(activeRunwayEnd->position).Dot(runwayAxis) / kFeetPerNauticalMile;
}

double CATCSite::CrossRunwayDistance(const SPosition& position) const
{
    if (!activeRunwayEnd) return 0.0;
    return position.VectorFrom(activeRunwayEnd->position).Dot(runwayCrossAxis) / kFeetPerNauticalMile;
}

// Goes the other way from the two distance methods, along the same axes and from the same
// threshold. Without an active runway end, the airport's position is the answer.
SPosition CATCSite::PointFromRunway(double milesAlong, double milesAcross) const
{
    if (!activeRunwayEnd) return airportPosition;
    return activeRunwayEnd->position.OffsetBy(
        runwayAxis * (milesAlong * kFeetPerStatuteMile) + runwayCrossAxis * (milesAcross * kFeetPerStatuteMile));
}

bool CATCSite::IsOnActiveRunway(const SPosition& position) const
{
    return activeRunway && activeRunway->Contains(position);
}

bool CATCSite::IsAtTakeoffPosition(const SPosition& position) const
{
    if (!activeRunway || !activeRunwayEnd) return false;
    // The lateral limit counts from the runway's edge, the other two from the threshold. On a
    // runway 150 feet wide and 8000 long, a position passes within 275 feet of the centerline and
    // from 130 feet before the threshold to 2000 feet past it.
    const double lateral = std::fabs(activeRunway->GetLateralOffset(position, *activeRunwayEnd));
    const double along = activeRunway->GetLongitudinalOffset(position, *activeRunwayEnd);
    return lateral - activeRunway->width / 2.0 < kTakeoffBeside && along > kTakeoffBefore &&
           along < activeRunway->length / 4.0;
}

SPosition CATCSite::GetRunwayEntryPoint() const
{
    if (!activeRunway || !activeRunwayEnd) return airportPosition;
    const SPosition& threshold = activeRunwayEnd->position;
    // Node locations are relative to the graph's origin, so the threshold is converted into that
    // frame for the search and the node found is converted back.
    if (const CTaxiwayNode* node = taxiwayGraph->NearestNode(taxiwayGraph->ToFrame(threshold)))
        return taxiwayGraph->origin.OffsetBy(node->loc);
    // The cross product with the y axis has no y part and stands at right angles to the runway, so
    // the point lies level beside the threshold.
    const SVector beside =
        activeRunway->GetAlongVector(*activeRunwayEnd).Cross(SVector(0.0, 1.0, 0.0)).GetNormalized() * kEntryBeside;
    return threshold.OffsetBy(beside);
}

// ---- taxi routes

void CATCSite::LoadTaxiwayGraph()
{
    taxiwayGraph->Clear();
    // Unset on purpose, so that the check at the end can tell whether the file brought its own
    // origin.
    taxiwayGraph->origin = SPosition();
    if (!airport) return;
    for (const VRKStr* identifier : {&airport->mFAAIdentifier, &airport->mICAOIdentifier}) {
        const std::string name = graphFileName(*identifier);
        // A missing or empty file counts as not found, and the next identifier gets its turn.
        if (name.empty() || kegGetFileSize("data", name.c_str()) < 1) continue;
        try {
            taxiwayGraph->Load(name.c_str());
        } catch (const VRK_BasicException&) {
            // Loading may stop halfway, and an empty graph is better than a partial one: routes
            // fail and the entry point falls back to a spot beside the threshold.
            taxiwayGraph->Clear();
        }
        // The first file found ends the search, even if it failed to load.
        break;
    }
    // A graph file without its own origin lies around the airport.
    if (!taxiwayGraph->origin.IsSet()) taxiwayGraph->origin = airportPosition;
}

// Turns a graph route into straight legs, appended to whatever the target already holds. Each
// point takes the altitude of the start. True means a route was found, not that legs were added:
// if all its points coincide, none are.
bool CATCSite::FindTaxiPath(const SPosition& from, const SPosition& to, double heading, CSegmentManager& target) const
{
    CTaxiwayWaypointList waypoints;
    double length = 0.0;
    if (!taxiwayGraph->FindRoute(from, to, heading, waypoints, length)) return false;
    SPosition previous;
    bool first = true;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        // The free ends are the places asked for; the nodes come from the
        // graph's frame.
        const STaxiwayWaypoint& waypoint = waypoints[i];
        SPosition point = taxiwayGraph->origin.OffsetBy(waypoint.loc);
        point.altitude = from.altitude;
        if (!waypoint.node && i == 0) point = from;
        else if (!waypoint.node && i + 1 == waypoints.size()) point = SPosition(to.latitude, to.longitude.value(), from.altitude);
        // A route may pass one place twice (the start on a node): a leg
        // needs two ends apart.
        if (!first && !(point == previous)) target.Append(CSegment(previous, point));
        if (first || !(point == previous)) previous = point;
        first = false;
    }
    return true;
}

bool CATCSite::FindTaxiPathToActiveRunway(const SPosition& from, double heading, CSegmentManager& target) const
{
    if (!activeRunwayEnd) return false;
    return FindTaxiPath(from, activeRunwayEnd->position, heading, target);
}

bool CATCSite::FindTaxiPathToNode(const SPosition& from, double heading, CSegmentManager& target,
    SPosition& end) const
{
    const CTaxiwayNode* node = taxiwayGraph->NearestSink(from);
    if (!node) return false;
    // The end is written before the route is searched, so it can hold the node's position even
    // when the result is false.
    end = taxiwayGraph->origin.OffsetBy(node->loc);
    end.altitude = from.altitude;
    return FindTaxiPath(from, end, heading, target);
}

// ---- subscriptions

CATCSubscription* CATCSite::GetSubscription(int32_t index) const
{
    if (index < 0 || index >= GetSubscriptionCount()) return nullptr;
    return subscriptions[static_cast<size_t>(index)].get();
}

bool CATCSite::HasSubscription(const CATCSubscription* subscription) const
{
    for (const auto& each : subscriptions)
        if (each.get() == subscription) return true;
    return false;
}

// Finds or makes the subscription of this radio, matched by radio id. A new frequency or service
// restarts the conversation with empty message queues, while a repeat call with the same ones
// leaves it running. The returned pointer stays owned by the site and is valid until Unsubscribe.
CATCSubscription* CATCSite::Subscribe(CRadio& radio, const CComm& comm, float frequency)
{
    CATCSubscription* found = nullptr;
    for (auto& each : subscriptions) {
        if (each->GetRadio() && each->GetRadio()->GetRadioId() == radio.GetRadioId()) {
            found = each.get();
            break;
        }
    }
    CVehicle* vehicle = radio.GetOwner();
    const bool restart = !found || !sameFrequency(found->frequency, frequency) ||
                         found->GetServiceBits() != comm.GetType();
    if (!found) {
        auto made = std::unique_ptr<CATCSubscription>(new (std::nothrow) CATCSubscription);
        if (!made)
            VRK_RAISE("No memory for new atc subscription",
                "Application memory is running low.  Please quit the application and free some memory.");
        found = made.get();
        subscriptions.push_back(std::move(made));
    }
    if (restart) {
        // The facility has to be set before TuneController runs, which reads the transmitter's
        // position from it.
        found->SetComm(&comm);
        found->pilotToController.Clear();
        found->controllerToPilot.Clear();
        found->Attach(this, &radio, vehicle, frequency);
        TuneController(*found);
    }
    // A new conversation gets a new root; one that had none (no creator when
    // it began) gets one now.
    if (restart || !found->GetGoal()) found->StartGoal();

    // A player airplane that tunes in standing on a runway makes it the one
    // in use.
    if (vehicle && vehicle->TestGestalt(kGestaltUserVehicle) && airport && IsActiveRunwayFree()) {
        CRunwayIter walk(airport->GetRunways());
        while (CRunway* runway = walk.next()) {
            CRunwayEndData& first = runway->GetBaseEnd();
            const double lateral = std::fabs(runway->GetLateralOffset(vehicle->GetPosition(), first));
            const double along = runway->GetLongitudinalOffset(vehicle->GetPosition(), first);
            // Allows 100 feet beyond either end. On a 6000 foot runway, an airplane 1500 feet
            // along makes the base end active, and one at 4500 makes it the reciprocal end. The
            // first runway that fits is taken.
            if (lateral < runway->width / 2.0 && along > -100.0 && along < runway->length + 100.0) {
                SetActiveRunway(runway, along < runway->length / 2.0 ? &first : &runway->GetReciprocalEnd());
                break;
            }
        }
    }
    writeATCLog("%s subscribed and became id %d\n", callSignOf(*found), found->GetId());
    return found;
}

void CATCSite::TuneController(CATCSubscription& subscription)
{
    if (!gFrequencySpectrum) return;
    const CComm* comm = subscription.GetComm();
    // A facility without a position of its own transmits from the airport.
    const SPosition transmitter = comm && comm->GetPosition().IsSet() ? comm->GetPosition() : airportPosition;
    subscription.atcListener = gFrequencySpectrum->TuneListener(GetName().getText(), &subscription,
        subscription.frequency, transmitter, subscription.pilotToController);
}

// Destroys the subscription if this site owns it, so the caller's pointer is dead afterwards. One
// that is not in the list only loses its listeners.
void CATCSite::Unsubscribe(CATCSubscription* subscription)
{
    if (!subscription) return;
    writeATCLog("%s unsubscribed\n", callSignOf(*subscription));
    if (gFrequencySpectrum) {
        if (subscription->pilotListener >= 0) gFrequencySpectrum->Untune(subscription->pilotListener);
        if (subscription->atcListener >= 0) gFrequencySpectrum->Untune(subscription->atcListener);
    }
    // Setting -1 marks the listeners as gone, so later checks for a number of 0 or more do not
    // untune them twice.
    subscription->pilotListener = -1;
    subscription->atcListener = -1;
    for (auto it = subscriptions.begin(); it != subscriptions.end(); ++it) {
        if (it->get() != subscription) continue;
        // The radio and the runway are released before the erase, because both steps still read
        // the subscription.
        if (CRadio* radio = subscription->GetRadio()) radio->ReleaseSubscription(subscription);
        if (subscription->GetVehicle()) ReleaseActiveRunway(subscription->GetVehicle());
        subscriptions.erase(it);
        return;
    }
}

void CATCSite::Update(float seconds)
{
    // A player airplane that nobody flies (neither the user nor an AI
    // pilot) has nobody to talk to.
    const CWorldObject* user = gSituation ? gSituation->FindControlled() : nullptr;
    // Walking by index and reading the size each time keeps the loop valid if an update adds a
    // subscription, which would invalidate iterators.
    for (size_t i = 0; i < subscriptions.size(); ++i) {
        CATCSubscription& each = *subscriptions[i];
        if (!each.GetGoal()) continue;
        const CVehicle* vehicle = each.GetVehicle();
        if (vehicle && vehicle->TestGestalt(kGestaltUserVehicle) && !vehicle->GetAIPilotObject() &&
            static_cast<const CWorldObject*>(vehicle) != user)
            continue;
        each.Update(seconds);
    }
}

// Code 1200 never counts as taken, so any number of airplanes may share it. The asking
// subscription is left out, or its own code would seem to be in use.
bool CATCSite::IsSquawkInUse(int32_t code, const CATCSubscription* asking) const
{
    if (code == 1200) return false;
    for (const auto& each : subscriptions)
        if (each.get() != asking && each->desiredSquawkCode == code) return true;
    return false;
}

// The runway's user is a plain pointer, so it has to be cleared before the object it points to
// disappears.
void CATCSite::ForgetObject(const CWorldObject* object)
{
    if (activeRunwayUser && static_cast<const CWorldObject*>(activeRunwayUser) == object) activeRunwayUser = nullptr;
}

// ---- information

CWeatherStatus CATCSite::GetWeatherStatus()
{
    if (!weather || !gWeather) return CWeatherStatus();
    // The report with the values the weather gives at the airport now (the
    // nearest station's report alone carries no wind or altimeter).
    return weather->GetLocalWeatherStatus(airportPosition);
}

bool CATCSite::FindComm(int32_t serviceBits, CComm& out) const
{
    if (!airport) return false;
    CCommIter walk(airport->GetComms());
    while (CComm* comm = walk.next()) {
        // Every requested bit must be present. A facility of type 6 answers a request for 2 but
        // not one for 8 or 10.
        if ((comm->GetType() & serviceBits) != serviceBits) continue;
        out.CopyFrom(*comm);
        // The copy carries only the requested services. Subscribe compares this type with the
        // running conversation's, so a different request restarts it.
        out.SetType(serviceBits);
        return true;
    }
    return false;
}

bool CATCSite::FindCommOnFrequency(float frequency, CComm& out) const
{
    if (!airport) return false;
    CCommIter walk(airport->GetComms());
    while (CComm* comm = walk.next()) {
        if (!sameFrequency(comm->GetFrequency(0), frequency)) continue;
        out.CopyFrom(*comm);
        return true;
    }
    return false;
}

// ---- stream

int CATCSite::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'rprt': stream.ReadString(airportKey); break;
    case 'actu': stream.ReadString(activeRunwayUserName); break;
    case 'stNm': stream.ReadString(stationName); break;
    case 'wind': stream.ReadFloat(windHeading); break;
    case 'sbsr': {
        auto read = std::make_unique<CATCSubscription>();
        read->ReadObject(stream, true);
        // The listener numbers were those of the run that saved it.
        read->atcListener = -1;
        read->pilotListener = -1;
        // Added without a radio; that is how BindRestored later recognizes it as still unbound.
        subscriptions.push_back(std::move(read));
        break;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
    return kTagHandled;
}

void CATCSite::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (!airport) return;
    stream.WriteTag('rprt', "---- airportKey ----");
    stream.WriteString(airportKey);
    if (activeRunwayUser) {
        stream.WriteTag('actu', "---- active runway user ----");
        stream.WriteString(activeRunwayUser->GetName());
    }
    stream.WriteTag('wind', "---- wind heading when active was chosen ----");
    stream.WriteFloat(windHeading);
    const CWorldObject* viewed = gSituation ? gSituation->FindControlled() : nullptr;
    for (auto& each : subscriptions) {
        // Only the viewed airplane's conversation is saved, since BindRestored can give one back
        // to no other. The null check also keeps a subscription without a vehicle from matching
        // when nothing is viewed.
        if (!viewed || static_cast<const CWorldObject*>(each->GetVehicle()) != viewed) continue;
        stream.WriteTag('sbsr', "---- ATC subscription ----");
        each->WriteObject(stream);
    }
}

// A restored subscription had no radio, airplane or facility: the viewed
// airplane's com radio 1 on its frequency takes it over, or it goes.
void CATCSite::BindRestored()
{
    CVehicle* viewed = gSituation ? dynamic_cast<CVehicle*>(gSituation->FindControlled()) : nullptr;
    CRadio* radio = viewed ? static_cast<CRadio*>(viewed->GetRadio(1, 1)) : nullptr;
    // The index moves on only when an entry stays. After an erase the next entry sits at the same
    // index.
    for (size_t i = 0; i < subscriptions.size();) {
        CATCSubscription& restored = *subscriptions[i];
        if (restored.GetRadio()) {
            ++i;
            continue;
        }
        const bool tuned = radio && sameFrequency(radio->GetCommFrequency(0), restored.frequency);
        CATCSubscription* current = tuned ? radio->GetSubscription() : nullptr;
        // The radio is already talking to this site, so its live subscription takes over the
        // restored conversation and the restored object is dropped.
        if (current && current->GetSite() == this) {
            current->TakeConversation(restored);
        } else if (tuned && !current && AdoptRestored(restored, *radio, *viewed)) {
            ++i;
            continue;
        }
        subscriptions.erase(subscriptions.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The restored conversation goes on as a tuned one: the facility of its
// frequency (the airport's, else the one the radio chooses), the radio's
// and the controller's listeners, the queued messages addressed to them,
// and the goal tree acting for it (a fresh root without one).
bool CATCSite::AdoptRestored(CATCSubscription& restored, CRadio& radio, CVehicle& airplane)
{
    restored.Attach(this, &radio, &airplane, restored.frequency);
    CComm facility;
    const bool known = FindCommOnFrequency(restored.frequency, facility);
    // On false the caller erases the restored subscription, so nothing after this may have been
    // set up yet.
    if (!radio.AdoptSubscription(&restored, known ? &facility : nullptr)) return false;
    // Read back from the radio, because with no known facility the radio has picked one itself.
    restored.SetComm(radio.GetComm());
    TuneController(restored);
    restored.ReAddress();
    if (restored.GetGoal()) restored.GetGoal()->Bind(&restored);
    else restored.StartGoal();
    return true;
}

void CATCSite::Resolve()
{
    // Init overwrites windHeading with the present weather, so the saved value is kept here and
    // the runway chosen again from it.
    const float stored = windHeading;
    if (!airport && airportKey.getLength() > 0) Init(airportKey);
    if (airport) ChooseActiveRunway(stored);
    activeRunwayUser = nullptr;
    if (gSituation && activeRunwayUserName.getLength() > 0 && !(activeRunwayUserName == VRKStr("NO-ID"))) {
        // The cast gives null when the name is unknown or belongs to something other than a
        // vehicle, and the runway is then free.
        activeRunwayUser = dynamic_cast<CVehicle*>(gSituation->FindByName(activeRunwayUserName.getText()));
    }
    // Comes last because finding a restored conversation's facility needs the airport that Init
    // loads.
    BindRestored();
}
