/*
 * Finds antialiasing edges where the outline of the opaque pixels shifts by more than one column
 * between neighbouring rows. buildSpanRows reduces each row to runs of opaque pixels, and
 * traceEdges compares the runs of each row with those of the row below. smoothFrame does this
 * twice, first on a copy turned by 90 degrees and then on the frame itself, so steep outlines are
 * covered as well as shallow ones. Both passes share one span table, so each must build its spans
 * right before tracing.
 */
#include "tools/smooth_edges.h"

#include <algorithm>
#include <new>

#include "foundation/errors/vrk_exception.h"

namespace tools {
namespace {

// Pass edges live in a list that may not pass its limit; reaching it is
// fatal rather than a silent cut of the outline.
void addEdge(std::vector<SAAEdge>& pass, int scanline, int x0, int y0, int x1, int y1, int side)
{
    if (static_cast<int>(pass.size()) >= kMaxTraceEdges)
        VRK_RAISE_F(gMsgUnexpectedError, "Reached max trace edges: edges %d, scanline %d",
                    static_cast<int>(pass.size()), scanline);
    SAAEdge edge;
    // Coordinates fit 16 bits as long as the frame sides do; rawsmooth admits sides up to 16383.
    edge.x0 = static_cast<int16_t>(x0);
    edge.y0 = static_cast<int16_t>(y0);
    edge.x1 = static_cast<int16_t>(x1);
    edge.y1 = static_cast<int16_t>(y1);
    edge.side = static_cast<uint8_t>(side);
    pass.push_back(edge);
}

void checkRoom(const std::vector<SAAEdge>& pass, int scanline)
{
    if (static_cast<int>(pass.size()) >= kMaxTraceEdges)
        VRK_RAISE_F(gMsgUnexpectedError, "Reached max trace edges: edges %d, scanline %d",
                    static_cast<int>(pass.size()), scanline);
}

void appendEdges(std::vector<SAAEdge>& to, const std::vector<SAAEdge>& from)
{
    try {
        to.insert(to.end(), from.begin(), from.end());
    } catch (const std::bad_alloc&) {
        VRK_RAISE_F(gMsgUnexpectedError, "Unable to allocate %u bytes for edge list.",
                    static_cast<unsigned>((to.size() + from.size()) * 8));
    }
}

}  // namespace

// A span is an unbroken run of pixels other than transparent. With transparent 0, the row 0 5 5 0
// 7 gives start 1 length 2 and start 4 length 1. The table needs at least rows entries; those
// beyond keep their old contents.
void buildSpanRows(const uint8_t* pixels, int width, int rows, int transparent, const char* name,
                   std::vector<SSpanRow>& table)
{
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = pixels + static_cast<size_t>(r) * static_cast<size_t>(width);
        SSpanRow& spans = table[static_cast<size_t>(r)];
        spans.count = 0;
        int start = -1;
        for (int x = 0; x < width; ++x) {
            if (row[x] != transparent) {
                if (start < 0) start = x;
                continue;
            }
            if (start < 0) continue;
            // Stops one short of the array's end, which keeps a slot for a span that runs to the
            // right border and is added after the loop without a test.
            if (spans.count >= SSpanRow::kMaxSpans - 1)
                VRK_RAISE_F(gMsgUnexpectedError, "Too many spans: bitmap %s, spans %d, scanline %d", name,
                            spans.count + 1, r);
            spans.start[spans.count] = start;
            spans.length[spans.count] = x - start;
            ++spans.count;
            start = -1;
        }
        if (start >= 0) {
            spans.start[spans.count] = start;
            spans.length[spans.count] = width - start;
            ++spans.count;
        }
    }
}

void traceEdges(const std::vector<SSpanRow>& table, int rows, int width, const STraceLimits& limits,
                std::vector<SAAEdge>& edges)
{
    std::vector<SAAEdge> pass;
    pass.reserve(kMaxTraceEdges);
    for (int s = 0; s + 1 < rows; ++s) {
        const SSpanRow& upper = table[static_cast<size_t>(s)];
        const SSpanRow& lower = table[static_cast<size_t>(s) + 1];
        for (int u = 0; u < upper.count; ++u) {
            const int h = upper.start[u];
            const int e = h + upper.length[u] - 1;
            const bool hasPrevUpper = u > 0;
            const int pu = hasPrevUpper ? upper.start[u - 1] + upper.length[u - 1] - 1 : 0;
            const bool hasNextUpper = u + 1 < upper.count;
            const int nu = hasNextUpper ? upper.start[u + 1] : 0;

            checkRoom(pass, s);
            if (h > 0) {
                for (int l = 0; l < lower.count; ++l) {
                    const int o = lower.start[l];
                    const int t = o + lower.length[l] - 1;
                    const bool hasPrevLower = l > 0;
                    const int pl = hasPrevLower ? lower.start[l - 1] + lower.length[l - 1] - 1 : 0;
                    // The lower span reaches further left: the outline steps out.
                    if (o < h - 1 && t >= h) {
                        // With h 10, o 6 and no earlier upper span ending past column 6, a slanted
                        // edge runs from (10, s) to (6, s + 1). If one ends at 8, the test below
                        // sees a gap of 10 - 8 - 1 = 1 and, within topGap, adds a flat edge across
                        // it instead.
                        if (!hasPrevUpper || pu <= o) {
                            addEdge(pass, s, h, s, o, s + 1, 0);
                            continue;
                        }
                        if (h - pu - 1 <= limits.topGap) {
                            addEdge(pass, s, pu, s, h, s, 0);
                            continue;
                        }
                    }
                    // The lower span starts inside the upper one: the outline steps in.
                    if (o > h + 1 && o <= e) {
                        // Here h 10 and o 14 give a length of 14 - 10 + 1 = 5, checked against
                        // edgeLength; the outward case has no such limit. An earlier lower span
                        // ending past h leaves a gap in the lower row, bridged by a flat edge if
                        // it is narrow enough.
                        if (!hasPrevLower || pl <= h) {
                            if (o - h + 1 <= limits.edgeLength) addEdge(pass, s, h, s, o, s + 1, 1);
                        } else if (o - pl - 1 <= limits.bottomGap) {
                            addEdge(pass, s, pl, s + 1, o, s + 1, 1);
                        }
                    }
                }
            }

            checkRoom(pass, s);
            if (e < width - 1) {
                for (int l = 0; l < lower.count; ++l) {
                    const int o = lower.start[l];
                    const int t = o + lower.length[l] - 1;
                    const bool hasNextLower = l + 1 < lower.count;
                    const int nl = hasNextLower ? lower.start[l + 1] : 0;
                    // A next upper span starting before t means a gap above the lower span, which
                    // is handled from the left side of that next span.
                    if (t > e + 1 && o <= e && !(hasNextUpper && nu < t)) {
                        addEdge(pass, s, e, s, t, s + 1, 0);
                    } else if (t < e - 1 && t >= h && !(hasNextLower && nl < e) && e - t + 1 <= limits.edgeLength) {
                        addEdge(pass, s, e, s, t, s + 1, 1);
                    }
                }
            }
        }
    }
    // Joined only at the end, so the limit counts this pass alone and an error raised while
    // tracing leaves edges as it was.
    appendEdges(edges, pass);
}

void smoothFrame(const uint8_t* frame, int width, int height, const STraceLimits& vertical,
                 const STraceLimits& horizontal, int transparent, const char* name, SSmoothWork& work,
                 SEdgeList& out)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    try {
        work.turned.resize(pixels);
    } catch (const std::bad_alloc&) {
        VRK_RAISE_F(gMsgUnexpectedError, "Unable to allocate %u bytes for temporary rotated bitmap.",
                    static_cast<unsigned>(pixels));
    }
    // The turned copy has width rows and the frame has height rows; one table serves both.
    work.spans.resize(static_cast<size_t>(std::max(width, height)));
    out.edges.clear();

    // Turned clockwise: source (x, y) goes to row x, column height - 1 - y.
    uint8_t* turned = work.turned.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = frame + static_cast<size_t>(y) * static_cast<size_t>(width);
        const size_t column = static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) turned[static_cast<size_t>(x) * static_cast<size_t>(height) + column] = row[x];
    }
    buildSpanRows(turned, height, width, transparent, name, work.spans);
    work.pass.clear();
    traceEdges(work.spans, width, height, vertical, work.pass);
    // Back into the frame: a turned point (x, y) is the frame's (y, h - 1 - x);
    // the upper point comes first, and on a tie the second one.
    for (SAAEdge& edge : work.pass) {
        // For height 200, frame point (5, 30) was turned to row 5, column 169, and 200 - 1 - 169
        // gives 30 again. The side value stays as traced.
        const int16_t ax = edge.y0, ay = static_cast<int16_t>(height - 1 - edge.x0);
        const int16_t bx = edge.y1, by = static_cast<int16_t>(height - 1 - edge.x1);
        if (ay < by) {
            edge.x0 = ax, edge.y0 = ay, edge.x1 = bx, edge.y1 = by;
        } else {
            edge.x0 = bx, edge.y0 = by, edge.x1 = ax, edge.y1 = ay;
        }
    }
    // These edges stay first in the list; the horizontal pass below appends its own after them.
    appendEdges(out.edges, work.pass);

    buildSpanRows(frame, width, height, transparent, name, work.spans);
    traceEdges(work.spans, height, width, horizontal, out.edges);
}

}  // namespace tools
