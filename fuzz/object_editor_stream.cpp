// Feeds arbitrary bytes to a new object editor as a dynamic object file (a
// 'levl' stream, as world\<name>.dvh holds it), read the way the editor
// reads one back, and writes what was read as the pair again. A malformed
// stream may only be reported, never read past.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "models/objects/object_editor.h"
#include "models/shared/model_install.h"
#include "scenery/objects/model_object.h"
#include "scenery/polygons/whole_file.h"
#include "scratch_folder.h"
#include "sim/body/simulation_hooks.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        gInstance = new CZavInstance;
        installModels();
        installSimulatedObjects();
        registerWorldObjectTypes();
    });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CScratchFolder inside("object-editor-stream");
    CObjectEditor editor;
    try {
        CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, input.mode);
        editor.ReadObject(stream, true);
    } catch (const VRK_BasicException&) {
    }
    if (!editor.GetObject()) return 0;
    for (uint32_t tag : {'levl', 'sveh'}) {
        std::string bytes;
        try {
            writeObjectBytes(editor, STag(tag), true, kTextStream, bytes);
        } catch (const VRK_BasicException&) {
        }
    }
    return 0;
}
