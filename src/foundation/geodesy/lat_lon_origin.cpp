/*
 * Turns geographic positions into integer eye offsets for the renderer, through hooks that may be
 * null. Both eye setters overwrite one shared offset, and a new origin counts only from the next
 * eye update.
 */
#include "foundation/geodesy/lat_lon_origin.h"

#include <cmath>

SetViewPositionHook gSetViewPositionHook = nullptr;
SetVertexHook gSetVertexHook = nullptr;
float gEngineScale = 256.0f;

static CLatLonOrigin gLatLonInstance;
CLatLonOrigin* gLatLon = &gLatLonInstance;

static SVector gEyeOffset;

const SVector& CLatLonOrigin::SetEyePosition(const SPosition& eye) {
  eye_ = eye;
  gEyeOffset = origin_.VectorFrom(eye_);
  if (gSetViewPositionHook) {
    gSetViewPositionHook(static_cast<int32_t>(std::lround(gEyeOffset.x * gEngineScale)),
                         static_cast<int32_t>(std::lround(gEyeOffset.y * gEngineScale)),
                         static_cast<int32_t>(std::lround(gEyeOffset.z * gEngineScale)));
  }
  return gEyeOffset;
}

void CLatLonOrigin::SetEyeAltitude(float altitude) {
  // Sharing the origin's latitude and longitude makes x and z 0; 100 feet above it, y is -100,
  // sent as -25600 at scale 256.
  eye_.latitude = origin_.latitude;
  eye_.longitude = origin_.longitude;
  eye_.altitude = altitude;
  gEyeOffset = origin_.VectorFrom(eye_);
  if (gSetViewPositionHook) {
    gSetViewPositionHook(static_cast<int32_t>(gEyeOffset.x * gEngineScale),
                         static_cast<int32_t>(gEyeOffset.y * gEngineScale),
                         static_cast<int32_t>(gEyeOffset.z * gEngineScale));
  }
}

EngineVertex* CLatLonOrigin::TransformFromPosition(int vertexIndex, const SPosition& position) {
  // The eye stays here afterwards, even when null is returned; the vertex therefore sits at zero.
  SetEyePosition(position);
  if (!gSetVertexHook) return nullptr;
  return gSetVertexHook(vertexIndex, 0, 0, 0);
}
