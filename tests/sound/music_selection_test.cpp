// Music selection: a WAV file, a module or a CD track, one at a time, with
// cross-fades; and the CD driver on a scripted disc and on this system's
// drive, which is never ready.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mix_format.h"
#include "mod_builder.h"
#include "platform/cd_audio_device.h"
#include "scripted_cd_device.h"
#include "sound/library/mixer_thread.h"
#include "sound/music/mod_module.h"
#include "sound/music/music_selection.h"
#include "sound/music/red_book.h"
#include "sound_fixture.h"

namespace {

using platform::packTmsf;
using sound_test::SoundTest;

// Runs the music calls against a scripted disc and a memory pool made for each test, so a test can
// set the drive's mode and read back the play calls it received.
class MusicSelection : public SoundTest {
protected:
    MusicSelection()
    {
        // The library is handed the address of disc_, a member of this fixture, so the same object
        // has to stay installed for the whole test; a test that wants another disc assigns over
        // it.
        platform::setCdAudioDevice(&disc_);
        MURO::createPool(1 << 20);
    }
    // The order matters: the CD state is reset while the scripted disc is still installed, and the
    // pointer is withdrawn before disc_ is destroyed with the other members.
    ~MusicSelection() override
    {
        MURO::resetRedBook();
        platform::setCdAudioDevice(nullptr);
    }

    // Blocks of 0.05 s at 20000 Hz, 16-bit stereo.
    void blocksOf50ms()
    {
        // 1000 frames at 20000 Hz last 0.05 s, and at four bytes a frame they fill the 4000 bytes
        // that mixBlocks() provides.
        sound_test::setMixFormat(16, 20000, 2, 1000);
    }

    // Advances the mixer by count blocks and throws the samples away; what counts is the change in
    // the voices. The buffer fits the format of blocksOf50ms(), so call that first.
    void mixBlocks(int count)
    {
        std::vector<uint8_t> block(4000);
        for (int i = 0; i < count; ++i) MURO::mixBlock(block.data());
    }

    // Gives -1 for a handle without a voice, so that a voice that has ended is not mistaken for
    // one faded down to 0.
    float volumeOf(int32_t handle)
    {
        const MURO::SVoice* voice = MURO::voiceOfHandle(handle);
        return voice ? voice->volume : -1.0f;
    }

    sound_test::CScriptedCdDevice disc_;
};

// Feeds start and end positions to startRedBook() and compares the one play call that reaches the
// disc, or its absence.
TEST_F(MusicSelection, StartRedBookChecksItsRangeOnATenTrackDisc)
{
    // Positions are track, minute, second and frame. An empty end means that the disc is asked to
    // play on without an end position.
    struct Case {
        int32_t from[4], to[4];
        bool plays;
        std::optional<uint32_t> end;
    };
    // An end track of 0 or less plays to the end of the disc. A minute of -1 means the whole end
    // track, so {5, -1} ends where track 6 begins; after track 10 there is no next track, so that
    // end is empty. Track 11 is accepted as an end just at its very start: {11, 0, 0, 0} passes
    // and {11, 1, 0, 0} is refused. A start needs a track from 1 to 10, minutes and seconds below
    // 60 and no negative part.
    const Case cases[] = {
        {{2, 0, 0, 0}, {0, 0, 0, 0}, true, std::nullopt},
        {{1, 59, 59, 74}, {-3, 5, 5, 5}, true, std::nullopt},
        {{3, 0, 0, 0}, {5, -1, 0, 0}, true, packTmsf(6, 0, 0, 0)},
        {{3, 0, 0, 0}, {5, 2, 3, 4}, true, packTmsf(5, 2, 3, 4)},
        {{3, 0, 0, 0}, {3, 1, 0, 0}, true, packTmsf(3, 1, 0, 0)},
        {{10, 0, 0, 0}, {11, 0, 0, 0}, true, std::nullopt},
        {{10, 0, 0, 0}, {10, -1, 0, 0}, true, std::nullopt},
        {{11, 0, 0, 0}, {0, 0, 0, 0}, false, std::nullopt},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false, std::nullopt},
        {{1, 0, 60, 0}, {0, 0, 0, 0}, false, std::nullopt},
        {{1, 60, 0, 0}, {0, 0, 0, 0}, false, std::nullopt},
        {{1, -1, 0, 0}, {0, 0, 0, 0}, false, std::nullopt},
        {{1, 0, 0, -1}, {0, 0, 0, 0}, false, std::nullopt},
        {{3, 0, 0, 0}, {2, 0, 0, 0}, false, std::nullopt},
        {{3, 0, 0, 0}, {12, 0, 0, 0}, false, std::nullopt},
        {{3, 0, 0, 0}, {11, 1, 0, 0}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from[0] << ":" << c.from[1] << ":" << c.from[2] << ":" << c.from[3]
                                        << " to " << c.to[0] << ":" << c.to[1]);
        // The record is emptied for each row, so its size tells whether this row alone reached the
        // disc.
        disc_.plays.clear();
        disc_.mode = platform::kCdModeStopped;
        EXPECT_EQ(MURO::startRedBook(c.from[0], c.from[1], c.from[2], c.from[3], c.to[0], c.to[1], c.to[2], c.to[3]),
            c.plays);
        // Must be an ASSERT: the checks below read plays[0], which does not exist if the call was
        // not made.
        ASSERT_EQ(disc_.plays.size(), c.plays ? 1u : 0u);
        if (!c.plays) continue;
        EXPECT_EQ(disc_.plays[0].first, packTmsf(c.from[0], c.from[1], c.from[2], c.from[3]));
        EXPECT_EQ(disc_.plays[0].second, c.end);
        EXPECT_TRUE(MURO::gRedBook.playing);
        EXPECT_EQ(MURO::gRedBook.firstTrack, c.from[0]);
    }
}

// Separates a drive that is refused before any play call from one that refuses the call itself. In
// the second case the start is tried again without an end position.
TEST_F(MusicSelection, StartRedBookNeedsAReadyDriveAndRetriesToTheEnd)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool opens, playFails, playWithEndFails;
        bool plays;
        size_t attempts;
    };
    // "only to the end" fails with an end position and succeeds without one, which makes two
    // attempts and a success. "refused" fails both times, so there are two attempts and no
    // success. Not ready, open door and no drive stop earlier, with no attempt.
    for (const Case c : {Case{"ready", platform::kCdModeStopped, true, false, false, true, 1},
             Case{"not ready", platform::kCdModeNotReady, true, false, false, false, 0},
             Case{"door open", platform::kCdModeOpen, true, false, false, false, 0},
             Case{"no drive", platform::kCdModeStopped, false, false, false, false, 0},
             Case{"only to the end", platform::kCdModeStopped, true, false, true, true, 2},
             Case{"refused", platform::kCdModeStopped, true, true, false, false, 2}}) {
        SCOPED_TRACE(c.what);
        // Forgets what the library learned from the disc of the row before. The assignment below
        // then replaces the contents of disc_ in place, so the installed pointer remains good.
        MURO::resetRedBook();
        disc_ = sound_test::CScriptedCdDevice();
        disc_.mode = c.mode;
        disc_.opens = c.opens;
        disc_.playFails = c.playFails;
        disc_.playWithEndFails = c.playWithEndFails;
        // Asks for the whole of track 2, which has an end at the start of track 3; without an end
        // position there would be nothing for the second attempt to leave out.
        EXPECT_EQ(MURO::startRedBook(2, 0, 0, 0, 2, -1, 0, 0), c.plays);
        ASSERT_EQ(disc_.plays.size(), c.attempts);
        if (c.attempts == 2) {
            EXPECT_EQ(disc_.plays[1].second, std::nullopt);
        }
        // Holds after success as well as failure: a direct start takes no serial number, unlike
        // one made through the music selection.
        EXPECT_EQ(MURO::gRedBook.playSerial, -1);
    }
}

// The track list is kept between calls and read again when the length of the disc changes;
// trackCountReads shows when the disc was really asked.
TEST_F(MusicSelection, ChangedDiscLengthRereadsTheTracks)
{
    disc_.trackTypes = {platform::kCdTrackAudio, platform::kCdTrackOther, 7};
    ASSERT_TRUE(MURO::openRedBook());
    EXPECT_EQ(disc_.trackCountReads, 1);
    EXPECT_EQ(MURO::getRedBookTrackCount(), 3);
    EXPECT_EQ(disc_.trackCountReads, 1);
    struct Case {
        int32_t track, type;
    };
    // An audio track reports 2, another known type 1, and the unknown type 7 reports 0. Tracks 0
    // and 4 lie outside the three on the disc and report 0 too.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 0}, Case{4, 0}})
        EXPECT_EQ(MURO::getRedBookTrackType(c.track), c.type) << c.track;
    // Another length stands for another disc. Without this change the twelve new tracks would go
    // unnoticed, since the kept list would still answer.
    disc_.discLength = 2000;
    disc_.trackTypes.assign(12, platform::kCdTrackOther);
    EXPECT_EQ(MURO::getRedBookTrackCount(), 12);
    EXPECT_EQ(disc_.trackCountReads, 2);
    EXPECT_EQ(MURO::getRedBookTrackType(1), 1);
    EXPECT_EQ(MURO::getRedBookTrackType(12), 1);
    // No disc: no tracks, and the next disc is read again whatever its length.
    disc_.mode = platform::kCdModeOpen;
    EXPECT_EQ(MURO::getRedBookTrackCount(), 0);
    disc_.isOpen = false;
    MURO::refreshRedBook();
    EXPECT_EQ(MURO::gRedBook.trackCount, 0);
    EXPECT_EQ(MURO::gRedBook.signature, 0);
}

// Maps each drive mode to the state number and position that callers see. A stopped drive shares
// state 2 with a paused one but reports zeros for its position.
TEST_F(MusicSelection, PositionByMode)
{
    disc_.position = packTmsf(4, 1, 2, 3);
    struct Case {
        int32_t mode;
        int32_t state;
        int32_t track, minute;
    };
    for (const Case c : {Case{platform::kCdModePlaying, 3, 4, 1}, Case{platform::kCdModePaused, 2, 4, 1},
             Case{platform::kCdModeStopped, 2, 0, 0}, Case{platform::kCdModeSeeking, 0, 0, 0},
             Case{platform::kCdModeNotReady, 0, 0, 0}, Case{platform::kCdModeOpen, 0, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        disc_.mode = c.mode;
        // Starting from -1 proves that the zeros expected in the modes without a position were
        // written by the call.
        int32_t t = -1, m = -1, s = -1, f = -1;
        EXPECT_EQ(mixer().getRedBookPosition(&t, &m, &s, &f), c.state);
        EXPECT_EQ(t, c.track);
        EXPECT_EQ(m, c.minute);
        EXPECT_EQ(s, c.track ? 2 : 0);
        EXPECT_EQ(f, c.track ? 3 : 0);
    }
    // Seeking has a track even though the interface shows none.
    disc_.mode = platform::kCdModeSeeking;
    EXPECT_EQ(mixer().getRedBookTrack(), 4);
}

// Closing stops the running play once, closes the device and clears the mode and track count. A
// further stop on the closed drive still reports success.
TEST_F(MusicSelection, ClosingStopsThePlayAndForgetsTheDisc)
{
    ASSERT_TRUE(MURO::startRedBook(1, 0, 0, 0, 0, 0, 0, 0));
    MURO::closeRedBook();
    EXPECT_EQ(disc_.stops, 1);
    EXPECT_FALSE(disc_.isOpen);
    EXPECT_FALSE(MURO::gRedBook.playing);
    EXPECT_EQ(MURO::gRedBook.mode, platform::kCdModeNotReady);
    EXPECT_EQ(MURO::gRedBook.trackCount, 0);
    EXPECT_TRUE(MURO::stopRedBook());
}

// Follows one CD track from being remembered, through its start and a repeated request, to being
// stopped by its handle.
TEST_F(MusicSelection, TrackRememberedWhileTheCdIsOffStartsWhenItGoesOn)
{
    // With the CD switched off, playMusic() keeps the track number but starts nothing, so the
    // current handle stays 0 until the switch goes on.
    mixer().setRedBookEnabled(0);
    EXPECT_FALSE(mixer().isRedBookEnabled());
    mixer().playMusic("", 3, 1);
    EXPECT_TRUE(disc_.plays.empty());
    EXPECT_EQ(MURO::gMusic.track, 3);
    EXPECT_EQ(MURO::gMusic.current, 0);
    // Fixes the serial so that the handle can be predicted: 0x1234 sits between a set top bit and
    // a low byte of FF, giving 0x801234FF.
    MURO::setNextSerial(0x1234);
    mixer().setRedBookEnabled(1);
    ASSERT_EQ(disc_.plays.size(), 1u);
    EXPECT_EQ(disc_.plays[0].first, packTmsf(3, 0, 0, 0));
    // A music track plays by itself: the end position is the start of the next track.
    EXPECT_EQ(disc_.plays[0].second, packTmsf(4, 0, 0, 0));
    const int32_t handle = MURO::gMusic.current;
    EXPECT_EQ(static_cast<uint32_t>(handle), 0x801234FFu);
    EXPECT_TRUE(mixer().isPlaying(handle));
    // The same track again keeps playing.
    mixer().playMusic("", 3, 1);
    EXPECT_EQ(disc_.plays.size(), 1u);
    EXPECT_EQ(MURO::gMusic.current, handle);
    // A CD handle stops the CD.
    EXPECT_TRUE(mixer().stop(handle));
    EXPECT_EQ(disc_.stops, 1);
    EXPECT_FALSE(mixer().isPlaying(handle));
    EXPECT_FALSE(mixer().stop(handle));
}

// Asking for the piece that is already playing leaves its voice alone, and names are compared
// without regard to case.
TEST_F(MusicSelection, SamePieceInAnyCaseKeepsPlaying)
{
    writeSound("a.wav", sound_test::makeWave(40000));
    mixer().playMusic("a.wav", 0, 1);
    const int32_t handle = MURO::gMusic.current;
    ASSERT_NE(handle, 0);
    const MURO::SVoice* voice = MURO::voiceOfHandle(handle);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->flags, MURO::kMusicFlags);
    mixer().playMusic("A.WAV", 0, 1);
    EXPECT_EQ(MURO::gMusic.current, handle);
    // No previous piece means that the repeated request did not begin a change of music either.
    EXPECT_EQ(MURO::gMusic.previous, 0);
    // A restart starts it anew.
    EXPECT_NE(MURO::restartMusic(true), handle);
    EXPECT_FALSE(mixer().isPlaying(handle));
}

// Three seconds are 60 blocks of 0.05 s, so each block moves both volumes by 1/60: after 30 blocks
// both stand at 0.5, after 59 the old piece still plays, and the 60th ends it.
TEST_F(MusicSelection, CrossFadeOfThreeSeconds)
{
    writeSound("a.wav", sound_test::makeWave(40000));
    writeSound("b.wav", sound_test::makeWave(40000));
    blocksOf50ms();
    // With a fade time of 0 the first piece starts at full volume, which the cross-fade needs as
    // its starting point.
    const int32_t a = MURO::selectMusic("a.wav", 0, false, 0.0f, false);
    ASSERT_NE(a, 0);
    const int32_t b = MURO::selectMusic("b.wav", 0, false, 3.0f, false);
    ASSERT_NE(b, 0);
    EXPECT_EQ(MURO::gMusic.previous, a);
    EXPECT_EQ(volumeOf(b), 0.0f);
    EXPECT_EQ(volumeOf(a), 1.0f);
    mixBlocks(30);
    EXPECT_NEAR(volumeOf(b), 0.5f, 1e-4f);
    EXPECT_NEAR(volumeOf(a), 0.5f, 1e-4f);
    mixBlocks(29);
    EXPECT_TRUE(mixer().isPlaying(a));
    mixBlocks(1);
    EXPECT_FALSE(mixer().isPlaying(a));
    EXPECT_EQ(volumeOf(b), 1.0f);
    EXPECT_TRUE(mixer().isPlaying(b));
}

TEST_F(MusicSelection, FileChoiceByExtension)
{
    writeSound("a.wav", sound_test::makeWave(4000));
    temp_.write("music/x.mod", sound_test::tinyModule());
    temp_.write("music/x.mid", "MThd");
    struct Case {
        const char* name;
        int32_t track;
        int32_t discMode;
        int32_t kind;
    };
    // The CD candidate fails on a drive that is not ready: the file plays.
    for (const Case c : {Case{"a.wav", 0, platform::kCdModeStopped, 1}, Case{"x.mod", 0, platform::kCdModeStopped, 2},
             Case{"X.MOD", 3, platform::kCdModeNotReady, 2}, Case{"x.mid", 0, platform::kCdModeStopped, 0},
             Case{"noextension", 0, platform::kCdModeStopped, 0}}) {
        SCOPED_TRACE(c.name);
        // Clears the piece of the row before, so that each row begins with no music selected.
        MURO::stopMusic();
        disc_.mode = c.discMode;
        const int32_t handle = MURO::selectMusic(c.name, c.track, false, 0.0f, false);
        // The name and track are remembered even when nothing could be started, as for x.mid.
        EXPECT_EQ(MURO::gMusic.name, c.name);
        EXPECT_EQ(MURO::gMusic.track, c.track);
        const MURO::SVoice* voice = MURO::voiceOfHandle(handle);
        EXPECT_EQ(voice ? voice->kind : 0, c.kind);
    }
    EXPECT_TRUE(disc_.plays.empty());
}

// Taking the scripted disc away puts the system's own drive in use. Track 3 cannot start there, so
// the module named in the same call plays instead.
TEST_F(MusicSelection, OnThisSystemsDriveTheModulePlays)
{
    platform::setCdAudioDevice(nullptr);
    temp_.write("music/x.mod", sound_test::tinyModule());
    mixer().playMusic("x.mod", 3, 1);
    const MURO::SVoice* voice = MURO::voiceOfHandle(MURO::gMusic.current);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->kind, 2);
    EXPECT_EQ(mixer().getRedBookTrackCount(), 0);
    int32_t track = -1;
    // Null pointers are allowed for the parts of the position that the caller does not want.
    EXPECT_EQ(mixer().getRedBookPosition(&track, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(track, 0);
    EXPECT_FALSE(mixer().startRedBook(1, 0, 0, 0, 0, 0, 0, 0));
    MURO::resetRedBook();
}

// The music switch stops the voice but keeps the name, and that is what lets switching on start
// the piece again under a new handle. This switch governs a WAV file as well as modules.
TEST_F(MusicSelection, SwitchesStopAndRestartTheRememberedPiece)
{
    writeSound("a.wav", sound_test::makeWave(40000));
    mixer().playMusic("a.wav", 0, 1);
    const int32_t first = MURO::gMusic.current;
    ASSERT_NE(first, 0);
    mixer().setModMusicEnabled(0);
    EXPECT_FALSE(mixer().isPlaying(first));
    EXPECT_EQ(MURO::gMusic.name, "a.wav");
    mixer().setModMusicEnabled(1);
    const int32_t second = MURO::gMusic.current;
    EXPECT_NE(second, first);
    EXPECT_TRUE(mixer().isPlaying(second));
    // Remember-only stops what plays.
    mixer().playMusic("a.wav", 0, 0);
    EXPECT_FALSE(mixer().isPlaying(second));
    EXPECT_EQ(MURO::gMusic.name, "a.wav");
    // Unlike the switch and the remember-only call, stopMusic() also forgets the name, so
    // restartMusic() has nothing to start and returns 0.
    mixer().stopMusic();
    EXPECT_EQ(MURO::gMusic.name, "");
    EXPECT_EQ(MURO::restartMusic(false), 0);
}

// Muting ends the music voice and sets the current handle to 0; unmuting starts the remembered
// piece with a new voice.
TEST_F(MusicSelection, MuteStopsTheMusicAndUnmuteStartsItAgain)
{
    writeSound("a.wav", sound_test::makeWave(40000));
    // Clears the fixture's flags so that init() opens the scripted output itself and does not take
    // it for open already.
    MURO::gOutput.deviceOpen = MURO::gOutput.outputRunning = false;
    ASSERT_EQ(mixer().init(1 << 16), 1);
    mixer().playMusic("a.wav", 0, 1);
    const int32_t first = MURO::gMusic.current;
    ASSERT_NE(first, 0);
    mixer().setMute(1);
    EXPECT_FALSE(mixer().isPlaying(first));
    EXPECT_EQ(MURO::gMusic.current, 0);
    mixer().setMute(0);
    EXPECT_TRUE(mixer().isPlaying(MURO::gMusic.current));
    mixer().fadeMusic(2.0f, 0.25f);
    {
        // After init() the mixer thread runs and works on the voices, so the voice is read under
        // the library lock. The block ends before shutdown(), so the lock is not held while the
        // thread is being stopped.
        MURO::CLibraryLockGuard guard;
        const MURO::SVoice* voice = MURO::voiceOfHandle(MURO::gMusic.current);
        ASSERT_NE(voice, nullptr);
        // fadeMusic() takes the seconds first and the target volume second. The fade has no
        // callback, so nothing is set to be called at its end.
        EXPECT_EQ(voice->volumeTarget, 0.25f);
        EXPECT_EQ(voice->fadeCallback, nullptr);
    }
    mixer().shutdown();
}

} // namespace
