// Feeds arbitrary bytes to a new edit object twice: as the start position
// file (a 'levl' stream, as system\editor.sav holds it) and as the object's
// own description (an 'sveh' text stream, as world\editobj.svh holds it),
// each read the way the editor reads it. A malformed stream may only be
// reported, never read past.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/objects/edit_object.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    std::string fault;
    {
        CEditObject edit;
        CMemoryStream stream(input.bytes.get(), input.size, 'levl', true, input.mode);
        readStreamObject(edit, stream, fault);
    }
    {
        CEditObject edit;
        CMemoryStream stream(input.bytes.get(), input.size, 'sveh', true, kTextStream);
        readStreamObject(edit, stream, fault);
    }
    return 0;
}
