#pragma once
#include "foundation/geodesy/position.h"

#include <string>
#include <vector>
// The terrain commands' entries in the editor's command handlers.

// Registers the handlers of the Tile and Globe menu commands built here.
void installTerrainCommands();
// Registers the stamping, world-tile and forced-elevation commands.
void installTileCommands();
// Registers the airport levelling command.
void installAirportCommands();
// The south-west corner of globe tile (first x, z) and the north-east corner
// of (last x, z); the last row closes at the globe's northern edge.
void globeRangeCorners(int firstX, int firstZ, int lastX, int lastZ, SPosition& southWest, SPosition& northEast);
// The "%03d%03d" keys of the airport index that the levelling of the range
// looks up, row by row: one globe tile beyond the range on every side,
// columns wrapping round the globe, rows kept to 0..255.
std::vector<std::string> airportSearchKeys(int firstX, int firstZ, int lastX, int lastZ);
// Levels the airports of globe tiles first..last (and of the globe tiles
// around them) whose rectangles reach into the rectangle south-west,
// north-east: the range's own for the Globe menu's command, the ground an
// area build lifted for that build.
void flattenAirportsReaching(int firstX, int firstZ, int lastX, int lastZ, const SPosition& southWest,
                             const SPosition& northEast);
// Registers the texture clean-up and the continuity fix.
void installGlobeRepairCommands();
// Raises the internal error "gGlobe != NULL" (reported at `line`) when the
// editor has no globe: the terrain commands work on the globe's tiles.
void requireGlobe(int line);
class CTextureColorMap;
// Repairs the borders of the texture of ground tile (i, j) of globe tile
// (x, z) from its four neighbours' textures (across the globe tile's edge
// from the adjacent globe tile); false when the texture's palette does not
// open, when nothing is done.
bool cleanupTileTexture(int x, int z, int i, int j, CTextureColorMap& map);
// Repairs the texture seams of every ground tile of globe tile (x, z): each
// texture's outer two pixels take what its neighbour shows there, and the
// cells of the texture detail tiles in memory are repaired the same way.
// With showProgress a progress line is drawn every tenth tile of a row.
void cleanupGlobeTileTextures(int x, int z, bool showProgress);

// What the continuity passes do to the globe: stand its viewer somewhere
// (which pages ground tiles in), fit ground tile (i, j) of the globe tile to
// its neighbours, and fit all edges and save the half tiles.
struct SContinuitySteps {
    virtual ~SContinuitySteps() = default;
    virtual void MoveViewer(const SPosition& position) = 0;
    virtual void FitTile(int i, int j) = 0;
    virtual void FitAllAndSave() = 0;
};
// The five passes over globe tile (x, z): its centre, then its north-west,
// south-west, north-east and south-east corners, each fitting the ground
// tiles of that quarter of the rim.
void fixGlobeContinuity(int x, int z, SContinuitySteps& steps);

// Registers the scenery image command.
void installSceneryImageCommand();
// Pixels a ground tile of the scenery image: 8..256 are the size list's
// entries 0..5; any other size is entry 3, and any other entry 32 pixels.
int sceneryImageSizeEntry(int pixelsPerTile);
int sceneryImagePixels(int entry);
