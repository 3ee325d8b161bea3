#pragma once
// Receiving live-microphone voice: one listener for the program collects the
// 'lmic' packets of up to eight talkers, decodes each talker's packets into a
// ring of one second and plays the ring as a looping voice, half a second
// behind, for as long as packets keep coming.
//
// Packets come from other machines: a bad one is dropped and counted by its
// reason, and no channel changes.
#include <cstdint>
#include <memory>
#include <string>

#include "roaming/messages/roam_listener.h"

struct SRadioPacket;

using MSG_SAMP = int8_t;

inline constexpr int32_t BUF_LENGTH = 11025;
inline constexpr int32_t kLiveMicChannels = 8;
// Half the ring: playback starts once this much is queued.
inline constexpr int32_t kLiveMicStartSamples = 5512;
// The most a channel holds queued, and the farthest ahead of its play
// position a packet may start: two seconds.
inline constexpr int32_t kLiveMicMostQueued = 22050;

// Why a packet was dropped.
enum ERadioDrop {
    kDropLengthsDiffer,
    kDropNegativeLength,
    kDropLengthPastEnd,
    kDropTooManySamples,     // above 4000
    kDropPartBlock,          // not a multiple of 100
    kDropRawLength,          // raw data of another length than the samples
    kDropBadCoding,          // coded data that does not decode to the samples
    kDropBadPosition,        // negative, or too close to the end of the count
    kDropNoStream,           // stream id 0
    kDropUnknownSender,      // the transport does not vouch for its sender
    kDropNoChannel,          // a ninth talker
    kDropTooFarAhead,
    kDropQueueFull,
    kDropReasons
};

struct SRadioChunk {
    int32_t position = 0;
    int32_t uncompressedLength = 0;
    bool last = false;
    // The samples, decoded when the packet arrived.
    std::unique_ptr<MSG_SAMP[]> samples;
    std::unique_ptr<SRadioChunk> next;
};

struct SLiveMicChannel {
    int32_t sfxHandle = 0;
    std::string sampleName;
    int32_t fromID = 0;
    uint8_t streamID = 0;
    MSG_SAMP ring[BUF_LENGTH] = {};
    int32_t curBufferPosition = 0;
    int32_t curMessagePosition = 0;
    // At or above 0: how far the transmission is written; below 0: minus its
    // end (the last packet is written).
    int32_t endPosition = 0;
    std::unique_ptr<SRadioChunk> firstChunk;
    // Seconds of frames the channel has waited to start.
    float waited = 0.0f;

    bool inUse() const { return streamID != 0; }
    int32_t queuedSamples() const;
};

class CLiveMic : public ROAM_Listener {
public:
    static constexpr float kGain = 1.4f;
    static constexpr float kDuck = 0.3f;
    static constexpr int32_t kCategory = 2;
    // A channel that has not started this long after its first packet
    // starts anyway (a short transmission).
    static constexpr float kLongestWait = 0.5f;

    CLiveMic();
    ~CLiveMic() override;

    // Handles 'lmic' messages; any other passes.
    void ReceiveMessage(ROAM_Message& message) override;
    // Once a frame: every channel in use waits and steps.
    void Update(float frameSeconds);

    SLiveMicChannel& channel(int32_t index) { return mChannels[index]; }
    int32_t dropped(ERadioDrop reason) const { return mDropped[reason]; }
    // Packets not looked at: voice off, no output or mute.
    int32_t ignored() const { return mIgnored; }
    // Closes every channel and clears the counts (tests).
    void reset();

    void receive(SRadioPacket& packet);
    void step(SLiveMicChannel& channel);
    void close(SLiveMicChannel& channel);

private:
    bool validate(SRadioPacket& packet, std::unique_ptr<MSG_SAMP[]>& samples);
    void drop(ERadioDrop reason) { ++mDropped[reason]; }
    bool queue(SLiveMicChannel& channel, std::unique_ptr<SRadioChunk> chunk);
    bool startVoice(SLiveMicChannel& channel);
    void silence(SLiveMicChannel& channel, int32_t from, int32_t count);
    void write(SLiveMicChannel& channel, const SRadioChunk& chunk, int32_t offset);

    SLiveMicChannel mChannels[kLiveMicChannels];
    int32_t mDropped[kDropReasons] = {};
    int32_t mIgnored = 0;
};

// The program's one listener.
CLiveMic& liveMic();

// Once a frame: the microphone is read and sent while a transmission runs,
// and every talker heard is stepped.
void runLiveMicFrame(float frameSeconds);
