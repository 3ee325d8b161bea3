#pragma once
// CGPSCDIField: the course deviation line of the KLN 89's navigation page,
// in three modes a click steps through: 0 the deviation bar with its to/from
// triangle, 1 the steering text ("Fly L  0.25nm"), 2 the full-scale text.
// It draws in its page's cells (row 1, columns 8 to 22) and reads the
// signed cross-track distance of the receiver's active leg.
#include <cstdint>
#include <string>

#include "gps/fields/gps_page_field.h"

class CGPSCDIField : public CGPSPageField {
public:
    enum EMode : int32_t { kDeviationBar = 0, kSteering = 1, kFullScale = 2 };

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;

    int32_t GetMode() const { return mode; }
    bool IsScaleMode() const { return mode == kFullScale; }
    float GetFullScale() const { return fullScale; }
    // 0.3 -> 1.0 -> 5.0 -> 0.3 nautical miles; another value stays.
    void StepFullScale();
    // The cross-track distance in the receiver's unit with a side mark
    // (96: right of the leg, 92: left): "0.25`", "12.5\", "-.--" beyond 100
    // or without navigation.
    std::string FormatCrossTrack();
    // Feet right of the active leg (negative left), 0 without one.
    double CrossTrackFeet() const;
    // -1 (full scale right of the leg, needle left) to +1.
    float Deviation() const;
    // The text of the steering and full-scale modes, and the flag text of
    // the bar without navigation; empty when the bar is drawn.
    std::string ContentText();
    // The content in page coordinates on a surface.
    void DrawContent(const CDrawSurface& surface);

protected:
    int32_t mode = kDeviationBar;
    float crossTrack = 0.0F;  // in the display unit
    float fullScale = 5.0F;   // nautical miles
};
