/*
 * Carries the voice recorder's sound calls to the engine and reduces their results to 1 or 0.
 * Freeing and starting a named sound go through gSfxManager, while registering samples and running
 * the microphone go to the mixer's manager. What ReadCapture hands out is on loan until
 * EndCaptureRead gives it back.
 */
#include "cockpit/clocks/clock_recorder_sound.h"

#include "sound/library/engine_sfx_manager.h"
#include "sound/library/sfx_systems.h"

namespace {

// Playing goes through the engine's manager like every other cockpit sound;
// caller-owned samples and the microphone are rows only the mixer system
// has, so they go to it directly.
class CEngineClockRecorderSound : public CClockRecorderSound {
public:
    int FreeSound(const char* name, int32_t stop) override { return gSfxManager->unload(name, stop) ? 1 : 0; }
    int CreateSoundFromSamples(const char* name, uint8_t* samples, int32_t count, int32_t bits,
        int32_t rate) override
    {
        return MURO::mixerSfxManager().defineSample(name, bits, samples, count, rate) ? 1 : 0;
    }
    int StartSound(const char* name) override { return gSfxManager->play(name) != 0 ? 1 : 0; }
    int SetCaptureFormat(int32_t bufferSize, int32_t rate, int32_t bits, int32_t channels) override
    {
        return MURO::mixerSfxManager().setCaptureFormat(bufferSize, rate, bits, channels) ? 1 : 0;
    }
    int StartCapture() override { return MURO::mixerSfxManager().openCapture() ? 1 : 0; }
    int StopCapture() override { return MURO::mixerSfxManager().closeCapture() ? 1 : 0; }
    int IsCapturing() override { return MURO::mixerSfxManager().isCaptureOpen() ? 1 : 0; }
    int ReadCapture(void** first, int32_t* firstCount, void** second, int32_t* secondCount) override
    {
        if (!MURO::mixerSfxManager().isCaptureOpen()) return 0;
        if (!MURO::mixerSfxManager().readCapture(first, firstCount, second, secondCount)) return 0;
        // One filled piece is enough: counts of 0 and 120 give 1, while a read that succeeds with
        // two empty pieces gives 0.
        return *firstCount > 0 || *secondCount > 0 ? 1 : 0;
    }
    int EndCaptureRead() override
    {
        // With the capture closed there is nothing to give back, which counts as success.
        if (!MURO::mixerSfxManager().isCaptureOpen()) return 1;
        return MURO::mixerSfxManager().releaseCapture() ? 1 : 0;
    }
};

} // namespace

CClockRecorderSound& engineClockRecorderSound()
{
    // Built on the first call, so the pointer below gets a finished object during start-up.
    static CEngineClockRecorderSound sound;
    return sound;
}

CClockRecorderSound* gClockRecorderSound = &engineClockRecorderSound();
