/*
 * Turns rows of runway lights into small textured squares. A line is walked by SLightStepper;
 * CLightLine::Draw filters the steps by clipping, overlap and visibility and asks the line's class
 * for colour and size. Survivors go into a CRunwayLightBatch, sorted by colour and stored in view
 * space. Flush later draws the batch one colour at a time, so the texture changes once per colour.
 * Flush does not empty the batch: Reset must run before a new set is gathered.
 */
#include "scenery/airports/runway_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/images/texture_cache.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway.h"
#include "scenery/airports/runway_draw.h"

int32_t gCurrentLightColor = kLightWhite;
CRunwayLightBatch gRunwayLightBatch;

namespace {

constexpr const char* kLightTextures[CRunwayLightBatch::kTables] = {"redlite.raw", "ylwlite.raw", "grnlite.raw",
                                                                     "whtlite.raw", "blulite.raw"};
// Lines longer than this are clipped to the view before stepping.
constexpr double kClippedLineLength = 2000.0;
// A light at this view depth or beyond (36960 ft) is not drawn.
constexpr int32_t kLightVanishDepth = 9461760;

// The MRGL texture record of one art file, as the texture cache keeps it.
struct STextureRecord {
    uint8_t bytes[72] = {};
};

// Narrows [t0, t1] to where a + t (b - a) keeps f >= 0 for a linear f.
bool clipToPlane(double fa, double fb, double& t0, double& t1)
{
    if (fa < 0 && fb < 0) return false;
    if (fa >= 0 && fb >= 0) return true;
    const double t = fa / (fa - fb);
    if (fa < 0)
        t0 = std::max(t0, t);
    else
        t1 = std::min(t1, t);
    return t0 <= t1;
}

}  // namespace

// Accepts both the small colour numbers and the kLight constants. 0 means no light and gives -1,
// which callers must test before using it as an index; an unknown colour raises an exception.
int lightColorTable(int32_t color)
{
    switch (color) {
    case 0: return -1;
    case 1: case kLightRed: return CRunwayLightBatch::kRed;
    case 2: case kLightGreen: return CRunwayLightBatch::kGreen;
    case 3: case kLightYellow: return CRunwayLightBatch::kYellow;
    case 4: case kLightBlue: return CRunwayLightBatch::kBlue;
    case 7: case kLightWhite: return CRunwayLightBatch::kWhite;
    default: ::raiseException("illegal runway light color", gMsgInternalError, "core/runway", 6857);
    }
}

const char* lightTextureName(int32_t color)
{
    const int table = lightColorTable(color);
    return table < 0 ? nullptr : kLightTextures[table];
}

void CRunwayLightBatch::Reset()
{
    std::fill(std::begin(mCount), std::end(mCount), 0);
    mRequested = 0;
    mTotal = 0;
}

// Every request is counted, but a light without colour or beyond its table's capacity is dropped.
// The intensity is ignored here because the callers have already worked it into the size.
void CRunwayLightBatch::AddLight(int32_t x, int32_t y, int32_t z, int32_t size, int32_t color, int32_t fog, int32_t)
{
    ++mRequested;
    const int table = lightColorTable(color);
    if (table < 0 || mCount[table] >= kCapacity[table]) return;
    const int32_t focal = currentProjection().halfHeight;
    SLightRecord& r = mRecords[table][mCount[table]++];
    r = {x, y, z, color, fog, size, 0};
    // The extent grows with depth, which cancels the perspective division: at twice the depth it
    // is twice as large and covers the same screen size. The 64-bit product prevents overflow, and
    // Flush takes the absolute value, so the sign does not matter.
    if (focal != 0) r.halfExtent = static_cast<int32_t>(-(int64_t {z} * size * 65536) / focal);
}

// Finds the record by the name stored at byte 8, or adds one, up to 32. The records are static so
// that the same one is handed to the cache each time a name returns. False means no cache, no
// name, no free record or a failed selection.
bool selectRunwayTexture(const char* name)
{
    // Every runway texture name is one of a fixed set of art files.
    static STextureRecord records[32];
    static int used = 0;
    if (!gTextureCache || !name) return false;
    int i = 0;
    for (; i < used; ++i)
        if (std::strncmp(reinterpret_cast<const char*>(records[i].bytes + 8), name, 16) == 0) break;
    if (i == used) {
        if (used == 32) return false;
        std::memcpy(records[i].bytes + 8, name, std::min<size_t>(std::strlen(name), 16));
        ++used;
    }
    try {
        gTextureCache->selectTexture(records[i].bytes, name);
    } catch (const VRK_WinException&) {
        return false;
    }
    return true;
}

void CRunwayLightBatch::Flush()
{
    // Four engine-vertex slots the squares are built in, clear of the
    // line drawer's scratch entries.
    constexpr int kFirst = 9990;
    const int32_t indices[4] = {kFirst, kFirst + 1, kFirst + 2, kFirst + 3};
    mTotal = 0;
    for (int table = 0; table < kTables; ++table) {
        mTotal += mCount[table];
        if (mCount[table] == 0) continue;
        selectRunwayTexture(kLightTextures[table]);
        for (int i = 0; i < mCount[table]; ++i) {
            const SLightRecord& r = mRecords[table][i];
            // Lights that lightSize reduced to 0 end here, since their extent is 0 too.
            if (r.halfExtent == 0 || r.color == 0) continue;
            const int32_t h = std::abs(r.halfExtent);
            const int32_t corner[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            const int32_t uv[4][2] = {{0, 0}, {256 << 16, 0}, {256 << 16, 256 << 16}, {0, 256 << 16}};
            bool behind = false;
            for (int k = 0; k < 4; ++k) {
                EngineVertex& v = gEngineVertices[kFirst + k];
                v = {};
                v.x = r.x + corner[k][0];
                v.y = r.y + corner[k][1];
                v.z = r.z;
                v.u = uv[k][0];
                v.v = uv[k][1];
                v.shade = 4351;
                v.fog = 0;
                projectPoint(v);
                // One corner behind the eye is enough to drop the whole square, as its projection
                // would be meaningless.
                behind = behind || (vertexClipped(v) && (v.sx & kClipBehind));
            }
            if (behind) continue;
            // Fog thins the light: no fog gives 32768, about half opacity, and full fog of 65535
            // gives 1.
            setTranslucency(32768 - r.fog / 2);
            gDrawFlags = kDrawTextured | kDrawKeyed | kDrawDepthTest;
            gTextureMode = 1;
            gClippingNeeded = 1;
            selectSpanRoutine();
            gRunwayDrawPolygon(4, indices);
        }
    }
    // Full opacity is restored for whatever is drawn after the lights.
    setTranslucency(65535);
}

// The spacing is stretched to fit whole steps, so both ends get a light: 1000 ft at 300 ft spacing
// gives 3 steps of 333.3 ft and 4 lights. Only the end points are transformed to view space; the
// points between are interpolated, which spares a transform per light.
void SLightStepper::Init(const SVector& from, const SVector& to, double spacing)
{
    const SVector delta = to - from;
    const double length = std::sqrt(delta.Dot(delta));
    steps = spacing > 0 ? static_cast<int32_t>(length / spacing) : 1;
    // At least one step keeps the divisions below defined. A line shorter than its spacing
    // therefore shows its two ends.
    if (steps < 1) steps = 1;
    // A line of no length is one light, not the same light twice.
    single = length == 0.0;
    start = from;
    step = delta / steps;
    fractionStep = 1.0 / steps;
    current = 0.0;
    counter = 0;
    enter = 0.0;
    leave = 1.0;
    culled = false;
    auto toView = [](const SVector& p, double out[3]) {
        const SIntVector v = transformToView({static_cast<int32_t>(p.x * 256), static_cast<int32_t>(p.y * 256),
                                              static_cast<int32_t>(p.z * 256)});
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    double a[3], b[3];
    toView(from, a);
    toView(to, b);
    for (int i = 0; i < 3; ++i) {
        viewStart[i] = a[i];
        viewStep[i] = (b[i] - a[i]) / steps;
    }
    // The view volume: z >= x, z >= -x, z >= y, z >= -y, z >= 1.
    const double planes[5][2] = {{a[2] - a[0], b[2] - b[0]}, {a[2] + a[0], b[2] + b[0]}, {a[2] - a[1], b[2] - b[1]},
                                 {a[2] + a[1], b[2] + b[1]}, {a[2] - 1, b[2] - 1}};
    // With both ends outside the same plane no part of the line can be in view.
    for (const auto& p : planes)
        if (p[0] < 0 && p[1] < 0) culled = true;
    // Short lines are walked in full, and Draw rejects their lights outside the view one by one.
    if (culled || length <= kClippedLineLength) return;
    double t0 = 0.0, t1 = 1.0;
    for (const auto& p : planes)
        if (!clipToPlane(p[0], p[1], t0, t1)) {
            culled = true;
            return;
        }
    enter = t0;
    leave = t1;
    // Skips the steps ahead of the view but stops within one step of it, so rounding cannot lose
    // the first visible light. With 50 steps and enter = 0.5 the walk begins near light 24.
    while (current < enter - fractionStep) {
        current += fractionStep;
        ++counter;
    }
}

bool SLightStepper::Next(SVector& frame, SIntVector& view, double& fraction)
{
    // A small tolerance keeps the last light of a line despite rounding.
    constexpr double kEpsilon = 1e-9;
    // One extra step past the leaving point is allowed, matching the margin at the entry.
    if (culled || current > 1.0 + kEpsilon || current > leave + fractionStep + kEpsilon) return false;
    // Positions are computed from the counter rather than summed, so rounding errors do not build
    // up along a long line.
    frame = start + step * counter;
    view = {static_cast<int32_t>(viewStart[0] + viewStep[0] * counter),
            static_cast<int32_t>(viewStart[1] + viewStep[1] * counter),
            static_cast<int32_t>(viewStart[2] + viewStep[2] * counter)};
    fraction = std::min(current, 1.0);
    // A line of no length ends after its first light, because the next call finds it culled.
    if (single) culled = true;
    ++counter;
    current = counter * fractionStep;
    return true;
}

// The size falls with depth from at most 6. At 5000 ft (1280000) s is 2, giving size 2 at full
// intensity and 1 at half. Past 10000 ft s is 0, but the light is held at 1 until the vanishing
// depth, where it becomes 0 and Flush skips it.
int32_t lightSize(int32_t viewDepth, int32_t intensity)
{
    int32_t s = viewDepth == 0 ? 6 : 2560000 / viewDepth;
    s = std::min(s, 6);
    int32_t size = static_cast<int32_t>(s * static_cast<double>(intensity) / 65536.0 + 0.5);
    if (viewDepth < kLightVanishDepth) size = std::max(size, 1);
    return size;
}

CLightLine::CLightLine(const CRunway* aRunway, float ax1, float az1, float ax2, float az2, float aSpacing)
    : runway(aRunway), x1(ax1), z1(az1), x2(ax2), z2(az2), spacing(aSpacing)
{
}

// A negative intensity means not set: the runway's own value is used, or full intensity when the
// line has no runway.
int32_t CLightLine::Intensity() const
{
    if (intensity >= 0 || !runway) return intensity < 0 ? 65535 : intensity;
    return runway->lightIntensity;
}

SVector CLightLine::Eye() { return {gModelEye.x / 256.0, gModelEye.y / 256.0, gModelEye.z / 256.0}; }

// Reads viewPosition, so Draw must store the current light's position before asking for the size.
int32_t CLightLine::GetSize() { return lightSize(viewPosition[2], Intensity()); }

// Two lights overlap when they are closer than the mean of their sizes. A change of colour always
// keeps the light, so the first light of a new colour zone is not lost.
bool CLightLine::Overlaps(double distance, int32_t size, int32_t color, int32_t lastSize, int32_t lastColor) const
{
    return color == lastColor && distance < (size + lastSize) / 2.0;
}

int32_t CLightLine::IntensityAt(const SVector&) const { return Intensity(); }

void CLightLine::Draw()
{
    SLightStepper stepper;
    stepper.Init({x1, 0.0, z1}, {x2, 0.0, z2}, spacing);
    SVector frame;
    SIntVector view;
    double fraction = 0.0;
    bool haveLast = false;
    int32_t lastColor = 0, lastSize = 0, lastX = 0, lastY = 0;
    while (stepper.Next(frame, view, fraction)) {
        if (view.z <= 0) continue;
        // The positions are stored before GetColor and GetSize, which read them from these members
        // instead of taking arguments.
        lightPosition = frame;
        viewPosition[0] = view.x;
        viewPosition[1] = view.y;
        viewPosition[2] = view.z;
        const int32_t lightColor = GetColor();
        const int32_t size = GetSize();
        EngineVertex v {};
        v.x = view.x;
        v.y = view.y;
        v.z = view.z;
        projectPoint(v);
        if (vertexClipped(v)) continue;
        if (haveLast) {
            // Screen coordinates carry 16 fraction bits; the division brings the distance to the
            // same unit as the sizes.
            const double dx = (v.sx - lastX) / 65536.0, dy = (v.sy - lastY) / 65536.0;
            // A skipped light does not become the last one, so the next is measured against the
            // last light really added. A distant row is thinned this way instead of vanishing or
            // merging.
            if (Overlaps(std::sqrt(dx * dx + dy * dy), size, lightColor, lastSize, lastColor)) continue;
        }
        if (!IsVisibleFrom(static_cast<float>(frame.x), static_cast<float>(frame.z))) continue;
        const int32_t lightIntensity = IntensityAt(frame);
        // A negative result from IntensityAt lets a derived line drop a single light.
        if (lightIntensity < 0) continue;
        const int32_t fog = fogStart + static_cast<int32_t>((fogEnd - fogStart) * fraction);
        batch->AddLight(view.x, view.y, view.z, size, lightColor, fog, lightIntensity);
        haveLast = true;
        lastColor = lightColor;
        lastSize = size;
        lastX = v.sx;
        lastY = v.sy;
    }
}

CEdgeLight::CEdgeLight(const CRunway* aRunway, float ax1, float az1, float ax2, float az2, float aSpacing)
    : CLightLine(aRunway, ax1, az1, ax2, az2, aSpacing),
      cautionZoneLength(aRunway ? std::min(aRunway->length / 2.0f, 2000.0f) : 0.0f)
{
}

// Yellow shows in the last stretch ahead of an eye looking toward that end, if the opposite end
// has precision markings. On a 6000 ft runway the zone is 2000 ft: the light at z = 1500 is yellow
// from an eye at 4000 and white from one at 0.
int32_t CEdgeLight::GetColor()
{
    if (!runway) return kLightWhite;
    const double z = lightPosition.z;
    const double e = Eye().z;
    if (runway->GetReciprocalEnd().markings == kMarkingsPrecision && z <= cautionZoneLength && e > z)
        return kLightYellow;
    if (runway->GetBaseEnd().markings == kMarkingsPrecision && runway->length - z <= cautionZoneLength && e < z)
        return kLightYellow;
    return kLightWhite;
}

int32_t CCenterlineLights::GetColor()
{
    const double p = lightPosition.z;
    const double e = Eye().z;
    const double length = runway ? runway->length : 0.0;
    const double r = length - p;
    // Counts spacings from the start of the band, so colours alternate: at 50 ft spacing the light
    // at 1000 is white, 1050 red and 1100 white.
    auto odd = [this](double d) { return (static_cast<int64_t>(d / spacing) & 1) != 0; };
    // The colours warn of the end the eye is facing: red in the last 1000 ft, alternating up to
    // 3000 ft, white before that. From the other side the same lights are white.
    if (p < 1000) return e > p ? kLightRed : kLightWhite;
    if (p < 3000) return e > p && odd(p - 1000) ? kLightRed : kLightWhite;
    if (r > 3000) return kLightWhite;
    if (r > 1000) return e < p && odd(r - 1000) ? kLightRed : kLightWhite;
    return e < p ? kLightRed : kLightWhite;
}

bool CCenterlineLights::IsVisibleFrom(float x, float z)
{
    const SVector eye = Eye();
    // Each light shows only while the eye is farther from it along the runway than across it. An
    // eye 500 ft along and 600 ft aside does not see it.
    return std::fabs(z - eye.z) > std::fabs(x - eye.x);
}

// Unlike a line, a single light gets no overlap or screen test here; only its depth is checked,
// and Flush drops it if a corner falls behind the eye.
void drawLightPoint(CRunwayLightBatch& batch, double x, double y, double z, int32_t color, int32_t fog,
                    int32_t intensity)
{
    const SIntVector view = transformToView(
        {static_cast<int32_t>(x * 256), static_cast<int32_t>(y * 256), static_cast<int32_t>(z * 256)});
    if (view.z <= 0) return;
    batch.AddLight(view.x, view.y, view.z, lightSize(view.z, intensity), color, fog, intensity);
}

// The line has no runway, so colour and intensity must come from the arguments. Lights stand at
// both ends of the bar, and the fog runs linearly between them.
void drawLightBar(double x1, double z1, double x2, double z2, double spacing, int32_t color, int32_t intensity,
                  int32_t fogStart, int32_t fogEnd, CRunwayLightBatch& batch)
{
    CLightLine line(nullptr, static_cast<float>(x1), static_cast<float>(z1), static_cast<float>(x2),
                    static_cast<float>(z2), static_cast<float>(spacing));
    line.color = color;
    line.intensity = intensity;
    line.fogStart = fogStart;
    line.fogEnd = fogEnd;
    line.batch = &batch;
    line.Draw();
}

void drawColoredLightBar(double x1, double z1, double x2, double z2, double spacing, int32_t intensity,
                         int32_t fogStart, int32_t fogEnd, CRunwayLightBatch& batch)
{
    drawLightBar(x1, z1, x2, z2, spacing, gCurrentLightColor, intensity, fogStart, fogEnd, batch);
}
