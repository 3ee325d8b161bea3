#pragma once
// The reflection pass of shiny models: after a display-list model is drawn,
// its textured facets are drawn again, translucent, with "dnoise.raw" mapped
// by the direction in which each corner reflects the line of sight.
#include <cstdint>

// At most this many vertices carry reflection coordinates in one pass.
inline constexpr int kMaxMappedVertices = 3096;

// The pass for one model in the current object frame. Nothing with the
// environmentMap setting off, an 8-bit frame buffer, too little light or a
// list without its leading magnification, vertex and normal tables. A model
// with too many vertices is not reflected; that is reported once a run.
void EnvironmentMapModel(const int32_t* model);

// The light (0 .. 1) the reflection's strength follows: the situation's
// ambient light unless a test installs its own.
using EnvironmentAmbientSource = double (*)();
extern EnvironmentAmbientSource gEnvironmentAmbient;

// What the last pass did: the corners that got coordinates and the facets drawn.
struct SEnvironmentMapCounts {
    int corners = 0;
    int facets = 0;
};
const SEnvironmentMapCounts& lastEnvironmentMapCounts();
// Whether a record kind is one of the facets that are reflected.
bool isReflectedFacet(int32_t kind);
