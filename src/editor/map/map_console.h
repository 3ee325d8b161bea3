#pragma once
// CMap: the world map console. A flat latitude/longitude picture of the whole
// world (Greenwich at the centre of the screen) or of a region, with a
// cursor moved by the arrow keys and commands typed at "map> " that zoom to
// the United States, the equatorial belt, a globe tile or a super tile. The
// editors that slice coastlines and show the weather draw on it.
//
// Latitudes are arc-seconds north; longitudes are SLongitude values
// (arc-seconds east, 0 .. 1,296,000). Screen positions are frame pixels.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "models/cad/cad.h"

class CMap : public CCad {
public:
    int32_t closeOnEsc = 0;  // set by the editors that end on Esc
    int32_t world = 1;       // 1: the whole world is shown; 0: the region
    float south = 0.0f, north = 0.0f;  // the region's latitudes, arc-seconds
    SLongitude west, east;
    int32_t margin = 0;  // pixels kept free around the region
    int32_t cursorX = 0, cursorY = 0;
    int32_t cursorVisible = 1;

    CMap();

    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void DrawStatus() override;

    virtual void LatLonToScreen(const SPosition& position, int32_t& x, int32_t& y) const;
    virtual void ScreenToLatLon(int32_t x, int32_t y, SPosition& position) const;
    virtual void LoadFile(const char* name) { (void)name; }
    // South and west from the first corner, north and east from the second.
    virtual void SetRegion(const SPosition& corner1, const SPosition& corner2);
    virtual void SetWorld() { world = 1; }
    // Moves the region keeping its size, back inside ±90° of latitude.
    virtual void Pan(double dLat, double dLon);
    virtual void CenterOn(const SPosition& position);
    // One segment; in the world view one that crosses the date line is
    // drawn as two, to the right edge and from the left edge.
    virtual void DrawLatLonLine(const SPosition& p1, const SPosition& p2);
    // Copies of the ends clipped to the region; false when nothing is left.
    virtual bool ClipLatLonLine(const SPosition& p1, const SPosition& p2, SPosition& out1, SPosition& out2);
    // Clips the ends in place; false when the segment lies outside.
    virtual bool ClipLine(SPosition& p1, SPosition& p2);
    // A circle of the radius (feet) as 64 segments, not corrected for latitude.
    virtual void DrawCircle(const SPosition& centre, double radius);
    virtual void DrawRectangle(const SPosition& corner1, const SPosition& corner2);
    virtual SPosition ScreenToPosition(int32_t x, int32_t y) const;
    // Bits: 1 north of the region, 2 south, 4 east, 8 west.
    virtual int Outcode(const SPosition& position) const;
    // The screen rectangle between the two mapped corners (south-west, then
    // north-east) in the current colour, clipped. In the world view a
    // rectangle across the date line is filled in two parts.
    virtual void FillRectangle(const SPosition& corner1, const SPosition& corner2);
    // The editors' name for SetRegion.
    void SetExtents(const SPosition& southWest, const SPosition& northEast) { SetRegion(southWest, northEast); }
    // Ends the console (Esc, with the close-on-Esc flag).
    virtual void Close() { exitFlag = 1; }

protected:
    // A segment drawn as the coastlines are: directly in the world view,
    // clipped to the region otherwise.
    void DrawClippedSegment(const SPosition& p1, const SPosition& p2);
    // The cross at the cursor, when it is visible.
    void DrawCursor();

private:
    void ZoomToGlobeTiles(int32_t x, int32_t z, int32_t count);
    void KeepInside();
};
