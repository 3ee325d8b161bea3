#pragma once
// CATCSite: the ATC facility of one airport (or an area "Center" without
// one): the airport as the navigation database gives it, the runway in use
// and the airplane cleared onto it, the weather there, and a subscription
// for every radio talking to it.
//
// Runway axes: the axis points from the active threshold out along the
// approach (against the landing direction), so along-runway distances are
// positive on the approach side; the cross axis points to the right of the
// landing direction. Both distances are nautical miles.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"
#include "sky/weather/weather_status.h"

class CAirport;
class CATCManager;
class CATCSubscription;
class CComm;
class CObjectWeatherData;
class CRadio;
class CRunway;
class CRunwayEndData;
class CSegmentManager;
class CTaxiwayGraph;
class CVehicle;
class CWorldObject;

class CATCSite : public CStreamableObject {
public:
    CATCSite();
    ~CATCSite() override;
    CATCSite(const CATCSite&) = delete;
    CATCSite& operator=(const CATCSite&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual void Resolve();

    // Loads the airport of the key (none for an empty or unknown key),
    // registers the weather there and picks the runway for its wind.
    void Init(const VRKStr& key);
    void SetManager(CATCManager* owner) { manager = owner; }
    CATCManager* GetManager() const { return manager; }
    // The FAA identifier, else the ICAO one; "Center" without an airport.
    VRKStr GetName() const;
    const VRKStr& GetAirportKey() const { return airportKey; }
    void SetAirportKey(const VRKStr& key) { airportKey = key; }
    CAirport* GetAirport() const { return airport.get(); }
    const SPosition& GetAirportPosition() const { return airportPosition; }

    // ---- subscriptions
    CATCSubscription* Subscribe(CRadio& radio, const CComm& comm, float frequency);
    void Unsubscribe(CATCSubscription* subscription);
    void Update(float seconds);
    bool IsSquawkInUse(int32_t code, const CATCSubscription* asking) const;
    int32_t GetSubscriptionCount() const { return static_cast<int32_t>(subscriptions.size()); }
    CATCSubscription* GetSubscription(int32_t index) const;
    bool HasSubscription(const CATCSubscription* subscription) const;
    // A world object that goes: it no longer holds the runway, and its
    // subscriptions forget it.
    void ForgetObject(const CWorldObject* object);

    // ---- runway
    // The wind heading is where the wind blows to (degrees).
    void ChooseActiveRunway(float windHeading);
    void SetActiveRunway(CRunway* runway, CRunwayEndData* end);
    CRunway* GetActiveRunway() const { return activeRunway; }
    CRunwayEndData* GetActiveRunwayEnd() const { return activeRunwayEnd; }
    bool IsActiveRunwayFree() const { return activeRunwayUser == nullptr; }
    bool ClaimActiveRunway(CVehicle* vehicle);
    void ReleaseActiveRunway(const CVehicle* vehicle);
    CVehicle* GetActiveRunwayUser() const { return activeRunwayUser; }
    double AlongRunwayDistance(const SPosition& position) const;
    double CrossRunwayDistance(const SPosition& position) const;
    // Statute miles along and across, from the active threshold.
    SPosition PointFromRunway(double milesAlong, double milesAcross) const;
    const SVector& GetRunwayAxis() const { return runwayAxis; }
    const SVector& GetRunwayCrossAxis() const { return runwayCrossAxis; }
    float GetWindHeading() const { return windHeading; }
    // Inside the active runway's rectangle.
    bool IsOnActiveRunway(const SPosition& position) const;
    // Lined up for takeoff: less than 200 ft beside the runway's edge and
    // from 130 ft before the active threshold to a quarter of the length.
    bool IsAtTakeoffPosition(const SPosition& position) const;
    // Where an airplane joins the active runway: the taxiway node nearest
    // the active threshold, else 250 ft right of it (the airport's position
    // without a runway).
    SPosition GetRunwayEntryPoint() const;

    // ---- taxi routes (headings in radians, 0 north, east positive)
    // Straight segments along the taxiway graph's route from the node
    // nearest `from` to the node nearest `to`, appended to the target.
    bool FindTaxiPath(const SPosition& from, const SPosition& to, double heading, CSegmentManager& target) const;
    bool FindTaxiPathToActiveRunway(const SPosition& from, double heading, CSegmentManager& target) const;
    // To the parking node (flow 2) nearest `from`, whose position goes to
    // `end`.
    bool FindTaxiPathToNode(const SPosition& from, double heading, CSegmentManager& target, SPosition& end) const;
    const CTaxiwayGraph& GetTaxiwayGraph() const { return *taxiwayGraph; }

    // ---- information
    CWeatherStatus GetWeatherStatus();
    // The first facility offering the bits, copied with only those bits.
    bool FindComm(int32_t serviceBits, CComm& out) const;
    // The airport's first facility on the frequency (to the kHz), copied.
    bool FindCommOnFrequency(float frequency, CComm& out) const;

    int32_t aiPlaneRefCount = 0;

private:
    void BindRestored();
    bool AdoptRestored(CATCSubscription& restored, CRadio& radio, CVehicle& airplane);
    // The controller's side of the subscription on the frequency space, at
    // its facility (the airport without a placed one).
    void TuneController(CATCSubscription& subscription);
    // The airport's graph file by its FAA name, else its ICAO name; a
    // damaged file leaves the graph empty.
    void LoadTaxiwayGraph();

    SVector runwayAxis;
    SVector runwayCrossAxis;
    CATCManager* manager = nullptr;
    VRKStr airportKey;
    std::unique_ptr<CAirport> airport;
    std::vector<std::unique_ptr<CATCSubscription>> subscriptions;
    std::unique_ptr<CTaxiwayGraph> taxiwayGraph;
    SPosition airportPosition;
    std::unique_ptr<CObjectWeatherData> weather;
    VRKStr stationName;
    CRunway* activeRunway = nullptr;
    CRunwayEndData* activeRunwayEnd = nullptr;
    CVehicle* activeRunwayUser = nullptr;
    VRKStr activeRunwayUserName;
    float windHeading = 0.0f;
};
