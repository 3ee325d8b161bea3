// Levelling the ground under airports: every airport of the navigation
// database whose rectangle (runways and taxiways) reaches into a range of
// globe tiles gets flat ground at its database elevation, or at the
// terrain's own mean height where the two lie far apart.
#include "editor/app/edit_app.h"
#include "editor/objects/object_to_move.h"
#include "editor/terrain/terrain_commands.h"
#include "editor/terrain/terrain_progress.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/globe.h"
#include "globe/ground_util.h"
#include "scenery/airports/airport.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/global_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFlattenAirportsCommand = 40069;
constexpr int kLastGlobeIndex = CGlobe::kGlobeTiles - 1;
// Below this difference the database elevation is trusted over the terrain.
constexpr double kElevationTolerance = 200.0;
constexpr double kNameHeight = 1000.0;
// The airport record's elevation in whole feet.
constexpr int32_t kRecordElevation = 109;

void requireFont(int line)
{
    if (!gTallThinFont) raiseException("gTallThinFont != NULL", gMsgInternalError, "editor/editapp", line);
}

}  // namespace

void globeRangeCorners(int firstX, int firstZ, int lastX, int lastZ, SPosition& southWest, SPosition& northEast)
{
    CGlobe::GetGlobeTileCorner(southWest, firstX, firstZ);
    CGlobe::GetGlobeTileCorner(northEast, lastX + 1, lastZ + 1);
    // The corner getter wraps rows; the last row closes at the globe's edge.
    if (lastZ >= kLastGlobeIndex) northEast.latitude = CGlobe::GlobeTileSouthLatitude(kLastGlobeIndex + 1);
}

std::vector<std::string> airportSearchKeys(int firstX, int firstZ, int lastX, int lastZ)
{
    // One globe tile beyond the range on every side: columns wrap round the
    // globe, rows stop at its poles.
    const int fromZ = std::max(firstZ - 1, 0), toZ = std::min(lastZ + 1, kLastGlobeIndex);
    const int fromX = (firstX - 1 + CGlobe::kGlobeTiles) % CGlobe::kGlobeTiles;
    const int toX = (lastX + 1) % CGlobe::kGlobeTiles;
    std::vector<std::string> keys;
    for (int z = fromZ; z <= toZ; ++z)
        for (int x = fromX;; x = (x + 1) % CGlobe::kGlobeTiles) {
            char key[16];
            std::snprintf(key, sizeof key, "%03d%03d", x, z);
            keys.push_back(key);
            if (x == toX) break;
        }
    return keys;
}

void installAirportCommands()
{
    gEditorCommandHandlers[kFlattenAirportsCommand] = [](CEditApp& app) { app.OnFlattenAirports(); };
}

void CEditApp::OnFlattenAirports()
{
    if (!gCameraObject) raiseException("gCameraObject != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    dropObjectToMove();
    FlattenAirportsAt(gCameraObject->GetPosition());
    RefreshInfoWindows();
}

void CEditApp::FlattenAirportsAt(const SPosition& position)
{
    requireFont(__LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);
    FlattenAirports(CGlobe::GlobeTileX(position), CGlobe::GlobeTileZ(position), CGlobe::GlobeTileX(position),
                    CGlobe::GlobeTileZ(position));
    gGlobe->SetFlags(CGlobe::kLoadScenery);
}

void CEditApp::FlattenAirports(int firstX, int firstZ, int lastX, int lastZ)
{
    SPosition rangeSouthWest, rangeNorthEast;
    globeRangeCorners(firstX, firstZ, lastX, lastZ, rangeSouthWest, rangeNorthEast);
    flattenAirportsReaching(firstX, firstZ, lastX, lastZ, rangeSouthWest, rangeNorthEast);
}

void flattenAirportsReaching(int firstX, int firstZ, int lastX, int lastZ, const SPosition& rangeSouthWest,
                             const SPosition& rangeNorthEast)
{
    requireFont(__LINE__);
    if (!gGlobe) raiseException("gGlobe != NULL", gMsgInternalError, "editor/editapp", __LINE__);
    SPosition home;
    if (gCameraObject)
        home = gCameraObject->GetPosition();
    else
        gGlobe->GetViewerPosition(home);
    gGlobe->ClearFlags(CGlobe::kLoadScenery);

    showProgressLine("Locating Airports...");
    std::vector<std::unique_ptr<CAirport>> airports;
    CDatabase table;
    table.OpenWithIndex("airport", "aprtglob", "rb", true);
    if (table.isOpen() && table.hasIndex()) {
        for (const std::string& key : airportSearchKeys(firstX, firstZ, lastX, lastZ)) {
            const CAirportRecordArray records(table, table.Find(key.c_str(), static_cast<int32_t>(key.size())));
            for (int32_t i = 0; i < records.GetCount(); ++i) {
                SAirportRecord record;
                records.GetAt(i, record);
                auto airport = std::make_unique<CAirport>(record);
                // The airport takes the ground's height when it is made; the
                // level is judged against the database's elevation.
                airport->SetElevation(recordInt32(record.bytes, kRecordElevation));
                airports.push_back(std::move(airport));
            }
        }
    }
    table.Close();

    for (const auto& airport : airports) {
        airport->LoadTaxiways();
        airport->ExtendByTaxiways();
        SPosition southWest, southEast, northWest, northEast;
        int32_t elevation = 0;
        airport->GetCorners(southWest, southEast, northWest, northEast, elevation);
        if (!rectanglesOverlap(southWest, northEast, rangeSouthWest, rangeNorthEast)) continue;

        // The camera above the airport brings its ground tiles into memory.
        SPosition above = airport->GetPosition();
        above.altitude += kNameHeight;
        moveCameraObjectTo(above);
        gGlobe->SetViewerPosition(airport->GetPosition());
        const std::string name = airport->GetName().getText();
        showProgressLine(name.c_str());

        SPosition centre = southWest;
        centre.latitude = (southWest.latitude + northEast.latitude) / 2.0;
        centre.longitude = southWest.longitude.value() +
                           wrapLongitudeDifference(northEast.longitude.value() - southWest.longitude.value()) / 2.0;
        double sum = 0.0;
        for (const SPosition* sample : {&centre, &northEast, &southEast, &northWest, &southWest})
            sum += gGlobe->GetElevation(*sample, false);
        const double terrain = std::trunc(sum / 5.0);
        const double level = std::fabs(terrain - elevation) >= kElevationTolerance ? terrain : elevation;
        gGlobe->FlattenRectangle(southWest, northEast, static_cast<float>(level));

        showProgressLine(name.c_str());
        gGlobe->SaveHalfTiles(1);
    }
    moveCameraObjectTo(home);
    if (!gCameraObject) gGlobe->SetViewerPosition(home);
}
