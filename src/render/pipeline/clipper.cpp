/*
 * Cuts polygons, given as indices into gEngineVertices, to the view pyramid. Both entry points
 * first read the flag words: a polygon wholly beyond one plane is dropped, an unflagged one goes
 * to the renderer library or is copied out, and the rest run through four side-plane passes, each
 * feeding the next. clipPolygon passes pointers and ends with a cut at gFarClip; clipPolygonAlt
 * passes whole vertices and has no far cut. Results land in global buffers that the next call of
 * the same function overwrites, and a return of 1 leaves their count at 0.
 */
#include "render/pipeline/clipper.h"

#include "render/pipeline/fixed_point.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/scan_convert.h"

EngineVertex gClipOutput[kClipArraySize];
int gClipOutputCount = 0;
EngineVertex gClipOutputAlt[kClipArraySize];
int gClipOutputCountAlt = 0;

namespace {

int32_t gFarClip = kMaxDepth;

// t = da / (da - db) as a 1.31 fraction, saturated at the ends.
int32_t fraction31(int64_t da, int64_t db) {
    // With da = 3 inside and db = -1 outside, den is 4 and t is 0.75 * 2^31 = 1610612736.
    const int64_t den = da - db;
    // Catches db = 0, where the quotient would be 2^31, one more than an int32_t holds. den = 0
    // ends in one of these two tests as well, so the division never sees it.
    if (da >= den) return INT32_MAX;
    if (da <= -den) return INT32_MIN;
    return static_cast<int32_t>((da << 31) / den);
}

int32_t lerp31(int32_t a, int32_t b, int32_t t) {
    // The shift rounds towards minus infinity: from 10 to 20 at 0.75 gives 17, from -10 to -20
    // gives -18.
    const int64_t diff = static_cast<int64_t>(b) - a;
    return static_cast<int32_t>(a + ((diff * t) >> 31));
}

// Every attribute a new vertex carries, z included; the caller then puts the
// plane's coordinate on the plane.
void interpolate(const EngineVertex& a, const EngineVertex& b, int32_t t, EngineVertex& out) {
    out.x = lerp31(a.x, b.x, t);
    out.y = lerp31(a.y, b.y, t);
    out.z = lerp31(a.z, b.z, t);
    out.rz = a.rz;
    // A negative sx marks the new vertex as flagged, the way summarise reads that word; rz and sy
    // are merely carried over from a.
    out.sx = -1;
    out.sy = a.sy;
    out.u = lerp31(a.u, b.u, t);
    out.v = lerp31(a.v, b.v, t);
    out.shade = lerp31(a.shade, b.shade, t);
    out.green = lerp31(a.green, b.green, t);
    out.blue = lerp31(a.blue, b.blue, t);
    out.fog = lerp31(a.fog, b.fog, t);
}

enum class EPlane { XMax, XMin, YMax, YMin };

// Positive inside, 0 on the plane, negative beyond. clipEdge needs only the ratio of two such
// values, so they need not be true lengths.
int64_t planeDistance(EPlane plane, const EngineVertex& v) {
    switch (plane) {
        case EPlane::XMax: return static_cast<int64_t>(v.z) - v.x;
        case EPlane::XMin: return static_cast<int64_t>(v.z) + v.x;
        case EPlane::YMax: return static_cast<int64_t>(v.z) - v.y;
        case EPlane::YMin: return static_cast<int64_t>(v.z) + v.y;
    }
    return 0;
}

// The passes count a corner lying on a plane as outside.
bool outside(EPlane plane, const EngineVertex& v) {
    // Since a corner on the plane is outside, an inside corner has a planeDistance of at least 1,
    // which keeps den in fraction31 positive for an edge that crosses.
    switch (plane) {
        case EPlane::XMax: return v.x >= v.z;
        case EPlane::XMin: return v.x <= -static_cast<int64_t>(v.z);
        case EPlane::YMax: return v.y >= v.z;
        case EPlane::YMin: return v.y <= -static_cast<int64_t>(v.z);
    }
    return false;
}

void clipEdge(EPlane plane, const EngineVertex& a, const EngineVertex& b, EngineVertex& out) {
    // a has to be the inside end. Swapped, say with distances -1 and 3, den is -4 and t saturates,
    // putting the cut at b instead of at the crossing. The passes therefore name the inside corner
    // first, and an edge gives the same cut whichever way it is walked.
    const int32_t t = fraction31(planeDistance(plane, a), planeDistance(plane, b));
    interpolate(a, b, t, out);
    // The coordinates are rounded one by one, so without this the cut could miss the plane by a
    // unit.
    switch (plane) {
        case EPlane::XMax: out.x = out.z; break;
        case EPlane::XMin: out.x = -out.z; break;
        case EPlane::YMax: out.y = out.z; break;
        case EPlane::YMin: out.y = -out.z; break;
    }
}

// Takes back rounding left by later cuts: between two corners on x = -z at depths 10 and 20, t =
// 0.75 gives z = 17 but x = -18, which becomes -17.
void clampToView(EngineVertex& v) {
    if (v.z == 0) {
        v.x = 0;
        v.y = 0;
        v.z = 1;
    } else if (v.x > v.z) {
        v.x = v.z;
    } else if (v.x < -static_cast<int64_t>(v.z)) {
        v.x = -v.z;
    } else if (v.y > v.z) {
        v.y = v.z;
    } else if (v.y < -static_cast<int64_t>(v.z)) {
        v.y = -v.z;
    }
}

constexpr EPlane kPlanes[4] = {EPlane::XMax, EPlane::XMin, EPlane::YMax, EPlane::YMin};

// Trivial accept and reject from the flag words set at transformation time:
// how many corners are flagged and the planes all of them lie beyond.
struct SFlagSummary {
    int flagged = 0;
    uint32_t commonPlanes = 0xFF;
};

// The low byte of an unflagged word is ANDed in too, so commonPlanes has a meaning only when
// flagged equals count. Low bytes 0x05 and 0x06 leave 0x04, the plane both corners lie beyond. A
// count of 0 leaves 0 and 0xFF, which the callers' first test rejects, so the passes never start
// with n = 0.
SFlagSummary summarise(int count, const int32_t* indices) {
    SFlagSummary s;
    for (int i = 0; i < count; ++i) {
        const int32_t word = gEngineVertices[indices[i]].sx;
        if (word < 0) ++s.flagged;
        s.commonPlanes &= static_cast<uint32_t>(word) & 0xFF;
    }
    return s;
}

// Corners inside every side plane go to the renderer library (after the
// winding test of screen-space culling) and are done with.
int handOffUnclipped(int count, const int32_t* indices) {
    const EngineVertex* corners[kMaxPolygonCorners] = {};
    for (int i = 0; i < count; ++i) corners[i] = &gEngineVertices[indices[i]];
    if (gCullingMode == 1 && !screenWindingVisible(corners, count)) return 1;
    // A polygon counts as the triangles it fans into, 5 corners as 3; culled ones have already
    // returned.
    gPolygonCounter += count - 2;
    const void* shared[kMaxPolygonCorners];
    for (int i = 0; i < count; ++i) shared[i] = corners[i];
    rendererDrawPolygon2(shared, count, static_cast<int32_t>(gDrawFlags));
    return 1;
}

// z >= f is outside the far plane; the intersection runs from the inside end.
void farEdge(const EngineVertex& a, const EngineVertex& b, int32_t f, EngineVertex& out) {
    // The same fraction with f - z as the distance: f = 100, a.z = 90 and b.z = 130 give t =
    // 10/40. z is not set to f afterwards, so with b.z = 100 the cut rounds to 99.
    const int64_t da = static_cast<int64_t>(f) - a.z;
    const int64_t den = static_cast<int64_t>(b.z) - a.z;
    int32_t t;
    if (da >= den) t = INT32_MAX;
    else if (da <= -den) t = INT32_MIN;
    else t = static_cast<int32_t>((da << 31) / den);
    interpolate(a, b, t, out);
}

void clipFarPlane() {
    const int32_t f = gFarClip;
    int32_t farthest = INT32_MIN;
    for (int i = 0; i < gClipOutputCount; ++i)
        if (gClipOutput[i].z > farthest) farthest = gClipOutput[i].z;
    if (farthest < f) return;

    // One edge can emit two vertices, so writing could overtake reading; the walk uses a copy.
    EngineVertex input[kClipArraySize];
    const int n = gClipOutputCount;
    for (int i = 0; i < n; ++i) input[i] = gClipOutput[i];
    int out = 0;
    auto emit = [&out](const EngineVertex& v) {
        if (out >= kClipArraySize) VRK_RAISE("Ran out of clipped verts!", gMsgUnexpectedError);
        gClipOutput[out++] = v;
    };
    const EngineVertex* p = &input[n - 1];
    for (int i = 0; i < n; ++i) {
        const EngineVertex* c = &input[i];
        const bool pOut = p->z >= f;
        const bool cOut = c->z >= f;
        EngineVertex cut;
        if (!pOut && !cOut) {
            emit(*p);
        } else if (pOut && !cOut) {
            farEdge(*c, *p, f, cut);
            emit(cut);
        } else if (!pOut && cOut) {
            emit(*p);
            farEdge(*p, *c, f, cut);
            emit(cut);
        }
        p = c;
    }
    // Becomes 0 when all corners are at or beyond f, and clipPolygon still returns 0 then.
    gClipOutputCount = out;
}

}  // namespace

// As in clipEdge, a must be the inside end for these four.
void clipEdgeXMax(const EngineVertex& a, const EngineVertex& b, EngineVertex& out) {
    clipEdge(EPlane::XMax, a, b, out);
}
void clipEdgeXMin(const EngineVertex& a, const EngineVertex& b, EngineVertex& out) {
    clipEdge(EPlane::XMin, a, b, out);
}
void clipEdgeYMax(const EngineVertex& a, const EngineVertex& b, EngineVertex& out) {
    clipEdge(EPlane::YMax, a, b, out);
}
void clipEdgeYMin(const EngineVertex& a, const EngineVertex& b, EngineVertex& out) {
    clipEdge(EPlane::YMin, a, b, out);
}

// Has to run before corners are gathered, as the arrays in handOffUnclipped have just
// kMaxPolygonCorners slots.
void checkPolygonCorners(int count) {
    if (count > kMaxPolygonCorners || count < 0) {
        VRK_RAISE_F(gMsgUnexpectedError, "Too many poly verticies : %d", count);
    }
}

// getFarClip returns the stored kMaxDepth after a 0, and passing that back in gives the same
// setting.
void setFarClip(int32_t depth) { gFarClip = depth == 0 ? kMaxDepth : depth; }
int32_t getFarClip() { return gFarClip; }

int clipPolygon(int count, const int32_t* indices) {
    checkPolygonCorners(count);
    gClipOutputCount = 0;
    const SFlagSummary flags = summarise(count, indices);
    if (flags.flagged == count && flags.commonPlanes != 0) return 1;
    if (flags.flagged == 0) {
        if (rendererIsActive()) return handOffUnclipped(count, indices);
        for (int i = 0; i < count; ++i) gClipOutput[i] = gEngineVertices[indices[i]];
        gClipOutputCount = count;
        return 0;
    }

    // Four passes over pointers; only intersections take new vertices, from
    // a pool of twelve.
    EngineVertex pool[kClipPoolSize];
    // A plane cuts a convex polygon at most twice, so the four passes take up to 8 of the 12.
    int poolUsed = 0;
    // These point into gEngineVertices and pool, so pool must live until the final copy. A list
    // holds at most 16 original and 12 new corners, 28 in all, so the writes to outList stay
    // within 32.
    const EngineVertex* lists[2][kClipArraySize];
    int n = count;
    for (int i = 0; i < count; ++i) lists[0][i] = &gEngineVertices[indices[i]];
    int from = 0;
    for (EPlane plane : kPlanes) {
        const EngineVertex* const* in = lists[from];
        const EngineVertex** outList = lists[from ^ 1];
        int out = 0;
        auto cut = [&](const EngineVertex& a, const EngineVertex& b) {
            if (poolUsed >= kClipPoolSize) VRK_RAISE("Ran out of clipped verts!", gMsgUnexpectedError);
            EngineVertex& v = pool[poolUsed++];
            clipEdge(plane, a, b, v);
            outList[out++] = &v;
        };
        // Starting at the last corner closes the outline. Each edge p-c emits p if inside, then
        // the cut if it crosses. A, B, C with C outside becomes cut CA, A, B, cut BC: one corner
        // more, the same winding.
        const EngineVertex* p = in[n - 1];
        for (int i = 0; i < n; ++i) {
            const EngineVertex* c = in[i];
            const bool pOut = outside(plane, *p);
            const bool cOut = outside(plane, *c);
            if (!pOut && !cOut) {
                outList[out++] = p;
            } else if (pOut && !cOut) {
                cut(*c, *p);
            } else if (!pOut && cOut) {
                outList[out++] = p;
                cut(*p, *c);
            }
            p = c;
        }
        n = out;
        from ^= 1;
        if (n <= 2) return 1;  // the polygon vanishes
    }
    for (int i = 0; i < n; ++i) gClipOutput[i] = *lists[from][i];
    gClipOutputCount = n;
    // The far cut works on gClipOutput in place, and the clamp follows it so that vertices made
    // there are covered too.
    clipFarPlane();
    for (int i = 0; i < gClipOutputCount; ++i) clampToView(gClipOutput[i]);
    return 0;
}

int clipPolygonAlt(int count, const int32_t* indices) {
    // The coloured-light clipper works on fixed arrays of 32 copies: a polygon
    // above the corner buffer's 16 would overrun them.
    checkPolygonCorners(count);
    gClipOutputCountAlt = 0;
    const SFlagSummary flags = summarise(count, indices);
    if (flags.flagged == count && flags.commonPlanes != 0) return 1;
    if (flags.flagged == 0) {
        if (rendererIsActive()) return handOffUnclipped(count, indices);
        for (int i = 0; i < count; ++i) gClipOutputAlt[i] = gEngineVertices[indices[i]];
        gClipOutputCountAlt = count;
        return 0;
    }

    // Copying whole vertices between the two lists needs no pool; the limit here is 32 corners per
    // pass, tested in emit.
    EngineVertex lists[2][kClipArraySize];
    int n = count;
    for (int i = 0; i < count; ++i) lists[0][i] = gEngineVertices[indices[i]];
    int from = 0;
    for (EPlane plane : kPlanes) {
        const EngineVertex* in = lists[from];
        EngineVertex* outList = lists[from ^ 1];
        int out = 0;
        auto emit = [&](const EngineVertex& v) {
            if (out >= kClipArraySize) VRK_RAISE("Ran out of clipped verts!", gMsgUnexpectedError);
            outList[out++] = v;
        };
        const EngineVertex* p = &in[n - 1];
        for (int i = 0; i < n; ++i) {
            const EngineVertex* c = &in[i];
            const bool pOut = outside(plane, *p);
            const bool cOut = outside(plane, *c);
            EngineVertex v;
            if (!pOut && !cOut) {
                emit(*p);
            } else if (pOut && !cOut) {
                clipEdge(plane, *c, *p, v);
                emit(v);
            } else if (!pOut && cOut) {
                emit(*p);
                clipEdge(plane, *p, *c, v);
                emit(v);
            }
            p = c;
        }
        n = out;
        from ^= 1;
        if (n <= 2) return 1;
    }
    for (int i = 0; i < n; ++i) {
        gClipOutputAlt[i] = lists[from][i];
        clampToView(gClipOutputAlt[i]);
    }
    gClipOutputCountAlt = n;
    return 0;
}
