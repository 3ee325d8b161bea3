// The lights of a runway proper: threshold, touchdown zone, edge and
// centreline lights and the sequenced flasher, all through the light batch.
#include <algorithm>

#include "render/pipeline/matrix_stack.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_lights.h"

namespace {

// The eye's z in the current frame, feet.
double eyeZ() { return gModelEye.z / 256.0; }

}  // namespace

// Without an owner, or without pilot control, the lights burn at the top level. Touchdown zone
// lights get half of the runway level. Level 0 gives 0, which the drawing methods here take as
// switched off; levels outside 0..3 are clamped to keep the table index in range.
int32_t CRunway::PilotIntensity(bool touchdownZone) const
{
    static constexpr int32_t kLevels[4] = {0, 32767, 49152, 65535};
    static constexpr int32_t kTouchdownLevels[4] = {0, 16384, 24576, 32768};
    const CRunwayOwner* owner = GetAirport();
    if (!owner || !owner->HasPilotControlledLighting()) return touchdownZone ? 32768 : 65535;
    const int32_t level = std::clamp(owner->GetPilotLightingLevel(), 0, 3);
    return touchdownZone ? kTouchdownLevels[level] : kLevels[level];
}

// Interpolates through three fog samples: base end, centre and reciprocal end. On an 8000 ft
// runway z = 6000 gives the value midway between fogCenter and fogReciprocal. A runway of no
// length returns fogBase, which avoids dividing by zero.
int32_t CRunway::FogAlong(double z) const
{
    const double half = length / 2.0;
    if (half <= 0) return fogBase;
    if (z <= half) return fogBase + static_cast<int32_t>((fogCenter - fogBase) * (z / half));
    return fogCenter + static_cast<int32_t>((fogReciprocal - fogCenter) * ((z - half) / half));
}

void CRunway::DrawThresholdLights(CRunwayEndData& end)
{
    if (!(end.lightingFlags & kEndThresholdLights)) return;
    const int32_t intensity = PilotIntensity();
    if (intensity == 0) return;
    const double q = edgeLightOffset;
    // Length of each bar in feet, measured inward from the edge light line when the threshold is
    // not displaced.
    const double g = end.markings == kMarkingsPrecision ? 80.0 : 60.0;
    const double e = eyeZ();
    constexpr double kSpacing = 10.0;
    if (end.displacedThreshold < 1) {
        // The colour depends on the side of the bar the eye is on: green from the approach, red
        // from the runway.
        const int32_t color = e > -8 ? kLightRed : kLightGreen;
        drawLightBar(-q, -8, g - q, -8, kSpacing, color, intensity, endFog, endFog, gRunwayLightBatch);
        drawLightBar(width + q, -8, width + q - g, -8, kSpacing, color, intensity, endFog, endFog, gRunwayLightBatch);
        return;
    }
    const double d = end.displacedThreshold;
    // With a displaced threshold the bars at the runway end are red from either side; the green
    // moves to the threshold itself.
    drawLightBar(-q, -8, g, -8, kSpacing, kLightRed, intensity, endFog, endFog, gRunwayLightBatch);
    drawLightBar(width + q, -8, width + q - g, -8, kSpacing, kLightRed, intensity, endFog, endFog, gRunwayLightBatch);
    // From beyond the displaced threshold just one white light per side shows there. From the
    // approach side, green bars reach outward from the edge light lines, leaving the pavement
    // between them clear.
    if (e > d) {
        drawLightPoint(gRunwayLightBatch, -q, 0, d, kLightWhite, endFog, intensity);
        drawLightPoint(gRunwayLightBatch, width + q, 0, d, kLightWhite, endFog, intensity);
        return;
    }
    drawLightBar(-q, d, -q - g, d, kSpacing, kLightGreen, intensity, endFog, endFog, gRunwayLightBatch);
    drawLightBar(width + q, d, width + q + g, d, kSpacing, kLightGreen, intensity, endFog, endFog, gRunwayLightBatch);
}

void CRunway::DrawTouchdownZoneLights(CRunwayEndData& end)
{
    if (!(end.lightingFlags & kEndTouchdownLights)) return;
    const int32_t intensity = PilotIntensity(true);
    if (intensity == 0) return;
    const double start = stripeBlockLength + 100.0;
    // Rows stop at the runway's middle or at 3000 ft, whichever comes first, so the two ends' rows
    // do not overlap.
    const double limit = std::min(length / 2.0, 3000.0);
    const double e = eyeZ();
    const double c = width / 2.0;
    int32_t fog = endFog;
    for (double z = start; z < limit && z < 3000.0; z += 200.0) {
        // Rows the eye has passed are skipped. A drawn row has two bars of three lights, at 36, 41
        // and 46 ft from the centreline.
        if (z > e) {
            drawLightBar(c - 36, z, c - 46, z, 5.0, kLightWhite, intensity, fog, fog, gRunwayLightBatch);
            drawLightBar(c + 36, z, c + 46, z, 5.0, kLightWhite, intensity, fog, fog, gRunwayLightBatch);
        }
        // Only reached with start < limit, so the divisor is positive here.
        fog += static_cast<int32_t>((fogCenter - endFog) / (limit - start));
    }
}

void CRunway::DrawEdgeLights()
{
    const int32_t intensity = PilotIntensity();
    if (intensity == 0) return;
    const float q = edgeLightOffset;
    // One line runs outside each runway edge. The lights start 200 ft in, as the threshold lights
    // mark the end itself.
    for (const float x : {-q, width + q}) {
        CEdgeLight line(this, x, 200.0f, x, length, 200.0f);
        line.intensity = intensity;
        line.fogStart = fogBase;
        line.fogEnd = fogReciprocal;
        line.Draw();
    }
}

void CRunway::DrawCenterlineLights()
{
    if (!((GetBaseEnd().lightingFlags | GetReciprocalEnd().lightingFlags) & kEndCenterlineLights)) return;
    // Pilot control can only switch this line off; its brightness stays at the fixed value below.
    // The flag of either end is enough to light the whole line.
    if (PilotIntensity() == 0) return;
    CCenterlineLights line(this, width / 2.0f - 1.0f, 50.0f, width / 2.0f - 1.0f, length - 50.0f, 50.0f);
    line.intensity = 32768;
    line.fogStart = fogBase;
    line.fogEnd = fogReciprocal;
    line.Draw();
}

// The colour comes from the global gCurrentLightColor, which the caller must set first.
void CRunway::DrawLightPoint(double x, double z, int32_t fog)
{
    drawLightPoint(gRunwayLightBatch, x, 0, z, gCurrentLightColor, fog, lightIntensity);
}

void CRunway::DrawFlasher(double x, double z)
{
    // Twice the full intensity doubles the size from lightSize: a near light gets 12 instead of 6.
    drawLightPoint(gRunwayLightBatch, x, 0, z, gCurrentLightColor, endFog, 131070);
}
