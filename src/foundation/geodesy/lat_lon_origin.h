#pragma once
// The geographic origin that turns positions into the renderer's integer eye
// coordinates (1/256 foot). The renderer lies above this library, so it installs
// the two operations used here: its world eye position setter and its vertex setter.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"

struct EngineVertex;

using SetViewPositionHook = void (*)(int32_t x, int32_t y, int32_t z);
// Fills the renderer's vertex of that index from a point in engine units and returns it.
using SetVertexHook = EngineVertex* (*)(int index, int32_t x, int32_t y, int32_t z);
extern SetViewPositionHook gSetViewPositionHook;
extern SetVertexHook gSetVertexHook;

// Engine units per foot.
extern float gEngineScale;

class CLatLonOrigin {
 public:
  void SetOrigin(const SPosition& origin) { origin_ = origin; }
  SPosition GetOrigin() const { return origin_; }
  const SPosition& GetEye() const { return eye_; }
  // Stores the eye and writes the renderer's eye position (the offset from the
  // eye to the origin, rounded); returns that offset in feet in one shared
  // vector that each call overwrites.
  const SVector& SetEyePosition(const SPosition& eye);
  // The eye above the origin at an altitude (feet); the eye position is truncated.
  void SetEyeAltitude(float altitude);
  EngineVertex* TransformFromPosition(int vertexIndex, const SPosition& position);

 private:
  SPosition origin_;
  SPosition eye_;
};

extern CLatLonOrigin* gLatLon;
