// Turns bytes into a few polygons on a small integer grid, where collinear,
// touching and repeated points are common, and runs every clip line kind,
// rectangle clipping and both splitters over them and over their pieces.
// The engine's exception is an acceptable end; a failed internal check or a
// sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "render/video/frame_bridge.h"
#include "scenery/polygons/complex_polygon_set.h"
#include "scenery/polygons/polygon_clip.h"

namespace {

struct SBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

template <typename Body>
void guardedClip(Body body)
{
    try {
        body();
    } catch (const VRK_BasicException&) {
    }
}

void splitAll(CComplexPolygonSet& set)
{
    CComplexPolygonSet convex;
    guardedClip([&] { set.SplitIntoSmallConvex(convex); });
    CComplexPolygonSet triangles;
    guardedClip([&] { set.SplitIntoTriangles(triangles); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Nothing is drawn and no diagnostic model is written.
    gScreenPrimitives.line = [](int32_t, int32_t, int32_t, int32_t) {};
    gConvexSplitSaver = nullptr;

    SBytes bytes{data, size};
    // First byte: the grid's unit (1 ft, or 5 degrees in arc-seconds so that
    // the seam kinds see both sides) and the clip value.
    const uint8_t head = bytes.next();
    const double unit = (head & 1) ? 5.0 * 3600.0 : 1.0;
    const double value = ((head >> 1) & 15) * unit;
    CComplexPolygonSet set;
    for (int polygons = 0; polygons < 4 && bytes.more(); ++polygons) {
        const int count = 3 + bytes.next() % 30;
        std::unique_ptr<CComplexPolygon> polygon = set.NewPolygon(&set);
        for (int i = 0; i < count; ++i) {
            const uint8_t point = bytes.next();
            polygon->AddPoint((point & 15) * unit, (point >> 4) * unit);
        }
        polygon->SetRecordIndex(polygons);
        set.AddPolygonUnchecked(*polygon);
    }
    if (set.GetPolygonCount() == 0) return 0;

    const SVector P(1 * unit, 0, 2 * unit);
    const SVector Q(12 * unit, 0, 14 * unit);
    for (int32_t kind = kClipBelowZ; kind <= kClipWestOfSeam; ++kind) {
        CComplexPolygonSet out;
        guardedClip([&] {
            if (kind <= kClipLeftOfX)
                set.ClipToLine(kind, value, out);
            else if (kind <= kClipAboveFalling)
                set.ClipToDiagonal(kind, P, Q, out);
            else
                set.SplitAtPrimeMeridian(kind, out);
        });
        if (kind == kClipBelowZ) splitAll(out);
    }
    CComplexPolygonSet window;
    guardedClip([&] { set.ClipToRectangle(SVector(3 * unit, 0, 2 * unit), SVector(11 * unit, 0, 9 * unit), window); });
    splitAll(window);
    splitAll(set);
    std::unique_ptr<CComplexPolygon> clipped = window.NewPolygon(&window);
    const CComplexPolygon& first = *set.GetPolygon(0);
    for (int32_t i = 0; i < first.GetVertexCount(); ++i)
        ClipEdgeToWindow(*first.GetVertex(i), *first.GetVertex((i + 1) % first.GetVertexCount()),
                         SVector(3 * unit, 0, 2 * unit), SVector(11 * unit, 0, 9 * unit), *clipped);
    return 0;
}
