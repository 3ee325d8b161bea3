// The graph as a tagged stream (stream tag "grph"): the text file ".gph" the
// editor writes and reads, and the binary file ".bgr" that scenery packages
// carry for the navigation data.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/polygons/whole_file.h"

namespace {

// Reads and writes the graph as a sequence of tagged items, one for the origin and one for each
// node and edge. An edge names its ends by position among the nodes, so nodes come before the
// edges that use them and the list keeps file order until the whole read is over. Load empties the
// graph, reads the file into memory, lets the tag handlers fill the lists, and validates once the
// nodes are sorted and flat. If reading the object raises, the half-built graph is emptied before
// the exception goes on.
enum class EGraphForm { text, binary };

// The extension decides the form; anything else is refused.
EGraphForm formOf(const char* name)
{
    // The last dot counts, so "a.b.gph" is a text file; the comparison below ignores case.
    const char* dot = std::strrchr(name, '.');
    if (!dot) VRK_RAISE("file name needs extension", gMsgInternalError);
    if (strcasecmp(dot + 1, "gph") == 0) return EGraphForm::text;
    if (strcasecmp(dot + 1, "bgr") == 0) return EGraphForm::binary;
    VRK_RAISE("unrecognized extension", gMsgInternalError);
}

bool finite(const SVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Works on the upper-case form, so "ab1" gives "AB1.bgr" and "con" gives "CON_.bgr". One character
// that is not a letter or digit makes the whole result empty, which also keeps dots and path
// separators out of the name.
std::string graphFileName(const VRKStr& identifier)
{
    std::string name = identifier.getText();
    if (name.empty()) return "";
    for (char& c : name) {
        // The cast to unsigned char is needed because toupper and isalnum are undefined for
        // negative char values other than EOF.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    }
    if (name == "CON" || name == "COM" || name == "LPT" || name == "PRN") name += "_";
    return name + ".bgr";
}

// The source name is empty unless a load has set it, and the message then says "(stream)".
void CTaxiwayGraph::RaiseBadContent(const char* what) const
{
    VRK_RAISE_F(gMsgInternalError, "CTaxiwayGraph::Load - %s : %s", what,
                mSourceName.empty() ? "(stream)" : mSourceName.c_str());
}

int CTaxiwayGraph::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'orgn') {
        stream.ReadPosition(origin);
        return kTagHandled;
    }
    if (tag == 'node') {
        auto node = std::make_unique<CTaxiwayNode>();
        node->ReadObject(stream, true);
        if (!finite(node->loc)) RaiseBadContent("a node location is not a number");
        // The graph lies in the plane: heights are not kept.
        node->loc.y = 0.0;
        // Appended in file order, not by InsertNode: edge items index this order, and sorting here
        // would make them join the wrong nodes.
        nodeList.push_back(node.release());
        return kTagHandled;
    }
    if (tag == 'edge') {
        ReadEdgeItem(stream);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CTaxiwayGraph::ReadEdgeItem(CStream& stream)
{
    int32_t position1 = -1;
    int32_t position2 = -1;
    stream.ReadInt(position1);
    stream.ReadInt(position2);
    // The bound is the number of nodes read so far, so an edge placed ahead of its nodes is
    // refused too. The negative test must come before the casts to size_t below.
    if (position1 < 0 || position2 < 0 || position1 >= GetNodeCount() || position2 >= GetNodeCount())
        RaiseBadContent("an edge names a node that is not in the file");
    // Zero width and the runway type are only what the edge starts with; its own object is read
    // over them next.
    CTaxiwayEdge* edge = AddEdge(nodeList[static_cast<size_t>(position1)],
                                 nodeList[static_cast<size_t>(position2)], 0.0f, kTaxiwayEdgeRunway);
    if (edge) {
        edge->ReadObject(stream, true);
        return;
    }
    // Two nodes at one location make no edge; its object is passed over.
    CTaxiwayEdge dropped;
    dropped.ReadObject(stream, true);
}

void CTaxiwayGraph::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('orgn', "---- lat/lon origin ----");
    stream.WritePosition(origin);
    for (CTaxiwayNode* node : nodeList) {
        stream.WriteTag('node', "---- node ----");
        node->WriteObject(stream);
    }
    for (CTaxiwayEdge* edge : edgeList) {
        stream.WriteTag('edge', "---- edge ----");
        // These positions hold on reading because the loop above wrote the nodes in list order.
        stream.WriteInt(IndexOfNode(edge->node1));
        stream.WriteInt(IndexOfNode(edge->node2));
        edge->WriteObject(stream);
    }
}

// Sorting waits until every edge has been resolved to node pointers; reordering the list then
// leaves the edges intact.
int CTaxiwayGraph::EndRead()
{
    // Files from elsewhere may list nodes out of x order; the search needs it.
    SortNodes();
    return CStreamableObject::EndRead();
}

void CTaxiwayGraph::Save(const char* fileName)
{
    // Decided before anything is written, so a name with a wrong extension raises without touching
    // a file.
    const EGraphForm form = formOf(fileName);
    const bool text = form == EGraphForm::text;
    if (!writeObjectFile("data", fileName, *this, STag('grph'), text, text ? kTextStream : kBinaryStream))
        VRK_RAISE_F(gMsgInternalError, "Could not save file .\\data\\%s", fileName);
}

void CTaxiwayGraph::Load(const char* fileName)
{
    // The old content goes first, so a refused extension or a file that cannot be opened also
    // leaves an empty graph.
    Clear();
    const EGraphForm form = formOf(fileName);
    std::string bytes;
    if (!kegReadWholeFile("data", fileName, bytes))
        VRK_RAISE_F(gMsgInternalError, "Could not open file .\\data\\%s", fileName);
    CSourceNameScope scope(mSourceName, std::string(".\\data\\") + fileName);
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('grph'), false,
                         form == EGraphForm::text ? kTextStream : kBinaryStream);
    try {
        ReadObject(stream, true);
    } catch (...) {
        Clear();
        throw;
    }
    for (CTaxiwayNode* node : nodeList) node->loc.y = 0.0;
    Validate();
}
