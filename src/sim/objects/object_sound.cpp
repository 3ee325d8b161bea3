/*
 * Passes the sound requests of world objects through one shared hook table, testing each entry by
 * itself, so a partly filled table works too.
 */
#include "sim/objects/object_sound.h"

SObjectSoundHooks gObjectSoundHooks;

int32_t startObjectSound(const char* fileName, const SPosition& position, double volume)
{
    // The null test comes first, since the next one reads the name's first character.
    if (!fileName || !*fileName || !gObjectSoundHooks.start) return 0;
    return gObjectSoundHooks.start(fileName, position, volume);
}

void stopObjectSound(int32_t handle)
{
    if (handle != 0 && gObjectSoundHooks.stop) gObjectSoundHooks.stop(handle);
}

bool isObjectSoundPlaying(int32_t handle)
{
    return handle != 0 && gObjectSoundHooks.isPlaying && gObjectSoundHooks.isPlaying(handle) != 0;
}

void moveObjectSound(int32_t handle, const SPosition& position)
{
    if (handle != 0 && gObjectSoundHooks.move) gObjectSoundHooks.move(handle, position);
}
