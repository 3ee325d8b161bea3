#pragma once
// CGroundTypeEditor: the world map console that turns shoreline files into
// ground-type files. Its slicers classify globe tiles (or the ground tiles
// of one globe tile) against the shoreline polygons, write a ground-type
// file for every tile a coastline runs through and colour the map as they go.
#include <array>
#include <cstdint>
#include <memory>

#include "editor/map/world_coastline_map.h"

class CGroundTypeDatabase;
class CGroundTypePolygonSet;

class CGroundTypeEditor : public CWorldCoastlineMap {
public:
    static constexpr int32_t kBlockTiles = 16;  // globe tiles a block each way
    static constexpr int32_t kFirstBlockRow = 3;  // the far south is never sliced

    CGroundTypeEditor();
    ~CGroundTypeEditor() override;

    void ExecuteCommand(const VRKStr& line) override;
    void DrawStatus() override;

    void SliceWorld(const char* file);
    void SliceRectangle(const char* file);
    void SliceBlock(const CGroundTypePolygonSet& set, int32_t column, int32_t row);
    void SliceHighDetail(int32_t globeX, int32_t globeZ);
    void ShowGlobeTiles();
    // The test shoreline file "coast\poly.b".
    void WriteTestFile();

    // The code of globe tile (x, z) at x * 256 + z, for the map only.
    std::array<uint8_t, 256 * 256> codes{};
    std::unique_ptr<CGroundTypeDatabase> database;

private:
    // The blocks of rows and columns from the first to the last (both
    // advancing modulo 16) cut from the set; false when Esc stopped them.
    bool SliceBlocks(const CGroundTypePolygonSet& set, int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                     int32_t lastRow);
    void FillTile(const SVector& min, const SVector& max, uint32_t colour);
};

// The tool menu: 1 runs the coastline editor, 2 the ground-type editor, Esc
// leaves.
void runGroundTypeEditorMenu();
