/*
 * Turns the polygons of a shoreline file into a list of latitude/longitude segments and draws them
 * on the world map. The list is filled at construction and refilled by the load command; a redraw
 * walks it from first to last, then draws the cursor over it.
 */
#include "editor/map/world_coastline_map.h"

#include <cstdio>
#include <string_view>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "render/images/color_tables.h"
#include "scenery/ground/shoreline.h"

namespace {

constexpr const char* kDefaultCoastline = "gshhs_c.b";
constexpr uint32_t kCoastColour = 255;

}  // namespace

CWorldCoastlineMap::CWorldCoastlineMap()
{
    try {
        LoadFile(kDefaultCoastline);
    } catch (const VRK_WinException& error) {
        // A missing file ends the construction; a damaged one leaves the
        // polygons read before the damage on the map.
        if (std::string_view(error.getMessage()) != kShorelineReadError) throw;
        std::fprintf(stderr, "%s\n", error.getMessage());
    }
}

CWorldCoastlineMap::~CWorldCoastlineMap() { FreeLines(); }

void CWorldCoastlineMap::LoadFile(const char* name)
{
    // The old segments go before the file is read, so a failed load leaves the map without them.
    FreeLines();
    WalkShorelineFile(name, [this](const SShorelineHeader&, const std::vector<SVector>& points) {
        if (points.empty()) return;
        // x is the longitude, z the latitude, both in arc-seconds.
        const auto at = [](const SVector& point) { return SPosition(point.z, point.x, 0.0); };
        for (size_t i = 1; i < points.size(); ++i) lines.Add({at(points[i - 1]), at(points[i])});
        // Closes the ring: points A, B, C give AB and BC in the loop and CA here; a single point
        // gives one segment of zero length.
        lines.Add({at(points.back()), at(points.front())});
    });
}

void CWorldCoastlineMap::ExecuteCommand(const VRKStr& line)
{
    // Words are split off copies, so any other command reaches the base map as the whole line.
    VRKStr rest(line);
    if (rest.splitFirstWord() == "load") {
        VRKStr afterWhat(rest);
        if (afterWhat.splitFirstWord() == "coastline") {
            const VRKStr name = afterWhat.splitFirstWord();
            LoadFile(name.getText());
            SetWorld();
            CMap::ExecuteCommand(afterWhat);
            return;
        }
    }
    CMap::ExecuteCommand(line);
}

void CWorldCoastlineMap::Draw()
{
    gColor = kCoastColour;
    CLatLonLineIter walk(lines);
    while (const CLatLonLine* segment = walk.Next()) DrawClippedSegment(segment->p1, segment->p2);
    DrawCursor();
}
