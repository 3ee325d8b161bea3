/*
 * Turns microphone samples into coded packets for the transport, with the state of the
 * transmission in gLiveMicTransmit. Each frame pumpLiveMic() reads the capture and passes its
 * samples to addLiveMicSamples(), which cuts whole blocks and has sendLiveMicPacket() code and
 * send them. Fewer than 100 samples stay pending between calls, and samplesSent gives each packet
 * its position. The pump does nothing until startLiveMicTransmit() has opened the microphone, and
 * stopLiveMicTransmit() asks it for a final packet marked last.
 */
#include "sound/voice/live_mic_transmit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/assertion.h"
#include "roaming/messages/roam_transport.h"
#include "sound/library/microphone_capture.h"
#include "sound/library/mixer_thread.h"
#include "sound/library/sound_library.h"
#include "sound/voice/radio_packet.h"
#include "sound/voice/voice_codec.h"

SLiveMicTransmitState gLiveMicTransmit;

namespace {

constexpr int32_t kGranule = uncompressedOutgoingPacketGranularity;

// The longest packet n samples make: whole blocks, at most the maximum.
int32_t packetLength(int32_t n)
{
    // 4160 gives 4000 and 250 gives 200; below 100 it gives 0.
    return std::min(n, maxUncompressedOutgoingPacketLength) / kGranule * kGranule;
}

void restartOutput()
{
    if (!MURO::gVolume.muted) MURO::startOutput();
}

} // namespace

bool isLiveMicTransmitting() { return gLiveMicTransmit.transmitting; }

bool startLiveMicTransmit()
{
    SLiveMicTransmitState& t = gLiveMicTransmit;
    if (t.transmitting) return true;
    t.samplesSent = 0;
    t.numPendingUncompressedSamples = 0;
    MURO::setCaptureFormat(kLiveMicCaptureFrames, kLiveMicRate, 8, 1, true);
    if (!MURO::openCapture()) {
        // A device that cannot play and record at once records once it
        // stops playing.
        MURO::stopOutput(false);
        if (!MURO::openCapture()) {
            restartOutput();
            return false;
        }
    }
    t.streamID = static_cast<uint8_t>(t.streamID + 1);
    // After 255 the byte wraps to 0, which receivers refuse as no stream, so 1 follows.
    if (t.streamID == 0) t.streamID = 1;
    t.transmitting = true;
    return true;
}

void stopLiveMicTransmit()
{
    SLiveMicTransmitState& t = gLiveMicTransmit;
    if (!t.transmitting) return;
    // The final pump must run before transmitting is cleared, as it returns at once otherwise. It
    // does not call back here when final is true, so the two cannot recurse.
    pumpLiveMic(true);
    t.transmitting = false;
    t.samplesSent = 0;
    t.numPendingUncompressedSamples = 0;
    MURO::closeCapture();
    restartOutput();
}

void pumpLiveMic(bool final)
{
    SLiveMicTransmitState& t = gLiveMicTransmit;
    if (!t.transmitting) return;
    void* data[2] = {};
    int32_t frames[2] = {};
    if (MURO::readCapture(&data[0], &frames[0], &data[1], &frames[1])) {
        for (int i = 0; i < 2; ++i) {
            if (!data[i] || frames[i] <= 0) continue;
            if (!addLiveMicSamples(static_cast<const int8_t*>(data[i]), frames[i])) {
                // The capture is released before the stop, whose final pump reads it again.
                MURO::releaseCapture();
                if (!final) stopLiveMicTransmit();
                return;
            }
        }
        MURO::releaseCapture();
    } else if (!final) {
        // The stop sends the last packet; nothing more goes out.
        stopLiveMicTransmit();
        return;
    }
    // A final pump whose read failed still comes here, so the pending samples go out.
    if (!final) return;
    int32_t& pending = t.numPendingUncompressedSamples;
    VRK_ASSERT(pending >= 0);
    VRK_ASSERT(pending < minUncompressedOutgoingPacketLength);
    // Rounds up to whole blocks: 37 pending samples become 100. None stay 0, and the packet then
    // has only the last mark to carry.
    const int32_t padded = (pending + kGranule - 1) / kGranule * kGranule;
    std::fill(t.pending + pending, t.pending + padded, int8_t{0});
    sendLiveMicPacket(t.pending, padded, true);
    pending = 0;
}

bool addLiveMicSamples(const int8_t* samples, int32_t n)
{
    static_assert(uncompressedOutgoingPacketGranularity > 0);
    static_assert(minUncompressedOutgoingPacketLength > 0);
    static_assert(maxUncompressedOutgoingPacketLength >= minUncompressedOutgoingPacketLength);
    static_assert(maxUncompressedOutgoingPacketLength <= MAX_UNCOMPRESSED_PACKET_LENGTH);
    static_assert(minUncompressedOutgoingPacketLength % uncompressedOutgoingPacketGranularity == 0);
    static_assert(maxUncompressedOutgoingPacketLength % uncompressedOutgoingPacketGranularity == 0);
    SLiveMicTransmitState& t = gLiveMicTransmit;
    int32_t& pending = t.numPendingUncompressedSamples;
    VRK_ASSERT(n >= 0);
    VRK_ASSERT(samples != nullptr || n == 0);
    if (pending > 0) {
        if (pending + n < minUncompressedOutgoingPacketLength) {
            std::memcpy(t.pending + pending, samples, static_cast<size_t>(n));
            pending += n;
            return true;
        }
        // With 60 pending and 4100 new, the packet takes 4000, of which 3940 are new; the 160 left
        // make a packet of 100 and leave 60 pending.
        const int32_t length = packetLength(pending + n);
        const int32_t used = length - pending;
        VRK_ASSERT(used > 0);
        VRK_ASSERT(used <= n);
        std::memcpy(t.pending + pending, samples, static_cast<size_t>(used));
        // Cleared before sending, so a failed packet's samples are not sent again by the final
        // pump.
        pending = 0;
        if (!sendLiveMicPacket(t.pending, length, false)) return false;
        samples += used;
        n -= used;
    }
    while (n >= minUncompressedOutgoingPacketLength) {
        const int32_t length = packetLength(n);
        if (!sendLiveMicPacket(samples, length, false)) return false;
        samples += length;
        n -= length;
    }
    if (n > 0) std::memcpy(t.pending, samples, static_cast<size_t>(n));
    pending = n;
    return true;
}

bool sendLiveMicPacket(const int8_t* samples, int32_t n, bool last)
{
    VRK_ASSERT(n >= 0);
    VRK_ASSERT(n <= maxUncompressedOutgoingPacketLength);
    VRK_ASSERT(n % uncompressedOutgoingPacketGranularity == 0);
    SLiveMicTransmitState& t = gLiveMicTransmit;
    // The codec scales its input in place: it works on a copy.
    std::vector<int8_t> scratch(samples, samples + n);
    std::vector<uint8_t> coded(kVoiceCodedBufferBytes);
    const int32_t bytes = CompressVoice(scratch.data(), n, coded.data());
    if (bytes < 0) return false;
    auto* packet = new SRadioPacket();
    packet->streamID = t.streamID;
    // The position is the count of samples sent before this packet. The count moves on only once
    // coding has succeeded, so a failure leaves no gap.
    packet->position = t.samplesSent;
    packet->compressed = true;
    packet->last = last;
    packet->sampleCount = static_cast<uint16_t>(n);
    packet->data.assign(coded.begin(), coded.begin() + bytes);
    packet->dataLength = bytes;
    t.samplesSent += n;
    sendRoamMessage(*packet);
    packet->Release();
    return true;
}

// Closes the microphone without sending a last packet, and stream ids start from 1 again.
void resetLiveMicTransmit()
{
    if (gLiveMicTransmit.transmitting) MURO::closeCapture();
    gLiveMicTransmit = SLiveMicTransmitState();
}
