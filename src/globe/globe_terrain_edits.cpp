// Edits of the window's tiles: replacing a tile, setting a corner point,
// flattening a rectangle, and fitting the edges of neighbouring tiles so
// that the terrain has no cracks where tiles of different resolution meet.
//
// A tile's resolution along an edge is the size of its cells along it: the
// cell height for its west and east edges, the cell width for its south and
// north edges (arc-seconds, equal for neighbours of equal cell counts).
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"

namespace {

// The grid point of a detail tile at one of its corners.
void cornerGridPoint(const CAltitudeDetailTile& tile, int corner, int& x, int& z) {
  int cellsX = 1, cellsZ = 1;
  tile.GetCellCount(cellsX, cellsZ);
  x = (corner == CGroundTile::kSouthEast || corner == CGroundTile::kNorthEast) ? cellsX : 0;
  z = (corner == CGroundTile::kNorthWest || corner == CGroundTile::kNorthEast) ? cellsZ : 0;
}

}  // namespace

void setGroundTileCorner(CGroundTile& tile, int corner, float elevation) {
  tile.SetCornerElevation(corner, elevation);
  if (auto* detail = dynamic_cast<CAltitudeDetailTile*>(&tile)) {
    int x = 0, z = 0;
    cornerGridPoint(*detail, corner, x, z);
    detail->SetGridAltitude(x, z, elevation);
  } else {
    tile.ComputeNormals();
  }
}

const CGlobe::SCornerOwner CGlobe::kCornerOwners[4] = {{0, 0, CGroundTile::kSouthWest},
                                                       {-1, 0, CGroundTile::kSouthEast},
                                                       {0, -1, CGroundTile::kNorthWest},
                                                       {-1, -1, CGroundTile::kNorthEast}};

void CGlobe::ReplaceGroundTile(CGroundTile* tile) {
  if (!tile) return;
  const SGroundTileKey& key = tile->GetKey();
  const int ax = (key.x - lowerLeftX_) & 16383;
  const int az = key.z - lowerLeftZ_;
  if (ax >= kWindow || az < 0 || az >= kWindow) {
    // The window cannot take it, and the caller has handed it over.
    delete tile;
    VRK_RAISE("array indeces out of range", gMsgUnexpectedError);
  }
  if (tiles_[ax][az] == tile) return;
  PutTile(ax, az, tile);
}

void CGlobe::FitAllTileEdges() {
  for (int ax = 0; ax < kWindow; ++ax)
    for (int az = 0; az < kWindow; ++az) FitArrayTileEdges(ax, az);
}

namespace {

// The tile takes the edge of each loaded neighbour (west, south, east, north)
// of equal or coarser cells; with strict set, an eastern or northern
// neighbour must be coarser.
void fitToNeighbours(const CGlobe& globe, CGroundTile& tile, int ax, int az, bool strict) {
  auto coarser = [strict](double neighbour, double own) { return strict ? neighbour > own : neighbour >= own; };
  if (const CGroundTile* west = globe.GetArrayTile(ax - 1, az); west && west->GetCellHeight() >= tile.GetCellHeight())
    tile.MatchWestNeighbour(*west);
  if (const CGroundTile* south = globe.GetArrayTile(ax, az - 1); south && south->GetCellWidth() >= tile.GetCellWidth())
    tile.MatchSouthNeighbour(*south);
  if (const CGroundTile* east = globe.GetArrayTile(ax + 1, az);
      east && coarser(east->GetCellHeight(), tile.GetCellHeight()))
    tile.MatchEastNeighbour(*east);
  if (const CGroundTile* north = globe.GetArrayTile(ax, az + 1);
      north && coarser(north->GetCellWidth(), tile.GetCellWidth()))
    tile.MatchNorthNeighbour(*north);
}

}  // namespace

void CGlobe::FitArrayTileEdges(int ax, int az) {
  if (CGroundTile* tile = GetArrayTile(ax, az)) fitToNeighbours(*this, *tile, ax, az, true);
}

void CGlobe::FitTileEdgesToNeighbours(CGroundTile& tile) {
  fitToNeighbours(*this, tile, (tile.GetKey().x - lowerLeftX_) & 16383, tile.GetKey().z - lowerLeftZ_, false);
}

void CGlobe::FitNeighbourEdgesToTile(CGroundTile& tile) {
  const int ax = (tile.GetKey().x - lowerLeftX_) & 16383;
  const int az = tile.GetKey().z - lowerLeftZ_;
  if (CGroundTile* west = GetArrayTile(ax - 1, az); west && west->GetCellHeight() <= tile.GetCellHeight())
    west->MatchEastNeighbour(tile);
  if (CGroundTile* south = GetArrayTile(ax, az - 1); south && south->GetCellWidth() <= tile.GetCellWidth())
    south->MatchNorthNeighbour(tile);
  if (CGroundTile* east = GetArrayTile(ax + 1, az); east && east->GetCellHeight() <= tile.GetCellHeight())
    east->MatchWestNeighbour(tile);
  if (CGroundTile* north = GetArrayTile(ax, az + 1); north && north->GetCellWidth() <= tile.GetCellWidth())
    north->MatchSouthNeighbour(tile);
  if (CGroundTile* t = GetArrayTile(ax - 1, az - 1)) t->MatchNorthEastNeighbour(tile);
  if (CGroundTile* t = GetArrayTile(ax + 1, az - 1)) t->MatchNorthWestNeighbour(tile);
  if (CGroundTile* t = GetArrayTile(ax - 1, az + 1)) t->MatchSouthEastNeighbour(tile);
  if (CGroundTile* t = GetArrayTile(ax + 1, az + 1)) t->MatchSouthWestNeighbour(tile);
}

void CGlobe::SetCornerElevation(int ax, int az, float elevation) {
  for (const SCornerOwner& owner : kCornerOwners)
    if (CGroundTile* tile = GetArrayTile(ax + owner.dx, az + owner.dz))
      setGroundTileCorner(*tile, owner.corner, elevation);

  // Across each seam through the point the tile with more cells along it
  // takes the other's edge; of equal tiles the eastern (northern) one.
  for (int dz : {-1, 0}) {
    CGroundTile* west = GetArrayTile(ax - 1, az + dz);
    CGroundTile* east = GetArrayTile(ax, az + dz);
    if (!west || !east) continue;
    if (west->GetTilesZ() > east->GetTilesZ())
      west->MatchEastNeighbour(*east);
    else
      east->MatchWestNeighbour(*west);
  }
  for (int dx : {-1, 0}) {
    CGroundTile* south = GetArrayTile(ax + dx, az - 1);
    CGroundTile* north = GetArrayTile(ax + dx, az);
    if (!south || !north) continue;
    if (south->GetTilesX() > north->GetTilesX())
      south->MatchNorthNeighbour(*north);
    else
      north->MatchSouthNeighbour(*south);
  }
}

void CGlobe::FlattenRectangle(const SPosition& minimum, const SPosition& maximum, float elevation) {
  const int x0 = GroundTileIndexX(minimum);
  const int columns = ((GroundTileIndexX(maximum) - x0) & 16383) + 1;
  const int z0 = GroundTileIndexZ(minimum);
  const int z1 = GroundTileIndexZ(maximum);
  // Only tiles in the window can change: its columns of the rectangle, taken
  // from the rectangle's west edge on, and its rows of the rectangle.
  std::vector<std::pair<int, int>> placesX;  // (offset from x0, ax)
  for (int ax = 0; ax < kWindow; ++ax) {
    const int offset = ((lowerLeftX_ + ax) - x0) & 16383;
    if (offset < columns) placesX.emplace_back(offset, ax);
  }
  std::sort(placesX.begin(), placesX.end());
  const int az0 = std::max(0, z0 - lowerLeftZ_);
  const int az1 = std::min(kWindow - 1, z1 - lowerLeftZ_);

  for (const auto& [offset, ax] : placesX) {
    for (int az = az0; az <= az1; ++az) {
      CGroundTile* tile = tiles_[ax][az];
      // A tile missing from the window (paging switched off) is left out.
      if (!tile) continue;
      auto* detail = dynamic_cast<CAltitudeDetailTile*>(tile);
      if (!detail) {
        for (int corner = 0; corner < 4; ++corner) tile->SetCornerElevation(corner, elevation);
        tile->ComputeNormals();
      } else {
        int cellsX = 1, cellsZ = 1;
        detail->GetCellCount(cellsX, cellsZ);
        for (int cx = 0; cx < cellsX; ++cx)
          for (int cz = 0; cz < cellsZ; ++cz) {
            SGroundTileInfo cell;
            detail->GetCellInfo(cx, cz, cell);
            if (!rectanglesOverlap(cell.corners[0], cell.corners[3], minimum, maximum)) continue;
            for (int gx : {cx, cx + 1})
              for (int gz : {cz, cz + 1}) detail->SetGridAltitude(gx, gz, elevation);
            const bool west = cx == 0, east = cx == cellsX - 1, south = cz == 0, north = cz == cellsZ - 1;
            if (west && south) detail->SetCornerElevation(CGroundTile::kSouthWest, elevation);
            if (east && south) detail->SetCornerElevation(CGroundTile::kSouthEast, elevation);
            if (west && north) detail->SetCornerElevation(CGroundTile::kNorthWest, elevation);
            if (east && north) detail->SetCornerElevation(CGroundTile::kNorthEast, elevation);
          }
        detail->ComputeNormals();
      }
      FitNeighbourEdgesToTile(*tile);
    }
  }
}
