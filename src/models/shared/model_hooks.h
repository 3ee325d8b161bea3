#pragma once
// What models ask of subsystems that are not built yet: the night lights of
// the world objects, the sky's environment maps and ground shadows, and the
// articulated models' part callbacks. Each owner installs its function; an unset one is described at
// its entry. Tests install recording fakes.
#include <cstdint>

class CModel;
struct SVector;

struct SModelHooks {
    // Draws an MRGL list lit for the night (the list, then a translucent pass
    // with light-coloured copies of its textures); 0 when a texture of the
    // list cannot be lit. Unset: the list is drawn plainly and 1 is returned.
    int (*drawNightLitModel)(int32_t* list) = nullptr;
    // Draws the environment-mapped reflection of the list just drawn. Unset:
    // nothing.
    void (*environmentMapModel)(int32_t* list) = nullptr;
    // Projects a model's polygons onto the ground along the light. Unset:
    // nothing.
    void (*drawModelShadow)(int32_t* list, const SVector& lightA, const SVector& lightB) = nullptr;
    // Projects one facet record (its corners index the vertex list, an MRGL
    // vertex-list record of 1/256 ft) along the unit light direction, with the
    // texture selected before. Unset: nothing.
    void (*projectFacetShadow)(const int32_t* facet, const int32_t* vertexList, const double lightDirection[3],
        const SVector& lightA, const SVector& lightB) = nullptr;
    // Removes every part draw callback of an articulated model (installed
    // with the models). Unset: callbacks stay until their tree goes.
    void (*removePartCallbacks)(CModel& model) = nullptr;
};
extern SModelHooks gModelHooks;
