// The mixer system's handle operations: each checks the handle under the
// library lock and changes the voice; a dead handle (its voice ended, even
// when the slot plays another voice now) changes nothing.
#include <algorithm>

#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"
#include "sound/music/red_book.h"

namespace MURO {

namespace {

// Runs change on the voice of a valid handle under the lock; false otherwise.
template <class Change> bool withVoice(int32_t handle, Change change)
{
    // The lock is held until change returns, so the mixer thread cannot be using the voice
    // meanwhile. The reference must not be kept beyond that. True means that change ran, not that
    // it found anything to alter.
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    SVoice* voice = voiceOfHandle(handle);
    if (!voice) return false;
    change(*voice);
    return true;
}

// The tag is passed as a pointer to member, so one loop serves tag1 and tag2. The tag must equal
// the value exactly; there is no mask, and no match is not reported.
template <class Change> void withTaggedVoices(int32_t SVoice::*tag, int32_t value, Change change)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    for (int32_t i = 0; i < kVoiceSlots; ++i) {
        SVoice& voice = voiceSlot(i);
        // Slots that are inactive or of kind 0 are passed over, as mixBlock does, since their tags
        // may be left from an earlier voice.
        if (voice.active && voice.kind != 0 && voice.*tag == value) change(voice);
    }
}

bool setVoiceVector(int32_t handle, SSoundVector SVoice::*vector, float x, float y, float z)
{
    // The components are written before update, and both happen under withVoice's lock, so the
    // next block sees either the old vector or the new one.
    return withVoice(handle, [&](SVoice& voice) {
        SSoundVector& target = voice.*vector;
        target.local[0] = x;
        target.local[1] = y;
        target.local[2] = z;
        target.update();
    });
}

} // namespace

bool CMixerSfxManager::isPlaying(int32_t handle)
{
    // CD handles are sorted out first, because they do not stand for a voice slot and
    // voiceOfHandle must not be asked about them.
    if (isRedBookHandle(handle)) return isRedBookHandleValid(handle);
    CLibraryLockGuard guard;
    // Without an open device nothing counts as playing, even if the handle still finds a voice.
    return guard.ok() && gOutput.deviceOpen && voiceOfHandle(handle) != nullptr;
}

// A CD handle stops the CD.
bool CMixerSfxManager::stop(int32_t handle)
{
    // An outdated CD handle returns false and leaves the CD alone, so it cannot stop a play that
    // was started later.
    if (isRedBookHandle(handle)) return isRedBookHandleValid(handle) && stopRedBook();
    return withVoice(handle, [](SVoice& voice) { stopVoice(voice, false); });
}

// A mask of -1 has every bit set, so both tags are compared whole. The two calls below pass 0 as
// value and mask for the tag they leave out of the test.
int32_t CMixerSfxManager::stopByTags(int32_t tag1, int32_t tag2) { return stopVoicesByTags(tag1, -1, tag2, -1); }
int32_t CMixerSfxManager::stopByTag1(int32_t value, int32_t mask) { return stopVoicesByTags(value, mask, 0, 0); }
int32_t CMixerSfxManager::stopByTag2(int32_t value, int32_t mask) { return stopVoicesByTags(0, 0, value, mask); }

bool CMixerSfxManager::setPlayFrame(int32_t handle, uint32_t frame)
{
    return withVoice(handle, [frame](SVoice& voice) {
        const SSample* sample = voice.sampleState.sample;
        // A voice without a sample counts as 0 frames long, so any frame takes the branch for the
        // end. Since frame is unsigned, a negative number passed in becomes huge and ends there
        // too.
        const uint32_t frames = sample && sample->frames > 0 ? static_cast<uint32_t>(sample->frames) : 0;
        // The part between two frames is dropped, so play goes on exactly at the frame asked for.
        voice.sampleState.fraction = 0;
        // At or past the end there is nothing left to play: the voice ends at
        // its next block, and no routine reads past the data.
        if (frame >= frames) {
            // With 1000 frames, a request for 1000 or more leaves the position at 999, the last
            // valid frame, and loop state 0 marks the end.
            voice.sampleState.position = frames > 0 ? static_cast<int32_t>(frames - 1) : 0;
            voice.sampleState.loopState = 0;
            return;
        }
        // Here frame is below frames, so the sample cannot be null in the line that follows. A
        // loop state other than 0 is kept; an ended one is rebuilt from the loop mode, 0 giving 1
        // and 2 giving 3.
        voice.sampleState.position = static_cast<int32_t>(frame);
        // Moved back from past the end before the voice was ended: it plays on.
        if (voice.sampleState.loopState == 0) voice.sampleState.loopState = sample->loopMode == 0 ? 1 : sample->loopMode + 1;
    });
}

void CMixerSfxManager::setPositionDouble(int32_t, double, double, double) {}

bool CMixerSfxManager::setPosition(int32_t handle, float x, float y, float z)
{
    return setVoiceVector(handle, &SVoice::position, x, y, z);
}

void CMixerSfxManager::setDirectionDouble(int32_t, double, double, double) {}

bool CMixerSfxManager::setDirection(int32_t handle, float x, float y, float z)
{
    return setVoiceVector(handle, &SVoice::direction, x, y, z);
}

void CMixerSfxManager::setVelocityDouble(int32_t, double, double, double) {}

bool CMixerSfxManager::setVelocity(int32_t handle, float x, float y, float z)
{
    return setVoiceVector(handle, &SVoice::velocity, x, y, z);
}

// The value is stored as given, without the clamping to 0 to 1 that the effects and music volumes
// get.
bool CMixerSfxManager::setVolume(int32_t handle, float volume)
{
    return withVoice(handle, [volume](SVoice& voice) { voice.volume = volume; });
}

void CMixerSfxManager::setVolumeByTag1(int32_t value, float volume)
{
    withTaggedVoices(&SVoice::tag1, value, [volume](SVoice& voice) { voice.volume = volume; });
}

void CMixerSfxManager::setVolumeByTag2(int32_t value, float volume)
{
    withTaggedVoices(&SVoice::tag2, value, [volume](SVoice& voice) { voice.volume = volume; });
}

// Only the target and the time left are set here; the pitch the voice has now is not touched. A
// second call replaces both, so an unfinished ramp takes the new target and time.
bool CMixerSfxManager::setPitch(int32_t handle, float pitch, float seconds)
{
    return withVoice(handle, [pitch, seconds](SVoice& voice) {
        voice.pitchTarget = pitch;
        voice.pitchRampLeft = seconds;
    });
}

bool CMixerSfxManager::setPitchOverFrame(int32_t handle, float pitch)
{
    // With a frame time of 0.02 the ramp gets 0.02 seconds. Before init has installed a source it
    // gets 0.
    return setPitch(handle, pitch, gFrameTimeSource ? gFrameTimeSource() : 0.0f);
}

void CMixerSfxManager::setRolloffDouble(int32_t, double) {}

bool CMixerSfxManager::setRolloff(int32_t handle, float factor)
{
    return withVoice(handle, [factor](SVoice& voice) { voice.rolloff = factor; });
}

bool CMixerSfxManager::setDuck(int32_t handle, float factor)
{
    return withVoice(handle, [factor](SVoice& voice) { voice.duckFactor = factor; });
}

bool CMixerSfxManager::setEndCallback(int32_t handle, SoundEndCallback callback)
{
    return withVoice(handle, [callback](SVoice& voice) { voice.endCallback = callback; });
}

bool CMixerSfxManager::setStartDelay(int32_t handle, float seconds)
{
    // A negative delay is kept as 0, so the stored delay does not start below zero.
    return withVoice(handle, [seconds](SVoice& voice) { voice.startDelay = seconds < 0.0f ? 0.0f : seconds; });
}

float CMixerSfxManager::getDuration(int32_t handle)
{
    float seconds = 0.0f;
    withVoice(handle, [&seconds](SVoice& voice) {
        const SSample* sample = voice.sampleState.sample;
        // 44100 frames at 22050 Hz give 2 seconds. This is the sample's own length: pitch, loops
        // and start delay are not counted. A dead handle, or a voice without a usable sample,
        // leaves 0.
        if (sample && sample->rate > 0) seconds = static_cast<float>(sample->frames) / static_cast<float>(sample->rate);
    });
    return seconds;
}

float CMixerSfxManager::getPlayTime(int32_t handle)
{
    // -1 tells a dead handle or a missing sample from a voice at its very start, which gives 0.
    // Position 11025 at 22050 Hz gives 0.5. After a loop the time falls back with the position.
    float seconds = -1.0f;
    withVoice(handle, [&seconds](SVoice& voice) {
        const SSample* sample = voice.sampleState.sample;
        if (sample && sample->rate > 0)
            seconds = static_cast<float>(voice.sampleState.position) / static_cast<float>(sample->rate);
    });
    return seconds;
}

int32_t CMixerSfxManager::getPlayFrame(int32_t handle)
{
    // As in getPlayTime, -1 means that there is no position to report, while 0 is the first frame.
    int32_t frame = -1;
    withVoice(handle, [&frame](SVoice& voice) {
        if (voice.sampleState.sample) frame = voice.sampleState.position;
    });
    return frame;
}

bool CMixerSfxManager::setTags(int32_t handle, int32_t tag1, int32_t tag2)
{
    return withVoice(handle, [tag1, tag2](SVoice& voice) {
        voice.tag1 = tag1;
        voice.tag2 = tag2;
    });
}

bool CMixerSfxManager::setTag1(int32_t handle, int32_t tag1)
{
    return withVoice(handle, [tag1](SVoice& voice) { voice.tag1 = tag1; });
}

bool CMixerSfxManager::setTag2(int32_t handle, int32_t tag2)
{
    return withVoice(handle, [tag2](SVoice& voice) { voice.tag2 = tag2; });
}

bool CMixerSfxManager::getTags(int32_t handle, int32_t* tag1, int32_t* tag2)
{
    // Either pointer may be null when only one tag is wanted. For a dead handle neither is
    // written, so the result must be checked before the values are used.
    return withVoice(handle, [tag1, tag2](SVoice& voice) {
        if (tag1) *tag1 = voice.tag1;
        if (tag2) *tag2 = voice.tag2;
    });
}

bool CMixerSfxManager::setFlags(int32_t handle, int32_t bits)
{
    // Bits are only added, and clearFlags only removes them: flags 1 with bits 4 become 5, and
    // clearing 1 then leaves 4. The other flags survive both calls.
    return withVoice(handle, [bits](SVoice& voice) { voice.flags |= bits; });
}

bool CMixerSfxManager::clearFlags(int32_t handle, int32_t bits)
{
    return withVoice(handle, [bits](SVoice& voice) { voice.flags &= ~bits; });
}

bool CMixerSfxManager::getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate,
    int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd)
{
    return withVoice(handle, [&](SVoice& voice) {
        const SSample* sample = voice.sampleState.sample;
        // The handle was valid, so the call still returns true, but no output is written. Callers
        // should set their variables beforehand.
        if (!sample) return;
        // Keeps the index within the loop arrays whatever the voice holds. A sample without loops
        // reports 0 for both start and end.
        const int32_t loop = std::clamp(voice.sampleState.loopIndex, 0, kMaxLoops - 1);
        const bool loops = sample->loopCount > 0;
        const std::pair<int32_t*, int32_t> outs[] = {{bits, sample->bits}, {frames, sample->frames},
            {bytes, sample->bytes}, {rate, sample->rate}, {loopMode, sample->loopMode},
            {loopStart, loops ? sample->loopStarts[loop] : 0}, {loopEnd, loops ? sample->loopEnds[loop] : 0}};
        for (const auto& [out, value] : outs)
            if (out) *out = value;
    });
}

// On success the library lock stays held, so the caller can work on the voice directly and must
// then call unlockVoice with the same handle on the same thread. On null nothing is held and no
// unlock is due.
SVoice* CMixerSfxManager::lockVoice(int32_t handle)
{
    if (!takeLibraryLock()) return nullptr;
    SVoice* voice = voiceOfHandle(handle);
    if (!voice) releaseLibraryLock();
    return voice;
}

void CMixerSfxManager::unlockVoice(int32_t handle)
{
    // The lock is released only for a handle that is still valid, so the voice must not be ended
    // between lockVoice and this call. A handle that was already dead at lockVoice releases
    // nothing here, which matches the null it got.
    if (voiceOfHandle(handle)) releaseLibraryLock();
}

} // namespace MURO
