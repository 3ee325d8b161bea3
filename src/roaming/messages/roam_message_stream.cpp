#include "roaming/messages/roam_message_stream.h"

#include <cstring>

#include "foundation/streams/byte_order.h"

uint8_t ROAM_MessageStream::Read8()
{
    uint8_t value = 0;
    if (!mOk || !ReadBytes(&value, 1)) {
        mOk = false;
        return 0;
    }
    return value;
}

uint16_t ROAM_MessageStream::Read16()
{
    uint16_t value = 0;
    if (!mOk || !ReadBytes(&value, 2)) {
        mOk = false;
        return 0;
    }
    if (mSwapBytes) swapBytes16(&value);
    return value;
}

uint32_t ROAM_MessageStream::Read32()
{
    uint32_t value = 0;
    if (!mOk || !ReadBytes(&value, 4)) {
        mOk = false;
        return 0;
    }
    if (mSwapBytes) swapBytes32(&value);
    return value;
}

ROAM_MemoryMessageStream::ROAM_MemoryMessageStream(const uint8_t* bytes, size_t count, bool swapBytes)
    : mBytes(bytes, bytes + count)
{
    SetSwapBytes(swapBytes);
}

void ROAM_MemoryMessageStream::WriteBytes(const void* bytes, int32_t count)
{
    if (count <= 0) return;
    const auto* from = static_cast<const uint8_t*>(bytes);
    mBytes.insert(mBytes.end(), from, from + count);
}

bool ROAM_MemoryMessageStream::ReadBytes(void* bytes, int32_t count)
{
    if (count < 0 || static_cast<size_t>(count) > mBytes.size() - mRead) return false;
    if (count > 0) std::memcpy(bytes, mBytes.data() + mRead, static_cast<size_t>(count));
    mRead += static_cast<size_t>(count);
    return true;
}
