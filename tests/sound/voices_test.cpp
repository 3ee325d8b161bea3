// Voices: handles, tags, the per-block gains and pitches and the ranking of
// a block's voices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound_fixture.h"

namespace {

using sound_test::makeWave;
using sound_test::SoundTest;

// Starts each test with a sample pool and a tone of 2000 frames at 11025. Tests either start
// voices through the mixer and check one of them after a single update, or let the block selection
// update and rank them all. Volume, output and listener settings are globals that a test sets
// before the update that reads them.
class Voices : public SoundTest {
protected:
    Voices()
    {
        // A fatal assertion returns from its function and cannot be used in a constructor, so this
        // is an EXPECT.
        EXPECT_TRUE(MURO::createPool(1 << 20));
        writeSound("tone.wav", makeWave(2000));
    }

    // A positioned voice at (x, y, z) feet.
    int32_t playAt(float x, float y, float z) { return mixer().playAt("tone.wav", x, y, z); }

    // The result is dereferenced without a check, so the handle must belong to a voice that is
    // still playing.
    MURO::SVoice& voiceOf(int32_t handle) { return *MURO::voiceOfHandle(handle); }

    // One block's update of a voice with the listener's frame.
    MURO::SVoice& update(int32_t handle, float block = 0.05f)
    {
        // The listener's matrix, position and velocity are brought up to date before the voice,
        // whose distance, pan and Doppler factor depend on them. The returned reference is the
        // live slot, so a later update of the same voice changes what it shows. The default block
        // lasts 0.05 s.
        float matrix[3][3];
        MURO::buildListenerMatrix(matrix);
        MURO::gListener.position.update();
        MURO::gListener.velocity.update();
        MURO::SVoice& voice = voiceOf(handle);
        MURO::updateVoiceParameters(voice, matrix, 1.0f, block);
        return voice;
    }
};

// A handle is the serial shifted left by 8 with the slot in the low byte. After 0xFFFFF the serial
// goes on at 1 and skips 0, because serial 0 in slot 0 would give handle 0, which stands for no
// voice.
TEST_F(Voices, HandlesHoldSerialAndSlotAndTheSerialWraps)
{
    MURO::setNextSerial(0xFFFFF);
    const int32_t last = playAt(0, 0, 0);
    const int32_t wrapped = playAt(0, 0, 0);
    EXPECT_EQ(last, (0xFFFFF << 8) | 0);
    EXPECT_EQ(wrapped, (1 << 8) | 1);
    EXPECT_TRUE(mixer().isPlaying(last));
    EXPECT_FALSE(mixer().isPlaying(0));
}

// Both handles have the same low byte and differ in the serial alone. Every call must compare the
// whole handle, or a late call from an old owner would change or stop the voice that now has the
// slot.
TEST_F(Voices, AStaleHandleOnAReusedSlotFailsEverySetter)
{
    const int32_t stale = playAt(0, 0, 0);
    ASSERT_NE(stale, 0);
    ASSERT_TRUE(mixer().stop(stale));
    const int32_t fresh = playAt(0, 0, 0);
    ASSERT_EQ(fresh & 0xFF, stale & 0xFF);
    ASSERT_NE(fresh, stale);
    MURO::CSfxManager& m = mixer();
    int32_t out = 0;
    // All calls run here, in the order of the list, before any result is checked. The fresh
    // voice's fields are compared afterwards and would show a write by any of them.
    const std::vector<std::pair<const char*, bool>> calls = {
        {"isPlaying", m.isPlaying(stale)},
        {"stop", m.stop(stale)},
        {"setPlayFrame", m.setPlayFrame(stale, 5)},
        {"setPosition", m.setPosition(stale, 1, 2, 3)},
        {"setDirection", m.setDirection(stale, 1, 2, 3)},
        {"setVelocity", m.setVelocity(stale, 1, 2, 3)},
        {"setVolume", m.setVolume(stale, 0.5f)},
        {"setPitch", m.setPitch(stale, 2, 1)},
        {"setPitchOverFrame", m.setPitchOverFrame(stale, 2)},
        {"setRolloff", m.setRolloff(stale, 2)},
        {"setDuck", m.setDuck(stale, 0.5f)},
        {"setEndCallback", m.setEndCallback(stale, nullptr)},
        {"setStartDelay", m.setStartDelay(stale, 1)},
        {"setTags", m.setTags(stale, 1, 2)},
        {"setTag1", m.setTag1(stale, 1)},
        {"setTag2", m.setTag2(stale, 2)},
        {"getTags", m.getTags(stale, &out, &out)},
        {"setFlags", m.setFlags(stale, 4)},
        {"clearFlags", m.clearFlags(stale, 4)},
        {"getSampleInfo", m.getSampleInfo(stale, &out, &out, &out, &out, &out, &out, &out)},
        {"lockVoice", m.lockVoice(stale) != nullptr},
    };
    for (const auto& [name, result] : calls) EXPECT_FALSE(result) << name;
    EXPECT_EQ(m.getDuration(stale), 0.0f);
    // Time and frame answer -1 for a dead handle, because 0 is a valid position at the start of a
    // sound.
    EXPECT_EQ(m.getPlayTime(stale), -1.0f);
    EXPECT_EQ(m.getPlayFrame(stale), -1);
    // The fresh voice kept every field.
    const MURO::SVoice& voice = voiceOf(fresh);
    EXPECT_EQ(voice.volume, 1.0f);
    EXPECT_EQ(voice.tag1, 0);
    EXPECT_EQ(voice.flags, 0);
    EXPECT_EQ(voice.sampleState.position, 0);
}

TEST_F(Voices, NothingStartsMutedStoppedGatedOrWithoutASample)
{
    struct Case {
        const char* what;
        bool muted;
        bool running;
        uint32_t mask;
        int32_t category;
        const char* name;
    };
    // Each row has one reason to refuse. Mask 0xFFFD clears bit 1, and category 33 meets the same
    // bit since 33 modulo 32 is 1.
    const Case cases[] = {
        {"muted", true, true, 0xFFFF, 0, "tone.wav"},
        {"output stopped", false, false, 0xFFFF, 0, "tone.wav"},
        {"category off", false, true, 0xFFFD, 1, "tone.wav"},
        {"category 33 is 1", false, true, 0xFFFD, 33, "tone.wav"},
        {"no such sound", false, true, 0xFFFF, 0, "none.wav"},
    };
    // All four settings are written for every row, so that no row is refused because of the one
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MURO::gVolume.muted = c.muted;
        MURO::gOutput.outputRunning = c.running;
        MURO::gVolume.categoryMask = c.mask;
        MURO::setSoundCategory(c.category);
        EXPECT_EQ(mixer().play(c.name), 0);
    }
    // Music is gated by its own switch instead of the categories.
    MURO::gVolume.muted = false;
    // The category mask is 0xFFFF since the last row, so in the second call below the music switch
    // is what refuses the voice.
    MURO::gOutput.outputRunning = true;
    EXPECT_NE(MURO::playVoice("tone.wav", 0, 0, 0, nullptr, MURO::kFlagMusic, false), 0);
    MURO::gVolume.modMusicEnabled = false;
    EXPECT_EQ(MURO::playVoice("tone.wav", 0, 0, 0, nullptr, MURO::kFlagMusic, false), 0);
}

// A search takes the slot to start from, then each tag with a mask of the bits to compare: -1
// compares all of them, 0 ignores the tag, and 0xFF lets 0x101 match 1.
TEST_F(Voices, TagsFindAndStopGroups)
{
    std::vector<int32_t> handles;
    const int32_t tags[][2] = {{1, 10}, {1, 11}, {2, 10}, {0x101, 10}};
    for (const auto& tag : tags) {
        handles.push_back(playAt(0, 0, 0));
        ASSERT_TRUE(mixer().setTags(handles.back(), tag[0], tag[1]));
    }
    EXPECT_EQ(MURO::findVoiceByTags(0, 1, -1, 0, 0), handles[0]);
    // Starting one slot after the last hit continues a search.
    EXPECT_EQ(MURO::findVoiceByTags((handles[0] & 0xFF) + 1, 1, -1, 0, 0), handles[1]);
    EXPECT_EQ(MURO::findVoiceByTags(0, 1, 0xFF, 10, -1), handles[0]);
    // The second voice fails on tag 11 and the third on tag 2, so the fourth is next.
    EXPECT_EQ(MURO::findVoiceByTags((handles[0] & 0xFF) + 1, 1, 0xFF, 10, -1), handles[3]);
    mixer().setVolumeByTag2(10, 0.25f);
    EXPECT_EQ(voiceOf(handles[2]).volume, 0.25f);
    EXPECT_EQ(voiceOf(handles[1]).volume, 1.0f);
    // Under the mask the first, second and fourth voices match tag 1; the third has tag 2 and
    // plays on.
    EXPECT_EQ(mixer().stopByTag1(1, 0xFF), 3);
    EXPECT_TRUE(mixer().isPlaying(handles[2]));
    EXPECT_EQ(mixer().stopByTags(2, 11), 0);
    EXPECT_EQ(mixer().stopByTags(2, 10), 1);
}

int32_t gEndedTag1 = 0;
int gEndCalls = 0;
// The callback gets handle 0 in place of the ended voice's own, so a receiver has to recognise the
// voice by its tags.
void recordEnd(int32_t handle, int32_t tag1, int32_t)
{
    EXPECT_EQ(handle, 0);
    gEndedTag1 = tag1;
    ++gEndCalls;
}

TEST_F(Voices, OnlyANaturalEndCallsTheEndCallback)
{
    gEndCalls = 0;
    const int32_t stopped = playAt(0, 0, 0);
    mixer().setEndCallback(stopped, &recordEnd);
    mixer().stop(stopped);
    EXPECT_EQ(gEndCalls, 0);
    const int32_t ended = playAt(0, 0, 0);
    mixer().setTag1(ended, 77);
    mixer().setEndCallback(ended, &recordEnd);
    // The true argument marks a natural end, the case that calls back.
    MURO::stopVoice(voiceOf(ended), true);
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_EQ(gEndedTag1, 77);
    // Both voices have given up their use of the sample, whichever way they ended.
    EXPECT_EQ(MURO::findCachedSample("tone.wav")->useCount, 0);
}

// Values out of range are limited and still count as success: a delay of -2 becomes 0, and frame
// 5000 of 2000 becomes 1999. Clearing 0x4 from 0x14 leaves 0x10.
TEST_F(Voices, SettersStoreTheirValues)
{
    const int32_t h = playAt(0, 0, 0);
    EXPECT_TRUE(mixer().setStartDelay(h, -2.0f));
    EXPECT_EQ(voiceOf(h).startDelay, 0.0f);
    EXPECT_TRUE(mixer().setFlags(h, 0x14));
    EXPECT_TRUE(mixer().clearFlags(h, 0x4));
    EXPECT_EQ(voiceOf(h).flags, 0x10);
    EXPECT_TRUE(mixer().setPlayFrame(h, 5000));
    EXPECT_EQ(mixer().getPlayFrame(h), 1999);
    EXPECT_TRUE(mixer().setPlayFrame(h, 1000));
    EXPECT_FLOAT_EQ(mixer().getPlayTime(h), 1000.0f / 11025.0f);
    EXPECT_FLOAT_EQ(mixer().getDuration(h), 2000.0f / 11025.0f);
    int32_t info[7] = {};
    // Null may be passed for details the caller does not want.
    EXPECT_TRUE(mixer().getSampleInfo(h, &info[0], &info[1], &info[2], &info[3], &info[4], nullptr, nullptr));
    EXPECT_EQ(info[0], 8);
    EXPECT_EQ(info[1], 2000);
    EXPECT_EQ(info[2], 2000);
    EXPECT_EQ(info[3], 11025);
    // Without a frame-time source the pitch ramps over no time.
    EXPECT_TRUE(mixer().setPitchOverFrame(h, 2.0f));
    EXPECT_EQ(voiceOf(h).pitchRampLeft, 0.0f);
    MURO::SVoice* locked = mixer().lockVoice(h);
    // Locking hands out the live voice itself, not a copy, and each lock is paired with an unlock.
    EXPECT_EQ(locked, &voiceOf(h));
    mixer().unlockVoice(h);
}

// The gain is 1 - sqrt(distance) / (sqrt(maximum) x rolloff), and sqrt(1000) is 31.6227766. At 100
// feet that is 1 - 10 / 31.62 = 0.684, or 0.458 on each side after the 0.67. With rolloff 0.5 at
// 500 feet the formula gives about -0.41, which is limited to 0.
TEST_F(Voices, DistanceGainsAndRolloff)
{
    struct Case {
        float distance;
        float rolloff;
        float maxDistance;
        float gain;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1000.0f, 1.0f - 1.0f / 31.6227766f},
        {100.0f, 1.0f, 1000.0f, 1.0f - 10.0f / 31.6227766f},
        {999.0f, 1.0f, 1000.0f, 1.0f - std::sqrt(999.0f) / 31.6227766f},
        // At exactly the maximum distance a voice is silent.
        {1000.0f, 1.0f, 1000.0f, 0.0f},
        {400.0f, 2.0f, 1000.0f, 1.0f - 20.0f / (31.6227766f * 2.0f)},
        // A rolloff below 1 limits the factor at 0 rather than inverting it.
        {500.0f, 0.5f, 1000.0f, 0.0f},
        {0.0f, 0.0f, 1000.0f, 0.0f},
        {0.0f, 1.0f, 1000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " ft, rolloff " << c.rolloff);
        mixer().setMaxDistance(c.maxDistance);
        // Straight ahead (north): no pan difference, both sides 0.67.
        const int32_t h = playAt(0, 0, c.distance);
        mixer().setRolloff(h, c.rolloff);
        // Cone, Doppler and pan are switched off, so that distance alone decides the gains.
        mixer().setFlags(h, MURO::kFlagNoCone | MURO::kFlagNoDoppler | MURO::kFlagNoPan);
        const MURO::SVoice& voice = update(h);
        EXPECT_NEAR(voice.left, c.gain * 0.67f, 1e-5f);
        EXPECT_NEAR(voice.right, c.gain * 0.67f, 1e-5f);
        // The tolerance above would accept a tiny negative gain, which would invert the sound;
        // this check does not.
        EXPECT_GE(voice.left, 0.0f);
        mixer().stop(h);
    }
}

TEST_F(Voices, MaxDistanceHasAFloor)
{
    mixer().setMaxDistance(0.0f);
    EXPECT_FLOAT_EQ(MURO::gVolume.maxDistance, 0.01f);
    mixer().setMaxDistance(2000.0f);
    // The square is stored beside the distance and must change with it.
    EXPECT_FLOAT_EQ(MURO::gVolume.maxDistanceSquare, 4000000.0f);
}

TEST_F(Voices, DopplerFactorsAreLimited)
{
    struct Case {
        float voiceVelocityZ;
        float factor;
    };
    // The voice lies north of a still listener; moving south it approaches.
    const Case cases[] = {{-1116.4f, 2.0f}, {0.0f, 1.0f}, {1116.4f, 0.25f}, {-558.2f, 1.5f}, {-5000.0f, 4.0f}};
    // The factor is 1 - velocity / 1116.4, limited to 0.25 .. 4. At 558.2 toward the listener it
    // is 1.5; at 5000 it would be about 5.48 and becomes 4; moving away at 1116.4 would give 0 and
    // becomes 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voiceVelocityZ);
        const int32_t h = playAt(0, 0, 100);
        mixer().setVelocity(h, 0, 0, c.voiceVelocityZ);
        const MURO::SVoice& voice = update(h);
        EXPECT_NEAR(voice.blockPitchStart, c.factor, 1e-5f);
        // No pitch ramp is running, so the block starts and ends at the same pitch.
        EXPECT_NEAR(voice.blockPitchEnd, c.factor, 1e-5f);
        mixer().stop(h);
    }
}

// Positive x is the listener's right, and mirroring x swaps the two factors. The far side keeps
// the floor of 0.04 instead of falling silent.
TEST_F(Voices, PanFollowsTheSideAndTheNearFloor)
{
    struct Case {
        float x;
        float z;
        int32_t flags;
        float leftFactor;
        float rightFactor;
    };
    // Distance 100: q = 10, the near floor j = 0.04, k = 0.63.
    const Case cases[] = {
        {100.0f, 0.0f, 0, 0.04f, 1.0f},
        {-100.0f, 0.0f, 0, 1.0f, 0.04f},
        {0.0f, 100.0f, 0, 0.67f, 0.67f},
        {100.0f, 0.0f, MURO::kFlagNoPan, 0.67f, 0.67f},
        // Without distance there is no near floor either.
        {100.0f, 0.0f, MURO::kFlagNoDistance, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z << " flags " << c.flags);
        mixer().setMaxDistance(1.0e6f);
        const int32_t h = playAt(c.x, 0, c.z);
        mixer().setFlags(h, c.flags | MURO::kFlagNoCone | MURO::kFlagNoDoppler);
        // Unit distance gain: the factor tables alone.
        mixer().setRolloff(h, 1.0e6f);
        const MURO::SVoice& voice = update(h);
        const float distanceGain = (c.flags & MURO::kFlagNoDistance) ? 1.0f : 1.0f - 10.0f / (1000.0f * 1.0e6f);
        EXPECT_NEAR(voice.left, c.leftFactor * distanceGain, 1e-4f);
        EXPECT_NEAR(voice.right, c.rightFactor * distanceGain, 1e-4f);
        // The rear gain is the mean of both sides after panning.
        EXPECT_NEAR(voice.rear, (voice.left + voice.right) * 0.5f, 1e-6f);
        mixer().stop(h);
    }
}

// The cone factor depends on the distance gain a as well as on the angle. At 100 feet a is 0.684,
// so a voice facing away gets k = 0.316 x 0.45 + 0.1 = 0.242. The nearer the voice, the closer k
// comes to 0.1.
TEST_F(Voices, TheConeKeepsFullGainFacingTheListener)
{
    mixer().setMaxDistance(1000.0f);
    const int32_t h = playAt(0, 0, 100);
    mixer().setFlags(h, MURO::kFlagNoDoppler | MURO::kFlagNoPan);
    const float a = 1.0f - 10.0f / 31.6227766f;
    mixer().setDirection(h, 0, 0, -1);  // toward the listener
    EXPECT_NEAR(update(h).left, 0.67f * a, 1e-5f);
    mixer().setDirection(h, 0, 0, 1);  // away
    const float k = (1.0f - a) * 0.9f * 0.5f + 0.1f;
    EXPECT_NEAR(update(h).left, 0.67f * a * k, 1e-5f);
    // Without distance the cone takes a = 1: k = 0.1.
    mixer().setFlags(h, MURO::kFlagNoDistance);
    EXPECT_NEAR(update(h).left, 0.67f * 0.1f, 1e-5f);
}

TEST_F(Voices, PlainVoicesTakeTheGainVectorsAndMonoOutputTheMean)
{
    const int32_t h = mixer().play("tone.wav");
    MURO::gVolume.masterLeft = 0.5f;
    MURO::gVolume.masterRight = 1.0f;
    // The masters were written directly, so the vectors made from them have to be rebuilt before
    // the update.
    MURO::updateGainVectors();
    mixer().setVolume(h, 0.5f);
    const MURO::SVoice& voice = update(h);
    // Left is 0.5 x 0.5, right 1.0 x 0.5, and rear their mean.
    EXPECT_FLOAT_EQ(voice.left, 0.25f);
    EXPECT_FLOAT_EQ(voice.right, 0.5f);
    EXPECT_FLOAT_EQ(voice.rear, 0.375f);
    MURO::gOutput.speakerMode = 1;
    const int32_t placed = playAt(0, 0, 0);
    const MURO::SVoice& mono = update(placed);
    // Mono output has one master gain, the mean (0.5 + 1.0) / 2 = 0.75. The placed voice lies at
    // the listener, so no distance is taken off and the centre factor 0.67 remains.
    EXPECT_FLOAT_EQ(mono.left, 0.75f * 0.67f);
    EXPECT_FLOAT_EQ(mono.rear, 0.75f * 0.67f);
}

// 2 s in blocks of 0.05 s are 40 steps. 0.05 is not exact in a float, so the small remainder after
// many subtractions must not cost a 41st block, and the volume must end at exactly 0.
TEST_F(Voices, AFadeOfTwoSecondsEndsOnTheFortiethBlock)
{
    const int32_t h = playAt(0, 0, 0);
    MURO::SVoice& voice = voiceOf(h);
    voice.volumeTarget = 0.0f;
    voice.fadeLeft = 2.0f;
    int finishedAt = 0;
    // The limit of 45 lets a late end show its block number; a fade that does not end leaves
    // finishedAt at 0.
    for (int block = 1; block <= 45 && !finishedAt; ++block) {
        update(h, 0.05f);
        if (voice.fadeFinished) finishedAt = block;
    }
    EXPECT_EQ(finishedAt, 40);
    EXPECT_EQ(voice.volume, 0.0f);
}

TEST_F(Voices, ADelayedVoiceWaitsSilently)
{
    const int32_t h = playAt(0, 0, 0);
    mixer().setStartDelay(h, 0.05f);
    // A delay as long as the block leaves nothing to hear in it, which is class 1. At 0.01 s the
    // voice starts inside the block and is class 2.
    EXPECT_EQ(update(h, 0.05f).audibility, 1);
    mixer().setStartDelay(h, 0.01f);
    EXPECT_EQ(update(h, 0.05f).audibility, 2);
}

// The volumes rise from 0.10 to 0.27. The first voice is the quietest but must be heard, and the
// second is silent. That leaves 17 voices for 16 places, so the third, at 0.12, is dropped.
TEST_F(Voices, OnlySixteenVoicesAreRenderedAndMustBeHeardOnesFirst)
{
    std::vector<int32_t> handles;
    for (int i = 0; i < 18; ++i) {
        handles.push_back(mixer().play("tone.wav"));
        // Louder voices rank first among equals.
        mixer().setVolume(handles.back(), 0.1f + 0.01f * i);
    }
    voiceOf(handles[0]).priority = MURO::kMustBeHeardPriority;
    mixer().setVolume(handles[1], 0.0f);
    // Room for every slot, because the total counts all 18 voices and not just the rendered ones.
    MURO::SVoice* listed[MURO::kVoiceSlots];
    int32_t total = 0;
    const int32_t rendered = MURO::selectVoicesForBlock(listed, total);
    EXPECT_EQ(total, 18);
    EXPECT_EQ(rendered, 16);
    // The voices to render come first in the list, so its first 16 entries are the chosen ones.
    std::vector<MURO::SVoice*> renderedVoices(listed, listed + rendered);
    const auto isRendered = [&](int32_t h) {
        return std::find(renderedVoices.begin(), renderedVoices.end(), &voiceOf(h)) != renderedVoices.end();
    };
    // The quietest voice (class 3 aside) and the silent one are left out.
    EXPECT_TRUE(isRendered(handles[0]));
    EXPECT_EQ(voiceOf(handles[0]).audibility, 3);
    EXPECT_FALSE(isRendered(handles[1]));
    EXPECT_FALSE(isRendered(handles[2]));
    EXPECT_TRUE(isRendered(handles[17]));
}

// The level is 0.5 x 0.5 = 0.25. The third voice is still waiting out its delay, so its 0.1 does
// not count. A voice is not ducked by its own factor, hence the division for the first. The flag
// on the second spares it from ducking, while its factor still lowers the others.
TEST_F(Voices, TheDuckLevelIsTheProductOfPlayingDuckFactors)
{
    const int32_t a = mixer().play("tone.wav");
    const int32_t b = mixer().play("tone.wav");
    const int32_t c = mixer().play("tone.wav");
    mixer().setDuck(a, 0.5f);
    mixer().setDuck(b, 0.5f);
    mixer().setDuck(c, 0.1f);
    mixer().setStartDelay(c, 1.0f);
    mixer().setFlags(b, MURO::kFlagNoDuck);
    MURO::SVoice* listed[MURO::kVoiceSlots];
    int32_t total = 0;
    MURO::selectVoicesForBlock(listed, total);
    EXPECT_FLOAT_EQ(MURO::gVolume.duckLevel, 0.25f);
    // a: 0.25 / 0.5; b is not ducked.
    EXPECT_FLOAT_EQ(voiceOf(a).left, 0.5f);
    EXPECT_FLOAT_EQ(voiceOf(b).left, 1.0f);
    mixer().stopEverything();
    MURO::selectVoicesForBlock(listed, total);
    // With no voice left the empty product is 1, so the level does not stay down after the last
    // ducking voice.
    EXPECT_FLOAT_EQ(MURO::gVolume.duckLevel, 1.0f);
}

TEST_F(Voices, StopAllEffectsSparesMusic)
{
    const int32_t effect = mixer().play("tone.wav");
    // The music flag can be given through playVoice, which takes the flags directly;
    // stopAllEffects tells the two voices apart by it.
    const int32_t music = MURO::playVoice("tone.wav", 0, 0, 0, nullptr, MURO::kFlagMusic | MURO::kFlagPlain, false);
    mixer().stopAllEffects();
    EXPECT_FALSE(mixer().isPlaying(effect));
    EXPECT_TRUE(mixer().isPlaying(music));
    mixer().stopEverything();
    EXPECT_FALSE(mixer().isPlaying(music));
}

// With 0 the call refuses while a voice uses the sample and leaves both alone. With 1 it stops the
// voice first and then drops the sample from the cache. The name is matched without regard to
// case.
TEST_F(Voices, UnloadStopsItsVoicesOnlyWhenAsked)
{
    const int32_t h = mixer().play("tone.wav");
    EXPECT_FALSE(mixer().unload("tone.wav", 0));
    EXPECT_TRUE(mixer().isPlaying(h));
    EXPECT_TRUE(mixer().unload("TONE.wav", 1));
    EXPECT_FALSE(mixer().isPlaying(h));
    EXPECT_EQ(MURO::findCachedSample("tone.wav"), nullptr);
}

} // namespace
