// Spreading and growing the best placement's boxes into the free space
// around them, so that the maps lose less to empty room.
#include <algorithm>

#include "models/cram/texture_packer.h"

namespace {

PackItem& box(int item) { return gPacker.items[item]; }

// Boxes include their first edge but not their last, so 0..10 and 10..20 only touch and do not
// overlap. Across compares the x ranges, along the y ranges.
bool overlapsAcross(const PackItem& o, const PackItem& b) { return o.bestX0 < b.bestX1 && b.bestX0 < o.bestX1; }
bool overlapsAlong(const PackItem& o, const PackItem& b) { return o.bestY0 < b.bestY1 && b.bestY0 < o.bestY1; }

void moveBy(PackItem& b, int dx, int dy)
{
    b.bestX0 += dx;
    b.bestX1 += dx;
    b.bestY0 += dy;
    b.bestY1 += dy;
}

}  // namespace

// The lowest bottom edge among the boxes of the same map that lie wholly above this one and share
// some of its columns, or 0, the top of the square, when there is none.
int nearestEdgeAbove(int item)
{
    const PackItem& b = box(item);
    int edge = 0;
    for (int i = 0; i < gPacker.count; ++i) {
        const PackItem& o = box(i);
        if (i != item && o.bestMap == b.bestMap && o.bestY1 <= b.bestY0 && overlapsAcross(o, b))
            edge = std::max(edge, o.bestY1);
    }
    return edge;
}

// Returns the side of the square when the way down is free, which fillPackingGaps takes as leave
// to move a box to the edge.
int nearestEdgeBelow(int item)
{
    const PackItem& b = box(item);
    const int side = gPacker.bestSquareSize;
    int edge = side;
    for (int i = 0; i < gPacker.count; ++i) {
        const PackItem& o = box(i);
        if (i != item && o.bestMap == b.bestMap && o.bestY0 >= b.bestY1 && overlapsAcross(o, b) && o.bestY0 < side)
            edge = std::min(edge, o.bestY0);
    }
    return edge;
}

int nearestEdgeLeft(int item)
{
    const PackItem& b = box(item);
    int edge = 0;
    for (int i = 0; i < gPacker.count; ++i) {
        const PackItem& o = box(i);
        if (i != item && o.bestMap == b.bestMap && o.bestX1 <= b.bestX0 && overlapsAlong(o, b))
            edge = std::max(edge, o.bestX1);
    }
    return edge;
}

int nearestEdgeRight(int item)
{
    const PackItem& b = box(item);
    const int side = gPacker.bestSquareSize;
    int edge = side;
    for (int i = 0; i < gPacker.count; ++i) {
        const PackItem& o = box(i);
        if (i != item && o.bestMap == b.bestMap && o.bestX0 >= b.bestX1 && overlapsAlong(o, b) && o.bestX0 < side)
            edge = std::min(edge, o.bestX0);
    }
    return edge;
}

// Changes the best placement in place, one box after another, so each step sees the moves before
// it. The boxes of a map must not overlap at the start: an overlapping box counts as neither
// above, below, left nor right, and the edge searches would pass it over.
void fillPackingGaps()
{
    const int count = gPacker.count;
    const int side = gPacker.bestSquareSize;

    // Push out to the far edges where nothing lies in the way.
    for (bool movedAny = true; movedAny;) {
        movedAny = false;
        for (int i = 0; i < count; ++i) {
            PackItem& b = box(i);
            // Repeated for the same box because a move down can clear its way to the right, and
            // the reverse. It ends because boxes only move toward the far edges here.
            for (int moved = 1; moved >= 1;) {
                moved = 0;
                if (b.bestY1 < side && nearestEdgeBelow(i) == side) {
                    moved += side - b.bestY1;
                    moveBy(b, 0, side - b.bestY1);
                }
                if (b.bestX1 < side && nearestEdgeRight(i) == side) {
                    moved += side - b.bestX1;
                    moveBy(b, side - b.bestX1, 0);
                }
                if (moved > 0) movedAny = true;
            }
        }
    }
    // Centre each box between its neighbours.
    for (int pass = 0; pass < 10; ++pass) {
        bool moved = false;
        for (int i = 0; i < count; ++i) {
            PackItem& b = box(i);
            // A box at 10..30 between edges 0 and 60 moves by 10, which leaves 20 on both sides.
            // An odd unit left over truncates to 0, so the passes can come to rest.
            const int dx = (nearestEdgeRight(i) + nearestEdgeLeft(i) - b.bestX0 - b.bestX1) / 2;
            moveBy(b, dx, 0);
            // Worked out after the sideways move, since the new columns may have other neighbours
            // above and below.
            const int dy = (nearestEdgeBelow(i) + nearestEdgeAbove(i) - b.bestY0 - b.bestY1) / 2;
            moveBy(b, 0, dy);
            moved = moved || dx != 0 || dy != 0;
        }
        if (!moved) break;
    }
    // Grow halfway toward the neighbours, alternating the order.
    for (int pass = 0; pass < 10; ++pass) {
        for (int n = 0; n < count; ++n) {
            const int i = pass % 2 == 0 ? n : count - 1 - n;
            PackItem& b = box(i);
            b.bestX0 = (nearestEdgeLeft(i) + b.bestX0) / 2;
            b.bestY0 = (nearestEdgeAbove(i) + b.bestY0) / 2;
            // The added 1 rounds up, so that a gap of one unit closes: from 20 toward 21 gives 21,
            // where plain halving would stay at 20. With no gap the edge stays put. The left and
            // top edges close theirs by rounding down.
            b.bestX1 = (nearestEdgeRight(i) + 1 + b.bestX1) / 2;
            b.bestY1 = (nearestEdgeBelow(i) + 1 + b.bestY1) / 2;
        }
    }
    // Pull back up and left against the neighbours.
    for (int i = 0; i < count; ++i) {
        PackItem& b = box(i);
        for (int dx = 1; dx > 0;) {
            // After each shift to the left the box looks upward again, as its new columns may have
            // room above. The loop stops once there is nothing to gain on the left.
            moveBy(b, 0, nearestEdgeAbove(i) - b.bestY0);
            dx = b.bestX0 - nearestEdgeLeft(i);
            moveBy(b, -dx, 0);
        }
    }
    // Stretch to the neighbours on the right and below.
    for (int i = 0; i < count; ++i) {
        PackItem& b = box(i);
        b.bestX1 = nearestEdgeRight(i);
        // Uses the width just set, so the box stops at neighbours that came to lie beneath it by
        // the stretch to the right. In the other order it could grow over them.
        b.bestY1 = nearestEdgeBelow(i);
    }
}
