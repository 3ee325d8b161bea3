#pragma once
// Reads the world objects of a 'levl' stream the way a situation file is
// read: each 'wobj' item names its type, the object factory builds it and it
// reads its own body; a type nobody builds has its body passed over. The
// objects read are kept (owned) in `objects`.
#include <memory>
#include <vector>

#include "foundation/objects/instance.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"

namespace test_support {

struct SWorldObjectReader : public CStreamableObject {
    std::vector<std::unique_ptr<CWorldObject>> objects;

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag.getCode() != 'wobj') return CStreamableObject::ReadTag(tag, stream);
        STag type;
        stream.ReadTagValue(type);
        std::unique_ptr<CStreamableObject> made(gInstance ? gInstance->CreateInstance('wobj', type) : nullptr);
        auto* object = dynamic_cast<CWorldObject*>(made.get());
        if (!object) {
            stream.SkipValue();
            return kTagHandled;
        }
        object->ReadObject(stream, true);
        made.release();
        objects.emplace_back(object);
        return kTagHandled;
    }
};

} // namespace test_support
