#pragma once
// CNavaidVectorSurface: the vector moving map. Airports with runways and
// taxiways, VOR and NDB stations with labels and compass plates, the route
// and the situation's airplanes, drawn on a flat projection centred on one
// position (one arc-second of longitude is as wide as one of latitude is
// tall, at every latitude). The vector window, the GPS navigation page and
// the weather radar embed one each.
#include <cstdint>
#include <functional>
#include <string>

#include "avionics/glass/color_fade.h"
#include "avionics/glass/glass_surface.h"
#include "avionics/map/navaid_surface_icons.h"
#include "foundation/geodesy/position.h"

class CAirport;
class CBitFont;
class CNavaid;
class CPackedBitmapSet;
class CRunway;
class CWorldObject;

// The airplane symbol sets every vector map shares: the user's airplane,
// the user's airplane while the camera follows it, any other airplane and
// another airplane the camera follows (the files of kIconFiles).
extern CPackedBitmapSet gVectorMapSymbols[4];

// Arc-seconds of latitude in one foot (60 / 6076), as the map's float steps
// take it.
inline constexpr float kMapArcSecondsPerFoot = 0.009874918f;

class CNavaidVectorSurface : public CGlassSurface {
public:
    // What to draw; the client writes flags before each Draw.
    enum : int32_t {
        kPick = 0x1,
        kAirports = 0x2,
        kAirportNames = 0x4,
        kAirportIdentifiers = 0x8,
        kVORs = 0x10,
        kVORNames = 0x20,
        kVORIdentifiers = 0x40,
        kVORFrequencies = 0x80,
        kNDBs = 0x100,
        kNDBNames = 0x200,
        kNDBIdentifiers = 0x400,
        kLabels = 0x800,
        kCompassPlates = 0x1000,
        kOwnSymbol = 0x2000,
        kMonochrome = 0x4000,
        kSimpleAirports = 0x8000,
        kRoute = 0x10000,
        kIconGraphics = 0x20000,
        kPlateFade = 0x40000,
        kAirplanes = 0x80000,
    };
    // Where the centre lies.
    enum : int32_t { kCentered = 0, kCenterAtBottom = 2 };
    // What is under the pointer.
    enum : int32_t { kHoverNothing = -1, kHoverAirport = 0, kHoverVOR = 1, kHoverNDB = 2 };

    static constexpr float kMinPlateRadius = 6076.0f;   // 1 nm
    static constexpr float kMaxPlateRadius = 30380.0f;  // 5 nm
    static constexpr float kPlateStep = 607.6f;         // a tenth of a nautical mile

    CNavaidVectorSurface();
    ~CNavaidVectorSurface() override = default;

    // The glass part, then the airplane symbol sets not loaded yet.
    void Initialize() override;
    // One frame of the map.
    void Draw() override;
    void DrawInRect(int x, int y, int width, int height, const CDrawSurface* parent);

    void SetCenter(const SPosition& position);
    // Nautical miles shown by the radius at zoom level 0; a range of 0 or
    // less is reported and the old one kept (it would divide by zero).
    void SetRange(float nauticalMiles);
    void SetRadius(float pixels);
    void SetRotation(float radian);
    void SetCentered() { mode = kCentered; }
    void SetCenterAtBottom() { mode = kCenterAtBottom; }
    void SetMode(int32_t value) { mode = value; }
    void SetZoomLevelMin(int level) { zoomLevelMin = level; }
    void SetZoomLevelMax(int level) { zoomLevelMax = level; }
    void SetZoomPercent(float percent);
    // Where the level lies between the bounds, 0..1; 0 when they are equal.
    float GetZoomPercent() const;
    void SetZoomLevel(int level);
    int GetZoomLevel() const { return zoomLevel; }
    float GetZoomFactor() const { return zoomFactor; }
    void ZoomIn();
    void ZoomOut();
    void SetPanOffset(int x, int y);
    void SetNormalFont(CBitFont* font) { normalFont = font; }
    void SetHighlightFont(CBitFont* font) { highlightFont = font; }
    void SetMonochromeColor(int red, int green, int blue);
    void EnlargePlate();
    void ShrinkPlate();
    float GetPlateRadius() const { return plateRadius; }
    void SetPlateRadius(float feet) { plateRadius = feet; }
    const SPosition& GetCursorPosition() const { return cursorPosition; }
    const SPosition& GetTopLeft() const { return topLeft; }
    const SPosition& GetBottomRight() const { return bottomRight; }
    float GetLatitudeSpan() const { return latitudeSpan; }
    float GetLongitudeSpan() const { return longitudeSpan; }
    int GetHoverKind() const { return hoverKind; }
    float GetPlatePixels() const { return platePixels; }

    // The visible area from centre, range, radius, zoom and pan.
    void UpdateArea();
    void PositionToScreen(const SPosition& position, int* x, int* y) const;
    float FeetToPixels(float feet) const;
    // 2 upper left, 1 upper right, 3 lower left, 4 lower right of the
    // centre's point; ties go in that order.
    int GetQuadrant(int x, int y) const;
    void UpdateCursor();
    bool IsCursorInside() const;
    void SetMapColor(int red, int green, int blue) const;
    void UseAirportColor() const { SetMapColor(airportColor[0], airportColor[1], airportColor[2]); }
    void UseVORColor() const { SetMapColor(vorColor[0], vorColor[1], vorColor[2]); }
    void UseNDBColor() const { SetMapColor(ndbColor[0], ndbColor[1], ndbColor[2]); }

    // Icons (navaid_surface_icons.cpp). Names are empty when the airport's
    // row is not in the symbol table.
    std::string GetAirportIconName(const CAirport& airport) const;
    static std::string GetNavaidIconName(const CNavaid& navaid);
    void LoadIcon(const char* name, int kind);
    void DrawIcon(int x, int y, const char* name, int kind) const;
    // Half the width and height of a listed icon; 0 for one without pixels.
    void GetIconHalfSize(const char* name, int kind, int* halfWidth, int* halfHeight) const;
    void GetAirportIconHalfSize(int* halfWidth, int* halfHeight, const CAirport& airport) const;
    void GetNavaidIconHalfSize(int* halfWidth, int* halfHeight, const CNavaid& navaid, int kind) const;
    const CNavaidSurfaceIconList& GetIconList(int kind) const { return iconLists[kind]; }

    // Labels and their rectangles (navaid_vector_draw.cpp).
    std::string GetAirportLabel(const CAirport& airport) const;
    std::string GetVORLabel(const CNavaid& navaid) const;
    std::string GetNDBLabel(const CNavaid& navaid) const;
    struct SBox {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    SBox GetNavaidBox(int x, int y, const CNavaid& navaid, const std::string& text, int kind) const;
    SBox GetAirportBox(int x, int y, const CAirport& airport, const std::string& text) const;
    bool IsOutside(const SBox& box) const;
    bool HoldsCursor(const SBox& box) const;
    bool IsPlateOffScreen(int x, int y) const;
    // The two read-outs of a compass plate for the bearing to its station.
    static void PlateReadouts(float bearingDegrees, std::string texts[2]);
    // The frame of a symbol set of n frames for a heading (radians); a full
    // turn is frame 0, and a set without frames gives -1.
    static int AirplaneFrame(double headingRadians, int frameCount);

    // Open to the client: it writes flags before Draw and reads the hovered
    // objects after it.
    int32_t flags = 0;
    CAirport* hoverAirport = nullptr;
    CNavaid* hoverNavaid = nullptr;
    CWorldObject* hoverAirplane = nullptr;

protected:
    // The pointer in screen pixels, as the situation last read it.
    virtual void ReadMousePosition(int32_t& x, int32_t& y) const;
    void UpdateZoomFactor();

    void DrawRoute() const;
    void DrawLeg(const SPosition& from, const SPosition& to) const;
    // The stations of the type bit, or the airports with an identifier, of
    // the navigation lists, each with its place on the map.
    void ForEachStation(int typeBit, const std::function<void(CNavaid&, int, int)>& visit) const;
    void ForEachAirport(const std::function<void(CAirport&, int, int)>& visit) const;
    void DrawVORs();
    void DrawNDBs();
    void DrawStations(int typeBit, int kind);
    void DrawAirports();
    void DrawAirportLabels();
    void DrawStationLabels(int typeBit, int kind);
    void DrawAirport(int x, int y, CAirport& airport);
    void DrawStation(int x, int y, const CNavaid& navaid, int kind);
    void DrawRunway(const CRunway& runway);
    void DrawTaxiways(const CAirport& airport);
    void DrawAirportLabel(const CAirport& airport, int x, int y);
    void DrawStationLabel(const CNavaid& navaid, int x, int y, int kind);
    void DrawQuadrantLabel(const std::string& text, int x, int y, int hw, int hh, int red, int green, int blue) const;
    void DrawHighlightBox(int x1, int y1, int x2, int y2) const;
    void DrawCompassPlate(int x, int y, const CNavaid& navaid);
    void DrawAirplanes();
    void DrawAirplane(const CWorldObject& airplane, CPackedBitmapSet& set) const;
    CPackedBitmapSet& GetAirplaneSymbols(const CWorldObject& airplane) const;
    bool IsAirplaneUnderCursor(const CWorldObject& airplane) const;
    void DrawOwnSymbol() const;
    void DrawOffCenterArrow() const;
    void DrawStationSquare(int x, int y) const { drawRect(x - 1, y - 1, x + 1, y + 1); }
    void DrawMapLine(int x1, int y1, int x2, int y2) const { drawLine(x1, y1, x2, y2); }
    void DrawShadowTextLeft(int x, int y, const char* text, int red, int green, int blue) const;
    void DrawShadowTextRight(int x, int y, const char* text, int red, int green, int blue) const;
    void DrawShadowTextCentered(int x, int y, const char* text, int red, int green, int blue) const;
    void DrawShadowTextBetween(int x1, int x2, int y, const char* text, int red, int green, int blue) const;
    void ReportBadIconRow(const CAirport& airport, int row) const;

    int32_t mode = kCentered;
    float latitudeSpan = 0.0f;
    float longitudeSpan = 0.0f;
    SPosition topLeft{324000.0, 0.0, 0.0};
    SPosition bottomRight{324000.0, 0.0, 0.0};
    SPosition center{324000.0, 0.0, 0.0};
    float zoomFactor = 1.0f;
    int zoomLevel = 0;
    int zoomLevelMin = 112;
    int zoomLevelMax = -144;
    float radius = 240.0f;
    float range = 911400.0f;
    SPosition cursorPosition;
    CBitFont* normalFont = nullptr;
    CBitFont* highlightFont = nullptr;
    int cursorX = 0;
    int cursorY = 0;
    int hoverFound = 0;
    int hoverKind = kHoverNothing;
    float plateRadius = 12152.0f;
    float platePixels = 0.0f;
    float rotation = 0.0f;
    int monochromeColor[3] = {255, 255, 255};
    int airportColor[3] = {255, 255, 0};
    int vorColor[3] = {0, 255, 0};
    int ndbColor[3] = {255, 0, 0};
    int drawPass = 1;
    int panX = 0;
    int panY = 0;
    CColorFade plateFade;
    CColorFade runwayFade;
    CColorFade taxiwayFade;
    CNavaidSurfaceIconList iconLists[3];
};
