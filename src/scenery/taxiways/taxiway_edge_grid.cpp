/*
 * Sorts the edges of a taxiway graph into square cells, so that a query by box looks at few of
 * them. The constructor sizes the cells from the edges' boxes, files the edges and then enters
 * itself in the graph, which reports edges made, deleted or moved until the destructor takes the
 * entry back. Each edge gets a rising order number, which finds it in the sorted lists and lets
 * near give its results in list order. The cell range stored for an edge must be the one it was
 * filed under, so a move unfiles before it files again.
 */
#include "scenery/taxiways/taxiway_edge_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to every box, far above the rounding of the tests the passes make
// on the edges found.
constexpr double kMargin = 0.01;
// An edge that would fill this many cells is filed as near every place.
constexpr int64_t kMaxCells = 4096;

bool finite(const STaxiwayEdgeBox& box)
{
    return std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minZ) && std::isfinite(box.maxZ);
}

// Compares a filed pair with a bare order number, for the binary searches in mAll and mEverywhere.
// Both lists must therefore stay sorted by order.
bool byOrder(const std::pair<uint64_t, CTaxiwayEdge*>& p, uint64_t order) { return p.first < order; }

}  // namespace

CTaxiwayEdgeGrid::CTaxiwayEdgeGrid(CTaxiwayGraph& graph, BoxOf boxOf) : mGraph(graph), mBoxOf(boxOf)
{
    const std::vector<CTaxiwayEdge*>& edges = graph.GetEdges();
    double extent = 0.0;
    size_t counted = 0;
    STaxiwayEdgeBox bounds{0.0, 0.0, 0.0, 0.0};
    for (const CTaxiwayEdge* edge : edges) {
        const STaxiwayEdgeBox box = mBoxOf(edge);
        // Finite corners can still lie so far apart that their difference overflows, as with
        // -1e308 and 1e308. Such a box would spoil the sizes below, so it is passed over here; its
        // edge is still filed by the loop at the end.
        if (!finite(box) || !std::isfinite(box.maxX - box.minX + box.maxZ - box.minZ)) continue;
        // The first counted box replaces the zero bounds. Merging with them would stretch the grid
        // to the origin.
        bounds = counted == 0 ? box
                              : STaxiwayEdgeBox{std::min(bounds.minX, box.minX), std::max(bounds.maxX, box.maxX),
                                                std::min(bounds.minZ, box.minZ), std::max(bounds.maxZ, box.maxZ)};
        extent += std::max(box.maxX - box.minX, box.maxZ - box.minZ);
        ++counted;
    }
    // Cells about as large as a typical edge, and not many more of them than
    // edges however far apart a few edges lie.
    mCell = counted == 0 ? 1.0 : std::max(1.0, extent / static_cast<double>(counted));
    const double width = bounds.maxX - bounds.minX + 2 * kMargin;
    const double height = bounds.maxZ - bounds.minZ + 2 * kMargin;
    const double mostCells = 4.0 * static_cast<double>(counted) + 64.0;
    if (counted > 0 && std::isfinite(width * height)) {
        // The cell grows until the grid has about mostCells cells. With 100 edges over 10000 by
        // 10000 the limit is 464, the root gives about 464.2 and the grid becomes 22 by 22. The
        // last two terms serve long thin areas, where the root alone would still allow far too
        // many columns or rows.
        mCell = std::max({mCell, std::sqrt(width * height / mostCells), width / mostCells, height / mostCells});
        mColumns = static_cast<int64_t>(width / mCell) + 1;
        mRows = static_cast<int64_t>(height / mCell) + 1;
    }
    // The margin is taken off here as it is in cells, so the westernmost and southernmost boxes
    // start at cell 0 and not at -1.
    mWest = bounds.minX - kMargin;
    mSouth = bounds.minZ - kMargin;
    mCells.resize(static_cast<size_t>(mColumns * mRows));
    mEntries.reserve(edges.size());
    mAll.reserve(edges.size());
    for (CTaxiwayEdge* edge : edges) added(edge);
    // Entered after the filing, so the graph reports just later changes. The graph must outlive
    // the grid, as the destructor writes to it.
    mGraph.mEdgeGrid = this;
}

CTaxiwayEdgeGrid::~CTaxiwayEdgeGrid() { mGraph.mEdgeGrid = nullptr; }

bool CTaxiwayEdgeGrid::cells(const STaxiwayEdgeBox& box, int64_t& x0, int64_t& x1, int64_t& z0, int64_t& z1) const
{
    // Floor and not a plain cast: a box half a cell west of the grid gives -1, where a cast would
    // give 0 and put it inside.
    const double lowX = std::floor((box.minX - kMargin - mWest) / mCell);
    const double highX = std::floor((box.maxX + kMargin - mWest) / mCell);
    const double lowZ = std::floor((box.minZ - kMargin - mSouth) / mCell);
    const double highZ = std::floor((box.maxZ + kMargin - mSouth) / mCell);
    constexpr double kLimit = 1e12;
    // Written as a negated "less than" so that NaN, for which each comparison is false, is refused
    // too. The limit also keeps the casts below within int64_t.
    if (!(std::fabs(lowX) < kLimit && std::fabs(highX) < kLimit && std::fabs(lowZ) < kLimit &&
          std::fabs(highZ) < kLimit))
        return false;
    x0 = static_cast<int64_t>(lowX);
    x1 = static_cast<int64_t>(highX);
    z0 = static_cast<int64_t>(lowZ);
    z1 = static_cast<int64_t>(highZ);
    return true;
}

void CTaxiwayEdgeGrid::file(CTaxiwayEdge* edge, SEntry& entry)
{
    // The range is tested against the grid before the cell count is multiplied out, so the product
    // stays small. A grid with no columns or rows lets nothing pass, and its edges go to
    // mEverywhere.
    const bool inside = cells(mBoxOf(edge), entry.x0, entry.x1, entry.z0, entry.z1) && entry.x0 >= 0 &&
                        entry.z0 >= 0 && entry.x1 < mColumns && entry.z1 < mRows &&
                        (entry.x1 - entry.x0 + 1) * (entry.z1 - entry.z0 + 1) <= kMaxCells;
    entry.everywhere = !inside;
    if (entry.everywhere) {
        // A moved edge may arrive here with a lower order than edges already in the list, so it is
        // inserted at its place and not appended. The cells need no such care, since near sorts
        // what it gathers from them.
        mEverywhere.insert(std::lower_bound(mEverywhere.begin(), mEverywhere.end(), entry.order, byOrder),
                           SFiled(entry.order, edge));
        return;
    }
    for (int64_t z = entry.z0; z <= entry.z1; ++z)
        for (int64_t x = entry.x0; x <= entry.x1; ++x) cell(x, z).emplace_back(entry.order, edge);
}

// Uses the stored range and the pointer's value, and never looks into the edge. The entry must be
// as file left it, or the searches below find nothing to erase.
void CTaxiwayEdgeGrid::unfile(const CTaxiwayEdge* edge, const SEntry& entry)
{
    if (entry.everywhere) {
        mEverywhere.erase(std::lower_bound(mEverywhere.begin(), mEverywhere.end(), entry.order, byOrder));
        return;
    }
    for (int64_t z = entry.z0; z <= entry.z1; ++z) {
        for (int64_t x = entry.x0; x <= entry.x1; ++x) {
            std::vector<SFiled>& filed = cell(x, z);
            filed.erase(std::find(filed.begin(), filed.end(), SFiled(entry.order, const_cast<CTaxiwayEdge*>(edge))));
        }
    }
}

void CTaxiwayEdgeGrid::added(CTaxiwayEdge* edge)
{
    SEntry& entry = mEntries[edge];
    entry.order = mNextOrder++;
    mAll.emplace_back(entry.order, edge);
    file(edge, entry);
}

void CTaxiwayEdgeGrid::removed(const CTaxiwayEdge* edge)
{
    const auto found = mEntries.find(edge);
    if (found == mEntries.end()) return;
    unfile(edge, found->second);
    // The slot is emptied and not erased, which keeps mAll sorted and spares moving the rest.
    // Readers of mAll have to skip null.
    std::lower_bound(mAll.begin(), mAll.end(), found->second.order, byOrder)->second = nullptr;
    mEntries.erase(found);
}

// The edge keeps its order number, so its place in the results does not change with its position.
void CTaxiwayEdgeGrid::moved(CTaxiwayEdge* edge)
{
    const auto found = mEntries.find(edge);
    if (found == mEntries.end()) return;
    unfile(edge, found->second);
    file(edge, found->second);
}

void CTaxiwayEdgeGrid::near(const STaxiwayEdgeBox& box, const CTaxiwayEdge* after, std::vector<CTaxiwayEdge*>& out)
{
    out.clear();
    uint64_t first = 0;
    if (after) {
        const auto found = mEntries.find(after);
        // Starting one past the given edge leaves it out. An edge the grid does not know leaves
        // first at 0, which means from the start.
        if (found != mEntries.end()) first = found->second.order + 1;
    }
    int64_t x0, x1, z0, z1;
    const bool bounded = cells(box, x0, x1, z0, z1);
    if (bounded) {
        // Clamping can leave x0 above x1: with 10 columns a box over columns 12 to 14 becomes 12
        // to 9. The loops below then do nothing and just the edges of mEverywhere are found.
        x0 = std::max<int64_t>(x0, 0);
        z0 = std::max<int64_t>(z0, 0);
        x1 = std::min(x1, mColumns - 1);
        z1 = std::min(z1, mRows - 1);
    }
    // A box over more cells than there are edges is quicker served by all.
    if (!bounded || (x1 >= x0 && z1 >= z0 && (x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(mEntries.size()))) {
        for (auto it = std::lower_bound(mAll.begin(), mAll.end(), first, byOrder); it != mAll.end(); ++it)
            if (it->second) out.push_back(it->second);
        return;
    }
    mFound.clear();
    mFound.insert(mFound.end(), std::lower_bound(mEverywhere.begin(), mEverywhere.end(), first, byOrder),
                  mEverywhere.end());
    for (int64_t z = z0; z <= z1; ++z)
        for (int64_t x = x0; x <= x1; ++x)
            for (const SFiled& filed : cell(x, z))
                if (filed.first >= first) mFound.push_back(filed);
    // An edge filed in a block of 2 by 2 cells turns up four times. Order numbers are unique, so
    // sorting puts its copies side by side for unique to remove.
    std::sort(mFound.begin(), mFound.end());
    mFound.erase(std::unique(mFound.begin(), mFound.end()), mFound.end());
    for (const SFiled& filed : mFound) out.push_back(filed.second);
}
