/*
 * Collects the texture areas that polygons use in the shared gCramList and later turns polygon
 * coordinates into map coordinates. Areas are gathered by addToCramList, then settleCramBounds
 * rounds them and needs the entry's pixel size filled in by then. fixupCramUV comes last, since it
 * reads the map rectangle that sampleTextureIntoMap sets. Entries are keyed by TGA name, so
 * polygon names that differ in case or extension share one area.
 */
#include "models/cram/cram_list.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors/vrk_exception.h"
#include "models/shape/shape_model.h"
#include "models/shape/shape_screen.h"
#include "platform/path.h"
#include "render/images/raw_art.h"

SCramList gCramList;

namespace {

constexpr const char* kSource = "shape/DESIGN";
constexpr int32_t kUnit = 65536;
constexpr int32_t kFraction = kUnit - 1;

}  // namespace

void initCramOptions(CramOptions& options) { options = CramOptions{}; }

// Only the count drops. Old entries stay in the array until addToCramList clears a slot on taking
// it, and the map names, base name and map width are kept.
void resetCramList() { gCramList.count = 0; }

std::string cramTgaName(const std::string& textureName) { return withExtension(textureName.c_str(), ".TGA"); }

void addToCramList(const std::string& textureName, int32_t minU, int32_t minV, int32_t maxU, int32_t maxV)
{
    const std::string tga = cramTgaName(textureName);
    for (int i = 0; i < gCramList.count; ++i) {
        CramEntry& e = gCramList.entries[static_cast<size_t>(i)];
        if (!platform::equalIgnoringCase(e.tgaName, tga)) continue;
        e.minU = std::min(e.minU, minU);
        e.minV = std::min(e.minV, minV);
        e.maxU = std::max(e.maxU, maxU);
        e.maxV = std::max(e.maxV, maxV);
        return;
    }
    // Tested after the search, so a full list can still widen the entries it has.
    if (gCramList.count >= kMaxCramEntries)
        raiseException(shapeFormat("Too many textures to cram, max is %d", kMaxCramEntries).c_str(),
                       gMsgUnexpectedError, kSource, __LINE__);
    CramEntry& e = gCramList.entries[static_cast<size_t>(gCramList.count++)];
    e = CramEntry{};
    e.tgaName = tga;
    e.textureName = textureName;
    e.minU = minU;
    e.minV = minV;
    e.maxU = maxU;
    e.maxV = maxV;
}

void normalizePolygonUVs()
{
    auto shiftAll = [](float* values, int count) {
        float least = values[0];
        for (int k = 1; k < count; ++k) least = std::min(least, values[k]);
        // The floor also handles negative values: a least of -10 gives a shift of -256 and becomes
        // 246, 600 becomes 88, and -3 stays because of the 4 units of slack. One shift serves all
        // corners, which keeps the polygon's size on the texture.
        const float shift = std::floor((least + 4.0f) / 256.0f) * 256.0f;
        for (int k = 0; k < count; ++k) values[k] -= shift;
    };
    for (int p = 0; p < gShapeModel.npoly; ++p) {
        ShapePolygon& polygon = gShapeModel.polys[static_cast<size_t>(p)];
        if (polygon.ncorners < 1) continue;
        shiftAll(polygon.u, polygon.ncorners);
        shiftAll(polygon.v, polygon.ncorners);
    }
}

int findCramEntry(const std::string& textureName)
{
    // By the TGA name, as the entries were formed: a polygon whose name
    // differs from the entry's first one only in case or extension ("wall.raw"
    // beside "WALL.RAW") shares that entry's area and must point at it too.
    const std::string tga = cramTgaName(textureName);
    for (int i = 0; i < gCramList.count; ++i)
        if (platform::equalIgnoringCase(gCramList.entries[static_cast<size_t>(i)].tgaName, tga)) return i;
    return -1;
}

// The index must be that of a filled entry; a caller has to rule out the -1 of findCramEntry
// first.
int cramEntryMap(int entry) { return gCramList.entries[static_cast<size_t>(entry)].map; }

const std::string& cramMapName(int map) { return gCramList.mapNames[static_cast<size_t>(map)]; }

void settleCramBounds(CramEntry& e)
{
    // Masking the low 16 bits rounds toward minus infinity, negative values included: -0.5 becomes
    // -1 unit. With roundUp, 1.5 units become 2.
    auto roundDown = [](int32_t value) { return value & ~kFraction; };
    auto roundUp = [](int32_t value) { return (value + kFraction) & ~kFraction; };
    e.minU = roundDown(e.minU);
    e.minV = roundDown(e.minV);
    e.maxU = roundUp(e.maxU);
    e.maxV = roundUp(e.maxV);
    // Keeps the span above zero, as fixupCramUV divides by it.
    if (e.maxU <= e.minU) e.maxU = e.minU + kUnit;
    if (e.maxV <= e.minV) e.maxV = e.minV + kUnit;
    // 256 units (2^24 in 16.16) span the texture's pixels.
    e.packedWidth = std::max(1, static_cast<int>(static_cast<int64_t>(e.maxU - e.minU) * e.width >> 24));
    // Half a texture (2^23) of 64 pixels gives 32. The product needs 64 bits, since a full span
    // times 256 pixels is already 2^32.
    e.packedHeight = std::max(1, static_cast<int>(static_cast<int64_t>(e.maxV - e.minV) * e.height >> 24));
    e.rotated = 0;
}

void fixupCramUV(int entry, float* u, float* v)
{
    const CramEntry& e = gCramList.entries[static_cast<size_t>(entry)];
    // Corners outside the settled bounds are pulled to the edge, so that they cannot reach into a
    // neighbouring texture of the map.
    const double U = std::clamp(static_cast<double>(static_cast<int32_t>(*u * 65536.0f)), double(e.minU), double(e.maxU));
    const double V = std::clamp(static_cast<double>(static_cast<int32_t>(*v * 65536.0f)), double(e.minV), double(e.maxV));
    const double su = (U - e.minU) / (e.maxU - e.minU) * e.mapWidth;
    const double sv = (V - e.minV) / (e.maxV - e.minV) * e.mapHeight;
    double nu, nv;
    if (!e.rotated) {
        nu = e.mapX + su;
        nv = e.mapY + sv;
    } else {
        // A rotated entry lies a quarter turn clockwise: its top edge becomes the right edge of
        // the rectangle, so v runs leftward and u downward. This must agree with the pixel
        // placement in sampleTextureIntoMap.
        nu = e.mapX + e.mapHeight - sv;
        nv = e.mapY + su;
    }
    // From map pixels back to units, where 256 span the map: pixel 128 of a 512 pixel map becomes
    // 64.
    const double scale = 256.0 / gCramList.mapWidth;
    nu *= scale;
    nv *= scale;
    if (nu > 256.01 || nu < -0.01 || nv > 256.01 || nv < -0.01)
        raiseException(shapeFormat("fixupCramUV - UV out of range: %f, %f", nu, nv).c_str(), gMsgUnexpectedError,
                       kSource, __LINE__);
    // The renderer wraps a coordinate of 256 to the texture's first column.
    auto clampUnit = [](double value) { return value < 0.0 ? 0.0f : value > 255.999741 ? 255.99974f : float(value); };
    *u = clampUnit(nu);
    *v = clampUnit(nv);
}

void clearPolygonTextureNames()
{
    for (int p = 0; p < gShapeModel.npoly; ++p) gShapeModel.polys[static_cast<size_t>(p)].texture.clear();
}
