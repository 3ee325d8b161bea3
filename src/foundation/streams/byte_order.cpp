/*
 * Reverses bytes in place; the signed overloads go through the unsigned ones, whose right shifts
 * bring in no sign bits.
 */
#include "foundation/streams/byte_order.h"

void swapBytes32(uint32_t* value)
{
    const uint32_t v = *value;
    *value = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void swapBytes32(int32_t* value)
{
    auto v = static_cast<uint32_t>(*value);
    swapBytes32(&v);
    *value = static_cast<int32_t>(v);
}

void swapBytes16(uint16_t* value)
{
    // The shifts yield an int: 0x1234 becomes 0x123412, which the cast cuts to 0x3412.
    const uint16_t v = *value;
    *value = static_cast<uint16_t>((v >> 8) | (v << 8));
}

void swapBytes16(int16_t* value)
{
    auto v = static_cast<uint16_t>(*value);
    swapBytes16(&v);
    *value = static_cast<int16_t>(v);
}
