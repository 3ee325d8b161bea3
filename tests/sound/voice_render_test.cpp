/*
 * Checks the path from stored sample frames to device bytes. Mix routines and block converters are
 * called directly with hand-made parameters. Looping, stepping and pitch ramps go through a render
 * of one sample state, whose position, fraction and loop state carry over from one call to the
 * next. The last two tests start real voices from a pool and render or mix whole blocks. Output
 * mode, rate and block size are globals, so a test that needs other values sets them before it
 * renders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/crt_random.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/voice_render.h"
#include "sound_fixture.h"

namespace {

using sound_test::SoundTest;

// Holds one voice, one sample and the frame data behind it, so that a test can render without the
// mixer. Call sample16 before rendering a state from stateOf, because the state points at the
// shared sample_.
class VoiceRender : public SoundTest {
protected:
    // Mono output at 11025 matches the default sample rate, so one output frame reads exactly one
    // sample frame unless a test changes a rate.
    VoiceRender()
    {
        MURO::gOutput.speakerMode = 1;
        MURO::gOutput.rate = 11025;
        voice_.flags = MURO::kFlagPlain;
    }

    // A 16-bit sample whose frame i holds values[i].
    MURO::SSample& sample16(const std::vector<int16_t>& values, int32_t rate = 11025)
    {
        // The copy in the fixture keeps the frames alive while sample_.data points into them. A
        // second call replaces them for every state made earlier.
        data16_ = values;
        sample_.bits = 16;
        sample_.frames = sample_.framesLoaded = static_cast<int32_t>(values.size());
        sample_.data = data16_.data();
        sample_.rate = rate;
        return sample_;
    }

    // Loop states as the tests below use them: 1 plays once and becomes 0 at the end, 2 loops
    // forward, 3 and 4 are the forward and backward legs of a ping-pong loop.
    MURO::SSampleState stateOf(int32_t loopState, int32_t rate = 11025) const
    {
        MURO::SSampleState state;
        state.sample = const_cast<MURO::SSample*>(&sample_);
        state.loopState = loopState;
        state.rate = static_cast<float>(rate);
        return state;
    }

    // The frame values read by a mono render of n frames at gain 1.
    std::vector<int32_t> framesRead(MURO::SSampleState& state, int32_t n)
    {
        // The buffer starts at zero, so each value comes from this render alone. Mono output takes
        // the third gain, and multiplying by 32768 undoes the scaling: frame value 100 comes back
        // as 100.
        std::vector<float> out(static_cast<size_t>(n), 0.0f);
        const float gains[3] = {0.0f, 0.0f, 1.0f};
        MURO::renderSample(state, out.data(), n, gains, false, voice_);
        std::vector<int32_t> values;
        for (float x : out) values.push_back(static_cast<int32_t>(std::lrint(x * 32768.0f)));
        return values;
    }

    MURO::SVoice voice_;
    MURO::SSample sample_;
    std::vector<int16_t> data16_;
};

// An 8-bit sample counts as 256 times its value in 16 bits: 127 x 256 = 32512, and 32512 / 32768 =
// 0.9921875. Both numbers are exact in a float, hence the comparison without a tolerance.
TEST_F(VoiceRender, EightBitFullScaleReachesTheBufferAndTheDeviceExactly)
{
    const int8_t data[] = {127};
    float block[2] = {};
    MURO::SMixParams p;
    p.destination = block;
    p.step = {1, 0};
    p.frames = 1;
    p.data = data;
    p.gains[0] = p.gains[1] = 1.0f;
    MURO::mixRoutine(8, 2, false)(p);
    EXPECT_EQ(block[0], 0.9921875f);
    EXPECT_EQ(block[1], 0.9921875f);
    uint8_t out[4] = {};
    MURO::blockConverter(16, 2)(out, block, 1);
    EXPECT_EQ(out[0] | out[1] << 8, 32512);
    EXPECT_EQ(out[2] | out[3] << 8, 32512);
}

TEST_F(VoiceRender, ConvertersRoundToEvenAndClip)
{
    struct Case {
        float value;
        int32_t bits;
        int32_t expected;
    };
    // Values scale by 32768 or by 128, and 8-bit output is then centred on 128. So 1.5 / 128
    // rounds to 2 and gives 130. 32767.5 rounds up to 32768 first and is clipped afterwards.
    const Case cases[] = {
        {1.5f, 16, 32767},            // two voices of 0.75
        {1.5f, 8, 255},
        {-1.5f, 16, -32768},
        {-1.5f, 8, 0},
        {0.5f / 32768.0f, 16, 0},     // halves go to the even neighbour
        {1.5f / 32768.0f, 16, 2},
        {-2.5f / 32768.0f, 16, -2},
        {0.5f / 128.0f, 8, 128},
        {1.5f / 128.0f, 8, 130},
        {0.9921875f, 8, 255},
        {-1.0f, 8, 0},
        {32767.5f / 32768.0f, 16, 32767},
        {std::nanf(""), 16, -32768},  // never undefined
    };
    for (const Case& c : cases) {
        for (int32_t channels : {1, 2}) {
            const float block[2] = {c.value, c.value};
            uint8_t out[4] = {};
            MURO::blockConverter(c.bits, channels)(out, block, 1);
            for (int32_t i = 0; i < channels; ++i) {
                // The 16-bit result is put together low byte first. The cast to int16_t restores
                // the sign, since the joined bytes are a positive int.
                const int32_t got = c.bits == 8 ? out[i] : static_cast<int16_t>(out[2 * i] | out[2 * i + 1] << 8);
                EXPECT_EQ(got, c.expected) << c.value << " at " << c.bits << " bits, channel " << i;
            }
        }
    }
}

// 8-bit data 10 stands for 2560 in 16-bit terms. In surround the left side gets 0.5 + 0.125 / 2
// and the right side 0.25 - 0.125 / 2.
TEST_F(VoiceRender, EveryRoutineMixesItsLayout)
{
    const int16_t data16[] = {1000, 2000};
    const int8_t data8[] = {10, 20};
    struct Case {
        int32_t bits;
        int32_t speakers;
        bool ramped;
        float left, right;  // first frame
    };
    // Gains (left 0.5, right 0.25, rear 0.125); surround matrixes the rear
    // into both sides with opposite signs.
    const Case cases[] = {
        {16, 1, false, 1000 * 0.125f, 0},
        {16, 2, false, 1000 * 0.5f, 1000 * 0.25f},
        {16, 3, false, 1000 * (0.5f + 0.0625f), 1000 * (0.25f - 0.0625f)},
        {8, 1, true, 2560 * 0.125f, 0},
        {8, 2, true, 2560 * 0.5f, 2560 * 0.25f},
        {8, 3, true, 2560 * (0.5f + 0.0625f), 2560 * (0.25f - 0.0625f)},
    };
    for (const Case& c : cases) {
        float block[4] = {};
        MURO::SMixParams p;
        p.destination = block;
        // The fraction is counted in units of 2^-32 of a frame, so 0x80000000 is one half.
        p.step = {0, 0x80000000u};  // half a frame
        p.increment = {0, 0x80000000u};
        p.frames = 2;
        p.data = c.bits == 8 ? static_cast<const void*>(data8) : data16;
        p.gains[0] = 0.5f;
        p.gains[1] = 0.25f;
        p.gains[2] = 0.125f;
        // The routine writes the position and the grown step back into p, which is how the next
        // call can go on from there. The checks below read them.
        MURO::mixRoutine(c.bits, c.speakers, c.ramped)(p);
        EXPECT_FLOAT_EQ(block[0] * 32768.0f, c.left) << c.bits << "/" << c.speakers;
        if (c.speakers != 1) {
            EXPECT_FLOAT_EQ(block[1] * 32768.0f, c.right) << c.bits << "/" << c.speakers;
        }
        // Two half steps, or steps of 0.5 and 1.0 (growing by half a frame).
        EXPECT_EQ(p.position.whole, 1);
        EXPECT_EQ(p.position.fraction, c.ramped ? 0x80000000u : 0u);
        EXPECT_EQ(p.step.whole, c.ramped ? 1 : 0);
    }
}

// A sample at 11025 on a 22050 output advances half a frame per output frame, so eight output
// frames use up exactly four sample frames.
TEST_F(VoiceRender, HalfStepRepeatsEveryFrameTwice)
{
    MURO::gOutput.rate = 22050;
    sample16({100, 200, 300, 400});
    MURO::SSampleState state = stateOf(1);
    EXPECT_EQ(framesRead(state, 8), (std::vector<int32_t>{100, 100, 200, 200, 300, 300, 400, 400}));
    // The sample ended with its last frame.
    EXPECT_EQ(state.loopState, 0);
}

// Loop ends are inclusive, and each turning frame sounds twice: once as the end of one leg and
// once as the start of the next.
TEST_F(VoiceRender, PingPongLoopTurnsAtBothEnds)
{
    std::vector<int16_t> values(400);
    for (int16_t i = 0; i < 400; ++i) values[static_cast<size_t>(i)] = i;
    sample16(values);
    sample_.loopMode = 2;
    sample_.loopCount = 1;
    sample_.loopStarts[0] = 100;
    sample_.loopEnds[0] = 300;
    MURO::SSampleState state = stateOf(3);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i <= 300; ++i) expected.push_back(i);
    for (int32_t i = 300; i >= 100; --i) expected.push_back(i);
    for (int32_t i = 100; i <= 300; ++i) expected.push_back(i);
    // In blocks that end inside segments and at their ends alike.
    std::vector<int32_t> read;
    // The first leg is 301 frames long, so 150 + 151 stops exactly on the turn. The block of 1
    // plays frame 300 again, 200 more reach frame 100, and 201 finish the third leg at 300.
    for (int32_t n : {150, 151, 1, 200, 201}) {
        const std::vector<int32_t> part = framesRead(state, n);
        read.insert(read.end(), part.begin(), part.end());
    }
    EXPECT_EQ(read, expected);
    // The turn is taken as soon as the end frame has been read, so the state is already backward
    // although no backward frame has been rendered.
    EXPECT_EQ(state.loopState, 4);
}

TEST_F(VoiceRender, ForwardLoopJumpsBackToItsStart)
{
    sample16({0, 1, 2, 3, 4, 5});
    sample_.loopMode = 1;
    sample_.loopCount = 1;
    sample_.loopStarts[0] = 2;
    sample_.loopEnds[0] = 4;
    MURO::SSampleState state = stateOf(2);
    // Frame 4 is the loop's last, so frame 5 is not reached while the state stays 2.
    EXPECT_EQ(framesRead(state, 11), (std::vector<int32_t>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4}));
    EXPECT_EQ(state.loopState, 2);
}

TEST_F(VoiceRender, RandomLoopsTakeEachOfThreeLoops)
{
    // Frames of loop k hold k + 1; the loops lie apart.
    std::vector<int16_t> values(600, 0);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 100; ++i) values[static_cast<size_t>(200 * k + i)] = static_cast<int16_t>(k + 1);
    sample16(values);
    sample_.loopMode = 1;
    sample_.loopCount = 3;
    sample_.randomLoop = 1;
    for (int k = 0; k < 3; ++k) {
        sample_.loopStarts[k] = 200 * k;
        sample_.loopEnds[k] = 200 * k + 99;
    }
    const auto loopsPlayed = [&] {
        // Seeding inside the lambda gives both runs the same start of the random sequence. Without
        // it the second run would go on from where the first left off.
        platform::crtSrand(7);
        MURO::SSampleState state = stateOf(2);
        std::vector<int32_t> order;
        // From a loop's start the sample plays on to the next loop's end:
        // only the loops' own frames count.
        for (int32_t value : framesRead(state, 100 * 60))
            if (value != 0 && (order.empty() || order.back() != value)) order.push_back(value);
        return order;
    };
    const std::vector<int32_t> order = loopsPlayed();
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()), (std::set<int32_t>{1, 2, 3}));
    // The generator's sequence decides: the same seed plays the same loops.
    EXPECT_EQ(loopsPlayed(), order);
}

TEST_F(VoiceRender, PitchRampAdvancesAlikeAudibleOrSilent)
{
    std::vector<int16_t> values(4000, 1);
    sample16(values);
    voice_.blockPitchStart = 1.0f;
    voice_.blockPitchEnd = 2.0f;
    // The ramp time is that of 1000 output frames at 11025, so the ramp lasts exactly as long as
    // the block.
    voice_.blockRampTime = 1000.0f / 11025.0f;
    voice_.flags |= 0x100;
    const float gains[3] = {0.0f, 0.0f, 1.0f};
    MURO::SSampleState audible = stateOf(1), silent = stateOf(1);
    std::vector<float> out(1000, 0.0f);
    MURO::renderSample(audible, out.data(), 1000, gains, false, voice_);
    // The silent render has no buffer, yet it must move the position and fraction just as far, or
    // a voice would be out of place when it is heard again.
    MURO::renderSample(silent, nullptr, 1000, gains, true, voice_);
    EXPECT_EQ(audible.position, silent.position);
    EXPECT_EQ(audible.fraction, silent.fraction);
    // Steps 1 .. 2 over 1000 frames: 1000 + 999 x 1000 / 2 / 1000 frames.
    EXPECT_NEAR(audible.position, 1499, 1);
    // Without a ramp the block plays at its end pitch.
    voice_.flags = MURO::kFlagPlain | 0x40;
    MURO::SSampleState flat = stateOf(1);
    MURO::renderSample(flat, out.data(), 1000, gains, false, voice_);
    EXPECT_EQ(flat.position, 2000);
}

TEST_F(VoiceRender, DelayedVoiceStartsInsideTheBlock)
{
    ASSERT_TRUE(MURO::createPool(1 << 16));
    std::vector<int16_t> data(3000, 1000);
    ASSERT_TRUE(MURO::defineSample("delayed", 16, data.data(), 3000, 22050));
    MURO::gOutput.rate = 22050;
    MURO::gOutput.speakerMode = 2;
    const int32_t handle = mixer().play("delayed");
    ASSERT_NE(handle, 0);
    // 0.02 s at 22050 is 441 frames, so stereo frame 440 is still silent and frame 441 holds the
    // first sample.
    ASSERT_TRUE(mixer().setStartDelay(handle, 0.02f));
    MURO::SVoice& voice = *MURO::voiceOfHandle(handle);
    // The gains are set by hand because no parameter update runs before this render.
    voice.left = voice.right = 1.0f;
    std::vector<float> block(1102 * 2, 0.0f);
    MURO::renderVoice(voice, 1102, block.data(), false);
    EXPECT_EQ(block[440 * 2], 0.0f);
    EXPECT_EQ(block[441 * 2], 1000.0f / 32768.0f);
    EXPECT_EQ(voice.startDelay, 0.0f);
    // A delay longer than the block only counts down.
    ASSERT_TRUE(mixer().setStartDelay(handle, 0.06f));
    std::vector<float> next(1102 * 2, 0.0f);
    MURO::renderVoice(voice, 1102, next.data(), false);
    EXPECT_EQ(next[1101 * 2], 0.0f);
    // 0.06 s is 1323 frames, more than the block's 1102, so about 221 frames of delay remain.
    EXPECT_NEAR(voice.startDelay, 0.06f - 1102.0f / 22050.0f, 1e-6f);
}

// A global, since the end callback is a lambda without captures.
int gEnded = 0;

TEST_F(VoiceRender, PlayFrameAtTheEndEndsTheVoiceAtItsNextBlock)
{
    ASSERT_TRUE(MURO::createPool(1 << 16));
    writeSound("tone.wav", sound_test::makeWave(500));
    MURO::gOutput.speakerMode = 2;
    MURO::gOutput.bits = 16;
    MURO::gOutput.blockFrames = 100;
    // 100 frames of two 16-bit channels take 400 bytes.
    std::vector<uint8_t> device(400);
    // The last frame of a 500-frame sound, one past it, and the largest unsigned value must all
    // end up at frame 499.
    for (const uint32_t frame : {499u, 500u, 0xFFFFFFFFu}) {
        gEnded = 0;
        const int32_t handle = mixer().play("tone.wav");
        ASSERT_NE(handle, 0);
        mixer().setEndCallback(handle, [](int32_t, int32_t, int32_t) { ++gEnded; });
        ASSERT_TRUE(mixer().setPlayFrame(handle, frame));
        EXPECT_TRUE(mixer().isPlaying(handle));
        MURO::mixBlock(device.data());
        // The last frame plays, and the voice ends with it.
        EXPECT_FALSE(mixer().isPlaying(handle)) << frame;
        EXPECT_EQ(gEnded, 1) << frame;
    }
    // Moved back before its block, a voice plays on.
    const int32_t handle = mixer().play("tone.wav");
    ASSERT_TRUE(mixer().setPlayFrame(handle, 600));
    ASSERT_TRUE(mixer().setPlayFrame(handle, 10));
    MURO::mixBlock(device.data());
    EXPECT_TRUE(mixer().isPlaying(handle));
    // Frame 10 plus a block of 100 at equal rates gives 110.
    EXPECT_EQ(mixer().getPlayFrame(handle), 110);
}

} // namespace
