/*
 * Draws a model's display list and then its lights at night. drawNightLights draws the list
 * plainly, then walks its records in blend mode 1: a vertex list sets the roof lights, a texture
 * record binds a night texture made from the day one, and textured facets are drawn again with it.
 * Red sparks at the roof lights come last. The slots of made textures and the lights sit in one
 * static state, so the sparks belong to the vertex list scanned last.
 */
#include "scenery/objects/night_lights.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "shell/startup/settings.h"

namespace {

constexpr int kSide = 256;
// A texel further than this from its 2 x 2 block's mean is no window pane.
constexpr int kEvenness = 16;
// A vertex list whose highest point is below this gets no roof lights; at 1/256 ft a unit it is
// 100 ft.
constexpr int32_t kRoofHeight = 25600;
// Two lights nearer than this on every axis are one.
constexpr int32_t kSameLight = 4095;
constexpr uint32_t kNightFlags = 227;
constexpr int kSparkSlot = 9970;

struct SNightState {
    char source[kNightSlots][64] = {};
    uint8_t records[kNightSlots][24] = {};
    int next = 0;
    SIntVector lights[4] = {};
    int lightCount = 0;
    uint8_t spark[24] = {};
};

SNightState& state()
{
    static SNightState s;
    return s;
}

void nameRecord(uint8_t record[24], const char* name)
{
    std::memset(record, 0, 24);
    const int32_t kind = MRGL_TEXTURE;
    std::memcpy(record, &kind, 4);
    std::memcpy(record + 8, name, std::min<size_t>(std::strlen(name), 16));
}

std::string recordTextureName(const uint8_t* record)
{
    // A 16-character name fills its field without a terminator, so the 17th byte supplies the
    // zero.
    char name[17] = {};
    std::memcpy(name, record + 8, 16);
    return name;
}

}  // namespace

void resetNightLights() { state() = SNightState(); }

int nightSlotOf(const char* sourceName)
{
    for (int i = 0; i < kNightSlots; ++i)
        if (state().source[i][0] && strcasecmp(state().source[i], sourceName) == 0) return i;
    return -1;
}

int roofLightCount() { return state().lightCount; }
SIntVector roofLight(int index) { return state().lights[index]; }

// Turns brightness round into a warm tint: dark colours glow, and those of length 191 or more
// become black. Black gives (255, 220, 191); grey 60 has a length of about 104, which leaves 87 of
// 191 and gives (116, 100, 87).
void nightColour(uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const float s = std::sqrt(static_cast<float>(red * red + green * green + blue * blue));
    const float w = std::max(0.0f, 255.0f - s - 64.0f);
    const float b = w / 191.0f * 255.0f;
    red = static_cast<uint8_t>(std::min(255.0f, b));
    green = static_cast<uint8_t>(std::min(255.0f, 0.866f * b));
    blue = static_cast<uint8_t>(std::min(255.0f, 0.75f * b));
}

int selectNightTexture(uint8_t* record)
{
    SNightState& s = state();
    const std::string source = recordTextureName(record);
    const int bound = nightSlotOf(source.c_str());
    if (bound >= 0) {
        mrglTexture(s.records[bound]);
        return 1;
    }
    if (textureSideFromFile(record) != kSide) return 0;
    // The day texture is bound first so that gActiveTexture holds the pixels and palette copied
    // below.
    mrglTexture(record);
    if (!gTextureCache || gActiveTexture.side != kSide || !gActiveTexture.pixels) return 0;
    const int slot = s.next;
    std::snprintf(s.source[slot], sizeof s.source[slot], "%s", source.c_str());
    char name[32];
    std::snprintf(name, sizeof name, "nite%02d.raw", slot + 1);
    nameRecord(s.records[slot], name);

    PaletteEntry palette[256];
    std::memcpy(palette, gActiveTexture.palette, sizeof palette);
    for (PaletteEntry& c : palette) nightColour(c.red, c.green, c.blue);
    std::string pixels(reinterpret_cast<const char*>(gActiveTexture.pixels), kSide * kSide);
    // The mean of the glow of each 2 x 2 block; texels off it are no panes.
    for (int y = 0; y < kSide; y += 2)
        for (int x = 0; x < kSide; x += 2) {
            const auto glow = [&](int dx, int dy) {
                return static_cast<int>(palette[static_cast<uint8_t>(pixels[(y + dy) * kSide + x + dx])].red);
            };
            // Glows of 200, 200, 200 and 100 have the mean 175, so all four texels are off by more
            // than 16 and become index 0; 120, 130, 125 and 125 all stay.
            const int mean = (glow(0, 0) + glow(1, 0) + glow(0, 1) + glow(1, 1)) >> 2;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if (std::abs(glow(dx, dy) - mean) > kEvenness) pixels[(y + dy) * kSide + x + dx] = 0;
        }
    gTextureCache->setMemoryTexture(name, reinterpret_cast<const uint8_t*>(pixels.data()), kSide, palette);
    mrglTexture(s.records[slot]);
    // The slots form a ring: after the last one the oldest is overwritten, and its source is
    // converted again when it next appears.
    s.next = s.next == kNightSlots - 1 ? 0 : s.next + 1;
    return 1;
}

void findRoofLights(const int32_t* record)
{
    SNightState& s = state();
    s.lightCount = 0;
    const int32_t n = record[2];
    const int32_t* points = record + 3;
    if (n <= 0) return;
    int32_t minX = INT32_MAX, minY = INT32_MAX, minZ = INT32_MAX;
    int32_t maxX = INT32_MIN, maxY = INT32_MIN, maxZ = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t* p = points + 3 * i;
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
        minZ = std::min(minZ, p[2]);
        maxZ = std::max(maxZ, p[2]);
    }
    if (maxY < kRoofHeight) return;
    const auto findCorners = [&] {
        // In the order the lights are kept: (min x, max z), (max x, max z),
        // (min x, min z), (max x, min z).
        const int32_t corners[4][2] = {{minX, maxZ}, {maxX, maxZ}, {minX, minZ}, {maxX, minZ}};
        s.lightCount = 0;
        // The break allows one light per corner, so the four entries cannot overflow when vertices
        // coincide.
        for (const auto& corner : corners)
            for (int32_t i = 0; i < n; ++i) {
                const int32_t* p = points + 3 * i;
                if (p[0] == corner[0] && p[1] == maxY && p[2] == corner[1]) {
                    s.lights[s.lightCount++] = {corner[0], maxY, corner[1]};
                    break;
                }
            }
    };
    findCorners();
    if (s.lightCount > 0) return;
    // A top narrower than its base has no vertex at the whole box's corners, so the box is taken
    // again from the highest vertices alone. With a base from 0 to 100 and a roof from 20 to 80,
    // the lights land at 20 and 80. A single tip matches all four corners and gives four equal
    // lights.
    minX = minZ = INT32_MAX;
    maxX = maxZ = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t* p = points + 3 * i;
        if (p[1] != maxY) continue;
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minZ = std::min(minZ, p[2]);
        maxZ = std::max(maxZ, p[2]);
    }
    findCorners();
}

void drawNightFacet(int32_t* facet) { drawTexturedFacetWithFlags(facet, kNightFlags, 0); }

void drawRedLights()
{
    SNightState& s = state();
    if (s.lightCount == 0) return;
    setBlendMode(1);
    setTranslucency(32768);
    if (!s.spark[0]) nameRecord(s.spark, "REDSPARK.RAW");
    mrglTexture(s.spark);
    for (int i = 0; i < s.lightCount; ++i) {
        const SIntVector& at = s.lights[i];
        // Each light is compared with the one before it, so four equal lights on a tip draw one
        // spark.
        if (i > 0) {
            const SIntVector& before = s.lights[i - 1];
            if (std::abs(at.x - before.x) < kSameLight && std::abs(at.y - before.y) < kSameLight &&
                std::abs(at.z - before.z) < kSameLight)
                continue;
        }
        // Turning the square by the view's pitch and heading makes it face the viewer.
        pushMatrix(gViewPitch, 0, gViewHeading, at.x, at.y, at.z);
        static constexpr int32_t kCorner[4][2] = {{-4096, -4096}, {4096, -4096}, {4096, 4096}, {-4096, 4096}};
        static constexpr int32_t kTexel[4][2] = {{8, 248}, {248, 248}, {248, 8}, {8, 8}};
        int32_t facet[6 + 12] = {MRGL_FACET_TMAP, 4, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            setVertex(kSparkSlot + k, {kCorner[k][0], kCorner[k][1], 0});
            facet[6 + 3 * k] = kSparkSlot + k;
            facet[7 + 3 * k] = kTexel[k][0] << 16;
            facet[8 + 3 * k] = kTexel[k][1] << 16;
        }
        drawTexturedFacetWithFlags(facet, kNightFlags, 0);
        popMatrix();
    }
    setBlendMode(0);
}

int drawNightLights(int32_t* list)
{
    drawMrgl(list);
    setBlendMode(1);
    setTranslucency(8192);
    // MRGLSize is divided by 4 because the list is walked in 32-bit words. Without an MRGL_RETURN
    // record the walk would run past the list.
    for (int32_t* r = list; r[0] != MRGL_RETURN; r += MRGLSize(r) / 4) {
        switch (r[0]) {
        case MRGL_VLIST: findRoofLights(r); break;
        case MRGL_TEXTURE:
            // A texture with no night version ends the pass: no red lights are drawn, and the
            // plain drawing stays with any facets already lit.
            if (!selectNightTexture(reinterpret_cast<uint8_t*>(r))) {
                setBlendMode(0);
                return 0;
            }
            break;
        case MRGL_ZFACET_TMAP: drawNightFacet(r); break;
        default: break;
        }
    }
    if (useNightLights & 0x1) drawRedLights();
    setBlendMode(0);
    return 1;
}
