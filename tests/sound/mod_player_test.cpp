// The MOD player: the loader's layout, tables and refusals, the song's ticks
// and effects, and what it renders against two independent players.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mix_format.h"
#include "mod_builder.h"
#include "sound/library/mixer_thread.h"
#include "sound/music/mod_module.h"
#include "sound/music/mod_player.h"
#include "sound/music/music_selection.h"
#include "sound_fixture.h"
#include "support/run_program.h"

namespace {

using sound_test::CModBuilder;
using sound_test::SoundTest;

// The frames (left, right) of a 16-bit stereo WAV file; empty when it is not one.
std::vector<int16_t> readStereo16(const std::string& bytes)
{
    // Each byte goes through uint8_t before widening, because a plain char of 0x80 or more could
    // sign-extend and set the higher bits of v. The bytes 0x34 0x12 give 0x1234.
    const auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return v;
    };
    std::vector<int16_t> frames;
    // An empty result stands for not being a WAV file, so a caller has to check for it before
    // comparing frames.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return frames;
    bool stereo16 = false;
    // Each chunk is a four-byte name, a four-byte size and a body that starts at at + 8. Chunks of
    // other names are stepped over, so their number and order before the data do not matter.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le(at + 4, 4);
        // The body's channel count sits at offset 2 and its bits per sample at offset 14, which is
        // at + 10 and at + 22 counted from the chunk's name.
        if (bytes.compare(at, 4, "fmt ") == 0) stereo16 = le(at + 10, 2) == 2 && le(at + 22, 2) == 16;
        if (bytes.compare(at, 4, "data") == 0) {
            // Samples are taken only once a matching format chunk has been seen. Data that comes
            // first, or in another format, gives the empty result.
            if (!stereo16) return frames;
            // The end is the smaller of the declared end and the file's end, so a size larger than
            // the file stops at its last byte. The loop below also drops a lone odd byte.
            const size_t end = std::min(bytes.size(), at + 8 + size);
            for (size_t i = at + 8; i + 1 < end; i += 2) frames.push_back(static_cast<int16_t>(le(i, 2)));
            return frames;
        }
        // Chunks start on even offsets, so an odd size has a padding byte behind it: size 5
        // advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return frames;
}

// First frames of sound after at least 1000 silent ones.
std::vector<size_t> onsetsOf(const std::vector<int16_t>& frames)
{
    std::vector<size_t> onsets;
    // Starting at the full 1000 lets a sound in the very first frame count as an onset.
    size_t silent = 1000;
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        const bool sound = frames[2 * i] != 0 || frames[2 * i + 1] != 0;
        if (sound && silent >= 1000) onsets.push_back(i);
        // A single frame with sound in either channel resets the count, so gaps of fewer than 1000
        // silent frames inside a note start no new onset. Silence here means exactly 0 in both
        // channels.
        silent = sound ? 0 : silent + 1;
    }
    return onsets;
}

// Frames of one square-wave cycle in the left channel: the mean distance of
// its rising edges over the first note's first 5000 frames.
double cycleOf(const std::vector<int16_t>& frames, size_t onset)
{
    // The search begins one frame after the onset, so the jump from silence into the note is not
    // taken for an edge of the wave.
    std::vector<size_t> edges;
    for (size_t i = onset + 1; i < onset + 5000 && 2 * i < frames.size(); ++i)
        if (frames[2 * (i - 1)] <= 0 && frames[2 * i] > 0) edges.push_back(i);
    // One edge bounds no cycle. The 0.0 returned then is far from what the tests expect of a
    // cycle, so their comparisons fail instead of dividing by zero.
    if (edges.size() < 2) return 0.0;
    // Edges fall on whole frames, so one distance can be off by almost a frame. Averaging spreads
    // that out: at about 84.4 frames a cycle the window holds 59 edges, or 58 cycles, and the
    // error stays below 1/58, about 0.017.
    return static_cast<double>(edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
}

// Modules are written to the fixture's temporary folder and loaded by name. Rendering tests have
// to call renderAt22050 before they play anything, because the global output format decides the
// rate and the size of the blocks renderToTheEnd reads.
class ModPlayer : public SoundTest {
protected:
    // Loaders take names relative to the music folder, so a test writes "s.mod" here and passes
    // the same "s.mod" to loadModule.
    void writeModule(const std::string& name, const std::string& bytes) const { temp_.write("music/" + name, bytes); }

    // The module as a song ready for its first tick.
    MURO::SModSong songOf(const char* name)
    {
        // The song holds the one reference loadModule took, and the test gives it back with
        // releaseModule. When loading fails the module is null and the reset is skipped, so tests
        // that go on to use it check it first.
        MURO::SModSong song;
        song.module = MURO::loadModule(name);
        if (song.module) MURO::resetModSong(song);
        return song;
    }

    // The output format the peers render in, one tick (441 frames) a block.
    void renderAt22050()
    {
        // 441 frames at 22050 Hz last 0.02 seconds, the length of a tick at the default tempo, so
        // a song of 288 ticks fills 288 blocks.
        sound_test::setMixFormat(16, 22050, 2, 441);
    }

    // Every stereo frame (left, right) of a voice until it ends; false when
    // it never does.
    bool renderToTheEnd(int32_t handle, std::vector<int16_t>& frames)
    {
        // A frame takes four bytes, two 16-bit samples, so 441 frames need 1764 bytes.
        std::vector<uint8_t> block(static_cast<size_t>(MURO::gOutput.blockFrames) * 4);
        // The limit turns a song that goes on forever into a failed assertion instead of a test
        // that hangs.
        for (int i = 0; i < 100000; ++i) {
            if (!MURO::voiceOfHandle(handle)) return true;
            MURO::mixBlock(block.data());
            if (!MURO::voiceOfHandle(handle)) return true;  // the ending block holds no more of the song
            for (size_t b = 0; b + 1 < block.size(); b += 2)
                frames.push_back(static_cast<int16_t>(block[b] | block[b + 1] << 8));
        }
        // The voice was still playing after the last allowed block.
        return false;
    }
};

// Each accepted signature is checked twice, through the lookup alone and through a whole module
// made with that channel count. The list includes lower-case forms and four spaces, which count as
// 4 channels; 0 means the signature is refused.
TEST_F(ModPlayer, SignaturesGiveTheirChannelCounts)
{
    struct Case {
        const char* signature;
        int32_t channels;
    };
    for (const Case c : {Case{"M.K.", 4}, Case{"m!k!", 4}, Case{"FLT4", 4}, Case{"4CHN", 4}, Case{"6CHN", 6},
             Case{"8chn", 8}, Case{"CD81", 8}, Case{"OKTA", 8}, Case{"16CN", 16}, Case{"32CN", 32}, Case{"    ", 4},
             Case{"5CHN", 0}, Case{"FLT8", 0}, Case{"M.K ", 0}}) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(MURO::modChannelsOfSignature(c.signature), c.channels);
        // A refused signature still gets a complete four-channel layout, so that the signature is
        // what the loader has to object to.
        CModBuilder mod(c.channels > 0 ? c.channels : 4, c.signature);
        mod.samples[0].data = sound_test::squareWave(200);
        // The cases share one file name. That works because the release at the end of an accepted
        // case empties the cache; a module left there could be handed to the next case in place of
        // its own file.
        writeModule("s.mod", mod.bytes());
        MURO::SModule* module = MURO::loadModule("s.mod");
        if (c.channels == 0) {
            EXPECT_EQ(module, nullptr);
            continue;
        }
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->channels, c.channels);
        EXPECT_EQ(module->type, std::to_string(c.channels) + "-channel MOD");
        MURO::releaseModule(module);
        EXPECT_EQ(MURO::findCachedModule("s.mod"), nullptr);
    }
}

// The result is the first note whose table period is not longer than the one given. 429 therefore
// stays on 48 (period 428), while 427 moves on to 49. Anything longer than 1712 gives the lowest
// note, 24, and anything below 56 gives 0, which is no note.
TEST_F(ModPlayer, PeriodsBecomeNotesOfTheTable)
{
    struct Case {
        int32_t period;
        int32_t note;
    };
    for (const Case c : {Case{428, 48}, Case{1712, 24}, Case{4000, 24}, Case{1711, 25}, Case{429, 48}, Case{427, 49},
             Case{56, 83}, Case{57, 83}, Case{55, 0}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(MURO::modNoteOfPeriod(c.period), c.note);
    }
}

// Only the low four bits count: 0x1F reads as 15 and 0xF0 as 0. The values tested from 8 up give
// rates below the 8363 of finetune 0.
TEST_F(ModPlayer, FinetunesGiveTheirMiddleCRates)
{
    struct Case {
        int32_t finetune;
        int32_t rate;
    };
    for (const Case c : {Case{0, 8363}, Case{1, 8413}, Case{7, 8757}, Case{8, 7985}, Case{9, 7941}, Case{10, 7985},
             Case{15, 8202}, Case{0x1F, 8202}, Case{0xF0, 8363}})
        EXPECT_EQ(MURO::modMiddleCRate(c.finetune), c.rate) << c.finetune;
}

// The header counts in words and the loaded sample in frames of one byte, with an inclusive end:
// start 10 and length 50 give 20 to 20 + 100 - 1 = 119. A loop running past the data is cut at its
// last frame, 399; one starting at or behind the end is dropped, as are lengths 0 and 1. Lengths
// 30 and 49 refuse the whole module.
TEST_F(ModPlayer, LoopsOfTheHeader)
{
    struct Case {
        int32_t startWords, lengthWords;
        bool loads;
        int32_t loopMode, loopStart, loopEnd;
    };
    // A 400-byte sample (200 words).
    for (const Case c : {Case{0, 0, true, 0, 0, 0}, Case{0, 1, true, 0, 0, 0}, Case{10, 30, false, 0, 0, 0},
             Case{10, 49, false, 0, 0, 0}, Case{10, 50, true, 1, 20, 119}, Case{0, 200, true, 1, 0, 399},
             Case{150, 100, true, 1, 300, 399}, Case{200, 60, true, 0, 0, 0}, Case{250, 60, true, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.startWords << " " << c.lengthWords);
        CModBuilder mod;
        mod.samples[0].data = sound_test::squareWave(400);
        mod.samples[0].loopStartWords = c.startWords;
        mod.samples[0].loopLengthWords = c.lengthWords;
        writeModule("loop.mod", mod.bytes());
        MURO::SModule* module = MURO::loadModule("loop.mod");
        ASSERT_EQ(module != nullptr, c.loads);
        if (!module) continue;
        // Instruments count from 1, so the builder's samples[0] arrives as instruments[1].
        const MURO::SSample& sample = module->instruments[1].sample;
        EXPECT_EQ(sample.frames, 400);
        EXPECT_EQ(sample.loopMode, c.loopMode);
        // Without a loop the bounds are not compared, and the zeros in those cases are only
        // fillers.
        if (c.loopMode) {
            EXPECT_EQ(sample.loopStarts[0], c.loopStart);
            EXPECT_EQ(sample.loopEnds[0], c.loopEnd);
        }
        MURO::releaseModule(module);
    }
}

TEST_F(ModPlayer, ModulesCutShortOrEmptyAreRefusedWithOneLine)
{
    const std::string whole = sound_test::tinyModule();
    // The header's 1084 bytes and one pattern of 64 rows, 4 channels and 4 bytes a cell end at
    // byte 2108. Cutting at 2107 leaves the pattern one byte short.
    const size_t patternsEnd = 1084 + 64 * 4 * 4;
    // Nothing gives this module sample data, so all 31 lengths in its header are 0.
    CModBuilder silent;
    CModBuilder noOrders;
    noOrders.samples[0].data = sound_test::squareWave(200);
    noOrders.songLength = 0;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each case has a file name of its own, because a refusal is remembered by name and a shared
    // one would silence the later cases.
    const Case cases[] = {
        {"header.mod", whole.substr(0, 1000), "shorter than a module's header"},
        {"pattern.mod", whole.substr(0, patternsEnd - 1), "ends inside pattern 0"},
        {"data.mod", whole.substr(0, whole.size() - 1), "ends inside the data of sample 1"},
        {"empty.mod", silent.bytes(), "no samples"},
        {"orders.mod", noOrders.bytes(), "no orders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeModule(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MURO::loadModule(c.name), nullptr);
        // The second load has to fail as well but add nothing to the log, which is why exactly one
        // line break is expected below.
        EXPECT_EQ(MURO::loadModule(c.name), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(c.name), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The uncut bytes load, which shows that the cuts above, down to a single byte, are what
    // caused the refusals.
    writeModule("whole.mod", whole);
    MURO::SModule* module = MURO::loadModule("whole.mod");
    ASSERT_NE(module, nullptr);
    MURO::releaseModule(module);
}

TEST_F(ModPlayer, NamesLeavingTheDataFolderAreRefused)
{
    // A valid module really lies one folder above, so "../x.mod" fails because of its path and not
    // because the file is absent.
    temp_.write("x.mod", sound_test::tinyModule());
    writeModule("x.mod", sound_test::tinyModule());
    // The capture only keeps the refusals out of the test's output; their text is not compared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MURO::loadModule("../x.mod"), nullptr);
    EXPECT_EQ(MURO::loadModule("/etc/passwd"), nullptr);
    testing::internal::GetCapturedStderr();
    MURO::SModule* module = MURO::loadModule("x.mod");
    EXPECT_NE(module, nullptr);
    MURO::releaseModule(module);
}

TEST_F(ModPlayer, CacheSharesAModuleUntilItsLastRelease)
{
    writeModule("tiny.mod", sound_test::tinyModule());
    MURO::SModule* first = MURO::loadModule("tiny.mod");
    ASSERT_NE(first, nullptr);
    // Names match without regard to case, so this returns the cached module and raises its count
    // to 2.
    EXPECT_EQ(MURO::loadModule("TINY.MOD"), first);
    EXPECT_EQ(first->references, 2);
    EXPECT_EQ(first->sampleCount, 1);
    EXPECT_EQ(first->patternCount, 1);
    EXPECT_EQ(first->title, "tiny");
    // The first release only lowers the count to 1, and the module stays findable. The second one
    // removes it from the cache.
    MURO::releaseModule(first);
    EXPECT_EQ(MURO::findCachedModule("tiny.mod"), first);
    MURO::releaseModule(first);
    EXPECT_EQ(MURO::findCachedModule("tiny.mod"), nullptr);
}

// The player keeps periods at four times the Amiga's, so 428 becomes 1712, and the rate is
// 14318184 divided by that: 8363.43 Hz. Period 214 halves the divisor to 856 and doubles the rate.
TEST_F(ModPlayer, NoteOnPeriod428PlaysAt8363Hz)
{
    CModBuilder mod;
    mod.samples[0].data = sound_test::squareWave(400);
    mod.samples[1].data = sound_test::squareWave(400);
    mod.samples[1].finetune = 8;
    mod.setCell(0, 0, 0, 428, 1, 0, 0);
    mod.setCell(0, 0, 1, 428, 2, 0, 0);
    mod.setCell(0, 0, 2, 214, 1, 0, 0);
    writeModule("n.mod", mod.bytes());
    MURO::SModSong song = songOf("n.mod");
    ASSERT_NE(song.module, nullptr);
    // A reset song stands on the last tick before row 0, so this one call reads the row and starts
    // its notes.
    ASSERT_TRUE(MURO::runModTick(song));
    struct Case {
        int32_t channel, note, period;
        float rate;
    };
    // Finetune 8 (7985 Hz): 27392 x 8363 / 16 / 7985 = 1793.
    for (const Case c : {Case{0, 48, 1712, 8363.43f}, Case{1, 48, 1793, 7985.61f}, Case{2, 60, 856, 16726.85f}}) {
        const MURO::SModChannel& channel = song.channels[c.channel];
        EXPECT_EQ(channel.note, c.note) << c.channel;
        EXPECT_EQ(channel.period, c.period) << c.channel;
        EXPECT_NEAR(channel.play.rate, c.rate, 0.01f) << c.channel;
        EXPECT_EQ(channel.volume, 64);
        EXPECT_EQ(channel.play.loopState, 1);
    }
    MURO::releaseModule(song.module);
}

// Parameters from 1 to 31 set the ticks of a row and those from 32 up the tempo, with a tick of
// 2.5 / parameter seconds: 125 gives 0.02. Parameter 0 changes neither.
TEST_F(ModPlayer, SpeedEffectsSetTicksAndTickLength)
{
    struct Case {
        int32_t parameter;
        int32_t ticksPerRow;
        double secondsPerTick;
    };
    for (const Case c : {Case{125, 6, 0.02}, Case{32, 6, 2.5 / 32}, Case{255, 6, 2.5 / 255}, Case{3, 3, 0.02},
             Case{31, 31, 0.02}, Case{1, 1, 0.02}, Case{0, 6, 0.02}}) {
        SCOPED_TRACE(c.parameter);
        CModBuilder mod;
        mod.samples[0].data = sound_test::squareWave(200);
        mod.setCell(0, 0, 3, 0, 0, 0xF, c.parameter);
        writeModule("f.mod", mod.bytes());
        MURO::SModSong song = songOf("f.mod");
        ASSERT_TRUE(MURO::runModTick(song));
        EXPECT_EQ(song.ticksPerRow, c.ticksPerRow);
        EXPECT_DOUBLE_EQ(song.secondsPerTick, c.secondsPerTick);
        MURO::releaseModule(song.module);
    }
}

// The parameter of D is read as two decimal digits: 0x10 is row 10, leaving 54 of the next order's
// 64 rows, and 0x70 is row 70, which no pattern has, so the song ends. B names the order to go on
// with.
TEST_F(ModPlayer, JumpsAndTheSongsEnd)
{
    struct Case {
        const char* what;
        int32_t effect, parameter;
        int32_t songLength;
        bool loop;
        // Rows the song plays before its end (-1: it is still going after 300).
        int32_t rows;
    };
    for (const Case c : {Case{"plain", 0, 0, 1, false, 64}, Case{"two orders", 0, 0, 2, false, 128},
             Case{"D70 ends at once", 0xD, 0x70, 2, false, 1}, Case{"D10 to row 10", 0xD, 0x10, 2, false, 1 + 54},
             Case{"B1 to order 1", 0xB, 1, 3, false, 1 + 64 + 64}, Case{"B0 forever", 0xB, 0, 2, false, -1},
             Case{"looping", 0, 0, 1, true, -1}}) {
        SCOPED_TRACE(c.what);
        CModBuilder mod;
        mod.samples[0].data = sound_test::squareWave(200);
        mod.songLength = c.songLength;
        mod.setCell(0, 0, 0, 428, 1, c.effect, c.parameter);
        mod.setCell(0, 1, 0, 428, 1, 0, 0);
        // Orders 1 and 2 play pattern 1, which jumps nowhere.
        mod.orders[1] = mod.orders[2] = 1;
        mod.setCell(1, 0, 0, 428, 1, 0, 0);
        writeModule("j.mod", mod.bytes());
        MURO::SModSong song = songOf("j.mod");
        song.songLoop = c.loop;
        // With one tick a row, each call of runModTick is one row. Tick 0 is then already the last
        // of its row, so the first call moves on to row 0.
        song.ticksPerRow = 1;
        song.tick = 0;
        int32_t rows = 0;
        // The longest song that ends has 129 rows, so one that passes 300 is taken as endless and
        // reported as -1.
        while (rows <= 300 && MURO::runModTick(song)) {
            ++rows;
            song.ticksPerRow = 1;
        }
        EXPECT_EQ(rows > 300 ? -1 : rows, c.rows);
        MURO::releaseModule(song.module);
    }
}

// E60 marks the start and E62 asks for two more passes. On the third pass the count is used up and
// the song goes on to row 3, so the total is 64 + 2 * 3 = 70 rows.
TEST_F(ModPlayer, PatternLoopRepeatsItsRowsOnce)
{
    // Rows 0 to 2, E60 at row 0 and E62 at row 2: rows 0..2 play three times.
    CModBuilder mod;
    mod.samples[0].data = sound_test::squareWave(200);
    mod.setCell(0, 0, 0, 0, 0, 0xE, 0x60);
    mod.setCell(0, 2, 0, 0, 0, 0xE, 0x62);
    writeModule("l.mod", mod.bytes());
    MURO::SModSong song = songOf("l.mod");
    int32_t rows = 0;
    // A row is counted on its tick 0 only. The loop ends because the song is not set to repeat.
    while (MURO::runModTick(song))
        if (song.tick == 0) ++rows;
    EXPECT_EQ(rows, 64 + 2 * 3);
    MURO::releaseModule(song.module);
}

// Slides work on the five ticks after a row's first. Period parameters are multiplied by 4 to
// match the stored periods, so 0x02 takes 5 * 8 = 40 from 1712 and leaves 1672. Volume slides use
// the parameter as it is, 64 - 5 * 4 = 44, and volumes stay at 64 at most.
TEST_F(ModPlayer, EffectsOnPeriodAndVolume)
{
    struct Case {
        const char* what;
        int32_t effect, parameter;
        // After the row's six ticks.
        int32_t period, volume;
    };
    for (const Case c : {Case{"1 slides up", 0x1, 0x02, 1712 - 5 * 8, 64}, Case{"2 slides down", 0x2, 0x03, 1712 + 5 * 12, 64},
             Case{"A slides volume down", 0xA, 0x04, 1712, 64 - 5 * 4}, Case{"C sets volume", 0xC, 0x20, 1712, 32},
             Case{"C above 64", 0xC, 0x70, 1712, 64}, Case{"EA adds", 0xE, 0xA4, 1712, 64},
             Case{"EB takes", 0xE, 0xB4, 1712, 60}, Case{"EC cuts at tick 3", 0xE, 0xC3, 1712, 0},
             Case{"E1 lowers on later ticks", 0xE, 0x12, 1712 - 5 * 8, 64}, Case{"8 pans", 0x8, 0x10, 1712, 64}}) {
        SCOPED_TRACE(c.what);
        CModBuilder mod;
        mod.samples[0].data = sound_test::squareWave(400);
        mod.setCell(0, 0, 0, 428, 1, c.effect, c.parameter);
        writeModule("e.mod", mod.bytes());
        MURO::SModSong song = songOf("e.mod");
        // Six ticks are exactly row 0 at the default speed. A seventh would start row 1.
        for (int tick = 0; tick < 6; ++tick) ASSERT_TRUE(MURO::runModTick(song));
        EXPECT_EQ(song.channels[0].period, c.period);
        EXPECT_EQ(song.channels[0].volume, c.volume);
        // Only the pan effect has an expected pan; the other cases leave it unchecked.
        if (c.effect == 0x8) {
            EXPECT_EQ(song.channels[0].pan, 256);
        }
        MURO::releaseModule(song.module);
    }
}

TEST_F(ModPlayer, PortamentoSlidesToItsTargetWithoutRestarting)
{
    CModBuilder mod;
    mod.samples[0].data = sound_test::squareWave(400);
    mod.setCell(0, 0, 0, 428, 1, 0, 0);
    mod.setCell(0, 1, 0, 404, 1, 0x3, 0x08);  // target 1616, 32 a tick
    writeModule("p.mod", mod.bytes());
    MURO::SModSong song = songOf("p.mod");
    for (int tick = 0; tick < 6; ++tick) ASSERT_TRUE(MURO::runModTick(song));
    // Where rendering would have brought the note by now.
    song.channels[0].play.position = 77;
    // This is tick 0 of row 1. It sets the target but does not slide yet, and although the cell
    // has a note and an instrument, the sample keeps its position.
    ASSERT_TRUE(MURO::runModTick(song));
    EXPECT_EQ(song.channels[0].period, 1712);
    EXPECT_EQ(song.channels[0].portamentoTarget, 1616);
    EXPECT_EQ(song.channels[0].play.position, 77);
    // The distance is 1712 - 1616 = 96, so three ticks of 32 reach the target and the other two
    // must not move past it.
    for (int tick = 1; tick < 6; ++tick) ASSERT_TRUE(MURO::runModTick(song));
    // Five later ticks of 32 would pass the target: it stops there.
    EXPECT_EQ(song.channels[0].period, 1616);
    MURO::releaseModule(song.module);
}

// Parameter 3 starts at frame 768. Parameter 4 gives 1024, equal to the sample's length and so
// already past its last frame, 1023, and the channel stops with its position at 0.
TEST_F(ModPlayer, SampleOffsetPastTheEndStopsTheChannel)
{
    struct Case {
        int32_t parameter;
        bool plays;
        int32_t position;
    };
    // A 1024-byte sample: offsets of 256 frames.
    for (const Case c : {Case{0, true, 0}, Case{1, true, 256}, Case{3, true, 768}, Case{4, false, 0}, Case{0xFF, false, 0}}) {
        SCOPED_TRACE(c.parameter);
        CModBuilder mod;
        mod.samples[0].data = sound_test::squareWave(1024);
        mod.setCell(0, 0, 0, 428, 1, 0x9, c.parameter);
        writeModule("o.mod", mod.bytes());
        MURO::SModSong song = songOf("o.mod");
        ASSERT_TRUE(MURO::runModTick(song));
        EXPECT_EQ(song.channels[0].play.loopState != 0, c.plays);
        EXPECT_EQ(song.channels[0].play.position, c.position);
        MURO::releaseModule(song.module);
    }
}

// The table value is scaled by depth / 32, rounded down to a multiple of 4 and only then given its
// sign: 255 * 8 >> 5 is 63, which becomes 60. Position 200 comes out negative, as -56 does when
// the same byte is read as signed. Waveform 1 climbs by 8 a step, waveform 2 is a square of 255,
// and 3 gives 0.
TEST_F(ModPlayer, WaveformsOfVibratoAndTremolo)
{
    struct Case {
        int32_t waveform, position, depth;
        int32_t value;
    };
    // The sine is indexed by the position's low 5 bits: 40 reads entry 8 (180).
    for (const Case c : {Case{0, 0, 15, 0}, Case{0, 8, 15, (180 * 15 >> 5) & ~3}, Case{0, 16, 8, (255 * 8 >> 5) & ~3},
             Case{0, 40, 15, (180 * 15 >> 5) & ~3}, Case{0, -8, 15, -((180 * 15 >> 5) & ~3)},
             Case{0, 200, 4, -((180 * 4 >> 5) & ~3)}, Case{1, 4, 15, (32 * 15 >> 5) & ~3},
             Case{1, 20, 15, -(((255 - 160) * 15 >> 5) & ~3)}, Case{2, 3, 15, (255 * 15 >> 5) & ~3},
             Case{2, -3, 15, -((255 * 15 >> 5) & ~3)}, Case{3, 3, 15, 0}}) {
        SCOPED_TRACE(testing::Message() << c.waveform << " " << c.position);
        EXPECT_EQ(MURO::modWaveformValue(c.waveform, c.position, c.depth), c.value);
    }
}

TEST_F(ModPlayer, SongResetPansChannelPairs)
{
    CModBuilder mod(8, "8CHN");
    mod.samples[0].data = sound_test::squareWave(200);
    writeModule("r.mod", mod.bytes());
    MURO::SModSong song = songOf("r.mod");
    // The starting pans repeat in groups of four channels, the first two at -4096 and the other
    // two at 0.
    const int32_t pans[] = {-4096, -4096, 0, 0, -4096, -4096, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(song.channels[i].pan, pans[i]) << i;
    // Row -1 at tick 5, the last of six, makes the next tick the first one of row 0.
    EXPECT_EQ(song.row, -1);
    EXPECT_EQ(song.tick, 5);
    MURO::releaseModule(song.module);
}

// Apart from the first, every case changes a single condition, so a refusal can be traced to it.
// All three global settings are written again each time, which keeps one case from leaking into
// the next.
TEST_F(ModPlayer, PlayingNeedsAnOpenDeviceTheSwitchAndTheModule)
{
    writeModule("tiny.mod", sound_test::tinyModule());
    struct Case {
        const char* what;
        bool muted, modMusic, deviceOpen;
        const char* name;
        bool plays;
    };
    for (const Case c : {Case{"plays", false, true, true, "tiny.mod", true}, Case{"muted", true, true, true, "tiny.mod", false},
             Case{"switch off", false, false, true, "tiny.mod", false}, Case{"no device", false, true, false, "tiny.mod", false},
             Case{"no module", false, true, true, "none.mod", false}}) {
        SCOPED_TRACE(c.what);
        MURO::gVolume.muted = c.muted;
        MURO::gVolume.modMusicEnabled = c.modMusic;
        MURO::gOutput.deviceOpen = c.deviceOpen;
        testing::internal::CaptureStderr();
        const int32_t handle = MURO::playModule(c.name, nullptr, nullptr, MURO::kMusicFlags, true, false);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(handle != 0, c.plays);
        // A handle of 0 means nothing was started, so there is no voice to inspect or stop.
        if (!handle) continue;
        MURO::SVoice* voice = MURO::voiceOfHandle(handle);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->kind, 2);
        EXPECT_EQ(voice->flags, 0xEDF);
        EXPECT_EQ(voice->gains, MURO::gVolume.musicGains);
        // This follows from the true passed to playModule; the rendering tests pass false there so
        // that their song ends.
        EXPECT_TRUE(MURO::modSongOf(*voice)->songLoop);
        mixer().stop(handle);
        // The stop released the module.
        EXPECT_EQ(MURO::findCachedModule("tiny.mod"), nullptr);
    }
}

// tiny.mod at 22050 Hz: a tick is 441 frames. Notes at rows 0 and 16 (6
// ticks a row), then F03 from row 32: row 48 is 192 + 48 ticks in, the song
// ends after 288 ticks. The sample's first two bytes are 0: each note's
// first sound is frame 6.
TEST_F(ModPlayer, TinyModuleNotesAndEnd)
{
    writeModule("tiny.mod", sound_test::tinyModule());
    renderAt22050();
    const int32_t handle = MURO::playModule("tiny.mod", nullptr, nullptr, MURO::kMusicFlags, false, false);
    ASSERT_NE(handle, 0);
    std::vector<int16_t> frames;
    ASSERT_TRUE(renderToTheEnd(handle, frames));
    // 32 rows of 6 ticks and 32 rows of 3 make 288 ticks, and 288 * 441 = 127008 frames.
    EXPECT_EQ(frames.size() / 2, 127008u);
    // Row 16 starts at tick 96 and row 48 at tick 240, so the onsets are 42336 + 6 and 105840 + 6.
    // The 6 comes from moving about 0.379 bytes a frame: frame 5 still reads byte 1, frame 6 reads
    // byte 2, the first that is not 0.
    EXPECT_EQ(onsetsOf(frames), (std::vector<size_t>{6, 42342, 105846}));
    // Channel 0 starts at pan -4096: 7/8 of the sound left, 1/8 right.
    EXPECT_EQ(frames[2 * 6], 8960);
    // The sample byte 40 is 10240 as a 16-bit value, and 7/8 and 1/8 of that are 8960 and 1280.
    EXPECT_EQ(frames[2 * 6 + 1], 1280);
    // 32 sample bytes at 14318184 / 1712 Hz.
    EXPECT_NEAR(cycleOf(frames, 6), 32.0 * 22050.0 * 1712.0 / 14318184.0, 0.02);
}

// xmp and openmpt123 render the same file: their notes start on the same
// frames and xmp's file is as long as the song. Their pitch is the PAL
// Amiga's (3546895 Hz a period), this player's 3579546 Hz a period: their
// cycle is longer by that ratio.
TEST_F(ModPlayer, TinyModuleAgainstXmpAndOpenmpt)
{
    writeModule("tiny.mod", sound_test::tinyModule());
    renderAt22050();
    const int32_t handle = MURO::playModule("tiny.mod", nullptr, nullptr, MURO::kMusicFlags, false, false);
    ASSERT_NE(handle, 0);
    std::vector<int16_t> ours;
    ASSERT_TRUE(renderToTheEnd(handle, ours));
    const double ourCycle = cycleOf(ours, 6);

    const std::string folder = temp_.file("music");
    struct Peer {
        const char* program;
        std::vector<std::string> args;
        const char* output;
        bool fullLength;
    };
    // Interpolation and volume ramping are turned off where the peers have them, since either
    // would blur the note starts that are compared frame by frame.
    const Peer peers[] = {
        {"/usr/bin/xmp", {"-q", "-o", "tiny.wav", "-f", "22050", "-i", "nearest", "tiny.mod"}, "tiny.wav", true},
        {"/usr/bin/openmpt123",
            // Without dither: its random low bits would start notes in the silences.
            {"--render", "--samplerate", "22050", "--no-float", "--dither", "0", "--filter", "1", "--ramping", "0",
                "--force", "tiny.mod"},
            "tiny.mod.wav", false},
    };
    for (const Peer& peer : peers) {
        SCOPED_TRACE(peer.program);
        // A missing peer fails the test instead of skipping the comparison.
        ASSERT_TRUE(std::filesystem::exists(peer.program)) << "scripts/packages.txt installs it";
        // The program runs inside the music folder, so the bare file names in its arguments
        // resolve there and its output is read back from there.
        const test_support::ProgramResult run = test_support::runProgram({peer.program, peer.args, folder, "", 120});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<int16_t> theirs = readStereo16(temp_.read("music/" + std::string(peer.output)));
        ASSERT_FALSE(theirs.empty());
        const std::vector<size_t> onsets = onsetsOf(theirs);
        EXPECT_EQ(onsetsOf(ours), onsets);
        if (peer.fullLength) {
            // Both sides count single samples, two a frame, so equal sizes mean equal lengths.
            EXPECT_EQ(ours.size(), theirs.size());
            // soxi prints the samples per channel, which is the number of frames. It checks the
            // length without relying on readStereo16.
            const test_support::ProgramResult frames =
                test_support::runProgram({"/usr/bin/soxi", {"-s", peer.output}, folder, "", 60});
            EXPECT_EQ(frames.out, std::to_string(ours.size() / 2) + "\n");
        }
        ASSERT_FALSE(onsets.empty());
        // Dividing by the ratio, about 1.0092, brings the peer's cycle of roughly 85.1 frames to
        // this player's 84.4. Without it the two would differ by 0.9 percent, well outside the 0.1
        // percent allowed.
        const double theirCycle = cycleOf(theirs, onsets[0]) / (3579546.0 / 3546895.0);
        EXPECT_NEAR(ourCycle / theirCycle, 1.0, 0.001) << ourCycle << " " << theirCycle;
    }
}

} // namespace
