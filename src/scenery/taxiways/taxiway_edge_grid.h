#pragma once
// The edges of a taxiway graph by the cells of a square grid their boxes
// touch, so that the tidying passes find the edges near a place without a
// look at every other edge of the graph. While a grid lives the graph keeps
// it up to date: an edge made or deleted, or moved with one of its nodes, is
// filed anew. Edges near a place come in the order of the graph's edge list,
// as the passes meet them.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scenery/taxiways/taxiway_graph.h"

class CTaxiwayEdgeGrid {
public:
    // The box an edge is filed under; one that is not finite files the edge
    // as near every place.
    using BoxOf = STaxiwayEdgeBox (*)(const CTaxiwayEdge* edge);

    // Files every edge of the graph and follows the graph until destroyed.
    CTaxiwayEdgeGrid(CTaxiwayGraph& graph, BoxOf boxOf);
    ~CTaxiwayEdgeGrid();
    CTaxiwayEdgeGrid(const CTaxiwayEdgeGrid&) = delete;
    CTaxiwayEdgeGrid& operator=(const CTaxiwayEdgeGrid&) = delete;

    // What the graph reports: an edge appended to its list, one deleted, and
    // one whose box changed.
    void added(CTaxiwayEdge* edge);
    void removed(const CTaxiwayEdge* edge);
    void moved(CTaxiwayEdge* edge);

    // Whether the edge is in the graph's list.
    bool holds(const CTaxiwayEdge* edge) const { return mEntries.count(edge) != 0; }
    // In list order, the edges after `after` (null: from the first) filed in
    // the cells the box touches; every such edge whose box overlaps the box
    // is among them.
    void near(const STaxiwayEdgeBox& box, const CTaxiwayEdge* after, std::vector<CTaxiwayEdge*>& out);

private:
    struct SEntry {
        uint64_t order = 0;  // rises along the edge list
        bool everywhere = false;
        int64_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    };
    using SFiled = std::pair<uint64_t, CTaxiwayEdge*>;

    // The cells the box touches, in the grid's own numbering; false for a
    // box that is not finite.
    bool cells(const STaxiwayEdgeBox& box, int64_t& x0, int64_t& x1, int64_t& z0, int64_t& z1) const;
    std::vector<SFiled>& cell(int64_t x, int64_t z) { return mCells[static_cast<size_t>(z * mColumns + x)]; }
    void file(CTaxiwayEdge* edge, SEntry& entry);
    void unfile(const CTaxiwayEdge* edge, const SEntry& entry);

    CTaxiwayGraph& mGraph;
    BoxOf mBoxOf;
    // The cells cover the boxes of the edges the grid started with; an edge
    // filed beyond them counts as near every place.
    double mCell = 1.0;
    double mWest = 0.0, mSouth = 0.0;
    int64_t mColumns = 0, mRows = 0;
    std::vector<std::vector<SFiled>> mCells;
    uint64_t mNextOrder = 0;
    std::unordered_map<const CTaxiwayEdge*, SEntry> mEntries;
    // Every edge by its order (null once removed), and those filed as near
    // every place.
    std::vector<SFiled> mAll;
    std::vector<SFiled> mEverywhere;
    std::vector<SFiled> mFound;
};
