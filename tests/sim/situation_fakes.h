#pragma once
// A stand-in for the weather as situation files see it: a streamable object
// with one item of its own ('wval').
#include <cstdint>

#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"

namespace situation_test {

class FakeWeather : public CStreamableObject {
public:
    int32_t value = 0;
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'wval') return CStreamableObject::ReadTag(tag, stream);
        stream.ReadInt(value);
        return kTagHandled;
    }
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('wval');
        stream.WriteInt(value);
    }
};

} // namespace situation_test
