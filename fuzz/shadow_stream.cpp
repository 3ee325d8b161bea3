// Feeds arbitrary bytes to a ground shadow as a 'shdw' stream (a model
// object's shadow item) and writes it back. A malformed stream may only be
// reported, never read past, and a second model must not leak the first.
#include <cstddef>
#include <cstdint>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "models/shared/model_install.h"
#include "sky/shadows/shadow.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] { installModels(); });
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    CShadow shadow;
    try {
        CMemoryStream stream(input.bytes.get(), input.size, 'shdw', true, input.mode);
        shadow.ReadObject(stream, true);
        CMemoryStream out(4096, 'shdw', true, input.mode);
        shadow.WriteObject(out);
    } catch (const VRK_BasicException&) {
    }
    return 0;
}
