#pragma once
// CQuadTreeIndex: a spatial index over polygon records. Each node covers a
// rectangle in two coordinates; an interior node has up to four children
// (lower/upper along the second axis, left/right along the first), a leaf
// holds its node number and the record numbers of its polygons, or the
// polygons themselves. A query for a point walks to the leaf that contains
// it, so a large polygon database is searched one cell at a time.
//
// The ATC centre database loads "database\centerdb.qti": a binary tagged
// stream holding one index object:
//
//   index  'root'  the root node object
//   node   'regn'  four doubles: first min, second min, first max, second max
//          'leaf'  a leaf (no value)       'prnt'  an interior node (no value)
//          'nodn'  int: the leaf's number
//          'rndx'  int count (1..4999), then count ints: the record numbers
//          'shap'  the leaf's polygon set object
//          'll__' 'lr__' 'ur__' 'ul__'  the child node objects
#include <cstdint>

#include "foundation/streams/streamable_object.h"

// The cell of a node: four doubles in this order.
struct CFloatRegion {
    double firstMin = 0.0;
    double secondMin = 0.0;
    double firstMax = 0.0;
    double secondMax = 0.0;
};

// What the index needs of the scenery's polygon sets (CComplexPolygonSet),
// which live above the foundation: the scenery subsystem installs these.
struct SPolygonSetAccess {
    // An empty polygon set, or null when none can be made.
    CStreamableObject* (*create)();
    int32_t (*count)(CStreamableObject& set);
    // The record number of the polygon at index, -1 when it has none.
    int32_t (*recordIndex)(CStreamableObject& set, int32_t index);
};

// Installs the polygon-set functions; returns the previous ones. Until the
// scenery subsystem installs its own, a leaf's polygons are read as an object
// that keeps nothing and holds no polygons.
SPolygonSetAccess setPolygonSetAccess(const SPolygonSetAccess& access);

class CQuadTreeIndexNode : public CStreamableObject {
public:
    // Nesting that a file may not exceed: deeper trees are broken files.
    static constexpr int kMaxDepth = 256;

    explicit CQuadTreeIndexNode(int depth = 0);
    ~CQuadTreeIndexNode() override;
    CQuadTreeIndexNode(const CQuadTreeIndexNode&) = delete;
    CQuadTreeIndexNode& operator=(const CQuadTreeIndexNode&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    // The region; then a leaf's 'leaf', 'nodn' and, when it has polygons,
    // their record numbers ('rndx') into a stream tagged 'ndex' and the
    // polygon set ('shap') into any other; an interior node's 'prnt' and its
    // children.
    void WriteTags(CStream& stream) override;

    bool isLeaf = true;
    CFloatRegion region;
    int32_t nodeNumber = -1;
    CQuadTreeIndexNode* lowerLeft = nullptr;
    CQuadTreeIndexNode* lowerRight = nullptr;
    CQuadTreeIndexNode* upperRight = nullptr;
    CQuadTreeIndexNode* upperLeft = nullptr;
    CStreamableObject* polygons = nullptr;  // owned polygon set, or null
    int32_t* records = nullptr;             // owned array of recordCount numbers
    int32_t recordCount = 0;

private:
    // Reads a child object into the slot (replacing one read before).
    void ReadChild(CQuadTreeIndexNode*& child, CStream& stream);

    int depth;
};

class CQuadTreeIndex : public CStreamableObject {
public:
    CQuadTreeIndex();
    ~CQuadTreeIndex() override;
    CQuadTreeIndex(const CQuadTreeIndex&) = delete;
    CQuadTreeIndex& operator=(const CQuadTreeIndex&) = delete;

    // Reads "database\fileName" through the archives as a binary stream
    // tagged 'indx'; raises "Could not load file database\<name>" when it
    // does not open.
    void Load(const char* fileName);
    // The leaf containing the point: its node number, at most capacity of its
    // record numbers, and in count its full record count; count 0 when the
    // walk reaches no leaf (an empty index, a missing child). A point on a
    // midline belongs to the lower or left side.
    void Query(double first, double second, int32_t& nodeNumber, int32_t* records, int32_t& count,
        int32_t capacity) const;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    CQuadTreeIndexNode* GetRoot() const { return root; }
    // Takes over a root built in memory (the old one is deleted).
    void SetRoot(CQuadTreeIndexNode* node);

private:
    CQuadTreeIndexNode* root = nullptr;
};
