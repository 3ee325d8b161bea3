/*
 * Lets the globe run without its neighbours by giving a default answer wherever a hook is null,
 * and converts geographic positions to the renderer's fixed-point space. Eye and vertices share
 * one conversion, so they agree only while the gLatLon origin stays put between them.
 */
#include "globe/globe_draw_state.h"

#include <cmath>

#include "foundation/time/frame_time.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/ground_polygon.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"

SGlobeHooks gGlobeHooks;
SGlobeDrawState gGlobeDrawState;

int32_t globeLightState() { return gGlobeHooks.lightState ? gGlobeHooks.lightState() : 1; }
double globeLightValue() { return gGlobeHooks.lightValue ? gGlobeHooks.lightValue() : 1.0; }
int32_t globeFrameTime() { return gGlobeHooks.frameTime ? gGlobeHooks.frameTime() : gFrameTime; }
bool globeIsUserVehicle(void* context) {
  return gGlobeHooks.isUserVehicle ? gGlobeHooks.isUserVehicle(context) : false;
}
bool globeEditObjectExists() { return gGlobeHooks.editObjectExists ? gGlobeHooks.editObjectExists() : false; }
// Without a hook, out is left untouched, so read it only after a true result.
bool globeCursorPosition(SPosition& out) {
  return gGlobeHooks.cursorPosition ? gGlobeHooks.cursorPosition(out) : false;
}
bool globeGroundFog(double& heightFeet) { return gGlobeHooks.groundFog ? gGlobeHooks.groundFog(heightFeet) : false; }

namespace {

// Rounds to the nearest 1/256 ft: 1.5 ft gives 384. The int32_t result limits feet to just under
// 8,388,608 either way.
int32_t engineUnits(double feet) { return static_cast<int32_t>(std::lround(feet * 256.0)); }

}  // namespace

SIntVector groundEnginePoint(const SPosition& position) {
  const SVector v = position.VectorFrom(gLatLon->GetOrigin());
  return {engineUnits(v.x), engineUnits(v.y), engineUnits(v.z)};
}

void transformGroundPosition(EngineVertex& out, const SPosition& position) {
  transformVertex(out, groundEnginePoint(position));
  ++gGlobeDrawState.rotations;
  // Fog is taken from the geographic position, not from the transformed vertex.
  out.fog = fogLevelAtPosition(position);
}

void setGroundEye(const SPosition& eye) { gModelEye = groundEnginePoint(eye); }
