/*
 * Works out the geometry of a moving map: which rectangle of arc-seconds the surface shows, and
 * how positions, feet and the mouse pointer convert to or from its pixels. UpdateArea turns
 * centre, range, radius, zoom and pan into two corners and two spans. PositionToScreen,
 * GetQuadrant and UpdateCursor read those results, so UpdateArea has to run after an input changes
 * and before they are called. FeetToPixels works straight from range, zoom and radius and follows
 * a change at once. Rotation is applied per point and leaves the stored rectangle alone.
 */
#include "avionics/map/navaid_vector_surface.h"

#include <cmath>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/map/map_viewer.h"
#include "sim/situation.h"

CPackedBitmapSet gVectorMapSymbols[4];

namespace {

// Scale ratio between neighbouring zoom levels; about 14 levels double the scale.
constexpr float kZoomStep = 1.05f;
constexpr float kFadeSeconds = 2.0f;

// Latitude differences are wrapped like longitudes, into [-648,000, 648,000],
// so that maps across the 180th meridian still subtract.
double wrapLat(double v) { return SLongitude::WrapDifference(v); }

}  // namespace

CNavaidVectorSurface::CNavaidVectorSurface()
{
    plateFade.SetColor(0, 255, 0);
    plateFade.SetDuration(kFadeSeconds);
    runwayFade.SetColor(255, 255, 0);
    runwayFade.SetDuration(kFadeSeconds);
    taxiwayFade.SetDuration(kFadeSeconds);
    SetCentered();
}

void CNavaidVectorSurface::Initialize()
{
    CGlassSurface::Initialize();
    for (int i = 0; i < 4; ++i) {
        // The sets are shared, so a map initialized later reuses what an earlier one loaded.
        if (!gVectorMapSymbols[i].isEmpty()) continue;
        try {
            gVectorMapSymbols[i].load(kIconFiles[i], true, 1);
        } catch (const VRK_BasicException& error) {
            // The map goes on without those airplanes; the set stays empty
            // and is named once a run.
            static bool told[4] = {};
            // Drops whatever the failed load left behind, so the set counts as empty and the next
            // Initialize tries the file again.
            gVectorMapSymbols[i].free();
            if (!told[i]) std::fprintf(stderr, "%s\n", error.getMessage());
            told[i] = true;
        }
    }
}

void CNavaidVectorSurface::DrawInRect(int x, int y, int w, int h, const CDrawSurface* parent)
{
    setRect(x, y, w, h, parent);
    Draw();
}

void CNavaidVectorSurface::SetCenter(const SPosition& position) { center = position; }

void CNavaidVectorSurface::SetRange(float nauticalMiles)
{
    if (!VRK_CHECK(nauticalMiles > 0.0f)) return;
    // Kept in feet: 10 nm becomes 60,760.
    range = nauticalMiles * 6076.0f;
}

void CNavaidVectorSurface::SetRadius(float pixels)
{
    VRK_CHECK(pixels > 0);
    radius = pixels;
}

void CNavaidVectorSurface::SetRotation(float radian)
{
    VRK_CHECK(radian >= 0.0);
    VRK_CHECK(radian <= 2.0 * 3.1415926535898);
    rotation = radian;
}

void CNavaidVectorSurface::UpdateZoomFactor()
{
    // Rebuilt from 1 on each call, so rounding does not build up over repeated zooming. Level 2
    // gives 1.1025, level -1 about 0.952.
    zoomFactor = 1.0f;
    const int n = std::abs(zoomLevel);
    for (int i = 0; i < n; ++i) {
        if (zoomLevel > 0) zoomFactor *= kZoomStep;
        else zoomFactor /= kZoomStep;
    }
}

void CNavaidVectorSurface::SetZoomPercent(float percent)
{
    VRK_CHECK(percent >= 0.0 && percent <= 1.0);
    // The cast drops the fraction: with bounds 0 and 40, 0.33 gives 13.2 and so level 13, which
    // GetZoomPercent reports as 0.325.
    zoomLevel = static_cast<int>(percent * static_cast<float>(zoomLevelMax - zoomLevelMin) +
                                 static_cast<float>(zoomLevelMin));
    UpdateZoomFactor();
}

float CNavaidVectorSurface::GetZoomPercent() const
{
    // Measured from the lower bound, which the window sets to 0; equal
    // bounds would divide by zero.
    if (zoomLevelMax == zoomLevelMin) return 0.0f;
    return static_cast<float>(zoomLevel - zoomLevelMin) / static_cast<float>(zoomLevelMax - zoomLevelMin);
}

void CNavaidVectorSurface::SetZoomLevel(int level)
{
    zoomLevel = level;
    UpdateZoomFactor();
}

void CNavaidVectorSurface::ZoomIn()
{
    // SetZoomLevel does not clamp, so a level set above the upper bound comes back to it here.
    zoomLevel = std::min(zoomLevel + 1, zoomLevelMax);
    UpdateZoomFactor();
}

void CNavaidVectorSurface::ZoomOut()
{
    zoomLevel = std::max(zoomLevel - 1, zoomLevelMin);
    UpdateZoomFactor();
}

void CNavaidVectorSurface::SetPanOffset(int x, int y)
{
    panX = x;
    panY = y;
}

void CNavaidVectorSurface::SetMonochromeColor(int red, int green, int blue)
{
    monochromeColor[0] = red;
    monochromeColor[1] = green;
    monochromeColor[2] = blue;
}

// SetPlateRadius does not clamp either, so a larger radius set there drops to the maximum here.
void CNavaidVectorSurface::EnlargePlate() { plateRadius = std::min(plateRadius + kPlateStep, kMaxPlateRadius); }

void CNavaidVectorSurface::ShrinkPlate()
{
    plateRadius -= kPlateStep;
    if (plateRadius < kMinPlateRadius) plateRadius = kMinPlateRadius;
}

void CNavaidVectorSurface::UpdateArea()
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    // Half the surface measured in radii, since the radius in pixels is what spans the range in
    // feet at zoom factor 1. For 480 pixels, radius 240 and range 60,760 ft, hx is 1 and halfW is
    // 600 arc-seconds.
    const float hx = (w / 2.0f) / radius;
    const float hy = (h / 2.0f) / radius;
    const float halfW = hx * range * kMapArcSecondsPerFoot / zoomFactor;
    const float halfH = hy * range * kMapArcSecondsPerFoot / zoomFactor;
    const double lat = center.latitude;
    const double lon = center.longitude.value();
    if (mode == kCentered) {
        topLeft.latitude = wrapLat(lat + halfH);
        topLeft.longitude = SLongitude::WrapUnguarded(lon - halfW);
        bottomRight.latitude = wrapLat(lat - halfH);
        bottomRight.longitude = SLongitude::WrapUnguarded(lon + halfW);
    } else if (mode == kCenterAtBottom) {
        // The centre lies on the bottom edge, so the full height, two halves, goes above it.
        topLeft.latitude = wrapLat(lat + 2.0f * halfH);
        bottomRight.latitude = lat;
        topLeft.longitude = SLongitude::WrapUnguarded(lon - halfW);
        bottomRight.longitude = SLongitude::WrapUnguarded(lon + halfW);
    }
    if (w > 0.0f && h > 0.0f) {
        // Pan is in pixels and is scaled by the full span: 120 of 480 pixels with halfW 600 moves
        // both corners 300 arc-seconds east. A positive panY moves them north, so the map's
        // contents slide down.
        const float dLon = static_cast<float>(panX) / w * 2.0f * halfW;
        const float dLat = static_cast<float>(panY) / h * 2.0f * halfH;
        topLeft.latitude += dLat;
        bottomRight.latitude += dLat;
        topLeft.longitude = SLongitude::WrapUnguarded(topLeft.longitude.value() + dLon);
        bottomRight.longitude = SLongitude::WrapUnguarded(bottomRight.longitude.value() + dLon);
    }
    latitudeSpan = static_cast<float>(wrapLat(topLeft.latitude - bottomRight.latitude));
    longitudeSpan =
        static_cast<float>(SLongitude::WrapUnguarded(bottomRight.longitude.value() - topLeft.longitude.value()));
}

void CNavaidVectorSurface::PositionToScreen(const SPosition& p, int* x, int* y) const
{
    // Wrapping keeps a point beyond the 180th meridian next to the edge: from 647,400 to -647,400
    // the raw difference is -1,294,800, which wraps to 1,200.
    const float dLon = static_cast<float>(wrapLat(p.longitude.value() - topLeft.longitude.value()));
    const float dLat = static_cast<float>(topLeft.latitude - p.latitude);
    // A map without an area (never drawn, or no pixels) puts everything at
    // its corner rather than dividing by zero.
    const float fx = longitudeSpan != 0.0f ? dLon / longitudeSpan * static_cast<float>(width()) : 0.0f;
    const float fy = latitudeSpan != 0.0f ? dLat / latitudeSpan * static_cast<float>(height()) : 0.0f;
    *x = glassPixel(fx);
    *y = glassPixel(fy);
    if (rotation == 0.0f) return;
    // The pivot is the centre's own unrotated pixel, found with the same formula, so it stays
    // right when pan or kCenterAtBottom moves the centre away from the middle of the surface.
    const float cLon = static_cast<float>(wrapLat(center.longitude.value() - topLeft.longitude.value()));
    const float cLat = static_cast<float>(topLeft.latitude - center.latitude);
    const int cx = glassPixel(longitudeSpan != 0.0f ? cLon / longitudeSpan * static_cast<float>(width()) : 0.0f);
    const int cy = glassPixel(latitudeSpan != 0.0f ? cLat / latitudeSpan * static_cast<float>(height()) : 0.0f);
    // Both offsets are taken before x and y are overwritten, as each rotated coordinate needs the
    // two of them.
    const float dx = static_cast<float>(*x - cx);
    const float dy = static_cast<float>(*y - cy);
    // Screen y grows downwards, so the negated angle turns the map counter-clockwise. At a quarter
    // turn, a point 100 pixels right of the centre lands about 100 pixels above it: east is up.
    const float a = -rotation;
    *x = glassPixel(std::cos(a) * dx - std::sin(a) * dy) + cx;
    *y = glassPixel(std::sin(a) * dx + std::cos(a) * dy) + cy;
}

float CNavaidVectorSurface::FeetToPixels(float feet) const
{
    // Same scale as UpdateArea: with range 60,760 ft, radius 240 and zoom factor 1, 6,076 ft is 24
    // pixels; zoom factor 2 makes it 48.
    return static_cast<float>(feet / (range / zoomFactor)) * radius;
}

int CNavaidVectorSurface::GetQuadrant(int x, int y) const
{
    int cx = 0, cy = 0;
    PositionToScreen(center, &cx, &cy);
    if (x <= cx && y <= cy) return 2;
    if (x >= cx && y <= cy) return 1;
    if (x <= cx && y >= cy) return 3;
    return 4;
}

void CNavaidVectorSurface::ReadMousePosition(int32_t& x, int32_t& y) const
{
    // Stays at -1, -1 without a situation, which is outside a surface whose origin is not
    // negative.
    x = -1;
    y = -1;
    if (gSituation) gSituation->GetMousePosition(x, y);
}

void CNavaidVectorSurface::UpdateCursor()
{
    int32_t mx = 0, my = 0;
    ReadMousePosition(mx, my);
    cursorX = mx - originX();
    cursorY = my - originY();
    // Without pixels the last cursorPosition is kept, though cursorX and cursorY are already new.
    if (width() <= 0 || height() <= 0) return;
    // There is no clamping: a pointer outside the surface gives a position extrapolated beyond the
    // corners.
    cursorPosition.longitude = SLongitude::WrapUnguarded(
        topLeft.longitude.value() +
        static_cast<float>(cursorX) / static_cast<float>(width()) * longitudeSpan);
    cursorPosition.latitude =
        topLeft.latitude - static_cast<float>(cursorY) / static_cast<float>(height()) * latitudeSpan;
}

bool CNavaidVectorSurface::IsCursorInside() const
{
    int32_t mx = 0, my = 0;
    ReadMousePosition(mx, my);
    const int32_t dx = mx - originX();
    const int32_t dy = my - originY();
    return dx >= 0 && dx < width() && dy >= 0 && dy < height();
}

void CNavaidVectorSurface::SetMapColor(int red, int green, int blue) const
{
    // The flag overrides whatever colour the caller passes, so drawing code has to set its colours
    // through here to honour monochrome.
    if (flags & kMonochrome) CDrawSurface::setColor(monochromeColor[0], monochromeColor[1], monochromeColor[2]);
    else CDrawSurface::setColor(red, green, blue);
}

int CNavaidVectorSurface::AirplaneFrame(double heading, int frameCount)
{
    if (frameCount <= 0) return -1;
    const double turn = 6.2831853071796;
    double wrapped = std::fmod(heading, turn);
    // fmod keeps the sign of the heading, so a negative one is moved up a turn: -1 radian becomes
    // 5.283, which in a set of 36 frames is 30.27 and so frame 30.
    if (wrapped < 0.0) wrapped += turn;
    const int frame = static_cast<int>(std::fabs(wrapped / turn * frameCount));
    // A full turn (or a value rounding up to it) is the first frame again.
    return frame >= frameCount ? 0 : frame;
}
