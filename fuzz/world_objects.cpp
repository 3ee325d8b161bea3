// Feeds arbitrary bytes, as a situation ('levl') stream in either form, to a
// reader of 'wobj' items: each names a type that the object factory builds
// (model objects, with a stand-in model manager for their 'mmgr' and 'nmgr'
// items), simulated objects with nested children, or a plain world object,
// which then reads itself. Every object read is written back into a situation
// and a static data stream. The only failure a reader may report is the
// engine's exception.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/objects/instance.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/objects/type_registry.h"
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "scenery/objects/model_object.h"
#include "scenery/world_object_fakes.h"
#include "world_object_factory.h"
#include "support/fuzz_stream_input.h"

namespace {

// One scenery file's worth of objects.
class ObjectFile : public CStreamableObject {
public:
    std::vector<std::unique_ptr<CWorldObject>> objects;

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag != 'wobj') return CStreamableObject::ReadTag(tag, stream);
        STag type;
        stream.ReadTagValue(type);
        std::unique_ptr<CWorldObject> object;
        if (type == 'wobj') {
            object = std::make_unique<CWorldObject>();
        } else {
            std::unique_ptr<CStreamableObject> made(gInstance->CreateInstance('wobj', type));
            if (auto* world = dynamic_cast<CWorldObject*>(made.get())) {
                made.release();
                object.reset(world);
            }
        }
        // Unknown types are skipped by the stream.
        if (!object) return kTagNotHandled;
        CWorldObject& read = *object;
        objects.push_back(std::move(object));
        read.ReadObject(stream, true);
        return kTagHandled;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    installWorldObjectFactory();
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    const int32_t mode = input.mode;
    CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, mode);
    ObjectFile file;
    try {
        file.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
    for (auto& object : file.objects) {
        for (uint32_t kind : {uint32_t('levl'), uint32_t('sveh')}) {
            CMemoryStream out(1 << 16, kind, true, mode);
            object->WriteObject(out);
        }
    }
    return 0;
}
