/*
 * Copies, streams, measures and orders the nodes and edges of a graph of geographic points. The
 * node adds only its position to the stream, so a derived class must write the name itself if it
 * is to come back. An edge is measured when its read ends, through the virtual ComputeLength, so a
 * derived edge can use another unit.
 */
#include "sim/navigation/lat_lon_graph.h"

#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"

const CLatLonGraphNodeFilter gLatLonGraphNodeFilter;

CLatLonGraphNode::CLatLonGraphNode(const CLatLonGraphNode& other)
    : CStreamableObject(other)
    , name(other.name)
    , type(other.type)
    , position(other.position)
    , value1(other.value1)
    , value2(other.value2)
{
}

int CLatLonGraphNode::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'llps') {
        stream.ReadPosition(position);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CLatLonGraphNode::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('llps', "---- position ----");
    stream.WritePosition(position);
}

CLatLonGraphNode* CLatLonGraphNode::CreateEmpty() const
{
    auto* nodeClone = new (std::nothrow) CLatLonGraphNode;
    VRK_CHECK(nodeClone != NULL);
    if (!nodeClone) VRK_RAISE("No memory to clone node", gMsgOutOfMemory);
    return nodeClone;
}

// Null when memory runs out, where CreateEmpty raises an error instead.
CLatLonGraphNode* CLatLonGraphNode::Clone() const { return new (std::nothrow) CLatLonGraphNode(*this); }

void CLatLonGraphEdge::ComputeLength()
{
    if (!from || !to) return;
    // Feet to nautical miles: 12152 ft gives 2.0.
    length = static_cast<float>(from->position.DistanceTo(to->position) * (1.0 / 6076.0));
}

int CLatLonGraphEdge::EndRead()
{
    ComputeLength();
    return CStreamableObject::EndRead();
}

CLatLonGraphEdge* CLatLonGraphEdge::Clone() const { return new (std::nothrow) CLatLonGraphEdge(*this); }

int CLatLonGraphNodeFilter::Compare(const CLatLonGraphNode& a, const CLatLonGraphNode& b) const
{
    const int order = std::strcmp(a.name.getText(), b.name.getText());
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
