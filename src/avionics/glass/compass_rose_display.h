#pragma once
// A heading-up compass rose with two bearing pointers, a course-deviation
// bar, heading ticks around the rose and an aircraft symbol in the centre.
// Never made on its own: the navigation displays derive from it, set the
// pointers from their radios and draw it first.
#include <cstdint>

#include "avionics/glass/glass_display.h"

struct SPoint32;

// Red, green and blue 0..255 before the display's colour scale.
struct SGlassColor {
    int red = 0;
    int green = 0;
    int blue = 0;
};

class CHawkerCompassRoseDisplay : public CGlassDisplay {
public:
    // Pointer bodies.
    enum EPointerShaft : int {
        MODE_POINTER_NEEDLE = 0,
        MODE_POINTER_DEVIATION = 1,
        MODE_POINTER_HOLLOW = 2,
        MODE_POINTER_NONE = 3,
        MODE_POINTER_COUNT = 4,
    };
    // Pointer heads; 2 and 4 draw none.
    enum EPointerHead : int {
        HEAD_ARROW = 0,
        HEAD_ARROW_OUTLINE = 1,
        HEAD_CIRCLE = 3,
        HEAD_CROSS_BAR = 5,
    };

    void Draw() override;

    void SetRadius(float pixels) { radius = pixels; }
    float GetRadius() const { return radius; }
    void SetCenterX(float x) { centerX = x; }
    float GetCenterX() const { return centerX; }
    void SetCenterY(float y) { centerY = y; }
    float GetCenterY() const { return centerY; }
    void SetDeviation(float fullScales) { deviation = fullScales; }
    void SetRoseColor(int r, int g, int b) { roseColor = {r, g, b}; }
    void SetPointer1Color(int r, int g, int b) { pointer1Color = {r, g, b}; }
    void SetPointer2Color(int r, int g, int b) { pointer2Color = {r, g, b}; }
    void SetTicksColor(int r, int g, int b) { ticksColor = {r, g, b}; }
    void SetSymbolColor(int r, int g, int b) { symbolColor = {r, g, b}; }
    void SetPointer1Bearing(float radians) { pointer1Bearing = radians; }
    void SetPointer2Bearing(float radians) { pointer2Bearing = radians; }
    void ShowPointer1(int show) { showPointer1 = show; }
    void ShowPointer2(int show) { showPointer2 = show; }
    int IsPointer1Shown() const { return showPointer1; }
    int IsPointer2Shown() const { return showPointer2; }
    void SetPointer1Head(int head) { pointer1Head = head; }
    void SetPointer2Head(int head) { pointer2Head = head; }
    // A mode outside the table is reported and kept; it draws no body.
    void SetPointer1Shaft(int enumMode);
    void SetPointer2Shaft(int enumMode);
    void SetShowRose(int show) { showRose = show; }
    void SetLabelsInside(int inside) { labelsInside = inside; }
    void SetDrawRoseCircle(int draw) { drawRoseCircle = draw; }

    // The smaller half of the surface, whole pixels.
    float GetHalfSize() const;
    // The bar's sideways offset at a deviation of one full scale.
    float GetFullScaleDeflection() const { return 2.0f * radius * 0.3f; }

protected:
    explicit CHawkerCompassRoseDisplay(STag type);

    void DrawPointer(float bearingRad, int head, int shaft) const;
    void DrawHeadingTicks() const;
    void DrawAircraftSymbol() const;
    // The heading bug: a notched box just outside the rose around the
    // surface's centre, offsetDeg clockwise from the top, in the current
    // colour.
    void DrawHeadingBug(float offsetDeg) const;
    void SetScaled(const SGlassColor& color) const { SetScaledColor(color.red, color.green, color.blue); }

    float radius = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    int drawRoseCircle = 0;
    int labelsInside = 1;
    float deviation = 0.0f;
    SGlassColor symbolColor;
    SGlassColor ticksColor;
    SGlassColor roseColor{0, 255, 0};
    int showRose = 1;
    float pointer1Bearing = 0.0f;
    int showPointer1 = 0;
    // Written by the navigation displays: the bar blinks yellow.
    int deviationAlert = 0;
    int pointer1Head = HEAD_ARROW;
    int pointer1Shaft = MODE_POINTER_DEVIATION;
    SGlassColor pointer1Color{0, 255, 0};
    float pointer2Bearing = 0.0f;
    int showPointer2 = 0;
    int pointer2Head = HEAD_CIRCLE;
    int pointer2Shaft = MODE_POINTER_HOLLOW;
    SGlassColor pointer2Color{0, 0, 0};
};
