/*
 * Plays a module on one voice slot. playModule takes a reference to the cached module, claims a
 * slot and stores the song state in gSongs at the slot's index; the voice is then driven through
 * kModVoiceOps. mixModVoice cuts each block of frames into ticks: runModTick moves the song on and
 * has runChannel turn each channel's cell into a period, a volume and a sample position, and
 * renderChannels renders the frames of that tick. Jump effects only leave a note in the song,
 * which runModTick carries out when the next row begins. Periods here are four times the Amiga's,
 * so slide parameters are multiplied by 4.
 */
#include "sound/music/mod_player.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "sound/library/sound_library.h"
#include "sound/library/voice_render.h"

namespace MURO {

namespace {

// Periods of the notes C to B of the octave below the lowest table entry,
// 16 times the Amiga's: note n plays table[n mod 12] x 8363 / 2^(n / 12) /
// the instrument's middle-C rate.
constexpr int32_t kOctavePeriods[12] = {27392, 25856, 24384, 23040, 21696, 20480, 19328, 18240, 17216, 16256, 15360,
    14512};
// The magnitude of half a sine wave with its peak of 255 at index 16; rawWaveform supplies the
// sign.
constexpr int32_t kHalfSine[32] = {0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253, 255,
    253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97, 74, 49, 24};
// The clock a channel's rate divides by its period.
constexpr float kPeriodClock = 14318184.0f;
// The two limits keep the divisor in runChannel away from zero and the rate between about 1790 and
// 357955 Hz.
constexpr int32_t kLowestPeriod = 40;
constexpr int32_t kHighestPeriod = 8000;
// The period of a note on an instrument without a rate.
constexpr int32_t kRatelessPeriod = 4242;
// Ticks of fewer frames than this end the voice: the song would never move.
constexpr int32_t kShortestTick = 10;

// One entry for each voice slot, at the same index. An entry owns its song, but the song holds
// only a counted reference to its module.
std::unique_ptr<SModSong> gSongs[kVoiceSlots];

// The subtraction works only for a voice that is an element of the slot array starting at
// voiceSlot(0).
int32_t slotOf(const SVoice& voice) { return static_cast<int32_t>(&voice - &voiceSlot(0)); }

// Note 48 (Amiga period 428) at 8363 Hz gives 27392 * 8363 >> 4, divided by 8363, which is 1712,
// and kPeriodClock / 1712 is about 8363 Hz. A higher middle-C rate gives a shorter period and so a
// higher pitch. The product stays within 32 bits, at most 229079296.
int32_t notePeriod(int32_t note, int32_t middleC)
{
    if (middleC == 0) return kRatelessPeriod;
    return (kOctavePeriods[note % 12] * 8363 >> (note / 12)) / middleC;
}

// The table value of a waveform at a position (a signed byte) and whether
// the value counts negative.
int32_t rawWaveform(int32_t waveform, int32_t position, bool& negative)
{
    const auto signedPosition = static_cast<int8_t>(position);
    negative = signedPosition < 0;
    switch (waveform) {
    // Only the low five bits choose the entry, while the sign of the position gives the sign of
    // the result: position 8 gives 180, and -24 gives 180 with negative set.
    case 0: return kHalfSine[signedPosition & 31];
    case 1: {
        // The ramp: the position times 8 as a byte, falling again in its
        // second half.
        const auto shifted = static_cast<int8_t>(static_cast<uint8_t>(signedPosition) << 3);
        negative = shifted < 0;
        // Position 4 gives 32. Position 16 gives 127 and 31 gives 7, both with negative set.
        return shifted >= 0 ? shifted : 255 - static_cast<uint8_t>(shifted);
    }
    case 2: return 255;
    default: return 0;
    }
}

// The cast wraps the position to -128..127, and that change of sign is what turns the waveform
// negative.
void advancePosition(int32_t& position, int32_t speed) { position = static_cast<int8_t>(position + speed); }

// x raises the volume and y lowers it. The result may leave 0..64 here, since runChannel clamps it
// after the effects.
void slideVolume(SModChannel& channel, int32_t x, int32_t y) { channel.baseVolume += x - y; }

// min and max stop the slide exactly on the target: from 1712 towards 1700 at speed 16 it lands on
// 1700, not 1696.
void slideToTarget(SModChannel& channel)
{
    if (channel.period < channel.portamentoTarget)
        channel.period = std::min(channel.period + channel.portamentoSpeed, channel.portamentoTarget);
    else if (channel.period > channel.portamentoTarget)
        channel.period = std::max(channel.period - channel.portamentoSpeed, channel.portamentoTarget);
}

// The play state of a channel whose note starts at a frame: no play past
// the sample's data.
void startSample(SModChannel& channel, int32_t frame)
{
    SSample* sample = channel.sample;
    if (!sample || frame >= sample->frames || frame < 0) {
        channel.play = SSampleState();
        return;
    }
    channel.play.sample = sample;
    channel.play.position = frame;
    channel.play.fraction = 0;
    // Both values differ from 0, the state that renderChannels skips. The rate is left alone,
    // because runChannel has already set it when a note starts.
    channel.play.loopState = sample->loopMode == 0 ? 1 : 2;
    channel.play.loopIndex = 0;
}

// Runs one channel for one tick, and so sees the same cell on each tick of a row. Row-start work
// is guarded by tick 0, slides by the later ticks. Effect memory such as speeds, depths and the
// sample offset lives in the channel, where a zero parameter usually means the former value.
void runChannel(SModSong& song, SModChannel& channel, const SModCell& cell)
{
    SModule& module = *song.module;
    const int32_t tick = song.tick;
    const int32_t effect = cell.effect;
    const int32_t parameter = cell.parameter;
    const int32_t x = parameter >> 4, y = parameter & 15;
    const bool extended = effect == 0xE;
    const bool toTarget = effect == 3 || effect == 5;
    // Effect ED delays the note to tick y. When y is not below the ticks of the row, that tick
    // never comes and the note is not played.
    const int32_t startTick = extended && x == 0xD ? y : 0;
    int32_t vibrato = 0, tremolo = 0;
    bool started = false;

    // An instrument number above sampleCount is ignored, and the channel keeps its former one.
    if (tick == 0 && cell.instrument >= 1 && cell.instrument <= module.sampleCount) channel.instrument = cell.instrument;
    if (tick == startTick && cell.note != 0 && channel.instrument != 0) {
        SModInstrument& instrument = module.instruments[channel.instrument];
        const int32_t period = notePeriod(cell.note, instrument.middleC);
        channel.portamentoTarget = period;
        // With effects 3 and 5 the note only sets the target: the sample plays on and its period
        // slides there.
        if (!toTarget) {
            channel.retrigger = 0;
            channel.sample = &instrument.sample;
            channel.baseVolume = instrument.volume;
            channel.period = period;
            channel.note = cell.note;
            started = true;
        }
    }

    // The offset is worked out anew each tick and never stored in channel.period, so the pitch
    // returns by itself when the effect ends. The value is read before the position moves on.
    const auto vibratoOffset = [&]() {
        vibrato = modWaveformValue(channel.vibratoWaveform, channel.vibratoPosition, channel.vibratoDepth);
        if (tick != 0) advancePosition(channel.vibratoPosition, channel.vibratoSpeed);
    };
    switch (effect) {
    case 0x1:
    case 0x2:
        if (parameter != 0) channel.slideSpeed = parameter * 4;
        if (tick != 0) channel.period += effect == 1 ? -channel.slideSpeed : channel.slideSpeed;
        break;
    case 0x3:
        if (parameter != 0) channel.portamentoSpeed = parameter * 4;
        if (tick != 0) slideToTarget(channel);
        break;
    case 0x4:
        if (y != 0) channel.vibratoDepth = y;
        if (parameter > 15) channel.vibratoSpeed = parameter >> 6;
        vibratoOffset();
        break;
    case 0x5:
        if (tick != 0) {
            slideToTarget(channel);
            slideVolume(channel, x, y);
        }
        break;
    case 0x6:
        vibratoOffset();
        if (tick != 0) slideVolume(channel, x, y);
        break;
    case 0x7: {
        if (y != 0) channel.tremoloDepth = y;
        if (parameter > 15) channel.tremoloSpeed = parameter >> 6;
        bool negative = false;
        // At the peak of 255 and depth 8 this gives 2040 / 64 = 31 volume steps. Like the vibrato,
        // it is added only to the volume that is heard, not to baseVolume.
        tremolo = rawWaveform(channel.tremoloWaveform, channel.tremoloPosition, negative) * channel.tremoloDepth / 64;
        if (negative) tremolo = -tremolo;
        if (tick != 0) advancePosition(channel.tremoloPosition, channel.tremoloSpeed);
        break;
    }
    case 0x8: channel.pan = parameter * 16; break;
    case 0x9:
        if (parameter != 0) channel.sampleOffset = parameter * 256;
        break;
    case 0xA:
        if (tick != 0) slideVolume(channel, x, y);
        break;
    case 0xB:
        if (tick == 0) {
            song.jumpPending = true;
            song.jumpRow = 0;
            song.jumpOrder = parameter;
        }
        break;
    case 0xC:
        if (tick == 0) channel.baseVolume = parameter;
        break;
    case 0xD:
        if (tick == 0) {
            // After a jump to an order on the same row, the row is of that order.
            song.jumpOrder = song.jumpPending ? song.jumpOrder : song.order + 1;
            // The parameter holds two decimal digits: 0x32 means row 32, not 50.
            song.jumpRow = std::min(x * 10 + y, kModRows);
            song.jumpPending = true;
        }
        break;
    case 0xE:
        switch (x) {
        case 0x1:
        case 0x2:
            if (tick != 0) channel.period += x == 1 ? -y * 4 : y * 4;
            break;
        case 0x4: channel.vibratoWaveform = y; break;
        case 0x7: channel.tremoloWaveform = y; break;
        case 0x6:
            // Once a row: counted on every tick of it, a loop would end after
            // a share of its repeats.
            if (tick != 0) break;
            if (y == 0) {
                song.loopRow = song.row;
                song.loopOrder = song.order;
            } else {
                // The first pass loads the counter and each later one lowers it. With y = 2 it
                // goes 2, 1, 0: two jumps back, so the rows are heard three times. The counter
                // belongs to the song, so all channels share it.
                song.loopCounter = song.loopCounter == 0 ? y : song.loopCounter - 1;
                if (song.loopCounter != 0) {
                    song.jumpPending = true;
                    song.jumpRow = song.loopRow;
                    song.jumpOrder = song.loopOrder;
                }
            }
            break;
        case 0x9:
            if (y != 0) {
                const bool restart = channel.retrigger == 0;
                channel.retrigger = restart ? y : channel.retrigger - 1;
                if (restart && !started && channel.sample) startSample(channel, 0);
            }
            break;
        case 0xA:
            if (tick == 0) channel.baseVolume += y;
            break;
        case 0xB:
            if (tick == 0) channel.baseVolume -= y;
            break;
        case 0xC:
            // The cut falls on tick y, so a y not below the ticks of the row leaves the volume
            // alone.
            if (tick == y) channel.baseVolume = 0;
            break;
        default: break;
        }
        break;
    case 0xF:
        if (tick == 0) {
            // Parameters above 31 are a tempo, and 125 gives 2.5 / 125 = 0.02 seconds a tick. From
            // 1 to 31 they are the ticks of a row, starting with the current one; 0 changes
            // nothing.
            if (parameter > 31)
                song.secondsPerTick = 2.5 / parameter;
            else if (parameter >= 1)
                song.ticksPerRow = parameter;
        }
        break;
    default: break;
    }

    // The clamped values are written back, so a slide that runs past a limit builds up no excess
    // to be undone later.
    channel.baseVolume = std::clamp(channel.baseVolume, 0, 64);
    channel.period = std::clamp(channel.period, kLowestPeriod, kHighestPeriod);
    const int32_t period = std::clamp(channel.period + vibrato, kLowestPeriod, kHighestPeriod);
    channel.play.rate = kPeriodClock / static_cast<float>(period);
    // The start waits until the effects have run, because effect 9 may set the offset on this very
    // tick: parameter 0x10 starts at frame 4096.
    if (started) startSample(channel, effect == 0x9 ? channel.sampleOffset : 0);
    channel.volume = std::clamp(channel.baseVolume + tremolo, 0, 64);
}

void renderChannels(SModSong& song, SVoice& voice, float* destination, int32_t frames, bool silent)
{
    // A block can end so close to a tick's end that the rest rounds to no frames.
    if (frames < 1) return;
    constexpr float kPanScale = 1.0f / 524288.0f;  // 2^-19
    const bool panned = (voice.flags & kFlagNoSeparation) != 0;
    for (int32_t i = 0; i < song.module->channels; ++i) {
        SModChannel& channel = song.channels[i];
        if (!channel.sample || channel.play.loopState == 0) continue;
        const auto volume = static_cast<float>(channel.volume);
        float gains[3];
        if (panned) {
            const float l = gVolume.stereoSeparation * song.panWidth * static_cast<float>(channel.pan);
            // A pan of 0 gives volume * 4096 / 524288 = volume / 128 on both sides, the same as
            // the branch without panning. Negative values favour the left, positive ones the
            // right.
            gains[0] = volume * kPanScale * voice.left * (4096.0f - l);
            gains[1] = volume * kPanScale * (l + 4096.0f) * voice.right;
        } else {
            gains[0] = volume / 128.0f * voice.left;
            gains[1] = volume / 128.0f * voice.right;
        }
        gains[2] = volume / 64.0f * voice.rear;
        if (!renderSample(channel.play, destination, frames, gains, silent, voice)) {
            // The sample has ended. Without one the channel is skipped until a new note starts.
            channel.sample = nullptr;
            channel.play = SSampleState();
        }
    }
}

void releaseModVoice(SVoice& voice)
{
    // The module goes back before the reset, as the song holds the only pointer to it. A slot
    // without a song is left as it is.
    std::unique_ptr<SModSong>& song = gSongs[slotOf(voice)];
    if (song) releaseModule(song->module);
    song.reset();
}

float modVolumeScale(const SVoice&) { return 1.0f; }

// Nothing of a song is saved or restored.
void saveModState(const SVoice&, void*) {}
void restoreModState(SVoice&, const void*) {}

const SVoiceOps kModVoiceOps = {&mixModVoice, &saveModState, &restoreModState, &releaseModVoice, &modVolumeScale};

} // namespace

// The shift scales by depth, and the mask rounds down to a multiple of 4, a whole step of the
// Amiga's period. The peak of 255 at depth 8 gives 63, then 60, or 15 such steps.
int32_t modWaveformValue(int32_t waveform, int32_t position, int32_t depth)
{
    bool negative = false;
    const int32_t value = (rawWaveform(waveform, position, negative) * depth >> 5) & ~3;
    return negative ? -value : value;
}

SModSong* modSongOf(SVoice& voice) { return voice.kind == 2 ? gSongs[slotOf(voice)].get() : nullptr; }

// Leaves the song one step before its first row: the next runModTick raises tick to ticksPerRow,
// which starts a row, and row from -1 to 0. The module and songLoop are kept, so the same call
// serves a restart.
void resetModSong(SModSong& song)
{
    song.order = 0;
    song.pattern = 0;
    song.row = -1;
    song.ticksPerRow = song.module ? song.module->initialTicksPerRow : 6;
    song.tick = song.ticksPerRow - 1;
    song.secondsPerTick = song.module ? song.module->initialSecondsPerTick : 0.02;
    song.jumpPending = false;
    song.tickFraction = 0.0;
    song.loopRow = song.loopOrder = song.loopCounter = 0;
    for (int32_t i = 0; i < kModMaxChannels; ++i) {
        song.channels[i] = SModChannel();
        song.channels[i].pan = (i & 2) == 0 ? -4096 : 0;
    }
}

bool runModTick(SModSong& song)
{
    const SModule& module = *song.module;
    if (++song.tick >= song.ticksPerRow) {
        song.tick = 0;
        if (song.jumpPending) {
            song.row = song.jumpRow;
            song.order = song.jumpOrder;
            song.jumpPending = false;
        } else if (++song.row >= kModRows) {
            song.row = 0;
            ++song.order;
        }
        // Checked after jumps as well, since a jump parameter may name an order past the end of
        // the song.
        if (song.order >= module.songLength) {
            if (!song.songLoop) return false;
            resetModSong(song);
            // The reset stops one step before the first row, but this call must already play it,
            // so row and tick are set by hand.
            song.row = 0;
            song.tick = 0;
        }
        song.pattern = module.orders[song.order];
    }
    // Ends the song instead of reading cells outside the pattern data, as an order may name a
    // pattern that was not loaded.
    if (song.pattern >= module.patternCount || song.row < 0 || song.row >= kModRows) return false;
    for (int32_t i = 0; i < module.channels; ++i) runChannel(song, song.channels[i], module.cell(song.pattern, song.row, i));
    return true;
}

bool mixModVoice(SVoice& voice, float* destination, int32_t frames, bool silent)
{
    SModSong* song = modSongOf(voice);
    if (!song || !song->module) return false;
    const int32_t channels = gOutput.speakerMode == 1 ? 1 : 2;
    const double rate = gOutput.rate > 0 ? gOutput.rate : 22050.0;
    const double pitch = voice.blockPitchStart > 0.0f ? voice.blockPitchStart : 1.0;
    // Evaluated again after each tick, because effect F may have changed secondsPerTick. At 22050
    // Hz, with pitch and tempo factor 1, a tick of 0.02 seconds has 441 frames.
    const auto framesPerTick = [&] { return rate / pitch / song->tempoFactor * song->secondsPerTick; };
    int32_t done = 0;
    const auto render = [&](int32_t count) {
        renderChannels(*song, voice, destination ? destination + static_cast<ptrdiff_t>(done) * channels : nullptr,
            count, silent || !destination);
        done += count;
    };
    // Finishes the tick that the previous block cut off. Its rest is kept as a share of a tick,
    // not in frames, so a new pitch or rate applies to it too.
    if (song->tickFraction > 0.0) {
        const double perTick = framesPerTick();
        const auto rest = static_cast<int32_t>(std::rint(perTick * song->tickFraction));
        if (rest >= frames) {
            render(frames);
            song->tickFraction -= frames / perTick;
            return true;
        }
        render(rest);
        song->tickFraction = 0.0;
    }
    while (done < frames) {
        if (!runModTick(*song)) return false;
        const double perTick = framesPerTick();
        const auto tickFrames = static_cast<int32_t>(std::rint(perTick));
        if (tickFrames < kShortestTick) return false;
        const int32_t left = frames - done;
        if (tickFrames >= left) {
            render(left);
            // With 100 frames left of a 441-frame tick, 341 / 441 = 0.773 remains for the next
            // block. An exact fit leaves 0, and the next block starts with a new tick.
            song->tickFraction = (tickFrames - left) / perTick;
        } else {
            render(tickFrames);
        }
    }
    return true;
}

// Returns the voice's handle, or 0 when nothing was started; each failure on the way gives back
// what was taken before it. The library guard comes before the cache lock that loadModule takes,
// an order that other callers must keep too.
int32_t playModule(const char* name, const float* position, const float* reference, int32_t flags, bool songLoop,
    bool keepLocked)
{
    CLibraryLockGuard guard;
    if (!guard.ok() || !gOutput.deviceOpen || !mayStartVoice(flags)) return 0;
    SModule* module = loadModule(name);
    if (!module) return 0;
    SVoice* voice = takeVoiceSlot(2, &kModVoiceOps);
    if (!voice) {
        releaseModule(module);
        return 0;
    }
    std::unique_ptr<SModSong> song(new (std::nothrow) SModSong());
    if (!song) {
        // The slot has no song yet, so releaseModVoice would find nothing to release and the
        // reference must be given back here.
        releaseModule(module);
        releaseVoiceSlot(*voice);
        return 0;
    }
    const float origin[3] = {};
    const float* at = position ? position : origin;
    startVoiceDefaults(*voice, at[0], at[1], at[2], reference, flags);
    song->module = module;
    song->songLoop = songLoop;
    resetModSong(*song);
    gSongs[slotOf(*voice)] = std::move(song);
    if (keepLocked) takeLibraryLock();
    // Set last, when the song is already in its slot and ready to be mixed.
    voice->active = 1;
    return voiceHandle(*voice);
}

} // namespace MURO
