#pragma once
// Finding the antialiasing edges of one frame of an 8-bit image: the outline
// between opaque and transparent pixels is traced row by row, once across the
// rows and once across the columns (on a copy turned by 90 degrees), and every
// step that the limits let through becomes an edge between two pixel
// positions (see render/edge_list.h for how the engine draws them).
//
// Impossible frames end the work with the engine's exception, whose message
// is the tool's fatal text: more than 15 closed spans in a row ("Too many
// spans: ..."), more than 512 edges in one pass ("Reached max trace edges:
// ..."), or a buffer that cannot be allocated.
#include <cstdint>
#include <vector>

#include "render/pipeline/edge_list.h"

namespace tools {

// The spans of one row: maximal runs of pixels other than the transparent
// index, at most 16 (15 closed ones and one running to the row's end).
struct SSpanRow {
    static constexpr int kMaxSpans = 16;
    int count = 0;
    int start[kMaxSpans] = {};
    int length[kMaxSpans] = {};
};

// The three limits of one tracing pass.
struct STraceLimits {
    int topGap = 0;      // widest gap between two upper spans bridged along the upper row
    int bottomGap = 0;   // widest gap between two lower spans bridged along the lower row
    int edgeLength = 0;  // longest step (in pixels, both ends counted) that gets a bottom edge
};

// A pass never holds more edges than this.
inline constexpr int kMaxTraceEdges = 512;

// Builds the span records of rows rows of width pixels; name is the file
// named in the fatal message.
void buildSpanRows(const uint8_t* pixels, int width, int rows, int transparent, const char* name,
                   std::vector<SSpanRow>& table);

// Traces the edges between each row and the next and appends them.
void traceEdges(const std::vector<SSpanRow>& table, int rows, int width, const STraceLimits& limits,
                std::vector<SAAEdge>& edges);

// Buffers reused from frame to frame.
struct SSmoothWork {
    std::vector<uint8_t> turned;
    std::vector<SSpanRow> spans;
    std::vector<SAAEdge> pass;
};

// Both passes over one frame of width × height pixels (rows width bytes
// apart): the vertical pass on the frame turned clockwise, mapped back into
// frame coordinates, then the horizontal pass.
void smoothFrame(const uint8_t* frame, int width, int height, const STraceLimits& vertical,
                 const STraceLimits& horizontal, int transparent, const char* name, SSmoothWork& work,
                 SEdgeList& out);

}  // namespace tools
