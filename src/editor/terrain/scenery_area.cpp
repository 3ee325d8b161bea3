// The Globe menu's "Create Satellite/DEM Scenery Area": every ground tile of
// the globe tiles of an area gets a texture cut from the description's image
// and elevations from its RAS grid; rough ground tiles become altitude detail
// tiles, and the seams and airports are repaired afterwards.
#include "editor/terrain/scenery_area.h"

#include "editor/app/edit_app.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/ras_grid.h"
#include "editor/terrain/scenery_description.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/terrain_progress.h"
#include "editor/terrain/tile_texture.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/timer.h"
#include "foundation/time/vrk_time.h"
#include "globe/altitude_detail_tile.h"
#include "globe/globe.h"
#include "globe/ground_tile.h"
#include "globe/ground_util.h"
#include "platform/path.h"
#include "render/draw2d/bit_font.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/span_fill.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "tools/tool_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

CTileTimeList gTileTimes;

namespace {

constexpr int kCreateSceneryArea = 40020;
constexpr int kSceneryAreaTiles = CGlobe::kGroundTilesPerGlobeTile;
constexpr int kTilesPerGlobeTile = kSceneryAreaTiles * kSceneryAreaTiles;
constexpr int kSceneryAreaGlobeColumns = CGlobe::kGlobeTiles;
constexpr int kSceneryAreaTextureSides[3] = {64, 128, 256};
constexpr double kTicksPerSecond = 1179648.0;
constexpr int kDefaultTolerance = 500;
// Where the second and third progress lines stand below the middle.
constexpr int kEstimateDrop = 10;
constexpr int kCountGap = 12;

// The pairs of samples, by their [q][p] places, that must agree within the
// tolerance for the tile to stay whole: its corners and diagonals, then the
// centre against the rim.
struct SSamplePair {
    int q1, p1, q2, p2;
};
constexpr SSamplePair kWholeTilePairs[] = {
        {0, 0, 0, 4}, {0, 0, 4, 0}, {0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {0, 4, 4, 0}, {2, 2, 0, 0},
        {2, 2, 0, 2}, {2, 2, 0, 4}, {2, 2, 2, 4}, {2, 2, 4, 4}, {2, 2, 4, 2}, {2, 2, 4, 0}, {2, 2, 2, 0},
};
// Neighbouring samples along both diagonals: when they agree, two cells each
// way follow the ground closely enough.
constexpr SSamplePair kHalfTilePairs[] = {
        {0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}, {4, 0, 3, 1}, {3, 1, 2, 2}, {2, 2, 1, 3}, {1, 3, 0, 4},
};

template <size_t N>
bool allPairsAgree(const SElevationSamples& e, const SSamplePair (&pairs)[N], int tolerance)
{
    return std::all_of(std::begin(pairs), std::end(pairs), [&](const SSamplePair& pair) {
        return std::fabs(e[pair.q1][pair.p1] - e[pair.q2][pair.p2]) <= tolerance;
    });
}

void requireFontAndGlobe(int line)
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", line);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", line);
}

std::string processingLine(int gx, int gz)
{
    char text[64];
    std::snprintf(text, sizeof text, "Processing Image/DEM for globe tile %d,%d", gx, gz);
    return text;
}

std::string countLine(int done, int total)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d out of %d", done, total);
    return text;
}

// The texture phase's progress: where the globe tile stands, the time left
// and the tile count.
void showTileEstimate(int gx, int gz, int done, int remaining)
{
    CVRKTime left;
    left.SetTimeFromSeconds(gTileTimes.EstimateSeconds(remaining));
    const std::string estimate = "Slice time left for this globe tile: " + std::string(left.FormatTime().getText());
    const std::string first = processingLine(gx, gz);
    const std::string count = countLine(done, kTilesPerGlobeTile);
    const int middle = progressMiddle();
    showProgressTexts({{first.c_str(), middle - progressFontHeight(gTallThinFont), nullptr},
                       {estimate.c_str(), middle + kEstimateDrop, gMono12Font},
                       {count.c_str(), middle + progressFontHeight(gMono12Font) + kCountGap, gMono12Font}});
}

// The area command's reading of the grid, checked: out-of-range heights are
// reported and used all the same.
float checkedFeet(CRasGrid& grid, const SPosition& at)
{
    const float feet = grid.AreaFeetAt(at);
    checkSliceElevation(feet, kSliceElevationLimit);
    return feet;
}

void zeroCorners(SGroundTileInfo& info)
{
    for (SPosition& corner : info.corners) corner.altitude = 0.0;
}

// The points an area build lifts: inside the area and inside the grid's
// rectangle, edges included. Every other point keeps the elevation it has,
// since the grid says nothing about it; reading it anyway would lift it to
// whatever sample lies nearest the grid's edge.
//
// The rule is applied to points, not tiles, so that the ground stays closed:
// a point on the rim of the covered ground is shared by tiles inside and
// outside, and each of them takes the grid there. The edge fitting after the
// elevation pass copies each shared point from one of its tiles into the
// others; as every tile holding a point agrees on it, the fitting neither
// drags outside elevations onto the covered rim nor grid values beyond it.
class CGridCover {
public:
    CGridCover(const SPosition& areaSouthWest, const SPosition& areaNorthEast, const SPosition& demSouthWest,
               const SPosition& demNorthEast)
        : mAreaSouthWest(areaSouthWest), mAreaNorthEast(areaNorthEast), mDemSouthWest(demSouthWest),
          mDemNorthEast(demNorthEast)
    {
    }
    bool Covers(const SPosition& p) const { return CoversRectangle(p, p); }
    // The tile's four corners, and so all of it.
    bool CoversTile(const SGroundTileInfo& info) const { return CoversRectangle(info.corners[0], info.corners[3]); }

private:
    bool CoversRectangle(const SPosition& s, const SPosition& n) const
    {
        return isTileInsideRectangle(s, n, mAreaSouthWest, mAreaNorthEast) &&
               isTileInsideRectangle(s, n, mDemSouthWest, mDemNorthEast);
    }
    SPosition mAreaSouthWest, mAreaNorthEast, mDemSouthWest, mDemNorthEast;
};

// The grid points of a detail tile read from the grid, each point that
// `lifted` accepts; true when any was.
template <class Lifted>
bool readDetailGrid(CAltitudeDetailTile& detail, CRasGrid& grid, Lifted lifted)
{
    // A cell's corners in the order of its record, with the grid point each
    // stands on relative to the cell's own (cx, cz).
    constexpr int kCornerOffsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    bool any = false;
    int across = 0, down = 0;
    detail.GetCellCount(across, down);
    for (int cz = 0; cz < down; ++cz)
        for (int cx = 0; cx < across; ++cx) {
            SGroundTileInfo cell;
            detail.GetCellInfo(cx, cz, cell);
            for (int c = 0; c < 4; ++c) {
                if (!lifted(cell.corners[c])) continue;
                detail.SetGridAltitude(cx + kCornerOffsets[c][0], cz + kCornerOffsets[c][1],
                                       checkedFeet(grid, cell.corners[c]));
                any = true;
            }
        }
    return any;
}

// A tile the grid covers only in part (or not at all): the covered grid
// points of a detail tile and the covered corners of the record take the
// grid; the rest stay. True when any point was read.
bool liftCoveredPoints(CGroundTile& tile, SGroundTileInfo& info, CRasGrid& grid, const CGridCover& cover)
{
    const auto covered = [&](const SPosition& p) { return cover.Covers(p); };
    bool any = false;
    if (auto* detail = dynamic_cast<CAltitudeDetailTile*>(&tile)) any = readDetailGrid(*detail, grid, covered);
    for (int corner : {0, 2, 1, 3}) {
        if (!covered(info.corners[corner])) continue;
        info.corners[corner].altitude = checkedFeet(grid, info.corners[corner]);
        any = true;
    }
    return any;
}

// The tile takes the record; a detail tile's outer grid points follow its
// corners, and the shading follows the new shape.
void initWithCorners(CGroundTile& tile, const SGroundTileInfo& info)
{
    tile.Init(info);
    if (auto* detail = dynamic_cast<CAltitudeDetailTile*>(&tile)) {
        int across = 0, down = 0;
        detail->GetCellCount(across, down);
        // The record's corners: south-west, south-east, north-west, north-east.
        const int x[4] = {0, across, 0, across}, z[4] = {0, 0, down, down};
        for (int c = 0; c < 4; ++c) detail->SetGridAltitude(x[c], z[c], static_cast<float>(info.corners[c].altitude));
    }
    tile.ComputeNormals();
}

class CAreaSteps : public SSceneryAreaSteps {
public:
    CAreaSteps(CEditApp& app, int side, const SPosition& southWest, const SPosition& northEast,
               const SSceneryDescription& description, const CNewSceneryDialog& options)
        : mApp(app), mSide(side), mSouthWest(southWest), mNorthEast(northEast), mDescription(description),
          mOptions(options)
    {
    }
    void BuildGlobeTile(int x, int z) override
    {
        clearFrameBuffer();
        showProgressPair(processingLine(x, z).c_str(), nullptr);
        const SSceneryDescription& d = mDescription;
        const CNewSceneryDialog& o = mOptions;
        mApp.CreateSceneryGlobeTile(x, z, mSide, mSide, mSouthWest, mNorthEast, d.imageSouthWest, d.imageNorthEast,
                                    d.demSouthWest, d.demNorthEast, d.columns, d.rows, d.imagePath, d.demPath,
                                    o.textures, o.elevationPoints, o.subdivideTolerance, o.zeroUnassigned,
                                    o.bilinear, o.keepTextures, o.nightTextures);
    }
    void FixContinuity(int x, int z) override { mApp.FixGlobeContinuity(x, z); }
    // Only airports on ground the grid lifted are levelled: the rest of the
    // range keeps the ground it has, runways included.
    void FlattenAirports(const SGlobeTileRange& r) override
    {
        if (!mOptions.elevationPoints) return;
        SPosition southWest, northEast;
        if (!rectangleOverlap(mSouthWest, mNorthEast, mDescription.demSouthWest, mDescription.demNorthEast, southWest,
                              northEast))
            return;
        flattenAirportsReaching(r.firstX, r.firstZ, r.lastX, r.lastZ, southWest, northEast);
    }

private:
    CEditApp& mApp;
    int mSide;
    SPosition mSouthWest, mNorthEast;
    const SSceneryDescription& mDescription;
    const CNewSceneryDialog& mOptions;
};

}  // namespace

// ---------------------------------------------------------------- pieces

void CTileTimeList::Add(int32_t ticks)
{
    const int kept = std::min(mCount, kCapacity - 1);
    std::copy_backward(mTicks, mTicks + kept, mTicks + kept + 1);
    mTicks[0] = ticks;
    mCount = kept + 1;
}

uint32_t CTileTimeList::EstimateSeconds(int remaining) const
{
    if (mCount == 0 || remaining <= 0) return 0;
    double sum = 0.0;
    for (int i = 0; i < mCount; ++i) sum += mTicks[i] / kTicksPerSecond;
    const double seconds = sum / mCount * remaining;
    // A clock that ran backwards gives no estimate rather than a huge one.
    if (!(seconds > 0.0)) return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(seconds);
}

int roughTileCellCount(const SElevationSamples& samples, int tolerance)
{
    if (allPairsAgree(samples, kWholeTilePairs, tolerance)) return 1;
    return allPairsAgree(samples, kHalfTilePairs, tolerance) ? 2 : 4;
}

bool rectangleOverlap(const SPosition& aSouthWest, const SPosition& aNorthEast, const SPosition& bSouthWest,
                      const SPosition& bNorthEast, SPosition& southWest, SPosition& northEast)
{
    southWest.latitude = std::max(aSouthWest.latitude, bSouthWest.latitude);
    northEast.latitude = std::min(aNorthEast.latitude, bNorthEast.latitude);
    const bool aFurtherEast = longitudeDifference(aSouthWest.longitude.value() - bSouthWest.longitude.value()) > 0.0;
    southWest.longitude = aFurtherEast ? aSouthWest.longitude : bSouthWest.longitude;
    const bool aFurtherWest = longitudeDifference(aNorthEast.longitude.value() - bNorthEast.longitude.value()) < 0.0;
    northEast.longitude = aFurtherWest ? aNorthEast.longitude : bNorthEast.longitude;
    return southWest.latitude <= northEast.latitude &&
           longitudeDifference(northEast.longitude.value() - southWest.longitude.value()) >= 0.0;
}

bool sceneryAreaRectangle(const SSceneryDescription& description, bool textures, bool elevations,
                          SPosition& southWest, SPosition& northEast)
{
    const SSceneryDescription& d = description;
    if (textures && elevations) {
        rectangleOverlap(d.imageSouthWest, d.imageNorthEast, d.demSouthWest, d.demNorthEast, southWest, northEast);
        return true;
    }
    if (textures) {
        southWest = d.imageSouthWest;
        northEast = d.imageNorthEast;
        return true;
    }
    if (elevations) {
        southWest = d.demSouthWest;
        northEast = d.demNorthEast;
        return true;
    }
    return false;
}

SGlobeTileRange globeTileRangeOf(const SPosition& southWest, const SPosition& northEast)
{
    return {CGlobe::GlobeTileX(southWest), CGlobe::GlobeTileZ(southWest), CGlobe::GlobeTileX(northEast),
            CGlobe::GlobeTileZ(northEast)};
}

void runSceneryArea(const SGlobeTileRange& range, SSceneryAreaSteps& steps)
{
    const auto eachTile = [&](auto&& work) {
        for (int z = range.firstZ; z <= range.lastZ; ++z)
            for (int x = range.firstX;; x = (x + 1) % kSceneryAreaGlobeColumns) {
                work(x, z);
                if (x == range.lastX) break;
            }
    };
    // Columns outside the globe would never meet the last one.
    if (range.firstX < 0 || range.firstX >= kSceneryAreaGlobeColumns || range.lastX < 0 || range.lastX >= kSceneryAreaGlobeColumns) return;
    eachTile([&](int x, int z) { steps.BuildGlobeTile(x, z); });
    eachTile([&](int x, int z) { steps.FixContinuity(x, z); });
    steps.FlattenAirports(range);
}

// ---------------------------------------------------------------- the command

CTerrainWorkHold::CTerrainWorkHold()
{
    dropObjectToMove();
    if (gCameraObject) mKept = gCameraObject->GetPosition();
    mWasLoading = gGlobe->TestFlags(CGlobe::kLoadScenery);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
}

CTerrainWorkHold::~CTerrainWorkHold()
{
    // Left cleared, half tiles paged in from now on would come without
    // their scenery objects.
    if (!mReleased && mWasLoading && gGlobe) gGlobe->SetFlags(CGlobe::kLoadScenery);
}

void CTerrainWorkHold::Release()
{
    mReleased = true;
    gGlobe->SetFlags(CGlobe::kLoadScenery);
    if (!gCameraObject) return;
    gCameraObject->SetPosition(mKept);
    if (CModelObject* view = asModelObject(gCameraObject)) view->UpdateCamera();
}

bool readTypedDescription(const std::string& typed, bool elevations, SSceneryDescription& out)
{
    if (typed.empty()) return false;
    const std::string name = sceneryDescriptionFileName(typed);
    if (!readSceneryDescription(tools::hostPath(name), out)) return false;
    // A description too short or without rectangles would build nonsense.
    if (const std::string fault = sceneryDescriptionFault(out, name, elevations); !fault.empty()) {
        showErrorBox(fault);
        return false;
    }
    return true;
}

void CEditApp::OnCreateSceneryArea()
{
    requireFontAndGlobe(__LINE__);
    CTerrainWorkHold hold;
    const SPosition& kept = hold.KeptPosition();

    CNewSceneryDialog dialog;
    dialog.globeX = static_cast<uint32_t>(CGlobe::GlobeTileX(kept));
    dialog.globeZ = static_cast<uint32_t>(std::clamp(CGlobe::GlobeTileZ(kept), 0, kSceneryAreaGlobeColumns - 1));
    dialog.textureSize = 1;
    dialog.subdivideTolerance = kDefaultTolerance;
    if (dialog.DoModal() != toolkit::IDOK) return;
    const int side = kSceneryAreaTextureSides[std::clamp(dialog.textureSize, 0, 2)];
    SSceneryDescription description;
    if (!readTypedDescription(dialog.inputFile, dialog.elevationPoints != 0, description)) return;

    SPosition southWest, northEast;
    SGlobeTileRange range;
    if (dialog.singleTile) {
        const int x = static_cast<int>(dialog.globeX), z = static_cast<int>(dialog.globeZ);
        CGlobe::GetGlobeTileCorner(southWest, x, z);
        CGlobe::GetGlobeTileCorner(northEast, x + 1, z + 1);
        range = {x, z, x, z};
    } else {
        if (!sceneryAreaRectangle(description, dialog.textures != 0, dialog.elevationPoints != 0, southWest,
                                  northEast))
            return;
        range = globeTileRangeOf(southWest, northEast);
    }

    CAreaSteps steps(*this, side, southWest, northEast, description, dialog);
    runSceneryArea(range, steps);
    hold.Release();
    RefreshInfoWindows();
}

void CEditApp::CreateSceneryGlobeTile(int gx, int gz, int textureWidth, int textureHeight,
                                      const SPosition& areaSouthWest, const SPosition& areaNorthEast,
                                      const SPosition& imageSouthWest, const SPosition& imageNorthEast,
                                      const SPosition& demSouthWest, const SPosition& demNorthEast, int demColumns,
                                      int demRows, const std::string& imagePath, const std::string& demPath,
                                      int textures, int elevations, int tolerance, int zeroUnassigned, int bilinear,
                                      int keepExisting, int night)
{
    requireFontAndGlobe(__LINE__);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    centreGlobeOn(gx, gz);

    // The grid is opened first: a grid that does not open must not cost the
    // tiles their present elevations in the texture phase.
    CRasGrid grid;
    std::string fault;
    if (elevations)
        grid.Open(tools::hostPath(demPath), demPath, demColumns, demRows, demSouthWest, demNorthEast, fault);
    if (!fault.empty()) {
        showErrorBox(fault);
        return;
    }

    const CGridCover cover(areaSouthWest, areaNorthEast, demSouthWest, demNorthEast);
    CTimer timer;
    if (textures) {
        platform::createDirectories(globeTileFolder(gx, gz));
        auto image = std::make_unique<CTargaImage>();
        if (!image->open(imagePath.c_str(), 0)) {
            reportMissingSourceImage(imagePath);
            return;
        }
        const int side = std::clamp(std::min(textureWidth, textureHeight), 1, kMaxTileTextureSide);
        CTileTextureSlicer slicer;
        int remaining = kTilesPerGlobeTile;
        bool previousKept = false;
        for (int j = 0; j < kSceneryAreaTiles; ++j)
            for (int i = 0; i < kSceneryAreaTiles; ++i) {
                --remaining;
                timer.Start();
                CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j);
                if (!tile) continue;
                SGroundTileInfo info;
                tile->GetTileInfo(info);
                if (!isTileInsideRectangle(info.corners[0], info.corners[3], imageSouthWest, imageNorthEast))
                    continue;
                // Only a tile the elevation phase lifts whole loses its corners here.
                if (grid.IsOpen() && cover.CoversTile(info)) zeroCorners(info);
                if (gTileTimes.Count() >= CTileTimeList::kShownFrom && !previousKept)
                    showTileEstimate(gx, gz, kSceneryAreaTiles * j + i + 1, remaining);

                const uint32_t key = tileTextureKey(gx, gz, i, j);
                const std::string raw = tileTextureFile(gx, gz, key, night != 0, "RAW");
                const bool keep = keepExisting &&
                                  getFileSize(nullptr, raw.c_str()) == static_cast<int32_t>(textureWidth) * textureHeight;
                previousKept = keep;
                if (!keep) {
                    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                    positionToImagePixel(info.corners[0], imageSouthWest, imageNorthEast, image->width(),
                                         image->height(), x0, y0);
                    positionToImagePixel(info.corners[3], imageSouthWest, imageNorthEast, image->width(),
                                         image->height(), x1, y1);
                    slicer.Slice(*image, bilinear != 0, side, x0, y0, x1, y1);
                    if (!storeTileTexture(slicer.Pixels(), side, tileTextureFile(gx, gz, key, night != 0, "TGA"), raw,
                                          fault)) {
                        // What is built so far is kept; the rest would fail alike.
                        showErrorBox(fault);
                        gGlobe->SaveHalfTiles(1);
                        gGlobe->ClearFlags(CGlobe::kLoadScenery);
                        return;
                    }
                }
                if (!night) {
                    rebuildGroundTile(tileTextureName(key, false), info);
                    gGlobeChanged = 1;
                }
                gTileTimes.Add(timer.GetElapsed());
                timer.Start();
            }
        image.reset();
        gGlobe->SaveHalfTiles(1);
    }

    if (elevations && !grid.IsOpen()) {
        showErrorBox("Unable to open DEM file " + demPath + ".");
    } else if (elevations) {
        timer.Start();
        for (int j = 0; j < kSceneryAreaTiles; ++j) {
            const std::string first = processingLine(gx, gz);
            const std::string count = countLine(kSceneryAreaTiles * j + 1, kTilesPerGlobeTile);
            const int middle = progressMiddle();
            showProgressTexts({{first.c_str(), middle - progressFontHeight(gTallThinFont), nullptr},
                               {count.c_str(), middle + kEstimateDrop, gMono12Font}});
            for (int i = 0; i < kSceneryAreaTiles; ++i) {
                CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j);
                if (!tile) continue;
                SGroundTileInfo info;
                tile->GetTileInfo(info);
                if (zeroUnassigned) zeroCorners(info);
                const bool wasDetail = tile->GetTileKind() == 1 || tile->GetTileKind() == 2;
                if (!cover.CoversTile(info)) {
                    // Untouched unless the grid reaches a point of it or its
                    // unassigned corners are to be zeroed.
                    if (liftCoveredPoints(*tile, info, grid, cover) || zeroUnassigned) {
                        initWithCorners(*tile, info);
                        gGlobe->ReplaceGroundTile(tile);
                        gGlobeChanged = 1;
                    }
                    gTileTimes.Add(timer.GetElapsed());
                    timer.Start();
                    continue;
                }

                const SPosition& sw = info.corners[0];
                const double height = info.corners[2].latitude - sw.latitude;
                const double width = longitudeDifference(info.corners[1].longitude.value() - sw.longitude.value());
                SElevationSamples samples;
                for (int q = 0; q < 5; ++q)
                    for (int p = 0; p < 5; ++p)
                        samples[q][p] = grid.AreaFeetAt(
                                SPosition(sw.latitude + q * height / 4.0, sw.longitude.value() + p * width / 4.0, 0.0));
                const int cells = roughTileCellCount(samples, tolerance);

                CGroundTile* work = tile;
                if (cells > 1) {
                    const std::string name = tile->GetTextureName().substr(0, 255);
                    auto* detail = new CAltitudeDetailTile;
                    detail->SetCellCount(cells, cells);
                    // The texture before Init: Init builds the drawing from it.
                    if (!name.empty()) detail->SetTexture(name.c_str());
                    detail->Init(info);
                    work = detail;
                }
                if (auto* detail = dynamic_cast<CAltitudeDetailTile*>(work); detail && (cells > 1 || wasDetail))
                    readDetailGrid(*detail, grid, [](const SPosition&) { return true; });
                SGroundTileInfo own;
                work->GetTileInfo(own);
                for (int corner : {0, 2, 1, 3}) own.corners[corner].altitude = checkedFeet(grid, own.corners[corner]);
                work->Init(own);
                gGlobe->ReplaceGroundTile(work);
                gGlobeChanged = 1;
                gTileTimes.Add(timer.GetElapsed());
                timer.Start();
            }
        }
        grid.Close();
        for (int j = 0; j < kSceneryAreaTiles; ++j)
            for (int i = 0; i < kSceneryAreaTiles; ++i)
                if (CGroundTile* tile = gGlobe->GetGroundTileInGlobeTile(gx, gz, i, j))
                    gGlobe->FitTileEdgesToNeighbours(*tile);
        gGlobe->FitAllTileEdges();
    }

    showProgressLine("Saving ground tiles to disk...");
    gGlobe->SaveHalfTiles(1);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    flushTextureCache();
}

void installAreaTerrainCommands()
{
    installEditorCommands({{kCreateSceneryArea, &CEditApp::OnCreateSceneryArea}});
    installDetailTileCommand();
    installGlobeTileTextureCommand();
}
