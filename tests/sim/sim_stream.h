#pragma once
// Round trips of streamable objects through memory streams of a given kind
// and form, for the simulation tests.
#include <cstdint>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/streamable_object.h"

namespace sim_test {

inline std::string writeObject(CStreamableObject& object, STag kind, int32_t mode = kTextStream)
{
    CMemoryStream stream(1 << 16, kind, true, mode);
    object.WriteObject(stream);
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

inline void readObject(CStreamableObject& object, std::string bytes, STag kind, int32_t mode = kTextStream)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, true, mode);
    object.ReadObject(stream, true);
}

// The two forms, for tables of round trips.
constexpr int32_t kModes[] = {kTextStream, kBinaryStream};

} // namespace sim_test
