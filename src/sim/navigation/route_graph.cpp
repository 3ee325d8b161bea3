/*
 * Streams the route graph's nodes and edges and fills the nodes from the navigation database. A
 * node's stream holds its key, position and display name but not its database record, and reading
 * it starts no lookup: LoadFromDatabase has to be called afterwards to fill the airport, runway or
 * fix record. Lookups share findRecord, which goes from a key through a table's index to the raw
 * bytes, and the loaders then pick fields out of those bytes by offset.
 */
#include "sim/navigation/route_graph.h"

#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/byte_order.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/database/database.h"

namespace {

// The first record the index finds for a key, copied out; false without one.
bool findRecord(const char* table, const char* index, const VRKStr& key, uint8_t* out, int32_t size)
{
    // An empty key is answered before any table is opened, so an airport without a runway key
    // costs no lookup.
    if (key.getLength() == 0) return false;
    CDatabase database;
    database.OpenWithIndex(table, index);
    // A table whose records are shorter than the size asked for is refused, as they could not fill
    // the caller's buffer.
    if (!database.isOpen() || !database.hasIndex() || database.header().recordSize < size) return false;
    const CRecordList found = database.FindText(key.getText());
    return found.GetCount() > 0 && database.ReadRecordAt(found.GetAt(0), out, size);
}

std::string recordName(const uint8_t* record, int offset, int width)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    // The text may fill its whole field without a terminator, so the width bounds the scan.
    // Padding then goes: "KSFO" and four spaces in a field of 8 count 8, then 4.
    size_t length = 0;
    while (length < static_cast<size_t>(width) && text[length] != '\0') ++length;
    while (length > 0 && text[length - 1] == ' ') --length;
    return std::string(text, length);
}

template <class T>
CStreamableObject* createNode()
{
    T* nodeClone = new (std::nothrow) T;
    VRK_CHECK(nodeClone != NULL);
    if (!nodeClone) VRK_RAISE("No memory to clone node", gMsgOutOfMemory);
    return nodeClone;
}

CStreamableObject* createEdge()
{
    auto* edgeClone = new (std::nothrow) CPlanEdge;
    VRK_CHECK(edgeClone != NULL);
    if (!edgeClone) VRK_RAISE("No memory to clone edge", gMsgOutOfMemory);
    return edgeClone;
}

} // namespace

// ---------------------------------------------------------------- edge

void CPlanEdge::ComputeLength()
{
    if (!from || !to) return;
    // The base class's EndRead reaches this override, so an edge read from a stream is in feet
    // too.
    length = static_cast<float>(from->position.DistanceTo(to->position));
}

int CPlanEdge::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'altd') {
        stream.ReadInt(altitude);
        return kTagHandled;
    }
    return CLatLonGraphEdge::ReadTag(tag, stream);
}

void CPlanEdge::WriteTags(CStream& stream)
{
    CLatLonGraphEdge::WriteTags(stream);
    stream.WriteTag('altd', "---- altitude ----");
    stream.WriteInt(altitude);
}

CLatLonGraphEdge* CPlanEdge::Clone() const { return new (std::nothrow) CPlanEdge(*this); }

// ---------------------------------------------------------------- waypoint

int CPlanWaypoint::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // The tag 'name' fills displayName, while the member called name, the key for the lookups,
    // travels as 'dbky'.
    case 'name': stream.ReadString(displayName); return kTagHandled;
    case 'dbky': stream.ReadString(name); return kTagHandled;
    default: return CLatLonGraphNode::ReadTag(tag, stream);
    }
}

void CPlanWaypoint::WriteTags(CStream& stream)
{
    CLatLonGraphNode::WriteTags(stream);
    if (displayName.getLength() > 0) {
        stream.WriteTag('name', "---- waypoint name ----");
        stream.WriteString(displayName);
    }
    stream.WriteTag('dbky', "-- database key --");
    stream.WriteString(name);
}

CLatLonGraphNode* CPlanWaypoint::Clone() const { return new (std::nothrow) CPlanWaypoint(*this); }

// ---------------------------------------------------------------- airport

CPlanAirport::CPlanAirport(const CPlanAirport& other)
    : CPlanWaypoint(other)
    , airport(other.airport)
    , runway(other.runway)
{
    // A fresh copy has no runway key yet: it reads the runway of the one it
    // takes.
    runwayKey = other.runwayKey;
    // The runway record was already copied above, so a failed lookup leaves that copy in place.
    if (runwayKey.getLength() > 0) LoadRunway();
}

int CPlanAirport::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'rnky') {
        stream.ReadString(runwayKey);
        return kTagHandled;
    }
    return CPlanWaypoint::ReadTag(tag, stream);
}

void CPlanAirport::WriteTags(CStream& stream)
{
    CPlanWaypoint::WriteTags(stream);
    if (runwayKey.getLength() == 0) return;
    stream.WriteTag('rnky', "---- runway key ----");
    stream.WriteString(runwayKey);
}

CLatLonGraphNode* CPlanAirport::Clone() const { return new (std::nothrow) CPlanAirport(*this); }

void CPlanAirport::LoadFromDatabase()
{
    SAirportRecord record;
    if (findRecord("airport", "airport", name, record.bytes, kAirportRecordSize)) {
        airport = record;
        // The fields follow one another without padding: 93 + 8 = 101, 101 + 8 = 109. The cast
        // keeps a value below zero negative, FFFFFFF6 becoming -10.
        position = SPosition(loadLEDouble(airport.bytes + 93), loadLEDouble(airport.bytes + 101),
                             static_cast<int32_t>(loadLE32(airport.bytes + 109)), 1);
        displayName = recordName(airport.bytes, 23, 40).c_str();
    }
    // Done even when the airport was not found, since the runway has its own key and table.
    LoadRunway();
}

void CPlanAirport::LoadRunway()
{
    SRunwayRecord record;
    // Read into a local record first, so a failed lookup leaves the runway as it was.
    if (findRecord("runway", "runway", runwayKey, record.bytes, kRunwayRecordSize)) runway = record;
}

// ---------------------------------------------------------------- fix

CLatLonGraphNode* CPlanFix::Clone() const { return new (std::nothrow) CPlanFix(*this); }

void CPlanFix::LoadFromDatabase()
{
    SWaypointRecord record;
    if (!findRecord("waypoint", "waykey", name, record.bytes, kWaypointRecordSize)) return;
    fix = record;
    position = SPosition(loadLEDouble(fix.bytes + 55), loadLEDouble(fix.bytes + 63), 0.0, 1);
    displayName = recordName(fix.bytes, 14, 24).c_str();
}

void installRouteGraph()
{
    // The second tag of each pair must stay equal to the type that the created class sets in its
    // constructor.
    setTypeCreator(STag('lnod'), STag('plwy'), &createNode<CPlanWaypoint>);
    setTypeCreator(STag('lnod'), STag('plar'), &createNode<CPlanAirport>);
    setTypeCreator(STag('lnod'), STag('plfx'), &createNode<CPlanFix>);
    setTypeCreator(STag('ledg'), STag('plne'), &createEdge);
}
