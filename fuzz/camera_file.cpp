// Feeds arbitrary bytes as the saved cameras ("camera.sav": eight records one
// after the other) and as a vehicle's camera manager ('cmgr' object: camera
// entries by type tag, cockpit panels), in either form. Everything read is
// written back. The only failure a reader may report is the engine's
// exception.
#include <cstddef>
#include <cstdint>

#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/cameras/camera_manager.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] { registerCameraTypes(); });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    {
        CMemoryStream stream(input.bytes.get(), input.size, 'none', true, input.mode);
        CCameraPos records[kUserCameraCount];
        try {
            for (CCameraPos& record : records) {
                if (stream.AtEnd()) break;
                record.ReadObject(stream, true);
            }
        } catch (const VRK_WinException&) {
        }
        CMemoryStream out(1 << 16, 'none', true, input.mode);
        for (CCameraPos& record : records) record.WriteObject(out);
    }
    {
        CMemoryStream stream(input.bytes.get(), input.size, 'sveh', true, input.mode);
        CCameraManager manager;
        try {
            manager.ReadObject(stream, true);
        } catch (const VRK_WinException&) {
        }
        CMemoryStream out(1 << 16, 'sveh', true, input.mode);
        manager.WriteObject(out);
    }
    return 0;
}
