#pragma once
// The model shadow projector: a model's textured facets slid along the light
// onto a ground plane and drawn with the centre of "shadow.raw", for models
// that carry no shadow model of their own.
#include <cstdint>

#include "foundation/math/vector.h"

// Light this close to the plane (|L . n| below it) casts no projected shadow.
inline constexpr double kGrazingLight = 0.15;
// Feet a lifted shadow is moved back toward the light, off the ground.
inline constexpr double kShadowLift = 5.0;

// The display list must start with its magnification; every textured facet
// after the vertex table is projected. Nothing in heavy fog or grazing light.
void ProjectModelShadow(const int32_t* list, const SVector& planeNormal, const SVector& planePoint, int lift);
// One facet (an MRGL record of the textured layout) whose corners index the
// vertex-list record `vertices`; light is the direction the light travels.
// The corners become engine vertices firstVertex onward.
void ProjectFacetShadow(const int32_t* facet, const int32_t* vertices, const SVector& light,
    const SVector& planeNormal, const SVector& planePoint, int lift, int firstVertex);
// Whether a record kind is one of the textured facets that cast projected shadows.
bool castsProjectedShadow(int32_t kind);
