#pragma once
// The elements of a route graph over the navigation database: a waypoint
// node keyed by a database record, its airport and fix variants that load
// their own records, and an edge that carries a length in feet and an
// altitude. The factory makes them under 'lnod' and 'ledg', so a route graph
// can be kept as a tagged stream.
#include <cstdint>

#include "scenery/database/record_arrays.h"
#include "sim/navigation/lat_lon_graph.h"

class CPlanEdge : public CLatLonGraphEdge {
public:
    CPlanEdge() { type = STag('plne'); }
    CPlanEdge(const CPlanEdge& other) = default;

    // Feet, not nautical miles.
    void ComputeLength() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CLatLonGraphEdge* Clone() const override;

    int32_t altitude = 0; // ft
    int32_t planValue1 = 0;
    int32_t planValue2 = 0;
    float planFloat1 = -1.0F;
    float planFloat2 = -1.0F;
};

// The node's name is the database key of the record it stands for.
class CPlanWaypoint : public CLatLonGraphNode {
public:
    CPlanWaypoint() { type = STag('plwy'); }
    CPlanWaypoint(const CPlanWaypoint& other) = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CLatLonGraphNode* Clone() const override;
    // The record's position and name; a key without a record changes nothing.
    virtual void LoadFromDatabase() { }

    VRKStr displayName;
    float planFloat = 0.0F;
    int32_t planValue1 = 0;
    int32_t planValue2 = 0;
};

class CPlanAirport : public CPlanWaypoint {
public:
    CPlanAirport() { type = STag('plar'); }
    // Takes the runway key, and reloads the runway when it differs.
    CPlanAirport(const CPlanAirport& other);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CLatLonGraphNode* Clone() const override;
    void LoadFromDatabase() override;
    // The runway record of the runway key; nothing without one.
    void LoadRunway();

    VRKStr runwayKey;
    SAirportRecord airport = {};
    SRunwayRecord runway = {};
};

class CPlanFix : public CPlanWaypoint {
public:
    CPlanFix() { type = STag('plfx'); }
    CPlanFix(const CPlanFix& other) = default;

    CLatLonGraphNode* Clone() const override;
    void LoadFromDatabase() override;

    SWaypointRecord fix = {};
};

// The factory's creation of the four elements.
void installRouteGraph();
