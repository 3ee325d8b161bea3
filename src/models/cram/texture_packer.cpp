/*
 * Arranges rectangles in one or more equal squares and writes each one's place, turn and room back
 * to its entry. packTextures copies the sizes into gPacker and calls packSquare, which settles a
 * pad, fills the tables and starts the recursion of placeNextItem and searchPlacements;
 * completePlacement copies each improvement into the best fields. The levels share one corner
 * table and one candidate stack, so a level has to undo its changes before it returns. Results
 * travel upward as a number of levels to leave, and kPackStop ends the search. Because the state
 * is a single global, only one packing can run at a time.
 */
#include "models/cram/texture_packer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "models/shape/model_folder.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"

SPacker gPacker;

namespace {

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens, appends and closes on every call, so the lines written so far are in the file even if the
// run is cut short. A log that cannot be opened is passed over.
void logLine(const char* format, ...)
{
    FILE* log = std::fopen(platform::resolvePath(kPackerLogName).c_str(), "a");
    if (!log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fclose(log);
}

// Rounds up for a >= 0 and b > 0: 1200 over 256 gives (1200 + 255) / 256 = 5. Callers widen to 64
// bits before multiplying, so the product does not overflow.
int ceilDivide(int64_t a, int64_t b) { return static_cast<int>((a + b - 1) / b); }

bool boxesOverlap(int map, int x0, int y0, int x1, int y1, const PackItem& o)
{
    // Boxes are half open, so neighbours may share an edge: one ending at x1 = 64 does not overlap
    // one starting at x0 = 64.
    return o.map == map && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
}

bool overlapsPlaced(int map, int x0, int y0, int x1, int y1, int placed)
{
    // Items from index placed onward still carry positions of branches already left, so the scan
    // must not reach them.
    for (int i = placed - 1; i >= 0; --i)
        if (boxesOverlap(map, x0, y0, x1, y1, gPacker.items[i])) return true;
    return false;
}

// Drops the search level's candidates and its depth.
int leaveLevel(int base, int result)
{
    // Undoes the ++depth of searchPlacements. A return after that increment that bypassed this
    // function would leave the parent counting an item that is no longer placed.
    --gPacker.depth;
    gPacker.stackTop = base;
    return result;
}

// Every 101 steps: keep the window alive, count the time and read the keys.
// True when the search is to end.
bool checkInterrupts()
{
    SPacker& p = gPacker;
    if (p.steps < 100) {
        ++p.steps;
        return false;
    }
    if (gTimerAppHooks.pumpFrameMessages) gTimerAppHooks.pumpFrameMessages();
    const int now = getTimerTicks();
    // A tick count that stands still or runs backward adds nothing to the elapsed time.
    if (now - p.lastCheck > 0) p.elapsed += static_cast<double>(now - p.lastCheck) / kTicksPerSecond;
    p.lastCheck = now;
    while (keyAvailable()) {
        const int key = getKey();
        if (key == 27) {
            p.stopAsked = true;
            break;
        }
        if (key == '.' || key == '>' || key == 'n' || key == 'N') ++p.shownMap;
        // One step back modulo the map count, without the counter going negative: with 4 maps, 5
        // becomes 8, which is map 0 where 5 was map 1.
        if (key == ',' || key == '<' || key == 'p' || key == 'P') p.shownMap += p.maps - 1;
        if (key == 't' || key == 'T') p.trace = !p.trace;
        showPackingProgress(true, false);
    }
    if (p.timeLimit > 0 && p.elapsed > p.timeLimit) p.stopAsked = true;
    // Without a complete placement there is nothing to keep yet: the stop
    // waits for the first one.
    if (p.stopAsked && p.complete) {
        flushKeys();
        return true;
    }
    // Also reached with stopAsked set but nothing complete. The flag stays set, so the first check
    // after a complete placement ends the search.
    p.steps = 0;
    return false;
}

void logItems(bool best)
{
    for (int i = 0; i < gPacker.count; ++i) {
        const PackItem& t = gPacker.items[i];
        if (best)
            logLine("%3d: %5dx%-5d  Map %d (%5d,%-5d)-(%5d,%-5d)    Rotated: %d\n", i, t.width, t.height, t.bestMap,
                    t.bestX0, t.bestY0, t.bestX1, t.bestY1, t.bestRotated);
        else
            logLine("%3d: %5dx%-5d  Map %d (%5d,%-5d)-(%5d,%-5d)    Rotated: %d\n", i, t.width, t.height, t.map, t.x0,
                    t.y0, t.x1, t.y1, t.rotated);
    }
}

// The last item takes the first corner in key order: a complete placement.
int completePlacement(int item, int base)
{
    SPacker& p = gPacker;
    placeItemAtCandidate(p.items[item], p.corners[p.stack[base]]);
    int size = 0;
    // The side is the farthest right or bottom edge over the items of all maps, with their pads
    // included.
    for (int i = 0; i < p.count; ++i) size = std::max({size, p.items[i].x1, p.items[i].y1});
    logLine("New best solution found!  thisSquareSize = %d\n", size);
    // A consistency check on the bound: if it fails, both layouts are logged and the earlier best
    // stays in force.
    if (size >= p.mustBeatSize) {
        logLine("\n\nQUILTOR BUG!\n");
        logLine("bestSquareSize = %d, thisSquareSize = %d, mustBeatSquareSize = %d\n", p.bestSquareSize, size,
                p.mustBeatSize);
        logLine("acceptableSize = %d\n", p.acceptableSize);
        logLine("targetPadSize = %d\n", p.targetPad);
        logLine("pad = %d\n", p.pad);
        logLine("Best:\n");
        logItems(true);
        logLine("Current:\n");
        logItems(false);
        return leaveLevel(base, 0);
    }
    p.bestSquareSize = size;
    // The search goes on moving the items, so the layout is copied out of the working fields now.
    for (int i = 0; i < p.count; ++i) {
        PackItem& t = p.items[i];
        t.bestMap = t.map;
        t.bestX0 = t.x0;
        t.bestY0 = t.y0;
        t.bestX1 = t.x1;
        t.bestY1 = t.y1;
        t.bestRotated = t.rotated;
    }
    p.complete = true;
    if (p.fillGaps) fillPackingGaps();
    showPackingProgress(true, false);
    logLine("Checking if solution acceptable.\n");
    logLine("  bestSquareSize = %d, acceptableSize = %d\n", p.bestSquareSize, p.acceptableSize);
    if (p.bestSquareSize <= p.acceptableSize) return leaveLevel(base, kPackStop);

    // The next placement has to be clearly better, not just one pixel smaller. With acceptableSize
    // 200 and a best of 240 the bound becomes (200 + 720) / 4 = 230, so the next side may be 229
    // at most. The limit for new corners moves with it.
    p.mustBeatSize = (p.acceptableSize + 3 * p.bestSquareSize) / 4;
    p.limit = p.mustBeatSize - p.smallestDimension;
    for (int c = 0; c < p.cornerCount; ++c) {
        PackCorner& k = p.corners[c];
        const int w = k.orientation ? p.smallestPaddedHeight : p.smallestPaddedWidth;
        const int h = k.orientation ? p.smallestPaddedWidth : p.smallestPaddedHeight;
        // Not even the smallest padded sides fit here under the new bound. The bound only falls
        // during a round, so the corner can stay disabled until packSquare empties the table.
        if (k.x + w >= p.mustBeatSize || k.y + h >= p.mustBeatSize) k.covered = kCornerDisabled;
    }
    // The first item beyond the new bound must move, and no change below its level can help. With
    // 10 items and i = 6 the result is 3; placeNextItem takes one off per level, so levels 8 and 7
    // leave and level 6 receives 0 and tries its next corner.
    for (int i = 1; i < p.count; ++i)
        if (p.items[i].x1 >= p.mustBeatSize || p.items[i].y1 >= p.mustBeatSize)
            return leaveLevel(base, (p.count - 1) - i);
    return leaveLevel(base, 0);
}

// Corners below the item and to its right, where the next items may go.
void addCornersAround(int item)
{
    SPacker& p = gPacker;
    const PackItem& t = p.items[item];
    // Below the bottom edge, a new corner slides left until it meets the right side of an item
    // that blocks the strip there. Past the limit no remaining item could end inside the bound.
    if (t.y1 <= p.limit) {
        int left = 0;
        for (int e = 0; e < item; ++e) {
            const PackItem& o = p.items[e];
            // An item counts as a wall if it reaches below this bottom edge and starts less than
            // smallestDimension - 1 under it, which leaves too little height to slip beneath the
            // edge.
            if (o.map == t.map && o.x1 <= t.x1 && o.y1 > t.y1 && o.y0 < t.y1 + p.smallestDimension - 1)
                left = std::max(left, o.x1);
        }
        // If the wall reaches this item's right edge, nothing is open below it.
        if (left < t.x1) {
            for (int e = 0; e < item; ++e) {
                const PackItem& o = p.items[e];
                // Items that start further down are no wall, but their right sides offer
                // additional places along the same edge.
                if (o.map == t.map && o.x1 <= t.x1 && o.y1 > t.y1 && o.x1 > left) addCorner(t.map, o.x1, t.y1);
            }
            addCorner(t.map, left, t.y1);
        }
    }
    // The same with the axes exchanged: the corner to the right of the item slides up until a wall
    // stops it.
    if (t.x1 <= p.limit) {
        int top = 0;
        for (int e = 0; e < item; ++e) {
            const PackItem& o = p.items[e];
            if (o.map == t.map && o.y1 <= t.y1 && o.x1 > t.x1 && o.x0 < t.x1 + p.smallestDimension - 1)
                top = std::max(top, o.y1);
        }
        if (top < t.y1) {
            for (int e = 0; e < item; ++e) {
                const PackItem& o = p.items[e];
                if (o.map == t.map && o.y1 <= t.y1 && o.x1 > t.x1 && o.y1 > top) addCorner(t.map, t.x1, o.y1);
            }
            addCorner(t.map, t.x1, top);
        }
    }
}

}  // namespace

void addCorner(int map, int x, int y)
{
    SPacker& p = gPacker;
    // Both orientations are entered together below, so a match of map and position is enough to
    // reject a duplicate.
    for (int c = 0; c < p.cornerCount; ++c)
        if (p.corners[c].map == map && p.corners[c].x == x && p.corners[c].y == y) return;
    for (int orientation = 0; orientation < 2; ++orientation) {
        // The two minima may come from different items: 10x30 and 40x8 give 10x8. A place where
        // this box does not fit is useless to every item, so the test rejects no usable corner.
        const int w = orientation ? p.smallestPaddedHeight : p.smallestPaddedWidth;
        const int h = orientation ? p.smallestPaddedWidth : p.smallestPaddedHeight;
        if (overlapsPlaced(map, x, y, x + w, y + h, p.depth)) continue;
        // A full table takes no more corners: the level tries fewer places.
        if (p.cornerCount >= kMaxPackCorners) return;
        p.corners[p.cornerCount++] = PackCorner{map, x, y, x + w, y + h, orientation, kCornerFree, 1};
    }
}

void placeItemAtCandidate(PackItem& item, const PackCorner& corner)
{
    // Writes the working position only; the best fields change when a placement is complete.
    item.map = corner.map;
    item.x0 = corner.x;
    item.y0 = corner.y;
    item.rotated = corner.orientation;
    item.placedWidth = corner.orientation ? item.paddedHeight : item.paddedWidth;
    item.placedHeight = corner.orientation ? item.paddedWidth : item.paddedHeight;
    item.x1 = item.x0 + item.placedWidth;
    item.y1 = item.y0 + item.placedHeight;
}

int placeNextItem()
{
    // depth counts the placed items, so it is also the index of the next one. A positive result
    // loses one for the level being left, while 0 lets the caller go on with its next corner.
    const int result = searchPlacements(gPacker.depth);
    return result > 0 ? result - 1 : result;
}

int searchPlacements(int item)
{
    SPacker& p = gPacker;
    PackItem& t = p.items[item];
    const int base = p.stackTop;
    for (int c = 0; c < p.cornerCount; ++c) {
        PackCorner& k = p.corners[c];
        k.key = 0;
        if (k.covered != kCornerFree) continue;
        // Turning a square item changes nothing, so only the unturned corner is tried.
        if (t.paddedWidth == t.paddedHeight && k.orientation != 0) continue;
        k.endX = k.x + (k.orientation ? t.paddedHeight : t.paddedWidth);
        if (k.endX >= p.mustBeatSize) continue;
        k.endY = k.y + (k.orientation ? t.paddedWidth : t.paddedHeight);
        if (k.endY >= p.mustBeatSize) continue;
        if (overlapsPlaced(k.map, k.x, k.y, k.endX, k.endY, p.depth)) continue;
        // With the stack full, the level works with the candidates found so far.
        if (p.stackTop >= kMaxPackCandidates) break;
        p.stack[p.stackTop++] = c;
    }
    const int usable = p.stackTop - base;
    // Leaves before depth is raised and with the stack unchanged, so leaveLevel must not be called
    // here.
    if (usable == 0) return 0;

    ++p.depth;
    if (usable > 1) {
        for (int s = base; s < p.stackTop; ++s) {
            PackCorner& k = p.corners[p.stack[s]];
            // Mostly the larger far edge, so that the square grows as little as possible. A 40x30
            // item at (0,100) ends at (40,130) and scores 650 + 170 + 100 = 920; at (60,0) it ends
            // at (100,30) and scores 500 + 130 + 60 = 690, so that corner is tried first.
            k.key = 5 * std::max(k.endX, k.endY) + k.endX + k.endY + k.x + k.y;
        }
        // Stable: corners of equal keys keep their table order, so that a
        // run can be repeated.
        std::stable_sort(p.stack + base, p.stack + p.stackTop,
                         [&](int a, int b) { return p.corners[a].key < p.corners[b].key; });
    }
    // The sums give way to ranks, starting at 5 for the corner tried first.
    for (int s = base; s < p.stackTop; ++s) p.corners[p.stack[s]].key = s - base + 5;

    if (p.depth == p.count) return completePlacement(item, base);

    for (int s = base; s < base + usable; ++s) {
        const PackCorner& corner = p.corners[p.stack[s]];
        placeItemAtCandidate(t, corner);
        ++p.placements;
        // A deeper level may have tightened the bound since the candidates were collected, so the
        // item's own edges are tested again.
        if (t.x1 >= p.mustBeatSize || t.y1 >= p.mustBeatSize) continue;
        for (int c = 0; c < p.cornerCount; ++c) {
            PackCorner& k = p.corners[c];
            // Hides corners whose last stored extent meets this item from the deeper levels. The
            // item's index marks who hid them, so that only this level frees them again.
            if (k.covered == kCornerFree && boxesOverlap(k.map, k.x, k.y, k.endX, k.endY, t)) k.covered = item;
        }
        // Corners added from here on belong to this try; restoring the count afterwards drops them
        // and those of the deeper levels.
        const int remembered = p.cornerCount;
        addCornersAround(item);
        if (p.trace) showPackingProgress(false, false);
        const int result = placeNextItem();
        p.cornerCount = remembered;
        // Disabled corners carry a different mark and are not revived.
        for (int c = 0; c < p.cornerCount; ++c)
            if (p.corners[c].covered == item) p.corners[c].covered = kCornerFree;
        // Asked after the tables are restored, so leaving here needs only leaveLevel.
        const bool stop = checkInterrupts();
        if (stop) return leaveLevel(base, kPackStop);
        if (result != 0) return leaveLevel(base, result);
    }
    return leaveLevel(base, 0);
}

void packSquare(int coverage)
{
    SPacker& p = gPacker;
    std::remove(platform::resolvePath(kPackerLogName).c_str());
    // Long items go first, while there is still room for them. The stable order keeps runs
    // repeatable, and each item's entry pointer survives the reordering.
    std::stable_sort(p.items, p.items + p.count, [](const PackItem& a, const PackItem& b) {
        return std::max(a.width, a.height) > std::max(b.width, b.height);
    });
    int64_t total = 0;
    for (int i = 0; i < p.count; ++i) total += static_cast<int64_t>(p.items[i].width) * p.items[i].height;
    // coverage is a percentage. An area of 40000 at 80 requires 50000, so with one map the side
    // grows to 224, since 223 squared is 49729 and 224 squared is 50176.
    const int64_t required = total * 100 / std::max(coverage, 1);
    while (static_cast<int64_t>(p.maps) * p.acceptableSize * p.acceptableSize <= required) ++p.acceptableSize;
    // targetPad is in map pixels and the pad in square pixels: a square of 512 shrunk to a map of
    // 256 needs 4 to keep 2.
    p.pad = ceilDivide(static_cast<int64_t>(p.acceptableSize) * p.targetPad, p.mapWidth);
    logLine("initial pad guess = %d\n", p.pad);
    int previous = -1;
    for (;;) {
        // Pad and side depend on each other, since an item has to fit with its pad. The guesses
        // repeat until the pad stops changing, and after ten the last one is used.
        for (int guess = 1; guess <= 10; ++guess) {
            for (int i = 0; i < p.count; ++i)
                p.acceptableSize = std::max({p.acceptableSize, p.items[i].width + p.pad, p.items[i].height + p.pad});
            // Allows for a result a quarter larger than acceptable: 400 counts as 500, and with
            // targetPad 2 and a map of 256 the pad is 4.
            int estimate = ceilDivide(static_cast<int64_t>(p.acceptableSize * 5 / 4) * p.targetPad, p.mapWidth);
            // Each round must use a larger pad than the one before, or the outer loop could repeat
            // the same failure forever.
            if (estimate <= previous) estimate = previous + 1;
            logLine("Guess #%d\n", guess);
            logLine("  acceptableSize = %d\n", p.acceptableSize);
            logLine("  estimated pad = %d\n", estimate);
            if (estimate == p.pad) break;
            p.pad = estimate;
        }
        previous = p.pad;
        p.cornerCount = 0;
        p.stackTop = 0;
        p.bestSquareSize = p.acceptableSize;
        p.mustBeatSize = p.limit = kPackStop;
        p.smallestPaddedWidth = p.smallestPaddedHeight = kPackStop;
        for (int i = 0; i < p.count; ++i) {
            PackItem& t = p.items[i];
            t.paddedWidth = t.width + p.pad;
            t.paddedHeight = t.height + p.pad;
            p.smallestPaddedWidth = std::min(p.smallestPaddedWidth, t.paddedWidth);
            p.smallestPaddedHeight = std::min(p.smallestPaddedHeight, t.paddedHeight);
        }
        p.smallestDimension = std::min(p.smallestPaddedWidth, p.smallestPaddedHeight);
        // A stop asked in an earlier round therefore waits for this round's first complete
        // placement as well.
        p.complete = false;

        PackItem& first = p.items[0];
        // The smallest padded sides must be known and depth must be 1 before addCorner runs,
        // because it tests its box against the placed items.
        placeItemAtCandidate(first, PackCorner{0, 0, 0, 0, 0, 0, kCornerFree, 0});
        p.depth = 1;
        addCorner(0, 0, first.y1);
        addCorner(0, first.x1, 0);
        for (int k = 1; k < p.maps; ++k) addCorner(k, 0, 0);
        if (p.count > 1) {
            // The returned value is not needed: the outcome is in the best fields and in complete.
            placeNextItem();
        } else {
            first.bestMap = 0;
            first.bestX0 = first.bestY0 = 0;
            first.bestX1 = first.x1;
            first.bestY1 = first.y1;
            first.bestRotated = 0;
            p.bestSquareSize = std::max(first.paddedWidth, first.paddedHeight);
            p.complete = true;
        }
        if (!p.complete) {
            // The corner tables ran out before any complete placement: the
            // items stand side by side on map 0, so the maps are still right.
            int x = 0;
            p.bestSquareSize = 0;
            for (int i = 0; i < p.count; ++i) {
                PackItem& t = p.items[i];
                t.bestMap = 0;
                t.bestX0 = x;
                t.bestY0 = 0;
                t.bestX1 = x + t.paddedWidth;
                t.bestY1 = t.paddedHeight;
                t.bestRotated = 0;
                x = t.bestX1;
                p.bestSquareSize = std::max({p.bestSquareSize, t.bestX1, t.bestY1});
            }
            p.complete = true;
        }
        // The finished square sets the pad really needed. With targetPad 2 and a map of 256, a
        // side of 600 needs 5; if 4 was used, the gaps would shrink below the target, so another
        // round starts from a larger side.
        if (ceilDivide(static_cast<int64_t>(p.bestSquareSize) * p.targetPad, p.mapWidth) <= p.pad) break;
        p.acceptableSize = std::max(p.acceptableSize, p.bestSquareSize) + 1;
        logLine("UNDERESTIMATED PAD!!\n");
        logLine("acceptableSize now adjusted to %d\n", p.acceptableSize);
    }
    showPackingProgress(true, true);
    for (int i = 0; i < p.count; ++i) {
        PackItem& t = p.items[i];
        // The search kept the whole pad right of and below each area. Shifting by half puts part
        // of it in front: a pad of 5 leaves 2 before and 3 after.
        t.bestX0 += p.pad / 2;
        t.bestX1 += p.pad / 2;
        t.bestY0 += p.pad / 2;
        t.bestY1 += p.pad / 2;
    }
    writePackingList();
}

int packTextures(int count, CramEntry* list, int mapWidth, int targetPad, int coverage, int acceptableSize,
                 int* squareWidth, int* squareHeight, int maps, int fillGaps, int progress, int timeLimit)
{
    SPacker& p = gPacker;
    // Entries beyond the table size are neither packed nor written back.
    p.count = std::clamp(count, 0, kMaxCramEntries);
    p.mapWidth = std::max(mapWidth, 1);
    p.targetPad = targetPad;
    p.acceptableSize = acceptableSize;
    p.maps = std::clamp(maps, 1, kMaxCramMaps);
    p.fillGaps = fillGaps;
    p.progress = progress;
    p.timeLimit = timeLimit;
    p.elapsed = 0;
    p.lastCheck = getTimerTicks();
    p.steps = 0;
    p.shownMap = 0;
    p.trace = 0;
    p.stopAsked = false;
    p.complete = false;
    p.placements = 0;
    // packSquare reads the first item unconditionally, so an empty list must end here.
    if (p.count == 0) {
        *squareWidth = *squareHeight = 0;
        return 0;
    }
    for (int i = 0; i < p.count; ++i) {
        p.items[i] = PackItem{};
        p.items[i].width = list[i].packedWidth;
        p.items[i].height = list[i].packedHeight;
        // Sorting moves the items, so the pointer is what leads a result back to its entry.
        p.items[i].entry = &list[i];
    }
    packSquare(coverage);
    for (int i = 0; i < p.count; ++i) {
        const PackItem& t = p.items[i];
        CramEntry& e = *t.entry;
        e.map = t.bestMap;
        e.rotated = t.bestRotated;
        e.squareX = t.bestX0;
        e.squareY = t.bestY0;
        // The room is the box without its pad. For a turned item the texture's width runs along y,
        // so the two rooms are exchanged below.
        const int roomX = t.bestX1 - t.bestX0 - p.pad;
        const int roomY = t.bestY1 - t.bestY0 - p.pad;
        e.squareWidth = t.bestRotated ? roomY : roomX;
        e.squareHeight = t.bestRotated ? roomX : roomY;
    }
    *squareWidth = *squareHeight = p.bestSquareSize;
    return 0;
}

void writePackingList()
{
    const SPacker& p = gPacker;
    std::string text;
    for (int i = 0; i < p.count; ++i) {
        const PackItem& t = p.items[i];
        // The numbers follow the sorted order, not that of the caller's list, and the positions
        // already include the half-pad shift.
        appendFormat(text, "%2d: %5dx%-5d  Page %d (%5d,%-5d)-(%5d,%-5d)    Rotated: %d\n", i, t.width, t.height,
                     t.bestMap, t.bestX0, t.bestY0, t.bestX1, t.bestY1, t.bestRotated);
    }
    appendFormat(text, "%ux%u square found using %u padding.\n", static_cast<unsigned>(p.bestSquareSize),
                 static_cast<unsigned>(p.bestSquareSize), static_cast<unsigned>(p.pad));
    // A list that cannot be written is skipped, like the log.
    platform::replaceFileContents(platform::resolvePath(kPackerListName), text);
}
