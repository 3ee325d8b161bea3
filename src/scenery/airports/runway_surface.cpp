// CRunway::Draw: the two passes (surface and markings, then lights), the far
// and near forms, the surface strip with its fog along the runway, the paint
// rectangles with their fade and the markings of each end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/math/math_util.h"
#include "globe/globe_draw_state.h"
#include "globe/ground_util.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"
#include "scenery/airports/runway_lights.h"

// Draws one runway in a frame whose origin is the base end and whose z axis runs along the runway.
// Draw sets up the eye, matrix and light batch, then picks a form by distance; the near form draws
// each end in its own frame, with the reciprocal end turned half round so that both share the same
// marking code. Surface facets and paint all pass through quad, paint after PaintTranslucency has
// set its fade. Pass 0 also stores the fog values and elevation that pass 1 reuses, so it has to
// run first.
RunwayViewerFn gRunwayViewer = [] { return gGlobeDrawState.viewer; };
RunwayFigureFn gRunwayDrawFigure = nullptr;
// Null by default and tested before each use; it is told of a paint rectangle only when its fade
// is not zero.
PaintObserverFn gRunwayPaintObserver = nullptr;

namespace {

constexpr double kFarForm = 42240.0;     // 8 statute miles
constexpr double kPaintFadeRange = 12152.0;  // two nautical miles
// First of four consecutive vertex slots, 9970 to 9973. Every facet overwrites them, so one must
// be drawn before the next is set up.
constexpr int kSurfaceSlot = 9970;
// A surface facet is drawn only while its visible corners span less depth (ft).
constexpr int32_t kMaxDepthSpread = 65000;

// One four-cornered facet of the runway frame; u and v are in 16.16 texels
// of a 256-texel texture (masked, so they repeat).
void quad(const double corners[4][2], const int32_t fog[4], uint32_t flags, const int32_t uv[4][2])
{
    int32_t slots[4];
    for (int k = 0; k < 4; ++k) {
        slots[k] = kSurfaceSlot + k;
        setVertex(slots[k], {feetToEngine(corners[k][0]), 0, feetToEngine(corners[k][1])});
        EngineVertex& v = gEngineVertices[slots[k]];
        v.u = uv[k][0];
        v.v = uv[k][1];
        v.fog = fog[k];
        v.shade = 4351;
    }
    // selectSpanRoutine takes no arguments, so the drawing state is put into the globals before it
    // is called.
    gDrawFlags = flags;
    gTextureMode = 1;
    gClippingNeeded = 1;
    selectSpanRoutine();
    gRunwayDrawPolygon(4, slots);
}

// The whole texture once over the facet, corner by corner.
constexpr int32_t kWholeTexture[4][2] = {{0, 0}, {256 << 16, 0}, {256 << 16, 256 << 16}, {0, 256 << 16}};

void quad(const double corners[4][2], const int32_t fog[4], uint32_t flags)
{
    quad(corners, fog, flags, kWholeTexture);
}

// The arrowhead of the displaced-threshold and taxi arrows: six points (ft,
// x across, z along) relative to its tip, in two quadrilaterals.
constexpr double kChevron[6][2] = {{0, 0},      {-7.5, -45}, {-4.54, -45.4931},
                                   {0, -18.253}, {7.5, -45},  {4.54, -45.4931}};
// Equals the greatest z extent in kChevron; the two must change together, since DrawChevron
// derives the arrowhead's rear edge from it.
constexpr double kChevronDepth = 45.4931;

}  // namespace

// Divides the size by the straight-line distance from the eye to a surface point. With a scale of
// 320 and gZoom at 65536, 150 ft seen from 3000 ft gives 150 * 320 / 3000 = 16. An eye exactly on
// the point, or a zero zoom, gives 0 instead of a division by zero.
int32_t CRunway::ProjectedSize(double size, double x, double z) const
{
    const SVector e = modelEyeFeet();
    const double d = std::sqrt((x - e.x) * (x - e.x) + e.y * e.y + (z - e.z) * (z - e.z));
    if (d == 0 || gZoom == 0) return 0;
    const double scale = std::fabs(currentProjection().halfWidth / 65536.0);
    return static_cast<int32_t>(size * scale / d * 65536.0 / gZoom);
}

// Draw's guard for the divisions by width and length further on. The message is logged once per
// runway, not once per frame.
bool CRunway::CheckDrawable()
{
    if (length > 0 && width > 0) return true;
    if (!badSizeLogged) {
        badSizeLogged = true;
        char text[160];
        std::snprintf(text, sizeof text, "Runway %s of airport %s not drawn: length %g ft, width %g ft",
                      runwayKey.getText(), airportKey.getText(), static_cast<double>(length),
                      static_cast<double>(width));
        runwayLog(text);
    }
    return false;
}

void CRunway::Draw(int pass)
{
    if (!CheckDrawable()) return;
    CRunwayEndData& base = GetBaseEnd();
    CRunwayEndData& recip = GetReciprocalEnd();
    if (pass == 0) {
        fogBase = gRunwayFogAtPosition(base.position);
        fogReciprocal = gRunwayFogAtPosition(recip.position);
        SPosition centre = base.position;
        centre.latitude = (base.position.latitude + recip.position.latitude) / 2;
        // Halfway along the shorter way round, also for a runway that
        // crosses the meridian of longitude 0.
        centre.longitude = SLongitude(
            base.position.longitude.value() +
            wrapLongitudeDifference(recip.position.longitude.value() - base.position.longitude.value()) / 2);
        fogCenter = gRunwayFogAtPosition(centre);
        // Without an airport the runway keeps the elevation it already has.
        if (GetAirport()) elevation = GetAirport()->GetElevation();
    }
    SPosition end = base.position;
    end.altitude = elevation;
    const SVector offset = gRunwayViewer().VectorFrom(end);
    // The eye is global state shared with other drawing, so it is saved here and put back after
    // popMatrix.
    const SIntVector savedEye = gModelEye;
    gModelEye = {feetToEngine(offset.x), feetToEngine(offset.y), feetToEngine(offset.z)};
    // A full circle is 65536 units: a heading of 90 degrees becomes 16384, and the mask turns 360
    // degrees (65536) into 0.
    pushMatrix(0, 0, static_cast<int32_t>(std::lround(base.trueHeading * 65536.0 / 360.0)) & 0xFFFF, 0, 0, 0);
    if (!BoxOutOfView(localBox[0], localBox[1], localBox[2], localBox[3])) {
        // The batch is shared by the whole program and Flush keeps its records, so without this
        // Reset lights collected earlier would be drawn again.
        gRunwayLightBatch.Reset();
        const SVector e = modelEyeFeet();
        if (std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z) >= kFarForm)
            DrawFarForm(pass);
        else
            DrawNearForm(pass);
        gRunwayLightBatch.Flush();
    }
    popMatrix();
    gModelEye = savedEye;
}

// A bit survives the AND only if all four corners lie outside the same plane, which proves the box
// invisible. Corners outside different planes leave 0, and the box counts as in view. Coordinates
// are taken in the current matrix frame, so callers must allow for any shift they have pushed.
bool CRunway::BoxOutOfView(double x1, double z1, double x2, double z2) const
{
    uint32_t all = 0xFFFFFFFFu;
    const double corners[4][2] = {{x1, z1}, {x2, z1}, {x2, z2}, {x1, z2}};
    for (const auto& c : corners) {
        EngineVertex v {};
        const SIntVector p = transformToView({feetToEngine(c[0]), 0, feetToEngine(c[1])});
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        uint32_t codes = sideClipCodes(v);
        if (v.z < 1) codes |= kClipBehind;
        all &= codes;
    }
    return all != 0;
}

void CRunway::DrawFarForm(int pass)
{
    // Moves the origin from the centreline to the runway's side, so that x runs from 0 to width as
    // DrawSurface expects.
    pushMatrix(0, 0, 0, feetToEngine(-width / 2.0), 0, 0);
    if (pass == 0) DrawSurface(6);
    if (pass == 1 && lightsOn) {
        const int32_t intensity = PilotIntensity();
        if (intensity > 0)
            for (double z = 0; z < length; z += 200)
                drawLightPoint(gRunwayLightBatch, width / 2.0, 0, z, kLightWhite, FogAlong(z), intensity);
    }
    popMatrix();
}

void CRunway::DrawNearForm(int pass)
{
    sideStripeSpacing = std::min(width, 200.0f);
    pushMatrix(0, 0, 0, feetToEngine(-width / 2.0), 0, 0);
    CRunwayEndData& base = GetBaseEnd();
    CRunwayEndData& recip = GetReciprocalEnd();
    bool sideStripes = false;
    if (pass == 0) {
        // Makes the segments roughly square: 8000 ft by 150 ft gives 53. A runway shorter than its
        // width still gets one.
        DrawSurface(std::max(1, static_cast<int>(length / width)));
        const int32_t sizes[3] = {ProjectedSize(width, width / 2, 0), ProjectedSize(width, width / 2, length / 2),
                                  ProjectedSize(width, width / 2, length)};
        middleProjectedWidth = sizes[1];
        sideStripes = *std::max_element(sizes, sizes + 3) >= 11 &&
                      (base.markings == kMarkingsPrecision || recip.markings == kMarkingsPrecision);
    }
    edgeLightOffset = length > 6000 ? 10.0f : 2.0f;
    // localBox is relative to the centreline, while this frame starts at the side, hence the added
    // half width in both box tests.
    const double c = width / 2.0;
    if (!BoxOutOfView(c + localBox[0], localBox[1], c + localBox[2], length / 2.0) &&
        !(fogBase == 65535 && fogCenter == 65535)) {
        endFog = fogBase;
        DrawEnd(base, pass, false);
    }
    if (!BoxOutOfView(c + localBox[0], length / 2.0, c + localBox[2], localBox[3]) &&
        !(fogReciprocal == 65535 && fogCenter == 65535)) {
        // A half turn (32768 of 65536) about the far corner: the new origin lies at (width,
        // length), and z grows back towards the base end. DrawEnd can then use the same
        // coordinates for either end.
        pushMatrix(0, 0, 32768, feetToEngine(width), 0, feetToEngine(length));
        endFog = fogReciprocal;
        DrawEnd(recip, pass, true);
        popMatrix();
    }
    // Runs after the turned frame is popped because the stripes cover the whole length in base-end
    // coordinates. The flag stays false in pass 1.
    if (sideStripes) DrawSideStripes();
    if (pass == 1 && lightsOn) {
        DrawEdgeLights();
        DrawCenterlineLights();
    }
    popMatrix();
}

// drawingReciprocal tells FogInFrame which frame is current. It is cleared at the end so that
// paint drawn later, such as the side stripes, measures fog from the base end again.
void CRunway::DrawEnd(CRunwayEndData& end, int pass, bool reciprocal)
{
    drawingReciprocal = reciprocal;
    if (pass == 1) DrawApproachLights(end);
    if (pass == 0) DrawMarkings(end);
    DrawIndicators(end);
    drawingReciprocal = false;
}

// FogAlong measures from the base end, so z is mirrored in the turned frame: on 8000 ft, 500
// becomes 7500.
int32_t CRunway::FogInFrame(double z) const { return FogAlong(drawingReciprocal ? length - z : z); }

int32_t CRunway::DepthSpread(const double corners[4][2]) const
{
    int visible = 0;
    int32_t nearest = 0, farthest = 0;
    for (int k = 0; k < 4; ++k) {
        const SIntVector p = transformToView({feetToEngine(corners[k][0]), 0, feetToEngine(corners[k][1])});
        if (p.z < 1) continue;
        nearest = visible == 0 ? p.z : std::min(nearest, p.z);
        farthest = visible == 0 ? p.z : std::max(farthest, p.z);
        ++visible;
    }
    // Fewer than three corners in front of the eye leave nothing useful to draw. The value 65535
    // exceeds kMaxDepthSpread, so DrawSurface skips the facet.
    if (visible < 3) return 65535;
    // View depths are 1/256 ft; the measure is in feet.
    return (farthest - nearest) / 256;
}

void CRunway::DrawSurface(int segments)
{
    const char* texture = surfaceTexture.getText();
    selectRunwayTexture(texture);
    const bool repeating = surfaceType & (kSurfaceConcrete | kSurfaceAsphalt);
    const uint32_t flags = repeating ? (kDrawTextured | kDrawFog | kDrawDepthTest | kDrawDepthWrite) : 655u;
    const double step = length / segments;
    for (int i = 0; i < segments; ++i) {
        const double z0 = step * i, z1 = step * (i + 1);
        const double corners[4][2] = {{0, z0}, {width, z0}, {width, z1}, {0, z1}};
        if (DepthSpread(corners) >= kMaxDepthSpread) continue;
        const int32_t fog[4] = {FogAlong(z0), FogAlong(z0), FogAlong(z1), FogAlong(z1)};
        if (!repeating) {
            quad(corners, fog, flags);
            continue;
        }
        // Pavement repeats its texture once across the runway and in square
        // steps along it; v restarts each segment so that it cannot overflow.
        const double repeats = std::floor(z0 / width);
        const int32_t v0 = TruncateToInt32((z0 / width - repeats) * (256 << 16));
        const int32_t v1 = TruncateToInt32((z1 / width - repeats) * (256 << 16));
        const int32_t uv[4][2] = {{0, v0}, {256 << 16, v0}, {256 << 16, v1}, {0, v1}};
        quad(corners, fog, flags, uv);
    }
}

// Fade falls with the square of the ground distance, the eye's height not counting: at 6076 ft,
// half the range, a quarter is lost and 49151 remains. Fog then scales it down, so fog of 32768
// leaves 24574. Results under 1024 become 0, which callers take as nothing to draw. The product
// needs 64 bits, as 49151 * 65535 exceeds an int32_t.
int32_t CRunway::PaintTranslucency(double z, double w, double l) const
{
    const SVector e = modelEyeFeet();
    const double dz = z + (w + l) / 2 - e.z;
    int32_t fade = TruncateToInt32(65535.0 - (e.x * e.x + dz * dz) / (kPaintFadeRange * kPaintFadeRange) * 65535.0);
    if (fade < 1024) return 0;
    fade = static_cast<int32_t>(int64_t {fade} * (65535 - FogInFrame(z + (w + l) / 2)) / 65536);
    return fade < 1024 ? 0 : fade;
}

void CRunway::DrawChevron(double x, double tip)
{
    const int32_t fade = PaintTranslucency(tip - kChevronDepth, 15, kChevronDepth);
    if (fade == 0) return;
    if (gRunwayPaintObserver) gRunwayPaintObserver(x - 7.5, tip - kChevronDepth, 15, kChevronDepth);
    selectRunwayTexture(kRunwayPaintTexture);
    setTranslucency(fade);
    // Left half tip, outer, inner, notch; the right half in the same turning
    // sense, so both face up.
    const int order[2][4] = {{0, 1, 2, 3}, {0, 3, 5, 4}};
    // Vertex fog is zero because PaintTranslucency has already worked the fog into the fade.
    const int32_t fog[4] = {0, 0, 0, 0};
    for (const auto& half : order) {
        double corners[4][2];
        for (int k = 0; k < 4; ++k) {
            corners[k][0] = x + kChevron[half[k]][0];
            corners[k][1] = tip + kChevron[half[k]][1];
        }
        quad(corners, fog, kDrawTextured | kDrawDepthTest);
    }
    // Translucency is global, so it is set back to full for whatever is drawn next.
    setTranslucency(65535);
}

void CRunway::DrawDisplacedThresholdArrows(double displaced)
{
    const int n = width >= 100 ? 4 : width >= 60 ? 3 : 2;
    // Spreads the arrows evenly in n equal lanes: a 150 ft width gives centres at 18.75, 56.25,
    // 93.75 and 131.25 ft, with tips 5 ft short of the threshold.
    for (int i = 0; i < n; ++i) DrawChevron(width / (2.0 * n) + i * width / n, markingCursor + displaced - 5);
    // Centreline arrows back towards the runway end: a chevron and a shaft
    // reaching into it.
    const double c = width / 2.0;
    // The bound of 120 keeps the start of the shaft, tip - 120, on the runway. A displacement of
    // 500 ft gives tips at 435 and 235 ft; the next, 35, ends the loop.
    for (double tip = markingCursor + displaced - 65; tip > 120; tip -= 200) {
        DrawChevron(c, tip);
        DrawPaint(c - 0.75, tip - 120, 1.5, 80);
    }
}

// x and z are the corner nearest the frame's origin, not the centre; w runs across and l along the
// runway.
void CRunway::DrawPaint(double x, double z, double w, double l)
{
    const int32_t fade = PaintTranslucency(z, w, l);
    if (fade == 0) return;
    if (gRunwayPaintObserver) gRunwayPaintObserver(x, z, w, l);
    selectRunwayTexture(kRunwayPaintTexture);
    setTranslucency(fade);
    const double corners[4][2] = {{x, z}, {x + w, z}, {x + w, z + l}, {x, z + l}};
    const int32_t fog[4] = {0, 0, 0, 0};
    quad(corners, fog, kDrawTextured | kDrawDepthTest);
    setTranslucency(65535);
}

// markingCursor is the z where the next marking begins, so the order of the steps fixes the
// layout. Widths shrink in proportion below 150 ft: a 75 ft runway uses a scale of 0.5.
void CRunway::DrawMarkings(CRunwayEndData& end)
{
    const double c = width / 2.0;
    const double scale = width < 150 ? width / 150.0 : 1.0;
    const double displaced = end.displacedThreshold;
    markingCursor = 0;
    if (displaced >= 0.5) DrawDisplacedThresholdArrows(displaced);
    markingCursor += static_cast<float>(displaced);
    if (displaced >= 1) {
        DrawPaint(0, markingCursor, width, 10);
        markingCursor += 10;
    }
    stripeWidth = static_cast<float>(12 * scale);
    stripeGap = static_cast<float>(3 * scale);
    centerGap = static_cast<float>(8 * scale);
    stripeBlockLength = 20 + 150 + figureGap;
    if ((end.markings == kMarkingsNonPrecision || end.markings == kMarkingsPrecision) && length >= 4000) {
        const double z = markingCursor + 20;
        // When the gaps would project to less than 2 pixels, each group of four stripes is painted
        // as one block of 3 * 3 + 4 * 12 = 57 ft at full scale, covering the same outline with two
        // rectangles instead of eight.
        if (ProjectedSize(stripeGap, c, z) < 2) {
            const double block = 3 * stripeGap + 4 * stripeWidth;
            DrawPaint(c + centerGap, z, block, 150);
            DrawPaint(c - centerGap - block, z, block, 150);
        } else {
            for (int i = 0; i < 4; ++i) {
                DrawPaint(c - centerGap - stripeWidth - i * (stripeWidth + stripeGap), z, stripeWidth, 150);
                DrawPaint(c + centerGap + i * (stripeWidth + stripeGap), z, stripeWidth, 150);
            }
        }
        markingCursor += stripeBlockLength;
    }
    DrawDesignator(end);
    auto aimingPoint = [&] {
        DrawPaint(c - (36 + 30) * scale, displaced + 1020, 30 * scale, 150);
        DrawPaint(c + 36 * scale, displaced + 1020, 30 * scale, 150);
    };
    if (end.markings == kMarkingsNonPrecision) aimingPoint();
    if (end.markings == kMarkingsPrecision) {
        const double sw = 6 * scale, gap = 5 * scale, off = 36 * scale;
        // The end is recognised by its address, so the argument must be the runway's own end block
        // and not a copy.
        const bool otherPrecision = (&end == &GetBaseEnd() ? GetReciprocalEnd() : GetBaseEnd()).markings ==
                                    kMarkingsPrecision;
        // With precision markings at both ends, each stops short of the middle: on 8000 ft the
        // limit is 3025, so with no displacement the last row starts at 3000.
        const double limit = otherPrecision ? length / 2 - 975 : length;
        int n = 7;
        for (double z = displaced + 500; z < limit && n > 0; z += 500) {
            // The aiming point takes the place of the 1000 ft row without lowering n. The rows
            // thus have 3, 3, 2, 2, 1 and 1 bars a side, as n / 2 goes from 7 down to 2. The exact
            // comparison relies on both sums giving the same double, which whole feet do.
            if (z == displaced + 1000) {
                aimingPoint();
                continue;
            }
            for (int i = 0; i < n / 2; ++i) {
                DrawPaint(c - off - sw - i * (sw + gap), z, sw, 75);
                DrawPaint(c + off + i * (sw + gap), z, sw, 75);
            }
            --n;
        }
    }
    if (end.markings != kMarkingsNumbersOnly) {
        const double w = end.markings == kMarkingsPrecision ? 3.0 : 1.5;
        // Dashes of 120 ft with gaps of 80 ft stop before the middle, because the other end paints
        // its own half from its own frame.
        for (double z = markingCursor; z + 120 < length / 2; z += 200) DrawPaint(c - w / 2, z, w, 120);
    }
}

void CRunway::DrawSideStripes()
{
    const double c = width / 2.0, s = sideStripeSpacing;
    const double start = GetBaseEnd().displacedThreshold + 6.0;
    const double stop = length - 6.0;
    for (const double x : {c - s / 2, c + s / 2 - 3})
        for (double z = start; z < stop; z += 500) DrawPaint(x, z, 3, std::min(500.0, stop - z));
    DrawPaint(c - s / 2, start, s, 3);
    // The 9 is the 6 ft inset plus the bar's own 3 ft, so its far edge lies 6 ft inside the
    // reciprocal threshold.
    DrawPaint(c - s / 2, length - 9 - GetReciprocalEnd().displacedThreshold, s, 3);
}
