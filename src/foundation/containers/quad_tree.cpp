/*
 * Reads, writes and searches a tree of nested rectangles whose leaves carry lists of record
 * numbers. Reading recurses: the index reads the root, and each node reads its children through
 * the same tag handler, one level deeper each time. A query goes down from the root, comparing the
 * point with the midpoints of each cell, and copies out the list of the leaf it reaches. Polygon
 * sets are created, counted and numbered through one table of functions shared by all nodes, so a
 * replacement has to be installed before an index that needs it is read or written.
 */
#include "foundation/containers/quad_tree.h"

#include <new>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {

constexpr const char* kQuadTreeSourceFile = "Core/quadindx";
constexpr const char* kFolder = "database";
// Records a leaf may list: 1 to 4999.
constexpr int32_t kRecordLimit = 5000;

[[noreturn]] void raiseNoMemory(const char* what)
{
    raiseException(what, gMsgOutOfMemory, kQuadTreeSourceFile, __LINE__);
}

// A failed check on what a file holds is a broken index, reported with the
// check's expression.
[[noreturn]] void raiseCheck(const char* expression)
{
    VRKStr message("Quad tree index - consistency check failed: ");
    message.append(expression);
    raiseException(message.getText(), gMsgInternalError, kQuadTreeSourceFile, __LINE__);
}

CStreamableObject* plainPolygonSet()
{
    return new (std::nothrow) CStreamableObject;
}

int32_t noPolygons(CStreamableObject&)
{
    return 0;
}

// With noPolygons beside it this is not reached, as there is nothing to number. Paired with an
// installed count function, its -1 makes writing record numbers raise.
int32_t noRecordIndex(CStreamableObject&, int32_t)
{
    return -1;
}

SPolygonSetAccess gPolygonSets = { plainPolygonSet, noPolygons, noRecordIndex };

} // namespace

SPolygonSetAccess setPolygonSetAccess(const SPolygonSetAccess& access)
{
    // Copied before the table is overwritten, so a caller can pass the result back in to restore
    // it.
    SPolygonSetAccess previous = gPolygonSets;
    gPolygonSets = access;
    // A null member falls back to its default, which lets the nodes call through the table without
    // testing the pointers.
    if (gPolygonSets.create == nullptr) gPolygonSets.create = plainPolygonSet;
    if (gPolygonSets.count == nullptr) gPolygonSets.count = noPolygons;
    if (gPolygonSets.recordIndex == nullptr) gPolygonSets.recordIndex = noRecordIndex;
    return previous;
}

// ---------------------------------------------------------------- nodes

CQuadTreeIndexNode::CQuadTreeIndexNode(int nodeDepth) : depth(nodeDepth) { }

CQuadTreeIndexNode::~CQuadTreeIndexNode()
{
    // Each child's destructor frees its own subtree in turn, so a node may hang in one slot of one
    // parent only.
    delete lowerLeft;
    delete lowerRight;
    delete upperRight;
    delete upperLeft;
    delete polygons;
    delete[] records;
}

void CQuadTreeIndexNode::ReadChild(CQuadTreeIndexNode*& child, CStream& stream)
{
    // Every level of nesting is a level of recursion: a file may not nest
    // deeper than any real index does.
    if (depth + 1 > kMaxDepth) raiseCheck("depth <= kMaxDepth");
    CQuadTreeIndexNode* node = new (std::nothrow) CQuadTreeIndexNode(depth + 1);
    if (node == nullptr) raiseNoMemory("No memory for quad tree index node");
    // The new node is hung in the tree before it is read, so if reading raises, the parent still
    // owns it and frees it.
    delete child;
    child = node;
    child->ReadObject(stream, true);
}

int CQuadTreeIndexNode::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'regn':
        stream.ReadDouble(region.firstMin);
        stream.ReadDouble(region.secondMin);
        stream.ReadDouble(region.firstMax);
        stream.ReadDouble(region.secondMax);
        return kTagHandled;
    case 'leaf':
        isLeaf = true;
        return kTagHandled;
    // Child tags do not change isLeaf, which starts true. Without 'prnt' a query would stop at
    // this node and not go down to its children.
    case 'prnt':
        isLeaf = false;
        return kTagHandled;
    case 'nodn':
        stream.ReadInt(nodeNumber);
        // -1 is the value of a node that has not been given a number, so a file may not use it.
        if (nodeNumber == -1) raiseCheck("nodeNumber != -1");
        return kTagHandled;
    case 'rndx': {
        int32_t count = 0;
        stream.ReadInt(count);
        // Tested before the count sizes an allocation: 1 and 4999 pass, 0, 5000 and negative
        // counts raise.
        if (!(count > 0 && count < kRecordLimit)) raiseCheck("recordCount > 0 && recordCount < 5000");
        int32_t* list = new (std::nothrow) int32_t[static_cast<size_t>(count)];
        if (list == nullptr) raiseNoMemory("Can't create quad tree index's record list");
        for (int32_t i = 0; i < count; ++i) stream.ReadInt(list[i]);
        // The old list goes only once the new one is filled, and recordCount changes with it,
        // because Query relies on the count to bound its copy.
        delete[] records;
        records = list;
        recordCount = count;
        return kTagHandled;
    }
    case 'shap': {
        CStreamableObject* set = gPolygonSets.create();
        if (set == nullptr) raiseNoMemory("No memory for quad tree index polygon set");
        // As with child nodes, the set is owned by the node before its contents are read; a
        // repeated tag replaces the earlier set.
        delete polygons;
        polygons = set;
        polygons->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'll__':
        ReadChild(lowerLeft, stream);
        return kTagHandled;
    case 'lr__':
        ReadChild(lowerRight, stream);
        return kTagHandled;
    case 'ur__':
        ReadChild(upperRight, stream);
        return kTagHandled;
    case 'ul__':
        ReadChild(upperLeft, stream);
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CQuadTreeIndexNode::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('regn', "");
    stream.WriteDouble(region.firstMin);
    stream.WriteDouble(region.secondMin);
    stream.WriteDouble(region.firstMax);
    stream.WriteDouble(region.secondMax);
    if (isLeaf) {
        stream.WriteTag('leaf', "");
        stream.WriteTag('nodn', "");
        stream.WriteInt(nodeNumber);
        if (polygons == nullptr) return;
        if (stream.GetStreamTag() == 'ndex') {
            // The numbers are asked of the polygon set, not taken from the records array.
            const int32_t count = gPolygonSets.count(*polygons);
            stream.WriteTag('rndx', "");
            stream.WriteInt(count);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t record = gPolygonSets.recordIndex(*polygons, i);
                if (record == -1) raiseCheck("poly->GetRecordIndex() != -1");
                stream.WriteInt(record);
            }
        } else {
            stream.WriteTag('shap', "");
            polygons->WriteObject(stream);
        }
        return;
    }
    stream.WriteTag('prnt', "");
    const struct {
        STag tag;
        CQuadTreeIndexNode* child;
    } children[] = { { 'll__', lowerLeft }, { 'lr__', lowerRight }, { 'ur__', upperRight },
        { 'ul__', upperLeft } };
    // An empty quadrant leaves no trace in the stream. As each child has its own tag, the reader
    // can tell which quadrants are there and leaves the others null.
    for (const auto& entry : children) {
        if (entry.child == nullptr) continue;
        stream.WriteTag(entry.tag, "");
        entry.child->WriteObject(stream);
    }
}

// ---------------------------------------------------------------- index

CQuadTreeIndex::CQuadTreeIndex() = default;

CQuadTreeIndex::~CQuadTreeIndex()
{
    delete root;
}

void CQuadTreeIndex::SetRoot(CQuadTreeIndexNode* node)
{
    // Setting the present root again must not delete the node that is to be kept.
    if (node == root) return;
    delete root;
    root = node;
}

void CQuadTreeIndex::Load(const char* fileName)
{
    CKegFileStream stream(kFolder, fileName, "rb", 'indx', false, kBinaryStream);
    if (!stream.IsOpen()) {
        VRKStr message("Could not load file database\\<<1>>");
        message.substitute(fileName);
        raiseException(message.getText(), gMsgInternalError, kQuadTreeSourceFile, __LINE__);
    }
    ReadObject(stream, true);
}

int CQuadTreeIndex::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'root') {
        CQuadTreeIndexNode* node = new (std::nothrow) CQuadTreeIndexNode;
        if (node == nullptr) raiseNoMemory("No memory for quad tree index");
        // Installed before it is read, so the index owns the node even if reading raises; a tree
        // loaded earlier is deleted here.
        SetRoot(node);
        root->ReadObject(stream, true);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CQuadTreeIndex::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (root == nullptr) return;
    stream.WriteTag('root', "");
    root->WriteObject(stream);
}

void CQuadTreeIndex::Query(double first, double second, int32_t& nodeNumber, int32_t* records,
    int32_t& count, int32_t capacity) const
{
    // Cleared first, so a walk that reaches no leaf reports 0. In that case nodeNumber and records
    // keep what the caller had in them.
    count = 0;
    const CQuadTreeIndexNode* node = root;
    while (node != nullptr && !node->isLeaf) {
        const CFloatRegion& cell = node->region;
        // In a cell from 0 to 10 on both axes the midpoints are 5: the point (5, 7) is not above 5
        // on the first axis but is on the second, so it goes to upperLeft. Only midpoints are
        // compared, so a point outside the root's region still ends up in a cell at the edge.
        const double middleFirst = (cell.firstMin + cell.firstMax) / 2;
        const double middleSecond = (cell.secondMin + cell.secondMax) / 2;
        if (first > middleFirst)
            node = second > middleSecond ? node->upperRight : node->lowerRight;
        else
            node = second > middleSecond ? node->upperLeft : node->lowerLeft;
    }
    if (node == nullptr) return;
    // A leaf that was read with a polygon set but no 'rndx' has no list, and a query that lands on
    // it raises instead of returning an empty result.
    if (node->records == nullptr) raiseCheck("node->recordList != NULL");
    // With capacity 10 and 25 records, 10 numbers are copied but count becomes 25, so a caller
    // must not read records beyond its own capacity.
    const int32_t copied = capacity < node->recordCount ? capacity : node->recordCount;
    for (int32_t i = 0; i < copied; ++i) records[i] = node->records[i];
    nodeNumber = node->nodeNumber;
    count = node->recordCount;
}
