#include "globe/dll_globe_services.h"

#include "globe/globe.h"
#include "shell/addons/dll_records.h"

namespace {

SPosition enginePosition(const SDLLPosition& position)
{
    return SPosition(position.latitude, position.longitude, position.altitude, 1);
}

// Feet; 0 without a globe or a position.
float dllGetGroundElevation(SDLLPosition* position)
{
    if (!position || !gGlobe) return 0.0f;
    return static_cast<float>(gGlobe->GetElevation(enginePosition(*position), false));
}

// Without a globe the ground is taken as level: straight up.
SDLLVector* dllGetGroundNormal(SDLLVector* out, SDLLPosition* position)
{
    if (!out) return out;
    SVector normal(0.0, 1.0, 0.0);
    if (position && gGlobe) gGlobe->GetGroundNormal(normal, enginePosition(*position));
    *out = SDLLVector{normal.x, normal.y, normal.z};
    return out;
}

} // namespace

void installDLLGlobeServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllGetGroundElevation = &dllGetGroundElevation;
    p.dllGetGroundNormal = &dllGetGroundNormal;
}
