/*
 * Builds radio masts out of lines and light points from a height, an angle and a segment length,
 * with no stored model. Loading passes tag values through the setters, and EndRead then calls
 * SnapToGround to fit the legs to the terrain. DrawModel measures fog and depth at the base, draws
 * the near or far form, and finishes with the lights. The fog band it stores is shared by the
 * colour and light helpers, so it must be set before they run. Lengths are in feet as fields and
 * in 1/256 ft once they become vertices.
 */
#include "scenery/objects/antenna.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/ground_polygon.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/world_globals.h"
#include "scenery/polygons/whole_file.h"

namespace {

// Beyond this view depth of the base (4,000 ft) the tower is drawn as its axis.
constexpr int32_t kNearDepth = 1024000;
constexpr double kLightSpacing = 50.0;
constexpr int32_t kRed = 249;
constexpr int32_t kWhite = 1;
constexpr int kLineSlot = 9990;

// Overwrites two scratch vertices per line. The renderer takes the palette index negated, the form
// SelectBandColour also stores.
void drawLine(const SIntVector& a, const SIntVector& b, int32_t paletteIndex)
{
    setVertex(kLineSlot, a);
    setVertex(kLineSlot + 1, b);
    gCurrentColour = -paletteIndex;
    draw3DLine(gEngineVertices[kLineSlot], gEngineVertices[kLineSlot + 1]);
}

void drawPoint(const SIntVector& at, int32_t paletteIndex)
{
    setVertex(kLineSlot + 2, at);
    const EngineVertex& v = gEngineVertices[kLineSlot + 2];
    if (vertexClipped(v)) return;
    // Screen coordinates carry 16 fraction bits. The bounds test keeps putPixel inside the frame
    // even for a vertex that passed the clip test.
    const int32_t x = v.sx >> 16, y = v.sy >> 16;
    if (x < 0 || y < 0 || x >= frameWidth() || y >= frameHeight()) return;
    gColor = static_cast<uint32_t>(paletteIndex);
    putPixel(x, y);
}

// Lengths stay within 100,000 ft so that every point of the mast fits the
// engine's 32-bit units.
constexpr float kLongest = 100000.0f;

bool usable(float value) { return std::isfinite(value) && std::fabs(value) <= kLongest; }
bool usablePositive(float value) { return usable(value) && value > 0.0f; }

CStreamableObject* createAntenna()
{
    // The nothrow form returns null on failure, so the program's own out-of-memory error is raised
    // instead of std::bad_alloc.
    auto* made = new (std::nothrow) CAntenna;
    if (!made) VRK_RAISE("No memory for new antenna", gMsgOutOfMemory);
    return made;
}

CStreamableObject* createAntennaPole()
{
    auto* made = new (std::nothrow) CAntennaPole;
    if (!made) VRK_RAISE("No memory for new antenna pole", gMsgOutOfMemory);
    return made;
}

}  // namespace

// Starts with the real drawing functions. Setting a member to null turns that kind of drawing off,
// since Line and Point test it first.
SAntennaDrawHooks gAntennaDrawHooks = {&drawLine, &drawPoint};

void registerAntennaTypes()
{
    setTypeCreator('wobj', 'antn', &createAntenna);
    setTypeCreator('wobj', 'antp', &createAntennaPole);
}

// ---- tower ----

CAntenna::CAntenna()
{
    SetGestalt(kGestaltVisible);
    mType = STag('antn');
}

int CAntenna::EndRead()
{
    // Runs after the tags are in, because the leg positions depend on the height and theta just
    // read.
    SnapToGround();
    return CWorldObject::EndRead();
}

// Values go through the setters, so an unusable number in a file leaves the current one in place.
int CAntenna::ReadTag(STag tag, CStream& stream)
{
    float value = 0.0f;
    if (tag == 'hght') {
        stream.ReadFloat(value);
        SetHeight(value);
        return kTagHandled;
    }
    if (tag == 'thta') {
        stream.ReadFloat(value);
        SetTheta(value);
        return kTagHandled;
    }
    if (tag == 'ftsg') {
        stream.ReadFloat(value);
        SetFeetPerSegment(value);
        return kTagHandled;
    }
    return CWorldObject::ReadTag(tag, stream);
}

void CAntenna::WriteTags(CStream& stream)
{
    CWorldObject::WriteTags(stream);
    // Scenery files keep the shape as well as the editor's own files, so that
    // a height set in the editor survives the next scenery save.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind != 'edtr' && kind != kSituationStream) return;
    // A default value is left out of the stream. A new object already holds it, so reading without
    // the tag gives the same shape.
    if (height != kDefaultHeight) {
        stream.WriteTag('hght', "---- height ----");
        stream.WriteFloat(height);
    }
    if (theta != kDefaultTheta) {
        stream.WriteTag('thta', "---- theta ----");
        stream.WriteFloat(theta);
    }
    if (feetPerSegment != kDefaultFeetPerSegment) {
        stream.WriteTag('ftsg', "---- feet per segment ---");
        stream.WriteFloat(feetPerSegment);
    }
}

// The light cycle is not copied: the clone starts at phase 0 with its timer at 0. The fog band
// needs no copy because DrawModel sets it before drawing.
CWorldObject* CAntenna::Clone() const
{
    auto* copy = static_cast<CAntenna*>(createAntenna());
    copy->CWorldObject::CopyFrom(*this);
    copy->height = height;
    copy->theta = theta;
    copy->feetPerSegment = feetPerSegment;
    std::copy(std::begin(legOffset), std::end(legOffset), copy->legOffset);
    return copy;
}

int32_t CAntenna::GetDrawRadius() { return static_cast<int32_t>(height * 256.0f); }

void CAntenna::SnapToGround()
{
    double ground = 0.0;
    if (worldGroundElevation(mPosition, ground)) mPosition.altitude = ground;
    // Horizontal distance from the axis to a foot. With the defaults, cos(4.8) is about 0.0875, so
    // a 200 ft tower has its feet about 17.5 ft out. The three legs stand 120 degrees apart.
    const double r = std::cos(static_cast<double>(theta)) * height;
    const double legs[3][2] = {{-0.866 * r, -0.5 * r}, {0.866 * r, -0.5 * r}, {0.0, r}};
    // A foot may rise by one segment at most, so it cannot pass the first ring above it. For 12 ft
    // segments that is 3072 units.
    const int32_t most = static_cast<int32_t>(feetPerSegment * 256.0f);
    for (int i = 0; i < 3; ++i) {
        // Starting from the base altitude gives an offset of 0 when the query leaves the value
        // alone.
        double elevation = mPosition.altitude;
        worldGroundElevation(mPosition.OffsetBy(SVector(legs[i][0], 0.0, legs[i][1])), elevation);
        const double offset = std::trunc((elevation - mPosition.altitude) * 256.0);
        // A position read from a damaged file may have no altitude at all.
        legOffset[i] = std::isfinite(offset) ? static_cast<int32_t>(std::min<double>(std::max(offset, -2.0e9), most)) : 0;
    }
}

void CAntenna::SaveToFile(const char* name)
{
    if (!writeObjectFile("data", name, *this, STag('edtr'), false, kTextStream))
        VRK_RAISE_F(gMsgFileWriteError, "Could not open file %s", name);
}

void CAntenna::SetHeight(float value)
{
    if (usablePositive(value)) height = value;
}

// There is no range limit because theta is used only through its cosine, which keeps the foot
// distance within the height.
void CAntenna::SetTheta(float value)
{
    if (std::isfinite(value)) theta = value;
}

void CAntenna::SetFeetPerSegment(float value)
{
    if (usablePositive(value)) feetPerSegment = value;
}

// Whole segments that fit in the height: 200 / 12 gives 16. A segment longer than the height gives
// 0, and the drawing loops then leave just the tip.
int32_t CAntenna::RingCount() const
{
    const double rings = std::trunc(static_cast<double>(height) / feetPerSegment);
    return static_cast<int32_t>(std::clamp(rings, 0.0, 100000.0));
}

// The segment is cut to whole units before multiplying, so rings are evenly spaced. For 12 ft
// segments, ring 15 is at 15 * 3072 = 46080, or 180 ft.
int32_t CAntenna::RingHeight(int32_t ring) const
{
    return ring * static_cast<int32_t>(feetPerSegment * 256.0f);
}

// Splits the height into four equal bands that alternate between 1 and 7 from the ground up. At
// 200 ft a band is 12800 units, so y = 46080 falls in band 3 and gives 7.
int32_t CAntenna::BandColour(int32_t y) const
{
    const double band = height / 4.0 * 256.0;
    return static_cast<int64_t>(std::trunc(y / band)) % 2 != 0 ? 7 : 1;
}

void CAntenna::SelectBandColour(int32_t colour) const
{
    const PaletteEntry& p = gPalette[colour];
    // Each channel drops to 5 bits, forming an index from 0 to 32767 into the colour map. The
    // nearest palette entry found there is then looked up in the fog row of the current band.
    const int32_t nearest = gColorMap[(p.red / 8) * 1024 + (p.green / 8) * 32 + p.blue / 8];
    gCurrentColour = -gFogTable[fogBand * 256 + nearest];
}

void CAntenna::Line(const SIntVector& a, const SIntVector& b) const
{
    // Negating again hands the hook a plain palette index. The colour is whatever was selected
    // last, so SelectBandColour has to come before the lines it should affect.
    if (gAntennaDrawHooks.line) gAntennaDrawHooks.line(a, b, -gCurrentColour);
}

void CAntenna::Point(int32_t y, int32_t colour) const
{
    // Halving the band makes lights fade more slowly than the structure: at band 16 they use fog
    // row 8.
    if (gAntennaDrawHooks.point) gAntennaDrawHooks.point({0, y, 0}, gFogTable[(fogBand / 2) * 256 + colour]);
}

void CAntenna::JoinRings(const SIntVector lower[3], const SIntVector upper[3]) const
{
    // The legs, then a cross on each face.
    static constexpr int kJoins[9][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 0}, {1, 2}, {2, 1}, {0, 2}, {2, 0}};
    for (const auto& join : kJoins) Line(lower[join[0]], upper[join[1]]);
}

// The single spike over the last segment length, from 188 to 200 ft with the defaults. It takes
// colour 7 whatever band it falls in.
void CAntenna::DrawTip() const
{
    SelectBandColour(7);
    Line({0, static_cast<int32_t>((height - feetPerSegment) * 256.0f), 0}, {0, static_cast<int32_t>(height * 256.0f), 0});
}

void CAntenna::DrawModel()
{
    // Transforms the base first, since both the fog level and the depth test below read vertex 0.
    setVertex(0, {0, 0, 0});
    const int32_t fog = fogLevelAtVertex(0);
    // In full fog nothing is drawn and DrawLights is not reached, so the light cycle stands still.
    if (fog >= 65535) return;
    // Scales the fog level to 0..16; for example 32768 gives 8 and 65534 gives 16.
    fogBand = fog * 17 / 65536;
    if (gEngineVertices[0].z < kNearDepth)
        DrawNear();
    else
        DrawFar();
    DrawLights();
}

void CAntenna::DrawNear()
{
    const int32_t n = RingCount();
    SIntVector previous[3];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t y = RingHeight(i);
        // The ring radius shrinks evenly towards zero at the full height. With the defaults it
        // goes from 17.5 ft at ring 0 to 1.75 ft at ring 15. The factors below are 0.866, 0.5 and
        // 1 times 256.
        const double w = std::cos(static_cast<double>(theta)) * (height - i * static_cast<double>(feetPerSegment));
        SIntVector ring[3] = {{static_cast<int32_t>(-221.696 * w), y, static_cast<int32_t>(-128 * w)},
                              {static_cast<int32_t>(221.696 * w), y, static_cast<int32_t>(-128 * w)},
                              {0, y, static_cast<int32_t>(256 * w)}};
        // Only the feet follow the terrain; the rings above stay level.
        if (i == 0)
            for (int k = 0; k < 3; ++k) ring[k].y = legOffset[k];
        SelectBandColour(BandColour(y));
        if (i > 0) JoinRings(previous, ring);
        std::copy(std::begin(ring), std::end(ring), previous);
    }
    // The last ring closes to the foot of the tip in the colour still selected. With no rings,
    // previous holds nothing to draw from.
    if (n > 0) {
        const SIntVector top {0, static_cast<int32_t>((height - feetPerSegment) * 256.0f), 0};
        for (const SIntVector& corner : previous) Line(corner, top);
    }
    DrawTip();
}

// Same ring heights and colours as the near form, reduced to one line per segment on the axis.
void CAntenna::DrawFar()
{
    const int32_t n = RingCount();
    for (int32_t i = 1; i < n; ++i) {
        SelectBandColour(BandColour(RingHeight(i)));
        Line({0, RingHeight(i - 1), 0}, {0, RingHeight(i), 0});
    }
    if (n > 0) Line({0, RingHeight(n - 1), 0}, {0, static_cast<int32_t>((height - feetPerSegment) * 256.0f), 0});
    DrawTip();
}

// The cycle is red for 2 s, white for 0.5 s, dark for 1 s and white for 0.5 s, in units of 1/65536
// s. The length stored here is what DrawLights compares its timer with on the next frame.
void CAntenna::DrawFlashingLight(int32_t y)
{
    switch (lightPhase) {
    case 0:
        Point(y, kRed);
        phaseDuration = 131072;
        break;
    case 1:
    case 3:
        Point(y, kWhite);
        phaseDuration = 32768;
        break;
    case 2:
        phaseDuration = 65536;
        break;
    default:
        VRK_RAISE("Bad antenna light phase", gMsgInternalError);
    }
}

void CAntenna::DrawSteadyLight(int32_t y) { Point(y, kRed); }

void CAntenna::DrawLights()
{
    lightTimer += std::max(gRenderFrameTime, 0);
    // The remainder is carried over: a timer of 131000 plus 1092 passes 131072, leaving 1020 in
    // phase 1. The test for a positive duration keeps the loop from running forever.
    while (phaseDuration > 0 && lightTimer >= phaseDuration) {
        lightTimer -= phaseDuration;
        lightPhase = lightPhase == 3 ? 0 : lightPhase + 1;
    }
    int k = 0;
    // Lights count down from the top, flashing and steady in turn. At 200 ft, those at 200 and 100
    // flash and those at 150 and 50 stay red; none is placed at 0.
    for (double y = height; y > 0.0; y -= kLightSpacing, ++k) {
        const int32_t at = static_cast<int32_t>(y * 256.0);
        if (k % 2 == 0)
            DrawFlashingLight(at);
        else
            DrawSteadyLight(at);
    }
}

// ---- pole ----

CAntennaPole::CAntennaPole() { mType = STag('antp'); }

int CAntennaPole::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'radi') {
        float value = 0.0f;
        stream.ReadFloat(value);
        SetRadius(value);
        return kTagHandled;
    }
    return CAntenna::ReadTag(tag, stream);
}

void CAntennaPole::WriteTags(CStream& stream)
{
    CAntenna::WriteTags(stream);
    // Uses the same stream kinds as the base class, so the radius is saved wherever the rest of
    // the shape is.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if ((kind == 'edtr' || kind == kSituationStream) && radius != kDefaultRadius) {
        stream.WriteTag('radi', "---- radius ----");
        stream.WriteFloat(radius);
    }
}

CWorldObject* CAntennaPole::Clone() const
{
    auto* copy = static_cast<CAntennaPole*>(createAntennaPole());
    copy->CWorldObject::CopyFrom(*this);
    // Picks the CAntenna overload, which brings the shape and light state but not the radius; that
    // is why the radius follows separately.
    copy->CopyFrom(*this);
    copy->radius = radius;
    return copy;
}

void CAntennaPole::SetRadius(float value)
{
    // Unlike a height, zero or a negative radius is accepted. Zero collapses the rings onto the
    // axis.
    if (usable(value)) radius = value;
}

// Reading the protected fields of a plain CAntenna works only through the friend declaration in
// that class.
void CAntennaPole::CopyFrom(const CAntenna& other)
{
    height = other.GetHeight();
    theta = other.GetTheta();
    feetPerSegment = other.GetFeetPerSegment();
    lightTimer = other.lightTimer;
    lightPhase = other.lightPhase;
    phaseDuration = other.phaseDuration;
    std::copy(std::begin(other.legOffset), std::end(other.legOffset), legOffset);
}

void CAntennaPole::DrawNear()
{
    const int32_t n = RingCount();
    SIntVector previous[3];
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t y = RingHeight(i);
        // The mast starts and ends in a point. With 16 rings, rings 1 to 14 have the full radius
        // while 0, 15 and 16 lie on the axis. Leg offsets are not used, so the foot is at the
        // object's origin.
        const bool axis = i == 0 || i == n - 1 || i == n;
        const double w = axis ? 0.0 : radius;
        const SIntVector ring[3] = {{static_cast<int32_t>(-221.696 * w), y, static_cast<int32_t>(-128 * w)},
                                    {static_cast<int32_t>(221.696 * w), y, static_cast<int32_t>(-128 * w)},
                                    {0, y, static_cast<int32_t>(256 * w)}};
        SelectBandColour(BandColour(y));
        if (i > 0) JoinRings(previous, ring);
        std::copy(std::begin(ring), std::end(ring), previous);
    }
    DrawTip();
}
