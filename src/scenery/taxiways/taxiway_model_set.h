#pragma once
// The taxiway model set of an airport: 8 x 8 tiles laid over the airport,
// each with ready-made display lists of its pavement, edge markings and
// centrelines and a compact list of its lights. The taxiway editor builds a
// set from its polygons and lights and saves it as "<NAME>.tms" in the data
// folder; the airport loads it by its identifier, updates the visible tiles
// each frame, draws them near the ground and asks whether a point lies on
// pavement. Lengths are feet in the frame of the set's origin (x east, z
// north); engine units are 1/256 ft.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "scenery/airports/runway_lights.h"

class CTaxiwayLightList;
class CTaxiwayPolygonSet;
class CComplexPolygon;
class StringList;

// Light record types of a tile's light data.
inline constexpr int32_t kTaxiwayLightEnd = 0;
inline constexpr int32_t kTaxiwayLightSingle = 1;
inline constexpr int32_t kTaxiwayLightRun = 2;
// A tile's light data (records and end) stays below this many bytes.
inline constexpr int32_t kMaxTileLightBytes = 100 * 1024;

// A display list or light data as 32-bit words; empty when absent.
using TaxiwayWords = std::vector<int32_t>;

// The display list of a polygon set: MAGNIFY 1.0, the pool as one vertex
// list, one upward facet per polygon (corners from the last), the end.
TaxiwayWords encodeTaxiwayDisplayList(const CTaxiwayPolygonSet& set);
// The light data of a list: a record per light, then the end record.
TaxiwayWords encodeTaxiwayLights(const CTaxiwayLightList& lights);
// The file's bytes of a word list (little-endian words).
std::string taxiwayWordBytes(const TaxiwayWords& words);

// "models\<name>" read whole through the archive file system; raises when it
// cannot be read.
TaxiwayWords readModelsFile(const char* name);
TaxiwayWords copyLightRecords(const TaxiwayWords& records);
// The art the set draws with, for the situation to preload.
void registerTaxiwayArt(StringList& files);

class CTaxiwayModelSet;

class CTaxiwayTile : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void CopyFrom(const CTaxiwayTile& other);
    std::unique_ptr<CTaxiwayTile> Clone() const;

    // Fog level at the tile's lower-left corner, refreshed each frame.
    int32_t fog = 0;
    int32_t x = 0, z = 0;
    TaxiwayWords pavement, edgeMarkings, centerlines;
    TaxiwayWords lights;
    // The set being read, which names its file in content errors.
    const CTaxiwayModelSet* reader = nullptr;

private:
    TaxiwayWords ReadDisplayList(CStream& stream, const char* what);
};

// Editor feedback while a set is built: a cell's square is outlined and the
// frame shown; a polygon that fails to split is drawn and the build waits for
// a key before the error is raised. Unset: nothing is shown.
struct STaxiwayBuildHooks {
    void (*outlineCell)(const SVector& lower, const SVector& upper) = nullptr;
    void (*showFailedPolygon)(const CComplexPolygon& polygon) = nullptr;
};
extern STaxiwayBuildHooks gTaxiwayBuildHooks;

class CTaxiwayModelSet : public CStreamableObject {
public:
    static constexpr int kMaxTilesXZ = 8;

    CTaxiwayModelSet() = default;
    ~CTaxiwayModelSet() override;
    CTaxiwayModelSet(const CTaxiwayModelSet&) = delete;
    CTaxiwayModelSet& operator=(const CTaxiwayModelSet&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int EndRead() override;

    void Clear();
    // The file of a set name: upper-cased, a reserved device name given an
    // underscore, any extension replaced by ".tms" ("con" is "CON_.tms").
    static std::string FileName(const char* name);
    bool Exists(const char* name) const;
    // Clears and reads the set; a missing file leaves an empty, loaded set.
    void Load(const char* name);
    // Writes the set whole or not at all.
    void Save(const char* name);

    void Build(const CTaxiwayPolygonSet& set, const SVector& lower, const SVector& upper);
    void TileIndex(double x, double z, int32_t& tx, int32_t& tz) const;
    void GetExtent(SVector& lowerLeft, SVector& upperRight) const;
    // Whether the point (feet in the origin's frame) lies on taxiway pavement.
    bool OnPavement(const SVector& location) const;

    // Per frame, with the eye placed in the origin's frame.
    void UpdateVisibility();
    void DrawPavement();
    void DrawEdgeMarkings();
    void DrawCenterlines();
    // Between the begin and end of the frame's light points.
    void DrawLights();
    // The editor's overlay of the visibility grids and the tile squares.
    void DrawDebug();

    bool IsLoaded() const { return loaded != 0; }
    CTaxiwayTile* GetTile(int32_t tx, int32_t tz) const;
    void SetTile(std::unique_ptr<CTaxiwayTile> tile);
    int32_t GetTileCount() const;
    bool SurfaceVisible(int32_t tx, int32_t tz) const { return surfaceVisible[tx][tz] != 0; }
    bool LightsVisible(int32_t tx, int32_t tz) const { return lightsVisible[tx][tz] != 0; }

    // The file being read ("" when not from a file).
    const std::string& GetSourceName() const { return mSourceName; }
    [[noreturn]] void RaiseBadContent(const char* what) const;

    int32_t loaded = 0;
    SPosition origin;
    int32_t tilesX = 0, tilesZ = 0;
    float feetPerTile = 0.0f;
    SVector lowerLeft;

private:
    void BuildCell(const CTaxiwayPolygonSet& cell, const SVector& lower, const SVector& upper, int32_t tx,
                   int32_t tz, double size, int level);
    void MarkVisible(double radius, std::array<std::array<uint8_t, kMaxTilesXZ>, kMaxTilesXZ>& flags);
    void DrawMarkingLists(TaxiwayWords CTaxiwayTile::*list);

    std::unique_ptr<CTaxiwayTile> grid[kMaxTilesXZ][kMaxTilesXZ];
    std::array<std::array<uint8_t, kMaxTilesXZ>, kMaxTilesXZ> surfaceVisible {};
    std::array<std::array<uint8_t, kMaxTilesXZ>, kMaxTilesXZ> lightsVisible {};
    std::string mSourceName;
};

// A light line of a tile: edge lights blue, centreline lights green, with the
// intensity of the tile's lights and the fog of its tile at both ends.
class CTaxiwayLightLine : public CLightLine {
public:
    CTaxiwayLightLine(int32_t kind, float x1, float z1, float x2, float z2, float spacing, int32_t fog);
    int32_t GetSize() override;

protected:
    // Lights of one size merge nearer than half that size, whatever colour.
    bool Overlaps(double distance, int32_t size, int32_t color, int32_t lastSize, int32_t lastColor) const override;
    // Faded with the distance and the eye's height; dim lights are left out.
    int32_t IntensityAt(const SVector& frame) const override;
};

// The taxiway editor's debug display: facet outlines and the overlay.
extern bool gTaxiwayDebugDisplay;
// Marking facets drawn, for the editor's status line.
extern int32_t gTaxiwayFacetsDrawn;

// The intensity (0..8192) of a taxiway light at a frame point: fading out by
// 1,000 ft from the eye and by 100 ft of eye height.
int32_t taxiwayLightIntensity(double x, double z);
