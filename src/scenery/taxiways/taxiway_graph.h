#pragma once
// The taxiway graph of one airport: nodes at the ends, junctions and bends of
// the taxiway and runway centrelines, edges along them with a width and a
// type, all in a flat frame of feet (x east, y up, z north) around the
// graph's origin. The editor builds and tidies it, the surface generator
// turns it into pavement, markings and lights, ATC and the AI pilots ask it
// for sources, sinks and taxi routes.
//
// The node list stays in ascending x so that a location is found by a binary
// search; the graph owns every node and edge, the adjacency lists only point
// at edges.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

class CStream;
class CTaxiwayEdge;
class CTaxiwayEdgeGrid;
class CTaxiwayGraph;

// Node flow: where traffic enters (a gate or ramp exit) or leaves (a runway
// holding point) the taxiways.
inline constexpr int32_t kTaxiwayFlowNone = 0;
inline constexpr int32_t kTaxiwayFlowSource = 1;
inline constexpr int32_t kTaxiwayFlowSink = 2;

// Edge types; any other value is kept and counts as "not a taxiway".
inline constexpr int32_t kTaxiwayEdgeRunway = 0;
inline constexpr int32_t kTaxiwayEdgeTaxiway = 1;

// Map colours (palette indices) that validation writes.
inline constexpr int32_t kTaxiwayColourProblem = 1;
inline constexpr int32_t kTaxiwayColourGood = 2;

using CTaxiwayEdgeList = std::vector<CTaxiwayEdge*>;

// The taxiway editor's step drawing, for watching the map being drawn: the
// frame is shown after each edge. Off; no command turns it on.
extern bool gTaxiwayStepDrawing;

class CTaxiwayNode : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The edge's other node; asserts that this node is one of its ends.
    CTaxiwayNode* OtherEnd(const CTaxiwayEdge* edge) const;
    bool TouchesRunway() const;
    // Asserts that every adjacent edge ends here and is listed once.
    void CheckAdjacency() const;
    // Puts edges 2..n in ascending turn angle from the far end of edge 1
    // through this node to their far ends (sharpest right turn first), which
    // is counter-clockwise order around the node starting after edge 1.
    void SortAdjacency();
    bool IsInAdjacency(const CTaxiwayEdge* edge) const;

    SVector loc;
    // Scratch of the passes (visited, merged, processed).
    int32_t visited = 0;
    // Map palette index written by validation.
    int32_t colour = 0;
    int32_t flow = kTaxiwayFlowNone;
    CTaxiwayEdgeList adjacencyList;
};

// An extent in the plane of the frame.
struct STaxiwayEdgeBox {
    double minX, maxX, minZ, maxZ;
};

class CTaxiwayEdge : public CStreamableObject {
public:
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Asserts the edge's invariants (distinct ends at distinct locations, in
    // both adjacency lists).
    void Check() const;
    void ComputeLength();
    // Distance in the x-z plane from the location to the segment; false when
    // the location's foot does not fall on it.
    bool DistanceTo(const SVector& location, double& distance) const;
    bool Contains(const SVector& location) const;
    // The box outside which Contains holds for no location; false for an
    // edge without extent in the plane, which only the full test judges.
    bool ReachBox(STaxiwayEdgeBox& box) const;
    bool IsRunway() const { return type == kTaxiwayEdgeRunway; }
    bool IsTaxiway() const { return type == kTaxiwayEdgeTaxiway; }
    bool Joins(const CTaxiwayNode* a, const CTaxiwayNode* b) const
    {
        return (node1 == a && node2 == b) || (node1 == b && node2 == a);
    }

    CTaxiwayNode* node1 = nullptr;
    CTaxiwayNode* node2 = nullptr;
    float length = 0.0f;       // feet, derived from the two locations
    float reserved = 0.0f;     // always 0
    float thickness = 0.0f;    // feet, full width of the pavement
    int32_t type = kTaxiwayEdgeTaxiway;
    int32_t flagged = 0;       // scratch: reached, duplicate, crossing
    int32_t noPolygon = 0;     // routes, but makes no pavement, markings or lights
    int32_t colour = 0;
};

// One point of a taxi route; node is null for the free start and end points.
struct STaxiwayWaypoint {
    SVector loc;
    CTaxiwayNode* node = nullptr;
    int32_t reserved = 0;
};
using CTaxiwayWaypointList = std::vector<STaxiwayWaypoint>;

struct STaxiwayRunway {
    SVector start;
    SVector end;
    float width = 0.0f;
};

// What runway import needs of an airport. The airport database answers it
// (by FAA identifier, then by ICAO identifier); until it is installed no
// airport is found.
struct STaxiwayAirportRunway {
    SPosition end1;
    SPosition end2;
    float width = 0.0f;  // feet
};
struct STaxiwayAirportInfo {
    SPosition position;
    std::vector<STaxiwayAirportRunway> runways;
};
class CTaxiwayAirportSource {
public:
    virtual ~CTaxiwayAirportSource() = default;
    virtual bool FindAirport(const char* identifier, STaxiwayAirportInfo& airport) = 0;
};
// Installs the source (null: none); returns the one it replaces.
CTaxiwayAirportSource* setTaxiwayAirportSource(CTaxiwayAirportSource* source);
CTaxiwayAirportSource* taxiwayAirportSource();

// The name of an airport's graph file in "data" for one of its identifiers:
// upper case, "_" after the device names of the old file systems (CON, COM,
// LPT, PRN), then ".bgr"; "" when the identifier cannot name one (empty, or
// other than letters and digits).
std::string graphFileName(const VRKStr& identifier);

class CTaxiwayPolygonSet;
class CTaxiwayLightList;

class CTaxiwayGraph : public CStreamableObject {
public:
    static constexpr int kMaxRunways = 10;
    // SplitCrossings refuses graphs that grow past this many edges.
    static constexpr int kMaxSplitEdges = 20000;
    // The file Tidy saves the graph to when a step fails.
    static constexpr const char* kDebugFileName = "taxidbg.gph";

    CTaxiwayGraph();
    ~CTaxiwayGraph() override;
    CTaxiwayGraph(const CTaxiwayGraph&) = delete;
    CTaxiwayGraph& operator=(const CTaxiwayGraph&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int EndRead() override;
    // The text form (".gph", with comments) or the binary form (".bgr") in
    // the data folder; the extension decides.
    virtual void Save(const char* name);
    virtual void Load(const char* name);

    // Construction and clean-up.
    void Clear();
    void CopyFrom(const CTaxiwayGraph& other);
    // The two graphs trade nodes, edges, runways and origins; names stay.
    void SwapContents(CTaxiwayGraph& other) noexcept;

    // Building.
    // The node within 1 ft that the binary search meets, or the node at
    // exactly the location among those of equal x; `insertAt` is the 0-based
    // place where a new node for the location keeps the list in x order.
    CTaxiwayNode* FindNode(const SVector& location, int32_t& insertAt) const;
    CTaxiwayNode* FindOrAddNode(const SVector& location);
    CTaxiwayNode* FindNodeNear(const SVector& location, double tolerance) const;
    // Null when the two nodes stand at one location.
    CTaxiwayEdge* AddEdge(CTaxiwayNode* node1, CTaxiwayNode* node2, float thickness, int32_t type);
    CTaxiwayEdge* AddEdgeTo(CTaxiwayNode* node1, const SVector& location, float thickness, int32_t type);
    void AddPath(const std::vector<SPosition>& positions, const SPosition& origin, float thickness, int32_t type);
    // False (nothing added) when the runway table is full.
    bool AddRunway(const SPosition& position1, const SPosition& position2, const SPosition& origin, float width);
    // Fills the runway table from the airport; false when it is not found.
    bool ImportRunways(const char* identifier);
    void Translate(const SVector& offset);
    // The node to a new place; the node list stays in x order and the
    // node's edges keep their lengths right.
    void MoveNode(CTaxiwayNode* node, const SVector& location);
    // Every node down to height 0.
    void FlattenNodes();
    void TranslateTaxiways(const SVector& offset);

    // Removal.
    void RemoveEdge(CTaxiwayEdge* edge);
    void RemoveEdgesBetween(CTaxiwayNode* a, CTaxiwayNode* b);
    void RemoveNode(CTaxiwayNode* node);
    void RemoveFlaggedNodes();
    void RemoveFlaggedEdges();
    void RemoveNoPolygonEdges();
    void RemoveRunways();
    void RemoveDegenerateEdges();
    void RemoveDuplicateEdges();
    void ClearNodeFlags();
    void ClearEdgeFlags();

    // Tidying.
    void MergeNodes(double tolerance);
    void MergeNodePair(CTaxiwayNode* keep, CTaxiwayNode* drop);
    void SnapNodeToEdge(CTaxiwayEdge* edge, CTaxiwayEdge* through, CTaxiwayNode* node);
    void JoinEdges(CTaxiwayEdge* edge, CTaxiwayEdge* other);
    void ConnectTJunctions();
    void SplitCrossings();
    bool Tidy(double tolerance);
    void Validate();
    void CheckCorners();

    // Queries.
    CTaxiwayNode* NearestNode(const SVector& location) const;
    CTaxiwayNode* NearestSourceNode(const SVector& location) const;
    CTaxiwayNode* NearestSinkNode(const SVector& location) const;
    CTaxiwayNode* NearestSource(const SPosition& position) const;
    CTaxiwayNode* NearestSink(const SPosition& position) const;
    CTaxiwayEdge* EdgeAt(const SVector& location) const;
    CTaxiwayEdge* FindEdgeUnderNode(const CTaxiwayNode* node) const;
    void GetBounds(SVector& min, SVector& max) const;
    int32_t IndexOfNode(const CTaxiwayNode* node) const;
    int32_t CountRunwayEdges(const CTaxiwayNode* node) const;
    // The frame point of a position (y 0: graph operations work in the plane).
    SVector ToFrame(const SPosition& position) const;

    // Routing: `path` runs from the destination back to the start.
    bool SearchPath(CTaxiwayNode* start, CTaxiwayNode* destination, std::vector<CTaxiwayNode*>& path,
                    double& cost) const;
    // Heading in radians, 0 north, increasing toward east.
    bool FindRoute(const SPosition& from, const SPosition& to, double heading, CTaxiwayWaypointList& waypoints,
                   double& length) const;

    // The map view, through the current 3-D window of the renderer.
    CTaxiwayNode* PickNode(int32_t screenX, int32_t screenY) const;
    CTaxiwayEdge* PickEdge(int32_t screenX, int32_t screenY) const;
    void DrawMap(const CTaxiwayNode* selectedNode = nullptr, const CTaxiwayEdge* selectedEdge = nullptr) const;

    // Surfaces: parts bits 1 pavement, 2 edge markings, 4 centrelines, 8 lights.
    void BuildSurfaces(CTaxiwayPolygonSet& polygons, CTaxiwayLightList& lights, int32_t parts);
    bool LeadLineAllowed(const CTaxiwayNode* node, const CTaxiwayEdge* edge) const;

    const std::vector<CTaxiwayNode*>& GetNodes() const { return nodeList; }
    const std::vector<CTaxiwayEdge*>& GetEdges() const { return edgeList; }
    int32_t GetNodeCount() const { return static_cast<int32_t>(nodeList.size()); }
    int32_t GetEdgeCount() const { return static_cast<int32_t>(edgeList.size()); }
    int32_t GetRunwayCount() const { return runwayCount; }
    const STaxiwayRunway& GetRunway(int32_t index) const { return runways[index]; }

    VRKStr name;
    // The key of the airport the navigation lists loaded the graph for.
    VRKStr airportKey;
    SPosition origin;

private:
    void InsertNode(CTaxiwayNode* node, int32_t position);
    // Takes the edge out of both adjacency lists and the edge list and
    // deletes it; its nodes stay.
    void DeleteEdge(CTaxiwayEdge* edge);
    // Stable re-sort by x after nodes moved (merge, snap, translate).
    void SortNodes();
    void ReadEdgeItem(CStream& stream);
    [[noreturn]] void RaiseBadContent(const char* what) const;
    // The first of the edges not ending at the node that holds its location.
    static CTaxiwayEdge* FirstEdgeUnder(const std::vector<CTaxiwayEdge*>& edges, const CTaxiwayNode* node);
    // Tells the grid a tidying pass keeps, if any, that an edge's box changed.
    void EdgesMoved(const CTaxiwayNode* node);

    friend class CTaxiwayEdgeGrid;

    std::vector<CTaxiwayNode*> nodeList;
    std::vector<CTaxiwayEdge*> edgeList;
    int32_t runwayCount = 0;
    STaxiwayRunway runways[kMaxRunways];
    // The file being read, named by content errors.
    std::string mSourceName;
    // The edge grid of the running tidying pass, told of every edge made and
    // deleted; null outside one.
    CTaxiwayEdgeGrid* mEdgeGrid = nullptr;
};
