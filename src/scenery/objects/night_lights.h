#pragma once
// Buildings at night: after a model's display list is drawn, its textured
// facets are drawn again, translucently, with "night" copies of its textures
// in which the dark, evenly coloured areas (window panes) glow warm white,
// and models 100 ft high or more get red glows on their top corners.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"

inline constexpr int kNightSlots = 32;

// The night pass over a display list: 1 when it ran, 0 when a texture of the
// list is not 256 texels wide (the list was drawn plainly).
int drawNightLights(int32_t* list);
// Selects the night copy of the record's texture, making it on first use; 0
// for a texture that is not 256 wide.
int selectNightTexture(uint8_t* record);
// The red lights of a vertex-list record: the top corners of its box.
void findRoofLights(const int32_t* record);
void drawNightFacet(int32_t* facet);
void drawRedLights();

// The night slot bound to a source texture name, -1 when none.
int nightSlotOf(const char* sourceName);
// The red lights found last, in model units.
int roofLightCount();
SIntVector roofLight(int index);
// The recoloured palette entry of a colour: dark colours a warm white, bright
// ones black.
void nightColour(uint8_t& red, uint8_t& green, uint8_t& blue);
// Forgets every binding (a new run).
void resetNightLights();
