#include "cockpit/gauges/gauge_sound.h"

#include "foundation/text/vrk_str.h"
#include "sound/library/engine_sfx_manager.h"

namespace {

void openWithSoundManager(const char* name, const void* owner)
{
    if (gSfxManager) gSfxManager->openSound(name, owner, 3, 0);
}

} // namespace

GaugeSoundPlayer gGaugeSoundPlayer = &openWithSoundManager;

void playGaugeSound(const VRKStr& name, const void* owner)
{
    if (name.getLength() == 0 || !gGaugeSoundPlayer) return;
    gGaugeSoundPlayer(name.getText(), owner);
}
