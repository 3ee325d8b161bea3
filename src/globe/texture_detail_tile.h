#pragma once
// An altitude detail tile whose cells may each carry a texture of their own,
// kept in the folder DATA\D%03d%03d\D%03d%03d\ below the globe tile's folder
// (globe tile, then the ground tile's column and row inside it). Close to the
// eye a cell is drawn with its own texture; further away the tile looks like
// an altitude detail tile.
#include <cstdint>
#include <string>

#include "globe/altitude_detail_tile.h"

class CTextureDetailTile : public CAltitudeDetailTile {
 public:
  void Init(const SGroundTileInfo& info) override;
  void ResolveTextureIndex() override;
  // The tile's own index, then the cell indices; an index at or past the
  // texture list's count throws "Bad texture reference".
  void LoadTexture() override;
  void SaveTexture() override;
  int GetTileKind() const override { return 2; }
  void PreloadTexture() override;
  void DrawCell(const SPosition& viewer, int x, int z) override;

  // Only cells inside the grid take a name.
  void SetCellTextureName(int x, int z, const std::string& name);
  // "" outside the grid.
  std::string GetCellTextureName(int x, int z) const;
  // Folder and name; "" outside the grid or for a cell without a name.
  std::string GetCellTexturePath(int x, int z) const;
  int16_t GetCellTextureIndex(int x, int z) const { return cellIndices_[x][z]; }
  const std::string& GetCellFolder() const;

 private:
  bool InGrid(int x, int z) const { return x >= 0 && x < cellCountX_ && z >= 0 && z < cellCountZ_; }

  std::string cellNames_[kMaxCells][kMaxCells];
  int16_t cellIndices_[kMaxCells][kMaxCells] = {};
  // Made when first asked for, as the tile's texture path is.
  mutable std::string cellFolder_;
};
