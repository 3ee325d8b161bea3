/*
 * Answers which surface type lies under a position, and streams, draws and picks the polygons
 * behind that answer. An area asks its optional polygon set first and falls back to its default
 * type; within the set the highest level wins. Reading goes through the ReadTag methods, which
 * pass tags they don't know to their base class, and the write methods emit the same fields in the
 * same order. Drawing and vertex picking both go through gLatLon and use engine vertex entries
 * from 0 up, so an entry's content lasts only until the next load.
 */
#include "scenery/ground/ground_type.h"

#include <cmath>
#include <new>
#include <vector>

#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/mrgl/mrgl.h"

namespace {

// Situations and vehicles do not carry ground types: they persist in their own files.
bool streamSkipsGroundTypes(const CStream& stream)
{
    // Asked only by the WriteTags methods; the ReadTag methods accept ground types from a stream
    // of either kind.
    return stream.GetStreamTag() == 'levl' || stream.GetStreamTag() == 'sveh';
}

// The vertex as a position on the ground: latitude z, longitude x wrapped.
SPosition vertexPosition(const SComplexVertex& v) { return SPosition(v.z, v.x, 0.0); }

void loadEngineVertex(int entry, const SComplexVertex& v)
{
    if (gLatLon) gLatLon->TransformFromPosition(entry, vertexPosition(v));
}

void drawLineRun(const std::vector<int32_t>& entries)
{
    // The command is followed by the entry count, the entries and a return that ends the list:
    // entries 0 and 1 give MRGL_LINES, 2, 0, 1, MRGL_RETURN.
    std::vector<int32_t> stream{MRGL_LINES, static_cast<int32_t>(entries.size())};
    stream.insert(stream.end(), entries.begin(), entries.end());
    stream.push_back(MRGL_RETURN);
    drawMrgl(stream.data());
}

// Draws the outline as lines through the engine's vertex table. The table is
// far smaller than a shoreline, so a long outline goes in runs that share
// their end vertices; the closing edge, when asked, is its own short run.
void drawPolyline(const CComplexPolygon::VertexList& vertices, bool closed)
{
    constexpr size_t kRun = kLineScratchA;
    const size_t n = vertices.size();
    if (n < 2) return;
    std::vector<int32_t> entries;
    // Stepping by one less than the run length repeats each run's last vertex as the next one's
    // first, so no edge is lost. If kRun were 4, nine vertices would go as 0-3, 3-6 and 6-8. The
    // condition stops before a run of a single vertex.
    for (size_t start = 0; start + 1 < n; start += kRun - 1) {
        const size_t count = std::min(kRun, n - start);
        entries.clear();
        for (size_t i = 0; i < count; ++i) {
            loadEngineVertex(static_cast<int>(i), *vertices[start + i]);
            entries.push_back(static_cast<int32_t>(i));
        }
        // Must be drawn before the next run is loaded, which reuses the entries from 0.
        drawLineRun(entries);
    }
    // With two vertices the only edge is already drawn, so closing needs at least three.
    if (closed && n > 2) {
        loadEngineVertex(0, *vertices[n - 1]);
        loadEngineVertex(1, *vertices[0]);
        drawLineRun({0, 1});
    }
}

}  // namespace

GroundPickHook gGroundPickHook = nullptr;

VRKStr GroundTypeName(int32_t type)
{
    // Indexed directly by EGroundType, so the order must match the enum's values: 8 gives "Water".
    static const char* const kNames[] = {"Concrete", "Asphalt", "Turf", "Dirt",  "Gravel",  "Metal",  "Sand",
                                         "Wood",     "Water",   "Mats", "Snow",  "Ice",     "Grooved", "Treated"};
    // Also catches kNoGroundType, which is -1.
    if (type < 0 || type >= static_cast<int32_t>(std::size(kNames))) return VRKStr("Unknown terrain type");
    return VRKStr(kNames[type]);
}

// ---- CGroundTypePolygon ----

CGroundTypePolygon::~CGroundTypePolygon() = default;

int CGroundTypePolygon::ReadTag(STag tag, CStream& stream)
{
    // Here 'levl' marks a field inside the polygon; streamSkipsGroundTypes compares the same
    // letters with the tag of the whole stream.
    if (tag == 'levl') {
        stream.ReadInt(level);
        return kTagHandled;
    }
    if (tag == 'type') {
        stream.ReadInt(type);
        return kTagHandled;
    }
    return CComplexPolygon::ReadTag(tag, stream);
}

void CGroundTypePolygon::WriteTags(CStream& stream)
{
    CComplexPolygon::WriteTags(stream);
    // Comes after the base class has written, so a skipping stream still gets the base polygon's
    // tags. A polygon newly made from such data keeps its initial level 0 and kGroundDirt.
    if (streamSkipsGroundTypes(stream)) return;
    stream.WriteTag('levl', "---- polygon level ----");
    stream.WriteInt(level);
    stream.WriteTag('type', "---- polygon type ----");
    stream.WriteInt(type);
}

std::unique_ptr<CComplexPolygon> CGroundTypePolygon::Clone() const
{
    std::unique_ptr<CGroundTypePolygon> copy;
    try {
        // The copy is given the same owner set as the source; the caller holds the returned
        // pointer.
        copy = std::make_unique<CGroundTypePolygon>(polygonSet);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to clone ground type polygon", gMsgOutOfMemory);
    }
    copy->CopyFrom(*this);
    return copy;
}

void CGroundTypePolygon::CopyFrom(const CGroundTypePolygon& other)
{
    if (&other == this) return;
    // Copy handles the base part; the two fields added by this class have to follow by hand, as
    // would a new one.
    Copy(other);
    level = other.level;
    type = other.type;
}

void CGroundTypePolygon::DrawClosed() const { drawPolyline(vertexList, true); }

void CGroundTypePolygon::DrawOpen() const { drawPolyline(vertexList, false); }

// ---- CGroundTypePolygonSet ----

CGroundTypePolygonSet::~CGroundTypePolygonSet() = default;

int CGroundTypePolygonSet::ReadTag(STag tag, CStream& stream) { return CComplexPolygonSet::ReadTag(tag, stream); }

void CGroundTypePolygonSet::WriteTags(CStream& stream) { CComplexPolygonSet::WriteTags(stream); }

std::unique_ptr<CComplexPolygon> CGroundTypePolygonSet::NewPolygon(CComplexPolygonSet* owner) const
{
    try {
        // The set's lookups and Draw cast the entries of polygonList to CGroundTypePolygon without
        // a check, so the polygons made here must be of that class or derived from it.
        return std::make_unique<CGroundTypePolygon>(owner);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory CGroundTypePolygonSet::NewPolygon", gMsgOutOfMemory);
    }
}

std::unique_ptr<CComplexPolygon> CGroundTypePolygonSet::NewPolygon(CComplexPolygonSet* owner,
                                                                   const CComplexPolygon& model) const
{
    std::unique_ptr<CComplexPolygon> polygon = NewPolygon(owner);
    // A model of another polygon class leaves the new polygon at its default level and type. The
    // model's vertices are not copied here.
    if (const auto* source = dynamic_cast<const CGroundTypePolygon*>(&model)) {
        auto* made = static_cast<CGroundTypePolygon*>(polygon.get());
        made->level = source->level;
        made->type = source->type;
    }
    return polygon;
}

std::unique_ptr<CComplexPolygonSet> CGroundTypePolygonSet::NewPolygonSet() const
{
    try {
        return std::make_unique<CGroundTypePolygonSet>();
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory CGroundTypePolygonSet::NewPolygonSet", gMsgOutOfMemory);
    }
}

int32_t CGroundTypePolygonSet::GetGroundTypeAt(const SPosition& position) const
{
    const SVector point(position.longitude.value(), 0.0, position.latitude);
    // Starting at -1 lets level 0 win, while a polygon with a negative level can never be chosen.
    int32_t bestLevel = -1;
    int32_t result = kNoGroundType;
    for (const auto& entry : polygonList) {
        const auto& polygon = static_cast<const CGroundTypePolygon&>(*entry);
        // The cheap level test goes first and spares the containment test. If polygons of levels
        // 1, 3 and 3 all contain the point, the second one decides, because the third is not above
        // 3.
        if (polygon.level > bestLevel && polygon.ContainsPoint(point)) {
            bestLevel = polygon.level;
            result = polygon.type;
        }
    }
    return result;
}

CComplexPolygon* CGroundTypePolygonSet::FindPolygonContainingRectangle(const SVector& min, const SVector& max) const
{
    int32_t bestLevel = -1;
    CComplexPolygon* result = nullptr;
    for (const auto& entry : polygonList) {
        const auto& polygon = static_cast<const CGroundTypePolygon&>(*entry);
        // A rectangle cut by any outline is not of one surface.
        if (polygon.RectangleEdgesCross(min, max)) return nullptr;
        // Reached only if this outline does not cut the rectangle. The crossing test runs before
        // the level test, so even a polygon below the best level found so far turns the whole
        // answer into null.
        if (polygon.level > bestLevel && polygon.ContainsRectangle(min, max)) {
            bestLevel = polygon.level;
            result = entry.get();
        }
    }
    return result;
}

CComplexPolygon* CGroundTypePolygonSet::PickPolygon(int32_t screenX, int32_t screenY) const
{
    SPosition ground;
    if (!gGroundPickHook || !gGroundPickHook(screenX, screenY, ground)) return nullptr;
    const SVector point(ground.longitude.value(), 0.0, ground.latitude);
    CComplexPolygon* best = nullptr;
    // The smallest polygon around the point wins, so one nested in a larger one can still be
    // picked. The starting value is also a limit: an area of 1.0e8 or more is never picked.
    float bestArea = 1.0e8f;
    for (const auto& polygon : polygonList) {
        if (!polygon->ContainsPoint(point)) continue;
        // Only the size counts, so a negative area is compared by its magnitude.
        const auto area = static_cast<float>(std::fabs(polygon->Area()));
        if (area < bestArea) {
            bestArea = area;
            best = polygon.get();
        }
    }
    return best;
}

SComplexVertex* CGroundTypePolygonSet::PickVertex(int32_t screenX, int32_t screenY) const
{
    if (!gLatLon) return nullptr;
    SComplexVertex* best = nullptr;
    float bestDistance = 1000000.0f;
    for (const auto& v : vertexList) {
        // Entry 0 serves as scratch for each vertex in turn, so the result has to be used before
        // the next pass overwrites it.
        const EngineVertex* projected = gLatLon->TransformFromPosition(0, vertexPosition(*v));
        if (!projected || projected->sx < 0) continue;  // not on screen
        // The low 16 bits of sx and sy are a fraction, which the shift drops: 0x00028000 becomes
        // pixel 2.
        const double dx = (projected->sx >> 16) - screenX;
        const double dy = (projected->sy >> 16) - screenY;
        const auto distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        // No pick tolerance applies: the nearest vertex on screen is returned even when it is far
        // from the given point.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = v;
        }
    }
    return best;
}

void CGroundTypePolygonSet::Draw() const
{
    for (const auto& polygon : polygonList) static_cast<const CGroundTypePolygon&>(*polygon).DrawClosed();
}

// ---- CGroundArea ----

CGroundArea::~CGroundArea() = default;

int CGroundArea::ReadTag(STag tag, CStream& stream)
{
    // Both tags begin with the same three integers; 'typ2' adds a polygon set after them.
    if (tag == 'typ1' || tag == 'typ2') {
        stream.ReadInt(x);
        stream.ReadInt(z);
        stream.ReadInt(defaultType);
        if (tag == 'typ2') {
            try {
                // The new set replaces one held before, and is filled from the stream afterwards.
                polygons = std::make_unique<CGroundTypePolygonSet>();
            } catch (const std::bad_alloc&) {
                VRK_RAISE("No memory for new ground type polygon set", gMsgOutOfMemory);
            }
            polygons->ReadObject(stream, true);
        }
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CGroundArea::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (streamSkipsGroundTypes(stream)) return;
    // The tag has to agree with what follows, since ReadTag expects a polygon set after 'typ2'
    // alone.
    stream.WriteTag(polygons ? 'typ2' : 'typ1', polygons ? "-has polys" : "-no polys");
    stream.WriteInt(x);
    stream.WriteInt(z);
    stream.WriteInt(defaultType);
    if (polygons) polygons->WriteObject(stream);
}

void CGroundArea::Draw() const
{
    if (!polygons) return;
    // Sets all four bytes to 255, giving 0xFFFFFFFF. It must precede the drawing, which uses the
    // current line colour.
    gColor = 0x01010101u * 255u;
    polygons->Draw();
}

int32_t CGroundArea::GetGroundTypeAt(const SPosition& position) const
{
    if (polygons) {
        const int32_t type = polygons->GetGroundTypeAt(position);
        // Compared with the sentinel and not with zero, because 0 is kGroundConcrete, a real
        // answer.
        if (type != kNoGroundType) return type;
    }
    return defaultType;
}
