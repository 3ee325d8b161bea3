#pragma once
// Antialiasing of bitmap outlines from edge lists, and the .AAI file that
// holds them (integers little-endian):
//   0   number of edge lists L (int32), one per frame of the image
//   4   L lists, each an edge count E (int32) and E edges of 8 bytes:
//       x0, y0, x1 (int16), then a 16-bit word whose top bit is the edge's
//       side flag and whose low 15 bits are y1 (signed 15-bit)
// Coordinates are pixel positions inside the bitmap whose outline the edge
// follows. An image's edge file is its name with ".AAI" in the art folder.
#include <cstdint>
#include <cstdio>
#include <vector>

class CPackedBitmap;

struct SAAEdge {
  int16_t x0 = 0;
  int16_t y0 = 0;
  int16_t x1 = 0;
  int16_t y1 = 0;  // -16384..16383
  uint8_t side = 0;
};

struct SEdgeList {
  std::vector<SAAEdge> edges;
  int32_t count() const { return static_cast<int32_t>(edges.size()); }
};

// The 8 bytes of an edge as the file stores them, and back.
void encodeEdge(const SAAEdge& edge, uint8_t out[8]);
SAAEdge decodeEdge(const uint8_t in[8]);

// True when ART\name exists and its first value equals count.
bool edgeListFileMatches(const char* name, int32_t count);
// Fills count lists from ART\name, whose list count must equal count.
void loadEdgeLists(const char* name, SEdgeList* lists, int32_t count);
// The same for a file of exactly one list.
void loadEdgeList(const char* name, SEdgeList& list);
// The reading part of loadEdgeLists, from an open file; name is for messages.
void readEdgeLists(FILE* file, const char* name, SEdgeList* lists, int32_t count);
// Writes count lists as an .AAI file.
void writeEdgeLists(FILE* file, const SEdgeList* lists, int32_t count);

// Antialiases the outline of a packed bitmap drawn with its top-left corner
// at (x, y): each edge is shaded from the bitmap's pixels at its two ends.
void drawEdgeList(const CPackedBitmap& bitmap, int32_t x, int32_t y, const SAAEdge* edges, int32_t count);
// One edge, running downward (y0 <= y1) between two pixels that are not
// drawn; colour 0 and colour 1 are the pixels at its ends (−1: none, whose
// blends are skipped), the side flag picks the side the blend falls on.
void drawAAEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int colour0, int colour1, int side);
// An antialiased line in one palette colour, both ends drawn.
void drawAALine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int index);
