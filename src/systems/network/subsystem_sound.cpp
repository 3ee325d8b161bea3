/*
 * Starts and stops one subsystem's sound through the hook table, keeping the handle so that a
 * second start does not open the sound twice.
 */
#include "systems/network/subsystem_sound.h"

SSubsystemSoundHooks gSubsystemSoundHooks;

void SSubsystemSound::SetState(int state)
{
    const SSubsystemSoundHooks& hooks = gSubsystemSoundHooks;
    if (state == 1) {
        // A sound that has run out is opened again.
        if (handle != 0 && hooks.isPlaying && hooks.isPlaying(handle)) return;
        if (name.getLength() == 0 || !hooks.openSound) return;
        handle = hooks.openSound(name.getText(), owner, kOpenMode, 0);
        if (handle != 0 && hooks.setFlags) hooks.setFlags(handle, kPlainFlags);
    } else if (state == 0) {
        if (handle == 0) return;
        if (hooks.stop) hooks.stop(handle);
        handle = 0;
    }
}
