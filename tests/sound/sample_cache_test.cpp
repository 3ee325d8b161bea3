// The sample cache: loop and volume files, names, records and the pool's
// block allocation, compaction and growth.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "support/joined_text.h"

namespace {

using sound_test::makeWave;
using sound_test::SoundTest;

// Adds only a suite name to SoundTest. Each test creates its own pool first, because block
// offsets, eviction costs and growth all depend on the size it picks.
class SampleCache : public SoundTest {};

TEST_F(SampleCache, LoopFilesGiveInclusiveLoopsOrRejectTheSample)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    struct Case {
        const char* klp;
        // When false, loadSample must return null, and the row's mode, random and loops are not
        // compared.
        bool loads;
        int32_t mode;
        int32_t random;
        // Inclusive frames, start first, while the files differ. Kinds 1 and 2 store a start and
        // an exclusive end: "1 100 301" gives 100 to 300. Kinds 3 to 6 store a count, then each
        // loop's end before its start: "3 2 500 100 900 600" gives 100 to 500 and 600 to 900.
        std::vector<std::pair<int32_t, int32_t>> loops;  // start, end
    };
    // Samples of 1000 frames.
    const Case cases[] = {
        {"0", true, 0, 0, {}},
        {"1 100 301", true, 1, 0, {{100, 300}}},
        // The stored end 299 is below start + 200.
        {"1 100 300", false, 0, 0, {}},
        {"2 0 1000", true, 2, 0, {{0, 999}}},
        {"3 2 500 100 900 600", true, 1, 0, {{100, 500}, {600, 900}}},
        {"4 2 500 100 900 600", true, 1, 1, {{100, 500}, {600, 900}}},
        {"5 1 800 100", true, 2, 0, {{100, 800}}},
        {"6 2 500 100 900 600", true, 2, 1, {{100, 500}, {600, 900}}},
        {"3 21 500 100", false, 0, 0, {}},
        {"3 0", false, 0, 0, {}},
        // An end of 0, or one at the frame count, is the last frame.
        {"3 2 0 100 900 600", true, 1, 0, {{100, 999}, {600, 900}}},
        {"3 2 1000 100 900 600", true, 1, 0, {{100, 999}, {600, 900}}},
        {"3 2 -5 100 900 600", true, 1, 0, {{100, 999}, {600, 900}}},
        {"3 2 1001 100 900 600", false, 0, 0, {}},
        {"3 2 500 1001 900 600", false, 0, 0, {}},
        {"3 2 500 -1 900 600", false, 0, 0, {}},
        {"1 1001 0", false, 0, 0, {}},
        {"7", false, 0, 0, {}},
        {"-1", false, 0, 0, {}},
        {"3 2 500 100 900", false, 0, 0, {}},
        {"x", false, 0, 0, {}},
        {"", false, 0, 0, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klp);
        // Each row needs a new name, because a name already cached is answered with its existing
        // record, here an earlier row's sample.
        const std::string name = "loop" + std::to_string(n++);
        writeSound(name + ".wav", makeWave(1000));
        writeSound(name + ".klp", c.klp);
        MURO::SSample* sample = MURO::loadSample((name + ".wav").c_str(), 0);
        ASSERT_EQ(sample != nullptr, c.loads);
        if (!sample) {
            EXPECT_EQ(MURO::findCachedSample((name + ".wav").c_str()), nullptr);
            continue;
        }
        EXPECT_EQ(sample->loopMode, c.mode);
        EXPECT_EQ(sample->randomLoop, c.random);
        // Fatal on a mismatch, since the loop below indexes the sample's loops by the expected
        // count.
        ASSERT_EQ(sample->loopCount, static_cast<int32_t>(c.loops.size()));
        for (size_t i = 0; i < c.loops.size(); ++i) {
            EXPECT_EQ(sample->loopStarts[i], c.loops[i].first);
            EXPECT_EQ(sample->loopEnds[i], c.loops[i].second);
        }
    }
    // A rejected sample gives its block back.
    EXPECT_EQ(MURO::getPoolStats().freeBytes + MURO::getPoolStats().cachedBytes, MURO::poolSize());
}

TEST_F(SampleCache, VolumeFilesScaleTheSample)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    struct Case {
        const char* vol;
        bool loads;
        float scale;
    };
    // The file holds a percentage: 50 gives 0.5, and 250.5 gives 2.505, so values above 100
    // amplify and are not capped. Negative, non-numeric and empty texts reject the whole sample.
    const Case cases[] = {{"50", true, 0.5f}, {"100", true, 1.0f}, {"0", true, 0.0f}, {"250.5", true, 2.505f},
        {"-1", false, 0.0f}, {"loud", false, 0.0f}, {"", false, 0.0f}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vol);
        const std::string name = "vol" + std::to_string(n++) + ".wav";
        writeSound(name, makeWave(300));
        // Cutting the four characters of .wav pairs vol0.wav with vol0.vol, which must exist
        // before loadSample runs.
        writeSound(name.substr(0, name.size() - 4) + ".vol", c.vol);
        MURO::SSample* sample = MURO::loadSample(name.c_str(), 0);
        ASSERT_EQ(sample != nullptr, c.loads);
        if (sample) {
            EXPECT_FLOAT_EQ(sample->volumeScale, c.scale);
        }
    }
}

TEST_F(SampleCache, SamplesLoadSignedWithTheirFormat)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    writeSound("eight.wav", makeWave(5, 8, 22050));
    writeSound("words.wav", makeWave(5, 16, 11025));
    MURO::SSample* eight = MURO::loadSample("eight.wav", 0);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->bits, 8);
    EXPECT_EQ(eight->frames, 5);
    EXPECT_EQ(eight->bytes, 5);
    EXPECT_EQ(eight->rate, 22050);
    EXPECT_EQ(eight->framesLoaded, 5);
    // Still 44, the length of a plain PCM WAV header (12 bytes RIFF, 24 format, 8 data chunk
    // header), although all 5 frames are loaded.
    EXPECT_EQ(eight->filePosition, 44);
    const auto* bytes = static_cast<const signed char*>(eight->data);
    // 8-bit WAV data is unsigned around 128, so values counting up from 0 show that the loader
    // made it signed.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[i], i);
    MURO::SSample* words = MURO::loadSample("words.wav", 1);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->bytes, 10);
    EXPECT_EQ(words->keep, 1);
    EXPECT_EQ(static_cast<const int16_t*>(words->data)[4], 4);
}

TEST_F(SampleCache, NamesAreFoundWithoutRegardToCaseAndStayInsideTheDataFolder)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    writeSound("Water.wav", makeWave(300));
    temp_.write("alone.wav", makeWave(300));
    MURO::SSample* sample = MURO::loadSample("Water.wav", 0);
    ASSERT_NE(sample, nullptr);
    // The second load returns the existing record, not another copy, and its keep argument still
    // takes effect: the flag goes from 0 to 1.
    EXPECT_EQ(MURO::loadSample("WATER.WAV", 1), sample);
    EXPECT_EQ(sample->keep, 1);
    EXPECT_EQ(MURO::sampleRingHead(), sample);
    // The name alone, relative to the data folder.
    EXPECT_NE(MURO::loadSample("alone.wav", 0), nullptr);
    const std::string absolute = temp_.file("alone.wav");
    // The absolute path names a file that exists and has just loaded by its bare name, so it is
    // refused for its form and not for being absent.
    for (const std::string& name : {absolute, std::string("../alone.wav"), std::string("..\\alone.wav"),
             std::string("C:alone.wav"), std::string("missing.wav"), std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MURO::loadSample(name.c_str(), 0), nullptr);
    }
}

TEST_F(SampleCache, WhenEveryRecordPlaysTheNextNewNameFails)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    // Writes one file more than there are records, so s64.wav is the name left over once s0.wav to
    // s63.wav fill the table.
    for (int i = 0; i <= MURO::kSampleRecords; ++i) writeSound(test_support::numbered("s", i, ".wav"), makeWave(64));
    for (int i = 0; i < MURO::kSampleRecords; ++i) {
        MURO::SSample* sample = MURO::loadSample(test_support::numbered("s", i, ".wav").c_str(), 0);
        ASSERT_NE(sample, nullptr);
        // A nonzero use count stands in for a playing voice, which keeps the record from being
        // reused.
        sample->useCount = 1;
    }
    // Space is not the reason for this failure: 64 blocks of 64 bytes take only 4096 of the pool's
    // 1048576 bytes.
    EXPECT_EQ(MURO::loadSample("s64.wav", 0), nullptr);
    // One that no voice uses makes room: the least recently used goes.
    MURO::findCachedSample("s3.wav")->useCount = 0;
    EXPECT_NE(MURO::loadSample("s64.wav", 0), nullptr);
    // s3 was the only record with a use count of 0, so it had to go, although s0 to s2 were loaded
    // earlier.
    EXPECT_EQ(MURO::findCachedSample("s3.wav"), nullptr);
}

// Blocks held by records of the test's own, kept, so that nothing takes them.
class HeldBlocks {
public:
    // Takes a block and ties it to a new record with keep set, so later allocations cannot evict
    // it. A negative index means no block and is passed on before a record is added.
    int32_t allocate(int32_t bytes)
    {
        const int32_t index = MURO::allocatePoolBlock(bytes);
        if (index < 0) return index;
        held_.emplace_back();
        held_.back().keep = 1;
        MURO::assignPoolBlock(index, held_.back());
        return index;
    }

private:
    // A deque, because emplace_back leaves existing elements in place; assignPoolBlock gets
    // references to these records, which a growing vector would move.
    std::deque<MURO::SSample> held_;
};

// Looks the pointer up anew on each call, since compaction and growth can move a block. The name
// must be cached, as the lookup's result is dereferenced directly.
const signed char* dataOf(const char* name)
{
    return static_cast<const signed char*>(MURO::findCachedSample(name)->data);
}

TEST_F(SampleCache, BlocksAreRoundedTo16BytesAndSplitFromFreeSpace)
{
    ASSERT_TRUE(MURO::createPool(65536));
    HeldBlocks held;
    struct Case {
        int32_t bytes;
        int32_t size;
    };
    // Blocks are cut from the front without gaps, so the expected offsets run 0, 16, 32, 64 and
    // 1072, and the free rest starts at 2080.
    int32_t offset = 0;
    for (const Case c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{1000, 1008}, Case{1008, 1008}}) {
        SCOPED_TRACE(c.bytes);
        const int32_t index = held.allocate(c.bytes);
        ASSERT_GE(index, 0);
        EXPECT_EQ(MURO::poolEntry(index).offset, offset);
        EXPECT_EQ(MURO::poolEntry(index).size, c.size);
        offset += c.size;
    }
    // The rest is one free entry after them.
    EXPECT_EQ(MURO::poolEntryCount(), 6);
    EXPECT_EQ(MURO::poolEntry(5).offset, offset);
    EXPECT_EQ(MURO::poolEntry(5).size, 65536 - offset);
}

TEST_F(SampleCache, TheOldestSampleCostsLeastAndLockedOnesForceGrowth)
{
    // Three samples of 1024 bytes fill the pool: the ring's head costs
    // 1024 / 10 = 102, the next 1024 / 11 = 93, the oldest 1024 / 12 = 85.
    ASSERT_TRUE(MURO::createPool(3072));
    for (int i = 0; i < 5; ++i) writeSound(test_support::numbered("w", i, ".wav"), makeWave(1024));
    for (const char* name : {"w0.wav", "w1.wav", "w2.wav"}) ASSERT_NE(MURO::loadSample(name, 0), nullptr);
    ASSERT_EQ(MURO::getPoolStats().freeBytes, 0);
    // Noted before the next load, because w0's record is gone afterwards.
    const int32_t oldestOffset = MURO::poolEntry(MURO::findCachedSample("w0.wav")->block).offset;
    MURO::SSample* newest = MURO::loadSample("w3.wav", 0);
    ASSERT_NE(newest, nullptr);
    // w3 lies where w0 lay. The cost of 85 is within the limit of 3072 / 30 = 102, so no
    // compaction is needed before the eviction.
    EXPECT_EQ(MURO::poolEntry(newest->block).offset, oldestOffset);
    EXPECT_EQ(MURO::findCachedSample("w0.wav"), nullptr);
    // Kept and playing samples never go: the pool grows to what is locked and
    // evictable, the request and 131072 bytes more.
    MURO::loadSample("w1.wav", 1);
    MURO::loadSample("w3.wav", 1);
    MURO::findCachedSample("w2.wav")->useCount = 1;
    ASSERT_NE(MURO::loadSample("w4.wav", 0), nullptr);
    EXPECT_EQ(MURO::poolSize(), 3072 + 1024 + 131072);
    for (const char* name : {"w1.wav", "w2.wav", "w3.wav", "w4.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(MURO::findCachedSample(name), nullptr);
        // Frame 100 holds 100 in each wave, so this shows that growth carried the contents over
        // and that the data pointers followed.
        EXPECT_EQ(dataOf(name)[100], 100);
    }
}

TEST_F(SampleCache, GrowthCountsEvictableSamplesWithoutEvictingThem)
{
    ASSERT_TRUE(MURO::createPool(4096));
    writeSound("a.wav", makeWave(1024));
    writeSound("b.wav", makeWave(1024));
    ASSERT_NE(MURO::loadSample("a.wav", 1), nullptr);  // kept: locked
    ASSERT_NE(MURO::loadSample("b.wav", 0), nullptr);  // evictable
    // Free 2048 + evictable 1024 < 4000.
    const int32_t index = MURO::allocatePoolBlock(4000);
    ASSERT_GE(index, 0);
    // Locked a, evictable b, the request and the reserve make 137120 bytes. b has to be counted
    // because it stays in the pool.
    EXPECT_EQ(MURO::poolSize(), 1024 + 1024 + 4000 + 131072);
    EXPECT_NE(MURO::findCachedSample("b.wav"), nullptr);
    EXPECT_EQ(dataOf("a.wav")[7], 7);
    EXPECT_EQ(dataOf("b.wav")[7], 7);
}

TEST_F(SampleCache, NeighbouringFreeEntriesMakeOneRun)
{
    ASSERT_TRUE(MURO::createPool(3072));
    writeSound("a.wav", makeWave(1024));
    writeSound("b.wav", makeWave(1008));
    writeSound("c.wav", makeWave(1024));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) ASSERT_NE(MURO::loadSample(name, 0), nullptr);
    ASSERT_TRUE(MURO::unloadSample("b.wav", false));
    ASSERT_TRUE(MURO::unloadSample("A.WAV", false));
    // a's 1024 and b's 1008 free bytes at the front hold 1040 at no cost.
    const int32_t index = MURO::allocatePoolBlock(1040);
    ASSERT_GE(index, 0);
    // Neither gap alone holds 1040 bytes, but together they have 2032, so the run starts in a's
    // old space and c need not go.
    EXPECT_EQ(MURO::poolEntry(index).offset, 0);
    EXPECT_NE(MURO::findCachedSample("c.wav"), nullptr);
}

TEST_F(SampleCache, AnExpensiveBestRunCompactsThePoolFirst)
{
    // Pool 6144, so runs above 6144 / 30 = 204 are too expensive at first.
    ASSERT_TRUE(MURO::createPool(6144));
    writeSound("a.wav", makeWave(1024));
    writeSound("b.wav", makeWave(1024));
    writeSound("c.wav", makeWave(2400));
    ASSERT_NE(MURO::loadSample("a.wav", 1), nullptr);
    ASSERT_NE(MURO::loadSample("b.wav", 0), nullptr);
    ASSERT_NE(MURO::loadSample("c.wav", 0), nullptr);
    // Opens the gap that compaction can close; a is kept, so it cannot be part of a run.
    ASSERT_TRUE(MURO::unloadSample("b.wav", false));
    // Free 1024 between a and c, 1696 after c: the cheapest run of 2048 is
    // b's gap and c (2400 / 10 = 240). Compacting instead frees 2720 at the end.
    const int32_t index = MURO::allocatePoolBlock(2048);
    ASSERT_GE(index, 0);
    MURO::SSample* a = MURO::findCachedSample("a.wav");
    MURO::SSample* c = MURO::findCachedSample("c.wav");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(MURO::poolEntry(a->block).offset, 0);
    EXPECT_EQ(MURO::poolEntry(c->block).offset, 1024);
    // c now ends at 3424, leaving 6144 - 3424 = 2720 free bytes, enough for the 2048 without
    // evicting anything.
    EXPECT_EQ(MURO::poolEntry(index).offset, 1024 + 2400);
    EXPECT_EQ(dataOf("c.wav")[9], 9);
    // Checks the far end of the moved block: as a signed char, 2399 wraps to 2399 - 9 * 256 = 95.
    EXPECT_EQ(dataOf("c.wav")[2399], static_cast<signed char>(0x80 + 2399 - 128));
}

TEST_F(SampleCache, AnExpensiveRunIsTakenAfterTheOneCompaction)
{
    ASSERT_TRUE(MURO::createPool(3072));
    writeSound("a.wav", makeWave(2048));
    ASSERT_NE(MURO::loadSample("a.wav", 0), nullptr);
    // 2048 / 10 = 204 > 3072 / 30 = 102: compacting changes nothing, then a goes.
    const int32_t index = MURO::allocatePoolBlock(3072);
    // The 1024 free and 2048 evictable bytes are exactly the 3072 asked for, so the pool need not
    // grow, and both entries become one.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(MURO::findCachedSample("a.wav"), nullptr);
    EXPECT_EQ(MURO::poolEntry(index).size, 3072);
}

TEST_F(SampleCache, TheLastEntryOfAFullTableKeepsItsExcess)
{
    ASSERT_TRUE(MURO::createPool(1 << 20));
    HeldBlocks held;
    // 137 blocks of 16 bytes; the free rest is the 138th entry.
    for (int i = 0; i < MURO::kPoolEntries - 1; ++i) ASSERT_GE(held.allocate(16), 0);
    ASSERT_EQ(MURO::poolEntryCount(), MURO::kPoolEntries);
    const int32_t rest = MURO::poolEntry(MURO::kPoolEntries - 1).size;
    const int32_t index = MURO::allocatePoolBlock(5000);
    ASSERT_EQ(index, MURO::kPoolEntries - 1);
    // Splitting off the excess would need another entry and the table is full, so the block keeps
    // all 1048576 - 137 * 16 = 1046384 bytes.
    EXPECT_EQ(MURO::poolEntry(index).size, rest);
    EXPECT_EQ(MURO::poolEntryCount(), MURO::kPoolEntries);
}

TEST_F(SampleCache, PoolStatsCountFreeLockedAndCachedEntries)
{
    ASSERT_TRUE(MURO::createPool(8192));
    writeSound("kept.wav", makeWave(100));
    writeSound("cached.wav", makeWave(200));
    writeSound("busy.wav", makeWave(300));
    ASSERT_NE(MURO::loadSample("kept.wav", 1), nullptr);
    ASSERT_NE(MURO::loadSample("cached.wav", 0), nullptr);
    ASSERT_NE(MURO::loadSample("busy.wav", 0), nullptr);
    MURO::findCachedSample("busy.wav")->useCount = 1;
    // Static, because a defined sample points at the caller's memory without copying it, so the
    // array must outlive the record.
    static signed char own[400];
    ASSERT_TRUE(MURO::defineSample("own", 8, own, 400, 8000));
    int32_t v[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    mixer().getPoolStats(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    // Three blocks and the free rest make 4 entries; the defined sample has no block and is not
    // counted.
    EXPECT_EQ(v[0], 4);
    EXPECT_EQ(v[1], 8192);
    EXPECT_EQ(v[2], 1);
    // Sizes count as rounded to 16: 100, 200 and 300 bytes take 112, 208 and 304, which leaves
    // 7568 free.
    EXPECT_EQ(v[3], 8192 - 112 - 208 - 304);
    EXPECT_EQ(v[4], 2);
    EXPECT_EQ(v[5], 112 + 304);
    EXPECT_EQ(v[6], 1);
    EXPECT_EQ(v[7], 208);
    mixer().getPoolStats(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(SampleCache, DefinedSamplesCheckTheirArgumentsAndReplaceACachedName)
{
    ASSERT_TRUE(MURO::createPool(8192));
    static signed char data[100];
    struct Case {
        const char* name;
        int32_t bits;
        void* data;
        int32_t frames;
        int32_t rate;
        bool ok;
    };
    // Each failing row breaks one rule: a name, 8 or 16 bits, data, at least one frame, and a rate
    // from 4000 to 60000. The passing rows sit on both rate limits, and A replaces a.
    const Case cases[] = {{"", 8, data, 10, 8000, false}, {"a", 12, data, 10, 8000, false},
        {"a", 8, nullptr, 10, 8000, false}, {"a", 8, data, 0, 8000, false}, {"a", 8, data, 10, 3999, false},
        {"a", 8, data, 10, 60001, false}, {"a", 16, data, 50, 4000, true}, {"A", 8, data, 100, 60000, true}};
    for (const Case& c : cases) EXPECT_EQ(MURO::defineSample(c.name, c.bits, c.data, c.frames, c.rate), c.ok);
    MURO::SSample* sample = MURO::findCachedSample("a");
    ASSERT_NE(sample, nullptr);
    // The bits tell the two accepted rows apart, since 50 frames of 16 bits and 100 frames of 8
    // bits both make 100 bytes.
    EXPECT_EQ(sample->bits, 8);
    EXPECT_EQ(sample->bytes, 100);
    EXPECT_EQ(sample->data, data);
    EXPECT_EQ(sample->callerOwned, 1);
    EXPECT_EQ(sample->block, -1);
    EXPECT_TRUE(MURO::unloadSample("a", false));
}

} // namespace

namespace {

TEST_F(SampleCache, AnEmptySampleTakesABlockAndThePoolKeepsItsSize)
{
    // A WAV whose data chunk is empty asks the pool for 0 bytes; taking a run
    // of no entries used to cut the entry it started at to nothing, so the
    // pool's entries no longer added up to its size.
    ASSERT_TRUE(MURO::createPool(4096));
    writeSound("big.wav", makeWave(1000));
    writeSound("empty.wav", makeWave(0));
    ASSERT_NE(MURO::loadSample("big.wav", 0), nullptr);
    ASSERT_TRUE(MURO::unloadSample("big.wav", true));
    const MURO::SSample* empty = MURO::loadSample("empty.wav", 0);
    // A null result is accepted too; if the sample loads, its block must have the 16-byte minimum
    // although 0 bytes were asked for.
    if (empty) {
        EXPECT_GE(MURO::poolEntry(empty->block).size, 16);
    }
    EXPECT_EQ(MURO::getPoolStats().bytes, MURO::poolSize());
    ASSERT_NE(MURO::loadSample("big.wav", 0), nullptr);
    EXPECT_EQ(MURO::getPoolStats().bytes, MURO::poolSize());
}

}  // namespace
