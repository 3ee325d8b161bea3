#pragma once
// A ground tile cut into a grid of up to 4 x 4 cells with an elevation at
// every grid point, each cell again two triangles along its own parity
// diagonal (cell x XOR z). Its grid is stored in the half tile's .al2 file.
#include <cstdint>

#include "globe/ground_tile.h"

class CAltitudeDetailTile : public CGroundTile {
 public:
  static constexpr int kMaxCells = 4;

  CAltitudeDetailTile();

  void Init(const SGroundTileInfo& info) override;
  void Draw(const SPosition& viewer) override;
  double GetElevation(const SPosition& position) const override;
  void GetNormal(SVector& out, const SPosition& position) const override;
  // Reads the grid; the altitude file must be open. A short binary read, a
  // text line with too few numbers or longer than 511 characters is an error
  // naming the file, and the grid is left as it was.
  void LoadAltitudes() override;
  void SaveAltitudes() override;
  int GetTilesX() const override { return cellCountX_; }
  int GetTilesZ() const override { return cellCountZ_; }
  // Throws for a count outside 1..4: the grid holds at most 5 x 5 points.
  void SetCellCount(int x, int z) override;
  void GetCellCount(int& x, int& z) const override;
  int GetTileKind() const override { return 1; }
  void MatchNorthNeighbour(const CGroundTile& tile) override;
  void MatchSouthNeighbour(const CGroundTile& tile) override;
  void MatchWestNeighbour(const CGroundTile& tile) override;
  void MatchEastNeighbour(const CGroundTile& tile) override;
  void MatchSouthWestNeighbour(const CGroundTile& tile) override;
  void MatchSouthEastNeighbour(const CGroundTile& tile) override;
  void MatchNorthWestNeighbour(const CGroundTile& tile) override;
  void MatchNorthEastNeighbour(const CGroundTile& tile) override;
  int GetCellX(const SPosition& position) const override;
  int GetCellZ(const SPosition& position) const override;
  void ComputeNormals() override;
  int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) override;

  float GetGridAltitude(int x, int z) const { return grid_[x][z]; }
  void SetGridAltitude(int x, int z, float feet);
  void SetGridAltitudeFromPosition(int x, int z, const SPosition& position);
  // Grid point (x, z) takes the elevation of the record's south-west corner.
  void SetAltitudeFromInfo(int x, int z, const SGroundTileInfo& info);
  // Cell (x, z) as the ground utilities take it: indices x and z, corners
  // (x, z), (x+1, z), (x, z+1), (x+1, z+1) with their grid elevations.
  void GetCellInfo(int x, int z, SGroundTileInfo& out) const;
  virtual void DrawCellObjects(int x, int z);
  virtual int IntersectCellSegment(const SPosition& start, const SPosition& end, int x, int z, SGroundRay& ray);
  virtual void DrawCell(const SPosition& viewer, int x, int z);
  // Transforms the grid points into the shared 17 x 17 grid; the four outer
  // corners come from the window's corner cache.
  virtual void TransformVertices();

  float GetLowest() const { return lowest_; }
  float GetHighest() const { return highest_; }
  const int32_t (&GetCellNormals(int x, int z) const)[2][3] { return cellNormals_[x][z]; }

 protected:
  // The cell's clamped indices for a position.
  void CellOf(const SPosition& position, int& x, int& z) const;
  SPosition GridPosition(int x, int z) const;
  // The cell's four transformed grid points into working vertices 0..3 (SW, SE, NE, NW).
  void LoadCellVertices(int x, int z);
  // The cell's part of the current texture's usable square.
  void SetCellTextureCoordinates(int x, int z);
  void SubmitCell(int x, int z, int32_t sideLength, bool textured, bool blend);
  // The night pass, the cell's objects and its blinking outline.
  void FinishCell(int x, int z, int32_t sideLength);
  // The grid's outer corners follow the tile's corners.
  void CopyCornersToGrid();
  // Sets the grid edge from a neighbour's surface.
  void SampleEdge(const CGroundTile& tile, bool alongX, int fixed);

  float grid_[kMaxCells + 1][kMaxCells + 1] = {};
  int32_t cellNormals_[kMaxCells][kMaxCells][2][3] = {};
  float lowest_ = 0.0f;
  float highest_ = 0.0f;
};
