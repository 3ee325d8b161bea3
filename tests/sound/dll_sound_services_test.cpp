// The add-on sound entries: what an add-on asks reaches the voice it names,
// each vector in its own place, and without output every answer is 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "sound/library/dll_sound_services.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound_fixture.h"
#include "support/restored_value.h"

namespace {

using sound_test::makeWave;

class DLLSoundServices : public sound_test::SoundTest {
protected:
    DLLSoundServices()
    {
        EXPECT_TRUE(MURO::createPool(1 << 16));
        writeSound("tone.wav", makeWave(1000));
        gSfxManager->reset();
        providedDLLServices() = SDLLServices{};
        installDLLSoundServices();
        fillDLLServices(mServices);
    }
    ~DLLSoundServices() override { gSfxManager->reset(); }

    test_support::RestoredValue<SDLLServices> mProvided{providedDLLServices()};
    SDLLServices mServices{};
};

TEST_F(DLLSoundServices, EachVectorAndTheRateReachTheirOwnPartOfTheVoice)
{
    const int32_t sound = mServices.dllPlaySound("tone.wav");
    ASSERT_NE(sound, 0);
    EXPECT_EQ(mServices.dllIsSoundPlaying(sound), 1);
    const MURO::SVoice& voice = *MURO::voiceOfHandle(sound);

    // The position is the engine's geodetic triple in the listener's order:
    // 200 ft east of the listener. Handed on as floats, arc-seconds keep a
    // few feet.
    const SPosition listener(150000.0, 400000.0, 2500.0);
    gSfxManager->setListenerPositionDouble(listener.longitude.value(), listener.latitude, listener.altitude);
    const SPosition east = listener.OffsetBy(SVector(200.0, 0.0, 0.0));
    SDLLVector place{east.longitude.value(), east.latitude, east.altitude};
    EXPECT_EQ(mServices.dllSetSoundPosition(sound, &place), 1);
    EXPECT_NEAR(voice.position.local[0], 200.0f, 5.0f);
    EXPECT_NEAR(voice.position.local[2], 0.0f, 5.0f);

    SDLLVector direction{0.0, 0.0, 1.0};
    SDLLVector velocity{10.0, -2.0, 30.0};
    EXPECT_EQ(mServices.dllSetSoundVector2(sound, &direction), 1);
    EXPECT_EQ(mServices.dllSetSoundVector3(sound, &velocity), 1);
    EXPECT_EQ(voice.direction.local[2], 1.0f);
    EXPECT_EQ(voice.velocity.local[0], 10.0f);
    EXPECT_EQ(voice.velocity.local[1], -2.0f);
    EXPECT_EQ(voice.velocity.local[2], 30.0f);
    // The velocity did not move the voice.
    EXPECT_NEAR(voice.position.local[0], 200.0f, 5.0f);

    // The rate is the pitch, taken at once.
    EXPECT_EQ(mServices.dllSetSoundRate(sound, 1.5f), 1);
    EXPECT_EQ(voice.pitchTarget, 1.5f);
    EXPECT_EQ(voice.pitchRampLeft, 0.0f);
    EXPECT_EQ(mServices.dllSetSoundVolume(sound, 0.25f), 1);
    EXPECT_EQ(voice.volume, 0.25f);

    EXPECT_EQ(mServices.dllStopSound(sound), 1);
    EXPECT_EQ(mServices.dllIsSoundPlaying(sound), 0);
}

TEST_F(DLLSoundServices, WithoutOutputOrWithoutAVectorEveryAnswerIsZero)
{
    SDLLVector vector{1.0, 2.0, 3.0};
    const int32_t sound = mServices.dllPlaySound("tone.wav");
    EXPECT_EQ(mServices.dllSetSoundPosition(sound, nullptr), 0);
    EXPECT_EQ(mServices.dllPlaySound(nullptr), 0);
    // The null system, as zavedit runs: no sound starts.
    MURO::gCurrentSfxManager = &MURO::nullSfxManager();
    struct Case {
        const char* entry;
        int32_t answer;
    };
    const Case cases[] = {
        {"play", mServices.dllPlaySound("tone.wav")},
        {"stop", mServices.dllStopSound(sound)},
        {"playing", mServices.dllIsSoundPlaying(sound)},
        {"volume", mServices.dllSetSoundVolume(sound, 0.5f)},
        {"position", mServices.dllSetSoundPosition(sound, &vector)},
        {"direction", mServices.dllSetSoundVector2(sound, &vector)},
        {"velocity", mServices.dllSetSoundVector3(sound, &vector)},
        {"rate", mServices.dllSetSoundRate(sound, 2.0f)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, 0) << c.entry;
}

} // namespace
