#pragma once
// CGPSComponentBase: the base of every page and field of the KLN 89
// receiver, a UI container that knows the receiver it belongs to and keeps
// the last mouse event it was handed. It holds the drawing the pages share: underlines, distance, coordinate and time texts,
// the course deviation bar with its to/from triangles, the leg symbols and
// the start-up emblem.
#include <cstdint>
#include <string>

#include "foundation/geodesy/position.h"
#include "shell/ui/container.h"

class CKLN89GPSRadio;
class CVRKTime;

class CGPSComponentBase : public CContainer {
public:
    // A longitude or latitude split for display.
    struct SSplitAngle {
        int32_t hemisphere = 0;  // 1 west or south
        int32_t degrees = 0;
        int32_t minutes = 0;
        int32_t hundredths = 0;  // of a minute
    };

    // Mouse buttons as the events carry them.
    static constexpr int32_t kLeftMouseButton = 1;
    static constexpr int32_t kRightMouseButton = 2;

    // No owner; not kept inside the screen (the receiver places it).
    CGPSComponentBase();

    // A null owner is reported and raises "ERROR: CKLN89GPSRadio *owner ==
    // NULL".
    virtual void SetRadio(CKLN89GPSRadio* owner);
    // The owner; reported when there is none.
    CKLN89GPSRadio* getRadio() const;
    bool hasRadio() const { return gpsRadioOwner != nullptr; }

    // Moves the component to a character cell.
    void placeAtCell(int32_t row, int32_t column);
    int32_t cellX(int32_t column) const;
    int32_t cellY(int32_t row) const;

    // Dots along the bottom pixel row of `count` cells.
    void DrawUnderline(int32_t row, int32_t column, int32_t count) const;

    // Distance between two points in the receiver's distance unit, and as
    // text: "%4.1f" below 100, "%4d" to 9999, "--.-" above, with the unit.
    float DistanceInUnits(const SPosition& a, const SPosition& b) const;
    std::string FormatDistance(const SPosition& a, const SPosition& b) const;

    // Arc-seconds split into hemisphere, degrees, minutes and hundredths;
    // longitude 0 to 360 degrees east (above 180 west).
    static SSplitAngle SplitLongitude(double arcSeconds);
    static SSplitAngle SplitLatitude(double arcSeconds);
    // "E  0^30.00'" and the like.
    static std::string FormatLongitude(const SSplitAngle& split);
    static std::string FormatLatitude(const SSplitAngle& split);

    static int32_t WrapHour(int32_t hour);
    static int32_t WrapMinute(int32_t minute);
    // "hhmm", "hhmm:ss" of a time moved by a zone offset in hours, and
    // "dd MON yyyy".
    static std::string FormatHHMM(const CVRKTime& time, int32_t zoneOffset);
    static std::string FormatHHMMSS(const CVRKTime& time, int32_t zoneOffset);
    static std::string FormatDate(const CVRKTime& time);
    // "JAN" to "DEC" for 1 to 12; "---" otherwise (reported).
    static const char* MonthAbbreviation(int32_t month);

    // The bar of dots with its needle; deviation -1 full left to +1 full
    // right. Returns the needle's x.
    int32_t DrawDeviationBar(int32_t row, int32_t column, float deviation) const;
    void DrawToIndicator(int32_t row, int32_t column, float deviation) const;
    void DrawFromIndicator(int32_t row, int32_t column, float deviation) const;
    // A right-pointing arrow over two cells; with blink set only while the
    // blink phase is lit. The direct-to symbol puts a "D" in front of it.
    void DrawLegArrow(int32_t row, int32_t column, bool blink) const;
    void DrawDirectToSymbol(int32_t row, int32_t column, bool blink) const;
    // The start-up emblem; stage 0 draws all four parts, each higher stage
    // one part fewer (stage 4 and above nothing).
    void DrawEmblem(int32_t x, int32_t y, float stage) const;

    // The colour of active fields.
    static void useHighlightColor();

protected:
    // The mouse pointer relative to the component's surface, on screen.
    void pointerInSurface(int32_t& x, int32_t& y) const;

    // The surface the shared drawing goes to: the component's own, or one
    // a field sets up for drawing in its page's cells.
    const CDrawSurface& target() const { return drawTarget ? *drawTarget : *this; }

    CKLN89GPSRadio* gpsRadioOwner = nullptr;
    SComponentEvent lastEvent;
    const CDrawSurface* drawTarget = nullptr;

private:
    void drawTriangle(int32_t row, int32_t column, bool pointingUp) const;
    // A pixel pattern of rows of '#' at full scale step.
    void drawPattern(int32_t x, int32_t y, const char* const* rows, int32_t count) const;
};
