#pragma once
// Shoreline files: world coastlines, lakes and islands as polygons with
// hierarchical levels (1 land, 2 lake, 3 island in a lake, 4 pond on such an
// island). Each polygon is a 36-byte header and its points, all big-endian;
// points are longitude and latitude in micro-degrees. The tools here cut
// regions out of such files, repair polygons that cross longitude 0 and clip
// them, always writing shoreline files again. Inputs come through the archive
// layer from "coast"; outputs go to "coast\<name>" on disk.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "foundation/math/vector.h"

struct SShorelineHeader {
    int32_t id = 0;
    int32_t n = 0;
    int32_t level = 0;
    int32_t west = 0, east = 0, south = 0, north = 0;
    int32_t area = 0;
    int16_t greenwich = 0;
    int16_t source = 0;
};
inline constexpr int kShorelineHeaderBytes = 36;

// The reading error of every shoreline reader: the file ends inside a
// polygon's points.
inline constexpr const char* kShorelineReadError = "gshhs:  Error reading file.";

// One polygon as the readers see it: its header and its points in
// arc-seconds (x longitude, z latitude). The points of a polygon that
// crosses longitude 0 lie west of it beyond a limit: 270 degrees east for the
// first polygon of a file, 180 for every later one.
using ShorelinePolygonVisitor = std::function<void(const SShorelineHeader&, const std::vector<SVector>&)>;
// Walks the polygons of a file of the coast folder in order. A file that
// does not open throws "File not found <name>"; one cut short throws
// kShorelineReadError after the whole polygons before the cut were visited
// (a polygon whose points the file cannot hold is refused before any of them
// is read).
void WalkShorelineFile(const char* name, const ShorelinePolygonVisitor& visit);

// Points written by the vertex writers since the counter was last cleared.
extern int32_t gShorelineWrittenVertices;

// One polygon's header, as the readers take it.
void WriteShorelineHeader(FILE* file, const SShorelineHeader& header);
// One point from arc-seconds (x longitude, z latitude); with `wrap` a
// negative longitude goes out 360 degrees further east.
void WriteShorelineVertex(FILE* file, const SVector& vertex, bool wrap);
// The same from degrees.
void WriteShorelinePoint(FILE* file, const SVector& vertex, bool wrap);
void WriteShorelinePoint(FILE* file, double x, double z, bool wrap);
// The half-plane clipper's writer of crossing points (degrees): a crossing at
// (0, 0) means the file's polygon was degenerate, and fails a check naming
// the file.
void WriteShorelineCheckedPoint(FILE* file, double x, double z, const char* fileName);

// Polygons whose bounding box overlaps the rectangle (arc-seconds).
void ExtractShorelineRegion(const char* input, const char* output, const SVector& corner, const SVector& opposite);
// Polygons crossing longitude 0 to the first output, the others to the second.
void SplitShorelineByGreenwich(const char* input, const char* crossing, const char* other);
// Mode 0: x above 270 degrees loses 360; mode 1: a negative x gains 360.
void ShiftShorelineLongitudes(const char* input, const char* output, int mode);
// Every polygon clipped to the rectangle (arc-seconds).
void ClipShorelineToRectangle(const char* input, const char* output, const SVector& corner, const SVector& opposite);
// Appends the bytes of the input to the output.
void AppendShorelineFile(const char* output, const char* input);
// Every polygon that crosses longitude 0 cut there into pieces that do not;
// a polygon around a pole (one crossing) is left out.
void SplitShorelineAtMeridian(const char* input, const char* output);
// Sides of the half-plane clipper (degrees): what each keeps.
enum EShorelineSide : int32_t {
    kShorelineKeepSouth = 0,  // z <= limit
    kShorelineKeepNorth = 1,  // z >= limit
    kShorelineKeepEast = 2,   // x >= limit
    kShorelineKeepWest = 3,   // x <= limit
};
// The parts of every polygon on the kept side of one line.
void ClipShorelineHalfPlane(const char* input, int32_t side, double limit, const char* output);
// The four half-plane clips to the tile between the corners (degrees; x
// longitude, z latitude), through "top.b", "right.b" and "bottom.b".
void ClipShorelineToTile(const char* input, const SVector& southWest, const SVector& northEast, const char* output);
// The crossing polygons of the file, cut at longitude 0 into western and
// eastern parts, joined behind the others in "tmp1.b".
void RepairShorelineGreenwich(const char* input);
