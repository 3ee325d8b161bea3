// Feeds arbitrary bytes to the object editor as its catalogue objects.txt
// and looks an entry up in it, as "create" does. A malformed catalogue may
// only be reported, never read past its bounds.
#include <cstddef>
#include <cstdint>

#include "foundation/errors/vrk_exception.h"
#include "models/objects/object_editor.h"
#include "scratch_folder.h"
#include "support/fuzz_set_up.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    CScratchFolder inside("objects-catalogue");
    writeFile("objects.txt", data, size);
    CObjectEditor editor;
    for (const char* command : {"big-tank tank", "n obj"}) {
        VRKStr words(command);
        STag subtype;
        VRKStr objectName;
        VRKStr fileName;
        try {
            editor.ReadObjectType(words, subtype, objectName, fileName);
        } catch (const VRK_BasicException&) {
        }
    }
    return 0;
}
