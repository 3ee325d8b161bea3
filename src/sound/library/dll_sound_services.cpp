#include "sound/library/dll_sound_services.h"

#include "shell/addons/dll_records.h"
#include "sound/library/engine_sfx_manager.h"

namespace {

int32_t dllPlaySound(const char* name) { return name ? gSfxManager->play(name) : 0; }
int32_t dllStopSound(int32_t sound) { return gSfxManager->stop(sound) ? 1 : 0; }
int32_t dllIsSoundPlaying(int32_t sound) { return gSfxManager->isPlaying(sound) ? 1 : 0; }
int32_t dllSetSoundVolume(int32_t sound, float volume) { return gSfxManager->setVolume(sound, volume) ? 1 : 0; }

// The add-on's doubles go on as floats. The position is the engine's
// geodetic triple in the listener's order (longitude, latitude, altitude),
// which the manager turns into the voice's place around the listener; the
// second and third vectors are the voice's direction and velocity.
template <bool (CEngineSfxManager::*kSet)(int32_t, float, float, float)>
int32_t setSoundVector(int32_t sound, SDLLVector* vector)
{
    if (!vector) return 0;
    const bool done = (gSfxManager->*kSet)(sound, static_cast<float>(vector->x), static_cast<float>(vector->y),
        static_cast<float>(vector->z));
    return done ? 1 : 0;
}

// The rate is the voice's pitch, taken at once.
int32_t dllSetSoundRate(int32_t sound, float rate) { return gSfxManager->setPitch(sound, rate, 0.0f) ? 1 : 0; }

} // namespace

void installDLLSoundServices()
{
    SDLLServices& p = providedDLLServices();
    p.dllPlaySound = &dllPlaySound;
    p.dllStopSound = &dllStopSound;
    p.dllIsSoundPlaying = &dllIsSoundPlaying;
    p.dllSetSoundVolume = &dllSetSoundVolume;
    p.dllSetSoundPosition = &setSoundVector<&CEngineSfxManager::setPosition>;
    p.dllSetSoundVector2 = &setSoundVector<&CEngineSfxManager::setDirection>;
    p.dllSetSoundVector3 = &setSoundVector<&CEngineSfxManager::setVelocity>;
    p.dllSetSoundRate = &dllSetSoundRate;
}
