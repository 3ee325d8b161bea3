// One frame of the vector map: the route, stations with compass plates,
// airports with runways and taxiways, labels placed away from the centre,
// the item under the pointer drawn again on top, and the airplanes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "avionics/map/navaid_vector_surface.h"
#include "avionics/radio/gps_navigation_source.h"
#include "avionics/radio/radio.h"
#include "foundation/math/math_util.h"
#include "render/images/packed_bitmap_set.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "sim/map/map_viewer.h"
#include "sim/navigation/flight_plan_waypoint.h"
#include "sim/navigation/segment.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"

namespace {

// Tested as bits against a station's type, so a station whose type carries further bits is still
// picked up by the matching walk.
constexpr int kNavaidVOR = 0x1;
constexpr int kNavaidNDB = 0x8;
// Taxiways show from this level, runway end labels from the next, and
// airports are squares up to the first.
constexpr int kTaxiwayLevel = 50;
constexpr int kRunwayLabelLevel = 55;
constexpr int kSimpleAirportLevel = 28;
// With the fade flag on, compass plates fade in from this level and out below it. Without the flag
// they stay visible and kMinPlatePixels keeps their radius from shrinking further.
constexpr int kPlateFadeLevel = 42;
constexpr int kMinPlatePixels = 30;
// Highlights larger than this are outlined but not darkened (the darkening
// goes pixel by pixel).
constexpr int kDarkenArea = 40000;

std::string identifierOf(const CAirport& airport)
{
    VRKStr identifier;
    airport.GetIdentifier(identifier);
    // The text is copied into the returned string before the local identifier goes out of scope.
    return identifier.getText();
}

}  // namespace

// Draws the frame in two passes. The first walks all items, finds the one under the pointer and
// leaves it out; the second draws that item alone, with its highlight, so that nothing from the
// first pass covers it. DrawStation, DrawAirport and their label methods read drawPass and the
// hover pointers to know which pass they are in.
void CNavaidVectorSurface::Draw()
{
    CGlassSurface::Draw();
    VRK_CHECK(initializeFlag);
    UpdateArea();
    UpdateCursor();
    // The hover result is found afresh each frame. A pointer left from the last frame would make
    // the first pass leave out an item that is no longer under the pointer.
    hoverKind = kHoverNothing;
    hoverAirport = nullptr;
    hoverNavaid = nullptr;
    hoverAirplane = nullptr;
    hoverFound = 0;
    drawPass = 1;
    // A map without a pixel to draw on has no area to project into.
    if (width() < 1 || height() < 1) {
        drawPass = 2;
        return;
    }
    // The font has to be set before the walks, because the boxes used for clipping and pointing
    // are measured with the current font.
    CDrawSurface::setFont(normalFont);
    // The order sets both layering and pointing. Later layers cover earlier ones, and since the
    // first item found keeps the pointer, a VOR wins over an NDB and an NDB over an airport at the
    // same spot.
    if (flags & kRoute) DrawRoute();
    if (flags & kVORs) DrawVORs();
    if (flags & kNDBs) DrawNDBs();
    if (flags & kAirports) DrawAirports();
    // Labels come in a second walk after all the symbols, so that no symbol is painted over a
    // neighbour's label.
    if (flags & kLabels) {
        if (flags & kAirports) DrawAirportLabels();
        if (flags & kVORs) DrawStationLabels(kNavaidVOR, kHoverVOR);
        if (flags & kNDBs) DrawStationLabels(kNavaidNDB, kHoverNDB);
    }
    drawPass = 2;
    if (hoverKind != kHoverNothing) {
        // The highlight font also widens the box, as the draw methods measure it again with the
        // font now set.
        CDrawSurface::setFont(highlightFont);
        if (hoverAirport && hoverKind == kHoverAirport) {
            int x = 0, y = 0;
            PositionToScreen(hoverAirport->GetPosition(), &x, &y);
            DrawAirport(x, y, *hoverAirport);
            if (flags & kLabels) DrawAirportLabel(*hoverAirport, x, y);
        } else if (hoverNavaid && (hoverKind == kHoverVOR || hoverKind == kHoverNDB)) {
            int x = 0, y = 0;
            PositionToScreen(hoverNavaid->GetPosition(), &x, &y);
            DrawStation(x, y, *hoverNavaid, hoverKind);
            if (flags & kLabels) DrawStationLabel(*hoverNavaid, x, y, hoverKind);
        }
        CDrawSurface::setFont(normalFont);
    }
    if (flags & kOwnSymbol) DrawOwnSymbol();
    else if (flags & kAirplanes) DrawAirplanes();
    // The pan has carried the map's middle out of view: on a map 400 pixels wide the arrow appears
    // from a panX of 201 in either direction.
    if (std::abs(panX) > width() / 2 || std::abs(panY) > height() / 2) DrawOffCenterArrow();
}

// ---------------------------------------------------------------- route

void CNavaidVectorSurface::DrawLeg(const SPosition& from, const SPosition& to) const
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PositionToScreen(from, &x1, &y1);
    PositionToScreen(to, &x2, &y2);
    // The line takes the colour the caller has set, but the end squares below change it to white.
    // A caller drawing several legs has to set its colour again before each one.
    DrawMapLine(x1, y1, x2, y2);
    const int s = (flags & kMonochrome) ? 1 : 2;
    CDrawSurface::setColor(255, 255, 255);
    fillRect(x1 - s, y1 - s, x1 + s, y1 + s);
    fillRect(x2 - s, y2 - s, x2 + s, y2 + s);
}

void CNavaidVectorSurface::DrawRoute() const
{
    // The route belongs to the vehicle the camera is on, which need not be the user's. Anything
    // else under the camera has no route.
    auto* vehicle = dynamic_cast<CVehicle*>(gCameraObject);
    if (!vehicle) return;
    auto* radio = static_cast<CRadio*>(vehicle->GetRadio(32, 1));
    const auto* gps = dynamic_cast<const CGPSNavigationSource*>(radio);
    // A GPS in direct-to mode shows its single active leg in place of the flight plan, and one
    // without navigation shows nothing. In its other modes, or without a GPS, the flight plan is
    // drawn.
    if (gps) {
        const int32_t mode = gps->getNavigationMode();
        if (mode == CGPSNavigationSource::kDirectTo) {
            if (!gps->GetActiveSegment()) return;
            CDrawSurface::setColor(255, 255, 255);
            DrawLeg(gps->getActiveFromPosition(), gps->getActiveToPosition());
            return;
        }
        if (mode == CGPSNavigationSource::kNoNavigation) return;
    }
    CEquipment* plan = vehicle->GetFlightPlan();
    const SFlightPlanEntry& reads = gVehicleEquipmentHooks.flightPlan;
    // The plan is read through hooks that may be unset; without all three there is no route.
    if (!plan || !reads.waypointCount || !reads.currentIndex || !reads.waypointAt) return;
    const int32_t count = reads.waypointCount(*plan);
    if (count < 2) return;
    const int32_t current = reads.currentIndex(*plan);
    // The plan's reads count from 0; the leg that starts at the current
    // waypoint and every later one are white, the flown ones grey.
    SFlightPlanWaypoint from;
    SFlightPlanWaypoint to;
    if (!reads.waypointAt(*plan, 0, from)) return;
    // Each turn draws the leg from waypoint i to i + 1, so count waypoints make count - 1 legs.
    // With 4 waypoints and current 1, leg 0 is grey and legs 1 and 2 are white. A failed read ends
    // the route but keeps the legs already drawn.
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (!reads.waypointAt(*plan, i + 1, to)) return;
        if (i >= current) CDrawSurface::setColor(255, 255, 255);
        else CDrawSurface::setColor(128, 128, 128);
        DrawLeg(from.position, to.position);
        from = to;
    }
}

// ---------------------------------------------------------------- stations

void CNavaidVectorSurface::DrawVORs() { DrawStations(kNavaidVOR, kHoverVOR); }
void CNavaidVectorSurface::DrawNDBs() { DrawStations(kNavaidNDB, kHoverNDB); }

// Visits each station of the type with its screen position, whether or not that lies on the map.
// Clipping is left to the visitor, because a label or a compass plate can reach into view from a
// station outside it.
void CNavaidVectorSurface::ForEachStation(int typeBit, const std::function<void(CNavaid&, int, int)>& visit) const
{
    if (!gNavDataManager) return;
    CNavaidIter walk(gNavDataManager->GetNavaids());
    while (CNavaid* station = walk.next()) {
        if (!(station->GetType() & typeBit)) continue;
        int x = 0, y = 0;
        PositionToScreen(station->GetPosition(), &x, &y);
        visit(*station, x, y);
    }
}

void CNavaidVectorSurface::ForEachAirport(const std::function<void(CAirport&, int, int)>& visit) const
{
    if (!gNavDataManager) return;
    CAirportIter walk(gNavDataManager->GetAirports());
    while (CAirport* airport = walk.next()) {
        // Airports without an identifier are passed over here, and so get neither symbol, label
        // nor highlight.
        if (identifierOf(*airport).empty()) continue;
        int x = 0, y = 0;
        PositionToScreen(airport->GetPosition(), &x, &y);
        visit(*airport, x, y);
    }
}

void CNavaidVectorSurface::DrawStations(int typeBit, int kind)
{
    ForEachStation(typeBit, [this, kind](CNavaid& station, int x, int y) {
        // The plate is drawn before the station's own box is tested, since a large plate can be
        // visible while its station is off the map.
        if (kind == kHoverVOR && (flags & kCompassPlates) && !IsPlateOffScreen(x, y)) DrawCompassPlate(x, y, station);
        const std::string text =
            (flags & kLabels) ? (kind == kHoverVOR ? GetVORLabel(station) : GetNDBLabel(station)) : std::string();
        // The box takes in the label as well as the symbol, so pointing at the text picks the
        // station too.
        const SBox box = GetNavaidBox(x, y, station, text, kind);
        if (IsOutside(box)) return;
        if ((flags & kPick) && !hoverFound && IsCursorInside() && HoldsCursor(box)) {
            hoverNavaid = &station;
            hoverFound = 1;
            hoverKind = kind;
        }
        DrawStation(x, y, station, kind);
    });
}

void CNavaidVectorSurface::DrawStation(int x, int y, const CNavaid& station, int kind)
{
    if (&station == hoverNavaid) {
        // The station under the pointer waits for the second pass, where the highlight box goes
        // down first and the symbol on top of it.
        if (drawPass == 1) return;
        const SBox box = GetNavaidBox(
            x, y, station,
            (flags & kLabels) ? (kind == kHoverVOR ? GetVORLabel(station) : GetNDBLabel(station)) : std::string(), kind);
        DrawHighlightBox(box.x1, box.y1, box.x2, box.y2);
    }
    if (flags & kIconGraphics) {
        const std::string name = GetNavaidIconName(station);
        // The hover kind doubles as the number of the icon list, so kHoverVOR and kHoverNDB have
        // to match lists 1 and 2.
        LoadIcon(name.c_str(), kind);
        DrawIcon(x, y, name.c_str(), kind);
        return;
    }
    if (kind == kHoverVOR) UseVORColor();
    else UseNDBColor();
    DrawStationSquare(x, y);
}

std::string CNavaidVectorSurface::GetVORLabel(const CNavaid& station) const
{
    // With all three flags on, a label reads like "Seattle (SEA) 116.80". The brackets appear only
    // after a name, and the space before the frequency only when something precedes it.
    std::string text;
    if (flags & kVORNames) text += station.GetName().getText();
    if (flags & kVORIdentifiers) {
        if (flags & kVORNames) text += std::string(" (") + station.GetIdentifier().getText() + ")";
        else text += station.GetIdentifier().getText();
    }
    if (flags & kVORFrequencies) {
        if (flags & (kVORNames | kVORIdentifiers)) text += " ";
        char frequency[32];
        std::snprintf(frequency, sizeof frequency, "%.2f", station.GetFrequency());
        text += frequency;
    }
    return text;
}

std::string CNavaidVectorSurface::GetNDBLabel(const CNavaid& station) const
{
    std::string text;
    if (flags & kNDBNames) text += station.GetName().getText();
    if (flags & kNDBIdentifiers) {
        if (flags & kNDBNames) text += std::string(" (") + station.GetIdentifier().getText() + ")";
        else text += station.GetIdentifier().getText();
    }
    return text;
}

// ---------------------------------------------------------------- compass plates

void CNavaidVectorSurface::PlateReadouts(float bearingDegrees, std::string texts[2])
{
    // The bearing a degree up, and its reciprocal a degree up after the
    // truncation: 359.6 reads "360" and "180".
    texts[0] = std::to_string(glassPixel(bearingDegrees + 1.0));
    texts[1] = std::to_string(glassPixel(WrapDegrees360(bearingDegrees - 180.0)) + 1);
}

bool CNavaidVectorSurface::IsPlateOffScreen(int x, int y) const
{
    const float p = platePixels;
    // The 12 pixels leave room for part of the readouts outside the rim. With a radius of 50, a
    // station at x = -62 still counts as visible and one at -63 does not.
    return x - p - 12 > width() || y - p - 12 > height() || x + p + 12 < 0 || y + p + 12 < 0;
}

void CNavaidVectorSurface::DrawCompassPlate(int x, int y, const CNavaid& station)
{
    platePixels = FeetToPixels(plateRadius);
    float r = platePixels;
    // One fade serves all plates. Below the fade level they go on being drawn, ever fainter, until
    // the progress reaches 0; only then is the plate left out.
    if (flags & kPlateFade) {
        if (zoomLevel >= kPlateFadeLevel) {
            plateFade.FadeIn();
        } else {
            plateFade.FadeOut();
            if (plateFade.GetProgress() == 0.0f) return;
        }
    } else {
        r = std::max(r, static_cast<float>(kMinPlatePixels));
        plateFade.FadeIn();
    }
    const float v = GetNavaidVariation(&station);
    // Magnetic north as an angle counter-clockwise from the right: a variation of 10 turns the
    // needle 10 degrees clockwise from the top. The rose below is turned by the same variation, so
    // its N lies on the needle.
    const double north = kGlassPi / 2 - v * kGlassRadiansPerDegree;
    SetMapColor(plateFade.GetRed(), plateFade.GetGreen(), plateFade.GetBlue());
    DrawMapLine(x, y, glassPixel(std::cos(north) * (r - 1) + x), glassPixel(-std::sin(north) * (r - 1) + y));
    SetMapColor(plateFade.GetRed(), plateFade.GetGreen(), plateFade.GetBlue());
    DrawCompassRose(x, y, glassPixel(r), v, 1, 1);

    // The bearing from the user's airplane to the station, magnetic, and
    // its reciprocal, on the plate's edge in their directions.
    if (!gUserObject) return;
    const double trueBearing = gUserObject->GetPosition().BearingTo(station.GetPosition());
    // The variation comes off for the figures shown: a true bearing of 100.5 with a variation of
    // 10 gives 90.5, and the readouts are "91" and "271".
    const double b = WrapRadians2Pi(trueBearing - v * kGlassRadiansPerDegree);
    const double c = WrapRadians2Pi(b + kGlassPi);
    const float d = static_cast<float>(b * 57.2957795130822);
    const float R = r + 10.0f;
    const int h = getTextHeight() + 4;
    const int k = glassPixel(plateFade.GetProgress() * 255.0f);
    std::string readouts[2];
    PlateReadouts(d, readouts);
    const char* t1 = readouts[0].c_str();
    const int w1 = getTextWidth(t1) + 10;
    // The variation taken off for the text is put back for the placing, so the box lies in the
    // true direction. That is the bearing from the airplane to the station, drawn from the
    // station, which puts this red box on the far side from the airplane and the blue reciprocal
    // on the near side.
    const double a1 = kGlassPi / 2 - b - v * kGlassRadiansPerDegree;
    const CDrawSurface box1(x + glassPixel(R * std::cos(a1)) - w1 / 2, y + glassPixel(-R * std::sin(a1)) - h / 2, w1, h,
                            this);
    SetMapColor(0, 0, 0);
    box1.fillSurface();
    SetMapColor(k, 0, 0);
    box1.drawOutline();
    SetMapColor(k, k, k);
    box1.drawTextCenteredInSurface(t1);

    const char* t2 = readouts[1].c_str();
    const int w2 = getTextWidth(t2) + 10;
    const double a2 = kGlassPi / 2 - c - v * kGlassRadiansPerDegree;
    const CDrawSurface box2(glassPixel(x + R * std::cos(a2)) - w2 / 2, glassPixel(y - R * std::sin(a2)) - h / 2, w2, h,
                            this);
    SetMapColor(0, 0, 0);
    box2.fillSurface();
    SetMapColor(0, 0, k);
    box2.drawOutline();
    SetMapColor(k, k, k);
    box2.drawTextCenteredInSurface(t2);
}

// ---------------------------------------------------------------- airports

void CNavaidVectorSurface::DrawAirports()
{
    ForEachAirport([this](CAirport& airport, int x, int y) {
        // Decided before the box is measured, because GetAirportBox and DrawAirport both choose
        // their form by this flag. The loop only sets it and does not clear it when the zoom grows
        // again.
        if (!(flags & kSimpleAirports) && zoomLevel <= kSimpleAirportLevel) flags |= kSimpleAirports;
        const std::string text = (flags & kLabels) ? GetAirportLabel(airport) : std::string();
        const SBox box = GetAirportBox(x, y, airport, text);
        if (IsOutside(box)) return;
        if ((flags & kPick) && !hoverFound && IsCursorInside() && HoldsCursor(box)) {
            hoverAirport = &airport;
            hoverFound = 1;
            hoverKind = kHoverAirport;
        }
        DrawAirport(x, y, airport);
    });
}

void CNavaidVectorSurface::DrawAirport(int x, int y, CAirport& airport)
{
    if (&airport == hoverAirport) {
        if (drawPass == 1) return;
        const SBox box =
            GetAirportBox(x, y, airport, (flags & kLabels) ? GetAirportLabel(airport) : std::string());
        DrawHighlightBox(box.x1, box.y1, box.x2, box.y2);
    }
    if (flags & kIconGraphics) {
        const std::string name = GetAirportIconName(airport);
        // An airport whose symbol row is outside the table gets no picture, though its highlight
        // box has been drawn by then.
        if (name.empty()) return;
        LoadIcon(name.c_str(), 0);
        DrawIcon(x, y, name.c_str(), 0);
        return;
    }
    if (flags & kSimpleAirports) {
        UseAirportColor();
        fillRect(x - 1, y - 1, x + 1, y + 1);
        return;
    }
    // Taxiways go first so that the runways lie over them where they cross.
    DrawTaxiways(airport);
    CRunwayIter runways(airport.GetRunways());
    while (const CRunway* runway = runways.next()) DrawRunway(*runway);
}

void CNavaidVectorSurface::DrawTaxiways(const CAirport& airport)
{
    // The test is strict, so taxiways start to fade in at level 51. While they fade out they are
    // still drawn, until the progress is down to 0.
    if (zoomLevel > kTaxiwayLevel) taxiwayFade.FadeIn();
    else taxiwayFade.FadeOut();
    if (taxiwayFade.GetProgress() <= 0.0f || !gNavDataManager) return;
    const CTaxiwayGraph* graph = gNavDataManager->GetTaxiwayGraph(airport.GetKey().getText());
    if (!graph) return;
    taxiwayFade.SetColor(96, 96, 96);
    for (const CTaxiwayEdge* edge : graph->GetEdges()) {
        // An edge lacking a node has no place on the map and is skipped.
        if (!edge->node1 || !edge->node2) continue;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        PositionToScreen(graph->origin.OffsetBy(edge->node1->loc), &x1, &y1);
        PositionToScreen(graph->origin.OffsetBy(edge->node2->loc), &x2, &y2);
        int corners[8];
        // The thickness is in feet and turned into pixels at the present scale, so taxiways widen
        // as the map is zoomed in.
        MakeThickLine(x1, y1, x2, y2, FeetToPixels(edge->thickness), corners);
        SetMapColor(taxiwayFade.GetRed(), taxiwayFade.GetGreen(), taxiwayFade.GetBlue());
        const SPoint32 band[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                                  {corners[6], corners[7]}};
        fillPoly(4, band);
    }
}

void CNavaidVectorSurface::DrawRunway(const CRunway& runway)
{
    if (flags & kSimpleAirports) runwayFade.FadeOut();
    else runwayFade.FadeIn();
    if (runwayFade.GetProgress() == 0.0f) return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PositionToScreen(runway.GetBaseEnd().position, &x1, &y1);
    PositionToScreen(runway.GetReciprocalEnd().position, &x2, &y2);
    int corners[8];
    MakeThickLine(x1, y1, x2, y2, FeetToPixels(runway.width), corners);
    SetMapColor(runwayFade.GetRed(), runwayFade.GetGreen(), runwayFade.GetBlue());
    const SPoint32 band[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                              {corners[6], corners[7]}};
    fillPoly(4, band);
    if (zoomLevel < kRunwayLabelLevel) return;
    // The direction on the screen from the reciprocal end to the base end. Going 20 pixels further
    // along it puts the base end's label beyond the runway, and half a turn more does the same at
    // the other end: with ends at x = 300 and 200, the labels go to 320 and 180.
    const float t = std::atan2(static_cast<float>(y1 - y2), static_cast<float>(x1 - x2));
    const auto label = [this](float angle, int ex, int ey, const char* text) {
        const int lx = glassPixel(std::cos(angle) * 20 + ex);
        const int ly = glassPixel(std::sin(angle) * 20 + ey);
        SetMapColor(0, 0, 0);
        drawTextCentered(lx + 1, ly + 1, text);
        SetMapColor(255, 255, 255);
        drawTextCentered(lx, ly, text);
    };
    label(t, x1, y1, runway.GetBaseEnd().identifier.getText());
    label(static_cast<float>(t + kGlassPi), x2, y2, runway.GetReciprocalEnd().identifier.getText());
}

std::string CNavaidVectorSurface::GetAirportLabel(const CAirport& airport) const
{
    // With neither flag set the label is empty, which the box and label methods take as no label
    // at all.
    const bool name = flags & kAirportNames;
    const bool identifier = flags & kAirportIdentifiers;
    if (name && identifier) return std::string(airport.GetName().getText()) + " (" + identifierOf(airport) + ")";
    if (name) return airport.GetName().getText();
    if (identifier) return identifierOf(airport);
    return {};
}

// ---------------------------------------------------------------- rectangles

bool CNavaidVectorSurface::IsOutside(const SBox& b) const
{
    // A box that just touches an edge still counts as visible, so items do not vanish a pixel
    // early.
    return b.x2 < 0 || b.x1 > width() || b.y2 < 0 || b.y1 > height();
}

bool CNavaidVectorSurface::HoldsCursor(const SBox& b) const
{
    return b.x1 <= cursorX && cursorX <= b.x2 && b.y1 <= cursorY && cursorY <= b.y2;
}

namespace {

// The rectangle of a symbol of half size (hw, hh) with a label of tw x th
// growing away from the map's centre.
CNavaidVectorSurface::SBox quadrantBox(int quadrant, int x, int y, int hw, int hh, int tw, int th)
{
    // Quadrant 1 puts the label up and to the right, 2 up and left, 3 down and left, the rest down
    // and right. For a symbol at (100, 50) with half size 6 and a label of 40 x 10, quadrant 1
    // gives (94, 34) to (146, 56).
    switch (quadrant) {
    case 1: return {x - hw, y - hh - th, x + hw + tw, y + hh};
    case 2: return {x - hw - tw, y - hh - th, x + hw, y + hh};
    case 3: return {x - hw - tw, y - hh, x + hw, y + hh + th};
    default: return {x - hw, y - hh, x + hw + tw, y + hh + th};
    }
}

}  // namespace

CNavaidVectorSurface::SBox CNavaidVectorSurface::GetNavaidBox(int x, int y, const CNavaid& station,
                                                               const std::string& text, int kind) const
{
    // The symbol's half size starts at 6 and grows by the icon's half size, margin included: a
    // loaded icon 16 pixels wide makes 6 + 8 + 3 = 17.
    int hw = 6, hh = 6;
    if (flags & kIconGraphics) {
        int iw = 0, ih = 0;
        GetNavaidIconHalfSize(&iw, &ih, station, kind);
        hw += iw;
        hh += ih;
    }
    if (text.empty()) return {x - hw, y - hh, x + hw, y + hh};
    return quadrantBox(GetQuadrant(x, y), x, y, hw, hh, getTextWidth(text.c_str()), getTextHeight());
}

CNavaidVectorSurface::SBox CNavaidVectorSurface::GetAirportBox(int x, int y, const CAirport& airport,
                                                                const std::string& text) const
{
    // These two hold the symbol's half size until a label is present, and the label's full width
    // and height after that. The branches below use them in both senses.
    int tw = 6, th = 6;
    if (flags & kIconGraphics) {
        int iw = 0, ih = 0;
        GetAirportIconHalfSize(&iw, &ih, airport);
        tw += iw;
        th += ih;
    }
    if (!text.empty()) {
        tw = getTextWidth(text.c_str());
        th = getTextHeight();
    }
    if (flags & (kIconGraphics | kSimpleAirports)) {
        if (flags & kLabels) {
            int hw = 0, hh = 0;
            GetAirportIconHalfSize(&hw, &hh, airport);
            return quadrantBox(GetQuadrant(x, y), x, y, hw + 3, hh + 3, tw, th);
        }
        return {x - tw, y - th, x + tw, y + th};
    }
    // The layout and a label centred above it.
    const SPosition& northWest = airport.GetNorthWestCorner();
    const SPosition& southEast = airport.GetSouthEastCorner();
    // Half the label's width with 3 pixels to spare on each side, used to make the box at least as
    // wide as its label.
    const int half = (tw + 6) / 2;
    const double w = width();
    const double h = height();
    // Pixels become degrees by the share of the map they take: 50 of 400 pixels on a map spanning
    // 2 degrees is 0.25. Draw returns early on a map without pixels, so during a frame neither
    // divisor is 0.
    const double dLon = half / w * longitudeSpan;
    const double lon = airport.GetPosition().longitude.value();
    const int labelHeight = text.empty() ? 0 : th;
    // The top edge is raised by the label's height plus 6 pixels, where DrawAirportLabel later
    // writes the text. The sides take whichever reaches further out, the airport's corner or the
    // label.
    SPosition topLeftCorner(northWest.latitude + (labelHeight + 6) / h * latitudeSpan,
                            std::min(northWest.longitude.value(), SLongitude::WrapUnguarded(lon - dLon)), 0.0);
    SPosition bottomRightCorner(southEast.latitude - 3 / h * latitudeSpan,
                                std::max(southEast.longitude.value(), SLongitude::WrapUnguarded(lon + dLon)), 0.0);
    SBox box;
    PositionToScreen(topLeftCorner, &box.x1, &box.y1);
    PositionToScreen(bottomRightCorner, &box.x2, &box.y2);
    return box;
}

// ---------------------------------------------------------------- labels

void CNavaidVectorSurface::DrawAirportLabels()
{
    ForEachAirport([this](CAirport& airport, int x, int y) {
        // The box with its label decides, so a label still shows when only the text reaches into
        // the map.
        if (!IsOutside(GetAirportBox(x, y, airport, GetAirportLabel(airport)))) DrawAirportLabel(airport, x, y);
    });
}

void CNavaidVectorSurface::DrawStationLabels(int typeBit, int kind)
{
    ForEachStation(typeBit, [this, kind](CNavaid& station, int x, int y) {
        const std::string text = kind == kHoverVOR ? GetVORLabel(station) : GetNDBLabel(station);
        if (!IsOutside(GetNavaidBox(x, y, station, text, kind))) DrawStationLabel(station, x, y, kind);
    });
}

void CNavaidVectorSurface::DrawQuadrantLabel(const std::string& text, int x, int y, int hw, int hh, int red,
                                             int green, int blue) const
{
    const int th = getTextHeight();
    // The corners match those of quadrantBox. If one is changed the other must follow, or the
    // highlight and the pointing area no longer enclose the text.
    switch (GetQuadrant(x, y)) {
    case 1: DrawShadowTextLeft(x + hw, y - hh - th, text.c_str(), red, green, blue); break;
    case 2: DrawShadowTextRight(x - hw, y - hh - th, text.c_str(), red, green, blue); break;
    case 3: DrawShadowTextRight(x - hw, y + hh, text.c_str(), red, green, blue); break;
    default: DrawShadowTextLeft(x + hw, y + hh, text.c_str(), red, green, blue); break;
    }
}

void CNavaidVectorSurface::DrawAirportLabel(const CAirport& airport, int x, int y)
{
    if (&airport == hoverAirport && drawPass == 1) return;
    const std::string text = GetAirportLabel(airport);
    if (text.empty()) return;
    const bool icons = flags & kIconGraphics;
    const int red = icons ? 255 : airportColor[0];
    const int green = icons ? 255 : airportColor[1];
    const int blue = icons ? 255 : airportColor[2];
    // An airport drawn with its runways has its label centred over the layout, inside the strip
    // GetAirportBox kept free. Squares and icons take the label at the corner away from the map's
    // centre.
    if (!(flags & (kSimpleAirports | kIconGraphics))) {
        const SBox box = GetAirportBox(x, y, airport, text);
        DrawShadowTextBetween(box.x1, box.x2, box.y1 + 2, text.c_str(), red, green, blue);
        return;
    }
    int hw = 0, hh = 0;
    GetAirportIconHalfSize(&hw, &hh, airport);
    DrawQuadrantLabel(text, x, y, hw, hh, red, green, blue);
}

void CNavaidVectorSurface::DrawStationLabel(const CNavaid& station, int x, int y, int kind)
{
    if (&station == hoverNavaid && drawPass == 1) return;
    const std::string text = kind == kHoverVOR ? GetVORLabel(station) : GetNDBLabel(station);
    if (text.empty()) return;
    // The label takes its station's colour, except beside icons, where it is white.
    const int* colour = kind == kHoverVOR ? vorColor : ndbColor;
    const bool icons = flags & kIconGraphics;
    int hw = 0, hh = 0;
    GetNavaidIconHalfSize(&hw, &hh, station, kind);
    DrawQuadrantLabel(text, x, y, hw, hh, icons ? 255 : colour[0], icons ? 255 : colour[1], icons ? 255 : colour[2]);
}

void CNavaidVectorSurface::DrawShadowTextLeft(int x, int y, const char* text, int red, int green, int blue) const
{
    // A black copy one pixel down and to the right goes first, to keep the text readable over
    // light parts of the map. The order matters: drawn second, it would cover the text.
    CDrawSurface::setColor(0, 0, 0);
    drawTextLeft(x + 1, y + 1, text);
    CDrawSurface::setColor(red, green, blue);
    drawTextLeft(x, y, text);
}

void CNavaidVectorSurface::DrawShadowTextRight(int x, int y, const char* text, int red, int green, int blue) const
{
    CDrawSurface::setColor(0, 0, 0);
    drawTextRight(x + 1, y + 1, text);
    CDrawSurface::setColor(red, green, blue);
    drawTextRight(x, y, text);
}

void CNavaidVectorSurface::DrawShadowTextCentered(int x, int y, const char* text, int red, int green, int blue) const
{
    DrawShadowTextLeft(x - getTextWidth(text) / 2, y, text, red, green, blue);
}

void CNavaidVectorSurface::DrawShadowTextBetween(int x1, int x2, int y, const char* text, int red, int green,
                                                 int blue) const
{
    DrawShadowTextLeft((x2 - x1) / 2 + x1 - getTextWidth(text) / 2, y, text, red, green, blue);
}

// ---------------------------------------------------------------- highlight

void CNavaidVectorSurface::DrawHighlightBox(int x1, int y1, int x2, int y2) const
{
    if (!VRK_CHECK(y1 <= y2) || !VRK_CHECK(x1 <= x2)) return;
    const CDrawSurface box(x1, y1, x2 - x1, y2 - y1, this);
    // The area is worked out in 64 bits because the box of a large airport at high zoom can
    // overflow an int. A box of 200 x 199 is darkened, one of 200 x 200 is not.
    if (int64_t{box.width()} * box.height() < kDarkenArea) {
        CDrawSurface::setColor(0, 0, 0);
        for (int i = 0; i < box.height(); ++i) {
            // Starting each row at i % 2 blackens every other pixel in a checkerboard, so the map
            // still shows through.
            for (int j = i % 2; j < box.width(); j += 2) box.drawPixel(j, i);
        }
    }
    // The grey outline goes under the dashed one and shows in the gaps between the red dashes.
    CDrawSurface::setColor(64, 64, 64);
    box.drawOutline();
    CDrawSurface::setColor(255, 0, 0);
    CDrawSurface::setDashLength(5);
    CDrawSurface::setDashPeriod(0.05f);
    box.drawDashedOutline();
}

// ---------------------------------------------------------------- airplanes

CPackedBitmapSet& CNavaidVectorSurface::GetAirplaneSymbols(const CWorldObject& airplane) const
{
    // Four symbol sets: 0 and 1 for the user's airplane, 2 and 3 for the others, the odd one of
    // each pair when the camera is on it.
    const bool viewed = &airplane == gCameraObject;
    if (&airplane == gUserObject) return gVectorMapSymbols[viewed ? 1 : 0];
    return gVectorMapSymbols[viewed ? 3 : 2];
}

bool CNavaidVectorSurface::IsAirplaneUnderCursor(const CWorldObject& airplane) const
{
    const CPackedBitmapSet& set = GetAirplaneSymbols(airplane);
    const int cw = set.commonXSize();
    const int ch = set.commonYSize();
    // A set without a size has nothing to point at; without this test the airplane's bare position
    // would still react to the pointer.
    if (cw <= 0 || ch <= 0) return false;
    int x = 0, y = 0;
    PositionToScreen(airplane.GetPosition(), &x, &y);
    return IsCursorInside() && x + cw / -2 <= cursorX && cursorX <= x + cw / 2 && y + ch / -2 <= cursorY &&
        cursorY <= y + ch / 2;
}

void CNavaidVectorSurface::DrawAirplanes()
{
    if (!gSituation) return;
    CWorldObjectIter walk(gSituation->GetAirplaneList());
    while (CWorldObject* airplane = walk.next()) {
        // The first airplane found under the pointer keeps the highlight for the frame. It shows
        // in the font of the tail number only, and the drawing order stays that of the list.
        if (!hoverAirplane && IsAirplaneUnderCursor(*airplane)) hoverAirplane = airplane;
        CDrawSurface::setFont(airplane == hoverAirplane ? highlightFont : normalFont);
        DrawAirplane(*airplane, GetAirplaneSymbols(*airplane));
    }
}

void CNavaidVectorSurface::DrawAirplane(const CWorldObject& airplane, CPackedBitmapSet& set) const
{
    // A set without frames (its file missing) draws no airplanes.
    const int frame = AirplaneFrame(headingOf(&airplane), set.numBitmaps());
    // A negative frame number means there is no picture to use, and the tail number is then left
    // out as well.
    const CPackedBitmap* bitmap = frame >= 0 ? set.getBitmap(frame) : nullptr;
    if (!bitmap) return;
    const int cw = set.commonXSize();
    const int ch = set.commonYSize();
    int x = 0, y = 0;
    PositionToScreen(airplane.GetPosition(), &x, &y);
    // The division by -2 truncates toward zero, so a symbol 15 pixels wide starts at x - 7, the
    // same bounds IsAirplaneUnderCursor tests.
    drawBitmap(x + cw / -2, y + ch / -2, *bitmap);
    const auto* vehicle = dynamic_cast<const CVehicle*>(&airplane);
    if (!vehicle) return;
    DrawShadowTextCentered(x, y + ch / 2 + getTextHeight() / 2, vehicle->GetTailNumber().getText(), 255, 255, 255);
}

void CNavaidVectorSurface::DrawOwnSymbol() const
{
    const int a = width() / 2;
    const int b = height() / 2;
    // Half widths row by row of two diamonds. The orange one starts a row lower and is narrower,
    // which leaves a black edge around it.
    static constexpr int kRim[7] = {0, 1, 2, 3, 2, 1, 0};
    static constexpr int kFill[5] = {0, 1, 2, 1, 0};
    CDrawSurface::setColor(0, 0, 0);
    for (int i = 0; i < 7; ++i) drawHLine(a - kRim[i], b - 3 + i, a + kRim[i]);
    CDrawSurface::setColor(215, 90, 0);
    for (int i = 0; i < 5; ++i) drawHLine(a - kFill[i], b - 2 + i, a + kFill[i]);
}

void CNavaidVectorSurface::DrawOffCenterArrow() const
{
    const CDrawSurface box(width() - 50, height() - 50, 30, 30, this);
    // Seven (x, y) pairs of an arrow pointing up, centred on (0, 0) because RotatePoints turns
    // about that point. The 15 added afterwards moves it to the middle of the 30-pixel box.
    int points[14] = {0, -15, 10, -5, 3, -5, 3, 15, -3, 15, -3, -5, -10, -5};
    // 1.57 rather than a right angle, as the arrow has always been turned.
    const double angle = (1.57 - std::atan2(-static_cast<double>(panY), -static_cast<double>(panX))) * 57.2957795130822;
    RotatePoints(points, 7, static_cast<float>(angle));
    SPoint32 outline[7];
    for (int i = 0; i < 7; ++i) outline[i] = {points[2 * i] + 15, points[2 * i + 1] + 15};
    CDrawSurface::setColor(255, 0, 0);
    box.fillPoly(7, outline);
}
