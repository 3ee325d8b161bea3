#pragma once
// The live-microphone tests' common ground: the sound fixture with a pool and
// the microphone in full duplex (the fake output flags stay up), a transport
// whose send hook keeps every packet's body as the bytes that would go out,
// and a loopback that hands them to the listener, read in the sender's byte
// order or, as from a machine of the other order, swapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "roaming/messages/roam_message.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/messages/roam_transport.h"
#include "sound/library/microphone_capture.h"
#include "sound/voice/live_mic.h"
#include "sound/voice/live_mic_transmit.h"
#include "sound/voice/radio_packet.h"
#include "sound/voice/voice_codec.h"
#include "sound_fixture.h"

namespace sound_test {

// A body as it went out: the sender's id and the bytes WriteSelf wrote.
struct SSentBody {
    int32_t sender = 0;
    std::vector<uint8_t> bytes;
};

// The same body as a machine of the other byte order writes it: each field
// of two or four bytes reversed (stream id 1, position 4, sample count 2,
// data length 4, two flags, data length 4, data).
inline std::vector<uint8_t> otherByteOrder(std::vector<uint8_t> body)
{
    const std::pair<size_t, size_t> fields[] = {{1, 4}, {5, 2}, {7, 4}, {13, 4}};
    for (const auto& [at, width] : fields)
        if (at + width <= body.size()) std::reverse(body.begin() + static_cast<ptrdiff_t>(at),
                                           body.begin() + static_cast<ptrdiff_t>(at + width));
    return body;
}

// A body written field by field (little-endian, this machine's order).
inline std::vector<uint8_t> makeBody(uint8_t streamID, int32_t position, uint16_t count, int32_t length,
    bool compressed, bool last, int32_t lengthAgain, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> body;
    const auto put = [&body](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) body.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(streamID, 1);
    put(static_cast<uint32_t>(position), 4);
    put(count, 2);
    put(static_cast<uint32_t>(length), 4);
    put(compressed ? 1 : 0, 1);
    put(last ? 1 : 0, 1);
    put(static_cast<uint32_t>(lengthAgain), 4);
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

// A received packet, freed as the transport frees messages: by its last
// release.
using SReceivedPacket = std::unique_ptr<SRadioPacket, ROAM_MessageRelease>;

// Reads a body as the receiver's transport would.
inline SReceivedPacket readBody(const std::vector<uint8_t>& body, int32_t sender, bool swapped)
{
    const std::vector<uint8_t> wire = swapped ? otherByteOrder(body) : body;
    ROAM_MemoryMessageStream stream(wire.data(), wire.size(), swapped);
    SReceivedPacket packet(new SRadioPacket());
    packet->SetSenderID(sender);
    packet->ReadSelf(stream);
    return packet;
}

inline std::vector<int8_t> micSamples()
{
    std::ifstream in(fixturePath("mic.raw"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int8_t> samples;
    for (uint8_t b : bytes) samples.push_back(static_cast<int8_t>(b - 128));
    return samples;
}

// What one packet of samples decodes to: a fresh modulator's predictions
// for the scaled samples, limited to the 8-bit range.
inline std::vector<int8_t> packetPredictions(const int8_t* samples, size_t count)
{
    CVoiceModulator modulator;
    std::vector<int8_t> out;
    for (size_t i = 0; i < count; ++i) {
        modulator.encodeSample(kVoiceScaleTable[static_cast<size_t>(samples[i] + 128)]);
        out.push_back(static_cast<int8_t>(std::clamp(modulator.prediction(), -128, 127)));
    }
    return out;
}

class LiveMicTest : public SoundTest {
protected:
    static constexpr int32_t kTalker = 7;

    LiveMicTest()
    {
        MURO::createPool(1 << 16);
        MURO::gCapture.fullDuplex = true;
        resetLiveMicTransmit();
        liveMic().reset();
        sent().clear();
        vouched() = {kTalker, kTalker + 1};
        gRoamTransportHooks.send = [](ROAM_Message& message) {
            ROAM_MemoryMessageStream stream;
            message.WriteSelf(stream);
            sent().push_back({message.GetSenderID(), stream.bytes()});
        };
        gRoamTransportHooks.vouchesForSender = [](int32_t id) { return vouched().count(id) > 0; };
    }
    ~LiveMicTest() override
    {
        liveMic().reset();
        resetLiveMicTransmit();
        sent().clear();
    }

    static std::vector<SSentBody>& sent()
    {
        static std::vector<SSentBody> bodies;
        return bodies;
    }
    static std::set<int32_t>& vouched()
    {
        static std::set<int32_t> ids;
        return ids;
    }

    // Every body sent so far, read back in the given byte order.
    static std::vector<SReceivedPacket> takeSent(bool swapped)
    {
        std::vector<SReceivedPacket> packets;
        for (const SSentBody& body : sent()) packets.push_back(readBody(body.bytes, body.sender, swapped));
        sent().clear();
        return packets;
    }

    // Hands the sent bodies to the listener as coming from a talker.
    void deliverSent(int32_t from, bool swapped)
    {
        for (auto& packet : takeSent(swapped)) {
            packet->SetSenderID(from);
            liveMic().ReceiveMessage(*packet);
        }
    }

    // The microphone hears signed samples (the device's bytes are unsigned).
    void speak(const int8_t* samples, size_t count)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(samples[i] + 128));
        capture_.capture(bytes);
    }

    // The channel's voice has played up to a ring frame.
    void playTo(SLiveMicChannel& channel, int32_t frame)
    {
        ASSERT_NE(channel.sfxHandle, 0);
        ASSERT_TRUE(mixer().setPlayFrame(channel.sfxHandle, static_cast<uint32_t>(frame)));
    }

    test_support::RestoredValue<SRoamTransportHooks> transport_{gRoamTransportHooks};
};

} // namespace sound_test
