#pragma once
// What the glass cockpit displays share: a drawing surface with a
// brightness, a warm-up fade-in after power comes on, a blink clock common to
// every display, four fonts of their own, a fixed palette of named colours and
// the geometry they all draw with (compass rose, polar placement, rotation,
// thick lines, small pixel symbols).
#include <cstdint>

#include "render/draw2d/draw_surface.h"

class CBitFont;
class CNavaid;

// The glass displays' angle conversions use this value of pi.
inline constexpr double kGlassPi = 3.1415926535898;
inline constexpr double kGlassRadiansPerDegree = kGlassPi / 180.0;
inline constexpr double kGlassDegreesPerRadian = 180.0 / kGlassPi;
// Screen coordinates of the glass pictures are truncated toward zero.
inline int glassPixel(double value) { return static_cast<int>(value); }

// The blink clock of all glass surfaces. It advances once per situation
// frame, whichever surface sees the frame first, so that a cycle lasts
// offTime + onTime seconds however many displays draw.
struct SGlassBlinkClock {
    float seconds = 0.0f;
    // The situation's millisecond count of the frame that last advanced it.
    int32_t lastFrameStamp = 0;
};
extern SGlassBlinkClock gGlassBlinkClock;
// The part of each cycle the blinking items are hidden, then shown.
extern float gGlassBlinkOffTime;
extern float gGlassBlinkOnTime;

// The situation's millisecond count (0 without a situation).
int32_t glassSituationClock();

class CGlassSurface : public CDrawSurface {
public:
    // Seconds of warm-up to full colour.
    static constexpr float kFullWarmUp = 15.0f;

    CGlassSurface();
    virtual ~CGlassSurface() = default;

    virtual void Initialize();
    // Advances the clocks while the simulation stands still (its updates do
    // it otherwise), then fits the surface into the current clip window.
    virtual void Draw();
    // The frame's time goes to the warm-up; a new situation frame advances
    // the blink clock.
    virtual void AdvanceClock();

    // Values outside [0, 1] are reported, then clamped.
    void SetBrightness(float zeroToOne);
    void SetBrightnessStep(float zeroToOne);
    void SetFullBrightness() { brightness = 1.0f; }
    void Brighten();
    void Dim();
    void SetWarmUpTime(float seconds) { warmUpTime = seconds; }

    float GetBrightness() const { return brightness; }
    float GetWarmUpClock() const { return warmUpClock; }
    void SetWarmUpClock(float seconds) { warmUpClock = seconds; }
    bool IsInitialized() const { return initializeFlag != 0; }

    // Brightness times the warm-up ramp, within [0, 1].
    float GetColorScale() const;

    // The palette; each sets the shared drawing colour, scaled.
    void SetRed() const { SetScaledColor(255, 0, 0); }
    void SetSkyBlue() const { SetScaledColor(31, 116, 193); }
    void SetGreen() const { SetScaledColor(0, 192, 0); }
    void SetYellow() const { SetScaledColor(255, 255, 0); }
    void SetWhite() const { SetScaledColor(255, 255, 255); }
    void SetBlack() const { SetScaledColor(0, 0, 0); }
    void SetMagenta() const { SetScaledColor(255, 0, 255); }
    void SetBrown() const { SetScaledColor(158, 102, 84); }
    void SetCyan() const { SetScaledColor(0, 255, 255); }

    // Ten-degree ticks with labels every thirty degrees and five-degree
    // minor ticks; rotationDeg is the negated heading for a heading-up rose.
    void DrawCompassRose(int cx, int cy, int radius, float rotationDeg, int labelsOutside, int withCircle) const;
    // Bearing 0 straight up from the centre, growing clockwise.
    static void PolarToScreen(int cx, int cy, float radius, float bearingDeg, int* x, int* y);
    // count (x, y) pairs rotated in place about (0, 0).
    static void RotatePoints(int* points, int count, float angleDeg);
    // The four corners (eight integers) of a band width pixels wide along
    // the segment, for fillPoly or drawPoly.
    static void MakeThickLine(int x1, int y1, int x2, int y2, float width, int* corners);
    static bool IsBlinkOn();
    static float GetNavaidVariation(const CNavaid* navaid);

    // Small symbols in the current colour centred on (x, y).
    static void DrawLeftTriangle(int x, int y, const CDrawSurface& surface);
    static void DrawDot(int x, int y, const CDrawSurface& surface);
    static void DrawLeftTag(int x, int y, const CDrawSurface& surface);
    void DrawTrapezoidSymbol(int x, int y) const;
    void DrawBoxSymbol(int x, int y) const;
    void DrawArrowSymbol(int x, int y) const;

    CBitFont* MicroFont() const { return microFont; }
    CBitFont* TinyFont() const { return tinyFont; }
    CBitFont* AsciiFont() const { return asciiFont; }
    CBitFont* ThinFont() const { return thinFont; }
    void SetUseLabelFont(bool on) { useLabelFont = on ? 1 : 0; }

protected:
    void SetScaledColor(int red, int green, int blue) const;

    float brightness = 1.0f;
    float brightnessStep = 0.05f;
    float warmUpClock = 0.0f;
    float warmUpTime = kFullWarmUp;
    int initializeFlag = 0;
    CBitFont* microFont = nullptr;
    CBitFont* tinyFont = nullptr;
    CBitFont* asciiFont = nullptr;
    CBitFont* thinFont = nullptr;
    int useLabelFont = 0;
};
