// Feeds arbitrary bytes to the readers of a vehicle file's flight-model
// items: an airfoil (with its coefficients' tables and polynomials), a movable
// part manager, a damage region with scrape points, a suspension manager, a
// variable-load manager (its sections expanded) and a port manager, read one
// after the other from one 'sveh' stream in either form, then written back. The only
// failure a reader may report is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "support/fuzz_set_up.h"
#include "support/fuzz_stream_input.h"
#include "sim/aero_part_manager.h"
#include "sim/airfoil.h"
#include "sim/damage_region.h"
#include "sim/loads/variable_load.h"
#include "sim/ports/port.h"
#include "sim/wheels/suspension_manager.h"

namespace {

template <class T> void readThenWrite(T& object, CStream& stream, STag writeKind)
{
    try {
        object.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
    CMemoryStream out(1 << 16, writeKind, true, stream.GetMode());
    object.WriteObject(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A misspelt axis is a reported check that the reader goes on after.
    test_support::fuzzSetUp();
    test_support::SFuzzStreamInput input;
    if (!input.set(data, size)) return 0;
    const int32_t mode = input.mode;
    CMemoryStream stream(input.bytes.get(), input.size, 'sveh', true, mode);
    CAirfoil airfoil;
    readThenWrite(airfoil, stream, 'sveh');
    CAeroPartManager parts;
    readThenWrite(parts, stream, 'sveh');
    CDamageRegion region;
    readThenWrite(region, stream, 'fdef');
    CSuspensionManager wheels;
    readThenWrite(wheels, stream, 'sveh');
    CVariableLoadManager loads;
    readThenWrite(loads, stream, 'sveh');
    CPortManager ports;
    readThenWrite(ports, stream, 'sveh');
    return 0;
}
