#pragma once
// The texture packer ("Quiltor II"): places the used areas of the cram's
// textures, each with a padding gap, into one to nine equal squares so that
// the side is as small as the search finds. A depth-first branch and bound
// over corner positions: the largest area is fixed in the corner of map 0,
// every further one tries each free corner in both orientations, every
// complete placement becomes the best, and the bound then tightens a quarter
// of the way from the best toward the acceptable size.
//
// Sizes and positions are in source pixels of the packing square; y runs
// down. The search allocates nothing: items, corners and the candidate stack
// are fixed tables.
#include <cstdint>

#include "models/cram/cram_list.h"

inline constexpr int kMaxPackCorners = 1000;
inline constexpr int kMaxPackCandidates = 62500;
// The search's "stop everything" result and its "no bound yet" size.
inline constexpr int kPackStop = 999999;

struct PackItem {
    int width = 0, height = 0;
    int paddedWidth = 0, paddedHeight = 0;
    int map = 0;
    int placedWidth = 0, placedHeight = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int bestMap = 0, bestX0 = 0, bestY0 = 0, bestX1 = 0, bestY1 = 0;
    int rotated = 0;
    int bestRotated = 0;
    CramEntry* entry = nullptr;
};

// A corner nobody covers, and one disabled for the rest of the run.
inline constexpr int kCornerFree = -1;
inline constexpr int kCornerDisabled = -2;

struct PackCorner {
    int map = 0, x = 0, y = 0;
    int endX = 0, endY = 0;  // the extent last evaluated here
    int orientation = 0;     // 0 as is, 1 turned
    int covered = kCornerFree;  // else the index of the covering item
    int key = 0;
};

struct SPacker {
    PackItem items[kMaxCramEntries];
    int count = 0;
    PackCorner corners[kMaxPackCorners];
    int cornerCount = 0;
    int stack[kMaxPackCandidates];
    int stackTop = 0;
    int maps = 1;
    int mapWidth = 256;
    int targetPad = 0;
    int pad = 0;
    int acceptableSize = 1;
    int bestSquareSize = 0;
    int mustBeatSize = kPackStop;
    int limit = kPackStop;
    int smallestPaddedWidth = 0, smallestPaddedHeight = 0, smallestDimension = 0;
    int depth = 0;
    int fillGaps = 0;
    int progress = 0;
    int timeLimit = 0;
    double elapsed = 0;
    int lastCheck = 0;
    int steps = 0;
    int shownMap = 0;
    int trace = 0;
    // Set once a complete placement exists in this run: only then may Esc
    // or the time limit end the search.
    bool complete = false;
    bool stopAsked = false;
    // Placements tried by this run's searches.
    int64_t placements = 0;
};
extern SPacker gPacker;

// Packs the entries' packed sizes and writes back each entry's map,
// rotation, square place and room; both square sizes get the side found.
int packTextures(int count, CramEntry* list, int mapWidth, int targetPad, int coverage, int acceptableSize,
                 int* squareWidth, int* squareHeight, int maps, int fillGaps, int progress, int timeLimit);
void packSquare(int coverage);
void addCorner(int map, int x, int y);
int placeNextItem();
int searchPlacements(int item);
void placeItemAtCandidate(PackItem& item, const PackCorner& corner);
void fillPackingGaps();
int nearestEdgeAbove(int item);
int nearestEdgeBelow(int item);
int nearestEdgeLeft(int item);
int nearestEdgeRight(int item);
void showPackingProgress(bool bestLayout, bool result);
void drawPackingView(bool bestLayout);
void drawPackedItem(const PackItem& item, bool bestLayout, int x0, int y0, int x1, int y1);
int scaleToView(int value, int a, int b);
double packingCoverage();
void writePackingList();

// The packer's log and result list, relative to the working folder.
inline constexpr const char* kPackerLogName = "..\\shape\\cramlog.txt";
inline constexpr const char* kPackerListName = "..\\shape\\Quiltor.txt";
