#pragma once
// The multiplayer message that carries a piece of live-microphone voice: a
// run of 8-bit signed samples of one transmission, coded with the voice
// codec or raw. Its body, after the message header:
//   streamID (1 byte), position (4), sample count (2), data length (4),
//   compressed (1), last (1), data length again (4), the data.
// Multi-byte fields are in the sender's byte order.
#include <cstdint>
#include <vector>

#include "roaming/messages/roam_message.h"

inline constexpr uint32_t kRadioPacketType = 'lmic';

// Why a received body could not be read.
enum class ERadioBodyFault {
    none,
    lengthsDiffer,   // the two data lengths disagree
    negativeLength,
    pastEnd,         // a field or the data runs past the message
};

struct SRadioPacket : public ROAM_Message {
    SRadioPacket() : ROAM_Message(kRadioPacketType) {}

    // The talker's transmission, 1 to 255.
    uint8_t streamID = 0;
    // The packet's first sample within the transmission.
    int32_t position = 0;
    bool compressed = false;
    bool last = false;
    uint16_t sampleCount = 0;
    int32_t dataLength = 0;
    std::vector<uint8_t> data;
    // Set by ReadSelf; the data is empty unless it is none.
    ERadioBodyFault bodyFault = ERadioBodyFault::none;

    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;
};
