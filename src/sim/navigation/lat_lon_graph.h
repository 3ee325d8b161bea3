#pragma once
// A small graph of geographic points: nodes with a name and a position that
// list their edges, and edges that join two nodes and carry their length.
// The route-planning elements derive from both. Who owns the nodes and
// edges, and how a graph is searched, belongs to the code that builds it: a
// node never owns its edges, nor an edge its nodes.
#include <cstdint>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CLatLonGraphEdge;

// The edges of a node (not owned).
using CLatLonGraphEdgeList = std::vector<CLatLonGraphEdge*>;

class CLatLonGraphNode : public CStreamableObject {
public:
    CLatLonGraphNode() = default;
    // Name, tag, position and both integers; the copy has no edges.
    CLatLonGraphNode(const CLatLonGraphNode& other);
    CLatLonGraphNode& operator=(const CLatLonGraphNode&) = delete;
    ~CLatLonGraphNode() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // A plain node, whatever the class of this one.
    virtual CLatLonGraphNode* CreateEmpty() const;
    virtual CLatLonGraphNode* Clone() const;

    CLatLonGraphEdgeList edges;
    // The node's key or name (a navigation-database key in the route graph).
    VRKStr name;
    STag type { 'lnod' };
    SPosition position;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

class CLatLonGraphEdge : public CStreamableObject {
public:
    CLatLonGraphEdge() = default;
    // The same two nodes, not copies of them.
    CLatLonGraphEdge(const CLatLonGraphEdge& other) = default;
    CLatLonGraphEdge& operator=(const CLatLonGraphEdge&) = delete;
    ~CLatLonGraphEdge() override = default;

    // The length from the two nodes' positions; without both nodes (an edge
    // read alone) it stays as it was.
    virtual void ComputeLength();
    int EndRead() override;
    virtual CLatLonGraphEdge* Clone() const;

    CLatLonGraphNode* from = nullptr;
    CLatLonGraphNode* to = nullptr;
    STag type { 'ledg' };
    // Nautical miles for a plain edge.
    float length = 0.0F;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

// The order of lists of nodes: by name, byte by byte, case-sensitive.
class CLatLonGraphNodeFilter {
public:
    virtual ~CLatLonGraphNodeFilter() = default;
    // -1, 0 or 1.
    virtual int Compare(const CLatLonGraphNode& a, const CLatLonGraphNode& b) const;
};
extern const CLatLonGraphNodeFilter gLatLonGraphNodeFilter;
