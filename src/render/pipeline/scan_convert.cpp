#include "render/pipeline/scan_convert.h"

#include <algorithm>

#include "render/pipeline/clipper.h"
#include "render/pipeline/fixed_point.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/pipeline/span_fill.h"
#include "render/video/frame_bridge.h"
#include "render/pipeline/view_transform.h"

namespace {

int32_t vertexValue(const EngineVertex& v, int which) {
    switch (which) {
        case kEdgeX: return v.sx;
        case kEdgeShade: return v.shade;
        case kEdgeU: return v.u;
        case kEdgeV: return v.v;
        case kEdgeDepth: return v.z;
        case kEdgeFog: return v.fog;
        case kEdgeGreen: return v.green;
        case kEdgeBlue: return v.blue;
    }
    return 0;
}

// New vertices of the clipper (flag word -1) get their reciprocal depth and
// screen position; the clamp has made their depth at least 1.
void projectNewVertices(EngineVertex* v, int count) {
    for (int i = 0; i < count; ++i)
        if (v[i].sx < 0) projectPointNoClip(v[i]);
}

bool triangleFaces(const EngineVertex& a, const EngineVertex& b, const EngineVertex& c) {
    // Differences of 32-bit positions take 33 bits, their products 66.
    const __int128 lhs = static_cast<__int128>(static_cast<int64_t>(b.sx) - a.sx) * (static_cast<int64_t>(c.sy) - b.sy);
    const __int128 rhs = static_cast<__int128>(static_cast<int64_t>(b.sy) - a.sy) * (static_cast<int64_t>(c.sx) - b.sx);
    return lhs > rhs;
}

// The walk: left and right start as the first two edges of the top row; each
// is replaced by an edge starting at the row where it ends.
void walkEdges(SEdge* edges, int edgeCount, int topRow) {
    int left = -1, right = -1;
    for (int i = 0; i < edgeCount; ++i) {
        if (edges[i].firstRow != topRow) continue;
        if (left < 0) left = i;
        else if (right < 0) right = i;
    }
    if (left < 0 || right < 0) return;
    auto successor = [&](int row, int other) {
        for (int i = 0; i < edgeCount; ++i)
            if (i != other && edges[i].firstRow == row) return i;
        return -1;
    };
    const SClipWindow clip = currentClipWindow();
    for (int row = topRow; row < kMaxFrameRows; ++row) {
        if (row >= edges[left].lastRow) {
            edges[left].firstRow = -1;
            left = successor(row, right);
            if (left < 0) return;
        }
        if (row >= edges[right].lastRow) {
            edges[right].firstRow = -1;
            right = successor(row, left);
            if (right < 0) return;
        }
        if (row >= clip.top && row <= clip.bottom) callSpanFiller(row, edges[left], edges[right]);
        for (int k = 0; k < kEdgeValues; ++k) {
            edges[left].value[k] = wrapAdd(edges[left].value[k], edges[left].step[k]);
            edges[right].value[k] = wrapAdd(edges[right].value[k], edges[right].step[k]);
        }
    }
}

void rasterizeCorners(EngineVertex* v, int count) {
    if (count < 3) return;
    SEdge edges[kClipArraySize];
    int edgeCount = 0;
    int topRow = kMaxFrameRows;
    for (int i = 0; i < count && edgeCount < kClipArraySize; ++i) {
        SEdge& e = edges[edgeCount];
        if (!buildEdge(v[i], v[(i + 1) % count], e)) continue;
        topRow = std::min(topRow, e.firstRow);
        ++edgeCount;
    }
    walkEdges(edges, edgeCount, topRow);
}

// What the four rasterisers share once their corners are copies with screen
// positions: culling, the library hand-off, preparation, edges and the walk.
void rasterize(EngineVertex* v, int count, bool viaPointers, const int32_t* indices) {
    if (count < 3) return;
    const EngineVertex* corners[kClipArraySize];
    for (int i = 0; i < count; ++i) corners[i] = &v[i];
    if (gCullingMode == 1 && !screenWindingVisible(corners, count)) return;
    if (rendererIsActive()) {
        gPolygonCounter += count - 2;
        if (viaPointers) {
            const void* shared[kClipArraySize];
            for (int i = 0; i < count; ++i) shared[i] = &gEngineVertices[indices[i]];
            rendererDrawPolygon2(shared, count, static_cast<int32_t>(gDrawFlags));
        } else {
            rendererDrawPolygon(v, count, static_cast<int32_t>(gDrawFlags));
        }
        return;
    }
    ++gPolygonCounter;
    prepareTextureMode(v, count, gTextureMode);
    rasterizeCorners(v, count);
}

// The unclipped rasterisers read the shared vertex array by index; they
// prepare copies, so that a vertex shared by several facets is seen unchanged
// by each of them.
void rasterizeShared(const int32_t* indices, int count) {
    if (count > kMaxPolygonCorners) count = kMaxPolygonCorners;
    EngineVertex copies[kMaxPolygonCorners];
    for (int i = 0; i < count; ++i) copies[i] = gEngineVertices[indices[i]];
    rasterize(copies, count, true, indices);
}

}  // namespace

bool screenWindingVisible(const EngineVertex* const* corners, int count) {
    for (int i = 1; i + 1 < count; ++i)
        if (triangleFaces(*corners[0], *corners[i], *corners[i + 1])) return true;
    return false;
}

void prepareTextureMode(EngineVertex* v, int count, int mode) {
    switch (mode) {
        case 1:
            for (int i = 0; i < count; ++i) {
                if (gLinearDepth) v[i].z = v[i].z == 0 ? kMaxDepth : wrapSub(kMaxDepth, v[i].z);
                else v[i].z = v[i].z < 16 ? kMaxDepth : v[i].rz;
            }
            // The reciprocal depth key is 2^31 / z: u and v scaled by key / the
            // polygon's largest key (u / z, v / z, full precision at the nearest
            // corner) run linearly on the screen and come back whole when the
            // spans multiply them by that largest key and divide by their own.
            if (spansUndoPerspective()) {
                int32_t largest = 1;
                for (int i = 0; i < count; ++i) largest = std::max(largest, v[i].z);
                gPerspectiveScale = largest;
                for (int i = 0; i < count; ++i) {
                    v[i].u = static_cast<int32_t>(static_cast<int64_t>(v[i].u) * v[i].z / largest);
                    v[i].v = static_cast<int32_t>(static_cast<int64_t>(v[i].v) * v[i].z / largest);
                }
            }
            break;
        case 2:
        case 5: {
            int32_t m = v[0].z;
            for (int i = 1; i < count; ++i) m = std::min(m, v[i].z);
            for (int i = 0; i < count; ++i) {
                const int32_t z = v[i].z;
                if (z == 0) continue;
                v[i].u = static_cast<int32_t>(static_cast<int64_t>(v[i].u) * m / z);
                v[i].v = static_cast<int32_t>(static_cast<int64_t>(v[i].v) * m / z);
                v[i].z = static_cast<int32_t>((static_cast<int64_t>(m) << 24) / z);
            }
            break;
        }
        case 3:
            for (int i = 0; i < count; ++i) {
                const int32_t depth = v[i].z < 257 ? kMaxDepth : kMaxDepth / (v[i].z >> 4);
                v[i].z = depth;
                v[i].u = static_cast<int32_t>((static_cast<int64_t>(v[i].u >> 8) * depth) >> 16);
                v[i].v = static_cast<int32_t>((static_cast<int64_t>(v[i].v >> 8) * depth) >> 16);
            }
            break;
        case 6:
            for (int i = 0; i < count; ++i) v[i].z = v[i].z == 0 ? kMaxDepth : v[i].rz;
            break;
        default:  // 0 and 4: u, v and z unchanged
            break;
    }
}

int32_t gPerspectiveLevel = 0;
int32_t gPerspectiveScale = 1;

void setPerspectiveLevel(int32_t level) { gPerspectiveLevel = level; }

bool spansUndoPerspective() {
    if (gTextureMode == 2 || gTextureMode == 3 || gTextureMode == 5) return true;
    return gTextureMode == 1 && !gLinearDepth && (gDrawFlags & kDrawTextured) &&
           gPerspectiveLevel >= kPerspectiveLevelCorrected;
}

bool buildEdge(const EngineVertex& a, const EngineVertex& b, SEdge& edge) {
    const EngineVertex& top = a.sy <= b.sy ? a : b;
    const EngineVertex& bottom = a.sy <= b.sy ? b : a;
    if ((top.sy >> 16) == (bottom.sy >> 16)) return false;
    edge.firstRow = top.sy >> 16;
    edge.lastRow = bottom.sy >> 16;
    const int64_t height = static_cast<int64_t>(bottom.sy) - top.sy;
    const int64_t r = height > 65535 ? static_cast<int64_t>(0xFFFFFFFFu / static_cast<uint64_t>(height)) : 0;
    const int64_t subRow = 65535 - (top.sy & 65535);
    for (int k = 0; k < kEdgeValues; ++k) {
        const int64_t diff = static_cast<int64_t>(vertexValue(bottom, k)) - vertexValue(top, k);
        const int32_t step = static_cast<int32_t>((diff * r) >> 16);
        edge.step[k] = step;
        edge.value[k] = static_cast<int32_t>(vertexValue(top, k) + ((static_cast<int64_t>(step) * subRow) >> 16));
    }
    return true;
}

void rasterizeClipped(EngineVertex* vertices, int count) {
    projectNewVertices(vertices, count);
    rasterize(vertices, count, false, nullptr);
}

void rasterizeUnclipped(const int32_t* indices, int count) { rasterizeShared(indices, count); }
