/*
 * Holds a ground tile split into a small grid of cells, with an altitude at each grid point, and
 * loads, saves, edits, queries and draws it. The four outer points follow corners_, which
 * CopyCornersToGrid writes over the grid; the Match methods take corners and edge points from
 * neighbours so that shared edges agree. Cell normals derive from the grid, so ComputeNormals has
 * to follow a change to it. Adjoining cells are split along opposite diagonals, chosen by the
 * parity of x ^ z. Drawing works from vertices cached in gGlobeDrawState for the tile at hand.
 */
#include "globe/altitude_detail_tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/math/units.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_polygon.h"
#include "globe/tile_files.h"
#include "platform/assertion.h"
#include "render/pipeline/pipeline.h"
#include "render/images/texture_cache.h"

namespace {

// The unit normal (16.16) of the plane through a cell corner with the two
// slopes given, over a square cell of side s feet.
void slopeNormal(double x, double s, double z, int32_t out[3]) {
  const double length = std::sqrt(x * x + s * s + z * z);
  // A grid value that is not a number (a damaged file) leaves the cell upright
  // rather than making an integer of it.
  if (length == 0.0 || !std::isfinite(length)) {
    out[0] = 0, out[1] = 65536, out[2] = 0;
    return;
  }
  // A drop of 300 feet to the east over a 400-foot cell has length 500 and gives 0.6 and 0.8,
  // stored as 39321 and 52428.
  out[0] = static_cast<int32_t>(x / length * 65536.0);
  out[1] = static_cast<int32_t>(s / length * 65536.0);
  out[2] = static_cast<int32_t>(z / length * 65536.0);
}

// Both normals of a cell from its corner elevations h0 SW, h1 SE, h3 NE,
// h2 NW: [0] of the triangle with the north edge, [1] with the south edge.
void cellNormals(double h0, double h1, double h3, double h2, double s, bool odd, int32_t out[2][3]) {
  // Each triangle takes its x slope from its east-west edge and its z slope from its north-south
  // edge. Odd cells are cut from SE to NW, even ones from SW to NE. Heights are passed in order
  // round the cell, so h3 comes before h2.
  if (odd) {
    slopeNormal(h0 - h1, s, h0 - h2, out[1]);  // (SW, SE, NW)
    slopeNormal(h2 - h3, s, h1 - h3, out[0]);  // (SE, NE, NW)
  } else {
    slopeNormal(h0 - h1, s, h1 - h3, out[1]);  // (SW, SE, NE)
    slopeNormal(h2 - h3, s, h0 - h2, out[0]);  // (SW, NW, NE)
  }
}

}  // namespace

CAltitudeDetailTile::CAltitudeDetailTile() {
  cellCountX_ = kMaxCells;
  cellCountZ_ = kMaxCells;
}

void CAltitudeDetailTile::Init(const SGroundTileInfo& info) {
  CGroundTile::Init(info);
  // The corner slopes span the whole tile, whose height in seconds of arc is turned into feet. The
  // full kMaxCells square is filled below, whatever the cell count, so that a later SetCellCount
  // finds a normal in each cell.
  const double s = (corners_[kNorthWest].latitude - corners_[kSouthWest].latitude) / 3600.0 * kFeetPerDegree;
  // Before the grid is read a cell's normals come from the tile's four corners
  // alone, so they differ only by the cell's parity.
  int32_t normals[2][2][3];
  for (int odd = 0; odd < 2; ++odd)
    cellNormals(corners_[kSouthWest].altitude, corners_[kSouthEast].altitude, corners_[kNorthEast].altitude,
                corners_[kNorthWest].altitude, s, odd != 0, normals[odd]);
  for (int x = 0; x < kMaxCells; ++x)
    for (int z = 0; z < kMaxCells; ++z) std::memcpy(cellNormals_[x][z], normals[(x ^ z) & 1], sizeof normals[0]);
}

// Has to be right before LoadAltitudes, which reads one more point than cells in each direction.
// The check comes before the members change, so a raise leaves the old counts. Grid and normals
// are not touched.
void CAltitudeDetailTile::SetCellCount(int x, int z) {
  if (x < 1 || x > kMaxCells || z < 1 || z > kMaxCells)
    VRK_RAISE_F(gMsgUnexpectedError, "Detail tile cell count %d x %d is outside 1..4", x, z);
  cellCountX_ = x;
  cellCountZ_ = z;
}

void CAltitudeDetailTile::GetCellCount(int& x, int& z) const {
  x = cellCountX_;
  z = cellCountZ_;
}

void CAltitudeDetailTile::CopyCornersToGrid() {
  grid_[0][0] = static_cast<float>(corners_[kSouthWest].altitude);
  grid_[cellCountX_][0] = static_cast<float>(corners_[kSouthEast].altitude);
  grid_[cellCountX_][cellCountZ_] = static_cast<float>(corners_[kNorthEast].altitude);
  grid_[0][cellCountZ_] = static_cast<float>(corners_[kNorthWest].altitude);
}

// Reads x from west to east and, within each x, z from south to north: one float per point in a
// binary file, one line per x in a text file. SaveAltitudes writes the same layout. The cell
// normals are not updated until ComputeNormals runs.
void CAltitudeDetailTile::LoadAltitudes() {
  STileFiles& f = gTileFiles;
  const STileSource source = f.AltitudeSource();
  if (!source) VRK_RAISE("LoadAltitudes: altitude file is not open", gMsgUnexpectedError);
  // Values collect in a local grid, so grid_, lowest_ and highest_ change only after the reading
  // is done. Points outside the cell count become 0.
  float grid[kMaxCells + 1][kMaxCells + 1] = {};
  float lowest = 100000.0f, highest = -100000.0f;
  // Without this flag bit nothing is read: points other than the corners become 0, and lowest_
  // ends up above highest_.
  if (gGlobeDrawState.flags & 0x08) {
    const auto count = static_cast<size_t>(cellCountZ_ + 1);
    for (int x = 0; x <= cellCountX_; ++x) {
      double values[kMaxCells + 1];
      if (f.Binary()) {
        for (size_t z = 0; z < count; ++z)
          values[z] = readTileFloat(source, f.altitudePath, "the detail altitudes");
      } else {
        STileLine line;
        readTileLine(source, f.altitudePath, "the detail altitudes", line);
        parseTileReals(line, values, count, f.altitudePath, "the detail altitudes");
      }
      for (size_t z = 0; z < count; ++z) {
        const auto value = static_cast<float>(values[z]);
        grid[x][z] = value;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
      }
    }
  }
  std::memcpy(grid_, grid, sizeof grid_);
  lowest_ = lowest;
  highest_ = highest;
  CopyCornersToGrid();
}

void CAltitudeDetailTile::SaveAltitudes() {
  const STileFiles& f = gTileFiles;
  if (!f.altitudeFile) VRK_RAISE("SaveAltitudes: altitude file is not open", gMsgUnexpectedError);
  for (int x = 0; x <= cellCountX_; ++x) {
    if (f.Binary()) {
      for (int z = 0; z <= cellCountZ_; ++z) writeTileFloat(f.altitudeFile, f.altitudePath, grid_[x][z]);
      continue;
    }
    std::string line;
    char number[64];
    for (int z = 0; z <= cellCountZ_; ++z) {
      std::snprintf(number, sizeof number, "%f ", static_cast<double>(grid_[x][z]));
      line += number;
    }
    writeTileText(f.altitudeFile, f.altitudePath, line + "\n");
  }
}

void CAltitudeDetailTile::SetGridAltitude(int x, int z, float feet) {
  // An inner point belongs to four cells, so the normals are worked out afresh after the change. x
  // and z run from 0 to the cell count; a corner set here lasts until the next CopyCornersToGrid.
  grid_[x][z] = feet;
  ComputeNormals();
}

void CAltitudeDetailTile::SetGridAltitudeFromPosition(int x, int z, const SPosition& position) {
  SetGridAltitude(x, z, static_cast<float>(position.altitude));
}

void CAltitudeDetailTile::SetAltitudeFromInfo(int x, int z, const SGroundTileInfo& info) {
  SetGridAltitude(x, z, static_cast<float>(info.corners[0].altitude));
}

SPosition CAltitudeDetailTile::GridPosition(int x, int z) const {
  const SPosition& sw = corners_[kSouthWest];
  return SPosition(sw.latitude + z * GetCellHeight(), sw.longitude.value() + x * GetCellWidth(), grid_[x][z]);
}

void CAltitudeDetailTile::GetCellInfo(int x, int z, SGroundTileInfo& out) const {
  out.x = x;
  out.z = z;
  out.arrayX = arrayX_;
  out.arrayZ = arrayZ_;
  // The order is SW, SE, NW, NE; callers that need the corners in order round the cell pass 0, 1,
  // 3, 2, as GetElevation does. Points x + 1 and z + 1 are read, so x and z must be below the cell
  // counts.
  out.corners[0] = GridPosition(x, z);
  out.corners[1] = GridPosition(x + 1, z);
  out.corners[2] = GridPosition(x, z + 1);
  out.corners[3] = GridPosition(x + 1, z + 1);
  std::memcpy(out.normals, cellNormals_[x][z], sizeof out.normals);
}

void CAltitudeDetailTile::ComputeNormals() {
  CGroundTile::ComputeNormals();
  const double s = GetCellHeight() / 3600.0 * kFeetPerDegree;
  for (int x = 0; x < cellCountX_; ++x)
    for (int z = 0; z < cellCountZ_; ++z)
      cellNormals(grid_[x][z], grid_[x + 1][z], grid_[x + 1][z + 1], grid_[x][z + 1], s, ((x ^ z) & 1) != 0,
                  cellNormals_[x][z]);
}

int CAltitudeDetailTile::GetCellX(const SPosition& position) const {
  const double width = GetCellWidth();
  if (width == 0.0) return 0;
  const double x =
      wrapLongitudeDifference(position.longitude.value() - corners_[kSouthWest].longitude.value()) / width;
  // The clamp keeps the cast within int; the result can still lie outside the grid, which is why
  // CellOf limits it.
  return std::isfinite(x) ? static_cast<int>(std::clamp(x, -1.0e6, 1.0e6)) : 0;
}

int CAltitudeDetailTile::GetCellZ(const SPosition& position) const {
  const double height = GetCellHeight();
  if (height == 0.0) return 0;
  const double z = (position.latitude - corners_[kSouthWest].latitude) / height;
  return std::isfinite(z) ? static_cast<int>(std::clamp(z, -1.0e6, 1.0e6)) : 0;
}

void CAltitudeDetailTile::CellOf(const SPosition& position, int& x, int& z) const {
  // A position on the east edge of a 4-column tile gives 4 and is put in column 3. Positions off
  // the tile get the nearest edge cell, so GetElevation and GetNormal have a cell to work from.
  x = std::clamp(GetCellX(position), 0, cellCountX_ - 1);
  z = std::clamp(GetCellZ(position), 0, cellCountZ_ - 1);
}

double CAltitudeDetailTile::GetElevation(const SPosition& position) const {
  int x = 0, z = 0;
  CellOf(position, x, z);
  SGroundTileInfo info;
  GetCellInfo(x, z, info);
  return cornerElevation(position, info.corners[0], info.corners[1], info.corners[3], info.corners[2], x, z);
}

void CAltitudeDetailTile::GetNormal(SVector& out, const SPosition& position) const {
  int x = 0, z = 0;
  CellOf(position, x, z);
  SGroundTileInfo info;
  GetCellInfo(x, z, info);
  cornerNormal(out, position, info.corners[0], info.corners[1], info.corners[3], info.corners[2], x, z);
}

// Sets the points between the corners of one edge from the neighbour's surface; with 4 cells,
// points 1, 2 and 3. fixed is the row z when alongX is true, otherwise the column x. The two end
// points are left to CopyCornersToGrid.
void CAltitudeDetailTile::SampleEdge(const CGroundTile& tile, bool alongX, int fixed) {
  const SPosition& sw = corners_[kSouthWest];
  if (alongX) {
    for (int i = 1; i < cellCountX_; ++i) {
      const SPosition at(sw.latitude + fixed * GetCellHeight(), sw.longitude.value() + i * GetCellWidth(), 0.0);
      grid_[i][fixed] = static_cast<float>(tile.GetElevation(at));
    }
  } else {
    for (int j = 1; j < cellCountZ_; ++j) {
      const SPosition at(sw.latitude + j * GetCellHeight(), sw.longitude.value() + fixed * GetCellWidth(), 0.0);
      grid_[fixed][j] = static_cast<float>(tile.GetElevation(at));
    }
  }
}

// This tile's north edge is the neighbour's south edge, so its NW and NE corners come from the
// neighbour's SW and SE. They go into corners_ first and reach the grid through CopyCornersToGrid;
// the normals come last, once the edge is complete. The other three sides work the same way.
void CAltitudeDetailTile::MatchNorthNeighbour(const CGroundTile& tile) {
  corners_[kNorthWest].altitude = tile.GetCorner(kSouthWest).altitude;
  corners_[kNorthEast].altitude = tile.GetCorner(kSouthEast).altitude;
  CopyCornersToGrid();
  SampleEdge(tile, true, cellCountZ_);
  ComputeNormals();
}

void CAltitudeDetailTile::MatchSouthNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.GetCorner(kNorthWest).altitude;
  corners_[kSouthEast].altitude = tile.GetCorner(kNorthEast).altitude;
  CopyCornersToGrid();
  SampleEdge(tile, true, 0);
  ComputeNormals();
}

void CAltitudeDetailTile::MatchWestNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.GetCorner(kSouthEast).altitude;
  corners_[kNorthWest].altitude = tile.GetCorner(kNorthEast).altitude;
  CopyCornersToGrid();
  SampleEdge(tile, false, 0);
  ComputeNormals();
}

void CAltitudeDetailTile::MatchEastNeighbour(const CGroundTile& tile) {
  corners_[kSouthEast].altitude = tile.GetCorner(kSouthWest).altitude;
  corners_[kNorthEast].altitude = tile.GetCorner(kNorthWest).altitude;
  CopyCornersToGrid();
  SampleEdge(tile, false, cellCountX_);
  ComputeNormals();
}

// A diagonal neighbour shares a single point, so one corner is taken and no edge is sampled.
void CAltitudeDetailTile::MatchSouthWestNeighbour(const CGroundTile& tile) {
  corners_[kSouthWest].altitude = tile.GetCorner(kNorthEast).altitude;
  CopyCornersToGrid();
  ComputeNormals();
}

void CAltitudeDetailTile::MatchSouthEastNeighbour(const CGroundTile& tile) {
  corners_[kSouthEast].altitude = tile.GetCorner(kNorthWest).altitude;
  CopyCornersToGrid();
  ComputeNormals();
}

void CAltitudeDetailTile::MatchNorthWestNeighbour(const CGroundTile& tile) {
  corners_[kNorthWest].altitude = tile.GetCorner(kSouthEast).altitude;
  CopyCornersToGrid();
  ComputeNormals();
}

void CAltitudeDetailTile::MatchNorthEastNeighbour(const CGroundTile& tile) {
  corners_[kNorthEast].altitude = tile.GetCorner(kSouthWest).altitude;
  CopyCornersToGrid();
  ComputeNormals();
}

int CAltitudeDetailTile::IntersectCellSegment(const SPosition& start, const SPosition& end, int x, int z,
                                              SGroundRay& ray) {
  // Cells outside the grid count as a miss, which lets IntersectSegment offer cells without
  // checking them.
  if (x < 0 || x >= cellCountX_ || z < 0 || z >= cellCountZ_) return 0;
  SGroundTileInfo info;
  GetCellInfo(x, z, info);
  return segmentHitsTile(start, end, info, ray);
}

int CAltitudeDetailTile::IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) {
  const double width = GetCellWidth();
  const double height = GetCellHeight();
  if (width == 0.0 || height == 0.0) return 0;
  const SPosition& sw = corners_[kSouthWest];
  const double fx0 = wrapLongitudeDifference(start.longitude.value() - sw.longitude.value()) / width;
  const double fz0 = (start.latitude - sw.latitude) / height;
  const double fx1 = wrapLongitudeDifference(end.longitude.value() - sw.longitude.value()) / width;
  const double fz1 = (end.latitude - sw.latitude) / height;
  if (!std::isfinite(fx0) || !std::isfinite(fz0) || !std::isfinite(fx1) || !std::isfinite(fz1)) return 0;
  const double a0 = start.altitude, a1 = end.altitude;
  const double span = end.VectorFrom(start).Length();
  bool found = false;
  auto finished = [&] { return ray.hit && ray.firstHitOnly; };
  auto testCell = [&](int x, int z) {
    if (IntersectCellSegment(start, end, x, z, ray)) found = true;
  };
  // A grid point met exactly at its elevation.
  auto testPoint = [&](int x, int z, double altitude) {
    if (x < 0 || x > cellCountX_ || z < 0 || z > cellCountZ_) return;
    if (altitude != grid_[x][z]) return;
    SPosition point = GridPosition(x, z);
    // The distance from start as a share of the segment, 0 when the segment has no length. A
    // recorded hit that is nearer or equally near is kept.
    const double fraction = span > 0.0 ? point.VectorFrom(start).Length() / span : 0.0;
    if (ray.hit && fraction >= ray.hitFraction) return;
    ray.hit = 1;
    ray.hitFraction = fraction;
    ray.hitPosition = point;
    found = true;
  };

  // Clamping to 8 either way keeps the cast in range and loses no grid line, since these run from
  // 0 to at most 4.
  const auto clampCell = [](double f) { return static_cast<int>(std::floor(std::clamp(f, -8.0, 8.0))); };
  testCell(clampCell(fx0), clampCell(fz0));
  if (finished()) return 1;

  int iterations = 0;
  // Walks the grid lines between the start's and the end's column (or row);
  // lines outside the grid meet no cell and no grid point, so the walk keeps
  // to lines 0..cells.
  auto walk = [&](double f0, double f1, double g0, double g1, int cells, bool columns) {
    const int c0 = clampCell(f0), c1 = clampCell(f1);
    if (c0 == c1) return false;
    const int step = c1 > c0 ? 1 : -1;
    // From 0.5 to 2.5 the lines are 1 and 2, entering cells 1 and 2; from 2.5 to 0.5 they are 2
    // and 1, entering cells 1 and 0. Hence beyond is line going up and line - 1 going down.
    for (int line = step > 0 ? c0 + 1 : c0; step > 0 ? line <= c1 : line > c1; line += step) {
      if (line < 0 || line > cells) continue;
      if (!(iterations++ < 200)) platform::assertionFailed("iterations++< 200", __FILE__, __LINE__);
      // The divisor is not 0 here, since equal ends would have given equal cells above.
      const double t = (line - f0) / (f1 - f0);
      const double g = g0 + t * (g1 - g0);
      const double altitude = a0 + t * (a1 - a0);
      if (g != std::floor(g)) {
        const int beyond = step > 0 ? line : line - 1;
        const int across = clampCell(g);
        if (columns)
          testCell(beyond, across);
        else
          testCell(across, beyond);
      } else if (std::fabs(g) <= 8.0) {
        if (columns)
          testPoint(line, static_cast<int>(g), altitude);
        else
          testPoint(static_cast<int>(g), line, altitude);
      }
      if (finished()) return true;
    }
    return false;
  };
  if (walk(fx0, fx1, fz0, fz1, cellCountX_, true)) return 1;
  if (walk(fz0, fz1, fx0, fx1, cellCountZ_, false)) return 1;
  return found ? 1 : 0;
}

void CAltitudeDetailTile::TransformVertices() {
  SDetailGridCache& cache = gGlobeDrawState.detailGrid;
  for (int x = 0; x <= cellCountX_; ++x) {
    for (int z = 0; z <= cellCountZ_; ++z) {
      const bool edgeX = x == 0 || x == cellCountX_;
      const bool edgeZ = z == 0 || z == cellCountZ_;
      // Tile corners come from the ground vertices held by array index, where the tile to the east
      // finds the same point as its west corner. The rest are transformed here. Tiles share the
      // one cache, so this must run before a tile's cells are drawn.
      if (edgeX && edgeZ)
        cache.vertices[x][z] = groundCornerVertex(arrayX_ + (x == 0 ? 0 : 1), arrayZ_ + (z == 0 ? 0 : 1));
      else
        transformGroundPosition(cache.vertices[x][z], GridPosition(x, z));
    }
  }
}

void CAltitudeDetailTile::LoadCellVertices(int x, int z) {
  const SDetailGridCache& cache = gGlobeDrawState.detailGrid;
  // Slots go round the cell, SW, SE, NE, NW; the texture coordinates, altitudes and outlines below
  // rely on that order.
  gEngineVertices[0] = cache.vertices[x][z];
  gEngineVertices[1] = cache.vertices[x + 1][z];
  gEngineVertices[2] = cache.vertices[x + 1][z + 1];
  gEngineVertices[3] = cache.vertices[x][z + 1];
}

void CAltitudeDetailTile::SetCellTextureCoordinates(int x, int z) {
  int32_t low = 0, high = 0;
  TextureSquare(gActiveTexture.side, low, high);
  const int64_t spread = static_cast<int64_t>(high) - low;
  // One cell's east edge comes from the same expression as the next cell's west edge, so they
  // match exactly. With low 0, high 1000 and 4 cells each way, column 1 gets u 250 to 500 and row
  // 1 gets v 750 down to 500.
  const auto west = static_cast<int32_t>(low + x * spread / cellCountX_);
  const auto east = static_cast<int32_t>(low + (x + 1) * spread / cellCountX_);
  // The texture's first row is the tile's north edge.
  const auto south = static_cast<int32_t>(high - z * spread / cellCountZ_);
  const auto north = static_cast<int32_t>(high - (z + 1) * spread / cellCountZ_);
  gEngineVertices[0].u = west, gEngineVertices[0].v = south;
  gEngineVertices[1].u = east, gEngineVertices[1].v = south;
  gEngineVertices[2].u = east, gEngineVertices[2].v = north;
  gEngineVertices[3].u = west, gEngineVertices[3].v = north;
}

void CAltitudeDetailTile::SubmitCell(int x, int z, int32_t sideLength, bool textured, bool blend) {
  SGroundPolygonTemplate drawTemplate;
  drawTemplate.textured = textured;
  drawTemplate.blend = blend;
  const int32_t slots[4] = {0, 1, 2, 3};
  const float altitudes[4] = {grid_[x][z], grid_[x + 1][z], grid_[x + 1][z + 1], grid_[x][z + 1]};
  drawGroundCell(x, z, slots, cellNormals_[x][z], drawTemplate, altitudes, sideLength);
}

void CAltitudeDetailTile::FinishCell(int x, int z, int32_t sideLength) {
  // The night texture is a second, blended pass over the cell just drawn. Coordinates are set
  // again because they depend on the active texture's side. Translucency, blend mode and the level
  // from BeginNightPass are put back for what is drawn next.
  if (SelectNightTexture()) {
    const int32_t savedLevel = BeginNightPass();
    const int32_t savedTranslucency = gTranslucency;
    const int32_t savedBlend = gBlendMode;
    setTranslucency(0x8000);
    setBlendMode(1);
    SetCellTextureCoordinates(x, z);
    SubmitCell(x, z, sideLength, true, true);
    gTranslucency = savedTranslucency;
    gBlendMode = savedBlend;
    EndNightPass(savedLevel);
  }
  DrawCellObjects(x, z);
  SPosition cursor;
  const SGlobeDrawState& state = gGlobeDrawState;
  if (globeEditObjectExists() && UnderCursor(cursor) && GetCellX(cursor) == x && GetCellZ(cursor) == z &&
      state.blinkPhase && state.tileOutlineOption) {
    // Loaded again from the cache, so the outline does not depend on what the drawing before it
    // left in the slots.
    LoadCellVertices(x, z);
    const int slots[4] = {0, 1, 2, 3};
    DrawOutline(slots, 0xFF);
  }
}

void CAltitudeDetailTile::DrawCell(const SPosition&, int x, int z) {
  LoadCellVertices(x, z);
  // The texture has to be selected before its coordinates are set. The default is tried if there
  // is no day texture; if both fail the cell is drawn untextured.
  const bool textured = SelectDayTexture() || selectDefaultGroundTexture();
  if (textured) SetCellTextureCoordinates(x, z);
  const auto sideLength = static_cast<int32_t>(width_ * 256.0 / cellCountX_);
  SubmitCell(x, z, sideLength, textured, false);
  FinishCell(x, z, sideLength);
}

void CAltitudeDetailTile::DrawCellObjects(int x, int z) {
  SGlobeDisplayList& list = gGlobeDrawState.displayList;
  for (int i = 0; i < list.count; ++i) {
    SDisplayListItem* item = list.order[i];
    // Objects are drawn straight after their cell, so the nearer cells that follow can cover them.
    // The list's order is kept, and empty entries are skipped.
    if (item && item->kind == 2 && item->tile == key_ && item->cellX == x && item->cellZ == z)
      drawDisplayListEntry(*item);
  }
}

void CAltitudeDetailTile::Draw(const SPosition& viewer) {
  SGlobeDrawState& state = gGlobeDrawState;
  TransformVertices();
  int ex = 0, ez = 0;
  CellOf(viewer, ex, ez);
  ++state.texturesUsed;
  // Back to front around the eye's cell, which comes last.
  auto row = [&](int z) {
    for (int x = 0; x < ex; ++x) DrawCell(viewer, x, z);
    for (int x = cellCountX_ - 1; x >= ex; --x) DrawCell(viewer, x, z);
  };
  // With 4 by 4 cells and the eye in (1, 2), rows go 3, 0, 1, 2 and each row goes 0, 3, 2, 1.
  // CellOf puts an eye outside the tile in the nearest edge cell, and the order ends there.
  for (int z = cellCountZ_ - 1; z > ez; --z) row(z);
  for (int z = 0; z <= ez; ++z) row(z);

  const SDetailGridCache& cache = state.detailGrid;
  auto outline = [&](int colour) {
    gEngineVertices[0] = cache.vertices[0][0];
    gEngineVertices[1] = cache.vertices[cellCountX_][0];
    gEngineVertices[2] = cache.vertices[cellCountX_][cellCountZ_];
    gEngineVertices[3] = cache.vertices[0][cellCountZ_];
    const int slots[4] = {0, 1, 2, 3};
    DrawOutline(slots, colour);
  };
  // Outlines follow the cells so as to lie on top, and the blink advances after its phase has been
  // read.
  if (highlight_) outline(0xF9);
  SPosition cursor;
  if (globeEditObjectExists() && UnderCursor(cursor) && state.blinkPhase && state.tileOutlineOption) outline(0xFF);
  AdvanceBlink();
}
