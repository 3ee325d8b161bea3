#pragma once
// A plain ground tile textured with its own 1/64 x 1/64 piece of a texture
// that covers its whole globe tile.
#include "globe/ground_tile.h"

class CGlobeTilePiece : public CGroundTile {
 public:
  int GetTileKind() const override { return 3; }
  void SetTextureCoordinates(int a, int b, int c, int d) override;
};
