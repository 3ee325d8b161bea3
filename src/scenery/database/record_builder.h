#pragma once
// A record of a navigation table laid out field by field, little-endian, at
// the byte offsets of its template: how the sample world and the tests write
// tables.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/streams/byte_order.h"

class CRecordBuilder {
public:
    explicit CRecordBuilder(int32_t size) : bytes(static_cast<size_t>(size), 0) {}
    CRecordBuilder& text(int32_t offset, const std::string& value)
    {
        std::memcpy(&bytes[static_cast<size_t>(offset)], value.data(), value.size());
        return *this;
    }
    CRecordBuilder& i32(int32_t offset, int32_t value)
    {
        storeLE32(&bytes[static_cast<size_t>(offset)], static_cast<uint32_t>(value));
        return *this;
    }
    CRecordBuilder& f64(int32_t offset, double value)
    {
        storeLEDouble(&bytes[static_cast<size_t>(offset)], value);
        return *this;
    }
    CRecordBuilder& byte(int32_t offset, uint8_t value)
    {
        bytes[static_cast<size_t>(offset)] = value;
        return *this;
    }
    // The bytes as one of the record structures of record_arrays.h.
    template <class Record>
    Record as() const
    {
        Record r;
        std::memcpy(r.bytes, bytes.data(), sizeof r.bytes);
        return r;
    }

    std::vector<uint8_t> bytes;
};
