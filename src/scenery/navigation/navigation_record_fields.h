#pragma once
// Field access to the fixed-size records of the navigation tables (navaid,
// ILS, comm, runway): little-endian numbers at byte offsets, and texts that
// fill their field without a sure terminating zero.
#include <cstdint>

#include "foundation/streams/byte_order.h"
#include "foundation/text/vrk_str.h"

inline int32_t recordInt32(const uint8_t* record, int32_t offset)
{
    return static_cast<int32_t>(loadLE32(record + offset));
}

inline double recordDouble(const uint8_t* record, int32_t offset)
{
    return loadLEDouble(record + offset);
}

inline int8_t recordSignedByte(const uint8_t* record, int32_t offset)
{
    return static_cast<int8_t>(record[offset]);
}

// The text of a field of `width` bytes: up to its first zero byte, never
// beyond the field.
VRKStr recordText(const uint8_t* record, int32_t offset, int32_t width);
