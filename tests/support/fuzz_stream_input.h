#pragma once
// The input of the stream fuzz targets: byte 0 chooses the form (odd:
// binary, even: text), the rest are the stream's bytes, copied into a buffer
// of their own so that any read past them shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/streams/tagged_stream.h"

namespace test_support {

struct SFuzzStreamInput {
    int32_t mode = kTextStream;
    std::unique_ptr<char[]> bytes;
    int32_t size = 0;

    // False for an empty input.
    bool set(const uint8_t* data, size_t length)
    {
        if (length < 1) return false;
        mode = data[0] & 1 ? kBinaryStream : kTextStream;
        size = static_cast<int32_t>(length - 1);
        bytes.reset(new char[size ? size : 1]);
        if (size) std::memcpy(bytes.get(), data + 1, static_cast<size_t>(size));
        return true;
    }
};

} // namespace test_support
