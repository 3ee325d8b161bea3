#pragma once
// Sending live-microphone voice: while the user holds the transmit control,
// the microphone (11025 Hz, 8-bit signed, mono) is read once a frame, cut
// into packets of whole blocks of 100 samples (at most 4000), coded and
// handed to the multiplayer transport as 'lmic' messages.
#include <cstdint>

inline constexpr int32_t uncompressedOutgoingPacketGranularity = 100;
inline constexpr int32_t minUncompressedOutgoingPacketLength = 100;
inline constexpr int32_t maxUncompressedOutgoingPacketLength = 4000;
// The largest packet the buffers allow.
inline constexpr int32_t MAX_UNCOMPRESSED_PACKET_LENGTH = 44100;

// The microphone's capture buffer: two seconds.
inline constexpr int32_t kLiveMicCaptureFrames = 22050;
inline constexpr int32_t kLiveMicRate = 11025;

struct SLiveMicTransmitState {
    bool transmitting = false;
    // 0 before the first transmission, then 1 to 255.
    uint8_t streamID = 0;
    int32_t samplesSent = 0;
    int32_t numPendingUncompressedSamples = 0;
    int8_t pending[MAX_UNCOMPRESSED_PACKET_LENGTH] = {};
};
extern SLiveMicTransmitState gLiveMicTransmit;

// Opens the microphone (stopping output and trying once more when it fails)
// and starts a transmission with the next stream id; true when one runs.
bool startLiveMicTransmit();
// Sends what is left as the last packet, closes the microphone and gives
// the output back.
void stopLiveMicTransmit();
bool isLiveMicTransmitting();

// Reads the microphone and sends whole packets; final sends the pending
// samples, padded with silence, as the last packet.
void pumpLiveMic(bool final);
// Cuts n samples into packets, keeping fewer than 100 pending; false when a
// packet could not be coded.
bool addLiveMicSamples(const int8_t* samples, int32_t n);
// Codes n samples (a multiple of 100, at most 4000) into one packet and
// hands it to the transport; false when coding failed.
bool sendLiveMicPacket(const int8_t* samples, int32_t n, bool last);

// The state as at program start (tests).
void resetLiveMicTransmit();
