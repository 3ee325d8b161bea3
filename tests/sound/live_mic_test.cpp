/*
 * Drives both ends of live microphone streaming: captured samples are pumped into packets, and
 * packet bodies are read back and handed to the receiver. The sending tests speak samples into the
 * fixture's capture device, pump, stop, and inspect what was sent. The receiving tests build
 * bodies by hand, move the voice with playTo and then call Update, which is where a channel
 * catches up with the new play position. Transmitter, receiver and mixer state are shared globals,
 * so looped cases stop, reset or restore them before the next pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "live_mic_fixture.h"
#include "foundation/errors/vrk_exception.h"

namespace {

using sound_test::LiveMicTest;
using sound_test::makeBody;
using sound_test::micSamples;
using sound_test::packetPredictions;
using sound_test::readBody;

// Pins the layout of a body: stream id in 1 byte, position in 4, sample count in 2, data length in
// 4, one byte each for compressed and last, the data length again in 4, then the data. The data
// therefore starts at byte 17, an offset that a later test relies on. The expected bytes hold each
// number low byte first.
TEST(RadioPacket, TheBodyIsWrittenInTheSendersOrderAndReadInEither)
{
    SRadioPacket packet;
    packet.streamID = 0x12;
    packet.position = 0x01020304;
    packet.sampleCount = 0x0506;
    packet.compressed = true;
    packet.last = true;
    packet.data = {0xAA, 0xBB, 0xCC};
    packet.dataLength = 3;
    ROAM_MemoryMessageStream stream;
    packet.WriteSelf(stream);
    const std::vector<uint8_t> expected = {0x12, 0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x03, 0x00, 0x00, 0x00, 0x01,
        0x01, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(stream.bytes(), expected);

    // Both byte orders must give the same fields. A number left out of the swapping would show at
    // once: position 0x01020304 would come back as 0x04030201.
    for (const bool swapped : {false, true}) {
        const auto read = readBody(expected, 9, swapped);
        EXPECT_EQ(read->bodyFault, ERadioBodyFault::none) << swapped;
        EXPECT_EQ(read->GetType(), static_cast<uint32_t>('lmic'));
        EXPECT_EQ(read->GetSenderID(), 9);
        EXPECT_EQ(read->streamID, 0x12);
        EXPECT_EQ(read->position, 0x01020304) << swapped;
        EXPECT_EQ(read->sampleCount, 0x0506) << swapped;
        EXPECT_EQ(read->dataLength, 3) << swapped;
        EXPECT_TRUE(read->compressed);
        EXPECT_TRUE(read->last);
        EXPECT_EQ(read->data, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
    }
}

// The data length travels twice, as the fourth and the seventh argument of makeBody, and the two
// must agree with each other and with the bytes that are left. A body with a fault must also leave
// data empty, so nothing half read can be decoded later.
TEST(RadioPacket, ABodyThatDoesNotAddUpIsNotTaken)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        ERadioBodyFault fault;
    };
    const std::vector<uint8_t> two = {1, 2};
    // The full body has 19 bytes. The 10 that are kept hold stream, position and sample count (7
    // bytes) and three of the four bytes of the first length, so the cut falls inside a number.
    std::vector<uint8_t> cut = makeBody(1, 0, 100, 2, true, false, 2, two);
    cut.resize(10);
    // With 0x7FFFFFFF both lengths agree and are positive, so only the comparison with the
    // remaining bytes can reject it. Adding an offset to that length first would overflow a signed
    // 32-bit number. The empty body shows that zero data is no fault.
    const Case cases[] = {
        {"the lengths differ", makeBody(1, 0, 100, 2, true, false, 1, two), ERadioBodyFault::lengthsDiffer},
        {"a negative length", makeBody(1, 0, 100, -2, true, false, -2, two), ERadioBodyFault::negativeLength},
        {"more data than the message", makeBody(1, 0, 100, 3, true, false, 3, two), ERadioBodyFault::pastEnd},
        {"a huge length", makeBody(1, 0, 100, 0x7FFFFFFF, true, false, 0x7FFFFFFF, two), ERadioBodyFault::pastEnd},
        {"a cut header", cut, ERadioBodyFault::pastEnd},
        {"no data", makeBody(1, 0, 0, 0, true, true, 0, {}), ERadioBodyFault::none},
    };
    for (const Case& c : cases)
        for (const bool swapped : {false, true}) {
            const auto read = readBody(c.body, 1, swapped);
            EXPECT_EQ(read->bodyFault, c.fault) << c.what << " swapped " << swapped;
            if (c.fault != ERadioBodyFault::none) {
                EXPECT_TRUE(read->data.empty()) << c.what;
            }
        }
}

// After id 255 comes 1 and not 0, because a receiver drops packets of stream 0. The 256th
// transmission is the one that shows the wrap.
TEST_F(LiveMicTest, StreamIdsRunFromOneTo255)
{
    for (int32_t transmission = 1; transmission <= 256; ++transmission) {
        ASSERT_TRUE(startLiveMicTransmit());
        // Starting again while already transmitting succeeds but must not take another id;
        // otherwise the ids below would advance by two each round.
        EXPECT_TRUE(startLiveMicTransmit());
        stopLiveMicTransmit();
        const auto packets = takeSent(transmission % 2 == 0);
        // Nothing was spoken, yet stopping still sends one empty packet marked last. Without it
        // the other side could tell the end only by waiting.
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0]->streamID, transmission == 256 ? 1 : transmission);
        EXPECT_TRUE(packets[0]->last);
        EXPECT_EQ(packets[0]->sampleCount, 0);
    }
}

// Each pump sends the whole blocks of 100 samples it has, at most 4000 in a packet, and keeps the
// rest pending; stopping sends the rest as the last packet. For 30, 30, 50 and 4020 samples: 60
// wait, 110 give a packet of 100 and leave 10, 4030 give 4000 and leave 30, and the stop sends
// those 30 filled up to 100.
TEST_F(LiveMicTest, CapturedSamplesAreCutIntoWholeBlocks)
{
    struct Case {
        const char* what;
        std::vector<int32_t> frames;  // samples heard before each pump
        std::vector<int32_t> counts;  // samples of each packet sent, the last packet last
        int32_t pendingBeforeStop;
    };
    const Case cases[] = {
        {"250 samples in two halves", {125, 125}, {100, 100, 100}, 50},
        {"250 samples at once", {250}, {200, 100}, 50},
        {"5000 samples", {5000}, {4000, 1000, 0}, 0},
        {"pending samples fill the next packet", {30, 30, 50, 4020}, {100, 4000, 100}, 30},
        {"a whole packet and nothing pending", {100}, {100, 0}, 0},
    };
    const std::vector<int8_t> voice = micSamples();
    for (const Case& c : cases)
        for (const bool swapped : {false, true}) {
            ASSERT_TRUE(startLiveMicTransmit()) << c.what;
            size_t heard = 0;
            for (const int32_t n : c.frames) {
                speak(voice.data() + heard, static_cast<size_t>(n));
                heard += static_cast<size_t>(n);
                // Pumping after each piece makes the leftover of one piece join the next. Pumping
                // once at the end would give other packets, as the two cases of 250 samples show.
                pumpLiveMic(false);
            }
            // Must be read before the stop, which sends the pending samples off.
            EXPECT_EQ(gLiveMicTransmit.numPendingUncompressedSamples, c.pendingBeforeStop) << c.what;
            stopLiveMicTransmit();
            const auto packets = takeSent(swapped);
            ASSERT_EQ(packets.size(), c.counts.size()) << c.what;
            // The samples as sent: what was heard, then silence up to a block.
            std::vector<int8_t> expected(voice.begin(), voice.begin() + static_cast<ptrdiff_t>(heard));
            int32_t position = 0;
            for (size_t i = 0; i < packets.size(); ++i) {
                const SRadioPacket& p = *packets[i];
                EXPECT_EQ(p.sampleCount, c.counts[i]) << c.what << " #" << i;
                EXPECT_EQ(p.position, position) << c.what << " #" << i;
                EXPECT_EQ(p.last, i + 1 == packets.size()) << c.what << " #" << i;
                EXPECT_TRUE(p.compressed);
                // Only the padded packet makes this grow. With 250 samples heard, the packet at
                // 200 reaches to 300 and adds 50 zeros; an empty last packet adds none.
                expected.resize(std::max(expected.size(), static_cast<size_t>(position + p.sampleCount)), 0);
                std::vector<int8_t> decoded(p.sampleCount);
                ASSERT_EQ(DecompressVoice(p.data.data(), decoded.data(), p.dataLength, p.sampleCount, true,
                              p.sampleCount),
                    p.sampleCount)
                    << c.what;
                // The decoded samples are held against packetPredictions of the input, not against
                // the input itself. The predictions are made for each packet alone, so a packet
                // has to decode without anything from the one before it.
                EXPECT_EQ(decoded, packetPredictions(expected.data() + position, p.sampleCount)) << c.what << " #" << i;
                position += p.sampleCount;
            }
        }
}

// The first pump sends 100 of the 150 samples and keeps 50. The failing second pump ends the
// transmission by itself, with no call to stop, and the 50 pending samples still go out at
// position 100, filled up to a block.
TEST_F(LiveMicTest, AFailedCaptureReadEndsTheTransmissionWithOneLastPacket)
{
    ASSERT_TRUE(startLiveMicTransmit());
    const std::vector<int8_t> voice = micSamples();
    speak(voice.data(), 150);
    pumpLiveMic(false);
    capture_.positionFails = true;
    pumpLiveMic(false);
    EXPECT_FALSE(isLiveMicTransmitting());
    const auto packets = takeSent(false);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_FALSE(packets[0]->last);
    EXPECT_TRUE(packets[1]->last);
    EXPECT_EQ(packets[1]->position, 100);
    EXPECT_EQ(packets[1]->sampleCount, 100);
}

// A failed start must not use up a stream id: it stays 0, and the first start that works gets 1.
TEST_F(LiveMicTest, AMicrophoneThatWillNotOpenStartsNothing)
{
    capture_.present = false;
    EXPECT_FALSE(startLiveMicTransmit());
    EXPECT_FALSE(isLiveMicTransmitting());
    EXPECT_EQ(gLiveMicTransmit.streamID, 0);
    capture_.present = true;
    EXPECT_TRUE(startLiveMicTransmit());
    EXPECT_EQ(gLiveMicTransmit.streamID, 1);
}

// Feeds the receiver with built packets and reads its ring back. codedBody and decodedAt map a
// position to the recording in the same way and have to be changed together, or the expected
// samples no longer belong to the packets.
class LiveMicReceiving : public LiveMicTest {
protected:
    // A coded packet of the microphone's samples from a position.
    static std::vector<uint8_t> codedBody(uint8_t stream, int32_t position, int32_t count, bool last)
    {
        std::vector<int8_t> samples = micSamples();
        // Positions may lie far beyond the recording, so they are folded: position 24000 uses the
        // samples from 4000 on. Positions 10000 apart therefore carry the same samples.
        samples.erase(samples.begin(), samples.begin() + position % 10000);
        samples.resize(static_cast<size_t>(count));
        std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
        const int32_t bytes = CompressVoice(samples.data(), count, coded.data());
        coded.resize(static_cast<size_t>(bytes));
        return makeBody(stream, position, static_cast<uint16_t>(count), bytes, true, last, bytes, coded);
    }

    static std::vector<int8_t> decodedAt(int32_t position, int32_t count)
    {
        const std::vector<int8_t> samples = micSamples();
        return packetPredictions(samples.data() + position % 10000, static_cast<size_t>(count));
    }

    void receive(const std::vector<uint8_t>& body, int32_t from, bool swapped = false)
    {
        const auto packet = readBody(body, from, swapped);
        liveMic().ReceiveMessage(*packet);
    }

    // The ring's samples for transmission indices [from, from + count).
    static std::vector<int8_t> ringSpan(const SLiveMicChannel& c, int32_t from, int32_t count)
    {
        std::vector<int8_t> out;
        for (int32_t p = from; p < from + count; ++p) {
            // The ring place is measured from the play position, which curMessagePosition gives as
            // a transmission index and curBufferPosition as a place in the ring. With 20000 and 0,
            // index 24000 lies at ring place 4000.
            int32_t at = (p - c.curMessagePosition + c.curBufferPosition) % BUF_LENGTH;
            // The remainder of a negative number is negative in C++. With the same 20000 and 0,
            // index 19999 gives -1 and belongs at the ring's last place.
            if (at < 0) at += BUF_LENGTH;
            out.push_back(c.ring[at]);
        }
        return out;
    }

    // Channels are taken from the highest index down, so the first sender of a test lands here.
    static SLiveMicChannel& top() { return liveMic().channel(kLiveMicChannels - 1); }
};

// At 11025 samples a second, half a second is 5512.5 samples. The first packet queues 4000 and has
// to wait with handle 0; the second makes it 8000 and starts the voice, which moves both chunks
// from the queue into the ring.
TEST_F(LiveMicReceiving, PlaybackStartsOnceHalfASecondIsQueued)
{
    for (const bool swapped : {false, true}) {
        receive(codedBody(3, 0, 4000, false), kTalker, swapped);
        SLiveMicChannel& c = top();
        EXPECT_TRUE(c.inUse());
        EXPECT_EQ(c.sfxHandle, 0);
        EXPECT_EQ(c.queuedSamples(), 4000);
        receive(codedBody(3, 4000, 4000, false), kTalker, swapped);
        ASSERT_NE(c.sfxHandle, 0);
        EXPECT_EQ(c.firstChunk, nullptr);
        EXPECT_EQ(c.endPosition, 8000);
        EXPECT_EQ(ringSpan(c, 0, 4000), decodedAt(0, 4000));
        EXPECT_EQ(ringSpan(c, 4000, 4000), decodedAt(4000, 4000));
        // The ring has 11025 places, so 3025 remain behind the 8000 written ones. They must be
        // silent because the voice loops over the whole ring, filled or not.
        EXPECT_EQ(ringSpan(c, 8000, 3025), std::vector<int8_t>(3025, 0));
        // The voice: the ring looped whole, in category 2, louder and not ducked.
        const MURO::SVoice* voice = MURO::voiceOfHandle(c.sfxHandle);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->category, 2);
        EXPECT_FLOAT_EQ(voice->volume, 1.4f);
        EXPECT_FLOAT_EQ(voice->duckFactor, 0.3f);
        EXPECT_TRUE(voice->flags & MURO::kFlagNoDuck);
        const MURO::SSample* sample = voice->sampleState.sample;
        ASSERT_NE(sample, nullptr);
        EXPECT_STREQ(sample->name, "livemic7");
        EXPECT_EQ(sample->frames, BUF_LENGTH);
        EXPECT_EQ(sample->loopMode, 1);
        EXPECT_EQ(sample->loopStarts[0], 0);
        // The loop end is the last frame played, not one past it, hence the minus one.
        EXPECT_EQ(sample->loopEnds[0], BUF_LENGTH - 1);
        // Category 2 belongs to this voice alone. If it stayed current after the start, it could
        // carry over to sounds started later.
        EXPECT_EQ(MURO::gVolume.currentCategory, 0);
        // Frees the channel, so the pass with the other byte order starts from an empty one again.
        liveMic().reset();
    }
}

TEST_F(LiveMicReceiving, APacketTooFarAheadWaitsAndALateLastOneEndsTheStream)
{
    receive(codedBody(3, 0, 4000, false), kTalker);
    receive(codedBody(3, 4000, 4000, false), kTalker);
    SLiveMicChannel& c = top();
    ASSERT_NE(c.sfxHandle, 0);
    // The packet would end at 13000, but with the play position at 0 the ring reaches only to
    // 11025, so it stays in the queue.
    receive(codedBody(3, 12000, 1000, false), kTalker);
    ASSERT_NE(c.firstChunk, nullptr);
    EXPECT_EQ(c.firstChunk->position, 12000);
    // The voice plays on: 5000 frames later the packet fits the ring.
    playTo(c, 5000);
    // Update takes over the new play position. The ring now reaches to 5000 + 11025 = 16025, which
    // leaves room for the packet's end at 13000.
    liveMic().Update(0.5f);
    EXPECT_EQ(c.curMessagePosition, 5000);
    EXPECT_EQ(c.firstChunk, nullptr);
    EXPECT_EQ(ringSpan(c, 12000, 1000), decodedAt(12000, 1000));
    // The gap between the two is silence.
    EXPECT_EQ(ringSpan(c, 8000, 4000), std::vector<int8_t>(4000, 0));
    EXPECT_EQ(c.endPosition, 13000);

    // A last packet wholly behind the play position is not written, but ends
    // the transmission.
    const std::vector<int8_t> before = ringSpan(c, 5000, BUF_LENGTH);
    receive(codedBody(3, 1000, 100, true), kTalker);
    // A negative end position means that the end is final: the packet covers 1000 to 1100, so
    // -1100. The sound already written from 12000 to 13000 lies behind that end and is dropped.
    EXPECT_EQ(c.endPosition, -1100);
    EXPECT_EQ(c.firstChunk, nullptr);
    // From its end to a ring past the play position all is silent now.
    EXPECT_EQ(ringSpan(c, 5000, BUF_LENGTH), std::vector<int8_t>(BUF_LENGTH, 0));
    EXPECT_NE(before, ringSpan(c, 5000, BUF_LENGTH));
    // No time has to pass: the play position 5000 is already beyond the end at 1100, so this
    // update frees the channel.
    liveMic().Update(0.0f);
    EXPECT_FALSE(c.inUse());
    EXPECT_FALSE(mixer().isPlaying(c.sfxHandle));
}

// A receiver that joins a transmission late starts its voice on a later
// chunk: silenced spans go where the decoded samples go, so the silence
// between two packets leaves the samples before it alone.
TEST_F(LiveMicReceiving, ALateJoinerSilencesWhereItDecodes)
{
    // With 4000 samples queued the voice does not start yet, which leaves time for the earlier
    // packet to arrive and be sorted in front.
    receive(codedBody(6, 24000, 4000, false), kTalker);
    // Out of order: the earlier packet is played first.
    receive(codedBody(6, 20000, 4000, false), kTalker);
    SLiveMicChannel& c = top();
    ASSERT_NE(c.sfxHandle, 0);
    EXPECT_EQ(c.curMessagePosition, 20000);
    EXPECT_EQ(c.curBufferPosition, 0);
    // Ends at 31000, just inside the reach of the ring at 20000 + 11025 = 31025. The gap from
    // 28000 to 30000 belongs at ring places 8000 to 10000. Taking those positions modulo the ring
    // length instead would silence places 5950 to 7950, inside the second packet.
    receive(codedBody(6, 30000, 1000, false), kTalker);
    EXPECT_EQ(c.firstChunk, nullptr);
    std::vector<int8_t> expected = decodedAt(20000, 4000);
    const std::vector<int8_t> second = decodedAt(24000, 4000);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), 2000, 0);
    const std::vector<int8_t> third = decodedAt(30000, 1000);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(ringSpan(c, 20000, 11000), expected);
    EXPECT_EQ(std::vector<int8_t>(c.ring, c.ring + 4000), decodedAt(20000, 4000));

    // Its last packet silences the rest of the ring after it, again where it
    // decodes.
    playTo(c, 2000);
    liveMic().Update(0.2f);
    ASSERT_EQ(c.curMessagePosition, 22000);
    // This packet runs over the ring's end. With index 22000 at place 2000, index 31000 falls on
    // place 11000, so 25 samples fit before the wrap and 75 go to the start. The silence then
    // fills places 75 to 2000, right up to the play position.
    receive(codedBody(6, 31000, 100, true), kTalker);
    EXPECT_EQ(c.endPosition, -31100);
    EXPECT_EQ(ringSpan(c, 22000, 9000), std::vector<int8_t>(expected.begin() + 2000, expected.end()));
    EXPECT_EQ(ringSpan(c, 31000, 100), decodedAt(31000, 100));
    EXPECT_EQ(ringSpan(c, 31100, 1925), std::vector<int8_t>(1925, 0));
}

// A channel belongs to a sender and a stream id together. Stream ids start at 1 for each sender,
// so equal ids are normal, and matching by id alone would mix two voices in one ring.
TEST_F(LiveMicReceiving, TwoSendersWithOneStreamIdUseTwoChannels)
{
    receive(codedBody(5, 0, 1000, false), kTalker);
    receive(codedBody(5, 0, 1000, false), kTalker + 1);
    receive(codedBody(5, 1000, 1000, false), kTalker);
    EXPECT_EQ(liveMic().channel(7).fromID, kTalker);
    EXPECT_EQ(liveMic().channel(7).queuedSamples(), 2000);
    EXPECT_EQ(liveMic().channel(6).fromID, kTalker + 1);
    EXPECT_EQ(liveMic().channel(6).queuedSamples(), 1000);
    EXPECT_FALSE(liveMic().channel(5).inUse());
}

TEST_F(LiveMicReceiving, AShortTransmissionPlaysAndFreesItself)
{
    // A last packet starts playback at once.
    receive(codedBody(1, 0, 300, true), kTalker);
    SLiveMicChannel& c = top();
    ASSERT_NE(c.sfxHandle, 0);
    EXPECT_EQ(c.endPosition, -300);
    EXPECT_EQ(ringSpan(c, 0, 300), decodedAt(0, 300));
    // One frame before the end the channel must still be held; reaching 300 exactly is what frees
    // it.
    playTo(c, 299);
    liveMic().Update(0.02f);
    EXPECT_TRUE(c.inUse());
    playTo(c, 300);
    liveMic().Update(0.02f);
    EXPECT_FALSE(c.inUse());

    // Without its last packet it starts after half a second of frames.
    receive(codedBody(2, 0, 300, false), kTalker);
    ASSERT_TRUE(c.inUse());
    // The 300 samples never reach half a second of sound, so the waiting time counts instead. Two
    // updates of 0.25 add up to exactly 0.5.
    liveMic().Update(0.25f);
    EXPECT_EQ(c.sfxHandle, 0);
    liveMic().Update(0.25f);
    ASSERT_NE(c.sfxHandle, 0);
    EXPECT_EQ(c.endPosition, 300);
    // Half a second past its end with nothing new, it frees itself.
    playTo(c, 5812);
    liveMic().Update(0.02f);
    EXPECT_TRUE(c.inUse());
    // What was played is silenced, so the loop does not repeat it.
    EXPECT_EQ(std::vector<int8_t>(c.ring, c.ring + 300), std::vector<int8_t>(300, 0));
    playTo(c, 5813);
    liveMic().Update(0.02f);
    EXPECT_FALSE(c.inUse());
}

// Each bad packet must raise the counter of its own reason and change nothing else. The reasons
// also show which check comes first: the packet at 22051 meets a full queue too, but counts as too
// far ahead.
TEST_F(LiveMicReceiving, BadPacketsAreDroppedAndCounted)
{
    // A channel in use, playing, for the cases that need one.
    receive(codedBody(4, 0, 4000, false), kTalker);
    receive(codedBody(4, 4000, 4000, false), kTalker);
    // Ends at 12000, past the ring's reach of 11025, so it stays queued and accounts for the 4000
    // samples checked below.
    receive(codedBody(4, 8000, 4000, false), kTalker);

    std::vector<uint8_t> cutCoding;
    {
        // Coded data cut where decoding reads past its end too often.
        const std::vector<uint8_t> whole = codedBody(9, 0, 4000, false);
        // Takes off the 17 bytes before the data, leaving only the coded samples.
        const std::vector<uint8_t> coded(whole.begin() + 17, whole.end());
        // Searches for the shortest cut the decoder refuses instead of fixing a number, so the
        // test does not depend on how well the recording compresses.
        for (size_t keep = 1; keep < coded.size() && cutCoding.empty(); ++keep) {
            std::vector<int8_t> out(4000);
            try {
                DecompressVoice(coded.data(), out.data(), static_cast<int32_t>(keep), 4000, true, 4000);
            } catch (const VRK_WinException&) {
                const std::vector<uint8_t> part(coded.begin(), coded.begin() + static_cast<ptrdiff_t>(keep));
                cutCoding = makeBody(9, 0, 4000, static_cast<int32_t>(keep), true, false, static_cast<int32_t>(keep), part);
            }
        }
        ASSERT_FALSE(cutCoding.empty());
    }
    const std::vector<uint8_t> raw(100, 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int32_t from;
        ERadioDrop reason;
    };
    // 4100 samples are whole blocks but more than a packet may hold, and 150 are few enough but no
    // whole blocks, so each breaks one rule only. Uncoded data needs one byte a sample, which 100
    // bytes for 200 samples fail. The position 0x7FFFFF00 is refused although adding 100 to it
    // would not overflow yet.
    const Case cases[] = {
        {"lengths differ", makeBody(9, 0, 100, 100, false, false, 99, raw), kTalker, kDropLengthsDiffer},
        {"negative length", makeBody(9, 0, 100, -1, false, false, -1, raw), kTalker, kDropNegativeLength},
        {"length past the end", makeBody(9, 0, 100, 101, false, false, 101, raw), kTalker, kDropLengthPastEnd},
        {"4100 samples", makeBody(9, 0, 4100, 4100, false, false, 4100, std::vector<uint8_t>(4100)), kTalker,
            kDropTooManySamples},
        {"150 samples", makeBody(9, 0, 150, 150, false, false, 150, std::vector<uint8_t>(150)), kTalker,
            kDropPartBlock},
        {"raw length", makeBody(9, 0, 200, 100, false, false, 100, raw), kTalker, kDropRawLength},
        {"coded data too short", makeBody(9, 0, 100, 0, true, false, 0, {}), kTalker, kDropBadCoding},
        {"coded data read past its end", cutCoding, kTalker, kDropBadCoding},
        {"negative position", makeBody(9, -100, 100, 100, false, false, 100, raw), kTalker, kDropBadPosition},
        {"position at the count's end", makeBody(9, 0x7FFFFF00, 100, 100, false, false, 100, raw), kTalker,
            kDropBadPosition},
        {"stream 0", makeBody(0, 0, 100, 100, false, false, 100, raw), kTalker, kDropNoStream},
        {"unknown sender", makeBody(9, 0, 100, 100, false, false, 100, raw), 99, kDropUnknownSender},
        {"too far ahead", makeBody(4, 22051, 100, 100, false, false, 100, raw), kTalker, kDropTooFarAhead},
        {"queue full", makeBody(4, 12000, 100, 100, false, false, 100, raw), kTalker, kDropQueueFull},
    };
    // Fill the queue up to 22000 samples, all too far ahead for the ring.
    SLiveMicChannel& talker = top();
    ASSERT_NE(talker.sfxHandle, 0);
    ASSERT_EQ(talker.queuedSamples(), 4000);
    // The queue takes packets out of order and overlapping. Four of 4000 samples bring it from
    // 4000 to 20000, and twenty equal ones of 100 bring it to 22000, each counted although they
    // share one position. The packet at 20000 ends at 24000 and is still taken, so distance is
    // measured at a packet's start.
    for (const int32_t at : {12000, 16000, 20000, 18000})
        receive(makeBody(4, at, 4000, 4000, false, false, 4000, std::vector<uint8_t>(4000)), kTalker);
    for (int32_t i = 0; i < 20; ++i) receive(makeBody(4, 11100, 100, 100, false, false, 100, raw), kTalker);
    ASSERT_EQ(talker.queuedSamples(), 22000);
    for (int32_t reason = 0; reason < kDropReasons; ++reason)
        ASSERT_EQ(liveMic().dropped(static_cast<ERadioDrop>(reason)), 0) << reason;

    // Includes the whole ring of each channel, so a packet that is refused only after it has
    // claimed a channel or written some samples is caught as well.
    const auto snapshot = [] {
        std::vector<std::string> state;
        for (int32_t i = 0; i < kLiveMicChannels; ++i) {
            const SLiveMicChannel& ch = liveMic().channel(i);
            state.push_back(std::to_string(ch.streamID) + "/" + std::to_string(ch.fromID) + "/" +
                            std::to_string(ch.queuedSamples()) + "/" + std::to_string(ch.endPosition) + "/" +
                            std::string(ch.ring, ch.ring + BUF_LENGTH));
        }
        return state;
    };
    for (const Case& c : cases)
        for (const bool swapped : {false, true}) {
            const auto before = snapshot();
            // Compared with the count before, since several cases share a reason and each one runs
            // twice.
            const int32_t count = liveMic().dropped(c.reason);
            receive(c.body, c.from, swapped);
            EXPECT_EQ(liveMic().dropped(c.reason), count + 1) << c.what << " swapped " << swapped;
            EXPECT_EQ(snapshot(), before) << c.what << " swapped " << swapped;
        }

    // A ninth talker finds no channel.
    for (int32_t stream = 10; stream < 17; ++stream) receive(codedBody(static_cast<uint8_t>(stream), 0, 100, false), kTalker);
    const auto before = snapshot();
    receive(codedBody(17, 0, 100, false), kTalker);
    EXPECT_EQ(liveMic().dropped(kDropNoChannel), 1);
    EXPECT_EQ(snapshot(), before);
}

// Packets that could not be heard count as ignored, not as dropped, and must not claim a channel.
// One complete transmission is sent in each case, which makes three.
TEST_F(LiveMicReceiving, NothingIsTakenWhileTheVoiceCannotSound)
{
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"category 2 off", [] { MURO::gVolume.categoryMask &= ~(1u << 2); }},
        {"output stopped", [] { MURO::gOutput.outputRunning = false; }},
        {"muted", [] { MURO::gVolume.muted = true; }},
    };
    for (const Case& c : cases) {
        // Puts back the mask and the mute flag in one go after the case. The output flag lives in
        // another structure and is restored on its own.
        const MURO::SVolumeState volume = MURO::gVolume;
        c.set();
        receive(codedBody(1, 0, 100, true), kTalker);
        EXPECT_FALSE(top().inUse()) << c.what;
        MURO::gVolume = volume;
        MURO::gOutput.outputRunning = true;
    }
    EXPECT_EQ(liveMic().ignored(), 3);
}

// The microphone's two seconds go out packet by packet, one frame at a time,
// and come in on the other side: every sample the ring holds ahead of the
// play position is the decoded packet's, in order, and at the end the channel
// plays out and frees itself.
TEST_F(LiveMicReceiving, TheMicrophoneIsHeardOnTheOtherSide)
{
    const std::vector<int8_t> voice = micSamples();
    std::vector<int8_t> expected;
    ASSERT_TRUE(startLiveMicTransmit());
    SLiveMicChannel& c = top();
    size_t heard = 0;
    int32_t frame = 0;
    int32_t written = 0;
    for (int32_t step = 0; heard < voice.size(); ++step) {
        // 551 samples are about 0.05 seconds at 11025 a second. More arrive in a step than the 500
        // frames played, so the sound written stays ahead of the play position.
        const size_t n = std::min<size_t>(551, voice.size() - heard);
        speak(voice.data() + heard, n);
        heard += n;
        runLiveMicFrame(0.05f);
        // The packets of this frame, as the other side decodes them.
        for (const auto& body : sent()) {
            const auto p = readBody(body.bytes, kTalker, step % 2 == 1);
            const auto decoded = packetPredictions(voice.data() + p->position, p->sampleCount);
            expected.insert(expected.end(), decoded.begin(), decoded.end());
        }
        deliverSent(kTalker, step % 2 == 1);
        if (c.sfxHandle != 0) {
            // The voice plays 500 frames a step.
            frame = (frame + 500) % BUF_LENGTH;
            playTo(c, frame);
            liveMic().Update(0.05f);
            written = c.endPosition;
            ASSERT_GE(written, c.curMessagePosition);
            ASSERT_EQ(ringSpan(c, c.curMessagePosition, written - c.curMessagePosition),
                std::vector<int8_t>(expected.begin() + c.curMessagePosition, expected.begin() + written))
                << "step " << step;
        }
    }
    EXPECT_GT(written, 0);
    stopLiveMicTransmit();
    deliverSent(kTalker, false);
    ASSERT_LT(c.endPosition, 0);
    // 22050 samples were heard. 22000 went out as whole blocks, and the stop filled the last 50 up
    // to 100, so the transmission ends at 22100.
    EXPECT_EQ(-c.endPosition, 22100);
    // 100 steps of 500 frames cover far more than the whole transmission, so the guard only ends
    // the loop if the channel never frees itself.
    for (int32_t guard = 0; c.inUse() && guard < 100; ++guard) {
        frame = (frame + 500) % BUF_LENGTH;
        playTo(c, frame);
        liveMic().Update(0.05f);
    }
    EXPECT_FALSE(c.inUse());
}

} // namespace
