/*
 * Turns values and texts into bytes and back, over a byte store that a derived class supplies.
 * Each typed read goes through ReadBytes and records a failure in one flag, which is not cleared
 * again, so a message can read its whole body and test once. The memory stream appends at the end
 * and reads from a separate position, so what was written can be read back from the same object.
 */
#include "roaming/messages/roam_message_stream.h"

#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/byte_order.h"
#include "foundation/text/vrk_str.h"
#include "roaming/log/roam_log_string.h"
#include "roaming/log/roam_logger.h"

// The swap changes only the parameter's own copy, so the caller's value stays as it was.
void ROAM_MessageStream::Write16(uint16_t value)
{
    if (mSwapBytes) swapBytes16(&value);
    WriteBytes(&value, 2);
}

void ROAM_MessageStream::Write32(uint32_t value)
{
    if (mSwapBytes) swapBytes32(&value);
    WriteBytes(&value, 4);
}

// "abc" takes 7 bytes: 4 for the length and 3 for the characters. An empty text is the length
// alone.
void ROAM_MessageStream::WriteText(const VRKStr& text)
{
    const int length = text.getLength();
    Write32(static_cast<uint32_t>(length));
    if (length > 0) WriteBytes(text.getText(), length);
}

// The length comes from a peer: it is checked against what the message
// still holds before anything is allocated, so that neither length + 1
// wraps nor the read overruns.
void ROAM_MessageStream::ReadText(VRKStr& text)
{
    // Emptied first, so that each early return leaves no old text behind.
    text = "";
    const uint32_t length = Read32();
    if (!mOk) return;
    // Both limits are inclusive: with 5 bytes left a length of 5 passes and 6 fails.
    if (length > kMostTextLength || static_cast<int64_t>(length) > BytesLeft()) {
        mOk = false;
        if (gRoamLoggingOn) {
            ROAM_LogString message("Bad text length <<1>>");
            message.Substitute(length);
            ROAM_ERROR(message);
        }
        return;
    }
    // One byte more than the length, all zero, so the characters end in a terminator, which the
    // stream does not carry.
    std::vector<char> buffer(length + 1, '\0');
    if (length > 0 && !ReadBytes(buffer.data(), static_cast<int32_t>(length))) {
        mOk = false;
        return;
    }
    text = buffer.data();
}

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

// With 3 bytes left in a memory stream this fails and consumes nothing, yet a following Read8 also
// gives 0, because the flag is tested before the bytes.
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

// The read position does not pass the size, so the subtraction cannot wrap. A refused read leaves
// the position alone and reports only by its result; the typed reads turn that into the failed
// state.
bool ROAM_MemoryMessageStream::ReadBytes(void* bytes, int32_t count)
{
    if (count < 0 || static_cast<size_t>(count) > mBytes.size() - mRead) return false;
    if (count > 0) std::memcpy(bytes, mBytes.data() + mRead, static_cast<size_t>(count));
    mRead += static_cast<size_t>(count);
    return true;
}
