#pragma once
// CBSPTreeMaker: turns the polygons of a part into a BSP tree. Each node's
// splitting plane is chosen among the node's own polygons by a sampled score;
// polygons that straddle it are cut. The tree is written as a ".bsp" model
// (the binary tagged stream CBSPModel reads), as model-source text, or as a
// text tree (".bse", stream tag 'edit') that reads back and rebuilds.
//
// Units: vertices are floats in feet, planes floats (unit normal, distance in
// feet), the normal list int32 16.16.
//
// Trees can be as deep as their polygon list is long (a convex part gives one
// chain), so every walk, the deletion, and the reading and writing of the
// nodes use stacks of their own instead of recursion.
#include <cstdint>
#include <vector>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"
#include "models/parts/part_polygon.h"

class CArticPart;

// When set, every construction step is drawn and waits for a key (initially 0).
extern int32_t gBSPVerbose;

// The typed list of part polygons; it deletes its polygons when it dies.
class CPartPolygonList : public DSTypedList<CPartPolygon> {
public:
    CPartPolygonList() : DSTypedList<CPartPolygon>(false) { }
};
using CPartPolygonIter = DSTypedIterator<CPartPolygon>;

// The table that grows while a tree is built: the part's vertices, to which
// the cuts append theirs.
struct SBSPWorkVertices {
    CPartVertexTable& table;
    int32_t& count;
};

class CBSPTreeMakerNode : public CStreamableObject {
public:
    // Levels of nodes a text tree may nest; a convex part of the largest
    // size makes a chain of 4999.
    static constexpr int kMaxReadDepth = 5000;

    CBSPTreeMakerNode() = default;
    // Deletes the whole subtree.
    ~CBSPTreeMakerNode() override;
    CBSPTreeMakerNode(const CBSPTreeMakerNode&) = delete;
    CBSPTreeMakerNode& operator=(const CBSPTreeMakerNode&) = delete;

    // Builds this node's subtree from the list (emptied on the way) at the
    // given depth; a maximum depth below 1 means no limit.
    void Split(CPartPolygonList& list, int depth, int maxDepth, SBSPWorkVertices work);
    // The splitter of a list: among at most 20 candidates, the first with
    // the smallest score. Null for an empty list, and when no polygon of the
    // list has a unit normal (such a polygon has no plane to cut by).
    static CPartPolygon* ChooseSplitter(const CPartPolygonList& list, const CPartVertexTable& vertices);
    // Orders the node's polygons by texture name (an exchange sort: equal
    // names come together, but not in a stable order).
    void SortByTexture();

    // Reads this node and its whole subtree.
    int ReadObject(CStream& stream, bool callHooks) override;
    int ReadTag(STag tag, CStream& stream) override;
    // This node's items, then its whole subtree.
    void WriteTags(CStream& stream) override;

    // Plane (feet): a point p is in front when (a, b, c) . p > d. Zero in a
    // leaf at the depth limit and in nodes read from a text tree.
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    CPartPolygonList polygons;
    CBSPTreeMakerNode* back = nullptr;
    CBSPTreeMakerNode* front = nullptr;

private:
    // The node's own items (without its children) for the stream's tag.
    void WriteOwnTags(CStream& stream);
    // A child announced by 'frnt' or 'back' whose object is read next.
    CBSPTreeMakerNode* mPendingChild = nullptr;
};

class CBSPTreeMaker : public CStreamableObject {
public:
    // Vertices a text tree may bring (the 5000th is refused).
    static constexpr int32_t kReadVertices = 5000;

    CBSPTreeMaker() = default;
    ~CBSPTreeMaker() override;
    CBSPTreeMaker(const CBSPTreeMaker&) = delete;
    CBSPTreeMaker& operator=(const CBSPTreeMaker&) = delete;

    // By the extension from the first dot (case ignored): ".bin" and ".mdl"
    // load a part and build from it, ".bse" reads a text tree; anything else
    // gives null, as does a part that does not load. A maximum depth below 1
    // means no limit; grounded builds stand the part on y = 0 first.
    static CBSPTreeMaker* CreateFromFile(const char* fileName, int maxDepth, int grounded);

    // Builds from the part, whose vertex table receives the cut vertices. A
    // failed build leaves this tree maker as it was.
    void Build(CArticPart& part, int maxDepth);
    void BuildGrounded(CArticPart& part, int maxDepth);

    // By the extension from the first dot: ".bsp" SaveBsp, ".mdl" SaveMdl,
    // anything else the text tree.
    void Save(const char* fileName);
    void SaveBsp(const char* fileName);
    void SaveMdl(const char* fileName);

    // The tree from the engine's eye, far side first.
    void Draw();
    int32_t CountPolygons() const;
    // The normal list from the planes of the polygons that use each vertex.
    void ComputeIntensities();

    void BeginRead() override;
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    const CBSPTreeMakerNode* GetRoot() const { return mRoot; }
    const CPartVertexTable& GetVertices() const { return mVertices; }
    int32_t GetVertexCount() const { return mVertexCount; }
    int32_t GetPolygonCount() const { return mPolygonCount; }
    const std::vector<int32_t>& GetNormals() const { return mNormals; }

private:
    // Calls visit(node) for every node: a node, its front subtree, then its
    // back subtree.
    template <class Visit> void ForEachNode(Visit visit) const;
    // Every corner must name a vertex that was read.
    void CheckVertexReferences() const;

    CBSPTreeMakerNode* mRoot = nullptr;
    CPartVertexTable mVertices;
    std::vector<int32_t> mNormals;  // three a vertex; empty until computed
    int32_t mVertexCount = 0;
    int32_t mPolygonCount = 0;
};

template <class Visit> void CBSPTreeMaker::ForEachNode(Visit visit) const
{
    std::vector<CBSPTreeMakerNode*> pending;
    if (mRoot) pending.push_back(mRoot);
    while (!pending.empty()) {
        CBSPTreeMakerNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        if (node->back) pending.push_back(node->back);
        if (node->front) pending.push_back(node->front);
    }
}
