/*
 * Registers the voice packet's maker with the message system and turns the packet into bytes and
 * back. WriteSelf() and ReadSelf() must keep the same fields in the same order. A body that does
 * not hold together is marked in bodyFault, with no data kept, for the receiver to count and drop.
 */
#include "sound/voice/radio_packet.h"

#include "roaming/entities/roam_creator.h"
#include "roaming/messages/roam_message_stream.h"

namespace {

ROAM_Message* makeRadioPacket()
{
    return new SRadioPacket();
}

const ROAM_MessageRegistrar gRadioPacketRegistrar(kRadioPacketType, &makeRadioPacket);

}  // namespace

void SRadioPacket::WriteSelf(ROAM_MessageStream& stream)
{
    const auto length = static_cast<uint32_t>(data.size());
    stream.Write8(streamID);
    stream.Write32(static_cast<uint32_t>(position));
    stream.Write16(sampleCount);
    stream.Write32(length);
    stream.WriteFlag(compressed ? 1 : 0);
    stream.WriteFlag(last ? 1 : 0);
    // The length goes out a second time so that ReadSelf() can compare the two.
    stream.Write32(length);
    if (length > 0) stream.WriteBytes(data.data(), static_cast<int32_t>(length));
}

// The body comes from another machine: its lengths are checked against each
// other and against what the message holds before any data is taken.
void SRadioPacket::ReadSelf(ROAM_MessageStream& stream)
{
    data.clear();
    bodyFault = ERadioBodyFault::none;
    streamID = stream.Read8();
    position = static_cast<int32_t>(stream.Read32());
    sampleCount = stream.Read16();
    dataLength = static_cast<int32_t>(stream.Read32());
    compressed = stream.ReadFlag() != 0;
    last = stream.ReadFlag() != 0;
    const auto again = static_cast<int32_t>(stream.Read32());
    // A failed stream comes first, since its values mean nothing. A length of 0xFFFFFFFF written
    // twice agrees with itself but reads as -1, a negative length.
    if (!stream.ok())
        bodyFault = ERadioBodyFault::pastEnd;
    else if (again != dataLength)
        bodyFault = ERadioBodyFault::lengthsDiffer;
    else if (dataLength < 0)
        bodyFault = ERadioBodyFault::negativeLength;
    else if (dataLength > stream.BytesLeft())
        bodyFault = ERadioBodyFault::pastEnd;
    if (bodyFault != ERadioBodyFault::none || dataLength == 0) return;
    data.resize(static_cast<size_t>(dataLength));
    if (!stream.ReadBytes(data.data(), dataLength)) {
        data.clear();
        bodyFault = ERadioBodyFault::pastEnd;
    }
}
