/*
 * Keeps a fixed table of voices, starts and stops sounds in it, and works out for each output
 * block how loud and at what pitch a voice plays. A slot goes from the free stack to the active
 * list, has its settings filled in and is marked active last; stopping runs the voice's release
 * operation, then clears the slot and pushes it back. For a block, selectVoicesForBlock gathers
 * the active voices, updates duck level, gains and pitches, then ranks them and picks the ones to
 * render. Starting, stopping and selecting run under the library lock.
 */
#include "sound/library/voices.h"

#include <algorithm>
#include <cmath>

#include "sound/library/sample_cache.h"
#include "sound/library/sound_library.h"
#include "sound/library/voice_render.h"

namespace MURO {

SListener gListener;

namespace {

SVoice gVoices[kVoiceSlots];
// Linked through nextActive, newest first. A slot is linked as soon as it is taken, so walkers
// must still test active.
SVoice* gActiveVoices = nullptr;
// A stack: entries 0 to gFreeSlotCount - 1 are the free slot indices, and the slot freed last is
// reused first.
int32_t gFreeSlots[kVoiceSlots];
int32_t gFreeSlotCount = 0;

// Sound's speed in feet a second: the Doppler factor's scale.
constexpr float kSpeedOfSound = 1116.4f;
constexpr float kBaseGain = 0.67f;
// Fades and ramps that end within this many seconds of a block's end end in
// that block: block lengths do not add up exactly in floats.
constexpr float kTimeSlack = 1.0e-5f;

// Gives back the use that playVoice counted on the sample. Clearing the state drops the pointer,
// so a repeated release cannot count down twice.
void sampleVoiceRelease(SVoice& voice)
{
    if (SSample* sample = voice.sampleState.sample)
        if (sample->useCount > 0) --sample->useCount;
    voice.sampleState = SSampleState();
}

float sampleVoiceVolumeScale(const SVoice& voice)
{
    return voice.sampleState.sample ? voice.sampleState.sample->volumeScale : 1.0f;
}

float baseVolumeScale(const SVoice&) { return 1.0f; }

const SVoiceOps kSampleVoiceOps = {&mixSampleVoice, nullptr, nullptr, &sampleVoiceRelease, &sampleVoiceVolumeScale};
// For slots without a sound: with release null, stopVoice skips that step.
const SVoiceOps kBaseVoiceOps = {nullptr, nullptr, nullptr, nullptr, &baseVolumeScale};

// Valid just for a reference into gVoices itself; a copy of a voice would give a meaningless
// index.
int32_t slotIndex(const SVoice& voice) { return static_cast<int32_t>(&voice - gVoices); }

int32_t handleOf(const SVoice& voice) { return voiceHandle(voice); }

void unlinkActive(SVoice& voice)
{
    // Walking the links rather than the voices lets the head and a middle entry be removed the
    // same way. A voice that is not linked changes nothing in the list.
    for (SVoice** link = &gActiveVoices; *link; link = &(*link)->nextActive)
        if (*link == &voice) {
            *link = voice.nextActive;
            break;
        }
    voice.nextActive = nullptr;
}

// The slot goes back to the free list, cleared.
void freeSlot(SVoice& voice)
{
    // Must come before the clearing, which wipes the nextActive needed to close the gap in the
    // list.
    unlinkActive(voice);
    voice = SVoice();
    voice.ops = &kBaseVoiceOps;
    voice.echoTaps = voice.echoTable;
    // Free a slot once per take: a second push would list its index twice and hand one slot to two
    // sounds.
    gFreeSlots[gFreeSlotCount++] = slotIndex(voice);
}

bool tagsMatch(const SVoice& voice, int32_t value1, int32_t mask1, int32_t value2, int32_t mask2)
{
    // Just the bits set in a mask are compared, so a mask of 0 matches any tag. Value 0x12 with
    // mask 0xF0 matches tags whose bits 4 to 7 are 0x10, such as 0x1F.
    return (voice.tag1 & mask1) == (value1 & mask1) && (voice.tag2 & mask2) == (value2 & mask2);
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void SSoundVector::update()
{
    // The reference is read anew at each update, so a voice follows a moving object; the three
    // floats must stay valid while the voice uses them.
    for (int i = 0; i < 3; ++i) value[i] = reference ? local[i] + reference[i] : local[i];
}

void resetVoices()
{
    gActiveVoices = nullptr;
    gFreeSlotCount = 0;
    // Slot 0 is taken first.
    for (int32_t i = kVoiceSlots - 1; i >= 0; --i) {
        gVoices[i] = SVoice();
        gVoices[i].ops = &kBaseVoiceOps;
        gVoices[i].echoTaps = gVoices[i].echoTable;
        gFreeSlots[gFreeSlotCount++] = i;
    }
    gListener = SListener();
}

SVoice& voiceSlot(int32_t index) { return gVoices[index]; }

// The low 8 bits hold the slot and the next 23 the serial, with the sign bit kept clear: serial 5
// in slot 3 gives 5 * 256 + 3 = 1283. A new serial for each start makes old handles to a reused
// slot fail in voiceOfHandle.
int32_t voiceHandle(const SVoice& voice) { return ((voice.serial << 8) & 0x7FFFFFFF) | slotIndex(voice); }

SVoice* voiceOfHandle(int32_t handle)
{
    const int32_t serial = (handle >> 8) & 0x7FFFFF;
    const int32_t index = handle & 0xFF;
    // The index byte can hold 140 to 255, which are no slots, and serial 0 marks a slot without a
    // sound, so handle 0 finds nothing.
    if (handle < 0 || serial == 0 || index >= kVoiceSlots) return nullptr;
    SVoice& voice = gVoices[index];
    if (!voice.active || voice.kind == 0 || voice.serial != serial) return nullptr;
    return &voice;
}

void setSoundCategory(int32_t index) { gVolume.currentCategory = index; }

int32_t playVoice(const char* name, float x, float y, float z, const float* reference, int32_t flags,
    bool keepLocked)
{
    CLibraryLockGuard guard;
    if (!guard.ok() || !gOutput.outputRunning || !mayStartVoice(flags)) return 0;
    SVoice* taken = takeVoiceSlot(1, &kSampleVoiceOps);
    if (!taken) return 0;
    SVoice& voice = *taken;
    // The slot is taken before the sample is loaded, so a failed load has to hand it back.
    SSample* sample = loadSample(name, 0);
    if (!sample) {
        releaseVoiceSlot(voice);
        return 0;
    }
    ++sample->useCount;
    startVoiceDefaults(voice, x, y, z, reference, flags);
    // Indexed by the sample's loop mode, clamped to 0..2: no loop plays to the end, 1 loops
    // forward, 2 starts ping-pong in the forward direction.
    static const int32_t kLoopStates[] = {1, 2, 3};
    voice.sampleState = {sample, 0, 0, kLoopStates[std::clamp(sample->loopMode, 0, 2)], 0,
        static_cast<float>(sample->rate)};
    // The caller adjusts the voice before the mixer sees it, and unlocks.
    if (keepLocked) takeLibraryLock();
    // Set last, because selection and the tag searches pass over a voice that is not active.
    voice.active = 1;
    return handleOf(voice);
}

bool mayStartVoice(int32_t flags)
{
    if (gVolume.muted) return false;
    if (flags & kFlagMusic) return gVolume.modMusicEnabled;
    // The category wraps at 32, so category 33 tests bit 1 of the mask.
    return (gVolume.categoryMask & (1u << (gVolume.currentCategory & 31))) != 0;
}

SVoice* takeVoiceSlot(int32_t kind, const SVoiceOps* ops)
{
    CLibraryLockGuard guard;
    if (!guard.ok() || gFreeSlotCount == 0) return nullptr;
    SVoice& voice = gVoices[gFreeSlots[--gFreeSlotCount]];
    voice.kind = kind;
    voice.ops = ops;
    // Linked at the head while active is still 0; the caller fills in the settings and then sets
    // active, or calls releaseVoiceSlot.
    voice.nextActive = gActiveVoices;
    gActiveVoices = &voice;
    voice.serial = takeSerial();
    return &voice;
}

void releaseVoiceSlot(SVoice& voice)
{
    CLibraryLockGuard guard;
    freeSlot(voice);
}

void startVoiceDefaults(SVoice& voice, float x, float y, float z, const float* reference, int32_t flags)
{
    voice.category = gVolume.currentCategory;
    voice.priority = 1000;
    voice.position.local[0] = x;
    voice.position.local[1] = y;
    voice.position.local[2] = z;
    voice.position.reference = reference;
    voice.position.update();
    voice.flags = flags;
    voice.volume = 1.0f;
    voice.pitch = voice.pitchTarget = 1.0f;
    voice.rolloff = 1.0f;
    voice.volumeTarget = 1.0f;
    // A negative value means no fade; 0 would count as a fade ending in the next block.
    voice.fadeLeft = -1.0f;
    voice.duckFactor = 1.0f;
    voice.startDelay = 0.0f;
    voice.tag1 = voice.tag2 = 0;
    for (SEchoTap& tap : voice.echoTable) tap = SEchoTap();
    voice.echoTaps = voice.echoTable;
    voice.endCallback = nullptr;
    // The pointer is kept, not the numbers, so a later change to that gain vector reaches the
    // playing voice at its next update.
    voice.gains = (flags & kFlagMusic) ? gVolume.musicGains : gVolume.effectsGains;
    voice.direction = SSoundVector();
    voice.velocity = SSoundVector();
}

void stopVoice(SVoice& voice, bool naturalEnd)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    // Copied now because freeSlot clears the voice before the callback gets its tags.
    const int32_t tag1 = voice.tag1;
    const int32_t tag2 = voice.tag2;
    SoundEndCallback callback = nullptr;
    if (voice.active) {
        voice.active = 0;
        if (naturalEnd) callback = voice.endCallback;
    }
    voice.serial = 0;
    if (voice.ops && voice.ops->release) voice.ops->release(voice);
    freeSlot(voice);
    // Called after the slot is free, so the callback may start a new sound in it. The library lock
    // is still held here, and the callback runs only for a voice that was active and ended
    // naturally.
    if (callback) callback(0, tag1, tag2);
}

int32_t findVoiceByTags(int32_t start, int32_t value1, int32_t mask1, int32_t value2, int32_t mask2)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return 0;
    // To go on after a match, pass its slot index plus one, which is (handle & 0xFF) + 1.
    for (int32_t i = std::max(start, 0); i < kVoiceSlots; ++i) {
        const SVoice& voice = gVoices[i];
        if (voice.active && voice.kind != 0 && tagsMatch(voice, value1, mask1, value2, mask2))
            return handleOf(voice);
    }
    return 0;
}

int32_t stopVoicesByTags(int32_t value1, int32_t mask1, int32_t value2, int32_t mask2)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return 0;
    int32_t count = 0;
    // Goes over the slots rather than the active list, since stopVoice unlinks voices during the
    // loop.
    for (SVoice& voice : gVoices)
        if (voice.active && voice.kind != 0 && tagsMatch(voice, value1, mask1, value2, mask2)) {
            stopVoice(voice, false);
            ++count;
        }
    return count;
}

void stopAllVoices(bool withMusic)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    // Tests kind and not active, so a slot that was taken but not yet activated is stopped too.
    for (SVoice& voice : gVoices)
        if (voice.kind != 0 && (withMusic || !(voice.flags & kFlagMusic))) stopVoice(voice, false);
}

void stopMusicVoices()
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return;
    for (SVoice& voice : gVoices)
        if (voice.kind != 0 && (voice.flags & kFlagMusic)) stopVoice(voice, false);
}

int32_t stopVoicesOfSample(const char* name)
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return 0;
    const SSample* sample = findCachedSample(name);
    if (!sample) return 0;
    int32_t count = 0;
    for (SVoice& voice : gVoices)
        if (voice.kind == 1 && voice.sampleState.sample == sample) {
            stopVoice(voice, false);
            ++count;
        }
    return count;
}

void buildListenerMatrix(float m[3][3])
{
    // With all three angles 0 the matrix is the identity. updateVoiceParameters multiplies a
    // direction as a row vector from the left, so the columns are the listener's axes: component 0
    // drives left and right, component 2 front and rear.
    const float* a = gListener.orientation.value;
    const float s1 = std::sin(a[0]), c1 = std::cos(a[0]);
    const float s2 = std::sin(a[1]), c2 = std::cos(a[1]);
    const float s3 = std::sin(a[2]), c3 = std::cos(a[2]);
    m[0][0] = c3 * c2 + s1 * s2 * s3;
    m[0][1] = s1 * s3 * c2 - c3 * s2;
    m[0][2] = s3 * c1;
    m[1][0] = s2 * c1;
    m[1][1] = c2 * c1;
    m[1][2] = -s1;
    m[2][0] = s1 * c3 * s2 - c2 * s3;
    m[2][1] = s3 * s2 + c3 * c2 * s1;
    m[2][2] = c3 * c1;
}

void updateDuckLevel(float blockSeconds)
{
    float product = 1.0f;
    // A voice still waiting through the whole block does not duck the others yet.
    for (const SVoice* voice = gActiveVoices; voice; voice = voice->nextActive)
        if (voice->active && voice->startDelay < blockSeconds) product *= voice->duckFactor;
    // Rising and falling both at rate 1: the level jumps to the product.
    gVolume.duckLevel += (product - gVolume.duckLevel) * 1.0f;
}

void updateVoiceParameters(SVoice& voice, const float m[3][3], float duckLevel, float blockSeconds)
{
    // Leaves before fades and ramps, so their time starts to run once the voice sounds.
    if (voice.startDelay >= blockSeconds) {
        voice.audibility = 1;
        return;
    }
    const float played = blockSeconds - voice.startDelay;
    if (voice.fadeLeft >= 0.0f) {
        if (voice.fadeLeft <= played + kTimeSlack) {
            voice.volume = voice.volumeTarget;
            voice.fadeLeft = -1.0f;
            voice.fadeFinished = 1;
        } else {
            // Moves by the share of the remaining time, which gives a straight line: from 1 to 0
            // with 0.4 s left, blocks of 0.1 s give 0.75, then 0.5, then 0.25.
            voice.volume += (voice.volumeTarget - voice.volume) * played / voice.fadeLeft;
            voice.fadeLeft -= played;
        }
    }
    voice.blockPitchStart = voice.pitch;
    // The length of the ramp within this block: the time left if it ends here, the played time if
    // it goes on, negative if there is none.
    voice.blockRampTime = voice.pitchRampLeft;
    if (voice.pitchRampLeft >= 0.0f) {
        if (played + kTimeSlack >= voice.pitchRampLeft) {
            voice.pitch = voice.pitchTarget;
            voice.pitchRampLeft = -1.0f;
        } else {
            voice.blockRampTime = played;
            voice.pitch += (voice.pitchTarget - voice.pitch) * played / voice.pitchRampLeft;
            voice.pitchRampLeft -= played;
        }
    }
    voice.blockPitchEnd = voice.pitch;
    voice.position.update();
    voice.direction.update();
    voice.velocity.update();

    float gain = (voice.ops && voice.ops->volumeScale ? voice.ops->volumeScale(voice) : 1.0f) * voice.volume;
    // The level is the product of all factors, so dividing by the voice's own keeps it from
    // ducking itself: with factors 0.5 and 1 the level is 0.5, the first voice keeps its gain and
    // the second is halved. A factor of 0 skips the division and the ducking.
    if (!(voice.flags & kFlagNoDuck) && voice.duckFactor != 0.0f) gain *= duckLevel / voice.duckFactor;
    const float* gv = voice.gains ? voice.gains : gVolume.effectsGains;
    const int32_t flags = voice.flags;
    const int32_t speakers = gOutput.speakerMode;
    // All five bits must be set; such a voice takes its channel gains directly, without distance,
    // cone, Doppler or panning.
    if ((flags & kFlagPlain) == kFlagPlain) {
        voice.left = gain * gv[0];
        voice.right = gain * gv[1];
        voice.rear = (voice.left + voice.right) * 0.5f;
    } else {
        float d[3];
        for (int i = 0; i < 3; ++i) d[i] = voice.position.value[i] - gListener.position.value[i];
        const float r2 = dot(d, d);
        const float length = std::sqrt(r2);
        // Unit vector from listener to source. At distance 0 it stays zero, which leaves the pan
        // centred and the Doppler factor at 1.
        float u[3] = {d[0], d[1], d[2]};
        if (length > 0.0f)
            for (float& c : u) c /= length;
        const float q = std::sqrt(length);
        // Near sources fade to nothing at the maximum distance; the factor
        // stays within 0..1 whatever the rolloff (below 1 it went negative,
        // at 0 it divided by zero).
        float a = 1.0f;
        if (!(flags & kFlagNoDistance)) {
            if (r2 >= gVolume.maxDistanceSquare) {
                gain = 0.0f;
                a = 0.0f;
            } else {
                const float scale = gVolume.maxDistanceRoot * voice.rolloff;
                // Falls with the square root of the distance: at scale 10, a source 25 feet away
                // has q = 5 and a = 0.5.
                a = scale > 0.0f ? std::clamp(1.0f - q / scale, 0.0f, 1.0f) : 0.0f;
                gain *= a;
            }
        }
        const float* f0 = voice.direction.value;
        if (!(flags & kFlagNoCone) && (f0[0] != 0.0f || f0[1] != 0.0f || f0[2] != 0.0f)) {
            const float fl = std::sqrt(dot(f0, f0));
            const float f[3] = {f0[0] / fl, f0[1] / fl, f0[2] / fl};
            // The gain left behind the source, from 0.1 close by to 0.55 at the maximum distance.
            // A source facing the listener has dot(u, f) = -1 and keeps its full gain; one facing
            // away has 1 and drops to k.
            const float k = (1.0f - a) * 0.9f * 0.5f + 0.1f;
            gain *= k + (1.0f - dot(u, f)) * (1.0f - k) * 0.5f;
        }
        if (!(flags & kFlagNoDoppler)) {
            float v[3];
            for (int i = 0; i < 3; ++i) v[i] = gListener.velocity.value[i] - voice.velocity.value[i];
            // Above 1 when the two approach: closing at 111.64 feet a second gives 1.1. It scales
            // the block's pitches and not voice.pitch, so it does not build up from block to
            // block.
            const float factor = std::clamp((dot(u, v) + kSpeedOfSound) / kSpeedOfSound, 0.25f, 4.0f);
            voice.blockPitchStart *= factor;
            voice.blockPitchEnd *= factor;
        }
        voice.left = voice.right = voice.rear = 0.0f;
        if (speakers == 1) {
            voice.left = voice.right = voice.rear = gain * gv[2] * kBaseGain;
        } else if (gain > 0.0f) {
            const float w[3] = {u[0] * m[0][0] + u[1] * m[1][0] + u[2] * m[2][0],
                u[0] * m[0][1] + u[1] * m[1][1] + u[2] * m[2][1], u[0] * m[0][2] + u[1] * m[1][2] + u[2] * m[2][2]};
            // The least share a channel keeps when the sound is fully on the other side: 0.4
            // within one foot, 0.1 at 16 feet (q = 4), so near sounds separate less. Both factors
            // meet at kBaseGain when pan is 0.
            const float j = (flags & kFlagNoDistance) ? 0.0f : (q > 1.0f ? 0.4f / q : 0.4f);
            const float k = kBaseGain - j;
            float leftFactor = kBaseGain, rightFactor = kBaseGain;
            if (!(flags & kFlagNoPan)) {
                float pan = w[0];
                if (!(flags & kFlagNoSeparation)) pan *= gVolume.stereoSeparation;
                if (pan > 0.0f) {
                    rightFactor = kBaseGain + 0.33f * pan;
                    leftFactor = j + k * (1.0f - pan);
                } else {
                    rightFactor = j + k * (pan + 1.0f);
                    leftFactor = kBaseGain - 0.33f * pan;
                }
            }
            if (speakers == 2) {
                voice.left = leftFactor * gv[0] * gain;
                voice.right = rightFactor * gv[1] * gain;
                voice.rear = (voice.left + voice.right) * 0.5f;
            } else {
                const float n = gv[0] * gain, o = gv[1] * gain, p = gv[2] * gain;
                if (flags & kFlagSurround) {
                    voice.left = leftFactor * n;
                    voice.right = rightFactor * o;
                    voice.rear = (flags & kFlagMusic) ? 0.0f : (voice.left + voice.right) * 0.5f;
                } else {
                    // At 0 front and rear are both kBaseGain. Towards 1 the front falls to j and
                    // the rear rises to 1; towards -1 the front rises to 1 and the rear falls to j
                    // + 0.2.
                    const float z = w[2];
                    float front, rearFactor;
                    if (z > 0.0f) {
                        front = j + k * (1.0f - z);
                        rearFactor = kBaseGain + 0.33f * z;
                    } else {
                        const float s = j + 0.2f;
                        front = kBaseGain - 0.33f * z;
                        rearFactor = s + (kBaseGain - s) * (z + 1.0f);
                    }
                    voice.left = n * leftFactor * front;
                    voice.right = o * front * rightFactor;
                    voice.rear = p * rearFactor * 0.5f;
                }
            }
        }
    }
    const float threshold = gVolume.audibilityThreshold;
    bool audible;
    if (speakers == 1 && (flags & kFlagPlain) != kFlagPlain)
        audible = voice.rear >= threshold;
    else if (speakers == 3 && (flags & kFlagPlain) != kFlagPlain)
        audible = voice.left >= threshold || voice.right >= threshold || voice.rear >= threshold;
    else
        audible = voice.left >= threshold || voice.right >= threshold;
    // The highest priority number would rank last among equals, so such voices get their own
    // class, 3, which sorts ahead of the rest.
    voice.audibility = audible ? (voice.priority >= kMustBeHeardPriority ? 3 : 2) : 1;
    voice.blockPitchStart = std::clamp(voice.blockPitchStart, 0.05f, 20.0f);
    voice.blockPitchEnd = std::clamp(voice.blockPitchEnd, 0.05f, 20.0f);
}

int32_t selectVoicesForBlock(SVoice* listed[kVoiceSlots], int32_t& total)
{
    total = 0;
    CLibraryLockGuard guard;
    if (!guard.ok()) return 0;
    for (SVoice* voice = gActiveVoices; voice; voice = voice->nextActive)
        if (voice->active && voice->kind != 0) listed[total++] = voice;
    if (total == 0) {
        // With nothing playing the level returns to full, so the next sound does not inherit old
        // ducking.
        gVolume.duckLevel = 1.0f;
        return 0;
    }
    float matrix[3][3];
    buildListenerMatrix(matrix);
    gListener.position.update();
    gListener.orientation.update();
    gListener.velocity.update();
    const float block = gOutput.blockSeconds;
    updateDuckLevel(block);
    for (int32_t i = 0; i < total; ++i) updateVoiceParameters(*listed[i], matrix, gVolume.duckLevel, block);
    const auto ranksBefore = [](const SVoice* a, const SVoice* b) {
        if (a->audibility != b->audibility) return a->audibility > b->audibility;
        if (a->priority != b->priority) return a->priority < b->priority;
        const float loudA = a->left + a->right + a->rear, loudB = b->left + b->right + b->rear;
        if (loudA != loudB) return loudA > loudB;
        // The slot address breaks the last tie, which keeps the order strict and repeatable.
        return a < b;
    };
    // Puts the classes in falling order, so the count below can stop at the first voice under 2.
    std::sort(listed, listed + total, ranksBefore);
    int32_t rendered = 0;
    while (rendered < total && rendered < kRenderedVoices && listed[rendered]->audibility >= 2) ++rendered;
    // Voices of one sample are rendered together.
    std::sort(listed, listed + rendered, [](const SVoice* a, const SVoice* b) {
        if (a->kind != b->kind) return a->kind < b->kind;
        if (a->sampleState.sample != b->sampleState.sample)
            return std::less<const SSample*>()(a->sampleState.sample, b->sampleState.sample);
        return a->sampleState.position < b->sampleState.position;
    });
    // Entries from here up to total keep their rank order and are the ones that advance silently.
    return rendered;
}

namespace {
// Runs during static initialization, after gVoices above it is constructed. Without it the free
// stack would be empty and no voice could start.
const bool gVoicesReady = (resetVoices(), true);
} // namespace

} // namespace MURO
