/*
 * Passes a gauge's sound name, with its owner as a bare address, to a replaceable player that
 * defaults to the engine's sound manager.
 */
#include "cockpit/gauges/gauge_sound.h"

#include "foundation/text/vrk_str.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"

namespace {

void openWithSoundManager(const char* name, const void* owner)
{
    if (gSfxManager) gSfxManager->openSound(name, owner, 3, 0);
}

} // namespace

GaugeSoundPlayer gGaugeSoundPlayer = &openWithSoundManager;

void playGaugeSound(const VRKStr& name, CEventHandler* owner)
{
    if (name.getLength() == 0 || !gGaugeSoundPlayer) return;
    // The cast comes before the conversion to a void pointer, since a base class part may lie at
    // another address than the vehicle.
    if (auto* vehicle = dynamic_cast<CVehicle*>(owner)) gGaugeSoundPlayer(name.getText(), vehicle);
    else gGaugeSoundPlayer(name.getText(), owner);
}
