#pragma once
// The pieces of the detail tile command that stand on their own: the colour
// blend of the edge ramps, the ramps themselves, and which sub-tiles bound
// the part of a ground tile that the source image covers.
#include "foundation/geodesy/position.h"
#include "render/images/tga_image.h"

#include <cstdint>

class CAltitudeDetailTile;

// b + (a - b) · t per colour, truncated toward zero; the fourth byte 0.
STargaPixel blendColor(STargaPixel a, STargaPixel b, float t);

// The sides of a sub-tile that fade into the blend image.
enum EBlendSide : unsigned { kBlendWest = 1, kBlendEast = 2, kBlendSouth = 4, kBlendNorth = 8 };
// Fades the main texture (side × side, row 0 the north) into the blend
// texture toward each side named, in the order west, east, south, north:
// the edge pixel takes the blend image, the far side nearly the main one.
void applyBlendRamps(STargaPixel* main, const STargaPixel* blend, int side, unsigned sides);

// The sub-tiles (n × n cells of the tile's grid) that lie strictly inside
// the rectangle: the south-west-most and north-east-most of them, rows
// first. False when none does.
struct SSubTileBounds {
    int minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};
bool coveredSubTiles(const CAltitudeDetailTile& tile, int n, const SPosition& southWest, const SPosition& northEast,
                     SSubTileBounds& out);
