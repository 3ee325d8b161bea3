/*
 * Renders a voice's share of one mixing block and converts finished float blocks to device
 * samples. renderVoice handles the start delay and calls the voice's mix operation; for sampled
 * sounds mixSampleVoice passes the gains to renderSample. That function splits the block wherever
 * a loop bound or the end of a pitch ramp falls, and runs a mixing routine or a silent advance
 * over each piece. Positions and steps are signed 32.32 fixed point, so a voice gets the same
 * position whether it is heard or only advanced.
 */
#include "sound/library/voice_render.h"

#include <algorithm>
#include <cmath>

#include "platform/crt_random.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sound_library.h"
#include "sound/library/voices.h"

namespace MURO {

namespace {

// Voice flags of the pitch ramp: never ramp, and ramp even slow changes.
constexpr int32_t kFlagNoRamp = 0x40;
// This lifts only the kLeastRampRate test; if both flags are set, kFlagNoRamp wins.
constexpr int32_t kFlagAlwaysRamp = 0x100;
// Below this rate of change (frames a second per second) a ramp is not
// audible and the block plays at its end pitch.
constexpr float kLeastRampRate = 1000.0f;
// Gains below this count as silence, and the voice is advanced without being mixed.
constexpr float kSilentGain = 0.0001f;

// The whole word goes through unsigned types so that a negative one can be shifted. Whole -1 with
// fraction 0x80000000 stands for -0.5.
constexpr int64_t toWide(SFixed32 value)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(value.whole)) << 32 | value.fraction);
}

// The inverse of toWide: the whole part is rounded down, so the fraction is never negative.
constexpr SFixed32 fromWide(int64_t value)
{
    return {static_cast<int32_t>(value >> 32), static_cast<uint32_t>(value & 0xFFFFFFFF)};
}

// A step in frames per output frame as 32.32: the whole part and rint of the
// fraction x 2^32.
int64_t toFixedStep(double step)
{
    // Taking the floor keeps the fraction at or above 0; a step of 1.5 becomes whole 1 and
    // fraction 2147483648. A fraction that rounds up to 2^32 carries into the whole part through
    // the addition.
    const double whole = std::floor(step);
    return static_cast<int64_t>(whole) * (int64_t{1} << 32) + static_cast<int64_t>(std::rint((step - whole) * 4294967296.0));
}

// Brings both widths to the same range: 64 in 8 bits and 16384 in 16 bits both become 0.5.
template <class Sample> constexpr float sampleScale() { return sizeof(Sample) == 1 ? 256.0f / 32768.0f : 1.0f / 32768.0f; }

// One routine for every sample type, layout (1 mono, 2 stereo, 3 surround)
// and step kind. The position stays in its two words with carry.
template <class Sample, int Layout, bool Ramped> void mixFrames(SMixParams& p)
{
    // The loop does not check its reads against the data, so the caller must limit p.frames to
    // frames inside the segment, as renderSample does with framesInside.
    const Sample* data = static_cast<const Sample*>(p.data);
    float* out = p.destination;
    int32_t whole = p.position.whole;
    uint32_t fraction = p.position.fraction;
    int32_t stepWhole = p.step.whole;
    uint32_t stepFraction = p.step.fraction;
    const int32_t incrementWhole = p.increment.whole;
    const uint32_t incrementFraction = p.increment.fraction;
    const float scale = sampleScale<Sample>();
    float left = p.gains[0] * scale, right = p.gains[1] * scale;
    if (Layout == 1) left = p.gains[2] * scale;
    if (Layout == 3) {
        // Half of the rear gain is added on the left and taken away on the right, which puts the
        // rear sound out of phase. Gains of 0.5, 0.5 and 0.4 give 0.7 and 0.3.
        left = (p.gains[0] + p.gains[2] * 0.5f) * scale;
        right = (p.gains[1] - p.gains[2] * 0.5f) * scale;
    }
    for (int32_t i = 0; i < p.frames; ++i) {
        const float value = static_cast<float>(data[whole]);
        if (Layout == 1) {
            *out++ += value * left;
        } else {
            // Samples are added to what the buffer holds, so voices mix by being rendered one
            // after another into the same block.
            out[0] += value * left;
            out[1] += value * right;
            out += 2;
        }
        // A sum smaller than its operand has wrapped, and that is the carry: 0.75 + 0.5 leaves
        // 0.25 and adds 1 to the whole part. Backward steps work too, as -1.5 is whole -2 plus
        // fraction 0.5.
        const uint32_t next = fraction + stepFraction;
        whole += stepWhole + (next < fraction ? 1 : 0);
        fraction = next;
        // The step grows after the position has moved, so the first move uses the unchanged step.
        // positionAt relies on this order.
        if (Ramped) {
            const uint32_t nextStep = stepFraction + incrementFraction;
            stepWhole += incrementWhole + (nextStep < stepFraction ? 1 : 0);
            stepFraction = nextStep;
        }
    }
    p.destination = out;
    p.position = {whole, fraction};
    p.step = {stepWhole, stepFraction};
}

// The position of frame i of a run from position with step and increment.
int64_t positionAt(int64_t position, int64_t step, int64_t increment, int64_t i)
{
    // Closed form of the loop in mixFrames. From 0 with step 1 and increment 0.5, frame 3 lies at
    // 3 + 0.5 * 3 = 4.5, the same as 1 + 1.5 + 2.
    return position + step * i + increment * (i * (i - 1) / 2);
}

// How many of at most limit frames from position stay inside the segment
// (forward: whole part up to last; backward: down to first). The step keeps
// its sign over the run, so the frames inside are a prefix: bisect it.
int32_t framesInside(int64_t position, int64_t step, int64_t increment, int32_t limit, bool forward, int32_t bound)
{
    // Only the whole part is compared, and the bound itself is inside: with bound 9, position 9.9
    // still counts going forward.
    const auto inside = [&](int64_t i) {
        const int64_t at = positionAt(position, step, increment, i);
        return forward ? (at >> 32) <= bound : (at >> 32) >= bound;
    };
    // A position already past the bound gives 0, which the caller counts as an empty segment.
    if (limit < 1 || !inside(0)) return 0;
    int32_t low = 1, high = limit;  // inside(low - 1) holds; find the first i that leaves
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (inside(middle))
            low = middle + 1;
        else
            high = middle;
    }
    // With position 0, step 1.5, bound 4 and limit 10, frames 0 to 3 lie at 0, 1.5, 3 and 4.5 and
    // frame 4 at 6, so the result is 4.
    return low;
}

template <class Sample> MixRoutine routineOf(int32_t speakerMode, bool ramped)
{
    static constexpr MixRoutine kConstant[] = {&mixFrames<Sample, 1, false>, &mixFrames<Sample, 2, false>,
        &mixFrames<Sample, 3, false>};
    static constexpr MixRoutine kRamped[] = {&mixFrames<Sample, 1, true>, &mixFrames<Sample, 2, true>,
        &mixFrames<Sample, 3, true>};
    // A speaker mode outside 1 to 3 takes the nearest routine instead of reading past the table.
    const int32_t index = std::clamp(speakerMode, 1, 3) - 1;
    return ramped ? kRamped[index] : kConstant[index];
}

// The count is in single samples, not frames, so the stereo wrappers pass twice the frames.
template <bool Signed16> void convertBlock(uint8_t* out, const float* block, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (Signed16) {
            float scaled = block[i] * 32768.0f;
            // Clip before rounding: lrintf of a value past the long's range is
            // undefined, and a NaN must not reach it.
            if (!(scaled >= -32768.0f)) scaled = -32768.0f;
            if (scaled > 32767.0f) scaled = 32767.0f;
            const auto value = static_cast<int16_t>(std::lrintf(scaled));
            // The low byte is written first whatever the byte order of the machine.
            out[2 * i] = static_cast<uint8_t>(value & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(value) >> 8) & 0xFF);
        } else {
            float scaled = block[i] * 128.0f;
            if (!(scaled >= -128.0f)) scaled = -128.0f;
            if (scaled > 127.0f) scaled = 127.0f;
            // 8-bit output is unsigned with silence at 128: a value of 0.5 becomes 192 and -1.0
            // becomes 0.
            out[i] = static_cast<uint8_t>(std::lrintf(scaled) + 128);
        }
    }
}

void convert8Mono(uint8_t* out, const float* block, int32_t frames) { convertBlock<false>(out, block, frames); }
void convert8Stereo(uint8_t* out, const float* block, int32_t frames) { convertBlock<false>(out, block, frames * 2); }
void convert16Mono(uint8_t* out, const float* block, int32_t frames) { convertBlock<true>(out, block, frames); }
void convert16Stereo(uint8_t* out, const float* block, int32_t frames) { convertBlock<true>(out, block, frames * 2); }

// The loop a segment runs in: the current one, or the whole sample when the
// sample names none.
void loopBounds(const SSample& sample, int32_t index, int32_t dataFrames, int32_t& start, int32_t& end)
{
    if (sample.loopCount < 1) {
        start = 0;
        end = dataFrames - 1;
        return;
    }
    // Keeps the index within both the sample's loop count and the fixed loop arrays.
    const int32_t i = std::clamp(index, 0, std::min(sample.loopCount, kMaxLoops) - 1);
    // The loop file's reader checks loops against the file's frames; the
    // data in memory may be shorter.
    end = std::clamp(sample.loopEnds[i], 0, dataFrames - 1);
    // The start is limited by the end already clamped, so the loop keeps at least one frame. With
    // 1000 frames in memory, a loop from 800 to 1200 becomes 800 to 999.
    start = std::clamp(sample.loopStarts[i], 0, end);
}

} // namespace

MixRoutine mixRoutine(int32_t bits, int32_t speakerMode, bool ramped)
{
    // Sample data is signed in both widths, and a bit depth other than 8 is read as 16 bits.
    return bits == 8 ? routineOf<int8_t>(speakerMode, ramped) : routineOf<int16_t>(speakerMode, ramped);
}

// One multiplication lands exactly where mixFrames would after the same number of frames, as both
// use the same fixed-point values.
void advanceSilent(SMixParams& p)
{
    p.position = fromWide(toWide(p.position) + toWide(p.step) * p.frames);
}

void advanceSilentRamped(SMixParams& p)
{
    const int64_t step = toWide(p.step), increment = toWide(p.increment);
    p.position = fromWide(positionAt(toWide(p.position), step, increment, p.frames));
    p.step = fromWide(step + increment * p.frames);
}

BlockConverter blockConverter(int32_t bits, int32_t channels)
{
    if (bits == 8) return channels == 1 ? &convert8Mono : &convert8Stereo;
    return channels == 1 ? &convert16Mono : &convert16Stereo;
}

// Mixes up to frames output frames and stores the new position in state. The result is true while
// the sample has more to play; loopState 0 marks the end.
bool renderSample(SSampleState& state, float* destination, int32_t frames, const float gains[3], bool silent,
    const SVoice& voice)
{
    SSample* sample = state.sample;
    if (!sample) return false;
    if (frames < 1) return state.loopState != 0;
    // Only the frames that are loaded may be read, even if the sample is longer.
    const int32_t dataFrames = std::min(sample->framesLoaded, sample->frames);
    if (dataFrames < 1 || !sample->data) {
        state.loopState = 0;
        return false;
    }
    const int32_t speakers = std::clamp(gOutput.speakerMode, 1, 3);
    const int32_t channels = speakers == 1 ? 1 : 2;
    // Only the gains used by the speaker mode are tested: the third alone for mono, the first two
    // for stereo, all three for surround.
    const bool quiet = speakers == 1 ? gains[2] < kSilentGain
                                     : gains[0] < kSilentGain && gains[1] < kSilentGain &&
                                           (speakers == 2 || gains[2] < kSilentGain);
    silent = silent || quiet || !destination;

    const double outputRate = gOutput.rate > 0 ? gOutput.rate : 22050.0;
    // Pitch times sample rate gives sample frames per second. Pitch 2 on an 11025 sample is 22050,
    // a step of 1.0 at an output rate of 22050.
    const double p0 = static_cast<double>(voice.blockPitchStart) * state.rate;
    const double p1 = static_cast<double>(voice.blockPitchEnd) * state.rate;
    const double rampTime = voice.blockRampTime;
    const int64_t constantStep = toFixedStep(p1 / outputRate);
    int64_t step = constantStep;
    int64_t increment = 0;
    int32_t rampLeft = 0;
    if (rampTime > 0.0 && !(voice.flags & kFlagNoRamp)) {
        // For an 11025 sample at output rate 22050, going from pitch 1.0 to 1.1 in 0.05 seconds is
        // a change of 22050 a second, well above the least rate. The step then climbs from 0.5 to
        // 0.55 over about 1102 frames.
        const double change = (p1 - p0) / rampTime;
        if (change != 0.0 && ((voice.flags & kFlagAlwaysRamp) || std::fabs(change) >= kLeastRampRate)) {
            step = toFixedStep(p0 / outputRate);
            increment = static_cast<int64_t>(std::rint(change / outputRate / outputRate * 4294967296.0));
            rampLeft = static_cast<int32_t>(std::lrint(outputRate * rampTime));
        }
    }
    // A ramp time that rounds to no frames at all must not leave the starting step in use.
    if (rampLeft < 1) {
        step = constantStep;
        increment = 0;
    }

    const MixRoutine constant = mixRoutine(sample->bits, speakers, false);
    const MixRoutine ramped = mixRoutine(sample->bits, speakers, true);
    int64_t position = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(state.position)) << 32) |
                       state.fraction;
    int32_t remaining = frames;
    int32_t shortSegments = 0;
    float* out = destination;
    while (remaining > 0 && state.loopState != 0) {
        // A position outside the data (moved there from outside) ends the
        // sample rather than letting a routine read past it.
        const int32_t at = static_cast<int32_t>(position >> 32);
        if (at < 0 || at >= dataFrames) {
            state.loopState = 0;
            break;
        }
        int32_t loopStart = 0, loopEnd = dataFrames - 1;
        // State 1 plays the data once to its end and ignores loops, 2 jumps from loop end to loop
        // start, and 3 and 4 are the forward and backward halves of a back-and-forth loop.
        if (state.loopState != 1) loopBounds(*sample, state.loopIndex, dataFrames, loopStart, loopEnd);
        const bool forward = state.loopState != 4;
        const bool ramping = rampLeft > 0;
        // A piece stops where the ramp does, so one routine and one increment serve the whole
        // piece.
        const int32_t chunk = ramping ? std::min(remaining, rampLeft) : remaining;
        // The step is kept as for forward play and negated only for the routine, so it survives a
        // change of direction in mid-ramp.
        const int64_t signedStep = forward ? step : -step;
        const int64_t signedIncrement = ramping ? (forward ? increment : -increment) : 0;
        const int32_t bound = forward ? loopEnd : loopStart;
        const int32_t count = framesInside(position, signedStep, signedIncrement, chunk, forward, bound);
        if (count > 0) {
            SMixParams params;
            params.destination = out;
            params.position = fromWide(position);
            params.step = fromWide(signedStep);
            params.increment = fromWide(signedIncrement);
            params.frames = count;
            params.data = sample->data;
            params.gains[0] = gains[0];
            params.gains[1] = gains[1];
            params.gains[2] = gains[2];
            if (silent)
                (ramping ? advanceSilentRamped : advanceSilent)(params);
            else
                (ramping ? ramped : constant)(params);
            position = toWide(params.position);
            if (ramping) {
                const int64_t advanced = toWide(params.step);
                step = forward ? advanced : -advanced;
                rampLeft -= count;
                // Sets the exact end step, so the rounding of the increments is not carried into
                // the rest of the block.
                if (rampLeft == 0) step = constantStep;
            }
            if (out) out += static_cast<ptrdiff_t>(count) * channels;
            remaining -= count;
        }
        // Past the bound: the segment ended (count < chunk stops only there).
        const int64_t next = position >> 32;
        // Still inside the segment: the piece ended because the block or the ramp did, so no loop
        // change is due.
        if (forward ? next <= bound : next >= bound) continue;
        // After a switch of loops the position, set from the old loop's bounds, can lie outside
        // the new one and yield no frames. Three such segments in a row end the sample, so the
        // loop cannot spin without progress.
        shortSegments = count < 1 ? shortSegments + 1 : 0;
        if (shortSegments >= 3) {
            state.loopState = 0;
            break;
        }
        // The fraction is kept over the jump and the whole frames of overshoot are dropped: a loop
        // from 10 to 19 left at 20.25 goes on at 10.25.
        const uint32_t fraction = static_cast<uint32_t>(position & 0xFFFFFFFF);
        const auto moveTo = [&](int32_t frame) {
            position = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(frame)) << 32) | fraction;
        };
        switch (state.loopState) {
        case 1: state.loopState = 0; break;
        case 2: moveTo(loopStart); break;
        case 3:
            state.loopState = 4;
            moveTo(loopEnd);
            break;
        default:
            state.loopState = 3;
            moveTo(loopStart);
            break;
        }
        // The next loop is chosen at every bound, turning points included, and its bounds take
        // effect on the next pass.
        if (state.loopState != 0 && sample->loopCount > 1) {
            const int32_t loops = std::min(sample->loopCount, kMaxLoops);
            // A random pick may repeat the same loop; otherwise the loops follow in turn and begin
            // again at 0.
            state.loopIndex = sample->randomLoop == 1 ? platform::crtRand() % loops : (state.loopIndex + 1) % loops;
        }
    }
    // The position is kept for the next block. The step is not, as it is worked out anew from the
    // voice's pitches.
    state.position = static_cast<int32_t>(position >> 32);
    state.fraction = static_cast<uint32_t>(position & 0xFFFFFFFF);
    return state.loopState != 0;
}

bool mixSampleVoice(SVoice& voice, float* destination, int32_t frames, bool silent)
{
    // The third gain serves as the rear gain in surround and as the only gain in mono.
    const float gains[3] = {voice.left, voice.right, voice.rear};
    return renderSample(voice.sampleState, destination, frames, gains, silent, voice);
}

// Called once per block for a voice. A null destination or the silent flag still uses up the delay
// and moves the voice on, so it stays in time.
void renderVoice(SVoice& voice, int32_t frames, float* destination, bool silent)
{
    if (!voice.active || voice.kind == 0 || frames < 1) return;
    const float rate = gOutput.rate > 0 ? static_cast<float>(gOutput.rate) : 22050.0f;
    const float blockSeconds = static_cast<float>(frames) / rate;
    // A delay at least as long as the block uses it up whole, and nothing is mixed yet.
    if (voice.startDelay > 0.0f && blockSeconds <= voice.startDelay) {
        voice.startDelay -= blockSeconds;
        return;
    }
    // The rest of the delay becomes frames to leave out at the start of this block: 0.02 seconds
    // at 22050 is 441 frames.
    const int32_t skip = static_cast<int32_t>(std::lrint(rate * voice.startDelay));
    voice.startDelay = 0.0f;
    // Rounding can push the start to the end of the block. The delay is already cleared, so the
    // voice begins with the next block.
    if (skip >= frames) return;
    const int32_t channels = gOutput.speakerMode == 1 ? 1 : 2;
    // Taken before mixing, so the callback below gets the handle the voice had on entry.
    const int32_t handle = voiceHandle(voice);
    if (voice.ops && voice.ops->mix) {
        float* at = destination ? destination + static_cast<ptrdiff_t>(skip) * channels : nullptr;
        // A voice that runs out while it is only advanced ends as well: it
        // would otherwise keep its slot for good.
        if (!voice.ops->mix(voice, silent ? nullptr : at, frames - skip, silent)) {
            stopVoice(voice, true);
            return;
        }
    }
    if (voice.fadeFinished && voice.fadeCallback) {
        // Cleared before the call, so one finished fade is reported once and a value set by the
        // callback is not overwritten.
        voice.fadeFinished = 0;
        voice.fadeCallback(handle, voice.tag1, voice.tag2);
    }
}

} // namespace MURO
